/*
 * Tests the stripe area that stacks stripes of holes: where inserted stripes enter and which
 * inserts are refused, how the stack rises and closes gaps, its state machine through deploying,
 * playing, paused and leaving, the speeding slide-out, presses at the area's edges, hole flashing,
 * and construction from constants and a template. A fixture builds an 800 x 600 area that records
 * sounds instead of playing them, and loads the stripe speeds drop 200, up 50, start 400 and end
 * 400 before each test. Time advances only through UpdateF, in milliseconds. The last test follows
 * a click from the engine's widget manager through a root agent, the area and a stripe into a
 * script function.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/WidgetManager.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "framework/gui/CLoader.h"
#include "framework/gui/CWidgetFactory.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuabindInclude.h"
#include "game/board/CHole.h"
#include "game/board/CShape.h"
#include "game/board/CStripe.h"
#include "game/board/CStripeArea.h"
#include "game/board/tests/BoardFixture.h"
#include "game/core/CConstantsStore.h"

using k7::CHole;
using k7::CStripe;
using k7::CStripeArea;

namespace boardtest {
namespace {

// An area that notes the sounds it plays.
class RecordingArea : public CStripeArea {
public:
    using CStripeArea::CStripeArea;
    // Sound names in call order; the state machine test clears it before each step so it holds
    // only that step's sounds.
    std::vector<std::string> sounds;

protected:
    // Recording instead of playing lets each transition's sounds be compared as a list.
    void PlaySound(const std::string& name) override { sounds.push_back(name); }
};

class StripeArea : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // The 800 x 600 size matters: new stripes enter at y 600, and slides in and out cover the
        // width 800.
        area = std::make_shared<RecordingArea>(nullptr);
        area->Resize(800, 600);
        // Values are strings, as the constants store holds them; these speeds drive the worked
        // numbers in the rise, slide-in and slide-out tests.
        SetSpeeds("200", "50", "400", "400");
    }
    void TearDown() override {
        // Empty strings clear the speeds so they do not carry over into other tests.
        SetSpeeds("", "", "", "");
        area.reset();  // its stripes' pictures go while the application still exists
        BoardTest::TearDown();
    }
    static void SetSpeeds(const char* drop, const char* up, const char* start, const char* end) {
        k7::CConstantsStore::Group group = {
            {"drop_speed", drop}, {"up_speed", up}, {"start_speed", start}, {"end_speed", end}};
        k7::LoadStripeConstants(group);
    }
    // A stripe 800 x 50 of `speed` with one free hole of each id.
    static std::shared_ptr<CStripe> MakeStripe(int speed, const std::vector<int>& ids = {kShape}) {
        // Holes are inserted in the order of `ids`, so GetHole(i) is the hole of ids[i]; each is
        // 40 wide, so a hole's x is 40 times its index.
        auto stripe = std::make_shared<CStripe>(speed);
        stripe->Resize(800, 50);
        for (int id : ids) {
            auto hole = std::make_shared<CHole>(id);
            hole->Resize(40, 50);
            stripe->InsertHole(hole);
        }
        return stripe;
    }
    // Each frame is one UpdateF call; for example Run(599, 20) covers 11.98 seconds.
    void Run(int frames, float ms) {
        for (int i = 0; i < frames; ++i) area->UpdateF(ms);
    }
    // Index 0 is the stripe inserted last, as the first test shows.
    float Y(int index) const { return area->GetStripe(index)->GetRect().y; }

    std::shared_ptr<RecordingArea> area;
};

TEST_F(StripeArea, NewStripesEnterAtOrBelowTheBottomEdge) {
    auto first = MakeStripe(100), second = MakeStripe(100), third = MakeStripe(100);
    // With no stripe yet, the first enters at the bottom edge, y 600.
    area->InsertStripe(first);
    EXPECT_EQ(first->GetRect().y, 600);
    area->InsertStripe(second);
    EXPECT_EQ(second->GetRect().y, 650);  // below the newest one
    EXPECT_EQ(area->GetStripe(0), second.get());
    second->MoveTo(0, 100.7f);
    // A raw pointer is taken here because `third` has a shared owner; the stack object `unowned`
    // below is refused for having none.
    area->InsertStripe(third.get());
    EXPECT_EQ(third->GetRect().y, 600);  // 100 + 50 lies above the edge
    // Three stripes, newest first: third is 0, second 1, first 2; so index 3 is past the end.
    EXPECT_EQ(area->GetStripeNum(first.get()), 2);
    EXPECT_EQ(area->GetStripe(3), nullptr);
    EXPECT_EQ(third->GetState(), CStripe::kIdle);

    // Refused: twice, held elsewhere, no owner, none; nothing is left behind.
    auto other = std::make_shared<wv::gui::CWidgetComposition>("other", 1);
    auto elsewhere = MakeStripe(100);
    other->AddWidget(elsewhere);
    CStripe unowned(100);
    // Four refused inserts, one message each in this order; the area keeps its 3 stripes and 3
    // children.
    area->InsertStripe(first);
    area->InsertStripe(elsewhere);
    area->InsertStripe(&unowned);
    area->InsertStripe(std::shared_ptr<CStripe>());
    EXPECT_EQ(area->EnumStripes(), 3);
    EXPECT_EQ(area->GetChildren().size(), 3u);
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "Error in InsertStripe: the stripe is in this area already");
    // Only the prefix is pinned for a stripe held by another composition.
    EXPECT_EQ(texts[1].rfind("Error in InsertStripe: ", 0), 0u);
    EXPECT_EQ(texts[2], "Error in InsertStripe: the stripe has no owner");
    EXPECT_EQ(texts[3], "Error in InsertStripe: no stripe given");
}

TEST_F(StripeArea, TheStackRisesAndClosesItsGaps) {
    area->Unpause();  // playing, without the slide-in
    auto lone = MakeStripe(100);
    area->InsertStripe(lone);
    // A stripe inserted while playing starts running at once.
    EXPECT_EQ(lone->GetState(), CStripe::kRunning);
    // Rising at the up speed 50 px/s, 20 ms frames move 1 px each: 600 - 599 = 1, then 0, where
    // the stack stops at the top.
    Run(599, 20);
    EXPECT_EQ(lone->GetRect().y, 1);
    Run(1, 20);
    EXPECT_EQ(lone->GetRect().y, 0);
    Run(10, 20);
    EXPECT_EQ(lone->GetRect().y, 0);

    // Three touching stripes; the middle one goes. The lower one rises at
    // 50 px/s, the upper falls at 200 and rises at 50 until they touch.
    auto middle = MakeStripe(100), lower = MakeStripe(100);
    area->InsertStripe(middle);
    area->InsertStripe(lower);
    middle->MoveTo(0, 50);
    lower->MoveTo(0, 100);
    area->RemoveStripe(middle.get());
    EXPECT_EQ(area->EnumStripes(), 2);
    // In 0.1 s the upper stripe moves 200 x 0.1 down and 50 x 0.1 up, 0 + 20 - 5 = 15; the lower
    // one rises 5 to 95.
    Run(10, 10);
    EXPECT_FLOAT_EQ(lone->GetRect().y, 15);
    EXPECT_FLOAT_EQ(lower->GetRect().y, 95);
    // After 0.15 s more: 15 + 22.5 = 37.5 and 95 - 7.5 = 87.5, exactly 50 apart, so they touch.
    Run(15, 10);
    EXPECT_FLOAT_EQ(lone->GetRect().y + 50, lower->GetRect().y);
    Run(10, 10);
    EXPECT_FLOAT_EQ(lone->GetRect().y + 50, lower->GetRect().y);
    // Once touching they rise together at 50 px/s: 37.5 - 0.1 x 50 = 32.5.
    EXPECT_FLOAT_EQ(lone->GetRect().y, 32.5f);
}

TEST_F(StripeArea, StateMachine) {
    auto lowStripe = MakeStripe(100, {kShape, kShapeSmallMask});
    auto topStripe = MakeStripe(-100, {kShape});
    // Inserted last, lowStripe is index 0 and sits in the bottom row; topStripe is index 1.
    area->InsertStripe(topStripe);
    area->InsertStripe(lowStripe);
    struct Step {
        const char* what;
        std::function<void()> act;
        int areaState;
        std::vector<std::string> sounds;  // played by this step
        std::function<void()> check;
    };
    // Bounded to 1000 frames so an unreachable state fails the state check instead of hanging.
    auto runUntil = [&](int state) {
        for (int i = 0; i < 1000 && area->GetState() != state; ++i) area->UpdateF(10);
    };
    const std::vector<Step> steps = {
        {"arrive", [&] { area->StartPlay(); }, CStripeArea::kDeploying, {"sound_stripe_arrive"}, [&] {}},
        {"slide in",
         [&] { area->UpdateF(10); },
         CStripeArea::kDeploying,
         {},
         [&] {
             // The slide starts at 400 px/s: 4 px in, from both sides.
             EXPECT_FLOAT_EQ(lowStripe->GetRect().x, 4 - 800.0f);
             // Index 1 slides in from the right, index 0 from the left, both at the start speed:
             // 400 x 0.01 s = 4 px.
             EXPECT_FLOAT_EQ(topStripe->GetRect().x, 800 - 4.0f);
             // While deploying the newest stripe fills the bottom row, 550 to 600, and the older
             // one sits right above it.
             EXPECT_EQ(Y(0), 550);
             EXPECT_EQ(Y(1), 500);
             EXPECT_EQ(lowStripe->GetState(), CStripe::kIdle);
         }},
        {"deployed",
         [&] { runUntil(CStripeArea::kPlaying); },
         CStripeArea::kPlaying,
         {},
         [&] {
             // Deploying ends once the slide-in distance reaches the width.
             EXPECT_GE(area->GetSlideInDistance(), 800);
             EXPECT_EQ(lowStripe->GetState(), CStripe::kRunning);
             EXPECT_EQ(topStripe->GetState(), CStripe::kRunning);
         }},
        {"restart while playing", [&] { area->StartPlay(); }, CStripeArea::kDeploying, {}, [&] {
             // A restart resets the slide-in distance and, unlike the first arrival, plays no
             // sound.
             EXPECT_EQ(area->GetSlideInDistance(), 0);
         }},
        {"deployed again", [&] { runUntil(CStripeArea::kPlaying); }, CStripeArea::kPlaying, {}, [&] {}},
        {"pause",
         [&] {
             // The second call adds its 1000 to the 2000, so the pause lasts ramp 500 plus 3000:
             // 3500 ms in all.
             area->Pause(500, 2000);
             area->Pause(500, 1000);  // during a pause only the duration grows
         },
         CStripeArea::kPaused,
         {},
         [&] { EXPECT_EQ(lowStripe->GetState(), CStripe::kSlowingDown); }},
        {"paused for ramp and duration",
         [&] { Run(350, 10); },
         CStripeArea::kPaused,
         {},
         [&] {
             // At 3500 ms the pause is still on; the stripe is stopped but GetSpeed still reports
             // its set speed.
             EXPECT_EQ(lowStripe->GetState(), CStripe::kStopped);
             EXPECT_EQ(lowStripe->GetSpeed(), 100);
         }},
        {"pause ends",
         [&] { Run(1, 10); },
         CStripeArea::kPlaying,
         {},
         [&] {
             // The 3510 ms frame ends the pause; stripes come back speeding up.
             EXPECT_EQ(lowStripe->GetState(), CStripe::kSpeedingUp);
             area->UpdateF(10);
             // After the pause both stripes run in the opposite direction to before.
             EXPECT_EQ(lowStripe->GetSpeed(), -100);  // the other way round
             EXPECT_EQ(topStripe->GetSpeed(), 100);
         }},
        {"flash", [&] {
             area->FlashHoles(3000, 400, Brisk::Color(0, 0, 0, 255), Brisk::Color(255, 255, 255, 255));
             // Arming comes first here; only holes of the flash id flash, in every stripe, so the
             // kShapeSmallMask hole does not.
             area->ChangeFlashID(kShape);
         }, CStripeArea::kPlaying, {}, [&] {
             EXPECT_TRUE(lowStripe->GetHole(0)->IsFlashing());
             EXPECT_FALSE(lowStripe->GetHole(1)->IsFlashing());
             EXPECT_TRUE(topStripe->GetHole(0)->IsFlashing());
         }},
        {"grey", [&] { area->PlayGrayscaleEffect(1000); }, CStripeArea::kPlaying, {"sound_stripe_gray"}, [&] {
             // One grey effect plays one sound and starts grey on every stripe.
             EXPECT_TRUE(lowStripe->IsGrayStarted());
             EXPECT_TRUE(topStripe->IsGrayStarted());
         }},
        {"remove a full stripe",
         [&] {
             // Marking the only hole makes the stripe full; one update after RemoveStripe it has
             // left the children.
             topStripe->GetHole(0)->Mark();
             ASSERT_TRUE(topStripe->IsFullStripe());
             area->RemoveStripe(topStripe.get());
             area->UpdateF(10);
         },
         CStripeArea::kPlaying,
         {},
         [&] {
             EXPECT_EQ(area->EnumStripes(), 1);
             EXPECT_EQ(topStripe->GetParent(), nullptr);
             EXPECT_EQ(area->GetChildren().size(), 1u);
         }},
        {"leave",
         [&] {
             area->EndPlay();
             // The step's sounds cover both calls, so only the first plays the leave sound.
             area->EndPlay();  // a second call changes nothing
         },
         CStripeArea::kLeaving,
         {"sound_stripe_deploy"},
         [&] {}},
        {"slide out",
         [&] { area->UpdateF(10); },
         CStripeArea::kLeaving,
         {},
         [&] {
             // Stripes stop moving along their rows while leaving.
             EXPECT_EQ(lowStripe->GetState(), CStripe::kFrozen);
             EXPECT_GT(lowStripe->GetRect().x, 0);  // index 0 leaves to the right
         }},
        {"gone", [&] { runUntil(CStripeArea::kIdle); }, CStripeArea::kIdle, {}, [&] {
             EXPECT_GE(lowStripe->GetRect().x, 800);
             // Leaving only moves stripes; they stay in the area until removed.
             EXPECT_EQ(area->EnumStripes(), 1);  // left stripes stay until taken out
         }},
        {"end play when idle", [&] { area->EndPlay(); }, CStripeArea::kIdle, {}, [&] {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Cleared before each step so the comparison covers only that step's sounds.
        area->sounds.clear();
        step.act();
        EXPECT_EQ(area->GetState(), step.areaState);
        EXPECT_EQ(area->sounds, step.sounds);
        step.check();
    }
}

// Leaving, the stripes slide out at the end speed and speed up sharply:
// distance += (s + |end_speed - s| x W / (W - distance)) x seconds, with s the
// back stripe's speed as an absolute value (here 100, end speed 400, W 800).
// Even stripes leave to the right, odd ones to the left, each in its row.
TEST_F(StripeArea, TheStripesSlideOutFasterAndFasterToBothSides) {
    // Inserted first, `back` is index 1 and leaves to the left; `front`, index 0, leaves to the
    // right.
    auto back = MakeStripe(-100), front = MakeStripe(100);
    area->InsertStripe(back);
    area->InsertStripe(front);
    area->StartPlay();
    for (int i = 0; i < 1000 && area->GetState() != CStripeArea::kPlaying; ++i) area->UpdateF(10);
    ASSERT_EQ(area->GetState(), CStripeArea::kPlaying);
    // Kept to show the slide-out moves stripes only sideways.
    const float frontY = front->GetRect().y, backY = back->GetRect().y;
    area->EndPlay();

    struct Frame {
        float ms, distance;
        int state;
    };
    // 0 + (100 + 300 x 800 / 800) x 1 = 400; 400 + (100 + 300 x 800 / 400) x 1 = 1100.
    for (const Frame& f : {Frame{1000, 400, CStripeArea::kLeaving}, Frame{1000, 1100, CStripeArea::kIdle}}) {
        area->UpdateF(f.ms);
        SCOPED_TRACE(f.distance);
        EXPECT_FLOAT_EQ(area->GetSlideOutDistance(), f.distance);
        EXPECT_EQ(area->GetState(), f.state);
        EXPECT_FLOAT_EQ(front->GetRect().x, f.distance);
        EXPECT_FLOAT_EQ(back->GetRect().x, -f.distance);
        EXPECT_EQ(front->GetRect().y, frontY);
        EXPECT_EQ(back->GetRect().y, backY);
    }
}

// Presses and releases count only inside the area: a stripe that reaches
// below the bottom edge (as a new one does) gets none there.
TEST_F(StripeArea, PressesAndReleasesOutsideTheAreaAreNotTaken) {
    struct Recorder : wv::gui::CWidgetComposition {
        Recorder() : CWidgetComposition("recorder", 1) {}
        // Taking every press, the recorder shows whether the area passed it on at all.
        bool MouseDown(int px, int py, int, int) override {
            events.push_back("down " + std::to_string(px) + "," + std::to_string(py));
            return true;
        }
        void MouseUp(int px, int py, int) override {
            events.push_back("up " + std::to_string(px) + "," + std::to_string(py));
        }
        std::vector<std::string> events;
    };
    // In its parent the area spans x 100 to 500 and y 50 to 350, both ends exclusive.
    area->MoveTo(100, 50);
    area->Resize(400, 300);
    auto recorder = std::make_shared<Recorder>();
    recorder->MoveTo(-50, 250);
    recorder->Resize(500, 100);  // from x -50 to 450, y 250 to 350: past three edges
    area->AddWidget(recorder);
    const struct {
        int x, y;
        const char* seen;  // by the recorder, in the area's coordinates
    } points[] = {
        {150, 320, "50,270"},  // inside both
        {100, 349, "0,299"},   // the area's first column, its last row
        {499, 310, "399,260"}, // its last column
        {99, 320, nullptr},    // left of the area
        {500, 320, nullptr},   // right of it
        {150, 350, nullptr},   // below it
    };
    for (const auto& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        recorder->events.clear();
        // The area answers false here even when the recorder took the press.
        EXPECT_FALSE(area->MouseDown(p.x, p.y, 0, 0));
        area->MouseUp(p.x, p.y, 0);
        if (p.seen)
            EXPECT_EQ(recorder->events,
                      (std::vector<std::string>{std::string("down ") + p.seen, std::string("up ") + p.seen}));
        else
            EXPECT_TRUE(recorder->events.empty()) << recorder->events.front();
    }
}

TEST_F(StripeArea, EveryPauseLastsItsFullRampAndDuration) {
    auto stripe = MakeStripe(100);
    area->InsertStripe(stripe);
    area->Unpause();
    // Started 300 ms into a 500 ms pause, the restart below ends it early.
    area->Pause(100, 400);
    Run(30, 10);
    // Left early by a restart of play: the next pause still gets its full time.
    area->StartPlay();
    for (int i = 0; i < 1000 && area->GetState() != CStripeArea::kPlaying; ++i) area->UpdateF(10);
    ASSERT_TRUE(area->IsPlaying());
    area->Pause(100, 400);
    // The new pause is 100 + 400 = 500 ms: still paused after 50 frames, over after the 51st.
    Run(50, 10);
    EXPECT_TRUE(area->IsPaused());
    Run(1, 10);
    EXPECT_FALSE(area->IsPaused());
    EXPECT_TRUE(area->IsPlaying());
}

TEST_F(StripeArea, FlashingNeedsArmingAndEndsAfterItsTime) {
    auto stripe = MakeStripe(100, {5, 5, kShape});
    area->InsertStripe(stripe);
    area->ChangeFlashID(5);
    // Changing the id before FlashHoles arms nothing: the id stays at its not-yet value and no
    // hole flashes.
    EXPECT_EQ(area->GetFlashID(), CStripeArea::kNoFlashYet);
    EXPECT_FALSE(stripe->GetHole(0)->IsFlashing());

    ASSERT_TRUE(stripe->GetHole(1)->InsertShape(std::make_shared<k7::CShape>(5, Brisk::Color(1, 2, 3, 255))));
    area->FlashHoles(3000, 400, Brisk::Color(0, 0, 0, 255), Brisk::Color(255, 255, 255, 255));
    area->ChangeFlashID(5);
    EXPECT_TRUE(stripe->GetHole(0)->IsFlashing());
    // Only empty holes flash; hole 1 got a shape of id 5 just above.
    EXPECT_FALSE(stripe->GetHole(1)->IsFlashing());  // filled
    EXPECT_FALSE(stripe->GetHole(2)->IsFlashing());  // another id
    area->ChangeFlashID(kShape);  // the old id's holes stop at once
    EXPECT_FALSE(stripe->GetHole(0)->IsFlashing());
    EXPECT_TRUE(stripe->GetHole(2)->IsFlashing());

    // At 3000 ms the flash of length 3000 is still on; the 3010 ms frame ends it and sets the id
    // to kNoFlash.
    Run(300, 10);
    EXPECT_TRUE(area->IsFlashing());
    EXPECT_TRUE(stripe->GetHole(2)->IsFlashing());
    Run(1, 10);
    EXPECT_FALSE(area->IsFlashing());
    EXPECT_FALSE(stripe->GetHole(2)->IsFlashing());
    EXPECT_EQ(area->GetFlashID(), CStripeArea::kNoFlash);

    EXPECT_TRUE(area->HasFreeHoles(5, false));
    // Only hole 0 of id 5 is free, since hole 1 holds a shape.
    EXPECT_EQ(area->CountFreeHoles(5), 1);
    area->Clear();
    EXPECT_EQ(area->EnumStripes(), 0);
    EXPECT_FALSE(area->HasFreeHoles(5, false));
}

TEST_F(StripeArea, AnAreaWithoutWidthEndsItsSlidesAtOnce) {
    // With width 0 the slide-out term W / (W - distance) has a zero width; both slides still end
    // in one frame and x stays finite.
    area->Resize(0, 600);
    auto stripe = MakeStripe(0);
    area->InsertStripe(stripe);
    // Empty speeds make the slides depend on no speed at all.
    SetSpeeds("", "", "", "");
    area->StartPlay();
    area->UpdateF(10);
    EXPECT_EQ(area->GetState(), CStripeArea::kPlaying);
    area->EndPlay();
    area->UpdateF(10);
    EXPECT_EQ(area->GetState(), CStripeArea::kIdle);
    EXPECT_TRUE(std::isfinite(stripe->GetRect().x));
}

TEST_F(StripeArea, SectionIsRegisteredAndTheTemplateBuildsTheArea) {
    const std::vector<std::string> sections = k7::CConstantsStore::Instance().GetSectionNames();
    EXPECT_NE(std::find(sections.begin(), sections.end(), "stripes"), sections.end());
    platform::TempFolder dir("stripe_consts_");
    dir.Write("constants.xml",
              "<data><constant group='stripes' name='drop_speed' value='120.5'/>"
              "<constant group='stripes' name='end_speed' value='7'/></data>");
    // Loading a file with a 'stripes' group updates the speeds through the registered section.
    ASSERT_TRUE(k7::CConstantsStore::Instance().Load((dir.Path() / "constants.xml").string()));
    EXPECT_FLOAT_EQ(k7::GetStripeSpeeds().drop, 120.5f);
    EXPECT_FLOAT_EQ(k7::GetStripeSpeeds().end, 7);
    // A speed absent from the loaded group reads 0.
    EXPECT_FLOAT_EQ(k7::GetStripeSpeeds().up, 0);

    wv::gui::CWidgetFactory factory;
    factory.RegisterCreator(wv::gui::CreateWidgetFromTemplate<CStripeArea>, "stripe_area");
    dir.Write("board.xml", "<templates><stripe_area id='field' x='10' width='300' height='200'/></templates>");
    wv::gui::CLoader loader(false);
    loader.LoadFile((dir.Path() / "board.xml").string());
    std::shared_ptr<wv::gui::CBaseWidget> made = factory.CreateWidget(loader.GetTemplate("stripe_area"));
    auto* field = dynamic_cast<CStripeArea*>(made.get());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetId(), "field");
    // The template sets no y, so it reads 0; width and height give the size.
    EXPECT_EQ(field->GetRect(), Brisk::FRect(10, 0, 300, 200));
    EXPECT_TRUE(field->IsClipped());
    EXPECT_EQ(field->GetState(), CStripeArea::kIdle);
}

// ---- A click from the engine's widget manager through the root agent, the
// area and a stripe into a hole, reported to a script.

class RecordingLua : public wv::lua::CLua {
public:
    RecordingLua() : CLua("", false) {}
    void OnError(lua_State*, const std::exception* e) override {
        // The recorded text prefers the interpreter's own message over the exception's.
        errors.push_back(HasErrorMessage() ? GetErrorMessage() : (e ? e->what() : "?"));
    }
    std::vector<std::string> errors;
};

TEST_F(StripeArea, PressAndReleaseOverAHoleReachTheScript) {
    RecordingLua lua;
    lua.Open();
    luabind::module(lua.GetState())[
        luabind::class_<CStripe, std::shared_ptr<CStripe>>("CStripe").def("GetHoleNumber", &CStripe::GetHoleNumber),
        luabind::class_<CHole, std::shared_ptr<CHole>>("CHole").def("GetShapeID", &CHole::GetShapeID)];
    ASSERT_TRUE(lua.RunString("calls = {}\n"
                              "function on_insert_shape_in_stripe(stripe, hole)\n"
                              "  calls[#calls + 1] = stripe:GetHoleNumber(hole) .. ':' .. hole:GetShapeID()\n"
                              "end\n"));
    // Joins the script's entries with spaces and empties the table, so each click sees only its
    // own calls.
    auto calls = [&] {
        lua.RunString("result = table.concat(calls, ' ') calls = {}");
        lua_State* L = lua.GetState();
        lua_getglobal(L, "result");
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    };

    Brisk::WidgetManager* manager = app->GetWidgetManager();
    auto agent = std::make_shared<wv::gui::CBriskWidgetAgent>(manager);
    area->MoveTo(100, 50);
    area->Resize(400, 300);
    agent->AddWidget(area);
    // Holes at x 0, 40, 80 of a stripe at (0, 60) in the area; the third is marked.
    auto stripe = MakeStripe(100, {kShape, kShapeSmallMask, kShapeWideMask});
    stripe->Resize(400, 50);
    area->InsertStripe(stripe);
    stripe->MoveTo(0, 60);
    stripe->GetHole(2)->Mark();

    struct Click {
        const char* what;
        int x, y, clickCode;
        const char* calls;
    };
    // With no script set on the stripe, a click on a hole reports nothing.
    const Click beforeLua = {"before SetLua", 160, 135, 1, ""};
    const Click clicks[] = {
        {"second hole, left", 160, 135, 1, "1:32 1:32"},
        {"first hole, right", 101, 111, -1, "0:31 0:31"},
        {"second hole, middle", 160, 135, 3, ""},
        {"marked hole", 200, 135, 1, ""},
        {"stripe beside the holes", 300, 135, 1, ""},
        {"area beside the stripe", 160, 200, 1, ""},
    };
    auto click = [&](const Click& c) {
        SCOPED_TRACE(c.what);
        manager->PointerMoved(c.x, c.y);
        manager->PointerPressed(c.x, c.y, c.clickCode);
        manager->PointerReleased(c.x, c.y, c.clickCode);
        EXPECT_EQ(calls(), c.calls);
    };
    click(beforeLua);
    stripe->SetLua(&lua);
    for (const Click& c : clicks) click(c);
    EXPECT_TRUE(lua.errors.empty()) << lua.errors.front();
    // Detaches the agent from the manager before the test ends.
    agent->ClearWidgetManager();
}

}  // namespace
}  // namespace boardtest
