// The framework widgets' keywords through the process-wide factory.
#include "framework/gui/CWidgetFactory.h"
#include "framework/gui/widgets/StandardWidgetCreators.h"
#include "framework/gui/widgets/tests/WidgetTestSupport.h"

#include <string>

using namespace wtest;
using wv::gui::CWidgetFactory;

namespace {

class FactoryTest : public WidgetTest {};

TEST_F(FactoryTest, StandardKeywordsAreRegisteredExplicitly) {
    const auto& keywords = wv::gui::GetStandardWidgetKeywords();
    std::vector<std::string> names;
    for (const auto& k : keywords) names.push_back(k.keyword);
    EXPECT_EQ(names, (std::vector<std::string>{"checkbox_widget", "edit_widget", "image_widget", "label_widget",
                                               "slider_widget", "button_widget", "hyperlink_widget", "scroll_widget",
                                               "list_widget", "flash_widget", "flash_hint_widget", "lua_window"}));
    // The fixture made the one start-up call: every keyword has its creator
    // and reached the process-wide factory through it.
    for (const auto& k : keywords) {
        EXPECT_NE(k.creator, nullptr) << k.keyword;
        EXPECT_TRUE(CWidgetFactory::Instance().HasCreator(k.keyword)) << k.keyword;
    }
    EXPECT_THROW(wv::gui::RegisterStandardWidgetCreators(), std::runtime_error);
}

// Each keyword makes its own widget from the element, which reads the
// element's keys: the base ones (id, x) and its own (its pictures, font and
// text give its size). A keyword written with capitals in the file is
// lower-cased when the file is read; a name that is no keyword makes nothing.
TEST_F(FactoryTest, TemplateWithEachKeyword) {
    const struct {
        const char* keyword;
        const char* keys;
        const char* type;
        Brisk::FRect rect;
    } cases[] = {
        {"checkbox_widget", "x='1' image='check'", "CCheckboxWidget", {1, 0, 20, 20}},
        {"edit_widget", "x='2' image='grey' font='test'", "CEditWidget", {2, 0, 20, 20}},
        {"image_widget", "x='3' image='red'", "CImageWidget", {3, 0, 20, 10}},
        {"label_widget", "x='4' font='test' text='abc' fit_size='1'", "CLabelWidget", {4, 0, 30, 20}},
        {"slider_widget", "x='5' slider_image='track' thumb_image='knob'", "CSliderWidget", {5, 0, 200, 30}},
        {"button_widget", "x='6' image='wide'", "CButtonWidget", {6, 0, 50, 50}},
        {"hyperlink_widget", "x='7' font='test' text='go'", "CHyperlinkWidget", {7, 0, 20, 20}},
        {"scroll_widget", "x='8' back='sback' thumb_image='sbutton' top_button='sbutton' bottom_button='sbutton'",
         "CScrollWidget", {8, 0, 16, 132}},
        {"list_widget", "x='9' font='test' back='panel'", "CListWidget", {9, 0, 200, 110}},
        {"flash_widget", "x='10' flash='movie.swf'", "CFlashWidget", {10, 0, 180, 80}},
        // A hint takes the movie's size with its insets, left of and above the point it shows.
        {"flash_hint_widget", "back='grey' insets='1 2 3 4' flash='movie.swf' point_to='300 400'", "CFlashHintWidget",
         {116, 314, 184, 86}},
        {"lua_window", "x='12' back='grey'", "CLuaWindow", {12, 0, 20, 10}},
    };
    std::string body = "<panel>";
    for (const auto& c : cases) body += std::string("<") + c.keyword + " id='" + c.keyword + "' " + c.keys + "/>";
    body += "<Label_Widget id='capitals' font='test' text='a' fit_size='1'/><label id='no keyword'/></panel>";
    auto panel = std::make_shared<wv::gui::CWidgetComposition>("panel", 1);
    panel->LoadFromTemplate(Template(body, "panel"));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        const auto made = panel->FindWidget(c.keyword);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->GetTypeId(), c.type);
        EXPECT_EQ(made->GetRect(), c.rect);
    }
    const auto capitals = panel->FindWidget("capitals");
    ASSERT_TRUE(capitals);
    EXPECT_EQ(capitals->GetTypeId(), "CLabelWidget");
    EXPECT_EQ(capitals->GetRect(), Brisk::FRect(0, 0, 10, 20));
    EXPECT_FALSE(panel->FindWidget("no keyword"));
}

}  // namespace
