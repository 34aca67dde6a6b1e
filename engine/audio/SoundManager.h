#pragma once
#include <string>

namespace Brisk {

// One playing copy of a loaded sound, held in one of the manager's 32 slots.
// Instances are deleted by their manager only, never by the caller.
class SoundInstance {
public:
    virtual ~SoundInstance() = default;
    // Halts the instance and marks its slot as free for reuse.
    virtual void Discard() = 0;
    virtual void SetSoundVolume(double volume) = 0;
    virtual void SetSoundPan(int pan) = 0;
    virtual void ShiftPitch(double semitones) = 0;
    virtual void SetPlayVolume(double volume) = 0;
    virtual void SetPlayPan(int pan) = 0;
    // Plays from the start; true when the device accepted the request.
    virtual bool Start(bool loop, bool autoDiscard) = 0;
    // Stops, rewinds and clears auto-discard.
    virtual void Halt() = 0;
    virtual bool IsSounding() = 0;
    virtual bool IsDiscarded() = 0;
    virtual double GetPlayVolume() = 0;
};

// Sound effects by numeric id (0..255) and their playing instances.
// Volumes are 0.0..1.0; pans are in hundredths of a decibel.
class SoundManager {
public:
    virtual ~SoundManager() = default;
    virtual bool HasDevice() = 0;
    // Loads into the highest free id; the id, or -1.
    virtual int LoadSoundToFreeId(const std::string& fileName) = 0;
    // Loads "<name>.wav", "<name>.ogg" or "<name>.au" (through the cache) into an id.
    virtual bool LoadSoundFile(int id, const std::string& fileName) = 0;
    virtual void FreeSound(int id) = 0;
    virtual void SetOverallVolume(double volume) = 0;
    virtual bool SetDefaultVolume(int id, double volume) = 0;
    virtual bool SetDefaultPan(int id, int pan) = 0;
    // A new instance of the id's sound, or null (no sound, or every slot busy).
    virtual SoundInstance* AcquireInstance(int id) = 0;
    virtual void FreeAllSounds() = 0;
    virtual void DeleteAllInstances() = 0;
    virtual double GetWaveOutVolume() = 0;
    virtual void SetWaveOutVolume(double volume) = 0;
    virtual void SetCooperativeWindow(void* window, bool windowed) = 0;
    // Stops every instance; auto-discarding ones are still reaped.
    virtual void StopAllInstances() = 0;
};

}  // namespace Brisk
