#pragma once
// An invisible layer that only listens: a press inside it is reported to its
// parent as the action "layer_mouse_down" (a Lua window calls the handler it
// maps to that action) and still goes on to the widgets below. It draws
// nothing, ignores every other input and passes for a plain base widget.
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "framework/gui/CBaseWidget.h"

namespace k7 {

class CLuaLayerWidget : public wv::gui::CBaseWidget {
public:
    CLuaLayerWidget();
    CLuaLayerWidget(const std::string& id, unsigned int layer);
    ~CLuaLayerWidget() override;

    // "CBaseWidget".
    const std::string& GetTypeId() const override;
    // Reports a press inside the widget (edges half-open) to the parent;
    // always false, so the press reaches the widgets below too.
    bool MouseDown(int px, int py, int button, int modifiers) override;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
};

}  // namespace k7
