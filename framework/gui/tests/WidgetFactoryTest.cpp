/*
 * Checks the widget factory's registration rules and how a composition builds its children from a
 * template through registered creators. The test widgets pass the template on to LoadFromTemplate,
 * except Failing, which throws from its constructor. RegisterTestKeywords fills the process-wide
 * singleton. The first test uses its own factory instead, so its keyword stays out of the other
 * tests. Describe flattens a widget tree into strings that the tests compare.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/CWidgetFactory.h"
#include "framework/gui/tests/FrameworkWidgetTestSupport.h"

using namespace fwtest;
using wv::gui::CBaseWidget;
using wv::gui::CLoader;
using wv::gui::CWidgetComposition;
using wv::gui::CWidgetFactory;

namespace {

// Test widgets with from-template constructors, as the real widgets have.
struct TestLeaf : CBaseWidget {
    // The id and layer start empty and zero, so the id comes only from the template.
    explicit TestLeaf(const CLoader::CTemplate* t) : CBaseWidget("", 0) { LoadFromTemplate(t); }
    const std::string& GetTypeId() const override {
        static const std::string type = "TestLeaf";
        return type;
    }
};

struct TestPanel : CWidgetComposition {
    explicit TestPanel(const CLoader::CTemplate* t) : CWidgetComposition("", 0) { LoadFromTemplate(t); }
};

struct Failing : CBaseWidget {
    // The exception leaves the creator before any widget exists, so the composition loading the
    // template sees it.
    explicit Failing(const CLoader::CTemplate*) : CBaseWidget("", 0) { throw std::invalid_argument("bad element"); }
};

// The process-wide factory gets the test keywords once.
void RegisterTestKeywords() {
    CWidgetFactory& f = CWidgetFactory::Instance();
    // A second registration on a keyword throws, so this check lets every test call the function.
    // It relies on all three keywords being registered together.
    if (f.HasCreator("test_leaf")) return;
    wv::gui::RegisterWidgetCreator(&wv::gui::CreateWidgetFromTemplate<TestLeaf>, "test_leaf");
    wv::gui::RegisterWidgetCreator(&wv::gui::CreateWidgetFromTemplate<TestPanel>, "test_panel");
    wv::gui::RegisterWidgetCreator(&wv::gui::CreateWidgetFromTemplate<Failing>, "test_failing");
}

// Each child gives "id/type", plus "/hidden" when it is invisible. A nested composition's children
// follow its own entry, prefixed with its id and a dot, as in "panel.deep/TestLeaf/hidden".
std::vector<std::string> Describe(const CWidgetComposition& c) {
    std::vector<std::string> out;
    for (const auto& w : c.GetChildren()) {
        out.push_back(w->GetId() + "/" + w->GetTypeId() + (w->IsVisible() ? "" : "/hidden"));
        if (auto* sub = dynamic_cast<CWidgetComposition*>(w.get())) {
            for (const auto& d : Describe(*sub)) out.push_back(w->GetId() + "." + d);
        }
    }
    return out;
}

}  // namespace

TEST(WidgetFactory, RegistrationRules) {
    // A local factory, so "button_widget" never reaches the singleton that the other tests share.
    CWidgetFactory factory;
    factory.RegisterCreator(&wv::gui::CreateWidgetFromTemplate<TestLeaf>, "button_widget");
    try {
        factory.RegisterCreator(&wv::gui::CreateWidgetFromTemplate<TestPanel>, "button_widget");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Trying to register creator on keyword \"button_widget\" twice!");
    }
    // A null creator is accepted without throwing, but no keyword is stored for it.
    factory.RegisterCreator(nullptr, "nothing");
    EXPECT_FALSE(factory.HasCreator("nothing"));
    EXPECT_EQ(factory.GetKeywords(), (std::vector<std::string>{"button_widget"}));

    TemplateFiles files;
    const auto* t = files.Load("<button_widget id='b'/>", "button_widget");
    auto made = factory.CreateWidget(t);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTypeId(), "TestLeaf");  // the first creator stayed
    EXPECT_EQ(made->GetId(), "b");
    // A null template and a keyword with no creator both yield null rather than an exception.
    EXPECT_EQ(factory.CreateWidget(nullptr), nullptr);
    EXPECT_EQ(factory.CreateWidget(files.Load("<label id='x'/>", "label")), nullptr);
}

TEST(WidgetFactory, CompositionBuildsItsChildrenFromTheTemplate) {
    RegisterTestKeywords();
    TemplateFiles files;
    // Unknown keywords are skipped with their subtree; names are lower-cased on
    // loading; inherited children follow the own ones; the own keys are read
    // after the children exist, so "visible" reaches them.
    const auto* t = files.Load(
        "<base><test_leaf id='inherited' layer='1'/></base>"
        "<window inherite='base' id='win' x='5' visible='0'>"
        "  <TEST_PANEL id='panel' layer='2'>"
        "    <test_leaf id='deep' layer='1'/>"
        "    <label id='skipped'><test_leaf id='never'/></label>"
        "  </TEST_PANEL>"
        "  <test_leaf id='top' layer='-1'/>"
        "</window>",
        "window");
    ASSERT_NE(t, nullptr);
    auto win = std::make_shared<CWidgetComposition>("", 1);
    win->LoadFromTemplate(t);
    EXPECT_EQ(win->GetId(), "win");
    EXPECT_EQ(win->GetRect().x, 5.0f);
    // The own children come out as top (layer -1), then panel (layer 2), and the inherited leaf
    // comes last despite its layer 1. Neither "skipped" nor "never" appears. Panel reports the
    // composition's type because TestPanel keeps that GetTypeId.
    EXPECT_EQ(Describe(*win), (std::vector<std::string>{"top/TestLeaf/hidden", "panel/CWidgetComposition/hidden",
                                                        "panel.deep/TestLeaf/hidden", "inherited/TestLeaf/hidden"}));
    for (const auto& child : win->GetChildren()) EXPECT_EQ(child->GetParent(), win.get());
    // A second load adds the children again.
    win->LoadFromTemplate(t);
    // Three children per load and two loads give six, because loading never drops the children
    // already there.
    EXPECT_EQ(win->GetChildren().size(), 6u);
}

TEST(WidgetFactory, CreatorExceptionsPassThrough) {
    RegisterTestKeywords();
    TemplateFiles files;
    auto win = std::make_shared<CWidgetComposition>("win", 1);
    EXPECT_THROW(win->LoadFromTemplate(files.Load("<w><test_failing/></w>", "w")), std::invalid_argument);
    // The failing element was the only child, so no partial child is left behind.
    EXPECT_TRUE(win->GetChildren().empty());
}
