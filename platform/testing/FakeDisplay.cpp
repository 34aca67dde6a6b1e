/*
 * Each overridden step first goes through Step, which hands the name to onCall, records it in
 * calls under mCallLock, and looks it up in the table that Fail fills. A nonzero code from Step is
 * returned at once, so SurfaceDisplay never sees that call. Otherwise the base class does the real
 * work. Present is the exception: it never calls the base and copies the primary's pixels into
 * shownFrames instead. Close is recorded but cannot fail.
 */
#include "platform/testing/FakeDisplay.h"

namespace platform {

FakeDisplay::FakeDisplay() : SurfaceDisplay(nullptr) {}

// Replaces any earlier failure set for the same step, and nth becomes the countdown:
// Fail("Present", c, 3) lets two Present calls through (countdown 3 to 2, then 2 to 1) and fails
// the third.
void FakeDisplay::Fail(const std::string& step, uint32_t code, int nth, int times) {
    std::lock_guard<std::mutex> guard(mCallLock);
    mFailures[step] = Failure{code, nth, times};
}

int FakeDisplay::Count(const std::string& step) const {
    int n = 0;
    for (const std::string& c : calls) n += (c == step);
    return n;
}

// onCall runs before the lock is taken, so a callback may call Fail. An nth of 1 or less fails the
// next call. With times 2 the step fails twice and its entry is then erased. With times 0 the
// entry stays and keeps failing until Heal removes it.
uint32_t FakeDisplay::Step(const std::string& step) {
    if (onCall) onCall(step);
    std::lock_guard<std::mutex> guard(mCallLock);
    calls.push_back(step);
    auto it = mFailures.find(step);
    if (it == mFailures.end()) return 0;
    if (it->second.countdown > 1) {
        --it->second.countdown;
        return 0;
    }
    const uint32_t code = it->second.code;
    if (it->second.times > 0 && --it->second.times == 0) mFailures.erase(it);
    return code;
}

// Returns the injected code from the enclosing method before its base call, so an injected failure
// leaves the SurfaceDisplay state unchanged.
#define FAKE_STEP(name)                               \
    if (const uint32_t failure = Step(name)) return failure

uint32_t FakeDisplay::Open() {
    FAKE_STEP("Open");
    return SurfaceDisplay::Open();
}
uint32_t FakeDisplay::CheckOpen() {
    FAKE_STEP("CheckOpen");
    return SurfaceDisplay::CheckOpen();
}
uint32_t FakeDisplay::OpenBasic() {
    FAKE_STEP("OpenBasic");
    return SurfaceDisplay::OpenBasic();
}
void FakeDisplay::Close() {
    Step("Close");
    SurfaceDisplay::Close();
}
uint32_t FakeDisplay::SetWindowedMode() {
    FAKE_STEP("SetWindowedMode");
    return SurfaceDisplay::SetWindowedMode();
}
uint32_t FakeDisplay::TakeFullScreen() {
    FAKE_STEP("TakeFullScreen");
    return SurfaceDisplay::TakeFullScreen();
}
uint32_t FakeDisplay::SetMode(int width, int height, int bits) {
    FAKE_STEP("SetMode");
    return SurfaceDisplay::SetMode(width, height, bits);
}
// out is emptied first, so a caller sees no surface when an injected failure returns early. The
// step name depends on the request kind, so primary and offscreen creation can be failed
// separately.
uint32_t FakeDisplay::CreateSurface(const SurfaceRequest& request, SurfacePtr& out) {
    out.reset();
    FAKE_STEP(request.kind == SurfaceKind::Primary ? "CreatePrimary" : "CreateOffscreen");
    return SurfaceDisplay::CreateSurface(request, out);
}
uint32_t FakeDisplay::BackBuffer(SurfacePtr& out) {
    out.reset();
    FAKE_STEP("BackBuffer");
    return SurfaceDisplay::BackBuffer(out);
}
uint32_t FakeDisplay::MakeClip() {
    FAKE_STEP("MakeClip");
    return SurfaceDisplay::MakeClip();
}
uint32_t FakeDisplay::ClipToWindow() {
    FAKE_STEP("ClipToWindow");
    return SurfaceDisplay::ClipToWindow();
}
uint32_t FakeDisplay::ClipPrimary() {
    FAKE_STEP("ClipPrimary");
    return SurfaceDisplay::ClipPrimary();
}
uint32_t FakeDisplay::SwapAndPresent() {
    FAKE_STEP("SwapAndPresent");
    return SurfaceDisplay::SwapAndPresent();
}
// With no primary this returns kSurfaceLost, keeps no frame and calls no onShow. Each kept frame
// is pitch × height bytes, e.g. pitch 3200 and height 600 give 1,920,000 bytes.
uint32_t FakeDisplay::Present() {
    FAKE_STEP("Present");
    SurfacePtr primary = Primary();
    if (!primary) return DisplayCodes::kSurfaceLost;
    const uint8_t* p = primary->Pixels();
    if (keepFrames) shownFrames.emplace_back(p, p + size_t(primary->Pitch()) * size_t(primary->Height()));
    if (onShow) onShow();
    return DisplayCodes::kOk;
}
// hz is zeroed before the step, so an injected failure or an unknown frequency leaves it 0.
// Otherwise it reports the configured desktop's refresh rate.
uint32_t FakeDisplay::RefreshRate(int& hz) {
    hz = 0;
    FAKE_STEP("RefreshRate");
    if (!frequencyKnown) return DisplayCodes::kUnsupported;
    hz = desktop.refreshRate;
    return DisplayCodes::kOk;
}

#undef FAKE_STEP

}  // namespace platform
