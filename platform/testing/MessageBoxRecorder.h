#pragma once
#include "platform/MessageBox.h"

#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// For tests: while it lives, message boxes are recorded instead of shown and
// answered with a fixed answer (or each box's default answer). The sink that
// was installed before comes back when it goes. Thread-safe.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    explicit MessageBoxRecorder(BoxAnswer answer);
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<BoxRequest> Boxes() const;
    size_t Count() const;

private:
    struct Shared {
        std::mutex mutex;
        std::vector<BoxRequest> boxes;
        bool fixed = false;
        BoxAnswer answer = BoxAnswer::Ok;
    };
    void Install();

    std::shared_ptr<Shared> mShared = std::make_shared<Shared>();
    MessageBoxSink mPrevious;
};

}  // namespace platform
