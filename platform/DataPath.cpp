#include "platform/DataPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// Folders a look-up may read while it searches among case twins: enough for
// any real path, and a bound for a tree full of them.
constexpr int kFolderReadBudget = 64;

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& base, const std::string& name) {
    if (base.empty()) return name;
    if (base.back() == '/') return base + name;
    return base + "/" + name;
}

// The other entries of `folder` whose names equal `name` but for case, in
// byte order, so that the choice never depends on the order in which the file
// system lists its entries.
std::vector<std::string> Twins(const std::string& folder, const std::string& name, int& budget) {
    std::vector<std::string> found;
    if (name == "." || name == ".." || budget <= 0) return found;
    --budget;
    if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
        while (const dirent* e = ::readdir(dir))
            if (::strcasecmp(e->d_name, name.c_str()) == 0 && name != e->d_name) found.push_back(e->d_name);
        ::closedir(dir);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Resolves parts[index...] below `base`: true when some choice among the
// spellings of every component names an existing entry. The name as written
// is tried first, then its twins; so a folder whose exact name exists does
// not hide a twin that holds the file.
bool Resolve(const std::string& base, const std::vector<std::string>& parts, size_t index, std::string& out,
             int& budget) {
    if (index == parts.size()) {
        out = base;
        return true;
    }
    const std::string& name = parts[index];
    const std::string exact = Join(base, name);
    if (Exists(exact) && Resolve(exact, parts, index + 1, out, budget)) return true;
    for (const std::string& twin : Twins(base, name, budget))
        if (Resolve(Join(base, twin), parts, index + 1, out, budget)) return true;
    return false;
}

}  // namespace

std::string FilePath(const std::string& dataPath) {
    if (dataPath.find('\0') != std::string::npos) return std::string();
    std::string path = dataPath;
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.empty() || Exists(path)) return path;

    std::string root = path[0] == '/' ? "/" : "";
    std::vector<std::string> parts;
    for (size_t pos = root.size(); pos < path.size();) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        if (slash > pos) parts.push_back(path.substr(pos, slash - pos));
        pos = slash + 1;
    }
    const std::string tail = path.back() == '/' && !parts.empty() ? "/" : "";

    int budget = kFolderReadBudget;
    std::string found;
    if (Resolve(root, parts, 0, found, budget)) return found + tail;

    // Nothing exists under any spelling (a file still to be made): each
    // component takes its first candidate as far as one exists, and the rest
    // stays as written.
    budget = kFolderReadBudget;  // at most one folder per component from here
    std::string result = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string next = Join(result, parts[i]);
        if (!Exists(next)) {
            const std::vector<std::string> twins = Twins(result, parts[i], budget);
            if (twins.empty()) {
                for (size_t k = i; k < parts.size(); ++k) result = Join(result, parts[k]);
                return result + tail;
            }
            next = Join(result, twins.front());
        }
        result = next;
    }
    return result + tail;
}

FILE* OpenFile(const std::string& dataPath, const char* mode) {
    if (dataPath.find('\0') != std::string::npos) {
        errno = EINVAL;
        return nullptr;
    }
    return std::fopen(FilePath(dataPath).c_str(), mode);
}

namespace {

FileRead ReadFailure(FileRead result, const std::string& why, std::string* error) {
    if (error) *error = why;
    return result;
}

}  // namespace

FileRead ReadRegularFile(const std::string& dataPath, size_t maxBytes, std::string& out, std::string* error) {
    out.clear();
    if (error) error->clear();
    const std::string path = FilePath(dataPath);
    if (path.empty()) return ReadFailure(FileRead::Failed, "the file name is empty or holds a zero byte", error);
    // Looked at before it is opened, so that opening has no effect on a
    // device; opened without blocking, so that a FIFO put there after the
    // look cannot stall the program either.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) return FileRead::Missing;
        if (err == ELOOP)
            return ReadFailure(FileRead::Refused, "it is a symbolic link that leads back to itself", error);
        return ReadFailure(FileRead::Failed, std::strerror(err), error);
    }
    if (S_ISDIR(st.st_mode)) return ReadFailure(FileRead::Refused, "it is a folder, not a file", error);
    if (!S_ISREG(st.st_mode)) return ReadFailure(FileRead::Refused, "it is not a regular file", error);
    const std::string tooLarge = "it is larger than " + std::to_string(maxBytes) + " bytes";
    if (uint64_t(st.st_size) > maxBytes) return ReadFailure(FileRead::Refused, tooLarge, error);

    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) return FileRead::Missing;
        return ReadFailure(FileRead::Failed, std::strerror(err), error);
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadFailure(FileRead::Refused, "it is not a regular file", error);
    }
    // A file that grows while it is read stops at the bound too.
    out.reserve(std::min<uint64_t>(uint64_t(st.st_size), maxBytes));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            const int err = errno;
            if (err == EINTR) continue;
            ::close(fd);
            out.clear();
            return ReadFailure(FileRead::Failed, std::strerror(err), error);
        }
        if (n == 0) break;
        if (out.size() + size_t(n) > maxBytes) {
            ::close(fd);
            out.clear();
            return ReadFailure(FileRead::Refused, tooLarge, error);
        }
        out.append(buffer, size_t(n));
    }
    ::close(fd);
    return FileRead::Read;
}

bool ReadWholeFile(const std::string& dataPath, std::string& out) {
    return ReadRegularFile(dataPath, kMaxWholeFileBytes, out) == FileRead::Read;
}

bool PathExists(const std::string& dataPath) {
    const std::string path = FilePath(dataPath);
    struct stat st;
    return !path.empty() && (::stat(path.c_str(), &st) == 0 || errno == ELOOP);
}

}  // namespace platform
