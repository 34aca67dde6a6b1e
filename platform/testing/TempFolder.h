#pragma once
// Test support: a fresh, empty folder of its own under the system's temporary
// folder, removed with everything in it when the object goes. Every object
// gets a new folder, so tests running side by side never share one.
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

class TempFolder {
public:
    // Makes the folder the working directory while the object lives, as the
    // game folder is for the program.
    static constexpr bool kEnter = true;

    // `prefix` starts the folder's name ("loader_test_" gives
    // "/tmp/loader_test_a1B2c3"), so that a folder left by a killed test
    // tells where it came from.
    explicit TempFolder(const std::string& prefix = "brisk-test-", bool enter = false) {
        const std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data()))
            throw std::runtime_error("cannot make a folder " + pattern + ": " + std::strerror(errno));
        mPath = name.data();
        if (enter) {
            char here[PATH_MAX];
            mPrevious = getcwd(here, sizeof here) ? here : ".";
            if (chdir(mPath.c_str()) != 0) std::abort();
        }
    }
    // Back to the old working directory before the folder goes.
    ~TempFolder() {
        if (!mPrevious.empty() && chdir(mPrevious.c_str()) != 0) std::abort();
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return mPath; }
    // The folder's path as text, for building file names.
    std::string Text() const { return mPath.string(); }

    // Writes `bytes` to the file `name` (folders below this one are made as
    // needed, an existing file is replaced) and returns the file's path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path p = mPath / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
        return p.string();
    }

private:
    std::filesystem::path mPath;
    std::string mPrevious;
};

}  // namespace platform
