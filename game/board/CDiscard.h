#pragma once
// The door through which the player throws away a shape that fits nowhere.
// It glows while the mouse is over it, tells the scripts of presses and
// releases ("on_discard_mouse_down", "on_discard_mouse_up", no arguments),
// and when a shape is discarded it shows the shape in its opening while the
// door slides shut over it and opens again; the shape goes when the door is
// shut. A readiness timer lets the scripts limit how often it is used.
// Template keyword "discard": keys "timeout" (milliseconds), "image" (the
// door) and "image_glow".
//
// Everything is drawn clipped to the door's rest place, so the door is out of
// sight while it is open (moved up by its own height).
//
// Tuning: "door_time" of constants group "discard", read when the discard is
// made from a template (0: the door never moves); "glow_time" of the same
// group, copied by the group's loader whenever constants are loaded (100
// before that). A glow time of 0 or less lights the glow at once while the
// mouse is over and puts it out at once when it leaves.
#include <memory>
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/TRect.h"
#include "framework/gui/CWidgetComposition.h"
#include "game/core/ConstantsGroup.h"

namespace wv {
namespace gui {
class CImageWidget;
}
namespace lua {
class CLua;
}
}  // namespace wv

namespace k7 {

class CShape;

class CDiscard : public wv::gui::CWidgetComposition {
public:
    using ShapePtr = std::shared_ptr<CShape>;

    // A discard to be read back from a saved game: no pictures.
    CDiscard();
    explicit CDiscard(const wv::gui::CLoader::CTemplate* t);
    ~CDiscard() override;

    // The composition's drawing, clipped to the door's rest place.
    void Draw(Brisk::Graphics* g) override;
    // The clocks, the glow and the door, after the composition's update.
    void Update(float elapsed) override;
    // Passes the move on, then notes whether the mouse is over the discard;
    // coming over it plays "sound_discard_over" once.
    void MouseMove(int px, int py) override;
    // A left or right press or release inside tells the scripts; never taken,
    // never passed to the children.
    bool MouseDown(int px, int py, int button, int modifiers) override;
    void MouseUp(int px, int py, int button) override;
    // The composition's keys, then the discard's own; builds the glow and
    // the door pictures (again, replacing the old ones, on a reload). Errors
    // are shown with the caption "Message".
    void LoadFromTemplate(const wv::gui::CLoader::CTemplate* t) override;
    const std::string& GetTypeId() const override;

    // Shows the shape in the opening and starts the door; a shape shown
    // before goes at once. Nothing without a door picture or without a shape.
    // A shape that another widget still holds (the cursor) is refused with
    // std::runtime_error, before anything changes.
    void DiscardShape(const ShapePtr& shape);
    // Whether `timeout` milliseconds have passed since the last Pause (strictly).
    bool IsReady() const { return mReadyClock > mTimeout; }
    // Not ready for the next `timeout` milliseconds; the door runs once.
    void Pause();
    void SetLua(wv::lua::CLua* machine) { mLua = machine; }

    ShapePtr GetDiscardedShape() const { return mShape; }
    const std::shared_ptr<wv::gui::CImageWidget>& GetDoor() const { return mDoor; }
    const std::shared_ptr<wv::gui::CImageWidget>& GetGlow() const { return mGlow; }
    const Brisk::FRect& GetDoorRestRect() const { return mDoorRest; }
    float GetTimeout() const { return mTimeout; }
    float GetDoorTime() const { return mDoorTime; }
    bool IsMouseOver() const { return mMouseOver; }

    static const std::string kTypeId;  // "CDiscard"
    static constexpr unsigned int kGlowLayer = 3;
    static constexpr unsigned int kDoorLayer = 4;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    void DropShape();
    void BuildPictures();
    void UpdateGlow(float elapsed);
    void UpdateDoor();
    void CallLua(const char* function, int px, int py, int button);

    // Fields in the order saved games know them.
    std::shared_ptr<wv::gui::CImageWidget> mDoor;
    std::shared_ptr<wv::gui::CImageWidget> mGlow;
    ShapePtr mShape;
    float mTimeout = 0.0f;
    float mReadyClock = 0.0f;
    float mDoorTime = 0.0f;
    float mDoorClock = 1.0f;
    std::string mDoorImageId;
    std::string mGlowImageId;
    bool mMouseOver = false;
    float mGlowLevel = 0.0f;
    Brisk::FRect mDoorRest;
    wv::lua::CLua* mLua = nullptr;
};

// The glow time every discard ramps its glow with, in milliseconds.
float GetDiscardGlowTime();
// The loader of constants group "discard": takes "glow_time" (missing: 0).
void LoadDiscardConstants(ConstantsGroup& group);

}  // namespace k7
