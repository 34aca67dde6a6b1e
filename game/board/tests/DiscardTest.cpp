/*
 * Tests CDiscard, the widget that takes a shape behind a door that slides down and up again. They
 * cover building from a template, the ready timer after Pause, the door's timing and the shape it
 * holds, and refusing a shape still on a cursor. They also cover the glow's ramp while the mouse
 * is over it, the hover sound, reporting presses to Lua and clipping the drawing. The door time is
 * set in the "discard" constant group by Make before each discard is built. The glow time goes
 * through LoadDiscardConstants, and TearDown puts it back to 100. RunTo steps the discard in 10 ms
 * ticks against a clock kept by the caller, so rows of a table continue from each other.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/gui/ResourceManagerAccess.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/lua/CallLuaFunction.h"
#include "framework/lua_api/WidgetHandles.h"
#include "game/board/CCursor.h"
#include "game/board/CDiscard.h"
#include "game/board/tests/ConveyorFixture.h"
#include "game/core/CConstantsStore.h"
#include "platform/testing/TempFolder.h"

namespace {

using k7::CDiscard;

// "DOOR" and "GLOW" are both 40 x 80, and that size becomes the discard's size.
constexpr const char* kTemplate = "<discard id='bin' x='300' y='400' timeout='3000' image='DOOR' image_glow='GLOW'/>";

class DiscardTest : public conveyortest::ConveyorTest {
protected:
    void TearDown() override {
        // Puts the glow time back to the 100 ms the constants-file test expects at its start, so a
        // case's glow time does not reach later tests.
        k7::CConstantsStore::Group defaults{{"glow_time", "100"}};
        k7::LoadDiscardConstants(defaults);
        ConveyorTest::TearDown();
    }

    std::shared_ptr<CDiscard> Make(const std::string& doorTime = "1000", const char* body = kTemplate) {
        // The value is in the group before the constructor runs; an empty string gives a discard
        // whose door never moves.
        k7::CConstantsStore::Instance().GetGroup("discard")["door_time"] = doorTime;
        return std::make_shared<CDiscard>(templates.Load(body, "discard"));
    }

    static void SetGlowTime(const std::string& ms) {
        k7::CConstantsStore::Group group{{"glow_time", ms}};
        k7::LoadDiscardConstants(group);
    }

    // Runs ticks of 10 ms until `until` ms have passed.
    static void RunTo(CDiscard& discard, float& now, float until) {
        while (now < until) {
            discard.Update(10.0f);
            now += 10.0f;
        }
    }

    static float DoorY(const CDiscard& discard) { return discard.GetDoor()->GetRect().y; }
    static int GlowAlpha(const CDiscard& discard) { return discard.GetGlow()->GetImage().GetColor().alpha; }
};

TEST_F(DiscardTest, TemplateBuildsTheGlowAndAnOpenDoor) {
    auto discard = Make();
    EXPECT_EQ(discard->GetId(), "bin");
    // The position comes from the template's x and y, and the size from "DOOR". The door starts
    // one height above its rest place, at y -80, which is open, and is drawn above the glow (layer
    // 4 over 3).
    EXPECT_EQ(discard->GetRect(), Brisk::FRect(300, 400, 40, 80));
    EXPECT_EQ(discard->GetTimeout(), 3000.0f);
    EXPECT_EQ(discard->GetDoorTime(), 1000.0f);
    EXPECT_EQ(discard->GetDoorRestRect(), Brisk::FRect(0, 0, 40, 80));
    ASSERT_TRUE(discard->GetDoor() && discard->GetGlow());
    EXPECT_EQ(discard->GetDoor()->GetRect(), Brisk::FRect(0, -80, 40, 80));
    EXPECT_EQ(discard->GetDoor()->GetLayer(), 4u);
    EXPECT_EQ(discard->GetGlow()->GetLayer(), 3u);
    EXPECT_EQ(discard->GetDoor()->GetParent(), discard.get());
    EXPECT_TRUE(discard->IsEnabled());

    // Loading the template again replaces the pictures instead of stacking them.
    discard->LoadFromTemplate(templates.Load(kTemplate, "discard"));
    discard->Update(0.0f);
    EXPECT_EQ(discard->GetChildren().size(), 2u);
    EXPECT_EQ(discard->GetDoor()->GetParent(), discard.get());
    EXPECT_TRUE(Texts().empty());
}

TEST_F(DiscardTest, AFailingTemplateIsReported) {
    // Without the resource pointer the pictures fail and the message names g_ResourceManager. A
    // discard with no door ignores DiscardShape.
    wv::gui::g_ResourceManager = nullptr;  // pictures cannot be resolved
    auto discard = Make();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find("g_ResourceManager"), std::string::npos);
    discard->DiscardShape(Block(101, 20, 20));  // no door: nothing
    EXPECT_EQ(discard->GetDiscardedShape(), nullptr);
}

// It becomes ready 10 ms after it is built. After Pause it is not ready up to and including 3000
// ms and is ready from 3010.
TEST_F(DiscardTest, ReadinessFollowsPauseAndTimeout) {
    auto discard = Make();
    EXPECT_FALSE(discard->IsReady());  // ready clock = timeout, not above it
    discard->Update(10.0f);
    EXPECT_TRUE(discard->IsReady());

    discard->Pause();
    struct Row {
        float time;
        bool ready;
    } rows[] = {{0, false}, {2990, false}, {3000, false}, {3010, true}};
    float now = 0.0f;
    for (const Row& row : rows) {
        RunTo(*discard, now, row.time);
        EXPECT_EQ(discard->IsReady(), row.ready) << row.time;
    }
    // Discarding does not touch readiness.
    discard->DiscardShape(Block(101, 20, 20));
    EXPECT_TRUE(discard->IsReady());
}

// Door 80 high, 1000 ms: it closes over the opening by 500 ms, the shape goes,
// and it is open again at 1000 ms.
TEST_F(DiscardTest, TheDoorClosesOverTheShapeAndOpensAgain) {
    auto discard = Make();
    auto shape = Block(101, 20, 20);
    discard->DiscardShape(shape);
    EXPECT_EQ(shape->GetParent(), discard.get());
    // The shape is centred in the 40 x 80 opening: ((40 - 20) / 2, (80 - 20) / 2) = (10, 30).
    EXPECT_EQ(shape->GetRect(), Brisk::FRect(10, 30, 20, 20));  // in the middle
    EXPECT_EQ(shape->GetLayer(), 3u);                           // below the door

    // The door goes down 80 pixels in the first half of the 1000 ms: at 490 ms, -80 + 80 * 490 /
    // 500 = -1.6. At 500 ms it is shut and the shape is let go; it then goes back up the same way.
    struct Row {
        float time;
        float doorY;
        bool held;
    } rows[] = {
        {250, -40, true}, {490, -1.6f, true}, {500, 0, false}, {750, -40, false}, {1000, -80, false}, {1200, -80, false},
    };
    float now = 0.0f;
    for (const Row& row : rows) {
        RunTo(*discard, now, row.time);
        SCOPED_TRACE(row.time);
        EXPECT_NEAR(DoorY(*discard), row.doorY, 1e-3);
        EXPECT_EQ(discard->GetDiscardedShape() != nullptr, row.held);
    }
    EXPECT_EQ(shape->GetParent(), nullptr);

    // Pause runs the door once too.
    now = 0.0f;
    // After Pause, 250 ms of ticks bring the door half way down again.
    discard->Pause();
    RunTo(*discard, now, 250);
    EXPECT_NEAR(DoorY(*discard), -40, 1e-3);
}

// A second shape at 300 ms takes the first one's place and starts the door over, so 250 ms later
// the door is at -40 as it would be from the start. The 10 x 10 shape is centred at ((40 - 10) /
// 2, (80 - 10) / 2) = (15, 35).
TEST_F(DiscardTest, DiscardingDuringARunningDoorRestartsItAndReplacesTheShape) {
    auto discard = Make();
    auto first = Block(101, 20, 20), second = Block(102, 10, 10);
    discard->DiscardShape(first);
    float now = 0.0f;
    RunTo(*discard, now, 300);
    discard->DiscardShape(second);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(discard->GetDiscardedShape(), second);
    EXPECT_EQ(second->GetRect(), Brisk::FRect(15, 35, 10, 10));
    now = 0.0f;
    RunTo(*discard, now, 250);
    EXPECT_NEAR(DoorY(*discard), -40, 1e-3);
    EXPECT_EQ(discard->GetDiscardedShape(), second);

    // The same shape again: shown once, not twice.
    discard->DiscardShape(second);
    discard->Update(0.0f);
    // Door, glow and the shape: three children, the shape only once. A null shape leaves the held
    // shape as it is.
    EXPECT_EQ(discard->GetChildren().size(), 3u);
    discard->DiscardShape(nullptr);
    EXPECT_EQ(discard->GetDiscardedShape(), second);
}

// With an empty door time the door never leaves -80, and the held shape changes only when a new
// one is discarded.
TEST_F(DiscardTest, WithoutADoorTimeTheDoorStaysOpenAndTheShapeStays) {
    auto discard = Make("");
    auto first = Block(101, 20, 20), second = Block(102, 20, 20);
    discard->DiscardShape(first);
    float now = 0.0f;
    RunTo(*discard, now, 2000);
    EXPECT_EQ(DoorY(*discard), -80);
    EXPECT_EQ(discard->GetDiscardedShape(), first);
    discard->DiscardShape(second);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(discard->GetDiscardedShape(), second);
}

// A shape whose parent is a cursor makes DiscardShape throw std::runtime_error. Nothing changes,
// and the door does not start.
TEST_F(DiscardTest, AShapeStillOnTheCursorIsRefused) {
    auto discard = Make();
    auto cursor = std::make_shared<k7::CCursor>();
    auto shape = Block(101, 20, 20);
    cursor->SetShape(shape);
    EXPECT_THROW(discard->DiscardShape(shape), std::runtime_error);
    EXPECT_EQ(discard->GetDiscardedShape(), nullptr);
    EXPECT_EQ(shape->GetParent(), cursor.get());
    discard->Update(10.0f);
    EXPECT_EQ(DoorY(*discard), -80);  // the door did not start

    // A script sees the refusal as a Lua error it can catch.
    wv::lua::CLua& lua = Lua();
    ASSERT_TRUE(lua.RunString("function try(d, s) ok, err = pcall(function() d:DiscardShape(s) end) end"));
    // The discard is passed as a widget handle and the shape as a shared_ptr, matching the Lua
    // classes the fixture binds.
    EXPECT_TRUE(wv::lua::CallLuaFunction(lua, "try", wv::lua::WidgetToLua(lua.GetState(), discard.get()), shape));
    EXPECT_EQ(Global("ok"), "false");
    EXPECT_NE(Global("err").find("take it off there first"), std::string::npos);

    // Off the cursor it goes in.
    cursor->ClearShape();
    discard->DiscardShape(shape);
    EXPECT_EQ(shape->GetParent(), discard.get());
    EXPECT_TRUE(Texts().empty());
}

// With 200 ms the alpha rises 255 / 200 per ms while the mouse is over the discard: 127 after 100
// ms and 255 after 200. After leaving it falls at the same rate: 255 - 255 * 50 / 200 = 191.25,
// stored as 191.
TEST_F(DiscardTest, TheGlowFollowsTheMouseWithARamp) {
    struct Step {
        int x;  // mouse x in the parent's frame (the discard spans 300..339)
        float elapsed;
        int alpha;
    };
    struct Case {
        const char* glowTime;
        std::vector<Step> steps;
    } cases[] = {
        {"200", {{310, 100, 127}, {310, 100, 255}, {310, 500, 255}, {100, 50, 191}, {100, 150, 0}, {100, 50, 0}}},
        // No ramp: on and off at once, never dividing by zero.
        {"0", {{310, 10, 255}, {100, 10, 0}, {310, 10, 255}}},
        {"", {{310, 10, 255}, {100, 10, 0}}},
        {"-50", {{310, 10, 255}, {100, 10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glowTime);
        SetGlowTime(c.glowTime);
        auto discard = Make();
        for (const Step& s : c.steps) {
            discard->MouseMove(s.x, 420);
            discard->Update(s.elapsed);
            EXPECT_EQ(GlowAlpha(*discard), s.alpha) << s.x << " +" << s.elapsed;
        }
    }
}

// The "discard" section exists before any file is read. Loading a constants file with glow_time
// 250 changes the value GetDiscardGlowTime returns.
TEST_F(DiscardTest, TheGlowTimeComesFromTheConstantsFile) {
    const std::vector<std::string> sections = k7::CConstantsStore::Instance().GetSectionNames();
    EXPECT_NE(std::find(sections.begin(), sections.end(), "discard"), sections.end());
    EXPECT_EQ(k7::GetDiscardGlowTime(), 100.0f);
    platform::TempFolder dir("discard_constants_");
    dir.Write("constants.xml", "<data><constant group='discard' name='glow_time' value='250'/></data>");
    ASSERT_TRUE(k7::CConstantsStore::Instance().Load((dir.Path() / "constants.xml").string()));
    EXPECT_EQ(k7::GetDiscardGlowTime(), 250.0f);
}

// (300, 400) and (339, 479) are inside the discard, while x 340 is outside, so the right edge is
// excluded. The sound starts only on coming over from outside, so moving about inside adds none.
// Coming back in plays it again.
TEST_F(DiscardTest, ComingOverTheDiscardPlaysItsSoundOnce) {
    auto discard = Make();
    const int before = SoundInstances();
    struct Step {
        int x, y;
        bool over;
        int sounds;
    } steps[] = {
        {100, 420, false, 0}, {300, 400, true, 1}, {339, 479, true, 1}, {340, 420, false, 1}, {320, 420, true, 2},
    };
    for (const Step& s : steps) {
        discard->MouseMove(s.x, s.y);
        EXPECT_EQ(discard->IsMouseOver(), s.over) << s.x << "," << s.y;
        EXPECT_EQ(SoundInstances() - before, s.sounds) << s.x << "," << s.y;
    }
}

// Buttons 0 and 1 inside the discard call the handlers with no arguments. Button 2, and points on
// or past the right or bottom edge, call nothing. MouseDown returns false even when a handler ran.
TEST_F(DiscardTest, PressesAndReleasesInsideTellTheScript) {
    auto discard = Make();
    fwtest::Log log;
    discard->AddWidget(std::make_shared<fwtest::RecordingWidget>(&log, "probe", 9));
    wv::lua::CLua& lua = Lua();

    EXPECT_FALSE(discard->MouseDown(310, 420, 0, 0));  // no machine yet
    discard->SetLua(&lua);
    struct Case {
        bool down;
        int x, y, button;
        const char* calls;
    } cases[] = {
        {true, 310, 420, 0, "down0;"}, {false, 310, 420, 0, "up0;"},  {true, 339, 479, 1, "down0;"},
        {false, 320, 400, 1, "up0;"},  {true, 310, 420, 2, ""},       {false, 310, 420, 2, ""},
        {true, 340, 420, 0, ""},       {false, 310, 480, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " button " + std::to_string(c.button));
        ASSERT_TRUE(lua.RunString("calls = ''"));
        if (c.down) {
            EXPECT_FALSE(discard->MouseDown(c.x, c.y, c.button, 0));
        } else {
            discard->MouseUp(c.x, c.y, c.button);
        }
        EXPECT_EQ(Global("calls"), c.calls);
    }
    // The probe child on layer 9 recorded nothing, so no press or release was passed on to it.
    EXPECT_TRUE(log.empty());  // presses are not passed to the children
}

// The discard at (10, 10) of a 60 x 100 canvas: only its rest place
// (10..49, 10..89) is ever drawn on.
TEST_F(DiscardTest, DrawingIsClippedToTheDoorsRestPlace) {
    // No timeout is given, and the door time is 1000 ms, so Pause starts the door and it is shut
    // at 500 ms.
    auto discard = Make("1000", "<discard x='10' y='10' image='DOOR' image_glow='GLOW'/>");
    struct Row {
        float time;
        Brisk::Rect changed;
    } rows[] = {
        {0, Brisk::Rect()},                  // door open, glow out
        {250, Brisk::Rect(10, 10, 40, 40)},  // the door's lower half
        {500, Brisk::Rect(10, 10, 40, 80)},
    };
    float now = 0.0f;
    discard->Pause();
    discard->Update(0.0f);
    for (const Row& row : rows) {
        RunTo(*discard, now, row.time);
        SCOPED_TRACE(row.time);
        shapetest::Canvas canvas(60, 100, 0xFF000000);
        discard->Draw(canvas.g.get());
        EXPECT_EQ(canvas.Bounds(), row.changed);
        if (row.changed.width) {
            // The top-left pixel of the rest place shows the red door.
            EXPECT_TRUE(shapetest::Near(canvas.At(10, 10), conveyortest::kDoorColor)) << std::hex << canvas.At(10, 10);
        }
    }
}

}  // namespace
