#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// Layout of PCM sample data: 8-bit samples are unsigned (128 = silence),
// 16-bit samples are signed little-endian; channels are interleaved.
struct PcmFormat {
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;

    uint16_t BlockAlign() const { return static_cast<uint16_t>(channels * bits / 8); }
    uint32_t BytesPerSecond() const { return rate * BlockAlign(); }
    // What the mixer can play: 1 or 2 channels, 8 or 16 bits, 100..100000 Hz.
    bool IsPlayable() const;
};

// Immutable sample data, shared by a sound buffer and all its duplicates.
struct PcmBlock {
    PcmFormat format;
    std::vector<uint8_t> bytes;

    size_t Frames() const { return format.BlockAlign() ? bytes.size() / format.BlockAlign() : 0; }
};

// A decoder feeding a music channel: modules, Ogg and WAV streams.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual uint32_t Rate() const = 0;  // frames per second
    virtual int Channels() const = 0;   // 1 or 2
    // Writes up to `frames` interleaved frames; fewer than asked means the end was reached.
    virtual size_t Read(int16_t* out, size_t frames) = 0;
    // Moves to a position in the source's own unit (0 = the beginning).
    virtual bool Seek(int64_t position) = 0;
    // Sources that loop by themselves (modules honour their restart position)
    // take the flag and return true; others are rewound by the mixer.
    virtual bool SetLooping(bool /*loop*/) { return false; }
    // Amplification factor (1.0 = unchanged); sources without one ignore it.
    virtual void SetAmplification(double /*amount*/) {}
};

// Our software mixer. Sound-effect buffers behave as the engine expects of a
// hardware-style sound buffer: volume and pan in hundredths of a decibel,
// playback frequency, duplicates that share the sample data, play (once or
// looping), stop and a play cursor. Music channels play AudioSources with a
// linear volume under a global music volume. Render() mixes everything into
// 16-bit stereo at 44.1 kHz.
//
// Threads: Render() runs on the output device's thread, every other call on
// the main thread. The mixer's lock guards the settings both threads see and
// is held while sound-effect buffers are mixed (arithmetic on samples in
// memory), never while a source decodes. A music channel's source belongs to
// the render thread once the channel exists: seeks, looping and amplification
// asked for on the main thread are carried out by the render thread before it
// next reads the source, and a channel freed while it is being decoded is only
// retired then, to be destroyed by a later main-thread call once the render
// thread has let go of it. Render() itself allocates and frees nothing (what
// a source's decoder does inside Read is its own affair).
class AudioMixer {
public:
    static constexpr uint32_t kOutputRate = 44100;
    static constexpr long kSilence = -10000;     // hundredths of a dB
    static constexpr long kMaxPan = 10000;
    static constexpr uint32_t kMinFrequency = 100;
    static constexpr uint32_t kMaxFrequency = 100000;
    // Render() mixes in blocks of at most this many frames (its scratch size).
    static constexpr size_t kBlockFrames = 1024;

    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // ---- sound-effect buffers (ids > 0; 0 = none) ----
    // A new stopped buffer at volume 0 dB, centre pan, the data's own rate.
    // 0 when the data is missing or not playable.
    int CreateBuffer(std::shared_ptr<const PcmBlock> data);
    // A new buffer sharing the data of `id` (format and frequency copied, volume and pan reset); 0 when `id` is unknown.
    int DuplicateBuffer(int id);
    void ReleaseBuffer(int id);
    bool HasBuffer(int id) const;
    // Clamped to kSilence..0.
    bool SetVolume(int id, long hundredthsDb);
    long GetVolume(int id) const;
    // Clamped to -kMaxPan..kMaxPan; positive attenuates the left channel.
    bool SetPan(int id, long pan);
    long GetPan(int id) const;
    // Clamped to kMinFrequency..kMaxFrequency.
    bool SetFrequency(int id, uint32_t hz);
    uint32_t GetFrequency(int id) const;  // 0 for an unknown id
    bool Play(int id, bool loop);
    bool Stop(int id);
    bool IsPlaying(int id) const;
    // Play cursor in bytes of the buffer's data.
    bool SetPosition(int id, uint32_t bytes);
    uint32_t GetPosition(int id) const;
    size_t BufferCount() const;

    // ---- music channels (ids > 0; 0 = none) ----
    int CreateChannel(std::unique_ptr<AudioSource> source);
    void FreeChannel(int channel);
    bool HasChannel(int channel) const;
    // Plays from `position` (in the source's unit), or from where it stands when position is -1
    // (from the beginning once it has ended). The source moves before its next block is mixed;
    // a source that cannot move there stops the channel.
    bool PlayChannel(int channel, int64_t position, bool loop);
    // Moves a channel to `position` (in the source's unit) without changing its play state;
    // false for an unknown channel or a negative position. A source that cannot move there
    // keeps its place.
    bool SeekChannel(int channel, int64_t position);
    // Stops; the position is kept, so a later play with -1 continues.
    void StopChannel(int channel);
    void PauseChannel(int channel);
    void ResumeChannel(int channel);
    // Linear volume 0..1 (clamped); changes are ramped over one render call to avoid clicks.
    void SetChannelVolume(int channel, double volume);
    double GetChannelVolume(int channel) const;
    void SetChannelAmplification(int channel, double amount);
    // Playing, not paused and not at its end.
    bool IsChannelPlaying(int channel) const;
    // Global music volume 0..1 (clamped).
    void SetMusicVolume(double volume);
    double GetMusicVolume() const;

    // Mixes `frames` frames of interleaved 16-bit stereo at kOutputRate.
    void Render(int16_t* stereo, size_t frames);
    uint64_t FramesRendered() const;

    // Amplitude factor of a level in hundredths of a decibel (kSilence or below = 0).
    static float LevelToGain(long hundredthsDb);

private:
    struct Voice;
    struct Channel;
    struct ChannelOrders;
    class MainThreadLock;
    void RenderBlock(int16_t* stereo, size_t frames);
    static void MixVoice(Voice& v, float* acc, size_t frames);
    // Carries out the orders and mixes one block of a channel; true when the channel stopped.
    static bool PlayChannelBlock(Channel& c, const ChannelOrders& orders, float* acc, size_t frames);
    static bool MixChannel(Channel& c, float target, float* acc, size_t frames);
    static void Refill(Channel& c);

    mutable std::mutex mMutex;
    std::map<int, std::unique_ptr<Voice>> mVoices;
    std::map<int, std::unique_ptr<Channel>> mChannels;
    // Freed channels, destroyed by the main thread once the render thread has let go of them.
    std::vector<std::unique_ptr<Channel>> mRetired;
    int mNextId = 1;
    double mMusicVolume = 1.0;
    uint64_t mFramesRendered = 0;
    std::vector<float> mAcc;  // kBlockFrames stereo frames, sized once; used by Render() only
};

// The device of tests and of machines without audio output: renders into
// memory on demand, or advances the mixer by a span of time.
class NullAudioDevice {
public:
    explicit NullAudioDevice(AudioMixer& mixer) : mMixer(mixer) {}
    // `frames` interleaved stereo frames (2 x frames samples).
    std::vector<int16_t> Render(size_t frames);
    // Renders and discards the audio of `ms` milliseconds.
    void AdvanceMs(uint32_t ms);

private:
    AudioMixer& mMixer;
};

}  // namespace platform
