/*
 * Binds the conveyor widgets (the discard, the pipeline and the cursor) to Lua. Methods that take
 * a shape from a script receive a raw pointer. Small wrappers recover that shape's shared owner
 * and pass it on as a shared pointer. The discard and pipeline are registered here with their
 * downcasts. The cursor's class and cast are returned as scopes, so the application's registration
 * can place them in its own order.
 */
#include "game/lua/ConveyorLua.h"

#include <memory>

#include "framework/lua/CLua.h"
#include "framework/lua_api/WidgetHandles.h"
#include "game/board/CCursor.h"
#include "game/board/CDiscard.h"
#include "game/board/CPipeline.h"
#include "game/board/CShape.h"
#include "game/board/WidgetOwner.h"

namespace k7 {

namespace {

// A shape handed over by a script joins the board under the owner it has;
// nil stays empty, and the widget reports it as it reports any missing shape.
std::shared_ptr<CShape> Shape(CShape* shape) { return SharedOwnerOf(shape); }

// Each wrapper takes the widget by reference as its first parameter, so luabind binds it as a
// method whose self is the widget.
void AddShape(CPipeline& pipeline, CShape* shape) { pipeline.AddShape(Shape(shape)); }
void RemoveShape(CPipeline& pipeline, CShape* shape) { pipeline.RemoveShape(Shape(shape)); }
// The shape is looked up by its recovered shared pointer; a nil from the script is passed on as an
// empty one.
int GetShapeNumber(const CPipeline& pipeline, CShape* shape) { return pipeline.GetShapeNumber(Shape(shape)); }
void DiscardShape(CDiscard& discard, CShape* shape) { discard.DiscardShape(Shape(shape)); }
void SetShape(CCursor& cursor, CShape* shape) { cursor.SetShape(Shape(shape)); }

}  // namespace

void RegisterConveyorLua(lua_State* L) {
    using luabind::class_;
    using wv::gui::CWidgetComposition;
    // RemoveFirstShape is bound as a free function rather than a CPipeline member, so luabind
    // passes the pipeline as its first argument.
    luabind::module(L)[
        class_<CDiscard, CWidgetComposition, std::shared_ptr<CDiscard>>("CDiscard")
            .def("SetLua", &CDiscard::SetLua)
            .def("IsReady", &CDiscard::IsReady)
            .def("DiscardShape", &DiscardShape)
            .def("Pause", &CDiscard::Pause),
        class_<CPipeline, CWidgetComposition, std::shared_ptr<CPipeline>>("CPipeline")
            .def("GetShape", &CPipeline::GetShape)
            .def("EnumShapes", &CPipeline::EnumShapes)
            .def("GetShapeNumber", &GetShapeNumber)
            .def("AddShape", &AddShape)
            .def("Clear", &CPipeline::Clear)
            .def("SetLua", &CPipeline::SetLua)
            .def("HideShapes", &CPipeline::HideShapes)
            .def("RemoveShape", &RemoveShape)
            .def("RemoveFirstShape", &RemoveFirstShape),
        wv::lua::DownCastFunction<CDiscard>("ConvertToCDiscard"),
        wv::lua::DownCastFunction<CPipeline>("ConvertToCPipeline")
    ];
}

// The scope is returned rather than registered, so the caller decides where in its single module
// call the cursor class stands.
luabind::scope CursorLuaClass() {
    return luabind::class_<CCursor, wv::gui::CWidgetComposition, std::shared_ptr<CCursor>>("CCursor")
            .def("GetShape", &CCursor::GetShape)
            .def("ClearShape", &CCursor::ClearShape)
            .def("SetShape", &SetShape)
            .def("HideShape", &CCursor::HideShape)
            .def("UpdateCoords", &CCursor::UpdateCoords);
}

// Kept apart from the class scope so the cast can follow every class in the application's list.
luabind::scope CursorLuaCast() { return wv::lua::DownCastFunction<CCursor>("ConvertToCCursor"); }

}  // namespace k7
