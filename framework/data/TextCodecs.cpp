/*
 * Implements base64 over the standard alphabet and the UTF-8/Windows-1252 conversions, the latter
 * forwarded to the platform code page functions with "?" as replacement. Decoding looks each byte
 * up in a 256-entry table built once on first use; encoding packs three bytes into a 24-bit group
 * read out six bits at a time.
 */
#include "framework/data/TextCodecs.h"

#include "platform/CodePage.h"

#include <array>
#include <cstring>

namespace wv {
namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineLength = 64;

// Each byte's six-bit value; -1 for bytes outside the alphabet.
const std::array<int, 256>& Values() {
    static const std::array<int, 256> values = [] {
        std::array<int, 256> v;
        v.fill(-1);
        for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(kAlphabet[i])] = i;
        return v;
    }();
    return values;
}

}  // namespace

bool Base64Decode(const char* data, size_t length, std::vector<unsigned char>& bytes) {
    const std::array<int, 256>& values = Values();
    size_t n = 0;
    for (size_t i = 0; i < length; ++i)
        if (values[static_cast<unsigned char>(data[i])] >= 0) ++n;
    // Six bits per character: 4k + r characters give 3k bytes plus floor(6r / 8), so n = 6 gives 3
    // + 1 = 4.
    bytes.assign(n / 4 * 3 + (n % 4 == 3 ? 2 : n % 4 == 2 ? 1 : 0), 0);

    size_t written = 0;
    unsigned pending = 0;  // bits not yet written, at the low end
    int pendingBits = 0;
    for (size_t i = 0; i < length; ++i) {
        const int value = values[static_cast<unsigned char>(data[i])];
        if (value < 0) continue;
        pending = (pending << 6) | unsigned(value);
        pendingBits += 6;
        // pending holds fewer than 14 bits: each full byte is taken from its top and masked off,
        // and the fewer than 8 bits left at the end are dropped.
        if (pendingBits >= 8) {
            pendingBits -= 8;
            if (written < bytes.size()) bytes[written++] = static_cast<unsigned char>(pending >> pendingBits);
            pending &= (1u << pendingBits) - 1;
        }
    }
    return written == bytes.size();
}

std::string Base64DecodeString(const char* text) {
    if (!text) return std::string();
    std::vector<unsigned char> bytes;
    Base64Decode(text, std::strlen(text), bytes);
    size_t end = 0;
    while (end < bytes.size() && bytes[end] != 0) ++end;
    return std::string(bytes.begin(), bytes.begin() + end);
}

std::string Base64Encode(const void* data, size_t length) {
    const auto* in = static_cast<const unsigned char*>(data);
    std::string out;
    // Room for four characters per three bytes plus "\r\n" per 48 input bytes, since 48 bytes fill
    // one 64-character line.
    out.reserve((length + 2) / 3 * 4 + (length / 48 + 1) * 2);
    size_t lineFill = 0;
    for (size_t i = 0; i < length; i += 3) {
        const size_t take = length - i < 3 ? length - i : 3;
        // Missing bytes of a short last group count as zero bits: the single byte "M" gives group
        // 0x4D0000, the characters "T" and "Q", then "==".
        unsigned group = unsigned(in[i]) << 16;
        if (take > 1) group |= unsigned(in[i + 1]) << 8;
        if (take > 2) group |= in[i + 2];
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += take > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += take > 2 ? kAlphabet[group & 63] : '=';
        lineFill += 4;
        if (lineFill == kLineLength) {
            out += "\r\n";
            lineFill = 0;
        }
    }
    return out;
}

std::string Base64EncodeString(const std::string& text) { return Base64Encode(text.data(), text.size()); }

std::string Utf8ToAnsi(const std::string& utf8) { return platform::Utf8ToWindows1252(utf8, '?'); }

std::string AnsiToUtf8(const std::string& ansi) { return platform::Windows1252ToUtf8(ansi, '?'); }

}  // namespace wv
