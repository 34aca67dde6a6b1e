/*
 * Completes an animation's settings and maps a caller-supplied time to a cel. The fields are
 * filled in first, then SetUp builds a ping-pong frame map, places the begin and end delays, fills
 * unset delays, and stores one cycle's total time. GetCel clamps the time, holds the last cel for
 * one-shot animations, and wraps other times into the cycle. It then finds the frame through the
 * per-frame delays or the uniform delay, and finally through the frame map.
 */
#include "engine/graphics/CelAnimation.h"

#include <cstddef>

void CelAnimation::SetUp(int frames, int beginDelay, int endDelay) {
    mNumFrames = frames > 0 ? frames : 1;
    if (mFrameDelay <= 0) mFrameDelay = 1;

    // A ping-pong over 4 frames builds the map 0,1,2,3,2,1. The end frames appear once per cycle,
    // so looping never shows them twice in a row.
    if (mType == CelAnimationPingPong && mNumFrames > 1) {
        mFrameMap.clear();
        for (int i = 0; i < mNumFrames; ++i) mFrameMap.push_back(i);
        for (int i = mNumFrames - 2; i >= 1; --i) mFrameMap.push_back(i);
    }
    // A frame map, whether built here or given, sets the cycle length.
    if (!mFrameMap.empty()) mNumFrames = int(mFrameMap.size());

    if (beginDelay > 0) {
        // The begin delay applies to the first frame. The list grows to one entry if needed.
        if (mPerFrameDelay.empty()) mPerFrameDelay.push_back(0);
        mPerFrameDelay[0] = beginDelay;
    }
    if (endDelay > 0) {
        // The end delay goes on the last frame. Padding zeros are replaced by the uniform delay
        // below.
        if (int(mPerFrameDelay.size()) < mNumFrames) mPerFrameDelay.resize(std::size_t(mNumFrames), 0);
        mPerFrameDelay[std::size_t(mNumFrames - 1)] = endDelay;
    }

    if (!mPerFrameDelay.empty()) {
        mPerFrameDelay.resize(std::size_t(mNumFrames), 0);
        long long total = 0;
        // Any entry of zero or less takes mFrameDelay. The sum is added in 64 bits and capped at
        // the largest int.
        for (int& d : mPerFrameDelay) {
            if (d <= 0) d = mFrameDelay;
            total += d;
        }
        mTotalAnimTime = total > 0x7FFFFFFF ? 0x7FFFFFFF : int(total);
    } else {
        // With no per-frame delays, one cycle is frames times delay: 6 frames at 100 give 600.
        long long total = (long long)mNumFrames * mFrameDelay;
        mTotalAnimTime = total > 0x7FFFFFFF ? 0x7FFFFFFF : int(total);
    }

    if (!mFrameMap.empty()) mFrameMap.resize(std::size_t(mNumFrames), 0);
}

// Subtracts each frame's delay until the remainder goes negative. With delays 100 and 200 at time
// 150, 50 is left after frame 0 and -150 after frame 1, so the result is frame 1. Times past the
// total give the last frame.
int CelAnimation::GetFrameAtTime(int time) const {
    int left = time;
    for (int i = 0; i < mNumFrames; ++i) {
        int delay = i < int(mPerFrameDelay.size()) ? mPerFrameDelay[std::size_t(i)] : mFrameDelay;
        left -= delay;
        if (left < 0) return i;
    }
    return mNumFrames > 0 ? mNumFrames - 1 : 0;
}

int CelAnimation::GetCel(int time) const {
    if (time < 0) time = 0;
    const int count = mNumFrames > 0 ? mNumFrames : 1;
    // A one-shot animation stays on its final cel once the cycle has run: the last map entry, or
    // the last frame.
    if (mType == CelAnimationOnce && time >= mTotalAnimTime) {
        return mFrameMap.empty() ? count - 1 : mFrameMap.back();
    }
    const int total = mTotalAnimTime > 0 ? mTotalAnimTime : 1;
    // Wraps the time into one cycle. With uniform delay 100, 6 frames and total 600, time 850
    // becomes 250, which is frame 2.
    const int c = time % total;
    int frame;
    if (!mPerFrameDelay.empty()) {
        frame = GetFrameAtTime(c);
    } else {
        const int delay = mFrameDelay > 0 ? mFrameDelay : 1;
        frame = (c / delay) % count;
    }
    // A frame beyond the map's end shows cel 0.
    if (!mFrameMap.empty()) return frame < int(mFrameMap.size()) ? mFrameMap[std::size_t(frame)] : 0;
    return frame;
}
