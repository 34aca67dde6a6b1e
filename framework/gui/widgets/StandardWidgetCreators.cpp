#include "framework/gui/widgets/StandardWidgetCreators.h"

#include "framework/gui/widgets/CButtonWidget.h"
#include "framework/gui/widgets/CEditWidget.h"
#include "framework/gui/widgets/CHyperlinkWidget.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/gui/widgets/CLuaWindow.h"

namespace wv {
namespace gui {

const std::vector<StandardWidgetKeyword>& GetStandardWidgetKeywords() {
    static const std::vector<StandardWidgetKeyword> keywords = {
        {"checkbox_widget", nullptr},
        {"edit_widget", CreateWidgetFromTemplate<CEditWidget>},
        {"image_widget", CreateWidgetFromTemplate<CImageWidget>},
        {"label_widget", CreateWidgetFromTemplate<CLabelWidget>},
        {"slider_widget", nullptr},
        {"button_widget", CreateWidgetFromTemplate<CButtonWidget>},
        {"hyperlink_widget", CreateWidgetFromTemplate<CHyperlinkWidget>},
        {"scroll_widget", nullptr},
        {"list_widget", nullptr},
        {"flash_widget", nullptr},
        {"flash_hint_widget", nullptr},
        {"lua_window", CreateWidgetFromTemplate<CLuaWindow>},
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
