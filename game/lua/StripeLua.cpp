/*
 * Registers the board's stripe area, stripes, bonuses and holes with a Lua state in one module
 * call. Lookups of child widgets go through free functions that take the calling lua_State and
 * pass the found widget to WidgetToLua. Shape insertion goes through wrappers that use
 * SharedOwnerOf to find the shared owner a shape already has before the hole takes it. Every other
 * method is bound directly to its member function.
 */
#include "game/lua/StripeLua.h"

#include <memory>
#include <string>

#include "framework/lua/CLua.h"
#include "framework/lua_api/WidgetHandles.h"
#include "game/board/CBonus.h"
#include "game/board/CHole.h"
#include "game/board/CShape.h"
#include "game/board/CStripe.h"
#include "game/board/CStripeArea.h"
#include "game/board/WidgetOwner.h"

namespace k7 {

namespace {

using wv::lua::WidgetToLua;

// luabind fills the trailing lua_State* from the calling state, so a script calls
// area:GetStripe(index) with one argument. Checking the index is left to CStripeArea::GetStripe.
luabind::object GetStripe(const CStripeArea& area, unsigned int index, lua_State* L) {
    return WidgetToLua(L, area.GetStripe(index));
}
luabind::object GetHole(const CStripe& stripe, unsigned int index, lua_State* L) {
    return WidgetToLua(L, stripe.GetHole(index));
}
luabind::object GetBonus(const CHole& hole, lua_State* L) { return WidgetToLua(L, hole.GetBonus()); }

// A script hands over a raw CShape*. SharedOwnerOf recovers the shared_ptr that already holds it,
// so the hole joins that owner instead of building a new one from the address. The bool that
// InsertShape returns goes back to the script unchanged.
bool InsertShape(CHole& hole, CShape* shape) { return hole.InsertShape(SharedOwnerOf(shape)); }
bool InsertShapeInMarked(CHole& hole, CShape* shape) { return hole.InsertShapeInMarked(SharedOwnerOf(shape)); }

}  // namespace

void RegisterStripeLua(lua_State* L) {
    using luabind::class_;
    using luabind::constructor;
    using wv::gui::CWidgetComposition;
    // The overloads that take an object by its address join it under the
    // owner it already has.
    void (CStripeArea::*insertStripe)(CStripe*) = &CStripeArea::InsertStripe;
    // Explicit member-function pointer types pick the pointer-taking overloads out of their
    // overload sets, because the bare address of an overloaded member is ambiguous.
    void (CStripe::*insertHole)(CHole*) = &CStripe::InsertHole;
    // luabind chooses between CBonus's two constructors by the count and types of the script's
    // arguments; a call that matches neither raises a Lua error instead of building a bonus.
    luabind::module(L)[
        class_<CStripeArea, CWidgetComposition, std::shared_ptr<CStripeArea>>("CStripeArea")
            .def("EnumStripes", &CStripeArea::EnumStripes)
            .def("HasFreeHoles", &CStripeArea::HasFreeHoles)
            .def("CountFreeHoles", &CStripeArea::CountFreeHoles)
            .def("InsertStripe", insertStripe)
            .def("StartPlay", &CStripeArea::StartPlay)
            .def("EndPlay", &CStripeArea::EndPlay)
            .def("FlashHoles", &CStripeArea::FlashHoles)
            .def("ChangeFlashID", &CStripeArea::ChangeFlashID)
            .def("StopFlash", &CStripeArea::StopFlash)
            .def("Pause", &CStripeArea::Pause)
            .def("PlayGrayscaleEffect", &CStripeArea::PlayGrayscaleEffect)
            .def("Unpause", &CStripeArea::Unpause)
            .def("IsPaused", &CStripeArea::IsPaused)
            .def("GetPauseLeft", &CStripeArea::GetPauseLeft)
            .def("Clear", &CStripeArea::Clear)
            .def("RemoveStripe", &CStripeArea::RemoveStripe)
            .def("GetStripeNum", &CStripeArea::GetStripeNum)
            .def("GetStripe", &GetStripe)
            .def("IsPlaying", &CStripeArea::IsPlaying),
        class_<CStripe, CWidgetComposition, std::shared_ptr<CStripe>>("CStripe")
            .def(constructor<int>())
            .def("GetHole", &GetHole)
            .def("IsFullStripe", &CStripe::IsFullStripe)
            .def("InsertHole", insertHole)
            .def("EnumHoles", &CStripe::EnumHoles)
            .def("GetHoleNumber", &CStripe::GetHoleNumber)
            .def("SetLua", &CStripe::SetLua)
            .def("GenerateImage", &CStripe::GenerateImage)
            .def("GetSpeed", &CStripe::GetSpeed),
        class_<CBonus, wv::gui::CImageWidget, std::shared_ptr<CBonus>>("CBonus")
            .def(constructor<float, float, float, const std::string&>())
            .def(constructor<>())
            .def("IsEnabled", &CBonus::IsEnabled)
            .def("GetBonusID", &CBonus::GetBonusID),
        class_<CHole, CWidgetComposition, std::shared_ptr<CHole>>("CHole")
            .def(constructor<int>())
            .def("InsertShape", &InsertShape)
            .def("InsertShapeInMarked", &InsertShapeInMarked)
            .def("Mark", &CHole::Mark)
            .def("IsMarked", &CHole::IsMarked)
            .def("GetBonus", &GetBonus)
            .def("SetBonus", &CHole::SetBonus)
            .def("Flash", &CHole::Flash)
            .def("StopFlash", &CHole::StopFlash)
            .def("Empty", &CHole::Empty)
            .def("GetShapeID", &CHole::GetShapeID)
            .def("GetShapeColor", &CHole::GetShapeColor),
        wv::lua::DownCastFunction<CStripeArea>("ConvertToCStripeArea")
    ];
}

}  // namespace k7
