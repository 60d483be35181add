// Output channels over the memory back end: static and stream buffers,
// the stream thread's refills, loops, 3D mode and the wave reader.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/sound/sound_device.h"
#include "platform/sound/wave_reader.h"
#include "sound_fixtures.h"

namespace {

using namespace soundtest;

// Puts generated waves on numbered output channels, renders frames from the memory back end and
// compares them with the waves' own samples. A channel is prepared first, then given its volume,
// pan or frequency, then started; rendering moves the sound on. Its kind tells what it holds: 0
// for nothing, 1 for a static buffer, 2 for a stream that a second thread keeps refilling. The
// last tests leave the channels out and hand wave images straight to the reader that parses them.
struct Channels : MemorySound {};

// Volume and pan count in hundredths of a decibel: -600 is -6 dB, a factor of 10^-0.3 or about
// 0.5, and a pan of 10000 to one side silences the other.
TEST_F(Channels, OneShotFollowsVolumePanAndFrequency) {
    const auto wave = noiseWave(0.5);
    const auto s = samples16(wave);
    struct Case { int32_t volume, pan; uint32_t hz; double left, right; size_t length; };
    const double minus6 = std::pow(10.0, -0.3);
    for (const Case c : {Case{-600, 0, 22050, minus6, minus6, s.size()}, Case{0, -10000, 22050, 1, 0, s.size()},
                         Case{0, 10000, 22050, 0, 1, s.size()}, Case{0, 0, 44100, 1, 1, (s.size() + 1) / 2}}) {
        ASSERT_EQ(PrepareChannelSound2D(3, wave.data(), static_cast<uint32_t>(wave.size()), kPlayOnce), 1);
        SetChannelVolume(3, c.volume);
        SetChannelPan(3, c.pan);
        SetChannelFrequency(3, c.hz);
        ASSERT_EQ(StartSoundChannel(3), 1);
        std::vector<int16_t> right;
        const auto left = renderLeft(static_cast<uint32_t>(s.size() + 100), &right);
        // Output runs at 22050 Hz, so a sound set to 44100 uses every second sample: 11025 samples
        // fill (11025 + 1) / 2 = 5513 frames.
        const size_t step = c.hz / 22050;
        for (size_t i = 0; i < c.length; ++i) {
            ASSERT_NEAR(left[i], s[i * step] * c.left, 1.0) << i;
            ASSERT_NEAR(right[i], s[i * step] * c.right, 1.0) << i;
        }
        // The 100 extra frames, and the second half of the double-speed case, must be exact
        // silence with no repeat of the wave.
        for (size_t i = c.length; i < left.size(); ++i) ASSERT_EQ(left[i], 0) << "past the end " << i;
    }
}

TEST_F(Channels, LoopedStreamPlaysGaplessAcrossRefills) {
    // 6 s of noise in a 4 s buffer: every refill is checked against the source.
    const auto wave = noiseWave(6.0);
    const auto s = samples16(wave);
    ASSERT_EQ(PrepareChannelSound2D(0, wave.data(), static_cast<uint32_t>(wave.size()), kPlayLooped), 1);
    EXPECT_EQ(GetChannelKind(0), 2);
    ASSERT_EQ(StartSoundChannel(0), 1);
    // 15 s play the 6 s wave two and a half times, so its end falls at different places in the
    // buffer. Frame 132300 must be sample 0 again.
    const auto out = renderLeft(22050 * 15);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], s[i % s.size()]) << "frame " << i;
}

TEST_F(Channels, ShortLoopFillsTheStreamBufferWithRepeats) {
    const auto wave = noiseWave(0.5);
    const auto s = samples16(wave);
    ASSERT_EQ(PrepareChannelSound2D(1, wave.data(), static_cast<uint32_t>(wave.size()), kPlayLooped), 1);
    ASSERT_EQ(StartSoundChannel(1), 1);
    // The 0.5 s wave fits eight times into a 4 s buffer, and 9 s run past the buffer's end twice.
    const auto out = renderLeft(22050 * 9);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], s[i % s.size()]) << "frame " << i;
}

TEST_F(Channels, SmplLoopRepeatsItsSpanNotTheHead) {
    const auto wave = withLoop(noiseWave(1.0), {{1000, 5000}});
    const auto s = samples16(wave);
    ASSERT_EQ(PrepareChannelSound2D(2, wave.data(), static_cast<uint32_t>(wave.size()), kPlayLoopFromWave), 1);
    EXPECT_EQ(GetChannelKind(2), 2); // looping waves stream
    ASSERT_EQ(StartSoundChannel(2), 1);
    const auto out = renderLeft(22050 * 9);
    for (size_t i = 0; i < out.size(); ++i) {
        // The loop end is not played itself: frame 4999 is sample 4999, frame 5000 goes back to
        // sample 1000, and after another 4000 frames, at 9000, it is sample 1000 again.
        const size_t source = i < 5000 ? i : 1000 + (i - 5000) % 4000;
        ASSERT_EQ(out[i], s[source]) << "frame " << i;
    }
    // Without a loop, mode 2 plays once from a static buffer.
    const auto plain = noiseWave(0.2);
    // Channel 2 is still playing the loop here; preparing it again replaces that sound without a
    // stop first.
    ASSERT_EQ(PrepareChannelSound2D(2, plain.data(), static_cast<uint32_t>(plain.size()), kPlayLoopFromWave), 1);
    EXPECT_EQ(GetChannelKind(2), 1);
}

TEST_F(Channels, EightBitWaveRepeatsWithItsOwnSilence) {
    const auto wave = ffmpegWave("sine=f=300:r=11025:d=0.3", 1, "pcm_u8");
    const auto [offset, size] = dataChunk(wave);
    ASSERT_EQ(PrepareChannelSound2D(4, wave.data(), static_cast<uint32_t>(wave.size()), kPlayOnce), 1);
    ASSERT_EQ(StartSoundChannel(4), 1);
    // Two output frames for each source sample, and 50 more to look past the end.
    const auto out = renderLeft(static_cast<uint32_t>(size * 2 + 50));
    // 11025 Hz played at 22050: each source sample lands on even frames.
    for (size_t i = 0; i + 1 < size; ++i) ASSERT_EQ(out[2 * i], (wave[offset + i] - 128) * 256) << i;
    // Silence in 8-bit waves is 128, not 0. A tail padded with 0 bytes would come out as (0 - 128)
    // * 256 = -32768.
    EXPECT_EQ(out[2 * size + 10], 0);
}

// In a 3D mode a stereo wave is still accepted but gets a plain 2D buffer, so the caller has to
// expect SetChannel3DPosition to return 0 for it.
TEST_F(Channels, ThreeDimensionalModeTakesMonoWavesOnly) {
    const auto mono = noiseWave(0.2, 1);
    const auto stereo = noiseWave(0.2, 2);
    SetSound3DMode(2);
    ASSERT_EQ(PrepareChannelSound(5, mono.data(), static_cast<uint32_t>(mono.size()), kPlayOnce), 1);
    ASSERT_EQ(PrepareChannelSound(6, stereo.data(), static_cast<uint32_t>(stereo.size()), kPlayOnce), 1);
    host::audio::Buffer* b3 = GetChannelBuffer(5);
    host::audio::Buffer* b2 = GetChannelBuffer(6);
    ASSERT_TRUE(b3 && b2);
    EXPECT_TRUE(b3->caps() & host::audio::kCtrl3D);
    EXPECT_FALSE(b2->caps() & host::audio::kCtrl3D);
    // Volume has no effect on a 3D buffer; distances only above 1.0.
    SetChannelVolume(5, -5000);
    EXPECT_EQ(b3->volume(), 0);
    EXPECT_EQ(SetChannel3DDistances(5, 10.0f, 500.0f), 1);
    // A minimum of 1.0 is left out while the maximum is still set: 10 stays, 500 becomes 300, and
    // the call reports 1 all the same.
    EXPECT_EQ(SetChannel3DDistances(5, 1.0f, 300.0f), 1);
    EXPECT_EQ(b3->minDistance(), 10.0f);
    EXPECT_EQ(b3->maxDistance(), 300.0f);
    EXPECT_EQ(SetChannel3DPosition(5, 1, 2, 3), 1);
    EXPECT_EQ(SetChannel3DPosition(6, 1, 2, 3), 0);
    SetSound3DMode(0);
    // Channel 5 still has its 3D buffer, but with the mode at 0 the position is refused. A buffer
    // without 3D control comes only with the next prepare.
    EXPECT_EQ(SetChannel3DPosition(5, 1, 2, 3), 0);
    ASSERT_EQ(PrepareChannelSound(5, mono.data(), static_cast<uint32_t>(mono.size()), kPlayOnce), 1);
    EXPECT_FALSE(GetChannelBuffer(5)->caps() & host::audio::kCtrl3D);
    // Modes are held to 0 through 3: -4 becomes 0 and 9 becomes 3. IsSound3DEnabled returns the
    // mode itself, not just 0 or 1.
    SetSound3DMode(-4);
    EXPECT_EQ(IsSound3DEnabled(), 0);
    SetSound3DMode(9);
    EXPECT_EQ(IsSound3DEnabled(), 3);
}

TEST_F(Channels, StopAllEmptiesEveryChannelAndShutdownEndsStreams) {
    const auto wave = noiseWave(0.3);
    for (int c = 0; c < kSoundChannelCount; ++c) {
        // c % 2 alternates the two plain play modes, so static buffers and streams are both in use
        // when everything is stopped.
        ASSERT_EQ(PrepareChannelSound2D(c, wave.data(), static_cast<uint32_t>(wave.size()), c % 2), 1);
        ASSERT_EQ(StartSoundChannel(c), 1);
    }
    renderLeft(22050 * 3);
    // -1 stands for all channels.
    StopSoundChannel(-1);
    for (int c = 0; c < kSoundChannelCount; ++c) EXPECT_EQ(GetChannelKind(c), 0) << c;
    // Leaves ten streams running, so that the shutdown has to end them while their refills are
    // going on.
    for (int c = 0; c < 10; ++c) PrepareChannelSound2D(c, wave.data(), static_cast<uint32_t>(wave.size()), kPlayLooped);
    for (int c = 0; c < 10; ++c) StartSoundChannel(c);
    renderLeft(22050);
    EXPECT_EQ(ShutdownSound(), 1);
    EXPECT_EQ(IsSoundReady(), 0);
    EXPECT_EQ(GetChannelKind(0), 0);
    // A second shutdown finds nothing to close and returns 0; preparing and starting must then
    // fail the same way.
    EXPECT_EQ(ShutdownSound(), 0);
    EXPECT_EQ(PrepareChannelSound2D(0, wave.data(), static_cast<uint32_t>(wave.size()), 0), 0);
    EXPECT_EQ(StartSoundChannel(0), 0);
}

TEST_F(Channels, RestartedStreamSurvivesTheOldStreamsLastSignal) {
    // A looping effect restarted just as its old stream crosses a section end:
    // the stream thread then holds a signal for the channel while the new
    // stream is prepared and not yet started, and must not delete it.
    const auto wave = noiseWave(1.0, 1, 8000); // 2 s sections of 16000 frames
    constexpr uint32_t kFast = host::audio::kFrequencyMax;
    // Output frames until the first section end, at the fastest rate.
    const uint32_t toSectionEnd = static_cast<uint32_t>(16000ull * kSoundOutputRate / kFast) + 1;
    std::vector<int16_t> block;
    int silenced = 0;
    for (int round = 0; round < 600; ++round) {
        // No stop comes before this: from the second round on, preparing replaces a stream that
        // has just crossed its section end.
        ASSERT_EQ(PrepareChannelSound2D(7, wave.data(), static_cast<uint32_t>(wave.size()), kPlayLooped), 1);
        SetChannelFrequency(7, kFast);
        // A failed start means the prepared stream was deleted in between. It is counted and not
        // asserted, so the final message covers all rounds.
        if (StartSoundChannel(7) != 1) {
            ++silenced;
            continue;
        }
        // Moves the end of the render by 0 to 7 frames, 75 rounds for each, to vary when the
        // signal meets the next prepare.
        const uint32_t frames = toSectionEnd + static_cast<uint32_t>(round % 8);
        block.resize(frames * 2);
        device->render(block.data(), frames); // the signal goes out; no wait for the thread
    }
    EXPECT_EQ(silenced, 0) << "restarted streams lost before they started";
    // The last signal may still be refilling from the wave: the channel lets
    // go of it (under the stream lock) before the wave goes away.
    StopSoundChannel(7);
}

// Uses no fixture, since that would set up the memory device. Each call must report 0 or null
// instead of reaching for a device.
TEST(SoundChannelsWithoutDevice, EveryCallDoesNothing) {
    ::setenv("ZX_AUDIO", "none", 1);
    EXPECT_EQ(InitSoundChannels(), 0);
    EXPECT_EQ(IsSoundReady(), 0);
    const uint8_t junk[64] = {};
    EXPECT_EQ(PrepareChannelSound(0, junk, sizeof junk, 0), 0);
    EXPECT_EQ(StartSoundChannel(0), 0);
    StopSoundChannel(-1);
    EXPECT_EQ(SoundOutputDevice(), nullptr);
}

// ---- the wave reader on bad images ----

TEST(WaveReaderImages, RefusesBrokenImages) {
    const auto good = noiseWave(0.05);
    auto patched = [&](size_t at, uint32_t value) {
        auto w = good;
        put32(w, at, value);
        return w;
    };
    // The data chunk's size field lies in the 4 bytes before its first sample, hence dataOffset -
    // 4 in the cases.
    const auto [dataOffset, dataSize] = dataChunk(good);
    struct Case { const char* what; std::vector<uint8_t> image; };
    const Case cases[] = {
        {"riff size past the end", patched(4, static_cast<uint32_t>(good.size()))},
        {"not WAVE", patched(8, 0x45564157 + 1)},
        {"data size past the end", patched(dataOffset - 4, static_cast<uint32_t>(dataSize + 2))},
        {"data size huge", patched(dataOffset - 4, 0xFFFFFFF0u)},
        {"fmt too short", patched(16, 12)},
        {"block align 0", [&] { auto w = good; w[32] = w[33] = 0; return w; }()},
        {"two loops", withLoop(good, {{0, 10}, {20, 30}})},
        {"smpl runs past the end", [&] {
             auto w = withLoop(good, {{0, 10}});
             w.resize(w.size() - 10);
             // The outer RIFF size is made right again, so the refusal has to come from the smpl
             // chunk, which now claims 10 bytes more than there are.
             put32(w, 4, static_cast<uint32_t>(w.size() - 8));
             return w;
         }()},
        {"smpl too short", [&] {
             auto w = withLoop(good, {});
             // Without loops the smpl chunk is 36 bytes. Its size is set to 20 and the 16 bytes
             // beyond are cut off, so all sizes agree and only the chunk's own shortness is wrong.
             put32(w, w.size() - 36 - 4, 20);
             w.resize(w.size() - 16);
             put32(w, 4, static_cast<uint32_t>(w.size() - 8));
             return w;
         }()},
    };
    for (const Case& c : cases) {
        WaveReader r;
        EXPECT_NE(WaveReaderOpenMemory(&r, c.image.data(), static_cast<uint32_t>(c.image.size())), kWaveOk) << c.what;
        // Destroying must also work on a reader whose open failed.
        WaveReaderDestroy(&r);
    }
    // Every truncation of a good image is refused or read within its bounds.
    for (size_t n = 0; n < 200 && n < good.size(); ++n) {
        // The copy holds exactly n bytes, so a read beyond the cut leaves the vector instead of
        // landing in the rest of the wave.
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        WaveReader r;
        EXPECT_NE(WaveReaderOpenMemory(&r, cut.data(), static_cast<uint32_t>(cut.size())), kWaveOk) << n;
    }
}

TEST(WaveReaderImages, LoopBoundsComeFromTheSmplChunk) {
    const auto base = noiseWave(0.1); // 2205 samples
    struct Case { std::vector<std::pair<uint32_t, uint32_t>> loops; int32_t loop; uint32_t start, end; };
    // The chunk counts in samples and the reader in bytes: 100 to 2000 becomes 200 to 4000. A loop
    // whose end lies before its start is dropped, and an end past the data is held to its 2205 * 2
    // = 4410 bytes.
    for (const Case& c : {Case{{}, 0, 0, 0}, Case{{{100, 2000}}, 1, 200, 4000}, Case{{{2000, 100}}, 0, 0, 0},
                          Case{{{100, 99999}}, 1, 200, 4410}}) {
        const auto wave = withLoop(base, c.loops);
        WaveReader r;
        ASSERT_EQ(WaveReaderOpenMemory(&r, wave.data(), static_cast<uint32_t>(wave.size())), kWaveOk);
        EXPECT_EQ(r.loop, c.loop);
        EXPECT_EQ(r.loopStart, c.start);
        EXPECT_EQ(r.loopEnd, c.end);
        EXPECT_EQ(WaveReaderDataSize(&r), 4410u);
        WaveReaderDestroy(&r);
    }
}

} // namespace
