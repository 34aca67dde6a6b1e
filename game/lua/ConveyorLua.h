#pragma once
struct lua_State;
namespace luabind {
struct scope;
}

namespace k7 {

// "CDiscard" (SetLua, IsReady, DiscardShape, Pause) and "CPipeline"
// (GetShape, EnumShapes, GetShapeNumber, AddShape, Clear, SetLua,
// HideShapes, RemoveShape, RemoveFirstShape), both based on
// "CWidgetComposition" and made by templates only, with "ConvertToCDiscard"
// and "ConvertToCPipeline".
void RegisterConveyorLua(lua_State* L);

// "CCursor" (GetShape, ClearShape, SetShape, HideShape, UpdateCoords; Hide
// and IsVisible are the base widget's) with "ConvertToCCursor", for the
// application's registration (AppLuaApi.cpp), which puts them in order.
luabind::scope CursorLuaClass();
luabind::scope CursorLuaCast();

}  // namespace k7
