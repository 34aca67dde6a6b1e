/*
 * Builds sound files as byte strings in memory. Little- and big-endian writers feed the chunk,
 * header and sample builders for WAV and AU. EncodeOgg runs samples through the Vorbis encoder
 * into Ogg pages, and TinyMod lays out a minimal four-channel tracker module. WriteFile and
 * ReadFile move these strings to and from disk, so tests can hand real files to the readers.
 */
#pragma once
// Small sound files made in memory for the tests and the mixer benchmark.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <vorbis/vorbisenc.h>

namespace audiotest {

inline void Le16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
inline void Le32(std::string& s, uint32_t v) {
    Le16(s, v & 0xFFFF);
    Le16(s, v >> 16);
}
inline void Be32(std::string& s, uint32_t v) {
    s += char((v >> 24) & 0xFF);
    s += char((v >> 16) & 0xFF);
    s += char((v >> 8) & 0xFF);
    s += char(v & 0xFF);
}

// Writes the id and body size but never a pad byte, so odd bodies give the unpadded layout that
// the cache writer also uses.
inline std::string Chunk(const std::string& id, const std::string& body) {
    std::string s = id;
    Le32(s, static_cast<uint32_t>(body.size()));
    return s + body;
}

// Derives the byte rate and block align from the arguments; for 2 channels, 44100 Hz and 16 bits
// they are 176400 and 4.
inline std::string FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    std::string s;
    Le16(s, tag);
    Le16(s, channels);
    Le32(s, rate);
    Le32(s, rate * channels * bits / 8);
    Le16(s, channels * bits / 8);
    Le16(s, bits);
    return s;
}

inline std::string Samples16(const std::vector<int16_t>& samples) {
    std::string s;
    for (int16_t v : samples) Le16(s, static_cast<uint16_t>(v));
    return s;
}

// "RIFF" <len> "WAVE" followed by the given chunks.
inline std::string Riff(const std::string& chunks) {
    // The RIFF size counts "WAVE" plus the chunks, hence the + 4.
    std::string s = "RIFF";
    Le32(s, static_cast<uint32_t>(chunks.size() + 4));
    return s + "WAVE" + chunks;
}

inline std::string Wav16(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples) {
    return Riff(Chunk("fmt ", FmtBody(1, channels, rate, 16)) + Chunk("data", Samples16(samples)));
}

// An AU file: header, then `data` (the header's size field may be overridden).
inline std::string Au(uint32_t encoding, uint32_t rate, uint32_t channels, const std::string& data,
                      uint32_t sizeField = 0xFFFFFFFEu) {
    // 0xFFFFFFFE means no override, so a test can still pass 0xFFFFFFFF (the unknown-size marker)
    // or a wrong size. The offset of 24 puts the data straight after the header.
    std::string s = ".snd";
    Be32(s, 24);
    Be32(s, sizeField == 0xFFFFFFFEu ? static_cast<uint32_t>(data.size()) : sizeField);
    Be32(s, encoding);
    Be32(s, rate);
    Be32(s, channels);
    return s + data;
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // A failing fclose also counts as failure, since buffered bytes are written out there.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// An unreadable file returns an empty string, the same as an empty file.
inline std::string ReadFile(const std::string& path) {
    std::string s;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

// A sine tone, interleaved, the same in every channel.
inline std::vector<int16_t> Tone(size_t frames, int channels, uint32_t rate, double hz, double amplitude) {
    std::vector<int16_t> s(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
    return s;
}

// Encodes interleaved 16-bit samples as an Ogg Vorbis file.
inline std::string EncodeOgg(const std::vector<int16_t>& samples, int channels, long rate) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    // VBR quality 0.6; when the encoder cannot be set up, an empty string is returned.
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.6f) != 0) return {};
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // 1234 is the Ogg stream serial number.
    ogg_stream_init(&os, 1234);
    std::string out;
    // With force, every buffered packet is drained into pages (ogg_stream_flush); otherwise only
    // full pages are taken (ogg_stream_pageout).
    auto flush = [&](bool force) {
        ogg_page og;
        while (force ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
            out.append(reinterpret_cast<const char*>(og.header), og.header_len);
            out.append(reinterpret_cast<const char*>(og.body), og.body_len);
        }
    };
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    // The three header packets are flushed before any audio, so the audio starts on a page of its
    // own.
    flush(true);
    const size_t frames = samples.size() / channels;
    size_t done = 0;
    for (;;) {
        // Audio is fed in batches of up to 1024 frames, deinterleaved into per-channel floats
        // scaled to -1..1.
        const size_t n = std::min<size_t>(1024, frames - done);
        if (n == 0) {
            // Writing 0 frames marks the end of the stream. The encoder then gives up its last
            // blocks in the drain below before the loop breaks.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buf[c][i] = samples[(done + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                flush(false);
            }
        }
        if (n == 0) break;
    }
    // Pushes out the last, partial page.
    flush(true);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// A 4-channel module with one looping square-wave sample and one pattern
// that plays it on every row of channel 1 at speed 1: 64 rows of 20 ms.
inline std::string TinyMod(bool loopSample = true) {
    std::string s(20, '\0');
    s.replace(0, 4, "tiny");
    const uint16_t words = 128;  // sample length in 16-bit words
    for (int i = 0; i < 31; ++i) {
        std::string h(30, '\0');
        if (i == 0) {
            // Only the first sample is defined. Its length is big-endian in 16-bit words, so 128
            // words are 256 bytes.
            h[22] = char(words >> 8);
            h[23] = char(words & 0xFF);
            h[24] = 0;   // finetune
            h[25] = 64;  // volume
            h[26] = 0;
            h[27] = 0;  // repeat start
            h[28] = 0;
            h[29] = loopSample ? char(words) : 1;  // repeat length (1 = none)
        }
        s += h;
    }
    s += char(1);    // song length: one order
    s += char(127);  // restart byte
    // All 128 order entries are 0, so the single order plays pattern 0.
    std::string orders(128, '\0');
    s += orders;
    s += "M.K.";
    std::string pattern(64 * 4 * 4, '\0');
    for (int row = 0; row < 64; ++row) {
        const int period = 428;
        // Each row is 16 bytes, four channels of four bytes, and the first cell of the row is
        // channel 1.
        const size_t cell = static_cast<size_t>(row) * 16;
        // The sample number 1 is split: its high nibble goes in byte 0 with the top bits of the
        // period, its low nibble in the top of byte 2. Row 0 also carries effect F with parameter
        // 1.
        pattern[cell] = char((1 & 0xF0) | (period >> 8));
        pattern[cell + 1] = char(period & 0xFF);
        pattern[cell + 2] = char((1 & 0x0F) << 4 | (row == 0 ? 0xF : 0));
        pattern[cell + 3] = char(row == 0 ? 1 : 0);  // F01: speed 1
    }
    s += pattern;
    // 256 sample bytes, alternating 16 bytes of +100 with 16 bytes of -100.
    for (int i = 0; i < words * 2; ++i) s += char(i % 32 < 16 ? 100 : -100);
    return s;
}

}  // namespace audiotest
