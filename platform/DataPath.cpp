#include "platform/DataPath.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace platform {
namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Finds an entry of `folder` whose name equals `name` but for case.
bool FindNoCase(const std::string& folder, const std::string& name, std::string& found) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    bool ok = false;
    while (dirent* e = ::readdir(dir)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(dir);
    return ok;
}

}  // namespace

std::string FilePath(const std::string& dataPath) {
    std::string path = dataPath;
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.empty() || Exists(path)) return path;

    // Rebuild component by component, matching case where the exact name is missing.
    std::string result;
    size_t pos = 0;
    if (path[0] == '/') {
        result = "/";
        pos = 1;
    }
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        size_t end = slash == std::string::npos ? path.size() : slash;
        std::string comp = path.substr(pos, end - pos);
        if (!comp.empty()) {
            std::string candidate = result + comp;
            if (comp != "." && comp != ".." && !Exists(candidate)) {
                std::string folder = result.empty() ? std::string() : result;
                std::string match;
                if (FindNoCase(folder, comp, match)) {
                    candidate = result + match;
                } else {
                    // Nothing further can match: keep the rest as written.
                    return result + path.substr(pos);
                }
            }
            result = candidate;
        }
        if (slash == std::string::npos) break;
        result += '/';
        pos = slash + 1;
    }
    return result;
}

FILE* OpenFile(const std::string& dataPath, const char* mode) {
    return std::fopen(FilePath(dataPath).c_str(), mode);
}

bool ReadWholeFile(const std::string& dataPath, std::string& out) {
    out.clear();
    FILE* file = OpenFile(dataPath, "rb");
    if (!file) return false;
    char buffer[16384];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    if (!ok) out.clear();
    return ok;
}

bool PathExists(const std::string& dataPath) { return Exists(FilePath(dataPath)); }

}  // namespace platform
