/*
 * Registers the plain value types scripts build and read: a colour, integer insets, and the float
 * and integer rectangles. Each field is a read-write property under its Lua name. The two
 * rectangle classes come from one template, so both have the same constructors and members.
 */
#include "framework/lua_api/ValueTypesLua.h"

#include <luabind/operator.hpp>

#include "engine/base/Color.h"
#include "engine/base/TRect.h"
#include "framework/gui/CInsets.h"
#include "framework/lua/LuabindInclude.h"

namespace wv {
namespace lua {

namespace {

// Builds the binding of Brisk::TRect<T> under the given Lua name. It maps x, y, width and height
// to mX, mY, mWidth and mHeight, so scripts read r.mWidth, as the tests do.
template <typename T>
luabind::scope RectClass(const char* name) {
    using Rect = Brisk::TRect<T>;
    return luabind::class_<Rect>(name)
        .def(luabind::constructor<>())
        .def(luabind::constructor<T, T, T, T>())
        .def_readwrite("mX", &Rect::x)
        .def_readwrite("mY", &Rect::y)
        .def_readwrite("mWidth", &Rect::width)
        .def_readwrite("mHeight", &Rect::height);
}

}  // namespace

// Needs no earlier registration, because none of these classes has a Lua base.
void RegisterValueTypesLua(lua_State* L) {
    using Brisk::Color;
    using gui::CIntInsets;
    // Only CColor gets an equality operator, so == on two CColor values compares their fields.
    // CColor takes three or four integers and has no default constructor.
    luabind::module(L)[
        luabind::class_<Color>("CColor")
            .def(luabind::constructor<int, int, int>())
            .def(luabind::constructor<int, int, int, int>())
            .def_readwrite("mRed", &Color::red)
            .def_readwrite("mGreen", &Color::green)
            .def_readwrite("mBlue", &Color::blue)
            .def_readwrite("mAlpha", &Color::alpha)
            .def(luabind::const_self == luabind::const_self),
        luabind::class_<CIntInsets>("CIntInsets")
            .def(luabind::constructor<int, int, int, int>())
            .def_readwrite("left", &CIntInsets::left)
            .def_readwrite("top", &CIntInsets::top)
            .def_readwrite("right", &CIntInsets::right)
            .def_readwrite("bottom", &CIntInsets::bottom),
        RectClass<float>("CFRect"),
        RectClass<int>("CRect")
    ];
}

}  // namespace lua
}  // namespace wv
