#pragma once
#include <string>

#include "framework/gui/CWidgetComposition.h"

namespace wv {
namespace gui {

// Reports an action of `sender` to the composition that holds it. A widget
// removed while input was on its way to it has no parent: nothing is reported.
inline void ReportToParent(CBaseWidget* sender, const std::string& action) {
    if (CWidgetComposition* parent = sender->GetParent()) parent->OnAction(action, sender);
}

}  // namespace gui
}  // namespace wv
