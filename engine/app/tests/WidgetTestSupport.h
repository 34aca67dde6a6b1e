#pragma once
// Recording widgets, a recording application host and a small screen image
// for the widget tree tests.
#include <functional>
#include <string>
#include <vector>

#include "engine/app/Widget.h"
#include "engine/app/WidgetManager.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"

namespace widgettest {

using Brisk::Graphics;
using Brisk::Widget;
using Brisk::WidgetManager;

// One ordered log shared by every fake of a test.
struct Log {
    std::vector<std::string> events;
    void Add(const std::string& e) { events.push_back(e); }
    void Clear() { events.clear(); }
    // The events that start with `prefix`, in order.
    std::vector<std::string> With(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
        return out;
    }
    int Count(const std::string& e) const {
        int n = 0;
        for (auto& x : events) n += x == e;
        return n;
    }
};

// A widget that writes every hook it receives into the log as
// "<name>.<hook>[ args]" and can run a test action inside some hooks.
class FakeWidget : public Widget {
public:
    FakeWidget(const std::string& name, Log* log, int x = 0, int y = 0, int w = 0, int h = 0)
        : name(name), log(log) {
        mX = x;
        mY = y;
        mWidth = w;
        mHeight = h;
    }

    std::string name;
    Log* log;
    bool focusable = false;
    uint32_t fill = 0;  // colour Paint fills the bounds with (0: none)
    bool logMoves = true;
    std::function<void()> onTick, onFraction, onRelease, onPress, onLeave, onFocusLost, onPaint;
    std::function<bool(int, int)> hits;
    // Context state seen by the last Paint.
    bool sawQuickScaling = false;
    bool sawSmoothSampling = false;
    Brisk::Rect sawClip;

    void Add(const std::string& hook) { log->Add(name + "." + hook); }
    static std::string XY(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

    void Tick() override {
        Widget::Tick();
        Add("tick");
        if (onTick) onTick();
    }
    void TickFraction(float ticks) override {
        Add("fraction " + std::to_string(int(ticks * 100)));
        if (onFraction) onFraction();
    }
    void Paint(Graphics* g) override {
        Add("paint");
        sawQuickScaling = g->GetQuickScaling();
        sawSmoothSampling = g->GetSmoothSampling();
        sawClip = g->GetClipRect();
        if (fill) {
            g->SetColor(Brisk::Color(fill));
            // Deliberately larger than the widget: the clip must cut it.
            g->FillRect(-100, -100, mWidth + 200, mHeight + 200);
        }
        if (onPaint) onPaint();
    }
    bool AcceptsFocus() override { return focusable; }
    void OnFocusGained() override {
        Widget::OnFocusGained();
        Add("focus");
    }
    void OnFocusLost() override {
        Widget::OnFocusLost();
        Add("unfocus");
        if (onFocusLost) onFocusLost();
    }
    void OnChar(char c) override { Add("char " + std::to_string(int(c))); }
    void OnKeyPressed(int key) override { Add("keydown " + std::to_string(key)); }
    void OnKeyReleased(int key) override { Add("keyup " + std::to_string(key)); }
    void OnPointerEnter() override { Add("enter"); }
    void OnPointerLeave() override {
        Add("leave");
        if (onLeave) onLeave();
    }
    void OnPointerMove(int x, int y) override {
        if (logMoves) Add("move " + XY(x, y));
    }
    void OnPress(int x, int y, int code) override {
        Add("press " + XY(x, y) + " " + std::to_string(code));
        Widget::OnPress(x, y, code);
        if (onPress) onPress();
    }
    void OnRelease(int x, int y, int code) override {
        Add("release " + XY(x, y) + " " + std::to_string(code));
        Widget::OnRelease(x, y, code);
        if (onRelease) onRelease();
    }
    void OnPointerDrag(int x, int y) override { Add("drag " + XY(x, y)); }
    void OnWheel(int delta) override { Add("wheel " + std::to_string(delta)); }
    bool HitsPoint(int x, int y) override { return hits ? hits(x, y) : true; }
};

// Stands in for the application object.
struct FakeHost : Brisk::WidgetManagerHost {
    std::vector<int> cursorKinds;
    bool threeD = false;
    bool lockResult = true;
    int locks = 0;
    int unlocks = 0;
    void SetCursorKind(int kind) override { cursorKinds.push_back(kind); }
    bool Is3DMode() const override { return threeD; }
    bool LockScreenImage(Brisk::Image*) override {
        ++locks;
        return lockResult;
    }
    void UnlockScreenImage(Brisk::Image*) override { ++unlocks; }
};

// An opaque black memory image.
inline void MakeBlank(Brisk::MemoryImage& img, int w, int h) {
    std::vector<uint32_t> bits(size_t(w) * size_t(h), 0xFF000000u);
    img.SetBits(bits.data(), w, h);
}

// The image as rows of letters: '.' black, 'R' red, 'G' green, 'B' blue,
// 'W' white, 'f' and 'g' the light (212) and dark (132) greys of the engine
// button's bevel, '?' other.
inline std::vector<std::string> Picture(Brisk::MemoryImage& img) {
    std::vector<std::string> rows;
    const uint32_t* px = img.PixelData();
    for (int y = 0; y < img.mHeight; ++y) {
        std::string row;
        for (int x = 0; x < img.mWidth; ++x) {
            switch (px[y * img.mWidth + x]) {
                case 0xFF000000u: row += '.'; break;
                case 0xFFFF0000u: row += 'R'; break;
                case 0xFF00FF00u: row += 'G'; break;
                case 0xFF0000FFu: row += 'B'; break;
                case 0xFFFFFFFFu: row += 'W'; break;
                case 0xFFD4D4D4u: row += 'f'; break;
                case 0xFF848484u: row += 'g'; break;
                default: row += '?';
            }
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace widgettest
