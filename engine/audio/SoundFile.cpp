/*
 * Reads WAV, Ogg Vorbis and AU sound files into PCM blocks and writes cached WAV copies that
 * record which source file they were made from. Each reader opens its file through the platform
 * data-path functions, fills out.format before out.bytes, and on failure returns false with a
 * message in error. The cache functions work as a pair: CachedWavBytes stamps a "dep " chunk with
 * the source path and its SourceFileTime, and ReadWavFile computes SourceFileTime again for that
 * path and rejects the file when the two differ. WAV and AU sizes from headers are checked against
 * the real file length before any buffer is allocated.
 */
#include "engine/audio/SoundFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/audio/ogg/TremorStream.h"
#include "platform/AtomicFileWriter.h"
#include "platform/DataPath.h"

namespace Brisk {
namespace {

// Deleter for File, so every early return in the readers closes the stream; a null FILE is
// skipped.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Little-endian readers for header fields. p[3] (and p[0] in Be32) is widened to uint32_t first,
// so the shift into the top bit happens on an unsigned value rather than a promoted int.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// Appends the low 16 bits of v little-endian. PutLe32 writes the low half and then the high half,
// so 0x12345678 becomes the bytes 78 56 34 12.
void PutLe16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void PutLe32(std::string& s, uint32_t v) {
    PutLe16(s, v & 0xFFFF);
    PutLe16(s, v >> 16);
}

// A short read, at the end of the file or on an error, counts as failure; the WAV chunk loop
// relies on this to notice it has run out of chunks.
bool ReadExact(FILE* f, void* buf, size_t n) { return std::fread(buf, 1, n, f) == n; }

// Finds the size by seeking to the end and reading the position there, then seeks back so the
// caller keeps reading where it was. Returns -1 when the end cannot be reached.
int64_t FileSize(FILE* f) {
    int64_t here = ::ftello(f);
    if (::fseeko(f, 0, SEEK_END) != 0) return -1;
    int64_t size = ::ftello(f);
    ::fseeko(f, here, SEEK_SET);
    return size;
}

// A chunk id looks like four printable ASCII characters.
bool LooksLikeChunkId(const uint8_t* id) {
    // Used only to decide whether an odd-sized chunk is followed by a pad byte.
    for (int k = 0; k < 4; ++k)
        if (id[k] < 0x20 || id[k] > 0x7E) return false;
    return true;
}

// Builds the message that all three readers use when PcmFormat::IsPlayable rejects a format.
std::string FormatProblem(const platform::PcmFormat& f) {
    char text[96];
    std::snprintf(text, sizeof text, "unsupported format (%u channels, %u Hz, %u bits)", unsigned(f.channels),
                  unsigned(f.rate), unsigned(f.bits));
    return text;
}

}  // namespace

// A byte at or above 0x80 gives a positive sample, and m = b | 0x80 folds both halves onto
// 0x80..0xFF, so one segment table serves both signs. Each branch has its own step size, and the
// result is scaled by 4. Example: 0xFF and 0x7F both give m = 0xFF and v = 0, so 0. The byte 0x80
// gives v = 40672 - 32768 = 7904, so the sample is 31616.
int16_t MuLawToSample(uint8_t b) {
    const int sign = b >= 0x80 ? 1 : -1;
    const int m = b | 0x80;
    int v;
    if (m > 0xEF) v = (0xFF - m) * 2;
    else if (m > 0xDF) v = (0xF7 - m) * 4;
    else if (m > 0xCF) v = (0xEB - m) * 8;
    else if (m > 0xBF) v = (0xDD - m) * 16;
    else if (m > 0xAF) v = (0xCE - m) * 32;
    else if (m > 0x9F) v = 12192 - m * 64;
    else if (m > 0x8F) v = 22368 - m * 128;
    else v = 40672 - m * 256;  // 0x80 too: the loudest code of its segment
    return static_cast<int16_t>(v * sign * 4);
}

// Returns 0 for a missing path and for anything that is not a regular file. So a cache whose
// source has gone matches only a stored time of 0.
uint64_t SourceFileTime(const std::string& path) {
    struct stat st;
    const std::string real = platform::FilePath(path);
    if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    // 100 ns steps since 1601-01-01, the epoch of the stored times.
    constexpr uint64_t kEpochOffset = 11644473600ULL;
    // The seconds are moved onto the other epoch before being scaled to 100 ns steps, then the
    // nanoseconds are added at 100 ns resolution. A tv_sec of 0 gives 116444736000000000.
    return (static_cast<uint64_t>(st.st_mtim.tv_sec) + kEpochOffset) * 10000000ULL +
           static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
}

bool CreateFoldersFor(const std::string& path) {
    // The data path is mapped to a real path before its parent is taken. A path with no folder
    // part needs nothing created.
    std::filesystem::path folder = std::filesystem::path(platform::FilePath(path)).parent_path();
    if (folder.empty()) return true;
    std::error_code ec;
    // Errors go into ec instead of being thrown. Success is judged by whether the folder exists
    // afterwards, so a folder that already existed also returns true.
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec);
}

bool ReadWavFile(const std::string& path, platform::PcmBlock& out, std::string& error) {
    File f(platform::OpenFile(path, "rb"));
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    // Taken once up front; every chunk skip and the "data" size check compare against it.
    const int64_t fileSize = FileSize(f.get());
    uint8_t head[12];
    if (!ReadExact(f.get(), head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
        error = path + " is not a WAVE file";
        return false;
    }
    platform::PcmFormat format;  // 1 channel, 22050 Hz, 16 bits until a "fmt " chunk says otherwise
    // Walks the chunks in file order. "fmt " and "dep " only update state or reject the file, and
    // the first "data" chunk ends the walk, so a "fmt " or "dep " chunk placed after "data" is
    // never seen.
    for (;;) {
        uint8_t chunk[8];
        if (!ReadExact(f.get(), chunk, 8)) {
            error = path + " has no \"data\" chunk";
            return false;
        }
        const uint32_t size = Le32(chunk + 4);
        // Start of the chunk body. The next chunk is found from here plus size, however much of
        // the body was actually read.
        const int64_t dataStart = ::ftello(f.get());
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t fmt[16];
            // Only the first 16 bytes are read; a longer extension is skipped by the seek at the
            // end of the loop. Le16(fmt) is the format tag, and only tag 1 is accepted.
            if (size < 16 || !ReadExact(f.get(), fmt, 16)) {
                error = path + " has a damaged \"fmt \" chunk";
                return false;
            }
            if (Le16(fmt) != 1) {
                error = path + " is not PCM";
                return false;
            }
            format.channels = Le16(fmt + 2);
            format.rate = Le32(fmt + 4);
            format.bits = Le16(fmt + 14);
        } else if (std::memcmp(chunk, "dep ", 4) == 0) {
            uint8_t len[2];
            // A truncated "dep " chunk leaves the loop, and the file is reported as damaged.
            if (!ReadExact(f.get(), len, 2)) break;
            // Longer paths are cut to 255 bytes and then never match their time.
            const size_t n = std::min<size_t>(Le16(len), 255);
            std::string source(n, '\0');
            uint8_t stored[8];
            if (!ReadExact(f.get(), source.data(), n) || !ReadExact(f.get(), stored, 8)) break;
            // Both 32-bit halves of the stored time must equal the source's current time. Any
            // difference rejects the file as stale, including a source that now yields 0.
            const uint64_t now = SourceFileTime(source);
            if (Le32(stored) != static_cast<uint32_t>(now) || Le32(stored + 4) != static_cast<uint32_t>(now >> 32)) {
                error = path + " is older than its source " + source;
                return false;
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The format is checked only when "data" is reached, so the PcmFormat defaults stand
            // if no "fmt " chunk came first.
            if (!format.IsPlayable()) {
                error = path + ": " + FormatProblem(format);
                return false;
            }
            // The size is checked against the file before anything is allocated.
            if (fileSize < 0 || static_cast<int64_t>(size) > fileSize - dataStart) {
                error = path + " is damaged: its \"data\" chunk is longer than the file";
                return false;
            }
            // The block is filled only now, so every earlier failure leaves out untouched. A
            // failed read clears out.bytes, but out.format keeps the new format.
            out.format = format;
            out.bytes.resize(size);
            if (!ReadExact(f.get(), out.bytes.data(), size)) {
                error = path + " could not be read";
                out.bytes.clear();
                return false;
            }
            return true;
        }
        // Example: a 3-byte body starting at offset 20 puts next at 23, and the pad check below
        // may move it to 24.
        int64_t next = dataStart + size;
        if (size & 1) {
            // Files from other tools pad odd chunks to an even length; ours do
            // not. Skip the pad byte only when a chunk id starts after it.
            uint8_t ids[5];
            // Reads five bytes at next. If the first byte is not chunk-id text but the four after
            // it are, the first byte is a pad byte. A failed seek or read leaves next unchanged
            // for the check below.
            if (::fseeko(f.get(), next, SEEK_SET) == 0 && ReadExact(f.get(), ids, 5) && !LooksLikeChunkId(ids) &&
                LooksLikeChunkId(ids + 1))
                ++next;
        }
        // Stepping past the end, or a failed seek, means the chunks ran out before "data". A
        // FileSize of -1 also ends here.
        if (next > fileSize || ::fseeko(f.get(), next, SEEK_SET) != 0) {
            error = path + " has no \"data\" chunk";
            return false;
        }
    }
    // Reached only through the breaks taken on a truncated "dep " chunk.
    error = path + " is damaged";
    return false;
}

bool DecodeOggFile(const std::string& path, platform::PcmBlock& out, std::string& error) {
    const std::string real = platform::FilePath(path);
    // Closer lets every return below release the stream, and through it the file.
    struct Closer {
        void operator()(brisk_tremor_stream* s) const { brisk_tremor_close(s); }
    };
    std::unique_ptr<brisk_tremor_stream, Closer> s(brisk_tremor_open(real.c_str()));
    if (!s) {
        error = "cannot open " + path + " as Ogg Vorbis";
        return false;
    }
    platform::PcmFormat format;
    // The decoder's values are clamped into the PcmFormat field types. A negative rate becomes 0
    // and is then rejected by IsPlayable.
    format.channels = static_cast<uint16_t>(std::clamp(brisk_tremor_channels(s.get()), 0, 0xFFFF));
    format.rate = static_cast<uint32_t>(std::max(0L, brisk_tremor_rate(s.get())));
    format.bits = 16;
    // total is a count of frames. A negative value means the length is unknown, which is refused
    // because the whole stream goes into one block.
    const long long total = brisk_tremor_total(s.get());
    if (!format.IsPlayable() || total < 0) {
        error = path + ": " + (total < 0 ? std::string("unknown length") : FormatProblem(format));
        return false;
    }
    const uint64_t bytes = static_cast<uint64_t>(total) * format.BlockAlign();
    // Caps the claimed size at 1 << 31 bytes, so a damaged length cannot make the loop below aim
    // for an unbounded buffer.
    if (bytes > (uint64_t(1) << 31)) {
        error = path + " is damaged: it claims " + std::to_string(total) + " samples";
        return false;
    }
    // The buffer grows with what is really decoded, never to a claimed size at once.
    out.format = format;
    out.bytes.clear();
    // Reserves at most 16 MiB up front; anything beyond that grows only as decoded data arrives.
    out.bytes.reserve(std::min<uint64_t>(bytes, 16u << 20));
    char chunk[8192];
    while (out.bytes.size() < bytes) {
        // Never asks for more than the bytes still missing, so the block stops exactly at the
        // claimed length.
        const int want = static_cast<int>(std::min<uint64_t>(sizeof chunk, bytes - out.bytes.size()));
        const long got = brisk_tremor_read(s.get(), chunk, want);
        // End of stream (0) or a decoding error (negative) stops the loop. The length check below
        // then tells whether the stream really ended where it claimed.
        if (got <= 0) break;
        out.bytes.insert(out.bytes.end(), chunk, chunk + std::min<long>(got, want));
    }
    if (out.bytes.size() != bytes) {
        error = path + " is damaged: decoding stopped early";
        out.bytes.clear();
        return false;
    }
    return true;
}

bool ReadAuFile(const std::string& path, platform::PcmBlock& out, std::string& error) {
    File f(platform::OpenFile(path, "rb"));
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    const int64_t fileSize = FileSize(f.get());
    uint8_t head[24];
    // The fixed header is six big-endian 32-bit words: magic, data offset, data size, encoding,
    // rate and channels.
    if (!ReadExact(f.get(), head, 24) || std::memcmp(head, ".snd", 4) != 0) {
        error = path + " is not an AU file";
        return false;
    }
    const uint32_t offset = Be32(head + 4);
    uint32_t size = Be32(head + 8);
    const uint32_t encoding = Be32(head + 12);
    platform::PcmFormat format;
    format.rate = Be32(head + 16);
    const uint32_t channels = Be32(head + 20);
    // The channel count is capped to fit the 16-bit field, but the stereo check below tests the
    // uncapped value, so a huge count cannot wrap into a small one.
    format.channels = static_cast<uint16_t>(std::min<uint32_t>(channels, 0xFFFF));
    format.bits = 16;
    if (encoding != 1 && encoding != 2) {
        error = path + ": unsupported AU encoding " + std::to_string(encoding);
        return false;
    }
    if (channels > 2 || !format.IsPlayable()) {
        error = path + ": " + FormatProblem(format);
        return false;
    }
    // The data must start at or after the 24-byte header and no later than the end of the file.
    if (offset < 24 || static_cast<int64_t>(offset) > fileSize) {
        error = path + " is damaged: bad data offset";
        return false;
    }
    const int64_t left = fileSize - offset;
    // An explicit size must fit in what follows the offset. The unknown-size marker is replaced by
    // the remaining length instead.
    if (size == 0xFFFFFFFFu) {
        size = static_cast<uint32_t>(std::min<int64_t>(left, 0x7FFFFFFF));  // "unknown size": to the end of the file
    } else if (static_cast<int64_t>(size) > left) {
        error = path + " is damaged: its data is shorter than its header says";
        return false;
    }
    // The whole raw body is read before conversion. Each input byte is one sample, so the output
    // has twice as many bytes.
    std::vector<uint8_t> raw(size);
    if (::fseeko(f.get(), offset, SEEK_SET) != 0 || !ReadExact(f.get(), raw.data(), size)) {
        error = path + " could not be read";
        return false;
    }
    out.format = format;
    out.bytes.resize(size_t(size) * 2);
    for (size_t k = 0; k < size; ++k) {
        // Linear 8-bit AU samples are signed; they become 16-bit like mu-law ones.
        const int16_t s = encoding == 1 ? MuLawToSample(raw[k]) : static_cast<int16_t>(static_cast<int8_t>(raw[k]) * 256);
        // Stored little-endian. For example, a linear byte 0x80 becomes -128 * 256 = -32768 and is
        // written as 00 80.
        out.bytes[k * 2] = static_cast<uint8_t>(s & 0xFF);
        out.bytes[k * 2 + 1] = static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF);
    }
    return true;
}

std::string CachedWavBytes(const std::string& sourcePath, uint64_t sourceTime, const platform::PcmBlock& pcm) {
    const platform::PcmFormat& f = pcm.format;
    // The stored path length is capped to fit the 16-bit length field of the "dep " chunk.
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(sourcePath.size(), 0xFFFF));
    const uint32_t d = static_cast<uint32_t>(pcm.bytes.size());
    std::string s;
    // The 62 header bytes are "RIFF" and its size (8), "WAVE" (4), the fmt chunk (24), the dep
    // chunk header and fixed fields (18) and the data header (8), plus the path and the samples.
    s.reserve(62 + n + d);
    s += "RIFF";
    PutLe32(s, 54 + n + d);  // file length minus 8
    s += "WAVE";
    s += "fmt ";
    PutLe32(s, 16);
    PutLe16(s, 1);
    PutLe16(s, f.channels);
    PutLe32(s, f.rate);
    PutLe32(s, f.rate * f.BlockAlign());
    PutLe16(s, f.BlockAlign());
    PutLe16(s, f.bits);
    s += "dep ";
    // The dep body is the 2-byte length, n path bytes and the 8-byte time, hence n + 10. For an
    // odd n the chunk stays odd-sized with no pad byte.
    PutLe32(s, n + 10);
    PutLe16(s, n);
    s.append(sourcePath, 0, n);
    // The low 32 bits of the time come first, then the high 32 bits, the order in which
    // ReadWavFile compares them.
    PutLe32(s, static_cast<uint32_t>(sourceTime));
    PutLe32(s, static_cast<uint32_t>(sourceTime >> 32));
    s += "data";
    PutLe32(s, d);
    s.append(reinterpret_cast<const char*>(pcm.bytes.data()), pcm.bytes.size());
    return s;
}

bool WriteCachedWavFile(const std::string& cachePath, const std::string& sourcePath, const platform::PcmBlock& pcm) {
    // An empty cache path is reported as failure before the source time is read. The time is taken
    // at write time, so the cache is tied to the source as it is now.
    if (cachePath.empty()) return false;
    const std::string bytes = CachedWavBytes(sourcePath, SourceFileTime(sourcePath), pcm);
    return platform::WriteFileAtomically(platform::FilePath(cachePath), bytes);
}

}  // namespace Brisk
