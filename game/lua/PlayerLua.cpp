#include "game/lua/PlayerLua.h"

#include <algorithm>

#include "engine/base/TruncToInt.h"
#include "framework/lua/LuabindInclude.h"
#include "game/core/CPlayer.h"

namespace k7 {

namespace {

// A script's numbers are doubles of any size, NaN and the infinities among
// them: each whole number the player takes passes through the program's one
// float-to-int conversion (NaN 0, the rest clamped to the int range), and
// the player holds it to its own range. A kind or an index below 0 arrives
// as a large one, which is none.
int Whole(double value) { return Brisk::TruncToInt(value); }
unsigned Place(double value) { return unsigned(Whole(value)); }

void SetLives(CPlayer& p, double lives) { p.SetLives(Whole(lives)); }
void SetLevel(CPlayer& p, double level) { p.SetLevel(Whole(level)); }
void SetGlobalScore(CPlayer& p, double score) { p.SetGlobalScore(Whole(score)); }
void SetCoins(CPlayer& p, double coins) { p.SetCoins(Whole(coins)); }
void AddCoins(CPlayer& p, double amount) { p.AddCoins(Whole(amount)); }
int GetGiftCount(const CPlayer& p, double kind) { return p.GetGiftCount(Place(kind)); }
void SetGiftCount(CPlayer& p, double kind, double count) { p.SetGiftCount(Place(kind), Whole(count)); }
int GetAmulet(const CPlayer& p, double index) { return p.GetAmulet(Place(index)); }
void AddAmulet(CPlayer& p, double id) { p.AddAmulet(Whole(id)); }
bool IsBoughtAmulet(const CPlayer& p, double id) { return p.IsBoughtAmulet(Whole(id)); }
// Held to a float's range before it becomes one (NaN stays NaN, which the
// player passes over).
void AddLevelSatisfaction(CPlayer& p, double value) {
    p.AddLevelSatisfaction(float(std::clamp(value, -1.0e30, 1.0e30)));
}

}  // namespace

luabind::scope PlayerLuaClass() {
    using luabind::value;
    return luabind::class_<CPlayer>("CPlayer")
            .enum_("gifts")[value("gift_lotus", CPlayer::gift_lotus), value("gift_food", CPlayer::gift_food),
                            value("gift_aroma", CPlayer::gift_aroma)]
            .def("GetLives", &CPlayer::GetLives)
            .def("SetLives", &SetLives)
            .def("GetLevel", &CPlayer::GetLevel)
            .def("SetLevel", &SetLevel)
            .def("GetGlobalScore", &CPlayer::GetGlobalScore)
            .def("SetGlobalScore", &SetGlobalScore)
            .def("GetCoins", &CPlayer::GetCoins)
            .def("AddCoins", &AddCoins)
            .def("SetCoins", &SetCoins)
            .def("GetGiftCount", &GetGiftCount)
            .def("SetGiftCount", &SetGiftCount)
            .def("EnumAmulets", &CPlayer::EnumAmulets)
            .def("GetAmulet", &GetAmulet)
            .def("LastAddedAmulet", &CPlayer::LastAddedAmulet)
            .def("AddAmulet", &AddAmulet)
            .def("IsBoughtAmulet", &IsBoughtAmulet)
            .def("AddLevelSatisfaction", &AddLevelSatisfaction)
            .def("GetOverallSatisfaction", &CPlayer::GetOverallSatisfaction)
            .def("GetOverallCoins", &CPlayer::GetOverallCoins)
            .def("Save", &CPlayer::Save)
            .def("Load", &CPlayer::Load);
}

}  // namespace k7
