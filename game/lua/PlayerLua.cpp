#include "game/lua/PlayerLua.h"

#include "framework/lua/LuabindInclude.h"
#include "game/core/CPlayer.h"

namespace k7 {

luabind::scope PlayerLuaClass() {
    using luabind::value;
    return luabind::class_<CPlayer>("CPlayer")
            .enum_("gifts")[value("gift_lotus", CPlayer::gift_lotus), value("gift_food", CPlayer::gift_food),
                            value("gift_aroma", CPlayer::gift_aroma)]
            .def("GetLives", &CPlayer::GetLives)
            .def("SetLives", &CPlayer::SetLives)
            .def("GetLevel", &CPlayer::GetLevel)
            .def("SetLevel", &CPlayer::SetLevel)
            .def("GetGlobalScore", &CPlayer::GetGlobalScore)
            .def("SetGlobalScore", &CPlayer::SetGlobalScore)
            .def("GetCoins", &CPlayer::GetCoins)
            .def("AddCoins", &CPlayer::AddCoins)
            .def("SetCoins", &CPlayer::SetCoins)
            .def("GetGiftCount", &CPlayer::GetGiftCount)
            .def("SetGiftCount", &CPlayer::SetGiftCount)
            .def("EnumAmulets", &CPlayer::EnumAmulets)
            .def("GetAmulet", &CPlayer::GetAmulet)
            .def("LastAddedAmulet", &CPlayer::LastAddedAmulet)
            .def("AddAmulet", &CPlayer::AddAmulet)
            .def("IsBoughtAmulet", &CPlayer::IsBoughtAmulet)
            .def("AddLevelSatisfaction", &CPlayer::AddLevelSatisfaction)
            .def("GetOverallSatisfaction", &CPlayer::GetOverallSatisfaction)
            .def("GetOverallCoins", &CPlayer::GetOverallCoins)
            .def("Save", &CPlayer::Save)
            .def("Load", &CPlayer::Load);
}

}  // namespace k7
