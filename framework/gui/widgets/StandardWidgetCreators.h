#pragma once
// The keywords of the framework's own widgets and their one explicit
// registration with the process-wide widget factory.
#include <vector>

#include "framework/gui/CWidgetFactory.h"

namespace wv {
namespace gui {

// One keyword and its creator; the creator is null while that widget is not
// part of the build.
struct StandardWidgetKeyword {
    const char* keyword;
    WidgetCreator creator;
};
// The framework's widget keywords in registration order.
const std::vector<StandardWidgetKeyword>& GetStandardWidgetKeywords();
// Registers the framework's widget keywords, once at start-up; a second call
// throws on the first keyword.
void RegisterStandardWidgetCreators();

}  // namespace gui
}  // namespace wv
