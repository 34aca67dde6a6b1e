/*
 * Gives the progress widgets helpers that look up pictures and sounds through the application's
 * resource manager, paint and grey off-screen pictures, and compute fractions and alphas.
 */
#include "game/progress/ProgressPictures.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/app/BriskAppBase.h"
#include "engine/base/TruncToInt.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ResourceManager.h"

namespace k7 {

Brisk::Image* FindProgressPicture(const std::string& id) {
    if (id.empty()) return nullptr;
    // Without an application or resource manager this returns null instead of looking anything up.
    Brisk::BriskAppBase* app = Brisk::gBriskApp.load();
    if (!app || !app->mResourceManager) return nullptr;
    return app->mResourceManager->GetImage(id);
}

void MakeOffscreen(Brisk::DDImage& picture) { picture.SetForcedAlpha(true, true); }

void MakeBlank(Brisk::DDImage& picture, int w, int h) {
    picture.Create(std::max(w, 0), std::max(h, 0));
    picture.Clear();
}

void PaintStretched(Brisk::DDImage& picture, Brisk::Image* source, int w, int h) {
    if (!source || w <= 0 || h <= 0) return;
    std::unique_ptr<Brisk::Graphics> g(picture.MakeGraphics());
    g->DrawImage(source, 0, 0, w, h);
}

void PaintFitted(Brisk::DDImage& picture, Brisk::Image* source, int w, int h) {
    if (!source || w <= 0 || h <= 0) return;
    const int sw = source->GetWidth(), sh = source->GetHeight();
    if (sw <= 0 || sh <= 0) return;
    const double scale = std::min(double(w) / sw, double(h) / sh);
    // A 200 x 100 source in a 50 x 50 box gives scale 0.25 and a 50 x 25 picture drawn at 0, 12;
    // each side stays between 1 and its box side.
    const int dw = std::clamp(int(sw * scale + 0.5), 1, w), dh = std::clamp(int(sh * scale + 0.5), 1, h);
    std::unique_ptr<Brisk::Graphics> g(picture.MakeGraphics());
    g->DrawImage(source, (w - dw) / 2, (h - dh) / 2, dw, dh);
}

void TurnGrey(Brisk::MemoryImage& picture) {
    uint32_t* pixels = picture.PixelData();
    if (!pixels) return;
    const size_t count = size_t(picture.GetWidth()) * size_t(picture.GetHeight());
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        // Pixels are read as alpha, red, green and blue from the high byte down: red 48, green 96
        // and blue 144 sum to 288 and become grey 96.
        const uint32_t grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
        pixels[i] = (p & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
    }
    picture.BitsChanged();
}

void PlayProgressSound(const std::string& name) {
    Brisk::BriskAppBase* app = Brisk::gBriskApp.load();
    if (!app || !app->mResourceManager) return;
    const int sound = app->mResourceManager->GetSound(name);
    if (sound >= 0) app->PlaySoundEffect(sound);
}

float TimelineFraction(float part, float whole, float whenNoLength) {
    return whole > 0.0f ? part / whole : whenNoLength;
}

float ClampedFraction(float part, float whole) {
    // The whole == whole test is false only for NaN, so a NaN whole is handled like a zero one.
    if (whole == 0.0f || !(whole == whole)) return part > 0.0f ? 1.0f : 0.0f;
    const float f = part / whole;
    // The negated test catches a negative or NaN quotient as well as zero.
    if (!(f > 0.0f)) return 0.0f;
    return f > 1.0f ? 1.0f : f;
}

int AlphaOf(float value) { return std::clamp(Brisk::TruncToInt(value), 0, 255); }

}  // namespace k7
