#pragma once
// The layer that carries the shape the player picked up: the carried shape is
// its child and follows the mouse with its middle on the mouse point, until
// the script drops it into a hole or the discard, or clears it. Meant to
// cover the board above the other board widgets. Template keyword "cursor".
//
// The mouse point is kept in the cursor's parent frame, as mouse events
// arrive; the shape is placed in the cursor's own frame, so the two agree
// wherever the cursor and its ancestors sit.
#include <memory>

#include "engine/base/ArchiveAccess.h"
#include "framework/gui/CWidgetComposition.h"

namespace k7 {

class CShape;

class CCursor : public wv::gui::CWidgetComposition {
public:
    using ShapePtr = std::shared_ptr<CShape>;

    // A cursor to be read back from a saved game: carrying nothing.
    CCursor();
    explicit CCursor(const wv::gui::CLoader::CTemplate* t);
    ~CCursor() override;

    // Nothing while the cursor is disabled, the carried shape included.
    void Draw(Brisk::Graphics* g) override;
    // The composition's fractional update, then the carried shape's fade.
    void UpdateF(float elapsed) override;
    // Store the point, centre the carried shape, then pass the event on.
    void MouseMove(int px, int py) override;
    void MouseDrag(int px, int py) override;
    const std::string& GetTypeId() const override;

    // Takes the shape when nothing is carried: it becomes a child, centred on
    // the mouse point. While a shape is carried the new one is refused and
    // the carried one stays. An error (no shape, or one that belongs to
    // another widget) is shown as "Error in SetShape: <text>".
    void SetShape(const ShapePtr& shape);
    // The carried shape, empty when none.
    ShapePtr GetShape() const { return mShape; }
    // Drops the carried shape (its own state is left to the script) and stops
    // its fade. Nothing when no shape is carried.
    void ClearShape();
    // Fades the carried shape out over `ms` milliseconds (0: no fade).
    void HideShape(float ms);
    // Takes the last mouse position from the engine's widget manager (window
    // coordinates, turned into the parent's frame) and recentres the shape.
    void UpdateCoords();

    float GetMouseX() const { return mMouseX; }
    float GetMouseY() const { return mMouseY; }
    bool IsFading() const { return mFadeLength != 0.0f; }

    static const std::string kTypeId;  // "CCursor"

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    void StoreMouse(float px, float py);
    void CenterShape();

    // Fields in the order saved games know them.
    ShapePtr mShape;
    float mMouseX = 0.0f;
    float mMouseY = 0.0f;
    float mFadeLeft = 0.0f;
    float mFadeLength = 0.0f;
};

}  // namespace k7
