/*
 * Sound effects held as one mixer buffer per id in a fixed table and played through DSoundInstance
 * objects, each a duplicate of its sound's buffer with its own volume, pan, pitch and play state.
 * A load tries a cached WAV first, then the .wav, .ogg and .au files, and writes decoded .ogg and
 * .au samples back to the cache. Instances occupy 32 slots that FindFreeSlot refills from empty or
 * discarded entries, reaping finished ones at most once a second. The mutex guards the buffer,
 * sample, size and error tables. The level sent to the mixer comes from overall x play x sound
 * volume through AttenuationLevel.
 */
#include "engine/audio/DSoundManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/audio/SoundFile.h"
#include "platform/DataPath.h"

namespace Brisk {
namespace {

bool ValidId(int id) { return id >= 0 && id < DSoundManager::kMaxSounds; }

uint32_t SteadyMilliseconds() {
    using namespace std::chrono;
    // Milliseconds are cut to 32 bits; the wrap does not matter because ReapFinishedInstances
    // compares by unsigned difference.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A relative name: longer than 2 characters, no leading "\" or "/", no drive colon.
bool IsRelativeName(const std::string& name) {
    // For example "sounds\boom" is relative, while "/boom", "\boom", "C:\boom" and the
    // two-character "ab" are not.
    return name.size() > 2 && name[0] != '\\' && name[0] != '/' && name[1] != ':';
}

}  // namespace

// ---------------------------------------------------------------- instance

DSoundInstance::DSoundInstance(DSoundManager* manager, platform::AudioMixer* mixer, int source)
    : mManager(manager), mMixer(mixer) {
    // Without a mixer or with source 0 the buffer stays 0, so every later call on the instance
    // does nothing and it plays silence while still counting as valid.
    if (mMixer && source) {
        mBuffer = mMixer->DuplicateBuffer(source);
        // A failed duplicate marks the instance invalid; AcquireInstance then deletes it instead
        // of storing it.
        if (!mBuffer) {
            mValid = false;
            return;
        }
        // Read from the duplicate so that ShiftPitch always shifts from the sound's own rate, not
        // from an earlier shifted one.
        mBaseFrequency = mMixer->GetFrequency(mBuffer);
    }
}

DSoundInstance::~DSoundInstance() {
    if (mBuffer) mMixer->ReleaseBuffer(mBuffer);
}

long DSoundInstance::AttenuationLevel(double p) {
    if (!(p > 0.0)) p = 0.0;  // negative and NaN volumes are silence
    // Volume 1 gives log10(10) - 1 = 0, so level 0; 0.5 gives (log10(5.5) - 1) x 2333 = -605. Any
    // product below about 0.043 falls under -2000, and 0 gives -2333, so both map to silence;
    // large products are capped at 100000.
    const double level = std::trunc((std::log10(9.0 * p + 1.0) - 1.0) * 2333.0);
    if (level < -2000.0) return platform::AudioMixer::kSilence;
    return level > 100000.0 ? 100000L : static_cast<long>(level);
}

void DSoundInstance::ApplyAttenuation() {
    if (!mBuffer) return;
    mMixer->SetVolume(mBuffer, AttenuationLevel(mManager->GetOverallVolume() * mPlayVolume * mSoundVolume));
}

void DSoundInstance::ApplyPan() {
    // The mixer clamps the sum to its range.
    if (mBuffer) mMixer->SetPan(mBuffer, static_cast<long>(static_cast<long long>(mSoundPan) + mPlayPan));
}

void DSoundInstance::Discard() {
    Halt();
    mDiscarded = true;
}

void DSoundInstance::SetSoundVolume(double volume) {
    mSoundVolume = volume;
    ApplyAttenuation();
}

void DSoundInstance::SetSoundPan(int pan) {
    mSoundPan = pan;
    ApplyPan();
}

void DSoundInstance::ShiftPitch(double semitones) {
    if (!mBuffer) return;
    // Each semitone multiplies the base rate by the constant, and twelve of them give about a
    // factor of 2, so 22050 Hz shifted by 12 becomes 44100 Hz. The result is then held to the
    // mixer's frequency range.
    double hz = std::trunc(mBaseFrequency * std::pow(1.0594630943592953, semitones));
    if (!(hz >= platform::AudioMixer::kMinFrequency)) hz = platform::AudioMixer::kMinFrequency;  // NaN too
    if (hz > platform::AudioMixer::kMaxFrequency) hz = platform::AudioMixer::kMaxFrequency;
    mMixer->SetFrequency(mBuffer, static_cast<uint32_t>(hz));
}

void DSoundInstance::SetPlayVolume(double volume) {
    mPlayVolume = volume;
    ApplyAttenuation();
}

void DSoundInstance::SetPlayPan(int pan) {
    mPlayPan = pan;
    ApplyPan();
}

bool DSoundInstance::Start(bool loop, bool autoDiscard) {
    // Halt rewinds to the start and clears auto-discard before the new flag is set. A silent
    // instance is still marked started, so with autoDiscard it is discarded at its next
    // IsDiscarded check.
    Halt();
    mStarted = true;
    mAutoDiscard = autoDiscard;
    if (!mBuffer) return false;
    return mMixer->Play(mBuffer, loop);
}

void DSoundInstance::Halt() {
    if (!mBuffer) return;
    mMixer->Stop(mBuffer);
    // The rewind makes a later Start play from the beginning, and clearing auto-discard keeps a
    // halted instance from being reaped.
    mMixer->SetPosition(mBuffer, 0);
    mAutoDiscard = false;
}

void DSoundInstance::Stop() {
    // The position and the auto-discard flag are left as they are, so an auto-discard instance
    // stopped here stops sounding and is reaped later.
    if (mBuffer) mMixer->Stop(mBuffer);
}

bool DSoundInstance::IsSounding() { return mStarted && mBuffer && mMixer->IsPlaying(mBuffer); }

bool DSoundInstance::IsDiscarded() {
    // Discarding happens lazily when polled: it needs auto-discard, a started play and a buffer
    // that has gone quiet.
    if (!mDiscarded && mAutoDiscard && mStarted && !IsSounding()) Discard();
    return mDiscarded;
}

// ---------------------------------------------------------------- manager

DSoundManager::DSoundManager(platform::AudioMixer* device, TickSource ticks)
    : mDevice(device), mTicks(ticks ? std::move(ticks) : TickSource(&SteadyMilliseconds)) {
    // The default volumes have no in-class initializer, so every id starts at full volume here.
    std::fill(std::begin(mDefaultVolumes), std::end(mDefaultVolumes), 1.0);
    // Set to the current time so that the first reap waits a full second.
    mLastReap = mTicks();
}

DSoundManager::~DSoundManager() {
    DeleteAllInstances();
    FreeAllSounds();
}

int DSoundManager::LoadSoundToFreeId(const std::string& fileName) {
    int id = -1;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // The search runs from the highest id down, so automatically chosen ids fill from 255
        // toward 0. The function returns -1 when every id holds a buffer or when the load fails.
        for (int k = kMaxSounds - 1; k >= 0; --k)
            if (!mBuffers[k]) {
                id = k;
                break;
            }
    }
    if (id < 0 || !LoadSoundFile(id, fileName)) return -1;
    return id;
}

bool DSoundManager::LoadSoundFile(int id, const std::string& name) {
    if (!ValidId(id)) return false;
    // Freeing first means a failed load leaves the id empty rather than holding the old sound.
    FreeSound(id);
    if (!mDevice) return true;  // no output: nothing to load into, and the game runs silent

    std::string cachePath;
    if (IsRelativeName(name)) {
        // For example "sfx\boom" is cached as "cached\sfx\boom.wav"; absolute names keep cachePath
        // empty, and WriteCachedWav then writes nothing.
        cachePath = "cached\\" + name + ".wav";
        if (LoadCachedWav(id, cachePath)) return true;
        CreateFoldersFor(cachePath);
    }
    std::string reasons;
    // Failures of files that exist are worth a line; absent kinds are normal.
    auto note = [&](const std::string& path) {
        std::lock_guard<std::mutex> lock(mLock);
        // Only files that exist add a reason, so a sound shipped only as .au does not report the
        // missing .wav and .ogg.
        if (platform::PathExists(path)) {
            std::fprintf(stderr, "Sound: %s\n", mLastError.c_str());
            reasons += (reasons.empty() ? "" : "; ") + mLastError;
        }
    };
    if (LoadCachedWav(id, name + ".wav")) return true;
    note(name + ".wav");
    if (DecodeOgg(id, name + ".ogg")) {
        WriteCachedWav(id, cachePath, name + ".ogg");
        return true;
    }
    note(name + ".ogg");
    if (ReadAuFile(id, name + ".au")) {
        WriteCachedWav(id, cachePath, name + ".au");
        return true;
    }
    note(name + ".au");
    std::lock_guard<std::mutex> lock(mLock);
    // When no candidate file exists, the error names all three kinds; otherwise it joins the
    // reasons from the files that failed to load.
    mLastError = reasons.empty() ? "no sound file " + name + " (.wav, .ogg or .au)" : reasons;
    return false;
}

bool DSoundManager::StoreSound(int id, platform::PcmBlock&& pcm) {
    if (!ValidId(id) || !mDevice) return false;
    // The shared samples outlive this call: the mixer buffer, mData and WriteCachedWav all refer
    // to the same block.
    auto data = std::make_shared<const platform::PcmBlock>(std::move(pcm));
    const int buffer = mDevice->CreateBuffer(data);
    std::lock_guard<std::mutex> lock(mLock);
    if (!buffer) {
        mLastError = "the sound cannot be played in its format";
        return false;
    }
    // Any earlier buffer of this id is released only after the new one exists, so a failed store
    // keeps the old sound.
    if (mBuffers[id]) mDevice->ReleaseBuffer(mBuffers[id]);
    mBuffers[id] = buffer;
    mData[id] = data;
    // Size in bytes of sample data, not frames.
    mSoundSizes[id] = static_cast<uint32_t>(data->bytes.size());
    mLastError.clear();
    return true;
}

bool DSoundManager::LoadCachedWav(int id, const std::string& path) {
    platform::PcmBlock pcm;
    std::string error;
    if (!ReadWavFile(path, pcm, error)) {
        std::lock_guard<std::mutex> lock(mLock);
        mLastError = error;
        return false;
    }
    return StoreSound(id, std::move(pcm));
}

bool DSoundManager::DecodeOgg(int id, const std::string& path) {
    platform::PcmBlock pcm;
    std::string error;
    if (!DecodeOggFile(path, pcm, error)) {
        std::lock_guard<std::mutex> lock(mLock);
        mLastError = error;
        return false;
    }
    return StoreSound(id, std::move(pcm));
}

bool DSoundManager::ReadAuFile(int id, const std::string& path) {
    platform::PcmBlock pcm;
    std::string error;
    if (!Brisk::ReadAuFile(path, pcm, error)) {
        std::lock_guard<std::mutex> lock(mLock);
        mLastError = error;
        return false;
    }
    return StoreSound(id, std::move(pcm));
}

bool DSoundManager::WriteCachedWav(int id, const std::string& cachePath, const std::string& sourcePath) {
    if (cachePath.empty() || !ValidId(id)) return false;
    std::shared_ptr<const platform::PcmBlock> data;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Only the shared pointer is taken under the lock; the file is written without it, and the
        // copy keeps the samples alive even if FreeSound runs meanwhile.
        data = mData[id];
    }
    return data && WriteCachedWavFile(cachePath, sourcePath, *data);
}

void DSoundManager::FreeSound(int id) {
    if (!ValidId(id)) return;
    std::lock_guard<std::mutex> lock(mLock);
    // Instances keep their duplicates, which share the samples.
    if (mBuffers[id] && mDevice) mDevice->ReleaseBuffer(mBuffers[id]);
    mBuffers[id] = 0;
    mData[id].reset();
    mSoundSizes[id] = 0;
}

void DSoundManager::FreeAllSounds() {
    for (int id = 0; id < kMaxSounds; ++id) FreeSound(id);
}

void DSoundManager::SetOverallVolume(double volume) {
    // Live instances get the new level at once; later instances read it in ApplyAttenuation.
    mOverallVolume = volume;
    for (DSoundInstance* inst : mInstances)
        if (inst) inst->ApplyAttenuation();
}

bool DSoundManager::SetDefaultVolume(int id, double volume) {
    if (!ValidId(id)) return false;
    mDefaultVolumes[id] = volume;
    return true;
}

bool DSoundManager::SetDefaultPan(int id, int pan) {
    if (!ValidId(id)) return false;
    mDefaultPans[id] = pan;
    return true;
}

void DSoundManager::ReapFinishedInstances() {
    const uint32_t now = mTicks();
    // The unsigned difference survives the 32-bit wrap: last 4294967000 and now 500 give 796, so
    // no reap happens yet.
    if (now - mLastReap <= 1000) return;
    for (DSoundInstance*& inst : mInstances)
        if (inst && inst->IsDiscarded()) {
            delete inst;
            inst = nullptr;
        }
    mLastReap = now;
}

int DSoundManager::FindFreeSlot() {
    ReapFinishedInstances();
    for (int k = 0; k < kMaxInstances; ++k) {
        if (!mInstances[k]) return k;
        // Between reaps a discarded slot is still reused at once, since the check here runs on
        // each call; -1 means all 32 slots hold live instances.
        if (mInstances[k]->IsDiscarded()) {
            delete mInstances[k];
            mInstances[k] = nullptr;
            return k;
        }
    }
    return -1;
}

SoundInstance* DSoundManager::AcquireInstance(int id) {
    if (!ValidId(id)) return nullptr;
    const int slot = FindFreeSlot();
    if (slot < 0) return nullptr;
    // Without a device the source stays 0 and a silent instance is made; with one, an id that has
    // no loaded buffer yields null.
    int source = 0;
    if (mDevice) {
        std::lock_guard<std::mutex> lock(mLock);
        source = mBuffers[id];
        if (!source) return nullptr;
    }
    auto* inst = new DSoundInstance(this, mDevice, source);
    if (!inst->IsValid()) {
        // The sound is simply not played; the game goes on.
        std::fprintf(stderr, "Sound: cannot make a playing copy of sound %d\n", id);
        delete inst;
        return nullptr;
    }
    // The overall volume is applied first, and the default pan and volume then re-apply with the
    // id's settings.
    inst->ApplyAttenuation();
    mInstances[slot] = inst;
    inst->SetSoundPan(mDefaultPans[id]);
    inst->SetSoundVolume(mDefaultVolumes[id]);
    return inst;
}

void DSoundManager::DeleteAllInstances() {
    for (DSoundInstance*& inst : mInstances) {
        delete inst;
        inst = nullptr;
    }
}

void DSoundManager::SetWaveOutVolume(double volume) {
    // NaN and negatives become 0 and values above 1 become 1; 0.5 is stored as 32767, which reads
    // back as about 0.49998.
    if (!(volume >= 0.0)) volume = 0.0;
    mWaveOutVolume = static_cast<uint32_t>(std::min(volume, 1.0) * 65535.0);
}

void DSoundManager::SetCooperativeWindow(void*, bool) {
    // The mixer's output is shared by every window; there is nothing to set.
}

void DSoundManager::StopAllInstances() {
    for (DSoundInstance* inst : mInstances)
        if (inst) inst->Stop();
}

uint32_t DSoundManager::GetSoundSize(int id) const {
    if (!ValidId(id)) return 0;
    std::lock_guard<std::mutex> lock(mLock);
    return mSoundSizes[id];
}

bool DSoundManager::HasSound(int id) const {
    if (!ValidId(id)) return false;
    std::lock_guard<std::mutex> lock(mLock);
    return mBuffers[id] != 0;
}

SoundInstance* DSoundManager::GetInstance(int slot) const {
    // Slots outside 0..31 and empty slots both give null.
    return slot >= 0 && slot < kMaxInstances ? mInstances[slot] : nullptr;
}

std::string DSoundManager::GetLastError() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mLastError;
}

}  // namespace Brisk
