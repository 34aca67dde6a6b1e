#pragma once
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace audiotest {

// A fresh folder that is the working directory while the object lives, as
// the game folder is for the program.
class TempFolder {
public:
    TempFolder() {
        char here[PATH_MAX];
        old_ = getcwd(here, sizeof here) ? here : ".";
        char name[] = "/tmp/brisk-sound-XXXXXX";
        path_ = mkdtemp(name);
        if (chdir(path_.c_str()) != 0) std::abort();
    }
    ~TempFolder() {
        if (chdir(old_.c_str()) != 0) std::abort();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string old_;
    std::string path_;
};

}  // namespace audiotest
