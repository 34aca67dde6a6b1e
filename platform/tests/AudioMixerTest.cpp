/*
 * Tests for the AudioMixer: they build PCM voices and streaming channels, render through a
 * NullAudioDevice, and compare the interleaved stereo output sample by sample with values worked
 * out from volume, pan, rate and loop settings. CountingSource supplies music whose frames are
 * easy to recognise, since frame k holds k + 1. The last group runs Render on a thread of its own.
 * A Gate stops a source inside Read there, so the tests can show that main-thread calls neither
 * wait for the render thread nor destroy a channel under it.
 */
#include "platform/AudioMixer.h"
#include "platform/testing/AllocationWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>


using platform::AudioMixer;
using platform::NullAudioDevice;
using platform::PcmBlock;
using platform::PcmFormat;

namespace {

// Wraps 16-bit samples as a block in the host's byte order; the sample count must be a multiple of
// `channels` for whole frames.
std::shared_ptr<const PcmBlock> Block16(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples) {
    auto b = std::make_shared<PcmBlock>();
    b->format = {channels, rate, 16};
    // Two bytes per sample, so the byte count is twice the sample count.
    b->bytes.resize(samples.size() * 2);
    std::memcpy(b->bytes.data(), samples.data(), b->bytes.size());
    return b;
}

// Left (or right) channel of rendered stereo.
std::vector<int16_t> Side(const std::vector<int16_t>& stereo, int side) {
    std::vector<int16_t> s;
    // Output is interleaved left/right, so every second sample starting at `side` (0 left, 1
    // right) picks one channel.
    for (size_t i = side; i < stereo.size(); i += 2) s.push_back(stereo[i]);
    return s;
}

TEST(AudioMixer, VolumeAndPanInHundredthsOfADecibel) {
    struct Case {
        long volume, pan;
        int16_t left, right;
    };
    // Values are hundredths of a decibel applied to a 10000 sample. -2000 is -20 dB, a factor of
    // 0.1, so 1000. Pan 10000 silences the left side, and pan 20000 behaves the same. In the last
    // case the left gets -600 - 2000 = -2600, about 0.0501, so 501, while the right gets -600
    // alone, about 0.501, so 5012. A volume of +500 is expected to leave 10000 unchanged.
    const Case cases[] = {
        {0, 0, 10000, 10000},      {-2000, 0, 1000, 1000},  {0, 10000, 0, 10000},    {0, -2000, 10000, 1000},
        {-10000, 0, 0, 0},         {0, 20000, 0, 10000},    {500, 0, 10000, 10000},  {-600, 2000, 501, 5012},
    };
    for (const Case& c : cases) {
        AudioMixer mixer;
        NullAudioDevice device(mixer);
        int id = mixer.CreateBuffer(Block16(1, 44100, {10000, 10000}));
        ASSERT_NE(id, 0);
        mixer.SetVolume(id, c.volume);
        mixer.SetPan(id, c.pan);
        ASSERT_TRUE(mixer.Play(id, false));
        std::vector<int16_t> out = device.Render(1);
        EXPECT_EQ(out[0], c.left) << c.volume << " " << c.pan;
        EXPECT_EQ(out[1], c.right) << c.volume << " " << c.pan;
    }
}

TEST(AudioMixer, SampleFormatsStereoAnd8Bit) {
    AudioMixer mixer;
    NullAudioDevice device(mixer);
    int stereo = mixer.CreateBuffer(Block16(2, 44100, {100, -200, 300, -400}));
    auto u8 = std::make_shared<PcmBlock>();
    u8->format = {1, 44100, 8};
    // Unsigned 8-bit: 0x80 is silence, and the rows below expect 0xFF to give 127 * 256 = 32512
    // and 0x00 to give -128 * 256 = -32768.
    u8->bytes = {0x80, 0xFF, 0x00};
    int eight = mixer.CreateBuffer(u8);
    mixer.Play(stereo, false);
    // Four stereo samples are two frames, so the third rendered frame is silence.
    EXPECT_EQ(device.Render(3), (std::vector<int16_t>{100, -200, 300, -400, 0, 0}));
    mixer.Play(eight, false);
    EXPECT_EQ(Side(device.Render(3), 0), (std::vector<int16_t>{0, 32512, -32768}));
}

TEST(AudioMixer, FrequencyResamplesWithInterpolation) {
    AudioMixer mixer;
    NullAudioDevice device(mixer);
    int half = mixer.CreateBuffer(Block16(1, 22050, {0, 1000, 2000, 3000}));
    mixer.Play(half, false);
    // A 22050 Hz buffer played at 44100 advances half a frame per output frame. The midpoints are
    // interpolated, the last sample is held once, and then silence follows.
    EXPECT_EQ(Side(device.Render(10), 0), (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 2500, 3000, 3000, 0, 0}));
    EXPECT_FALSE(mixer.IsPlaying(half));

    int fast = mixer.CreateBuffer(Block16(1, 44100, {1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(mixer.SetFrequency(fast, 88200));
    mixer.Play(fast, false);
    // At 88200 each output frame skips one source frame, so six frames play as 1, 3, 5 and then
    // the buffer ends.
    EXPECT_EQ(Side(device.Render(4), 0), (std::vector<int16_t>{1, 3, 5, 0}));

    // Out-of-range frequencies are clamped to kMinFrequency or kMaxFrequency instead of being
    // refused.
    mixer.SetFrequency(fast, 5);
    EXPECT_EQ(mixer.GetFrequency(fast), AudioMixer::kMinFrequency);
    mixer.SetFrequency(fast, 500000);
    EXPECT_EQ(mixer.GetFrequency(fast), AudioMixer::kMaxFrequency);
}

TEST(AudioMixer, LoopStopPositionAndReplay) {
    AudioMixer mixer;
    NullAudioDevice device(mixer);
    int id = mixer.CreateBuffer(Block16(1, 44100, {1, 2, 3}));
    mixer.Play(id, true);
    EXPECT_EQ(Side(device.Render(7), 0), (std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1}));
    // Seven frames of a three-frame loop end one frame into the third pass. The position is
    // counted in bytes, so one 16-bit mono frame is 2.
    EXPECT_EQ(mixer.GetPosition(id), 2u);  // one frame (2 bytes) into the third pass
    mixer.Stop(id);
    EXPECT_FALSE(mixer.IsPlaying(id));
    EXPECT_EQ(Side(device.Render(2), 0), (std::vector<int16_t>{0, 0}));
    mixer.Play(id, false);  // continues from the cursor
    EXPECT_EQ(Side(device.Render(4), 0), (std::vector<int16_t>{2, 3, 0, 0}));
    EXPECT_FALSE(mixer.IsPlaying(id));
    // Byte 4 is frame 2, which holds the value 3.
    mixer.SetPosition(id, 4);
    mixer.Play(id, false);
    EXPECT_EQ(Side(device.Render(2), 0), (std::vector<int16_t>{3, 0}));
    mixer.Play(id, false);  // a finished buffer starts again from its beginning
    EXPECT_EQ(Side(device.Render(1), 0), (std::vector<int16_t>{1}));
}

TEST(AudioMixer, DuplicatesShareDataButNotSettings) {
    AudioMixer mixer;
    NullAudioDevice device(mixer);
    int original = mixer.CreateBuffer(Block16(1, 22050, {20000, 20000}));
    // The volume is set on the original only; the duplicate is expected to start at 0 but to copy
    // the frequency.
    mixer.SetVolume(original, -2000);
    mixer.SetFrequency(original, 44100);
    int dup = mixer.DuplicateBuffer(original);
    ASSERT_NE(dup, 0);
    EXPECT_EQ(mixer.GetVolume(dup), 0);
    EXPECT_EQ(mixer.GetFrequency(dup), 44100u);
    mixer.ReleaseBuffer(original);  // the duplicate keeps the samples alive
    EXPECT_FALSE(mixer.HasBuffer(original));
    mixer.Play(dup, false);
    // At 44100 the 22050 Hz data plays one source frame per output frame: two samples, then
    // silence.
    EXPECT_EQ(Side(device.Render(3), 0), (std::vector<int16_t>{20000, 20000, 0}));
    EXPECT_EQ(mixer.DuplicateBuffer(original), 0);
}

TEST(AudioMixer, SumsSaturateAndBadInputIsRefused) {
    AudioMixer mixer;
    NullAudioDevice device(mixer);
    // Two voices of +/-30000 sum to +/-60000, which saturates to the int16 limits instead of
    // wrapping.
    for (int k = 0; k < 2; ++k) mixer.Play(mixer.CreateBuffer(Block16(1, 44100, {30000, -30000})), false);
    EXPECT_EQ(Side(device.Render(2), 0), (std::vector<int16_t>{32767, -32768}));

    EXPECT_EQ(mixer.CreateBuffer(nullptr), 0);
    // Three channels and a 50 Hz rate are refused with id 0, as is a null block.
    EXPECT_EQ(mixer.CreateBuffer(Block16(3, 44100, {1, 2, 3})), 0);
    EXPECT_EQ(mixer.CreateBuffer(Block16(1, 50, {1})), 0);
    EXPECT_FALSE(mixer.Play(999, false));
    EXPECT_FALSE(mixer.SetVolume(999, 0));
    EXPECT_EQ(mixer.GetFrequency(999), 0u);
}

// A source whose frame k holds the value k + 1 in every channel.
class CountingSource : public platform::AudioSource {
public:
    CountingSource(size_t length, uint32_t rate = 44100, int channels = 2, int* seeks = nullptr)
        : mLength(length), mRate(rate), mChannels(channels), mSeeks(seeks) {}
    uint32_t Rate() const override { return mRate; }
    int Channels() const override { return mChannels; }
    size_t Read(int16_t* out, size_t frames) override {
        // Returns fewer frames than asked once the end is reached. A return of 0 tells the mixer
        // that the source has ended.
        size_t n = std::min(frames, mLength - mPos);
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < mChannels; ++c) out[i * mChannels + c] = static_cast<int16_t>(mPos + i + 1);
        mPos += n;
        return n;
    }
    bool Seek(int64_t position) override {
        if (mSeeks) ++*mSeeks;
        // Seeks past the end are clamped to the length, so the next Read returns 0.
        mPos = std::min<size_t>(static_cast<size_t>(position), mLength);
        return true;
    }

private:
    size_t mLength, mPos = 0;
    uint32_t mRate;
    int mChannels;
    int* mSeeks;
};

TEST(AudioMixerMusic, ChannelPlaysToItsEndOrLoops) {
    AudioMixer mixer;
    NullAudioDevice device(mixer);
    int seeks = 0;
    int once = mixer.CreateChannel(std::make_unique<CountingSource>(5));
    int looped = mixer.CreateChannel(std::make_unique<CountingSource>(3, 44100, 2, &seeks));
    ASSERT_TRUE(mixer.PlayChannel(once, 0, false));
    // Five frames, then silence once the source returns 0, and the channel stops by itself.
    EXPECT_EQ(Side(device.Render(7), 1), (std::vector<int16_t>{1, 2, 3, 4, 5, 0, 0}));
    EXPECT_FALSE(mixer.IsChannelPlaying(once));

    ASSERT_TRUE(mixer.PlayChannel(looped, 0, true));
    EXPECT_EQ(Side(device.Render(8), 0), (std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1, 2}));
    EXPECT_TRUE(mixer.IsChannelPlaying(looped));
    // A seek for the start of play plus one rewind at each of the two loop ends gives at least
    // three.
    EXPECT_GE(seeks, 3);

    // An ended channel played "from where it stands" starts again.
    mixer.StopChannel(looped);
    // Position -1 means "from where it stands"; for a channel that has ended, that is the
    // beginning.
    ASSERT_TRUE(mixer.PlayChannel(once, -1, false));
    EXPECT_EQ(Side(device.Render(2), 1), (std::vector<int16_t>{1, 2}));
}

TEST(AudioMixerMusic, PauseStopAndContinue) {
    AudioMixer mixer;
    NullAudioDevice device(mixer);
    int ch = mixer.CreateChannel(std::make_unique<CountingSource>(100));
    mixer.PlayChannel(ch, 0, false);
    EXPECT_EQ(Side(device.Render(2), 0), (std::vector<int16_t>{1, 2}));
    mixer.PauseChannel(ch);
    EXPECT_FALSE(mixer.IsChannelPlaying(ch));
    EXPECT_EQ(Side(device.Render(2), 0), (std::vector<int16_t>{0, 0}));
    mixer.ResumeChannel(ch);
    EXPECT_EQ(Side(device.Render(1), 0), (std::vector<int16_t>{3}));
    mixer.StopChannel(ch);
    EXPECT_EQ(Side(device.Render(1), 0), (std::vector<int16_t>{0}));
    // Stop keeps the source position, so -1 continues at frame 3, which holds 4.
    mixer.PlayChannel(ch, -1, false);  // continues
    EXPECT_EQ(Side(device.Render(1), 0), (std::vector<int16_t>{4}));
    mixer.SeekChannel(ch, 50);
    // The seek applies before the next frame, so frame 50 plays, holding 51.
    EXPECT_EQ(Side(device.Render(1), 0), (std::vector<int16_t>{51}));
    mixer.PlayChannel(ch, 0, false);  // restarts
    EXPECT_EQ(Side(device.Render(1), 0), (std::vector<int16_t>{1}));
}

TEST(AudioMixerMusic, VolumesRampAndMonoSourcesAreResampled) {
    AudioMixer mixer;
    NullAudioDevice device(mixer);
    class Constant : public CountingSource {
    public:
        // The length is only there for the base class, since this Read never runs out and always
        // fills both channels with 1000.
        Constant() : CountingSource(1 << 20) {}
        size_t Read(int16_t* out, size_t frames) override {
            std::fill(out, out + frames * 2, int16_t(1000));
            return frames;
        }
    };
    int ch = mixer.CreateChannel(std::make_unique<Constant>());
    mixer.SetChannelVolume(ch, 0.5);
    mixer.PlayChannel(ch, 0, true);
    // The first block plays at 0.5 straight away, with no ramp from silence.
    EXPECT_EQ(device.Render(1)[0], 500);  // the first block starts at its volume
    mixer.SetChannelVolume(ch, 1.0);
    // A volume change ramps instead of jumping: the output rises monotonically and reaches 1000 by
    // frame 255.
    std::vector<int16_t> ramp = Side(device.Render(300), 0);
    EXPECT_GT(ramp[0], 500);
    EXPECT_LT(ramp[100], 1000);
    for (size_t i = 1; i < 256; ++i) EXPECT_GE(ramp[i], ramp[i - 1]);
    EXPECT_EQ(ramp[255], 1000);
    EXPECT_EQ(ramp[299], 1000);
    mixer.SetMusicVolume(4.0);  // clamped to 1
    EXPECT_EQ(mixer.GetMusicVolume(), 1.0);
    mixer.SetMusicVolume(0.25);
    // The music volume multiplies the channel volume: 1000 * 0.25 = 250 once the ramp is over.
    EXPECT_EQ(Side(device.Render(300), 0)[299], 250);
    mixer.FreeChannel(ch);

    mixer.SetMusicVolume(1.0);
    int mono = mixer.CreateChannel(std::make_unique<CountingSource>(3, 22050, 1));
    mixer.PlayChannel(mono, 0, false);
    std::vector<int16_t> out = device.Render(6);
    // A mono 22050 Hz source is resampled to 44100 and copied to both sides, which the next line
    // checks.
    EXPECT_EQ(Side(out, 0), (std::vector<int16_t>{1, 2, 2, 2, 3, 3}));  // 1, 1.5, 2, 2.5, 3 and the last held
    EXPECT_EQ(Side(out, 0), Side(out, 1));
}

TEST(AudioMixer, NullDeviceAdvancesByTime) {
    AudioMixer mixer;
    NullAudioDevice device(mixer);
    // 22050 frames at 44100 Hz last 500 ms, so the channel still plays at 400 ms and has ended by
    // 600 ms.
    int ch = mixer.CreateChannel(std::make_unique<CountingSource>(44100 / 2));
    mixer.PlayChannel(ch, 0, false);
    device.AdvanceMs(400);
    EXPECT_TRUE(mixer.IsChannelPlaying(ch));
    device.AdvanceMs(200);
    EXPECT_FALSE(mixer.IsChannelPlaying(ch));
    // 600 ms at 44100 Hz is 26460 frames.
    EXPECT_EQ(mixer.FramesRendered(), 44100u * 600 / 1000);
}

TEST(AudioMixerMusic, ASourceThatCannotMoveStopsAPlayAndKeepsItsPlaceOnASeek) {
    class Unseekable : public CountingSource {
    public:
        Unseekable() : CountingSource(100) {}
        // Every seek fails, which lets the test follow what the render thread does when a
        // requested move cannot happen.
        bool Seek(int64_t) override { return false; }
    };
    AudioMixer mixer;
    NullAudioDevice device(mixer);
    int ch = mixer.CreateChannel(std::make_unique<Unseekable>());
    // PlayChannel only queues the seek to 5 and reports success. The failure comes during the
    // render, which stops the channel without output.
    EXPECT_TRUE(mixer.PlayChannel(ch, 5, false));  // the render thread finds out
    EXPECT_EQ(Side(device.Render(2), 0), (std::vector<int16_t>{0, 0}));
    EXPECT_FALSE(mixer.IsChannelPlaying(ch));
    EXPECT_TRUE(mixer.PlayChannel(ch, -1, false));  // from where it stands: the start
    EXPECT_EQ(Side(device.Render(2), 0), (std::vector<int16_t>{1, 2}));
    EXPECT_TRUE(mixer.SeekChannel(ch, 50));
    // The queued seek to 50 fails on the render thread, and play continues from frame 2, which
    // holds 3.
    EXPECT_EQ(Side(device.Render(1), 0), (std::vector<int16_t>{3}));
    EXPECT_TRUE(mixer.IsChannelPlaying(ch));
    // A negative position or an unknown channel is refused at once on the main thread.
    EXPECT_FALSE(mixer.SeekChannel(ch, -1));
    EXPECT_FALSE(mixer.SeekChannel(999, 0));
}

// ---- the render thread against the main thread ----

using platform::AllocationWatch;

TEST(AudioMixer, RenderAllocatesNothingAndSplitsLongRequestsIntoBlocks) {
    // Voices and channels of every kind: 8-bit mono and 16-bit stereo voices, a
    // looping stereo channel the mixer rewinds, a mono channel that ends, and
    // orders (seek, amplification) waiting for the render thread.
    auto setUp = [](AudioMixer& m) {
        auto u8 = std::make_shared<PcmBlock>();
        u8->format = {1, 11025, 8};
        u8->bytes = {0x80, 0xC0, 0xFF, 0x40};
        m.Play(m.CreateBuffer(u8), true);
        int stereo = m.CreateBuffer(Block16(2, 22050, {100, -200, 300, -400, 500, -600}));
        m.SetPan(stereo, 1500);
        m.Play(stereo, true);
        m.PlayChannel(m.CreateChannel(std::make_unique<CountingSource>(700)), 0, true);
        int mono = m.CreateChannel(std::make_unique<CountingSource>(1300, 22050, 1));
        m.PlayChannel(mono, 0, false);
        m.SeekChannel(mono, 100);
        m.SetChannelAmplification(mono, 2.0);
        return mono;
    };
    // Both mixers get the same setup, so rendering in one call and in pieces of 100 frames must
    // produce identical output. Any difference would come from how requests are split into blocks.
    AudioMixer whole, pieces;
    const int mono = setUp(whole);
    setUp(pieces);
    // Two and a half blocks, so the whole request crosses block boundaries and ends mid-block.
    const size_t n = AudioMixer::kBlockFrames * 5 / 2;
    std::vector<int16_t> a(n * 2), b(n * 2);
    int allocations;
    {
        // Only the renders are counted, since setUp allocates freely.
        AllocationWatch counter;
        whole.Render(a.data(), n);
        for (size_t done = 0; done < n; done += 100) pieces.Render(b.data() + done * 2, std::min<size_t>(100, n - done));
        allocations = counter.Count();
    }
    EXPECT_EQ(a, b);
    EXPECT_EQ(whole.FramesRendered(), n);
    EXPECT_FALSE(whole.IsChannelPlaying(mono));  // 1200 frames at half speed end within the render
    // The count only means something where AllocationWatch can count; otherwise the output
    // comparisons above still run.
    if (!AllocationWatch::Available()) GTEST_SKIP() << "allocations are counted in sanitizer builds only";
    EXPECT_EQ(allocations, 0);
}

// Where the test and a source's Read meet: the first Read announces itself
// and waits until the test opens the gate. The wait is bounded only so that a
// mixer that blocks the main thread fails the test instead of hanging it.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, open = false, timedOut = false;
    int destroyed = 0;
    std::thread::id destroyedOn;

    bool WaitEntered() {
        std::unique_lock<std::mutex> lock(mutex);
        // Returns false if the source did not reach Read within 10 seconds, so the test fails
        // instead of blocking.
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return entered; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    void Pass() {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        // Records a timeout instead of throwing, so the render thread always returns and can be
        // joined.
        if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return open; })) timedOut = true;
    }
    template <typename T>
    T Read(const T& field) {
        std::lock_guard<std::mutex> lock(mutex);
        return field;
    }
};

class GatedSource : public CountingSource {
public:
    explicit GatedSource(Gate& gate) : CountingSource(1 << 20), mGate(gate) {}
    // Notes how often and on which thread it is destroyed, under the gate's mutex, since
    // destruction may happen on any thread.
    ~GatedSource() override {
        std::lock_guard<std::mutex> lock(mGate.mutex);
        ++mGate.destroyed;
        mGate.destroyedOn = std::this_thread::get_id();
    }
    size_t Read(int16_t* out, size_t frames) override {
        // Only the first Read waits at the gate; later Reads run at once.
        if (!mPassed) {
            mPassed = true;
            mGate.Pass();
        }
        return CountingSource::Read(out, frames);
    }

private:
    Gate& mGate;
    bool mPassed = false;
};

// A render on a thread of its own, as the output device runs it.
class AudioMixerThreads : public ::testing::Test {
protected:
    // Opens the gate and joins the render thread even when an assertion returned early, so no
    // thread is left blocked or unjoined.
    ~AudioMixerThreads() override { FinishRender(); }
    void StartRender(size_t frames) {
        mAudio = std::thread([this, frames] {
            std::vector<int16_t> out(frames * 2);
            mixer.Render(out.data(), frames);
        });
    }
    void FinishRender() {
        gate.Open();
        if (mAudio.joinable()) mAudio.join();
    }

    // Members are destroyed in reverse order, so the gate outlives the mixer and its GatedSource
    // can still touch it when it is destroyed.
    Gate gate;
    AudioMixer mixer;
    NullAudioDevice device{mixer};

private:
    std::thread mAudio;
};

TEST_F(AudioMixerThreads, MainThreadCallsDoNotWaitForADecodingSource) {
    int voice = mixer.CreateBuffer(Block16(1, 44100, {10000, 10000}));
    int ch = mixer.CreateChannel(std::make_unique<GatedSource>(gate));
    mixer.PlayChannel(ch, 0, true);
    StartRender(256);
    ASSERT_TRUE(gate.WaitEntered());
    // The source is inside Read on the render thread until the gate opens.
    mixer.SetChannelVolume(ch, 0.5);
    mixer.SetMusicVolume(1.0);
    EXPECT_TRUE(mixer.SetVolume(voice, -2000));
    EXPECT_TRUE(mixer.Play(voice, true));
    EXPECT_TRUE(mixer.SeekChannel(ch, 10));
    EXPECT_TRUE(mixer.IsChannelPlaying(ch));
    EXPECT_EQ(mixer.GetChannelVolume(ch), 0.5);
    FinishRender();
    EXPECT_FALSE(gate.Read(gate.timedOut));
    // What was asked meanwhile holds from the next block: the voice at -20 dB,
    // the channel from frame 10 at half volume once the ramp is over.
    EXPECT_EQ(Side(device.Render(300), 0)[299], 1000 + (10 + 299 + 1) / 2);
}

TEST_F(AudioMixerThreads, AChannelFreedWhileDecodingIsDestroyedOnceLaterOnTheMainThread) {
    int ch = mixer.CreateChannel(std::make_unique<GatedSource>(gate));
    mixer.PlayChannel(ch, 0, false);
    StartRender(256);
    ASSERT_TRUE(gate.WaitEntered());
    // Freed while the render thread is still inside the source's Read; the handle disappears at
    // once, but the source must not be destroyed yet.
    mixer.FreeChannel(ch);
    EXPECT_FALSE(mixer.HasChannel(ch));
    EXPECT_EQ(gate.Read(gate.destroyed), 0);  // still inside Read
    FinishRender();
    EXPECT_FALSE(gate.Read(gate.timedOut));
    EXPECT_EQ(gate.Read(gate.destroyed), 0);  // the render thread let go of it and left it
    // Any later main-thread call, here a volume change, destroys the released source on this
    // thread.
    mixer.SetMusicVolume(0.5);                // the next main-thread call frees it
    EXPECT_EQ(gate.Read(gate.destroyed), 1);
    EXPECT_EQ(gate.Read(gate.destroyedOn), std::this_thread::get_id());
    // Further renders and calls must not destroy it a second time.
    device.Render(10);
    mixer.SetMusicVolume(1.0);
    EXPECT_EQ(gate.Read(gate.destroyed), 1);
}

}  // namespace
