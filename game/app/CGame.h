#pragma once
// The playing screen: a state that owns the progress of the game being
// played (its player) and asks to be saved when it is left, until the
// scripts say otherwise. Built from a template, it tells the scripts through
// "init_and_start_game"(game, player); a game read back from a saved game
// tells them through "init_game"(game, player) instead.
#include "engine/base/ArchiveAccess.h"
#include "framework/gui/CLoader.h"
#include "game/app/CAppState.h"
#include "game/core/CPlayer.h"

namespace k7 {

class CGame : public CAppState {
public:
    // A game read back from a saved game: no machine, a fresh player.
    CGame();
    // Empty id, layer 0, a fresh player, needing to be saved; the window is
    // loaded from the template (which may be null) and re-templated when its
    // file changes; then "init_and_start_game" fires once in the window's
    // machine, when it has one.
    CGame(const wv::gui::CLoader::CTemplate* t, wv::lua::CLua* machine);
    ~CGame() override;

    // Re-templating: the window's own loading, then "init_and_start_game".
    void LoadFromTemplate(const wv::gui::CLoader::CTemplate* t) override;
    // "init_game": the saved game this state was read from is complete.
    void FireInitGame() { FireGameEvent("init_game"); }

    void SetNeedSaving(bool needSaving) { mNeedSaving = needSaving; }
    bool NeedsSaving() const override { return mNeedSaving; }

    CPlayer& GetPlayer() { return mPlayer; }
    const CPlayer& GetPlayer() const { return mPlayer; }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    // Calls the global function with (game, player) in the window's machine.
    void FireGameEvent(const char* name);

    CPlayer mPlayer;
    bool mNeedSaving = true;  // not archived: a game read back needs saving again
};

}  // namespace k7
