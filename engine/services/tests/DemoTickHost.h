#pragma once
// Test support: the application as a demo sees it, reduced to an update
// count the test sets; replayed input is ignored, playback failures are kept.
#include <string>
#include <vector>

#include "engine/app/tests/QuietDemoHost.h"

namespace demotest {

struct TickHost : QuietDemoHost {
    std::vector<std::string> failures;
    void PlaybackFailed(const std::string& message) override { failures.push_back(message); }
};

}  // namespace demotest
