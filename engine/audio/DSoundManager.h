#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/audio/SoundManager.h"
#include "platform/AudioMixer.h"

namespace Brisk {

class DSoundManager;

// A playing copy of a sound: a duplicate of the sound's mixer buffer (sharing
// its samples) with its own volume, pan, pitch and play state.
class DSoundInstance : public SoundInstance {
public:
    // `source` is the sound's buffer; 0 (or no mixer) makes a silent instance.
    DSoundInstance(DSoundManager* manager, platform::AudioMixer* mixer, int source);
    ~DSoundInstance() override;

    void Discard() override;
    void SetSoundVolume(double volume) override;
    void SetSoundPan(int pan) override;
    void ShiftPitch(double semitones) override;
    void SetPlayVolume(double volume) override;
    void SetPlayPan(int pan) override;
    bool Start(bool loop, bool autoDiscard) override;
    void Halt() override;
    bool IsSounding() override;
    bool IsDiscarded() override;
    double GetPlayVolume() override { return mPlayVolume; }

    // True when the duplicate could be made (always true without a source).
    bool IsValid() const { return mValid; }
    // Sets the buffer volume from overall x play x sound volume.
    void ApplyAttenuation();
    void Stop();  // stops without touching auto-discard
    int Buffer() const { return mBuffer; }
    uint32_t GetBaseFrequency() const { return mBaseFrequency; }

    // The buffer level, in hundredths of a decibel, of a volume product.
    static long AttenuationLevel(double product);

private:
    void ApplyPan();

    DSoundManager* mManager;
    platform::AudioMixer* mMixer;
    int mBuffer = 0;
    bool mValid = true;
    bool mAutoDiscard = false;
    bool mStarted = false;
    bool mDiscarded = false;
    int mSoundPan = 0;
    double mSoundVolume = 1.0;
    int mPlayPan = 0;
    double mPlayVolume = 1.0;
    uint32_t mBaseFrequency = 44100;
};

// Sound effects on our software mixer: one buffer per sound id (0..255) with
// a default volume and pan, and 32 instance slots. Without a mixer (no audio
// output) every load succeeds without loading and every instance is silent.
class DSoundManager : public SoundManager {
public:
    static constexpr int kMaxSounds = 256;
    static constexpr int kMaxInstances = 32;
    using TickSource = std::function<uint32_t()>;

    // `ticks` gives milliseconds for the once-a-second reaping; default: a steady clock.
    explicit DSoundManager(platform::AudioMixer* device, TickSource ticks = {});
    ~DSoundManager() override;

    bool HasDevice() override { return mDevice != nullptr; }
    int LoadSoundToFreeId(const std::string& fileName) override;
    bool LoadSoundFile(int id, const std::string& fileName) override;
    void FreeSound(int id) override;
    void SetOverallVolume(double volume) override;
    bool SetDefaultVolume(int id, double volume) override;
    bool SetDefaultPan(int id, int pan) override;
    SoundInstance* AcquireInstance(int id) override;
    void FreeAllSounds() override;
    void DeleteAllInstances() override;
    double GetWaveOutVolume() override { return mWaveOutVolume / 65535.0; }
    void SetWaveOutVolume(double volume) override;
    void SetCooperativeWindow(void* window, bool windowed) override;
    void StopAllInstances() override;

    // The steps of LoadSoundFile, each into the id's buffer.
    bool LoadCachedWav(int id, const std::string& path);
    bool DecodeOgg(int id, const std::string& path);
    bool ReadAuFile(int id, const std::string& path);
    bool WriteCachedWav(int id, const std::string& cachePath, const std::string& sourcePath);

    double GetOverallVolume() const { return mOverallVolume; }
    uint32_t GetSoundSize(int id) const;
    bool HasSound(int id) const;
    SoundInstance* GetInstance(int slot) const;
    // Why the last load failed (empty after a success).
    std::string GetLastError() const;

private:
    bool StoreSound(int id, platform::PcmBlock&& pcm);
    void ReapFinishedInstances();
    int FindFreeSlot();

    platform::AudioMixer* mDevice;
    TickSource mTicks;
    mutable std::mutex mLock;  // the sound table: loads also run on the loading thread
    int mBuffers[kMaxSounds] = {};
    std::shared_ptr<const platform::PcmBlock> mData[kMaxSounds];
    uint32_t mSoundSizes[kMaxSounds] = {};
    double mDefaultVolumes[kMaxSounds];
    int mDefaultPans[kMaxSounds] = {};
    DSoundInstance* mInstances[kMaxInstances] = {};
    double mOverallVolume = 1.0;
    uint32_t mLastReap = 0;
    uint32_t mWaveOutVolume = 65535;  // stands in for the system mixer's level; that one is left alone
    std::string mLastError;
};

}  // namespace Brisk
