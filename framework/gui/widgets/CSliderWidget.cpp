/*
 * Implements the horizontal slider and its two parts. The thumb and the track take mouse input
 * themselves and write the value back through the slider that holds them, found with SliderOf; the
 * slider clamps the value to 0..1, places the thumb and reports. The value maps linearly onto the
 * thumb's x in the room between the insets that is left after the thumb's width. Both parts copy
 * the insets when they are made, so LoadFromTemplate reads the insets before it creates them.
 */
#include "framework/gui/widgets/CSliderWidget.h"

#include <algorithm>
#include <cmath>

#include "framework/gui/CCursorManager.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/gui/widgets/ReportToParent.h"

namespace wv {
namespace gui {

const std::string CSliderWidget::kTypeId = "CSliderWidget";
const std::string CSliderWidget::kActionValueChanged = "value_changed";

namespace {

// A label that fits its text on one line has its own width, which PlaceLabel needs in order to
// centre it.
constexpr int kLabelFlags = CLabelWidget::fit_size | CLabelWidget::single_line;
constexpr int kDragCursor = 2;

std::shared_ptr<CLabelWidget> MakeLabel(const CFont& font, const std::string& text) {
    auto label = std::make_shared<CLabelWidget>(font, text, kLabelFlags, "", 0);
    label->SetJustification(justification::Center);
    return label;
}

// Returns null when the part has no parent or its parent is not a slider; every caller checks for
// that.
CSliderWidget* SliderOf(const CBaseWidget* part) { return dynamic_cast<CSliderWidget*>(part->GetParent()); }

}  // namespace

// ---- Thumb

CSliderWidget::CThumbImage::CThumbImage() : CImageWidget(static_cast<const CLoader::CTemplate*>(nullptr)) {
    disabled = false;
}

CSliderWidget::CThumbImage::CThumbImage(const CImage& image, const CInsets& insets_)
    : CImageWidget(image, "", 0), insets(insets_) {
    disabled = false;
}

CSliderWidget::CThumbImage::~CThumbImage() = default;

bool CSliderWidget::CThumbImage::MouseDown(int px, int py, int button, int) {
    if (button != 0 || !Inside(float(px), float(py))) return false;
    dragging = true;
    // The press is in the same coordinates as x. Returning true takes the press.
    dragOffset = x - float(px);
    return true;
}

void CSliderWidget::CThumbImage::MouseDrag(int px, int) {
    if (!dragging) return;
    CSliderWidget* slider = SliderOf(this);
    if (!slider) return;
    // Example: slider width 200, insets 10 and 10, thumb width 20 give a room of 160.
    const float room = slider->GetRect().width - insets.left - insets.right - width;
    // A thumb as wide as the room between the insets, or wider, has nowhere to go.
    if (room <= 0.0f) {
        slider->SetValue(0.0f);
        return;
    }
    const float d = std::clamp(float(px) + dragOffset - insets.left, 0.0f, room);
    // Example: with a room of 160, pointer 100 and offset -5, the thumb left is 95, d = 85 and the
    // value is 85 / 160 ≈ 0.53, which PlaceThumb turns back into x 95.
    slider->SetValue(d / room);
}

void CSliderWidget::CThumbImage::MouseUp(int, int, int button) {
    if (button == 0) dragging = false;
}

void CSliderWidget::CThumbImage::MouseMove(int px, int py) {
    // A plain move means no button is held, so any drag ends here.
    dragging = false;
    pointerOver = Inside(float(px), float(py));
    if (pointerOver) CCursorManager::Instance().SetCursor(kDragCursor, false);
}

// ---- Track

CSliderWidget::CSliderImage::CSliderImage() : CImageWidget(static_cast<const CLoader::CTemplate*>(nullptr)) {
    GetImage().AddFlags(CImage::box_image);
    disabled = false;
}

CSliderWidget::CSliderImage::CSliderImage(const CImage& image, const CInsets& insets_)
    : CImageWidget(image, "", 0), insets(insets_) {
    // The box_image flag lets the track picture stretch as a frame when Resize widens it.
    GetImage().AddFlags(CImage::box_image);
    disabled = false;
}

CSliderWidget::CSliderImage::~CSliderImage() = default;

bool CSliderWidget::CSliderImage::MouseDown(int px, int py, int button, int) {
    if (button != 0) return false;
    const float innerX = x + insets.left, innerY = y + insets.top;
    const float innerWidth = width - insets.left - insets.right;
    const float innerHeight = height - insets.top - insets.bottom;
    const float fx = float(px), fy = float(py);
    if (fx < innerX || fx > innerX + innerWidth || fy < innerY || fy > innerY + innerHeight) return false;
    // Example: a track at x 0, 200 wide with insets 10 and 10, has an inner width of 180; a click
    // at 100 gives 90 / 180 = 0.5.
    if (CSliderWidget* slider = SliderOf(this)) slider->SetValue(innerWidth == 0.0f ? 0.0f : (fx - innerX) / innerWidth);
    return false;
}

// ---- Slider

CSliderWidget::CSliderWidget() = default;

CSliderWidget::CSliderWidget(const CImage& trackImage, const CImage& thumbImage, const CFont& font,
                             const std::string& labelText, const CInsets& insets_, const std::string& id_,
                             unsigned int layer_)
    : CWidgetComposition(id_, layer_), insets(insets_) {
    thumb = std::make_shared<CThumbImage>(thumbImage, insets);
    track = std::make_shared<CSliderImage>(trackImage, insets);
    label = MakeLabel(font, labelText);
    AddParts();
    const CIntVector frame = trackImage.GetImageSize();
    Resize(float(frame.x), float(frame.y));
}

CSliderWidget::CSliderWidget(const CLoader::CTemplate* t)
    : label(std::make_shared<CLabelWidget>(CFont(), "", 0, "", 0)) {
    LoadFromTemplate(t);
}

CSliderWidget::~CSliderWidget() = default;

const std::string& CSliderWidget::GetTypeId() const { return kTypeId; }

void CSliderWidget::AddParts() {
    AddWidget(track);
    AddWidget(label);
    AddWidget(thumb);
}

void CSliderWidget::PlaceThumb() {
    if (!thumb) return;
    const Brisk::FRect t = thumb->GetRect();
    // Example: with insets 10 and 10, width 200 and a thumb 20 wide, a value of 0.5 gives x = 10 +
    // 0.5 * 160 = 90; y is kept.
    thumb->MoveTo(insets.left + value * (width - (insets.left + insets.right) - t.width), t.y);
}

void CSliderWidget::PlaceLabel() {
    if (!label) return;
    const Brisk::FRect l = label->GetRect();
    // A negative y puts the caption above the slider. Example: a 40 x 12 label, width 200 and
    // distance 4 give (80, -16).
    label->MoveTo((width - l.width) * 0.5f, -l.height - float(labelDistance));
}

void CSliderWidget::SetValue(float newValue) {
    // std::clamp would pass NaN through, because every comparison with it is false, so NaN is
    // caught first.
    value = std::isnan(newValue) ? 0.0f : std::clamp(newValue, 0.0f, 1.0f);
    PlaceThumb();
    ReportToParent(this, kActionValueChanged);
}

void CSliderWidget::SetLabelColor(const Brisk::Color& color) {
    if (label) label->SetColor(color);
}

void CSliderWidget::SetLabelDistance(int distance) {
    labelDistance = distance;
    PlaceLabel();
}

void CSliderWidget::Resize(float newWidth, float newHeight) {
    CWidgetComposition::Resize(newWidth, newHeight);
    // The thumb's range and the caption's centre both depend on the width, so they are placed
    // again.
    if (track) track->Resize(newWidth, track->GetRect().height);
    PlaceThumb();
    PlaceLabel();
}

void CSliderWidget::LoadFromTemplate(const CLoader::CTemplate* t) {
    if (!t) return;
    // The old parts are removed so that a second load does not add duplicates.
    if (track) RemoveWidget(track.get());
    if (label) RemoveWidget(label.get());
    if (thumb) RemoveWidget(thumb.get());

    t->GetInsetsValue("insets", insets);
    std::string text;
    t->FindAttribute("slider_image", text);
    track = std::make_shared<CSliderImage>(CImage(text), insets);
    text.clear();
    t->FindAttribute("thumb_image", text);
    thumb = std::make_shared<CThumbImage>(CImage(text), insets);
    std::string fontId, labelText;
    t->FindAttribute("label_font", fontId);
    t->FindAttribute("label_text", labelText);
    label = MakeLabel(CFont(fontId), labelText);
    AddParts();

    // The shorter of the two pictures is centred on the taller one.
    const Brisk::FRect tr = track->GetRect(), th = thumb->GetRect();
    float fullHeight = 0.0f;
    if (tr.height > th.height) {
        // Example: a track 20 high and a thumb 30 high move the track to y 5 and make the slider
        // 30 high.
        thumb->MoveTo(th.x, (tr.height - th.height) * 0.5f);
        fullHeight = tr.height;
    } else {
        track->MoveTo(tr.x, (th.height - tr.height) * 0.5f);
        fullHeight = th.height;
    }
    Resize(tr.width, fullHeight);

    float newValue = value;
    t->GetFloatValue("value", newValue);
    // Coming after Resize, SetValue places the thumb in the final width.
    SetValue(newValue);
    labelDistance = 0;
    t->GetIntValue("label_distance", labelDistance);
    // The caption is placed after the distance is read, because Resize placed it with the old
    // distance.
    PlaceLabel();
    // Opaque white when the template gives no color.
    Brisk::Color color(255, 255, 255, 255);
    t->GetColorValue("label_color", color);
    label->SetColor(color);

    CWidgetComposition::LoadFromTemplate(t);
}

}  // namespace gui
}  // namespace wv
