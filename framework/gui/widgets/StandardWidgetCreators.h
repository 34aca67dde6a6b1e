#pragma once
// The keywords of the framework's own widgets and their one explicit
// registration with the process-wide widget factory.
#include <vector>

#include "framework/gui/CWidgetFactory.h"

namespace wv {
namespace gui {

// One keyword and its creator.
struct StandardWidgetKeyword {
    const char* keyword;
    WidgetCreator creator;
};
// The framework's widget keywords in registration order.
const std::vector<StandardWidgetKeyword>& GetStandardWidgetKeywords();
// Registers each keyword of a table, in its order; throws on a keyword
// registered already. The game registers its own table through it too.
void RegisterKeywordTable(const std::vector<StandardWidgetKeyword>& keywords);
// Registers the framework's widget keywords, once at start-up; a second call
// throws on the first keyword.
void RegisterStandardWidgetCreators();

}  // namespace gui
}  // namespace wv
