// The framework's widget keywords. Each widget adds its creator here
// (CreateWidgetFromTemplate<ItsClass>) when it joins the build.
#include "framework/gui/CWidgetFactory.h"

namespace wv {
namespace gui {

const std::vector<StandardWidgetKeyword>& GetStandardWidgetKeywords() {
    static const std::vector<StandardWidgetKeyword> keywords = {
        {"checkbox_widget", nullptr},   {"edit_widget", nullptr},       {"image_widget", nullptr},
        {"label_widget", nullptr},      {"slider_widget", nullptr},     {"button_widget", nullptr},
        {"hyperlink_widget", nullptr},  {"scroll_widget", nullptr},     {"list_widget", nullptr},
        {"flash_widget", nullptr},      {"flash_hint_widget", nullptr}, {"lua_window", nullptr},
    };
    return keywords;
}

void RegisterStandardWidgetCreators() {
    for (const StandardWidgetKeyword& entry : GetStandardWidgetKeywords()) {
        RegisterWidgetCreator(entry.creator, entry.keyword);
    }
}

}  // namespace gui
}  // namespace wv
