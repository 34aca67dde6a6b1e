/*
 * Builds screen states as scripted windows without a background, and keeps the pause counter that
 * pause calls move by one.
 */
#include "game/app/CAppState.h"

#include "framework/gui/CImage.h"

namespace k7 {

CAppState::CAppState() : CAppState(nullptr, "", 0) {}

CAppState::CAppState(wv::lua::CLua* machine, const std::string& id, unsigned int layer)
    : CLuaWindow(machine, wv::gui::CImage(), id, layer) {}

CAppState::~CAppState() = default;

int CAppState::SetPause(bool pause) {
    // Pauses nest: two pauses need two unpauses, and the counter may go below zero.
    const int step = pause ? 1 : -1;
    mPauseCounter += step;
    return step;
}

}  // namespace k7
