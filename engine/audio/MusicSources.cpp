/*
 * Audio sources for the mixer's music channels: tracker modules through libopenmpt, Ogg Vorbis
 * through the tremor stream wrapper, and samples held in memory. Each Read fills interleaved
 * 16-bit frames and returns how many it produced; fewer than asked means the end was reached. Seek
 * positions differ: a module takes a packed order and row, the other two take milliseconds.
 * Modules and Ogg streams own their decoder handles and close them when destroyed.
 */
#include "engine/audio/MusicSources.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/audio/ogg/TremorStream.h"
#include "platform/DataPath.h"

namespace Brisk {

// ---------------------------------------------------------------- modules

std::unique_ptr<ModuleSource> ModuleSource::FromMemory(const std::vector<uint8_t>& bytes, std::string& error) {
    int code = 0;
    const char* message = nullptr;
    // Logging and errors are silenced; any message returned is freed with openmpt_free_string on
    // both paths.
    openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), &openmpt_log_func_silent,
                                                                nullptr, &openmpt_error_func_ignore, nullptr, &code,
                                                                &message, nullptr);
    if (!module) {
        error = message ? message : "not a module";
        if (message) openmpt_free_string(message);
        return nullptr;
    }
    if (message) openmpt_free_string(message);
    return std::unique_ptr<ModuleSource>(new ModuleSource(module));
}

std::unique_ptr<ModuleSource> ModuleSource::FromFile(const std::string& path, std::string& error) {
    FILE* f = platform::OpenFile(path, "rb");
    if (!f) {
        error = "cannot open " + path;
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    // The whole file is read in 64 KiB chunks, because the module is created from memory.
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    auto source = FromMemory(bytes, error);
    if (!source) error = path + ": " + error;
    return source;
}

ModuleSource::~ModuleSource() { openmpt_module_destroy(mModule); }

size_t ModuleSource::Read(int16_t* out, size_t frames) {
    size_t done = 0;
    while (done < frames) {
        // Output is stereo, so `done` frames are `done * 2` samples in. The loop fills the request
        // across short reads, and 0 frames means the song has ended.
        size_t got = openmpt_module_read_interleaved_stereo(mModule, Rate(), frames - done, out + done * 2);
        if (got == 0) break;
        done += got;
    }
    return done;
}

bool ModuleSource::Seek(int64_t position) {
    // The low 16 bits give the order and the next 16 the row: 0x00030005 is order 5, row 3.
    openmpt_module_set_position_order_row(mModule, static_cast<int32_t>(position & 0xFFFF),
                                          static_cast<int32_t>((position >> 16) & 0xFFFF));
    return true;
}

bool ModuleSource::SetLooping(bool loop) {
    // -1 repeats forever; 0 plays the song once and Read then returns 0 at its end.
    openmpt_module_set_repeat_count(mModule, loop ? -1 : 0);
    return true;
}

void ModuleSource::SetAmplification(double amount) {
    const double gain = std::clamp(amount, 0.001, 100.0);
    // Gain in millibels is 2000 x log10(factor): 1.0 gives 0, 2.0 gives 602, and the clamp keeps
    // the result within -6000..4000.
    openmpt_module_set_render_param(mModule, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL,
                                    static_cast<int32_t>(std::lround(2000.0 * std::log10(gain))));
}

double ModuleSource::DurationSeconds() const { return openmpt_module_get_duration_seconds(mModule); }

// ---------------------------------------------------------------- Ogg streams

std::unique_ptr<OggStreamSource> OggStreamSource::Open(const std::string& path, std::string& error) {
    const std::string real = platform::FilePath(path);
    brisk_tremor_stream* s = brisk_tremor_open(real.c_str());
    if (!s) {
        error = "cannot open " + path + " as Ogg Vorbis";
        return nullptr;
    }
    const int channels = brisk_tremor_channels(s);
    const long rate = brisk_tremor_rate(s);
    // Only mono or stereo at a rate the mixer accepts is opened; anything else is closed again
    // before returning.
    if (channels < 1 || channels > 2 || rate < long(platform::AudioMixer::kMinFrequency) ||
        rate > long(platform::AudioMixer::kMaxFrequency)) {
        brisk_tremor_close(s);
        error = path + ": unsupported format";
        return nullptr;
    }
    return std::unique_ptr<OggStreamSource>(new OggStreamSource(s));
}

OggStreamSource::OggStreamSource(brisk_tremor_stream* s)
    : mStream(s), mRate(static_cast<uint32_t>(brisk_tremor_rate(s))), mChannels(brisk_tremor_channels(s)) {}

OggStreamSource::~OggStreamSource() { brisk_tremor_close(mStream); }

size_t OggStreamSource::Read(int16_t* out, size_t frames) {
    const size_t frameBytes = size_t(mChannels) * 2;
    // Counted in bytes: 1024 stereo frames are 4096 bytes.
    size_t bytes = frames * frameBytes;
    size_t done = 0;
    char* dst = reinterpret_cast<char*>(out);
    while (done < bytes) {
        // Requests are capped at 64 KiB so the count fits the int the decoder takes.
        const int want = static_cast<int>(std::min<size_t>(bytes - done, 1 << 16));
        const long got = brisk_tremor_read(mStream, dst + done, want);
        if (got <= 0) break;  // the end, or a damaged page: the stream ends there
        done += static_cast<size_t>(got);
    }
    // A partial frame at the very end is dropped.
    return done / frameBytes;
}

bool OggStreamSource::Seek(int64_t ms) {
    // Milliseconds become sample frames: 1500 ms at 44100 Hz seeks to frame 66150. A return of 0
    // from the decoder means success.
    return brisk_tremor_seek(mStream, static_cast<long long>(ms) * mRate / 1000) == 0;
}

// ---------------------------------------------------------------- samples in memory

size_t PcmSource::Read(int16_t* out, size_t frames) {
    const size_t total = mPcm.Frames();
    // Limited to the frames left; a position at or past the end gives 0.
    const size_t n = std::min(frames, total - std::min(mFrame, total));
    const size_t samples = n * mPcm.format.channels;
    const size_t first = mFrame * mPcm.format.channels;
    if (mPcm.format.bits == 16) {
        std::memcpy(out, mPcm.bytes.data() + first * 2, samples * 2);
    } else {
        // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        for (size_t k = 0; k < samples; ++k) out[k] = static_cast<int16_t>((mPcm.bytes[first + k] - 128) * 256);
    }
    mFrame += n;
    return n;
}

bool PcmSource::Seek(int64_t ms) {
    if (ms < 0) return false;
    // Negative times are refused; 500 ms at 22050 Hz gives frame 11025, and times past the end
    // stop at the last frame.
    mFrame = std::min<size_t>(static_cast<size_t>(ms * mPcm.format.rate / 1000), mPcm.Frames());
    return true;
}

}  // namespace Brisk
