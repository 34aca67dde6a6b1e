// The framework widgets' keywords through the process-wide factory.
#include "framework/gui/CWidgetFactory.h"
#include "framework/gui/widgets/CHyperlinkWidget.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/gui/widgets/StandardWidgetCreators.h"
#include "framework/gui/widgets/tests/WidgetTestSupport.h"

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
    // The fixture made the one start-up call; a keyword whose widget is part
    // of the build reached the process-wide factory through it.
    for (const auto& k : keywords) {
        EXPECT_EQ(CWidgetFactory::Instance().HasCreator(k.keyword), k.creator != nullptr) << k.keyword;
    }
    EXPECT_THROW(wv::gui::RegisterStandardWidgetCreators(), std::runtime_error);
}

TEST_F(FactoryTest, TemplateWithEachKeyword) {
    auto panel = std::make_shared<wv::gui::CWidgetComposition>("panel", 1);
    panel->LoadFromTemplate(Template("<panel>"
                                     "<image_widget id='pic' image='red' x='3'/>"
                                     "<label_widget id='caption' font='test' text='abc' fit_size='1'/>"
                                     "<hyperlink_widget id='link' font='test' text='go'/>"
                                     "</panel>",
                                     "panel"));
    auto pic = std::dynamic_pointer_cast<wv::gui::CImageWidget>(panel->FindWidget("pic"));
    auto caption = std::dynamic_pointer_cast<wv::gui::CLabelWidget>(panel->FindWidget("caption"));
    auto link = std::dynamic_pointer_cast<wv::gui::CHyperlinkWidget>(panel->FindWidget("link"));
    ASSERT_TRUE(pic && caption && link);
    EXPECT_EQ(pic->GetRect(), Brisk::FRect(3, 0, 20, 10));
    EXPECT_EQ(caption->GetRect(), Brisk::FRect(0, 0, 30, 20));
    EXPECT_EQ(link->GetRect(), Brisk::FRect(0, 0, 20, 20));
    EXPECT_EQ(pic->GetTypeId(), "CImageWidget");
    EXPECT_EQ(caption->GetTypeId(), "CLabelWidget");
    EXPECT_EQ(link->GetTypeId(), "CHyperlinkWidget");
}

}  // namespace
