/*
 * Forwards presses inside the layer to its parent as an action and never consumes them, so the
 * widgets beneath still receive them.
 */
#include "game/app/CLuaLayerWidget.h"

#include "framework/gui/CWidgetComposition.h"

namespace k7 {

CLuaLayerWidget::CLuaLayerWidget() = default;

CLuaLayerWidget::CLuaLayerWidget(const std::string& id, unsigned int layer) : CBaseWidget(id, layer) {}

CLuaLayerWidget::~CLuaLayerWidget() = default;

const std::string& CLuaLayerWidget::GetTypeId() const { return CBaseWidget::kTypeId; }

bool CLuaLayerWidget::MouseDown(int px, int py, int /*button*/, int /*modifiers*/) {
    // Without a parent the press is dropped.
    if (parent && Inside(float(px), float(py))) parent->OnAction("layer_mouse_down", this);
    return false;
}

}  // namespace k7
