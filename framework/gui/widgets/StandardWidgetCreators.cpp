/*
 * Lists the framework's widget keywords with a CreateWidgetFromTemplate instantiation each and
 * passes them to the widget factory. The table is a function-local static, built on the first call
 * and shared afterwards. RegisterKeywordTable calls RegisterWidgetCreator for each entry in table
 * order, and RegisterStandardWidgetCreators applies it to this table.
 */
#include "framework/gui/widgets/StandardWidgetCreators.h"

#include "framework/gui/widgets/CButtonWidget.h"
#include "framework/gui/widgets/CCheckboxWidget.h"
#include "framework/gui/widgets/CEditWidget.h"
#include "framework/gui/widgets/CFlashHintWidget.h"
#include "framework/gui/widgets/CFlashWidget.h"
#include "framework/gui/widgets/CHyperlinkWidget.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/gui/widgets/CListWidget.h"
#include "framework/gui/widgets/CLuaWindow.h"
#include "framework/gui/widgets/CScrollWidget.h"
#include "framework/gui/widgets/CSliderWidget.h"

namespace wv {
namespace gui {

const std::vector<StandardWidgetKeyword>& GetStandardWidgetKeywords() {
    // Each creator is the template instantiation for its widget type, so the keyword is the only
    // link between a template element and its class.
    static const std::vector<StandardWidgetKeyword> keywords = {
        {"checkbox_widget", CreateWidgetFromTemplate<CCheckboxWidget>},
        {"edit_widget", CreateWidgetFromTemplate<CEditWidget>},
        {"image_widget", CreateWidgetFromTemplate<CImageWidget>},
        {"label_widget", CreateWidgetFromTemplate<CLabelWidget>},
        {"slider_widget", CreateWidgetFromTemplate<CSliderWidget>},
        {"button_widget", CreateWidgetFromTemplate<CButtonWidget>},
        {"hyperlink_widget", CreateWidgetFromTemplate<CHyperlinkWidget>},
        {"scroll_widget", CreateWidgetFromTemplate<CScrollWidget>},
        {"list_widget", CreateWidgetFromTemplate<CListWidget>},
        {"flash_widget", CreateWidgetFromTemplate<CFlashWidget>},
        {"flash_hint_widget", CreateWidgetFromTemplate<CFlashHintWidget>},
        {"lua_window", CreateWidgetFromTemplate<CLuaWindow>},
    };
    return keywords;
}

void RegisterKeywordTable(const std::vector<StandardWidgetKeyword>& keywords) {
    // Entries are registered in order, so when a keyword throws, the entries before it are already
    // registered.
    for (const StandardWidgetKeyword& entry : keywords) RegisterWidgetCreator(entry.creator, entry.keyword);
}

// One call registers all twelve keywords listed above.
void RegisterStandardWidgetCreators() { RegisterKeywordTable(GetStandardWidgetKeywords()); }

}  // namespace gui
}  // namespace wv
