// A click from the platform layer to a framework widget: SDL events pushed
// into SDL's queue on the dummy video driver travel through the application's
// own main loop, its window procedure and the engine widget manager into the
// agent, and down two nested compositions to a recording widget.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "engine/app/tests/SdlAppTestSupport.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/tests/FrameworkWidgetTestSupport.h"

using namespace fwtest;
using wv::gui::CBriskWidgetAgent;
using wv::gui::CWidgetComposition;

namespace {

struct ClickCase {
    const char* name;
    uint8_t sdlButton;
    bool ctrlHeld;
    int button;     // the framework's button number
    int modifiers;  // the framework's modifier mask
};

// Names the case in failure messages.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class EndToEndClick : public ::testing::TestWithParam<ClickCase> {
protected:
    void SetUp() override {
        harness.Start();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(harness.Manager().GetScreenWidth(), 800);

        // agent (0,0) > outer (100,50) > inner (30,20) > deep (5,10)
        agent = std::make_shared<CBriskWidgetAgent>(&harness.Manager());
        auto outer = std::make_shared<CWidgetComposition>("outer", 2);
        auto inner = std::make_shared<CWidgetComposition>("inner", 1);
        deep = std::make_shared<RecordingWidget>(&log, "deep", 1);
        outer->MoveTo(100, 50);
        outer->Resize(600, 500);
        inner->MoveTo(30, 20);
        inner->Resize(400, 300);
        deep->MoveTo(5, 10);
        deep->Resize(100, 80);
        agent->AddWidget(outer);
        outer->AddWidget(inner);
        inner->AddWidget(deep);
    }

    // The pointer calls that reached the recording widget (it also gets
    // every update tick and key).
    Log MouseCalls() const {
        Log out;
        for (const auto& e : log)
            if (e.rfind("deep:Mouse", 0) == 0) out.push_back(e);
        return out;
    }

    apptest::SdlAppHarness harness;
    Log log;
    // Declared after the harness: the agent leaves the widget manager before
    // the application deletes it.
    std::shared_ptr<CBriskWidgetAgent> agent;
    std::shared_ptr<RecordingWidget> deep;
};

TEST_P(EndToEndClick, ReachesAWidgetTwoCompositionsDeepInItsParentsCoordinates) {
    const ClickCase& c = GetParam();
    const uint32_t id = harness.MainId();
    if (c.ctrlHeld) sdlevents::Push(sdlevents::Key(id, true, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL));
    sdlevents::Push(sdlevents::Motion(id, 160, 105));
    sdlevents::Push(sdlevents::Button(id, true, 160, 105, c.sdlButton));
    sdlevents::Push(sdlevents::Button(id, false, 160, 105, c.sdlButton));
    if (c.ctrlHeld) sdlevents::Push(sdlevents::Key(id, false, SDLK_LCTRL, SDL_SCANCODE_LCTRL));
    sdlevents::Push(sdlevents::Close(id));

    harness.app->RunMainLoop();

    // (160,105) less the offsets of the agent, "outer" and "inner": the point
    // in "inner"'s coordinates, where the widget's own rectangle lies too.
    // A button message where the pointer already is moves nothing: the
    // release is no drag (as its replay from a demo would not be either).
    const std::string b = std::to_string(c.button);
    const Log expected = {"deep:MouseMove 30 35",
                          "deep:MouseDown 30 35 " + b + " " + std::to_string(c.modifiers),
                          "deep:MouseUp 30 35 " + b};
    EXPECT_EQ(MouseCalls(), expected);
    EXPECT_TRUE(deep->Inside(30, 35));
    EXPECT_TRUE(harness.app->IsShuttingDown());
    EXPECT_LT(harness.app->updates, 5000);
}

const ClickCase kClicks[] = {
    {"Left", SDL_BUTTON_LEFT, false, 0, 0},
    {"Right", SDL_BUTTON_RIGHT, false, 1, 0},
    {"CtrlLeft", SDL_BUTTON_LEFT, true, 0, CBriskWidgetAgent::kModifierCtrl},
};

INSTANTIATE_TEST_SUITE_P(Clicks, EndToEndClick, ::testing::ValuesIn(kClicks),
                         [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

}  // namespace
