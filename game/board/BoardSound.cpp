/*
 * Looks up a sound id through the application's resource manager and plays it once; a negative
 * handle means there is no such sound, so nothing plays.
 */
#include "game/board/BoardSound.h"

#include "engine/app/BriskAppBase.h"
#include "engine/graphics/ResourceManager.h"

namespace k7 {

void PlayBoardSound(const std::string& soundId) {
    Brisk::BriskAppBase* app = Brisk::gBriskApp.load();
    if (!app || !app->mResourceManager) return;
    const int sound = app->mResourceManager->GetSound(soundId);
    if (sound >= 0) app->PlaySoundEffect(sound);
}

}  // namespace k7
