// libFuzzer target: the demo loader and playback on arbitrary file bytes.
// A file is either refused with one of the loader's messages, or it plays to
// its end without leaving the recording: every record the loader accepted
// can be replayed, each consumer record taken when it is due.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/app/Demo.h"
#include "engine/app/tests/QuietDemoHost.h"

namespace {

struct QuietHost : demotest::QuietDemoHost {
    bool closed = false;
    bool ShuttingDown() const override { return closed; }
    void PlayDisplay(bool, int rate) override {
        if (rate <= 0) __builtin_trap();
    }
    void PlaybackFailed(const std::string&) override { __builtin_trap(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    QuietHost host;
    Brisk::Demo demo(host);
    demo.SetProductVersion("fuzz");
    demo.SetPlaying(true);
    std::string error;
    if (!demo.LoadDemoBytes(bytes, error)) {
        if (error != "Invalid demo file." && error.rfind("This demo file appears to be for '", 0) != 0)
            __builtin_trap();
        return 0;
    }
    // Each pass either plays or takes a record, or moves to the next record's
    // update count: at most two passes per record.
    size_t passes = 0;
    for (int64_t next = demo.NextRecordTick(); next >= 0; next = demo.NextRecordTick()) {
        if (++passes > 2 * size + 4) __builtin_trap();
        host.count = int(next);
        demo.PlayDemoInput();
        if (demo.NextRecordTick() != next) continue;
        // A record waits for its consumer: ask for it as the program would.
        const int type = demo.NextRecord()->type;
        Brisk::Buffer buffer;
        platform::SettingsStore::Value value;
        int code = 0;
        std::string content;
        switch (type) {
        case Brisk::kDemoSettingRead: demo.PlaySettingRead(value); break;
        case Brisk::kDemoSettingWrite: demo.PlaySettingWrite(); break;
        case Brisk::kDemoFileRead: demo.ReadFileToBuffer("fuzz", buffer, false); break;
        case Brisk::kDemoBuffer: demo.RecordOrReplayBuffer(buffer); break;
        case Brisk::kDemoHttpResult:
            if (!demo.PlayHttpResult(demo.NextRecord()->a, code, content)) __builtin_trap();
            break;
        default: __builtin_trap();  // an input record that was due and not played
        }
    }
    return 0;
}
