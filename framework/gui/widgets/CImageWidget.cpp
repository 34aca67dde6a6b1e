/*
 * Wraps one CImage: the widget takes the image's size when made or loaded, Resize passes the size
 * to the image as well, and Draw and Update forward to the image at the widget's position. Every
 * constructor disables the widget first.
 */
#include "framework/gui/widgets/CImageWidget.h"

namespace wv {
namespace gui {

const std::string CImageWidget::kTypeId = "CImageWidget";

CImageWidget::CImageWidget(const std::string& imageId, const std::string& id_, unsigned int layer_)
    : CBaseWidget(id_, layer_), image(imageId) {
    StartDisabled();
    // The base Resize sets the size without asking the image to resize to its own size.
    CBaseWidget::Resize(float(image.GetSize().x), float(image.GetSize().y));
}

CImageWidget::CImageWidget(const CImage& newImage, const std::string& id_, unsigned int layer_)
    : CBaseWidget(id_, layer_), image(newImage) {
    StartDisabled();
    CBaseWidget::Resize(float(image.GetSize().x), float(image.GetSize().y));
}

CImageWidget::CImageWidget() { StartDisabled(); }

// The image starts from a null engine image; the template's "image" key sets it.
CImageWidget::CImageWidget(const CLoader::CTemplate* t) : image(static_cast<Brisk::Image*>(nullptr)) {
    StartDisabled();
    LoadFromTemplate(t);
}

CImageWidget::~CImageWidget() = default;

void CImageWidget::StartDisabled() {
    disabled = true;
    OnDisable(true);
}

const std::string& CImageWidget::GetTypeId() const { return kTypeId; }

void CImageWidget::Draw(Brisk::Graphics* g) { image.Draw(g, x, y); }

void CImageWidget::Update(float elapsed) { image.Update(elapsed); }

void CImageWidget::Resize(float newWidth, float newHeight) {
    image.Resize(TruncateToInt(newWidth), TruncateToInt(newHeight));
    CBaseWidget::Resize(newWidth, newHeight);
}

void CImageWidget::LoadFromTemplate(const CLoader::CTemplate* t) {
    if (!t) return;
    std::string imageId;
    t->FindAttribute("image", imageId);
    image.SetImage(imageId);
    // This Resize also resizes the image to its own size.
    Resize(float(image.GetSize().x), float(image.GetSize().y));

    static const struct {
        const char* key;
        int flag;
    } kFlagKeys[] = {{"backward_animation", CImage::backward_animation},
                     {"mirrored", CImage::mirrored},
                     {"stop_animation", CImage::stop_animation},
                     {"box_image", CImage::box_image},
                     {"center_pos", CImage::center_pos}};
    for (const auto& k : kFlagKeys) {
        bool on = false;
        // Keys only add flags: false leaves a flag already set.
        if (t->GetBoolValue(k.key, on) && on) image.AddFlags(k.flag);
    }

    float cx = 0.0f, cy = 0.0f;
    const bool hasX = t->GetFloatValue("center_pos_x", cx);
    const bool hasY = t->GetFloatValue("center_pos_y", cy);
    // One key alone still sets the centre, with 0 for the other: only "center_pos_x" 16 gives (16,
    // 0).
    if (hasX || hasY) image.SetCenterPos(cx, cy);
    float value = 0.0f;
    // Example: 90 degrees gives 90 × 0.017452778 = 1.57075 radians.
    if (t->GetFloatValue("angle", value)) image.SetAngle(value * kDegreesToRadians);
    if (t->GetFloatValue("scale", value)) image.SetScale(value);
    Brisk::Color color = image.GetColor();
    if (t->GetColorValue("color", color)) image.SetColor(color);
    Brisk::Rect source = image.GetSourceRect();
    if (t->GetRectValue("source_rectangle", source)) image.SetSourceRect(source);

    CBaseWidget::LoadFromTemplate(t);
}

}  // namespace gui
}  // namespace wv
