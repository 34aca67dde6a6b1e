#pragma once
// A hint bubble that points at a spot: a Lua window whose back picture covers
// the bubble, a movie (a CFlashWidget) framed by int insets, and an up and a
// down arrow picture of which exactly one shows after each placement. The
// bubble lies left of the spot when there is room for it there, else right of
// it (the arrows are then mirrored); above the spot when the bubble and its
// down arrow fit above it, else below. Its size always follows the movie plus
// the insets: Resize ignores its arguments.
//
// The up arrow's top edge lies on the spot; the down arrow's bottom edge lies
// the arrow offset below it (scripts count on that).
//
// Further children (from the template or added by scripts) sit below the
// movie's top edge and half its width to the right of where they were put,
// offset by the insets. Every Resize places them from where they were put, so
// they never drift however often the movie or the insets change; a child
// moved by someone else counts as put at its new place.
// Template keyword "flash_hint_widget".
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/BriskVector2.h"
#include "framework/gui/CImage.h"
#include "framework/gui/CInsets.h"
#include "framework/gui/widgets/CLuaWindow.h"

namespace wv {
namespace gui {

class CFlashWidget;
class CImageWidget;

class CFlashHintWidget : public CLuaWindow {
public:
    // Without movie or arrows (for archives).
    CFlashHintWidget();
    CFlashHintWidget(const CImage& backImage, const CImage& upImage, const CImage& downImage,
                     const std::string& movieName, lua::CLua* machine, const std::string& id, unsigned int layer);
    explicit CFlashHintWidget(const CLoader::CTemplate* t);
    ~CFlashHintWidget() override;

    const std::string& GetTypeId() const override;
    // Ignores the size asked for: the bubble takes the movie's size plus the
    // insets, places the further children and is placed at its spot again.
    void Resize(float newWidth, float newHeight) override;
    // The Lua window's keys (which drop every child), the arrows and the
    // movie again, then "up_arrow", "down_arrow", "insets", "arrow_offset",
    // "point_to", "flash".
    void LoadFromTemplate(const CLoader::CTemplate* t) override;

    // Plays the movie, takes its size and sizes the bubble.
    void PlayFlash(const std::string& movieName);
    // The movie moves to (left, top); the bubble is sized again.
    void SetInsets(const CIntInsets& newInsets);
    // The spot, in the coordinates of the hint's parent.
    void PointHintTo(float px, float py);
    // How far each arrow reaches into the bubble.
    void SetArrowOffset(float offset);
    // Places the arrows and the bubble for the spot, the size and the arrow offset.
    void PlaceAtPoint();

    const CIntInsets& GetInsets() const { return insets; }
    const Brisk::BriskVector2& GetPointTo() const { return pointTo; }
    float GetArrowOffset() const { return arrowOffset; }
    const std::shared_ptr<CFlashWidget>& GetFlash() const { return flash; }
    const std::shared_ptr<CImageWidget>& GetUpArrow() const { return upArrow; }
    const std::shared_ptr<CImageWidget>& GetDownArrow() const { return downArrow; }

    static const std::string kTypeId;

private:
    // Adds the up arrow, the down arrow and the movie, in this order.
    void AddParts();
    // Puts every further child at its own place + (dx, dy).
    void PlaceFurtherChildren(float dx, float dy);

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    std::shared_ptr<CFlashWidget> flash;
    CIntInsets insets;
    Brisk::BriskVector2 pointTo;
    std::shared_ptr<CImageWidget> upArrow;
    std::shared_ptr<CImageWidget> downArrow;
    float arrowOffset = 0.0f;

    // Where a further child was put, and where the last Resize placed it.
    struct Placement {
        std::weak_ptr<CBaseWidget> child;
        Brisk::BriskVector2 put;
        Brisk::BriskVector2 placed;
    };
    std::vector<Placement> placements;
};

}  // namespace gui
}  // namespace wv
