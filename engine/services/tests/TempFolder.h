#pragma once
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/TestTempFolder.h"

namespace audiotest {

// A fresh folder that is the working directory while the object lives, as
// the game folder is for the program.
class TempFolder {
public:
    TempFolder() : folder_("brisk-sound-"), path_(folder_.Path().string()) {
        char here[PATH_MAX];
        old_ = getcwd(here, sizeof here) ? here : ".";
        if (chdir(path_.c_str()) != 0) std::abort();
    }
    // Back to the old working directory before the folder goes.
    ~TempFolder() {
        if (chdir(old_.c_str()) != 0) std::abort();
    }
    const std::string& Path() const { return path_; }

private:
    platform::TestTempFolder folder_;
    std::string path_;
    std::string old_;
};

}  // namespace audiotest
