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

struct AudioMixer::Channel {
    std::unique_ptr<AudioSource> source;
    bool playing = false;
    bool paused = false;
    bool ended = false;
    bool loop = true;
    bool sourceLoops = false;
    double volume = 1.0;
    float appliedGain = -1.0f;  // gain of the last rendered frame; < 0 before the first render
    uint64_t step = kOne;
    uint64_t position = 0;           // in buffered frames, 32.32
    std::vector<int16_t> buffer;     // stereo frames from the source
    size_t frames = 0;
    bool sourceDone = false;
    std::vector<int16_t> scratch;

    void Reset() {
        frames = 0;
        position = 0;
        sourceDone = false;
        ended = false;
    }
};

AudioMixer::AudioMixer() = default;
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
    std::lock_guard<std::mutex> lock(mutex_);
    int id = nextId_++;
    voices_[id] = std::move(v);
    return id;
}

int AudioMixer::DuplicateBuffer(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return 0;
    auto v = std::make_unique<Voice>();
    v->data = it->second->data;
    v->frequency = it->second->frequency;
    int dup = nextId_++;
    voices_[dup] = std::move(v);
    return dup;
}

void AudioMixer::ReleaseBuffer(int id) {
    std::unique_ptr<Voice> gone;  // freed outside the lock
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    gone = std::move(it->second);
    voices_.erase(it);
}

bool AudioMixer::HasBuffer(int id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return voices_.count(id) != 0;
}

bool AudioMixer::SetVolume(int id, long hundredthsDb) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return false;
    it->second->volume = std::clamp(hundredthsDb, kSilence, 0L);
    it->second->UpdateGains();
    return true;
}

long AudioMixer::GetVolume(int id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(id);
    return it == voices_.end() ? kSilence : it->second->volume;
}

bool AudioMixer::SetPan(int id, long pan) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return false;
    it->second->pan = std::clamp(pan, -kMaxPan, kMaxPan);
    it->second->UpdateGains();
    return true;
}

long AudioMixer::GetPan(int id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(id);
    return it == voices_.end() ? 0 : it->second->pan;
}

bool AudioMixer::SetFrequency(int id, uint32_t hz) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return false;
    it->second->frequency = std::clamp(hz, kMinFrequency, kMaxFrequency);
    return true;
}

uint32_t AudioMixer::GetFrequency(int id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(id);
    return it == voices_.end() ? 0 : it->second->frequency;
}

bool AudioMixer::Play(int id, bool loop) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return false;
    Voice& v = *it->second;
    if ((v.position >> 32) >= v.data->Frames()) v.position = 0;  // a finished buffer plays again from its start
    v.playing = v.data->Frames() > 0;
    v.loop = loop;
    return true;
}

bool AudioMixer::Stop(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return false;
    it->second->playing = false;
    return true;
}

bool AudioMixer::IsPlaying(int id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(id);
    return it != voices_.end() && it->second->playing;
}

bool AudioMixer::SetPosition(int id, uint32_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return false;
    Voice& v = *it->second;
    uint64_t frame = std::min<uint64_t>(bytes / v.data->format.BlockAlign(), v.data->Frames());
    v.position = frame << 32;
    return true;
}

uint32_t AudioMixer::GetPosition(int id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return 0;
    const Voice& v = *it->second;
    return static_cast<uint32_t>((v.position >> 32) * v.data->format.BlockAlign());
}

size_t AudioMixer::BufferCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return voices_.size();
}

// ---- music channels ----

int AudioMixer::CreateChannel(std::unique_ptr<AudioSource> source) {
    if (!source || source->Rate() < kMinFrequency || source->Rate() > kMaxFrequency ||
        (source->Channels() != 1 && source->Channels() != 2))
        return 0;
    auto c = std::make_unique<Channel>();
    c->step = StepFor(source->Rate());
    c->sourceLoops = source->SetLooping(true);
    c->source = std::move(source);
    c->buffer.resize(kChannelChunk * 2);
    std::lock_guard<std::mutex> lock(mutex_);
    int id = nextId_++;
    channels_[id] = std::move(c);
    return id;
}

void AudioMixer::FreeChannel(int channel) {
    std::unique_ptr<Channel> gone;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = channels_.find(channel);
    if (it == channels_.end()) return;
    gone = std::move(it->second);
    channels_.erase(it);
}

bool AudioMixer::HasChannel(int channel) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return channels_.count(channel) != 0;
}

bool AudioMixer::PlayChannel(int channel, int64_t position, bool loop) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = channels_.find(channel);
    if (it == channels_.end()) return false;
    Channel& c = *it->second;
    c.loop = loop;
    c.sourceLoops = c.source->SetLooping(loop);
    if (position >= 0 || c.ended) {
        if (!c.source->Seek(position >= 0 ? position : 0)) return false;
        c.Reset();
    }
    c.playing = true;
    c.paused = false;
    return true;
}

bool AudioMixer::SeekChannel(int channel, int64_t position) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = channels_.find(channel);
    if (it == channels_.end() || position < 0 || !it->second->source->Seek(position)) return false;
    it->second->Reset();
    return true;
}

void AudioMixer::StopChannel(int channel) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = channels_.find(channel);
    if (it != channels_.end()) {
        it->second->playing = false;
        it->second->paused = false;
    }
}

void AudioMixer::PauseChannel(int channel) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = channels_.find(channel);
    if (it != channels_.end() && it->second->playing) it->second->paused = true;
}

void AudioMixer::ResumeChannel(int channel) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = channels_.find(channel);
    if (it != channels_.end()) it->second->paused = false;
}

void AudioMixer::SetChannelVolume(int channel, double volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = channels_.find(channel);
    if (it != channels_.end()) it->second->volume = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
}

double AudioMixer::GetChannelVolume(int channel) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = channels_.find(channel);
    return it == channels_.end() ? 0.0 : it->second->volume;
}

void AudioMixer::SetChannelAmplification(int channel, double amount) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = channels_.find(channel);
    if (it != channels_.end()) it->second->source->SetAmplification(amount);
}

bool AudioMixer::IsChannelPlaying(int channel) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = channels_.find(channel);
    return it != channels_.end() && it->second->playing && !it->second->paused && !it->second->ended;
}

void AudioMixer::SetMusicVolume(double volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    musicVolume_ = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
}

double AudioMixer::GetMusicVolume() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return musicVolume_;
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
    const int channels = c.source->Channels();
    bool rewound = false;
    while (c.frames < kChannelChunk && !c.sourceDone) {
        size_t want = kChannelChunk - c.frames;
        size_t got;
        if (channels == 2) {
            got = c.source->Read(c.buffer.data() + c.frames * 2, want);
        } else {
            c.scratch.resize(want);
            got = c.source->Read(c.scratch.data(), want);
            for (size_t k = 0; k < got; ++k) c.buffer[(c.frames + k) * 2] = c.buffer[(c.frames + k) * 2 + 1] = c.scratch[k];
        }
        got = std::min(got, want);
        c.frames += got;
        if (got > 0) rewound = false;
        if (got < want) {
            // The end of the source: rewind once when looping (an empty source ends).
            if (c.loop && !c.sourceLoops && !rewound && c.source->Seek(0)) {
                rewound = true;
                continue;
            }
            c.sourceDone = true;
        }
    }
}

void AudioMixer::MixChannel(Channel& c, float* acc, size_t frames) {
    const float target = static_cast<float>(c.volume * musicVolume_);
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
            c.ended = true;
            c.playing = false;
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
}

void AudioMixer::Render(int16_t* stereo, size_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    acc_.assign(frames * 2, 0.0f);
    for (auto& [id, v] : voices_)
        if (v->playing) MixVoice(*v, acc_.data(), frames);
    for (auto& [id, c] : channels_)
        if (c->playing && !c->paused && !c->ended) MixChannel(*c, acc_.data(), frames);
    for (size_t k = 0; k < frames * 2; ++k) {
        float s = std::nearbyint(acc_[k]);
        stereo[k] = static_cast<int16_t>(std::clamp(s, -32768.0f, 32767.0f));
    }
    framesRendered_ += frames;
}

uint64_t AudioMixer::FramesRendered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return framesRendered_;
}

std::vector<int16_t> NullAudioDevice::Render(size_t frames) {
    std::vector<int16_t> out(frames * 2);
    mixer_.Render(out.data(), frames);
    return out;
}

void NullAudioDevice::AdvanceMs(uint32_t ms) {
    size_t frames = static_cast<size_t>(uint64_t(ms) * AudioMixer::kOutputRate / 1000);
    std::vector<int16_t> out(4096 * 2);
    while (frames > 0) {
        size_t n = std::min<size_t>(frames, 4096);
        mixer_.Render(out.data(), n);
        frames -= n;
    }
}

}  // namespace platform
