/*
 * Sizes and places a hint bubble around its movie child. Resize takes the movie's rect plus the
 * insets as the bubble's size, shifts any further children by the movie's half width and full
 * height, and ends in PlaceAtPoint, which picks the bubble's side of the spot, the arrow to show
 * and the bubble's position. Each setter stores its value and then calls Resize (movie, insets) or
 * only PlaceAtPoint (spot, arrow offset), so size and place follow the last change. The placements
 * list is the one state kept from one Resize to the next.
 */
#include "framework/gui/widgets/CFlashHintWidget.h"

#include "framework/gui/widgets/CFlashWidget.h"
#include "framework/gui/widgets/CImageWidget.h"

namespace wv {
namespace gui {

const std::string CFlashHintWidget::kTypeId = "CFlashHintWidget";

namespace {

// A null arrow gives a default-constructed rect, so PlaceAtPoint can read its width and height
// without checks.
Brisk::FRect RectOf(const std::shared_ptr<CImageWidget>& widget) {
    return widget ? widget->GetRect() : Brisk::FRect();
}

// Moves the arrow, mirrors it or not, and shows or hides it.
void PlaceArrow(const std::shared_ptr<CImageWidget>& arrow, float ax, float ay, bool mirrored) {
    if (!arrow) return;
    arrow->MoveTo(ax, ay);
    // The flag is cleared as well as set, so an arrow mirrored for one side loses it when the
    // bubble moves back.
    if (mirrored)
        arrow->GetImage().AddFlags(CImage::mirrored);
    else
        arrow->GetImage().RemFlags(CImage::mirrored);
}

void ShowArrow(const std::shared_ptr<CImageWidget>& arrow, bool shown) {
    // Hide takes the opposite of `shown`.
    if (arrow) arrow->Hide(!shown);
}

}  // namespace

CFlashHintWidget::CFlashHintWidget() = default;

// The parts become children before the movie plays; playing with resize gives the movie its own
// size, from which the final Resize sizes the bubble.
CFlashHintWidget::CFlashHintWidget(const CImage& backImage, const CImage& upImage, const CImage& downImage,
                                   const std::string& movieName, lua::CLua* machine, const std::string& id_,
                                   unsigned int layer_)
    : CLuaWindow(machine, backImage, id_, layer_),
      flash(std::make_shared<CFlashWidget>("", "", 0)),
      upArrow(std::make_shared<CImageWidget>(upImage, "", 0)),
      downArrow(std::make_shared<CImageWidget>(downImage, "", 0)) {
    AddParts();
    flash->PlayFlash(movieName, true);
    CFlashHintWidget::Resize(0.0f, 0.0f);
}

// The arrows start with empty images; the template's "up_arrow" and "down_arrow" fill them in.
CFlashHintWidget::CFlashHintWidget(const CLoader::CTemplate* t)
    : flash(std::make_shared<CFlashWidget>("", "", 0)),
      upArrow(std::make_shared<CImageWidget>(CImage(), "", 0)),
      downArrow(std::make_shared<CImageWidget>(CImage(), "", 0)) {
    CFlashHintWidget::LoadFromTemplate(t);
}

CFlashHintWidget::~CFlashHintWidget() = default;

const std::string& CFlashHintWidget::GetTypeId() const { return kTypeId; }

void CFlashHintWidget::AddParts() {
    if (upArrow) AddWidget(upArrow);
    if (downArrow) AddWidget(downArrow);
    if (flash) AddWidget(flash);
}

void CFlashHintWidget::LoadFromTemplate(const CLoader::CTemplate* t) {
    if (!t) return;
    // The base load drops every child, so the arrows and the movie are added again right after it.
    CLuaWindow::LoadFromTemplate(t);
    AddParts();
    std::string text;
    for (const std::shared_ptr<CImageWidget>* arrow : {&upArrow, &downArrow}) {
        // The pointer comparison picks each arrow's key; a missing arrow or key leaves that arrow
        // unchanged.
        if (!*arrow || !t->FindAttribute(arrow == &upArrow ? "up_arrow" : "down_arrow", text)) continue;
        (*arrow)->SetImage(text);
        // SetImage keeps the widget's size, so the arrow is resized to its new picture here.
        const CIntVector size = (*arrow)->GetImage().GetImageSize();
        (*arrow)->Resize(float(size.x), float(size.y));
    }
    // Current values serve as defaults; each setter runs only when its key is present, and each
    // one places the bubble again.
    CIntInsets newInsets = insets;
    if (t->GetIntInsetsValue("insets", newInsets)) SetInsets(newInsets);
    float offset = arrowOffset;
    if (t->GetFloatValue("arrow_offset", offset)) SetArrowOffset(offset);
    Brisk::BriskVector2 point = pointTo;
    if (t->GetPointValue("point_to", point)) PointHintTo(point.x, point.y);
    if (flash && t->FindAttribute("flash", text)) flash->PlayFlash(text, true);
    Resize(0.0f, 0.0f);
}

// Example: movie 200 x 100, insets 10 on every side: further children go to their put place +
// (110, 110) and the bubble becomes 220 x 120. With a zero movie side the children stay where they
// are and the placements list is not touched.
void CFlashHintWidget::Resize(float, float) {
    const Brisk::FRect movie = flash ? flash->GetRect() : Brisk::FRect();
    if (movie.width != 0.0f && movie.height != 0.0f)
        PlaceFurtherChildren(movie.width * 0.5f + float(insets.left), float(insets.top) + movie.height);
    CLuaWindow::Resize(float(insets.left) + float(insets.right) + movie.width,
                       float(insets.top) + float(insets.bottom) + movie.height);
    PlaceAtPoint();
}

void CFlashHintWidget::PlaceFurtherChildren(float dx, float dy) {
    std::vector<Placement> next;
    // Only direct children count; the movie, both arrows and the back image keep their own places.
    for (const WidgetPtr& child : children) {
        if (child->GetParent() != this || child == flash || child == upArrow || child == downArrow ||
            child == backImage)
            continue;
        const Brisk::FRect now = child->GetRect();
        Brisk::BriskVector2 put(now.x, now.y);
        // A record whose placed position still equals the child's position means nobody moved it
        // since, so its put position is used again; otherwise the current position becomes the new
        // put. Example: put (0, 0), placed at (110, 110); a later Resize with (60, 110) places it
        // at (60, 110), not (170, 220).
        for (const Placement& p : placements) {
            if (p.child.lock() == child && p.placed.x == now.x && p.placed.y == now.y) {
                put = p.put;
                break;
            }
        }
        child->MoveTo(put.x + dx, put.y + dy);
        // The position is read back rather than computed, so the next comparison matches what the
        // child reports.
        const Brisk::FRect placed = child->GetRect();
        next.push_back(Placement{child, put, Brisk::BriskVector2(placed.x, placed.y)});
    }
    // Swapping drops the records of children that are gone.
    placements.swap(next);
}

void CFlashHintWidget::PlaceAtPoint() {
    // The absolute position minus the hint's own x, y is its parent's absolute position.
    const Brisk::BriskVector2 abs = GetAbsPos();
    // The spot in the root's coordinates, to see how much room there is.
    const float px = pointTo.x + abs.x - x;
    const float py = pointTo.y + abs.y - y;
    const Brisk::FRect up = RectOf(upArrow), down = RectOf(downArrow);
    const float d = arrowOffset;

    // Left of the spot when the bubble fits there, else right of it.
    const bool rightOfSpot = px < width;
    const float shift = rightOfSpot ? 0.0f : width;
    // Each arrow reaches d into the bubble: the up arrow's bottom lies d below the top, the down
    // arrow's top d above the bottom.
    const float upY = d - up.height;
    const float downY = height - d;
    PlaceArrow(upArrow, rightOfSpot ? 0.0f : width - up.width, upY, rightOfSpot);
    PlaceArrow(downArrow, rightOfSpot ? 0.0f : width - down.width, downY, rightOfSpot);

    // Above the spot when the bubble and its down arrow fit there, else below.
    float newY;
    // Example: height 120, down arrow 20 high, spot at root y 100: 140 > 100, so the bubble hangs
    // below with its up arrow's top on the spot; at root y 300 it goes above.
    if (down.height + height > py) {
        ShowArrow(upArrow, true);
        ShowArrow(downArrow, false);
        // Bubble y + upY equals the spot's y.
        newY = pointTo.y - upY;
    } else {
        ShowArrow(upArrow, false);
        ShowArrow(downArrow, true);
        // Bubble y + downY + down.height equals the spot's y + d.
        newY = pointTo.y - downY - down.height + d;
    }
    MoveTo(pointTo.x - shift, newY);
}

void CFlashHintWidget::PlayFlash(const std::string& movieName) {
    if (flash) flash->PlayFlash(movieName, true);
    Resize(0.0f, 0.0f);
}

void CFlashHintWidget::SetInsets(const CIntInsets& newInsets) {
    insets = newInsets;
    // Resize never moves the movie, so the insets place it only here.
    if (flash) flash->MoveTo(float(insets.left), float(insets.top));
    Resize(0.0f, 0.0f);
}

// Only the position changes; the size is kept.
void CFlashHintWidget::PointHintTo(float px, float py) {
    pointTo = Brisk::BriskVector2(px, py);
    PlaceAtPoint();
}

void CFlashHintWidget::SetArrowOffset(float offset) {
    arrowOffset = offset;
    PlaceAtPoint();
}

}  // namespace gui
}  // namespace wv
