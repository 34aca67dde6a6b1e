#pragma once
// A window system for tests: a desktop and work area of a chosen size, a
// frame of chosen extents, messages the test queues, and the calls of
// interest handed to `onCall` as short texts ("CreateFramed 800x600",
// "CreateFullScreen 800x600", "Show", "Hide", "Minimize", "Capture", "ReleaseCapture",
// "RestoreAndRaise", "Clipboard <text>", "DestroyWindows").
#include <deque>
#include <functional>
#include <string>

#include "platform/WindowMessages.h"

namespace platform {

class FakeWindowSystem : public WindowSystem {
public:
    std::function<void(const std::string&)> onCall;
    // Runs at every look for a message, before the queue is read (the test
    // may queue messages or change the world from it).
    std::function<void()> onPoll;
    int polls = 0;

    int desktopW = 1280, desktopH = 1024;
    int workL = 0, workT = 0, workR = 1280, workB = 994;
    int frameL = 3, frameT = 22, frameR = 3, frameB = 3;
    bool createWorks = true;
    bool hasMain = false, shownNormally = true, framed = true;
    int clientX = 0, clientY = 0, clientW = 0, clientH = 0;
    bool pointerInside = true;
    int pointerX = 0, pointerY = 0;
    bool captured = false;
    std::string title;
    std::string clipboard;
    CursorShape cursor = CursorShape::Arrow;
    std::deque<WindowMessage> messages;
    uint32_t timerId = 0, timerInterval = 0;

    bool CreateInvisibleWindow(const std::string& text) override {
        title = text;
        Note("CreateInvisibleWindow");
        return true;
    }
    void DesktopSize(int& w, int& h) const override {
        w = desktopW;
        h = desktopH;
    }
    void WorkArea(int& l, int& t, int& r, int& b) const override {
        l = workL;
        t = workT;
        r = workR;
        b = workB;
    }
    bool CreateMainWindow(const std::string&, bool isFramed, int w, int h, int x, int y) override {
        Note(std::string(isFramed ? "CreateFramed " : "CreateFullScreen ") + std::to_string(w) + "x" +
             std::to_string(h));
        if (!createWorks) return false;
        hasMain = true;
        framed = isFramed;
        clientX = x;
        clientY = y;
        clientW = w;
        clientH = h;
        return true;
    }
    void FrameExtents(int& l, int& t, int& r, int& b) const override {
        l = frameL;
        t = frameT;
        r = frameR;
        b = frameB;
    }
    void DestroyMainWindow() override { hasMain = false; }
    void DestroyWindows() override {
        hasMain = false;
        Note("DestroyWindows");
    }
    bool HasMainWindow() const override { return hasMain; }
    void ShowMainWindow(bool) override { Note("Show"); }
    void HideMainWindow() override { Note("Hide"); }
    void MinimizeMainWindow() override { Note("Minimize"); }
    void RestoreAndRaise() override { Note("RestoreAndRaise"); }
    bool NormalPosition(int& x, int& y) const override {
        x = clientX;
        y = clientY;
        return shownNormally;
    }
    void MoveMainWindow(int x, int y) override {
        clientX = x;
        clientY = y;
    }
    void StartTimer(uint32_t id, uint32_t interval) override {
        timerId = id;
        timerInterval = interval;
    }
    bool NextMessage(WindowMessage& m) override {
        ++polls;
        if (onPoll) onPoll();
        if (messages.empty()) return false;
        m = messages.front();
        messages.pop_front();
        return true;
    }
    bool PointerInClient(int& x, int& y) const override {
        x = pointerX;
        y = pointerY;
        return pointerInside;
    }
    void CaptureMouse(bool on) override {
        captured = on;
        Note(on ? "Capture" : "ReleaseCapture");
    }
    void SetCursor(CursorShape shape) override { cursor = shape; }
    void SetClipboardText(const std::string& text) override {
        clipboard = text;
        Note("Clipboard " + text);
    }

private:
    void Note(const std::string& call) {
        if (onCall) onCall(call);
    }
};

}  // namespace platform
