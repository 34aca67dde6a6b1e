#pragma once
// The board's widgets are held by shared pointers. A widget that only comes as
// an address (a script handing one over) is taken through the owner it
// already has, never a second one.
#include <memory>

#include "framework/gui/CBaseWidget.h"

namespace k7 {

// The widget under the owner it already has; empty for null or for a widget
// that no shared pointer holds.
template <class Widget>
std::shared_ptr<Widget> SharedOwnerOf(Widget* widget) {
    if (!widget) return nullptr;
    std::shared_ptr<wv::gui::CBaseWidget> owner = widget->weak_from_this().lock();
    return owner ? std::shared_ptr<Widget>(owner, widget) : nullptr;
}

}  // namespace k7
