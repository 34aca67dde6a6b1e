#pragma once
// Test support: a fresh, empty folder of its own under the system's temporary
// folder, removed with everything in it when the object goes. Every object
// gets a new folder, so tests running side by side never share one.
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

class TestTempFolder {
public:
    // `prefix` starts the folder's name ("loader_test_" gives
    // "/tmp/loader_test_a1B2c3"), so that a folder left by a killed test
    // tells where it came from.
    explicit TestTempFolder(const std::string& prefix) {
        const std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data()))
            throw std::runtime_error("cannot make a folder " + pattern + ": " + std::strerror(errno));
        path_ = name.data();
    }
    ~TestTempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TestTempFolder(const TestTempFolder&) = delete;
    TestTempFolder& operator=(const TestTempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Writes `bytes` to the file `name` (folders below this one are made as
    // needed, an existing file is replaced) and returns the file's path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path p = path_ / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
        return p.string();
    }

private:
    std::filesystem::path path_;
};

}  // namespace platform
