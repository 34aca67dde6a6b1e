/*
 * Gives scripts two text widgets. CHyperlinkWidget derives from CWidgetComposition and can be
 * justified and coloured. CLabelWidget derives from CBaseWidget and has its text, justification,
 * colour and flags, with wrap_text, fit_size and single_line as class constants. Both are held by
 * shared pointer and can be made from a loader template or from a font with texts and flags. Only
 * the label gets a down-cast function here.
 */
#include "framework/lua_api/LabelLua.h"

#include "framework/gui/widgets/CHyperlinkWidget.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/lua_api/WidgetHandles.h"

namespace wv {
namespace lua {

using gui::CBaseWidget;
using gui::CHyperlinkWidget;
using gui::CLabelWidget;
using gui::CWidgetComposition;
using Template = gui::CLoader::CTemplate;

void RegisterLabelLua(lua_State* L) {
    using luabind::class_;
    using luabind::constructor;
    // GetColor is bound through a lambda that returns a copy, so scripts get the label's colour as
    // a value of their own.
    luabind::module(L)[
        class_<CHyperlinkWidget, CWidgetComposition, std::shared_ptr<CHyperlinkWidget>>("CHyperlinkWidget")
            .def(constructor<const Template*>())
            .def(constructor<const gui::CFont&, const std::string&, const std::string&, unsigned int>())
            .def("SetJustification", &CHyperlinkWidget::SetJustification)
            .def("GetJustification", &CHyperlinkWidget::GetJustification)
            .def("SetColor", &CHyperlinkWidget::SetColor),
        class_<CLabelWidget, CBaseWidget, std::shared_ptr<CLabelWidget>>("CLabelWidget")
            .def(constructor<const Template*>())
            .def(constructor<const gui::CFont&, const std::string&, int, const std::string&, unsigned int>())
            .enum_("flags")[luabind::value("wrap_text", CLabelWidget::wrap_text),
                            luabind::value("fit_size", CLabelWidget::fit_size),
                            luabind::value("single_line", CLabelWidget::single_line)]
            .def("SetText", &CLabelWidget::SetText)
            .def("GetText", &CLabelWidget::GetText)
            .def("SetJustification", &CLabelWidget::SetJustification)
            .def("GetJustification", &CLabelWidget::GetJustification)
            .def("SetColor", &CLabelWidget::SetColor)
            .def("GetColor", +[](const CLabelWidget& w) { return w.GetColor(); })
            .def("SetFlags", &CLabelWidget::SetFlags)
            .def("GetFlags", &CLabelWidget::GetFlags)
            .def("AddFlags", &CLabelWidget::AddFlags)
            .def("RemFlags", &CLabelWidget::RemFlags),
        DownCastFunction<CLabelWidget>("ConvertToCLabelWidget")
    ];
}

}  // namespace lua
}  // namespace wv
