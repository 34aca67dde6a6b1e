/*
 * Registers the two root widget classes and the helpers that move widgets between Lua and the
 * tree. Both classes are held by std::shared_ptr in Lua, and every widget these bindings return
 * passes through WidgetToLua, so a script shares the program's owner. A script hands a child to a
 * composition through AddWidgetFromLua, which looks up the owner the child already has. The other
 * widget families register later with one of these classes as their Lua base.
 */
#include "framework/lua_api/WidgetBaseLua.h"

#include <boost/format.hpp>
#include <stdexcept>

#include "framework/gui/CWidgetComposition.h"
#include "framework/lua_api/WidgetHandles.h"

namespace wv {
namespace lua {

using gui::CBaseWidget;
using gui::CWidgetComposition;

// luabind passes the child as a raw pointer, so the owner is recovered from the widget itself and
// the composition shares it rather than creating a second owner.
void AddWidgetFromLua(CWidgetComposition& composition, CBaseWidget* child) {
    if (!child) {
        composition.AddWidget(nullptr);  // throws the composition's own text
        return;
    }
    // weak_from_this gives no owner while the widget's constructor is still running, for example
    // for a widget that reached Lua through "init" as a checked reference.
    std::shared_ptr<CBaseWidget> owner = child->weak_from_this().lock();
    if (!owner) {
        throw std::logic_error((boost::format("Trying to add widget \"%1%\" to composition \"%2%\" while it is "
                                              "still being made.") %
                                child->GetId() % composition.GetId())
                                   .str());
    }
    composition.AddWidget(owner);
}

namespace {

// A widget without a parent yields nil, because WidgetToLua maps null to nil.
luabind::object GetParent(const CBaseWidget& widget, lua_State* L) { return WidgetToLua(L, widget.GetParent()); }

// The shared_ptr from FindWidget is used only for this call, and WidgetToLua rebuilds the shared
// owner from the widget. An unknown id gives nil.
luabind::object GetWidget(const CWidgetComposition& composition, const std::string& childId, lua_State* L) {
    return WidgetToLua(L, composition.FindWidget(childId).get());
}

}  // namespace

void RegisterWidgetBaseLua(lua_State* L) {
    using luabind::class_;
    using luabind::constructor;
    // RemoveWidget is overloaded, so each overload is first taken into a typed member pointer.
    // Both are bound under one Lua name, and luabind picks one by the argument: a widget or an id
    // string.
    bool (CWidgetComposition::*removeWidget)(CBaseWidget*) = &CWidgetComposition::RemoveWidget;
    bool (CWidgetComposition::*removeById)(const std::string&) = &CWidgetComposition::RemoveWidget;
    // AddWidget is bound to AddWidgetFromLua instead of the member function, so adoption always
    // goes through the existing owner.
    luabind::module(L)[
        class_<CBaseWidget, std::shared_ptr<CBaseWidget>>("CBaseWidget")
            .def(constructor<const std::string&, unsigned int>())
            .def("GetParent", &GetParent)
            .def("Disable", &CBaseWidget::Disable)
            .def("SetId", &CBaseWidget::SetId)
            .def("GetId", &CBaseWidget::GetId)
            .def("GetTypeId", &CBaseWidget::GetTypeId)
            .def("MoveTo", &CBaseWidget::MoveTo)
            .def("Resize", &CBaseWidget::Resize)
            .def("GetRect", &CBaseWidget::GetRect)
            .def("Inside", &CBaseWidget::Inside)
            .def("SetLayer", &CBaseWidget::SetLayer)
            .def("GetLayer", &CBaseWidget::GetLayer)
            .def("Hide", &CBaseWidget::Hide)
            .def("IsVisible", &CBaseWidget::IsVisible)
            .def("IsEnabled", &CBaseWidget::IsEnabled)
            .def("SetModal", &CBaseWidget::SetModal)
            .def("IsModal", &CBaseWidget::IsModal)
            .def("GetAbsPos", &CBaseWidget::GetAbsPos),
        class_<CWidgetComposition, CBaseWidget, std::shared_ptr<CWidgetComposition>>("CWidgetComposition")
            .def("AddWidget", &AddWidgetFromLua)
            .def("RemoveWidget", removeWidget)
            .def("RemoveWidget", removeById)
            .def("GetWidget", &GetWidget)
            .def("ClearWidgets", &CWidgetComposition::ClearWidgets)
            .def("OnAction", &CWidgetComposition::OnAction)
    ];
}

}  // namespace lua
}  // namespace wv
