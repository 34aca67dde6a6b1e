#include "platform/testing/FakeDisplay.h"

namespace platform {

FakeDisplay::FakeDisplay() : SurfaceDisplay(nullptr) {}

void FakeDisplay::Fail(const std::string& step, uint32_t code, int nth, int times) {
    std::lock_guard<std::mutex> guard(mCallLock);
    mFailures[step] = Failure{code, nth, times};
}

int FakeDisplay::Count(const std::string& step) const {
    int n = 0;
    for (const std::string& c : calls) n += (c == step);
    return n;
}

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

#define FAKE_STEP(name)                               \
    if (const uint32_t failure = Step(name)) return failure

uint32_t FakeDisplay::CreateEx() {
    FAKE_STEP("CreateEx");
    return SurfaceDisplay::CreateEx();
}
uint32_t FakeDisplay::QueryBaseInterface() {
    FAKE_STEP("QueryBaseInterface");
    return SurfaceDisplay::QueryBaseInterface();
}
uint32_t FakeDisplay::CreatePlain() {
    FAKE_STEP("CreatePlain");
    return SurfaceDisplay::CreatePlain();
}
void FakeDisplay::Release() {
    Step("Release");
    SurfaceDisplay::Release();
}
uint32_t FakeDisplay::SetNormalMode() {
    FAKE_STEP("SetNormalMode");
    return SurfaceDisplay::SetNormalMode();
}
uint32_t FakeDisplay::SetExclusiveMode() {
    FAKE_STEP("SetExclusiveMode");
    return SurfaceDisplay::SetExclusiveMode();
}
uint32_t FakeDisplay::SetDisplayMode(int width, int height, int bits) {
    FAKE_STEP("SetDisplayMode");
    return SurfaceDisplay::SetDisplayMode(width, height, bits);
}
uint32_t FakeDisplay::CreateSurface(const SurfaceRequest& request, SurfacePtr& out) {
    out.reset();
    FAKE_STEP(request.kind == SurfaceKind::Primary ? "CreatePrimary" : "CreateOffscreen");
    return SurfaceDisplay::CreateSurface(request, out);
}
uint32_t FakeDisplay::GetBackBuffer(SurfacePtr& out) {
    out.reset();
    FAKE_STEP("GetBackBuffer");
    return SurfaceDisplay::GetBackBuffer(out);
}
uint32_t FakeDisplay::CreateClipper() {
    FAKE_STEP("CreateClipper");
    return SurfaceDisplay::CreateClipper();
}
uint32_t FakeDisplay::BindClipper() {
    FAKE_STEP("BindClipper");
    return SurfaceDisplay::BindClipper();
}
uint32_t FakeDisplay::AttachClipper() {
    FAKE_STEP("AttachClipper");
    return SurfaceDisplay::AttachClipper();
}
uint32_t FakeDisplay::Flip() {
    FAKE_STEP("Flip");
    return SurfaceDisplay::Flip();
}
uint32_t FakeDisplay::ShowPrimary() {
    FAKE_STEP("ShowPrimary");
    SurfacePtr primary = Primary();
    if (!primary) return DisplayCodes::kSurfaceLost;
    const uint8_t* p = primary->Pixels();
    if (keepFrames) shownFrames.emplace_back(p, p + size_t(primary->Pitch()) * size_t(primary->Height()));
    if (onShow) onShow();
    return DisplayCodes::kOk;
}
uint32_t FakeDisplay::MonitorFrequency(int& hz) {
    hz = 0;
    FAKE_STEP("MonitorFrequency");
    if (!frequencyKnown) return DisplayCodes::kUnsupported;
    hz = desktop.refreshRate;
    return DisplayCodes::kOk;
}

#undef FAKE_STEP

}  // namespace platform
