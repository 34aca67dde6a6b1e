/*
 * Keeps settings as a tree of keys holding named, typed values (32-bit numbers, strings, byte
 * strings) in memory, stored as one text file. Load parses the whole file into mKeys or, on any
 * error, leaves the store empty and either renames the file aside or marks it not to be written.
 * Save turns mKeys back into text and writes it through mCalls.write unless the file was marked.
 * Keys and names are found by their lower-cased, normalised spelling, while the spelling first
 * seen is the one saved. Every public method takes mMutex, and FileCalls lets open, rename and
 * write be replaced.
 */
#include "platform/SettingsStore.h"

#include "platform/AsciiText.h"
#include "platform/AtomicFileWriter.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Lower-case digits are what Save writes; HexDigit reads either case.
const char kHex[] = "0123456789abcdef";

// "\a\\b\" -> "a\b": components joined by one "\", empty ones dropped.
std::string NormalKey(const std::string& key) {
    std::string out;
    size_t pos = 0;
    // Using <= means the text after the last backslash is also taken; an empty key gives an empty
    // path, the root.
    while (pos <= key.size()) {
        size_t end = key.find('\\', pos);
        if (end == std::string::npos) end = key.size();
        if (end > pos) {
            if (!out.empty()) out += '\\';
            out.append(key, pos, end - pos);
        }
        pos = end + 1;
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendHexByte(std::string& out, unsigned char c) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

// Key and value names: bytes that would break a line or be trimmed away
// become %HH.
std::string EscapeName(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // edge is the first or last byte, where a blank would be lost to trimming on Load.
        bool edge = i == 0 || i + 1 == name.size();
        bool escape = c < 0x20 || c >= 0x7f || c == '%' || c == '=' || c == '[' || c == ']' ||
                      (c == ' ' && edge) || (i == 0 && (c == '#' || c == ';'));
        if (escape) {
            out += '%';
            AppendHexByte(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool UnescapeName(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // A '%' needs two more bytes: "%4" at the end fails, "%41" gives A.
        if (i + 2 >= in.size()) return false;
        int hi = HexDigit(in[i + 1]), lo = HexDigit(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// The output is printable ASCII only, so a value never spans lines: a tab becomes \t, a quote
// becomes \", and byte 0xE9 becomes \xe9; UnquoteText reverses this.
std::string QuoteText(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c >= 0x7f) {
                out += "\\x";
                AppendHexByte(out, c);
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

// The whole of `in` must be one quoted text.
bool UnquoteText(const std::string& in, std::string& out) {
    out.clear();
    // Both quotes are required, so a lone '"' (size 1) fails.
    if (in.size() < 2 || in.front() != '"' || in.back() != '"') return false;
    for (size_t i = 1; i + 1 < in.size(); ++i) {
        char c = in[i];
        if (c == '"') return false;  // an unescaped quote inside
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 2 >= in.size()) return false;  // "\" right before the closing quote
        char e = in[++i];
        switch (e) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            // i is at the 'x'; both digits must come before the closing quote, which sits at
            // in.size() - 1.
            if (i + 3 >= in.size()) return false;
            int hi = HexDigit(in[i + 1]), lo = HexDigit(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

// What lines and their parts are trimmed of.
constexpr char kBlanks[] = " \t";

// Fills v from the text after the '=' and gives false with a reason in error; binary bytes are
// appended, so v should come in empty.
bool ParseValue(const std::string& text, SettingsStore::Value& v, std::string& error) {
    if (text.compare(0, 6, "dword:") == 0) {
        std::string digits = text.substr(6);
        // At most 10 digits keeps strtoull within its range, so the check below is exact:
        // "4294967295" passes, "4294967296" does not.
        if (digits.empty() || digits.size() > 10 ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            error = "a DWORD must be a decimal number";
            return false;
        }
        uint64_t n = std::strtoull(digits.c_str(), nullptr, 10);
        if (n > 0xffffffffull) {
            error = "a DWORD must be below 4294967296";
            return false;
        }
        v.type = SettingsStore::Type::Dword;
        v.dword = static_cast<uint32_t>(n);
        return true;
    }
    if (text.compare(0, 7, "string:") == 0) {
        v.type = SettingsStore::Type::String;
        if (!UnquoteText(text.substr(7), v.text)) {
            error = "a string must be one quoted text";
            return false;
        }
        return true;
    }
    if (text.compare(0, 7, "binary:") == 0) {
        // An empty "binary:" gives zero bytes, which is valid.
        v.type = SettingsStore::Type::Binary;
        std::string hex = text.substr(7);
        if (hex.size() % 2 != 0) {
            error = "binary data must be pairs of hex digits";
            return false;
        }
        for (size_t i = 0; i < hex.size(); i += 2) {
            int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0) {
                error = "binary data must be pairs of hex digits";
                return false;
            }
            v.bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
        return true;
    }
    error = "unknown value type (dword:, string: or binary: expected)";
    return false;
}

// Local time as year, month, day, a hyphen, then hours, minutes and seconds, all fixed width, so
// names from one time zone sort in time order.
std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Reads a whole regular file; `error` says why not. Unreadable: the file is
// there but could not be read (no permission, an input error), which says
// nothing about its content. Damaged: what stands there is no settings file.
enum class ReadResult { Ok, Missing, Unreadable, Damaged };
ReadResult ReadWholeFile(const SettingsStore::FileCalls& calls, const std::string& path, std::string& data,
                         std::string& error) {
    // Non-blocking, so that a FIFO in its place cannot stall the start.
    int fd = calls.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // errno comes from calls.open, so a replacement open must set it; ENOTDIR means a folder
        // on the path is a file, so no settings file can stand there.
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
        error = std::strerror(errno);
        return ReadResult::Unreadable;
    }
    struct stat st;
    // A folder, device or FIFO at the path counts as damaged, so Load renames it aside.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "it is not a regular file";
        return ReadResult::Damaged;
    }
    const std::string tooLarge = "it is larger than " + std::to_string(SettingsStore::kMaxFileSize >> 10) +
                                 " KiB, which no settings file reaches";
    // Checked before reading so that a huge file costs no memory; kMaxFileSize >> 10 is the limit
    // in KiB for the message.
    if (uint64_t(st.st_size) > SettingsStore::kMaxFileSize) {
        ::close(fd);
        error = tooLarge;
        return ReadResult::Damaged;
    }
    data.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A read interrupted by a signal is retried.
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            ::close(fd);
            return ReadResult::Unreadable;
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
        // The file may grow while it is read.
        if (data.size() > SettingsStore::kMaxFileSize) {
            ::close(fd);
            error = tooLarge;
            return ReadResult::Damaged;
        }
    }
    ::close(fd);
    return ReadResult::Ok;
}

}  // namespace

SettingsStore::SettingsStore(std::string file) : mFile(std::move(file)) {
    // These are the real system calls; SetFileCalls may replace any of them.
    mCalls.open = [](const char* path, int flags) { return ::open(path, flags); };
    mCalls.rename = [](const char* from, const char* to) { return ::rename(from, to); };
    // Settings are the user's own: the file is readable by its owner only.
    mCalls.write = [](const std::string& path, const std::string& text, std::string* error) {
        return WriteFileAtomically(path, text, error, 0600);
    };
}

// Only the functions given replace the current ones, so a test can swap rename alone and keep the
// real open and write.
void SettingsStore::SetFileCalls(FileCalls calls) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (calls.open) mCalls.open = std::move(calls.open);
    if (calls.rename) mCalls.rename = std::move(calls.rename);
    if (calls.write) mCalls.write = std::move(calls.write);
}

// Each warning once while its cause lasts: the store is loaded before every
// access, and a file that stays unreadable would otherwise be reported each time.
void SettingsStore::Warn(const std::string& text) const {
    if (text == mLastWarning) return;
    mLastWarning = text;
    std::fprintf(stderr, "%s\n", text.c_str());
}

// With XDG_CONFIG_HOME unset and HOME=/home/u, the key Studio\Game gives
// /home/u/.config/Studio/Game/settings.ini.
std::string SettingsStore::DefaultFile(const std::string& key) {
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // The base directory setting ignores relative paths here.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string homeDir = home && home[0] ? home : "";
        if (homeDir.empty()) {
            struct passwd pw, *found = nullptr;
            char buf[4096];
            // The password entry is the fallback when HOME is unset or empty; if that also fails,
            // ".config" relative to the working folder is used.
            if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
                homeDir = found->pw_dir;
        }
        base = homeDir.empty() ? std::string(".config") : homeDir + "/.config";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string path = base;
    // One folder per key component; components that would leave the folder are dropped.
    size_t pos = 0;
    while (pos <= key.size()) {
        size_t end = key.find_first_of("\\/", pos);
        if (end == std::string::npos) end = key.size();
        std::string comp = key.substr(pos, end - pos);
        // Both '\' and '/' separate components, so "a/../b" gives just a/b.
        if (!comp.empty() && comp != "." && comp != "..") path += "/" + comp;
        pos = end + 1;
    }
    return path + "/settings.ini";
}

bool SettingsStore::Load() {
    std::lock_guard<std::mutex> lock(mMutex);
    // The store is emptied first, so every failure below leaves it empty; Save still works after a
    // missing or set-aside file, but not once the file is marked kept off.
    mKeys.clear();
    mSetAside.clear();
    mKeepOffFile = false;

    std::string data, error;
    switch (ReadWholeFile(mCalls, mFile, data, error)) {
    // No file yet is normal: there is no warning, and the next Save creates it.
    case ReadResult::Missing: mLastWarning.clear(); return false;
    case ReadResult::Unreadable: return KeepOff(error);
    case ReadResult::Damaged: return SetAside(error);
    case ReadResult::Ok: break;
    }
    // A UTF-8 byte-order mark is dropped.
    if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);

    // Parsed into a separate map and moved in only at the end, so a failure halfway keeps nothing
    // from the file.
    std::map<std::string, Key> parsed;
    Key* current = nullptr;
    size_t lineNo = 0, pos = 0;
    while (pos < data.size()) {
        size_t end = data.find('\n', pos);
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(pos, end - pos);
        pos = end + 1;
        // Counts every line, blank and comment lines too, so the number in a message matches the
        // line in an editor.
        ++lineNo;
        // A CRLF file works because the \r is dropped before trimming.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = AsciiTrim(line, kBlanks);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;

        auto fail = [&](const std::string& why) {
            return SetAside("line " + std::to_string(lineNo) + ": " + why);
        };
        if (line.find('\0') != std::string::npos) return fail("it holds a zero byte");
        if (line[0] == '[') {
            std::string name;
            // A line starting with '[' must end with ']', which also guarantees the two characters
            // the substr needs; the inner name is trimmed, unescaped and normalised, so the header
            // [\Game\] names key Game.
            if (line.back() != ']' || !UnescapeName(AsciiTrim(line.substr(1, line.size() - 2), kBlanks), name))
                return fail("a [key] header is malformed");
            std::string path = NormalKey(name);
            // Two headers that differ only in case share one key, which keeps the first spelling.
            Key& k = parsed[AsciiLower(path)];
            if (k.path.empty()) k.path = path;
            current = &k;
            continue;
        }
        // The first '=' splits the line, which is why EscapeName escapes '=' in names.
        size_t eq = line.find('=');
        if (eq == std::string::npos) return fail("\"name = type:value\" expected");
        if (!current) return fail("a value comes before any [key] header");
        std::string name;
        // An empty name is the key's default value, as in the registry.
        if (!UnescapeName(AsciiTrim(line.substr(0, eq), kBlanks), name)) return fail("a value name is malformed");
        Value v;
        std::string why;
        if (!ParseValue(AsciiTrim(line.substr(eq + 1), kBlanks), v, why)) return fail(why);
        // A repeated name replaces the earlier value but keeps the first spelling of the name.
        NamedValue& nv = current->values[AsciiLower(name)];
        if (nv.name.empty()) nv.name = name;
        nv.value = std::move(v);
    }
    mKeys = std::move(parsed);
    // A good load ends the run of repeated warnings, so a later problem is reported even if its
    // text matches an earlier one.
    mLastWarning.clear();
    return true;
}

// A file that is there but cannot be read may well hold the player's
// settings: it stays where it is and is not written over.
bool SettingsStore::KeepOff(const std::string& reason) {
    // Save checks this flag and reports mKeepOffReason as its error.
    mKeepOffFile = true;
    mKeepOffReason = "\"" + mFile + "\" could not be read, so it is not written over";
    Warn("Warning: the settings file \"" + mFile + "\" cannot be read (" + reason +
         "); the default settings are used and the file is left as it is.");
    return false;
}

// Moves the unreadable file out of the way so that its contents survive and
// the next Save does not write over them; always false (the store is empty).
bool SettingsStore::SetAside(const std::string& reason) {
    std::string base = mFile + ".damaged-" + TimeStamp();
    std::string target = base;
    struct stat st;
    // lstat makes a dangling symbolic link count as taken too; the suffix runs -2, -3 and on up to
    // -999.
    for (int n = 2; ::lstat(target.c_str(), &st) == 0 && n < 1000; ++n)
        target = base + "-" + std::to_string(n);
    if (mCalls.rename(mFile.c_str(), target.c_str()) == 0) {
        mSetAside = target;
        Warn("Warning: the settings file \"" + mFile + "\" is damaged (" + reason + "); it was kept as \"" +
             target + "\" and the default settings are used.");
    } else {
        // errno is saved first, because building the message can change it.
        const int err = errno;
        // When the rename fails, the file stays where it is and is protected as KeepOff would
        // protect it.
        mKeepOffFile = true;
        mKeepOffReason = "\"" + mFile + "\" is damaged and could not be set aside, so it is not written over";
        Warn("Warning: the settings file \"" + mFile + "\" is damaged (" + reason + ") and could not be set aside (" +
             std::strerror(err) + "); the default settings are used and the file will not be written over.");
    }
    return false;
}

// Where Save writes: a settings file that is a symbolic link (even one to a
// file not yet there) is replaced where it points, so the link survives.
std::string SettingsStore::WriteTarget() const {
    std::error_code ec;
    fs::path target = mFile;
    // Follows a chain of links for at most 40 steps; is_symlink looks at the link itself, so a
    // link to a missing file still resolves. A relative target counts from the link's own folder:
    // /c/settings.ini pointing to ../d/s.ini gives /c/../d/s.ini.
    for (int hops = 0; hops < 40 && fs::is_symlink(target, ec); ++hops) {
        fs::path link = fs::read_symlink(target, ec);
        if (ec) break;
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    return target.string();
}

int SettingsStore::RemoveStaleTemporaryFiles() const {
    std::lock_guard<std::mutex> lock(mMutex);
    std::string error;
    // Leftovers are looked for beside the file Save really writes, not beside the link.
    const int removed = platform::RemoveStaleTemporaryFiles(WriteTarget(), &error);
    if (!error.empty()) Warn("Warning: leftovers of earlier settings saves remain: " + error);
    return removed;
}

std::string SettingsStore::SaveError() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mSaveError;
}

bool SettingsStore::Save() const {
    std::lock_guard<std::mutex> lock(mMutex);
    // Each Save starts with no error, so SaveError describes only the last attempt.
    mSaveError.clear();
    if (mKeepOffFile) {
        mSaveError = mKeepOffReason;
        return false;
    }

    std::string text =
        "# Settings, rewritten by the program on every save.\n"
        "# name = dword:<decimal> | string:\"<text>\" | binary:<hex>\n";
    // mKeys and each values map are ordered by lower-cased name, so the file lists keys and values
    // in that order whatever order they were written in; a key with no values still gets its
    // header.
    for (const auto& k : mKeys) {
        text += "\n[" + EscapeName(k.second.path) + "]\n";
        for (const auto& v : k.second.values) {
            text += EscapeName(v.second.name) + " = ";
            const Value& value = v.second.value;
            switch (value.type) {
            // Decimal, as ParseValue expects.
            case Type::Dword: text += "dword:" + std::to_string(value.dword); break;
            case Type::String: text += "string:" + QuoteText(value.text); break;
            case Type::Binary:
                text += "binary:";
                for (uint8_t b : value.bytes) AppendHexByte(text, b);
                break;
            }
            text += '\n';
        }
    }

    // A file the next Load would set aside is not written.
    if (text.size() > kMaxFileSize) {
        mSaveError = "the settings would make a file larger than " + std::to_string(kMaxFileSize >> 10) +
                     " KiB, more than a settings file may hold";
        return false;
    }

    const fs::path target = WriteTarget();
    const fs::path dir = target.parent_path();
    // A bare file name has no parent folder, so none is made.
    if (!dir.empty()) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) {
            mSaveError = "cannot make the folder \"" + dir.string() + "\": " + ec.message();
            return false;
        }
    }

    // The writer fills mSaveError itself when it fails.
    return mCalls.write(target.string(), text, &mSaveError);
}

bool SettingsStore::ReadValue(const std::string& key, const std::string& name, Value& out) const {
    std::lock_guard<std::mutex> lock(mMutex);
    // Looked up by normalised, lower-cased key and lower-cased name, so \A\b and a\B find the same
    // key.
    auto k = mKeys.find(AsciiLower(NormalKey(key)));
    if (k == mKeys.end()) return false;
    auto v = k->second.values.find(AsciiLower(name));
    if (v == k->second.values.end()) return false;
    out = v->second.value;
    return true;
}

void SettingsStore::WriteValue(const std::string& key, const std::string& name, const Value& value) {
    std::lock_guard<std::mutex> lock(mMutex);
    std::string path = NormalKey(key);
    Key& k = mKeys[AsciiLower(path)];
    // The first spelling of key and name is kept: writing key A\B name Volume and then key a\b
    // name VOLUME leaves one value, saved under [A\B] as Volume.
    if (k.path.empty()) k.path = path;
    NamedValue& nv = k.values[AsciiLower(name)];
    if (nv.name.empty()) nv.name = name;
    nv.value = value;
}

bool SettingsStore::ReadDword(const std::string& key, const std::string& name, uint32_t& out) const {
    Value v;
    // A value of another type counts as missing, and out is left untouched.
    if (!ReadValue(key, name, v) || v.type != Type::Dword) return false;
    out = v.dword;
    return true;
}

bool SettingsStore::ReadString(const std::string& key, const std::string& name, std::string& out) const {
    Value v;
    if (!ReadValue(key, name, v) || v.type != Type::String) return false;
    out = std::move(v.text);
    return true;
}

bool SettingsStore::ReadBinary(const std::string& key, const std::string& name,
                               std::vector<uint8_t>& out) const {
    Value v;
    if (!ReadValue(key, name, v) || v.type != Type::Binary) return false;
    out = std::move(v.bytes);
    return true;
}

void SettingsStore::WriteDword(const std::string& key, const std::string& name, uint32_t value) {
    Value v;
    v.type = Type::Dword;
    v.dword = value;
    WriteValue(key, name, v);
}

void SettingsStore::WriteString(const std::string& key, const std::string& name, const std::string& value) {
    Value v;
    v.type = Type::String;
    v.text = value;
    WriteValue(key, name, v);
}

void SettingsStore::WriteBinary(const std::string& key, const std::string& name,
                                const std::vector<uint8_t>& value) {
    Value v;
    v.type = Type::Binary;
    v.bytes = value;
    WriteValue(key, name, v);
}

bool SettingsStore::DeleteValue(const std::string& key, const std::string& name) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto k = mKeys.find(AsciiLower(NormalKey(key)));
    // False when the key or the name is missing; the key stays even when its last value goes.
    return k != mKeys.end() && k->second.values.erase(AsciiLower(name)) > 0;
}

void SettingsStore::CreateKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mMutex);
    std::string path = NormalKey(key);
    Key& k = mKeys[AsciiLower(path)];
    // An empty key is still saved as a header line, so it survives Save and Load.
    if (k.path.empty()) k.path = path;
}

void SettingsStore::DeleteKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mMutex);
    std::string low = AsciiLower(NormalKey(key));
    // The root: deleting it empties the store.
    if (low.empty()) {
        mKeys.clear();
        return;
    }
    // Matching low plus a backslash removes a\b when a is deleted, but not ab.
    std::string below = low + "\\";
    for (auto it = mKeys.begin(); it != mKeys.end();) {
        if (it->first == low || it->first.compare(0, below.size(), below) == 0)
            it = mKeys.erase(it);
        else
            ++it;
    }
}

bool SettingsStore::HasKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mMutex);
    std::string low = AsciiLower(NormalKey(key));
    if (low.empty()) return true;  // the root always exists
    if (mKeys.count(low)) return true;
    // A key exists when a key below it does.
    std::string below = low + "\\";
    // mKeys is ordered, so the first entry not before "a\" is the only candidate: with key a\b,
    // HasKey("a") is true; with only ab it is false.
    auto it = mKeys.lower_bound(below);
    return it != mKeys.end() && it->first.compare(0, below.size(), below) == 0;
}

// Only the keys go; the keep-off mark and the set-aside path stay until the next Load.
void SettingsStore::Clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    mKeys.clear();
}

// Empty unless the last Load set a damaged file aside.
std::string SettingsStore::SetAsideFile() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mSetAside;
}

}  // namespace platform
