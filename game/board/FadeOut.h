#pragma once
// The fade-out that the pipeline runs over its shapes and the cursor over the
// shape it carries: a length and the milliseconds left, both 0 while idle.
#include "engine/base/Color.h"

namespace k7 {

// Advances a running fade (length not 0) by `elapsed` milliseconds: `left`
// falls, never below 0; once it is 0 the fade is over and `length` becomes 0.
// Returns the alpha of that moment, left / length × 255 truncated toward zero.
int StepFadeOut(float& left, float& length, float elapsed);

// Opaque white with that alpha: the image colour of a fading shape.
inline Brisk::Color FadeColor(int alpha) { return Brisk::Color(255, 255, 255, alpha); }

}  // namespace k7
