#include "platform/testing/MessageBoxRecorder.h"

namespace platform {

MessageBoxRecorder::MessageBoxRecorder() { Install(); }

MessageBoxRecorder::MessageBoxRecorder(BoxAnswer answer) {
    mShared->fixed = true;
    mShared->answer = answer;
    Install();
}

void MessageBoxRecorder::Install() {
    // The sink holds the shared record, so a box shown by another thread while
    // the recorder goes away still finds it alive.
    std::shared_ptr<Shared> shared = mShared;
    mPrevious = SetMessageBoxSink([shared](const BoxRequest& request) {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->boxes.push_back(request);
        return shared->fixed ? shared->answer : DefaultAnswer(request.buttons);
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxSink(std::move(mPrevious)); }

std::vector<BoxRequest> MessageBoxRecorder::Boxes() const {
    std::lock_guard<std::mutex> lock(mShared->mutex);
    return mShared->boxes;
}

size_t MessageBoxRecorder::Count() const {
    std::lock_guard<std::mutex> lock(mShared->mutex);
    return mShared->boxes.size();
}

}  // namespace platform
