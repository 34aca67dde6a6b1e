#include "framework/graphics/CParticleAction.h"

#include <algorithm>

namespace wv {
namespace graphics {

CParticleAction::~CParticleAction() = default;

void CParticleAction::Do(CParticleNode&, float elapsed) { Advance(elapsed); }

void CParticleAction::StartActionTime(float ms) {
    mode = window;
    start = ms;
}

void CParticleAction::EndActionTime(float ms) {
    mode = window;
    end = ms;
}

void CParticleAction::OnceActionTime(float ms) {
    mode = once;
    start = ms;
}

void CParticleAction::PeriodActionTime(float spareValue, float startMs, float endMs) {
    mode = period;
    spare = spareValue;
    start = startMs;
    end = endMs;
}

bool CParticleAction::Advance(float elapsed) {
    time += elapsed;
    // What lies beyond the end is dropped: the next window begins at its start.
    if (mode == period && time > end) time = start;
    return IsActive();
}

bool CParticleAction::IsActive() {
    if (time < 0.0f) time = 0.0f;
    switch (mode) {
        case no_window:
            return true;
        case window:
        case period:
            if (start == end && end != 0.0f) return false;
            if (time < start) return false;
            if (time <= end) return true;
            return end == 0.0f;
        case once:
            if (fired || time < start) return false;
            fired = true;
            return true;
        default:
            return true;
    }
}

float CParticleAction::Progress() const {
    // Without the guard an empty window divides by zero and an open one runs
    // below 0 without bound.
    if (end == start) return 1.0f;
    return std::clamp((time - start) / (end - start), 0.0f, 1.0f);
}

}  // namespace graphics
}  // namespace wv
