#include "engine/app/DeferredMessages.h"

#include "platform/WindowMessages.h"

namespace Brisk {

bool DeferredMessages::Queue(const DeferredMessage& message) {
    // A refused message leaves nothing to take back: the last one queued
    // before it belongs to someone else.
    mLastQueuedSerial = 0;
    if (!mEntries.empty()) {
        const DeferredMessage& last = mEntries.back().message;
        // After a waiting close nothing else matters: the program is ending.
        if (last.message == platform::msg::kClose) return false;
        // Timers only say that time has passed; one waiting timer says it all.
        if (message.message == platform::msg::kTimer && last.message == platform::msg::kTimer) return false;
    }
    mLastQueuedSerial = mNextSerial++;
    mEntries.push_back(Entry{message, mLastQueuedSerial});
    return true;
}

bool DeferredMessages::RemoveLastQueued() {
    if (mEntries.empty() || mLastQueuedSerial == 0 || mEntries.back().serial != mLastQueuedSerial) return false;
    mEntries.pop_back();
    mLastQueuedSerial = 0;
    return true;
}

void DeferredMessages::push_back(const DeferredMessage& message) {
    mEntries.push_back(Entry{message, mNextSerial++});
}

bool DeferredMessages::TakeFront(DeferredMessage& message) {
    if (mEntries.empty()) return false;
    message = mEntries.front().message;
    mEntries.pop_front();
    return true;
}

}  // namespace Brisk
