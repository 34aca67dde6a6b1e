#pragma once
// What the pipeline, cursor and discard tests share, on top of the shape
// tests' world (application, resource manager, shape definitions, recorded
// message boxes): the framework's resource pointer set to the application's
// manager, two more pictures and a sound, template files, shapes of any size
// without a picture, and a real Lua machine with the framework's interface and
// the few board classes the events hand over.
//
// Pictures: "DOOR" 40 x 80 opaque red, "GLOW" 40 x 80 opaque green.
// Sound: "sound_discard_over", one second of a quiet tone.
#include <memory>
#include <string>

#include "framework/gui/tests/FrameworkWidgetTestSupport.h"
#include "framework/lua/CLua.h"
#include "game/board/CShape.h"
#include "game/board/tests/ShapeFixture.h"

namespace conveyortest {

constexpr uint32_t kDoorColor = 0xFFFF0000;
constexpr uint32_t kGlowColor = 0xFF00FF00;

class ConveyorTest : public shapetest::ShapeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A shape of `shapeId` (an id without a picture) sized w x h at (0, y).
    static std::shared_ptr<k7::CShape> Block(int shapeId, float w, float h, float y = 0.0f);
    // The machine, made on first use, with "calls" = "" and the board event
    // handlers recording into it:
    //   on_pickup_shape(p, s)  appends "<p:EnumShapes()>:<s:GetShapeID()>;"
    //   on_discard_mouse_down() / _up() append "down;" / "up;"
    wv::lua::CLua& Lua();
    // A global of the machine as Lua's tostring gives it.
    std::string Global(const std::string& name);
    // Instances of the sound manager that were started and are still held.
    int SoundInstances() const;

    fwtest::TemplateFiles templates;

private:
    std::unique_ptr<wv::lua::CLua> mLua;
};

}  // namespace conveyortest
