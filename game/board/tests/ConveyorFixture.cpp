/*
 * Builds and tears down what the conveyor tests share, and provides their helpers. SetUp writes
 * two pictures and a one-second WAV into a temporary folder and loads them into the application's
 * resource manager under the "Board" group. It then points the framework's global resource pointer
 * at that manager. TearDown works in the opposite order: it drops the Lua machine, clears that
 * pointer, empties the "pipeline" and "discard" constant groups and only then runs the base
 * teardown. The Lua machine is made on first use, so a test that never calls Lua() or Global()
 * never creates one.
 */
#include "game/board/tests/ConveyorFixture.h"

#include "engine/audio/DSoundManager.h"
#include "engine/audio/tests/AudioFixtures.h"
#include "engine/graphics/ResourceManager.h"
#include "framework/gui/ResourceManagerAccess.h"
#include "framework/lua/LuabindInclude.h"
#include "framework/lua_api/LuaApi.h"
#include "game/board/CDiscard.h"
#include "game/board/CPipeline.h"
#include "game/core/CConstantsStore.h"
#include "platform/testing/TempFolder.h"

namespace conveyortest {


void ConveyorTest::SetUp() {
    ShapeTest::SetUp();
    platform::TempFolder dir("board_resources_");
    shapetest::WritePicture(dir, "door.png", 40, 80, {kDoorColor});
    shapetest::WritePicture(dir, "glow.png", 40, 80, {kGlowColor});
    // 22050 samples of value 1000, mono at 22050 Hz, make one second of a quiet tone.
    ASSERT_TRUE(audiotest::WriteFile((dir.Path() / "over.wav").string(),
                                     audiotest::Wav16(1, 22050, std::vector<int16_t>(22050, 1000))));
    Brisk::ResourceManager& resources = *app->mResourceManager;
    shapetest::LoadTestResources(resources, dir, "Board",
                                 "<Image id=\"DOOR\" path=\"door.png\" nopal />"
                                 "<Image id=\"GLOW\" path=\"glow.png\" nopal />"
                                 "<Sound id=\"sound_discard_over\" path=\"over\"/>");
    // A fatal failure inside the loading helper only ends that helper, so SetUp checks for one
    // here and stops before going on with resources that may be missing.
    ASSERT_FALSE(HasFatalFailure());
    wv::gui::g_ResourceManager = &resources;
}

void ConveyorTest::TearDown() {
    // The machine is destroyed before anything else is torn down, and the next test's first Lua()
    // call makes a fresh one.
    mLua.reset();
    wv::gui::g_ResourceManager = nullptr;
    // Tests write values such as "door_time" into these groups, so they are emptied to keep one
    // test's values from reaching the next.
    k7::CConstantsStore::Instance().GetGroup("pipeline").clear();
    k7::CConstantsStore::Instance().GetGroup("discard").clear();
    ShapeTest::TearDown();
}

// The shape gets a default colour, and its x is always 0.
std::shared_ptr<k7::CShape> ConveyorTest::Block(int shapeId, float w, float h, float y) {
    auto shape = std::make_shared<k7::CShape>(shapeId, Brisk::Color());
    shape->Resize(w, h);
    shape->MoveTo(0.0f, y);
    return shape;
}

wv::lua::CLua& ConveyorTest::Lua() {
    if (mLua) return *mLua;
    mLua = std::make_unique<wv::lua::CLua>("", false);
    lua_State* L = mLua->GetState();
    wv::lua::RegisterGuiLuaApi(L);
    // The little of the board's classes that the events need; the game's own
    // registration is elsewhere.
    using wv::gui::CWidgetComposition;
    // Binds the three classes as CWidgetComposition subclasses held by shared_ptr, so the handlers
    // below can call these methods on the objects they are given.
    luabind::module(L)[
        luabind::class_<k7::CShape, CWidgetComposition, std::shared_ptr<k7::CShape>>("CShape")
            .def("GetShapeID", &k7::CShape::GetShapeID),
        luabind::class_<k7::CPipeline, CWidgetComposition, std::shared_ptr<k7::CPipeline>>("CPipeline")
            .def("EnumShapes", &k7::CPipeline::EnumShapes),
        luabind::class_<k7::CDiscard, CWidgetComposition, std::shared_ptr<k7::CDiscard>>("CDiscard")
            .def("DiscardShape", &k7::CDiscard::DiscardShape)];
    // select('#', ...) counts the arguments a handler receives, so "down0;" in "calls" means the
    // handler was called with none.
    EXPECT_TRUE(mLua->RunString(
        "calls = ''\n"
        "function on_pickup_shape(p, s) calls = calls .. p:EnumShapes() .. ':' .. s:GetShapeID() .. ';' end\n"
        "function on_discard_mouse_down(...) calls = calls .. 'down' .. select('#', ...) .. ';' end\n"
        "function on_discard_mouse_up(...) calls = calls .. 'up' .. select('#', ...) .. ';' end\n"));
    return *mLua;
}

// Pushes tostring and the global, calls tostring with one argument and one result, copies the text
// and pops it, so the Lua stack ends as it began; an unset global gives "nil".
std::string ConveyorTest::Global(const std::string& name) {
    lua_State* L = Lua().GetState();
    lua_getglobal(L, "tostring");
    lua_getglobal(L, name.c_str());
    lua_call(L, 1, 1);
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
}

// Gives -1 when the application's sound manager is not a DSoundManager. Otherwise it counts the
// slots up to kMaxInstances that hold an instance.
int ConveyorTest::SoundInstances() const {
    auto* sounds = dynamic_cast<Brisk::DSoundManager*>(app->GetSoundManager());
    if (!sounds) return -1;
    int count = 0;
    for (int slot = 0; slot < Brisk::DSoundManager::kMaxInstances; ++slot) {
        if (sounds->GetInstance(slot)) ++count;
    }
    return count;
}

}  // namespace conveyortest
