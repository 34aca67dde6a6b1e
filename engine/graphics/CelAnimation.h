#pragma once
#include <vector>

enum CelAnimationType {
    CelAnimationNone = 0,
    CelAnimationOnce = 1,
    CelAnimationPingPong = 2,
    CelAnimationLoop = 3,
};

// Turns a time into the cel of an image's grid to show. The caller supplies the
// time (milliseconds in practice); the animation holds no clock.
class CelAnimation {
public:
    CelAnimation() = default;
    CelAnimation(const CelAnimation&) = default;
    CelAnimation& operator=(const CelAnimation&) = default;

    // Completes the settings once type, frame delay, per-frame delays and frame
    // map are filled in. `frames` is the number of cels of one cycle.
    void SetUp(int frames, int beginDelay, int endDelay);
    // The cel to show at `time`; times below 0 count as 0.
    int GetCel(int time) const;
    // The frame shown at a time within one cycle, through the per-frame delays;
    // never below 0.
    int GetFrameAtTime(int time) const;

    int mType = CelAnimationNone;
    int mFrameDelay = 1;
    int mNumFrames = 1;
    std::vector<int> mPerFrameDelay;
    std::vector<int> mFrameMap;
    // Duration of one cycle; 1 until SetUp, so an animation that was never set
    // up still answers without dividing by zero.
    int mTotalAnimTime = 1;
};
