#include "platform/MessageBox.h"

#include <cstdint>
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

// True when `s` is well-formed UTF-8.
bool IsUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t follow;
        if (c < 0x80) follow = 0;
        else if (c >= 0xC2 && c <= 0xDF) follow = 1;
        else if ((c & 0xF0) == 0xE0) follow = 2;
        else if (c >= 0xF0 && c <= 0xF4) follow = 3;
        else return false;
        if (i + follow >= s.size() && follow > 0) return false;
        for (size_t k = 1; k <= follow; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += follow + 1;
    }
    return true;
}

// Game texts are Windows-1252; the terminal expects UTF-8.
std::string ToTerminal(const std::string& s) {
    if (IsUtf8(s)) return s;
    static const uint16_t k80[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        unsigned cp = c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : c;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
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
    if (sink) return sink(request);

    std::string text = request.text;
    for (size_t p; (p = text.find("\r\n")) != std::string::npos;) text.erase(p, 1);
    std::string line = ToTerminal(request.caption) + ": " + ToTerminal(text) + "\n";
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
