/*
 * Steps a fade-out timer and turns the time left into an alpha value.
 */
#include "game/board/FadeOut.h"

#include "framework/gui/CBaseWidget.h"

namespace k7 {

int StepFadeOut(float& left, float& length, float elapsed) {
    left -= elapsed;
    if (left < 0.0f) left = 0.0f;
    // A zero length gives 0 instead of dividing by it.
    const int alpha = length != 0.0f ? wv::gui::TruncateToInt(left / length * 255.0f) : 0;
    if (left <= 0.0f) length = 0.0f;
    return alpha;
}

}  // namespace k7
