#pragma once
// The deferred input queue: window messages wait here until the main loop
// takes them, one per pass, so that input is handled between updates and a
// demo recording can replay it at the same place.
#include <cstddef>
#include <cstdint>
#include <deque>

namespace Brisk {

// A window message as the deferred input queue keeps it (codes of the message
// model that the window layer translates system events into).
enum class AppWindow { Main, Invisible };
struct DeferredMessage {
    AppWindow window = AppWindow::Main;
    uint32_t message = 0;
    uint32_t param1 = 0;
    uint32_t param2 = 0;
};
constexpr uint32_t kMessageClose = 0x0010;

class DeferredMessages {
public:
    // Appends a message from the window procedure, with the queue's rules:
    // nothing is queued behind a close that still waits at the back, and a
    // timer directly behind another waiting timer is dropped. Returns whether
    // the message was appended.
    bool Queue(const DeferredMessage& message);
    // Takes back the message that the last successful Queue appended, when it
    // is still the last one; false (and nothing removed) otherwise.
    bool RemoveLastQueued();

    // Appends without the rules (replayed demo input).
    void push_back(const DeferredMessage& message);
    bool empty() const { return mEntries.empty(); }
    size_t size() const { return mEntries.size(); }
    const DeferredMessage& front() const { return mEntries.front().message; }
    const DeferredMessage& back() const { return mEntries.back().message; }
    const DeferredMessage& at(size_t index) const { return mEntries.at(index).message; }
    void pop_front() { mEntries.pop_front(); }
    void clear() { mEntries.clear(); }
    // Takes the front message; false when the queue is empty.
    bool TakeFront(DeferredMessage& message);

private:
    struct Entry {
        DeferredMessage message;
        uint64_t serial;
    };
    std::deque<Entry> mEntries;
    uint64_t mNextSerial = 1;
    uint64_t mLastQueuedSerial = 0;
};

}  // namespace Brisk
