#include "platform/MessageBox.h"

#include "platform/CodePage.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

struct Sinks {
    std::mutex mutex;
    MessageBoxSink sink;
    MessageBoxSink graphical;
};

// Never destroyed: a box may be shown from a thread while the process exits.
Sinks& TheSinks() {
    static Sinks* sinks = new Sinks;
    return *sinks;
}

}  // namespace

BoxAnswer DefaultAnswer(BoxButtons buttons) {
    switch (buttons) {
    case BoxButtons::Ok:
    case BoxButtons::OkCancel: return BoxAnswer::Ok;
    case BoxButtons::YesNo:
    case BoxButtons::YesNoCancel: return BoxAnswer::Yes;
    }
    return BoxAnswer::Ok;
}

BoxAnswer ShowMessageBox(const BoxRequest& request) {
    MessageBoxSink sink;
    {
        // Copied under the lock and called outside it, so that a sink may
        // itself show boxes or swap sinks.
        Sinks& s = TheSinks();
        std::lock_guard<std::mutex> lock(s.mutex);
        sink = s.sink ? s.sink : s.graphical;
    }
    return sink ? sink(request) : PrintMessageBox(request);
}

BoxAnswer PrintMessageBox(const BoxRequest& request) {
    std::string text = request.text;
    for (size_t p; (p = text.find("\r\n")) != std::string::npos;) text.erase(p, 1);
    std::string line = GameTextToUtf8(request.caption) + ": " + GameTextToUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return DefaultAnswer(request.buttons);
}

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink) {
    Sinks& s = TheSinks();
    std::lock_guard<std::mutex> lock(s.mutex);
    MessageBoxSink old = std::move(s.sink);
    s.sink = std::move(sink);
    return old;
}

void SetGraphicalMessageBox(MessageBoxSink shower) {
    Sinks& s = TheSinks();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.graphical = std::move(shower);
}

}  // namespace platform
