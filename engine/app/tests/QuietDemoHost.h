#pragma once
// Test support: the application as a demo sees it, reduced to an update
// count the test sets. Replayed input and messages go nowhere; a test or a
// fuzz target overrides what it wants to watch.
#include <string>

#include "engine/app/Demo.h"

namespace demotest {

struct QuietDemoHost : Brisk::DemoHost {
    int count = 0;
    int UpdateCount() const override { return count; }
    bool ShuttingDown() const override { return false; }
    void PointerMoved(int, int) override {}
    void PointerPressed(int, int, int) override {}
    void PointerReleased(int, int, int) override {}
    void PointerLeftWindow(int, int) override {}
    void PointerWheel(int) override {}
    void KeyPressed(int) override {}
    void KeyReleased(int) override {}
    void CharTyped(char) override {}
    void PlayActivation(bool) override {}
    void PlayMinimized(bool) override {}
    void PlayClose() override {}
    void PlayPointerInside(bool) override {}
    void PlayDisplay(bool, int) override {}
    void PlaybackFailed(const std::string&) override {}
    void DemoWarning(const std::string&) override {}
};

}  // namespace demotest
