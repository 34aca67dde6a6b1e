#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioMixer.h"

struct brisk_tremor_stream;
struct openmpt_module;

namespace Brisk {

// A tracker module (MOD, XM, S3M, IT and more), rendered at the mixer's rate.
// Positions are an order in the low 16 bits and a row in the high 16 bits.
class ModuleSource : public platform::AudioSource {
public:
    // Null when the bytes are no module the player knows.
    static std::unique_ptr<ModuleSource> FromMemory(const std::vector<uint8_t>& bytes, std::string& error);
    static std::unique_ptr<ModuleSource> FromFile(const std::string& path, std::string& error);
    ~ModuleSource() override;

    uint32_t Rate() const override { return platform::AudioMixer::kOutputRate; }
    int Channels() const override { return 2; }
    size_t Read(int16_t* out, size_t frames) override;
    bool Seek(int64_t position) override;
    bool SetLooping(bool loop) override;
    void SetAmplification(double amount) override;
    double DurationSeconds() const;

private:
    explicit ModuleSource(openmpt_module* module) : mModule(module) {}
    openmpt_module* mModule;
};

// An Ogg Vorbis file decoded while it plays. Positions are milliseconds.
class OggStreamSource : public platform::AudioSource {
public:
    static std::unique_ptr<OggStreamSource> Open(const std::string& path, std::string& error);
    ~OggStreamSource() override;

    uint32_t Rate() const override { return mRate; }
    int Channels() const override { return mChannels; }
    size_t Read(int16_t* out, size_t frames) override;
    bool Seek(int64_t ms) override;

private:
    explicit OggStreamSource(brisk_tremor_stream* s);
    brisk_tremor_stream* mStream;
    uint32_t mRate;
    int mChannels;
};

// Samples held in memory (WAV music). Positions are milliseconds.
class PcmSource : public platform::AudioSource {
public:
    explicit PcmSource(platform::PcmBlock pcm) : mPcm(std::move(pcm)) {}
    uint32_t Rate() const override { return mPcm.format.rate; }
    int Channels() const override { return mPcm.format.channels; }
    size_t Read(int16_t* out, size_t frames) override;
    bool Seek(int64_t ms) override;

private:
    platform::PcmBlock mPcm;
    size_t mFrame = 0;
};

}  // namespace Brisk
