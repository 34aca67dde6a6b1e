#include "platform/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

constexpr uint64_t kOne = uint64_t(1) << 32;  // 32.32 fixed point
constexpr size_t kRampFrames = 256;           // volume changes of music channels glide over this
constexpr size_t kChannelChunk = 4096;        // source frames held by a music channel

uint64_t StepFor(uint32_t frequency) {
    return static_cast<uint64_t>(static_cast<double>(frequency) / AudioMixer::kOutputRate * double(kOne) + 0.5);
}

// One sample of a buffer as a float in 16-bit units.
inline float SampleAt(const uint8_t* data, uint16_t bits, size_t index) {
    if (bits == 8) return (static_cast<int>(data[index]) - 128) * 256.0f;
    int16_t s;
    std::memcpy(&s, data + index * 2, 2);
    return s;
}

}  // namespace

bool PcmFormat::IsPlayable() const {
    return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= AudioMixer::kMinFrequency &&
           rate <= AudioMixer::kMaxFrequency;
}

struct AudioMixer::Voice {
    std::shared_ptr<const PcmBlock> data;
    long volume = 0;
    long pan = 0;
    uint32_t frequency = 0;
    float gainLeft = 1.0f, gainRight = 1.0f;
    uint64_t position = 0;  // frames, 32.32
    bool playing = false;
    bool loop = false;

    void UpdateGains() {
        float g = LevelToGain(volume);
        gainLeft = pan > 0 ? g * LevelToGain(-pan) : g;
        gainRight = pan < 0 ? g * LevelToGain(pan) : g;
    }
};

// A music channel. The fields down to `busy` are shared and belong to the
// mixer's lock; the rest is the render thread's own once the channel is
// published: the main thread only leaves orders for it and never touches the
// source or the buffer again, and it destroys the channel only while `busy`
// is clear.
struct AudioMixer::Channel {
    int id = 0;
    bool playing = false;
    bool paused = false;
    bool ended = false;  // ran out; reported by the render thread, cleared by a seek
    bool loop = true;
    double volume = 1.0;
    // Orders for the source, carried out by the render thread before it next reads.
    bool loopOrdered = false;
    bool seekOrdered = false;
    int64_t seekTo = 0;
    bool seekStarts = false;      // the seek belongs to a play: failing stops the channel
    bool restartIfEnded = false;  // a play from where it stands: an ended source starts again
    bool amplifyOrdered = false;
    double amplification = 1.0;
    uint32_t plays = 0;  // counts plays and seeks, so a block's outcome never overrides a newer one
    bool busy = false;   // the render thread is working on the channel outside the lock

    std::unique_ptr<AudioSource> source;
    bool sourceLoops = false;
    bool renderLoop = true;
    float appliedGain = -1.0f;  // gain of the last rendered frame; < 0 before the first render
    uint64_t step = kOne;
    uint64_t position = 0;        // in buffered frames, 32.32
    std::vector<int16_t> buffer;  // kChannelChunk stereo frames from the source
    size_t frames = 0;
    bool sourceDone = false;
    bool drained = false;         // the render thread's own view of `ended`
    std::vector<int16_t> mono;    // kChannelChunk frames of a mono source

    void Reset() {
        frames = 0;
        position = 0;
        sourceDone = false;
        drained = false;
    }
};

// What the render thread takes from a channel's shared fields for one block.
struct AudioMixer::ChannelOrders {
    bool loop;
    bool setLooping;
    bool seek;
    int64_t seekTo;
    bool seekStarts;
    bool restartIfEnded;
    bool amplify;
    double amplification;
    float gain;
    uint32_t plays;
};

// The lock of a main-thread call. Once released, it destroys the retired
// channels the render thread has let go of, so sources are never destroyed
// on the render thread nor under the lock.
class AudioMixer::MainThreadLock {
public:
    explicit MainThreadLock(AudioMixer& mixer) : mMixer(mixer), mLock(mixer.mMutex) {}
    ~MainThreadLock() {
        std::vector<std::unique_ptr<Channel>> idle;
        auto& retired = mMixer.mRetired;
        for (auto it = retired.begin(); it != retired.end();) {
            if ((*it)->busy) {
                ++it;
            } else {
                idle.push_back(std::move(*it));
                it = retired.erase(it);
            }
        }
        mLock.unlock();
    }
    MainThreadLock(const MainThreadLock&) = delete;
    MainThreadLock& operator=(const MainThreadLock&) = delete;

private:
    AudioMixer& mMixer;
    std::unique_lock<std::mutex> mLock;
};

AudioMixer::AudioMixer() : mAcc(kBlockFrames * 2) {}
AudioMixer::~AudioMixer() = default;

float AudioMixer::LevelToGain(long hundredthsDb) {
    if (hundredthsDb <= kSilence) return 0.0f;
    if (hundredthsDb >= 0) return 1.0f;
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// ---- sound-effect buffers ----

int AudioMixer::CreateBuffer(std::shared_ptr<const PcmBlock> data) {
    if (!data || !data->format.IsPlayable()) return 0;
    auto v = std::make_unique<Voice>();
    v->frequency = data->format.rate;
    v->data = std::move(data);
    MainThreadLock lock(*this);
    int id = mNextId++;
    mVoices[id] = std::move(v);
    return id;
}

int AudioMixer::DuplicateBuffer(int id) {
    MainThreadLock lock(*this);
    auto it = mVoices.find(id);
    if (it == mVoices.end()) return 0;
    auto v = std::make_unique<Voice>();
    v->data = it->second->data;
    v->frequency = it->second->frequency;
    int dup = mNextId++;
    mVoices[dup] = std::move(v);
    return dup;
}

void AudioMixer::ReleaseBuffer(int id) {
    std::unique_ptr<Voice> gone;  // freed outside the lock
    MainThreadLock lock(*this);
    auto it = mVoices.find(id);
    if (it == mVoices.end()) return;
    gone = std::move(it->second);
    mVoices.erase(it);
}

bool AudioMixer::HasBuffer(int id) const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mVoices.count(id) != 0;
}

bool AudioMixer::SetVolume(int id, long hundredthsDb) {
    MainThreadLock lock(*this);
    auto it = mVoices.find(id);
    if (it == mVoices.end()) return false;
    it->second->volume = std::clamp(hundredthsDb, kSilence, 0L);
    it->second->UpdateGains();
    return true;
}

long AudioMixer::GetVolume(int id) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mVoices.find(id);
    return it == mVoices.end() ? kSilence : it->second->volume;
}

bool AudioMixer::SetPan(int id, long pan) {
    MainThreadLock lock(*this);
    auto it = mVoices.find(id);
    if (it == mVoices.end()) return false;
    it->second->pan = std::clamp(pan, -kMaxPan, kMaxPan);
    it->second->UpdateGains();
    return true;
}

long AudioMixer::GetPan(int id) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mVoices.find(id);
    return it == mVoices.end() ? 0 : it->second->pan;
}

bool AudioMixer::SetFrequency(int id, uint32_t hz) {
    MainThreadLock lock(*this);
    auto it = mVoices.find(id);
    if (it == mVoices.end()) return false;
    it->second->frequency = std::clamp(hz, kMinFrequency, kMaxFrequency);
    return true;
}

uint32_t AudioMixer::GetFrequency(int id) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mVoices.find(id);
    return it == mVoices.end() ? 0 : it->second->frequency;
}

bool AudioMixer::Play(int id, bool loop) {
    MainThreadLock lock(*this);
    auto it = mVoices.find(id);
    if (it == mVoices.end()) return false;
    Voice& v = *it->second;
    if ((v.position >> 32) >= v.data->Frames()) v.position = 0;  // a finished buffer plays again from its start
    v.playing = v.data->Frames() > 0;
    v.loop = loop;
    return true;
}

bool AudioMixer::Stop(int id) {
    MainThreadLock lock(*this);
    auto it = mVoices.find(id);
    if (it == mVoices.end()) return false;
    it->second->playing = false;
    return true;
}

bool AudioMixer::IsPlaying(int id) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mVoices.find(id);
    return it != mVoices.end() && it->second->playing;
}

bool AudioMixer::SetPosition(int id, uint32_t bytes) {
    MainThreadLock lock(*this);
    auto it = mVoices.find(id);
    if (it == mVoices.end()) return false;
    Voice& v = *it->second;
    uint64_t frame = std::min<uint64_t>(bytes / v.data->format.BlockAlign(), v.data->Frames());
    v.position = frame << 32;
    return true;
}

uint32_t AudioMixer::GetPosition(int id) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mVoices.find(id);
    if (it == mVoices.end()) return 0;
    const Voice& v = *it->second;
    return static_cast<uint32_t>((v.position >> 32) * v.data->format.BlockAlign());
}

size_t AudioMixer::BufferCount() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mVoices.size();
}

// ---- music channels ----

int AudioMixer::CreateChannel(std::unique_ptr<AudioSource> source) {
    if (!source || source->Rate() < kMinFrequency || source->Rate() > kMaxFrequency ||
        (source->Channels() != 1 && source->Channels() != 2))
        return 0;
    // Everything the render thread needs is allocated here, on the main thread.
    auto c = std::make_unique<Channel>();
    c->step = StepFor(source->Rate());
    c->sourceLoops = source->SetLooping(true);
    c->source = std::move(source);
    c->buffer.resize(kChannelChunk * 2);
    if (c->source->Channels() == 1) c->mono.resize(kChannelChunk);
    MainThreadLock lock(*this);
    c->id = mNextId++;
    const int id = c->id;
    mChannels[id] = std::move(c);
    return id;
}

void AudioMixer::FreeChannel(int channel) {
    MainThreadLock lock(*this);
    auto it = mChannels.find(channel);
    if (it == mChannels.end()) return;
    // Retired rather than destroyed: the lock frees it now unless the render thread holds it.
    mRetired.push_back(std::move(it->second));
    mChannels.erase(it);
}

bool AudioMixer::HasChannel(int channel) const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mChannels.count(channel) != 0;
}

bool AudioMixer::PlayChannel(int channel, int64_t position, bool loop) {
    MainThreadLock lock(*this);
    auto it = mChannels.find(channel);
    if (it == mChannels.end()) return false;
    Channel& c = *it->second;
    c.loop = loop;
    c.loopOrdered = true;
    if (position >= 0 || c.ended) {
        c.seekOrdered = true;
        c.seekTo = position >= 0 ? position : 0;
        c.seekStarts = true;
        c.ended = false;
    } else {
        // Not ended as far as the main thread knows; the block being mixed now may end it.
        c.restartIfEnded = true;
    }
    c.playing = true;
    c.paused = false;
    ++c.plays;
    return true;
}

bool AudioMixer::SeekChannel(int channel, int64_t position) {
    MainThreadLock lock(*this);
    auto it = mChannels.find(channel);
    if (it == mChannels.end() || position < 0) return false;
    Channel& c = *it->second;
    if (!c.seekOrdered) c.seekStarts = false;
    c.seekOrdered = true;
    c.seekTo = position;
    c.ended = false;
    ++c.plays;
    return true;
}

void AudioMixer::StopChannel(int channel) {
    MainThreadLock lock(*this);
    auto it = mChannels.find(channel);
    if (it != mChannels.end()) {
        it->second->playing = false;
        it->second->paused = false;
    }
}

void AudioMixer::PauseChannel(int channel) {
    MainThreadLock lock(*this);
    auto it = mChannels.find(channel);
    if (it != mChannels.end() && it->second->playing) it->second->paused = true;
}

void AudioMixer::ResumeChannel(int channel) {
    MainThreadLock lock(*this);
    auto it = mChannels.find(channel);
    if (it != mChannels.end()) it->second->paused = false;
}

void AudioMixer::SetChannelVolume(int channel, double volume) {
    MainThreadLock lock(*this);
    auto it = mChannels.find(channel);
    if (it != mChannels.end()) it->second->volume = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
}

double AudioMixer::GetChannelVolume(int channel) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mChannels.find(channel);
    return it == mChannels.end() ? 0.0 : it->second->volume;
}

void AudioMixer::SetChannelAmplification(int channel, double amount) {
    MainThreadLock lock(*this);
    auto it = mChannels.find(channel);
    if (it != mChannels.end()) {
        it->second->amplifyOrdered = true;
        it->second->amplification = amount;
    }
}

bool AudioMixer::IsChannelPlaying(int channel) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mChannels.find(channel);
    return it != mChannels.end() && it->second->playing && !it->second->paused && !it->second->ended;
}

void AudioMixer::SetMusicVolume(double volume) {
    MainThreadLock lock(*this);
    mMusicVolume = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
}

double AudioMixer::GetMusicVolume() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mMusicVolume;
}

// ---- mixing ----

void AudioMixer::MixVoice(Voice& v, float* acc, size_t frames) {
    const PcmBlock& pcm = *v.data;
    const size_t total = pcm.Frames();
    const uint8_t* data = pcm.bytes.data();
    const uint16_t bits = pcm.format.bits;
    const bool stereo = pcm.format.channels == 2;
    const uint64_t step = StepFor(v.frequency);
    const float gl = v.gainLeft, gr = v.gainRight;
    for (size_t f = 0; f < frames; ++f) {
        size_t i = static_cast<size_t>(v.position >> 32);
        if (i >= total) {
            if (!v.loop || total == 0) {
                v.playing = false;
                v.position = uint64_t(total) << 32;
                return;
            }
            v.position %= uint64_t(total) << 32;
            i = static_cast<size_t>(v.position >> 32);
        }
        const float frac = static_cast<float>(v.position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        size_t j = i + 1 < total ? i + 1 : (v.loop ? 0 : i);
        float l, r;
        if (stereo) {
            float l0 = SampleAt(data, bits, i * 2), r0 = SampleAt(data, bits, i * 2 + 1);
            l = l0;
            r = r0;
            if (frac != 0.0f) {
                l += (SampleAt(data, bits, j * 2) - l0) * frac;
                r += (SampleAt(data, bits, j * 2 + 1) - r0) * frac;
            }
        } else {
            float s0 = SampleAt(data, bits, i);
            l = s0;
            if (frac != 0.0f) l += (SampleAt(data, bits, j) - s0) * frac;
            r = l;
        }
        acc[f * 2] += l * gl;
        acc[f * 2 + 1] += r * gr;
        v.position += step;
    }
}

// Keeps the channel's buffer filled from its source: drops the frames played
// and reads more, rewinding a looping source that does not loop by itself.
void AudioMixer::Refill(Channel& c) {
    size_t consumed = std::min(static_cast<size_t>(c.position >> 32), c.frames);
    if (consumed > 0) {
        std::memmove(c.buffer.data(), c.buffer.data() + consumed * 2, (c.frames - consumed) * 2 * sizeof(int16_t));
        c.frames -= consumed;
        c.position -= uint64_t(consumed) << 32;
    }
    const bool mono = c.source->Channels() != 2;
    bool rewound = false;
    while (c.frames < kChannelChunk && !c.sourceDone) {
        size_t want = kChannelChunk - c.frames;
        size_t got;
        if (!mono) {
            got = c.source->Read(c.buffer.data() + c.frames * 2, want);
        } else {
            got = c.source->Read(c.mono.data(), want);
            for (size_t k = 0; k < std::min(got, want); ++k)
                c.buffer[(c.frames + k) * 2] = c.buffer[(c.frames + k) * 2 + 1] = c.mono[k];
        }
        got = std::min(got, want);
        c.frames += got;
        if (got > 0) rewound = false;
        if (got < want) {
            // The end of the source: rewind once when looping (an empty source ends).
            if (c.renderLoop && !c.sourceLoops && !rewound && c.source->Seek(0)) {
                rewound = true;
                continue;
            }
            c.sourceDone = true;
        }
    }
}

// Mixes one block of a channel at `target` gain (ramped from the last block's);
// true when the source ran out.
bool AudioMixer::MixChannel(Channel& c, float target, float* acc, size_t frames) {
    float gain = c.appliedGain < 0.0f ? target : c.appliedGain;
    const size_t ramp = std::min(frames, kRampFrames);
    const float delta = ramp ? (target - gain) / ramp : 0.0f;
    for (size_t f = 0; f < frames; ++f) {
        size_t i = static_cast<size_t>(c.position >> 32);
        if (i + 1 >= c.frames && !c.sourceDone) {
            Refill(c);
            i = static_cast<size_t>(c.position >> 32);
        }
        if (i >= c.frames) {
            c.drained = true;
            break;
        }
        const int16_t* a = &c.buffer[i * 2];
        float l = a[0], r = a[1];
        const uint32_t fracBits = static_cast<uint32_t>(c.position & 0xFFFFFFFFu);
        if (fracBits && i + 1 < c.frames) {
            const float frac = fracBits * (1.0f / 4294967296.0f);
            l += (a[2] - a[0]) * frac;
            r += (a[3] - a[1]) * frac;
        }
        if (f < ramp) gain += delta;
        if (f + 1 == ramp) gain = target;
        acc[f * 2] += l * gain;
        acc[f * 2 + 1] += r * gain;
        c.position += c.step;
    }
    c.appliedGain = target;
    return c.drained;
}

bool AudioMixer::PlayChannelBlock(Channel& c, const ChannelOrders& orders, float* acc, size_t frames) {
    c.renderLoop = orders.loop;
    if (orders.setLooping) c.sourceLoops = c.source->SetLooping(orders.loop);
    if (orders.amplify) c.source->SetAmplification(orders.amplification);
    const bool restart = !orders.seek && orders.restartIfEnded && c.drained;
    if (orders.seek || restart) {
        if (c.source->Seek(restart ? 0 : orders.seekTo))
            c.Reset();
        else if (restart || orders.seekStarts)
            return true;  // a play the source cannot start
    }
    return MixChannel(c, orders.gain, acc, frames);
}

void AudioMixer::RenderBlock(int16_t* stereo, size_t frames) {
    float* acc = mAcc.data();
    std::fill(acc, acc + frames * 2, 0.0f);
    std::unique_lock<std::mutex> lock(mMutex);
    for (auto& [id, v] : mVoices)
        if (v->playing) MixVoice(*v, acc, frames);
    mFramesRendered += frames;

    // Music channels one at a time: take the channel's orders under the lock,
    // decode and mix without it, then report the outcome under it again.
    auto audible = [](const Channel& c) { return c.playing && !c.paused && !c.ended; };
    auto it = mChannels.begin();
    while (it != mChannels.end()) {
        Channel& c = *it->second;
        if (!audible(c)) {
            ++it;
            continue;
        }
        const ChannelOrders orders{c.loop,       c.loopOrdered,
                                   c.seekOrdered, c.seekTo,
                                   c.seekStarts,  c.restartIfEnded,
                                   c.amplifyOrdered, c.amplification,
                                   static_cast<float>(c.volume * mMusicVolume), c.plays};
        c.loopOrdered = c.seekOrdered = c.seekStarts = c.restartIfEnded = c.amplifyOrdered = false;
        c.busy = true;
        lock.unlock();
        const bool stopped = PlayChannelBlock(c, orders, acc, frames);
        lock.lock();
        c.busy = false;  // a channel freed meanwhile waits in mRetired for the main thread
        if (stopped && c.plays == orders.plays) {
            // A play or seek ordered meanwhile decides instead; a drained source ends again next block.
            c.ended = c.drained;
            c.playing = false;
        }
        it = mChannels.upper_bound(c.id);
    }
    lock.unlock();

    for (size_t k = 0; k < frames * 2; ++k) {
        float s = std::nearbyint(acc[k]);
        stereo[k] = static_cast<int16_t>(std::clamp(s, -32768.0f, 32767.0f));
    }
}

void AudioMixer::Render(int16_t* stereo, size_t frames) {
    while (frames > 0) {
        const size_t n = std::min(frames, kBlockFrames);
        RenderBlock(stereo, n);
        stereo += n * 2;
        frames -= n;
    }
}

uint64_t AudioMixer::FramesRendered() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mFramesRendered;
}

std::vector<int16_t> NullAudioDevice::Render(size_t frames) {
    std::vector<int16_t> out(frames * 2);
    mMixer.Render(out.data(), frames);
    return out;
}

void NullAudioDevice::AdvanceMs(uint32_t ms) {
    size_t frames = static_cast<size_t>(uint64_t(ms) * AudioMixer::kOutputRate / 1000);
    std::vector<int16_t> out(4096 * 2);
    while (frames > 0) {
        size_t n = std::min<size_t>(frames, 4096);
        mMixer.Render(out.data(), n);
        frames -= n;
    }
}

}  // namespace platform
