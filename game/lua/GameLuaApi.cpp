#include "game/lua/GameLuaApi.h"

#include "framework/lua/CLua.h"
#include "framework/lua_api/LuaApi.h"
#include "game/lua/AppLuaApi.h"
#include "game/lua/ConstantsLua.h"
#include "game/lua/ConveyorLua.h"
#include "game/lua/EngineLuaApi.h"
#include "game/lua/KeycodesLua.h"
#include "game/lua/MusicLua.h"
#include "game/lua/SatisfactionLua.h"
#include "game/lua/ProgressLua.h"
#include "game/lua/ShapeLua.h"
#include "game/lua/StateLua.h"
#include "game/lua/StripeLua.h"

namespace k7 {

namespace {

using Registration = void (*)(lua_State*);

// The game's own classes and functions. A family joins through a file pair
// of its own beside this one (see StateLua.cpp) and one line here, after the
// family of its base class; the framework's classes are there already.
constexpr Registration kGameRegistrations[] = {
    &RegisterSatisfactionLua,  // CSatisfactionView
    &RegisterConstantsLua,     // get_color, get_string, get_number, load_constants
    &RegisterKeycodesLua,      // keycodes
    &RegisterStripeLua,        // CStripeArea, CStripe, CBonus, CHole, ConvertToCStripeArea
    &RegisterConveyorLua,      // CDiscard, CPipeline, ConvertToCDiscard, ConvertToCPipeline
    &RegisterShapeLua,         // PurgeShapes, CShape, CFillShape, CSwitchShape
    &RegisterStateLua,         // CAppState, CMainMenu, CGame, ConvertToCGame
    &RegisterShopButtonLua,    // CShopButton, ConvertToCShopButton
    &RegisterMusicLua,         // BriskMusicInterface
};

}  // namespace

void RegisterGameLuaApi(wv::lua::CLua& machine) {
    if (!machine.GetState()) machine.Open();
    lua_State* L = machine.GetState();
    wv::lua::RegisterGuiLuaApi(L);
    for (Registration r : kGameRegistrations) r(L);
    RegisterEngineLuaApi(L);
    RegisterApplicationLuaApi(L);
}

}  // namespace k7
