// The host mixer through the memory back end: levels, pan, frequency,
// formats, loops, notifications and 3D roll-off.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/audio/audio.h"

namespace {

using host::audio::Buffer;
using host::audio::Device;
using host::audio::WaveFormat;
namespace A = host::audio;

// Devices and buffers share this rate by default, so one source frame gives one output frame
// unless a test sets another frequency.
constexpr uint32_t kRate = 22050;
// The 3D flag stays out of this set because createBuffer refuses it together with pan.
constexpr uint32_t kAll2D = A::kCtrlVolume | A::kCtrlPan | A::kCtrlFrequency;

// The derived fields must agree with the others or createBuffer refuses the format. pcm(2, 16)
// gives a blockAlign of 4 and 22050 * 4 = 88200 bytes per second.
WaveFormat pcm(uint16_t channels, uint16_t bits, uint32_t rate = kRate) {
    WaveFormat f;
    f.channels = channels;
    f.bitsPerSample = bits;
    f.samplesPerSec = rate;
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

// A 16-bit mono ramp-like signal with no zero runs.
std::vector<int16_t> signal(size_t n) {
    std::vector<int16_t> s(n);
    // Values run from about -19900 to 20100, which fits int16_t. The offset of 100 makes the first
    // sample nonzero.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(20000.0 * std::sin(0.05 * static_cast<double>(i)) + 100);
    return s;
}

std::shared_ptr<Buffer> monoBuffer(Device& d, const std::vector<int16_t>& s, uint32_t caps = kAll2D) {
    // Buffer sizes and lock offsets are in bytes, so 2000 samples need 4000.
    auto b = d.createBuffer(pcm(1, 16), static_cast<uint32_t>(s.size() * 2), caps);
    EXPECT_NE(b, nullptr);
    void* p1;
    uint32_t n1;
    // A lock of the whole buffer from offset 0 cannot wrap, so no second region is asked for. The
    // checks here are EXPECT because the ASSERT macros only compile in functions returning void.
    EXPECT_TRUE(b->lock(0, b->size(), &p1, &n1, nullptr, nullptr));
    std::memcpy(p1, s.data(), n1);
    b->unlock();
    return b;
}

// Output is interleaved stereo: frame i has its left sample at 2 * i and its right at 2 * i + 1.
// Successive calls carry on from where the last one stopped.
std::vector<int16_t> render(Device& d, uint32_t frames) {
    std::vector<int16_t> out(frames * 2);
    EXPECT_TRUE(d.render(out.data(), frames));
    return out;
}

struct Mixer : ::testing::Test {
    // GoogleTest builds a new fixture object for each test, so no buffer or cursor carries over
    // between tests.
    std::unique_ptr<Device> device = A::openDevice(A::Backend::Memory, kRate);
};

TEST_F(Mixer, VolumeScalesAmplitudeByTheDecibelLaw) {
    const auto s = signal(2000);
    for (int32_t level : {0, -600, -2000, -10000}) {
        auto b = monoBuffer(*device, s);
        ASSERT_TRUE(b->setVolume(level));
        b->play(false);
        const auto out = render(*device, 2000);
        // Levels are hundredths of a decibel: -600 gives 10^-0.3, about 0.501, and -2000 gives
        // 0.1. The lowest level, -10000, is expected to be silence.
        const double gain = level == -10000 ? 0.0 : std::pow(10.0, level / 2000.0);
        for (size_t i = 0; i < s.size(); ++i) {
            ASSERT_NEAR(out[2 * i], s[i] * gain, 1.0) << "level " << level << " frame " << i;
            ASSERT_EQ(out[2 * i], out[2 * i + 1]);
        }
    }
}

TEST_F(Mixer, PanAttenuatesOnlyTheFarSide) {
    const auto s = signal(1000);
    struct Case { int32_t pan; double left, right; };
    // Negative pan turns down the right side and positive pan the left, on the same scale as
    // volume: 2000 leaves the left at 10^-1 = 0.1.
    for (const Case c : {Case{-10000, 1.0, 0.0}, Case{10000, 0.0, 1.0}, Case{-600, 1.0, std::pow(10.0, -0.3)},
                         Case{2000, 0.1, 1.0}}) {
        auto b = monoBuffer(*device, s);
        ASSERT_TRUE(b->setPan(c.pan));
        b->play(false);
        const auto out = render(*device, 1000);
        for (size_t i = 0; i < s.size(); ++i) {
            ASSERT_NEAR(out[2 * i], s[i] * c.left, 1.0) << c.pan;
            ASSERT_NEAR(out[2 * i + 1], s[i] * c.right, 1.0) << c.pan;
        }
    }
}

TEST_F(Mixer, FrequencyChangesTheLength) {
    const auto s = signal(4000);
    struct Case { uint32_t hz; uint32_t frames; };
    for (const Case c : {Case{44100, 2000}, Case{22050, 4000}, Case{11025, 8000}}) {
        auto b = monoBuffer(*device, s);
        ASSERT_TRUE(b->setFrequency(c.hz));
        b->play(false);
        // Rendering one frame short and then one more pins the end exactly. At 44100 Hz on a 22050
        // Hz device the 4000 samples last 2000 frames.
        render(*device, c.frames - 1);
        EXPECT_TRUE(b->isPlaying()) << c.hz;
        render(*device, 1);
        EXPECT_FALSE(b->isPlaying()) << c.hz;
    }
    // Twice the rate plays every second sample.
    auto b = monoBuffer(*device, s);
    b->setFrequency(44100);
    b->play(false);
    const auto out = render(*device, 100);
    // The two equal indices mean different things: out[2 * i] is the left side of output frame i,
    // s[2 * i] is every second source sample.
    for (size_t i = 0; i < 100; ++i) ASSERT_NEAR(out[2 * i], s[2 * i], 1.0);
}

TEST_F(Mixer, ControlsWithoutTheirCapabilityFail) {
    auto b = device->createBuffer(pcm(1, 16), 100, A::kCtrlFrequency);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->setVolume(-100));
    EXPECT_FALSE(b->setPan(100));
    EXPECT_FALSE(b->set3DPosition(1, 2, 3));
    EXPECT_FALSE(b->setNotifications({0}, [] {}));
    // Frequency is the one capability this buffer has, so 11025 is accepted, while 50 is refused
    // for its value.
    EXPECT_TRUE(b->setFrequency(11025));
    EXPECT_FALSE(b->setFrequency(50));
}

TEST_F(Mixer, RefusesFormatsItCannotPlay) {
    struct Case { WaveFormat f; uint32_t bytes; uint32_t caps; };
    WaveFormat badAlign = pcm(2, 16);
    badAlign.blockAlign = 2;
    WaveFormat adpcm = pcm(1, 16);
    adpcm.formatTag = 2;
    // Each case breaks one rule: three channels, 24 bits, a wrong blockAlign, another format tag,
    // a rate of 50, a size below one 4-byte frame, 3D on stereo, and 3D with pan.
    for (const Case& c : {Case{pcm(3, 16), 600, 0}, Case{pcm(1, 24), 600, 0}, Case{badAlign, 600, 0},
                          Case{adpcm, 600, 0}, Case{pcm(1, 16, 50), 600, 0}, Case{pcm(2, 16), 2, 0},
                          Case{pcm(2, 16), 400, A::kCtrl3D}, Case{pcm(1, 16), 400, A::kCtrl3D | A::kCtrlPan}}) {
        EXPECT_EQ(device->createBuffer(c.f, c.bytes, c.caps), nullptr);
    }
}

TEST_F(Mixer, EightBitAndStereoSources) {
    // 8-bit stereo: left 0xC0, right 0x40 -> +16384 and -16384.
    auto b = device->createBuffer(pcm(2, 8), 200, 0);
    void* p;
    uint32_t n;
    ASSERT_TRUE(b->lock(0, 200, &p, &n, nullptr, nullptr));
    for (uint32_t i = 0; i < n; i += 2) {
        static_cast<uint8_t*>(p)[i] = 0xC0;
        static_cast<uint8_t*>(p)[i + 1] = 0x40;
    }
    b->unlock();
    b->play(false);
    // 200 bytes hold 100 two-byte frames, so the last 20 frames rendered must be silent.
    const auto out = render(*device, 120);
    // 8-bit samples are unsigned around 0x80: (0xC0 - 0x80) * 256 = 16384.
    EXPECT_EQ(out[0], 16384);
    EXPECT_EQ(out[1], -16384);
    EXPECT_EQ(out[2 * 99], 16384);
    EXPECT_EQ(out[2 * 100], 0); // ended after 100 frames
}

TEST_F(Mixer, LoopingBufferWrapsAndLockWraps) {
    const auto s = signal(300);
    auto b = monoBuffer(*device, s);
    b->play(true);
    const auto out = render(*device, 1000);
    // With no gain or resampling the copy is exact: three full passes of 300 samples, then 100
    // more.
    for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(out[2 * i], s[i % 300]);
    void *p1, *p2;
    uint32_t n1, n2;
    // The buffer is 600 bytes, so 200 bytes from 500 split into 100 up to the end and 100 from the
    // start. An offset equal to the size is refused.
    ASSERT_TRUE(b->lock(500, 200, &p1, &n1, &p2, &n2));
    b->unlock();
    EXPECT_EQ(n1, 100u);
    EXPECT_EQ(n2, 100u);
    EXPECT_FALSE(b->lock(600, 2, &p1, &n1, &p2, &n2));
}

TEST_F(Mixer, NotificationFiresOnceTheOffsetIsPlayed) {
    auto b = device->createBuffer(pcm(1, 16), 2000, A::kCtrlPositionNotify);
    std::atomic<int> fired{0};
    // Frames are 2 bytes, so 999 and 1999 are the last bytes of frames 499 and 999.
    ASSERT_TRUE(b->setNotifications({999, 1999}, [&] { ++fired; }));
    b->play(true);
    render(*device, 499); // cursor on frame 499: offset 999 not yet played
    EXPECT_EQ(fired, 0);
    render(*device, 1);
    EXPECT_EQ(fired, 1);
    uint32_t play;
    b->getPosition(&play, nullptr);
    EXPECT_EQ(play, 1000u);
    render(*device, 500); // wraps to 0 after the second offset
    EXPECT_EQ(fired, 2);
    b->getPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);
}

TEST_F(Mixer, ThreeDimensionalRollOffAndDirection) {
    const std::vector<int16_t> s(500, 10000);
    const uint32_t caps = A::kCtrl3D | A::kMuteAt3DMaxDistance;
    struct Case { float x, z; double left, right; };
    // min 10, max 500: inside min full level, at 40 a quarter, beyond 500
    // muted; a source fully to one side loses 20 dB on the other.
    for (const Case c : {Case{0, 5, 10000, 10000}, Case{0, 40, 2500, 2500}, Case{0, 600, 0, 0},
                         Case{20, 0, 5000 * std::pow(10.0, -1.0), 5000}, Case{-20, 0, 5000, 500}}) {
        // Gain is min / distance: 10 / 40 gives 2500 and 10 / 20 gives 5000, with the far side at
        // a tenth of that.
        auto b = monoBuffer(*device, s, caps);
        ASSERT_TRUE(b->setMinDistance(10));
        ASSERT_TRUE(b->setMaxDistance(500));
        ASSERT_TRUE(b->set3DPosition(c.x, 0, c.z));
        b->play(false);
        const auto out = render(*device, 10);
        EXPECT_NEAR(out[0], c.left, 1.0) << c.x << "," << c.z;
        EXPECT_NEAR(out[1], c.right, 1.0) << c.x << "," << c.z;
    }
}

TEST_F(Mixer, DroppedBufferLeavesTheMix) {
    auto b = monoBuffer(*device, signal(1000));
    b->play(true);
    // The buffer is looping, so it would sound forever if the device kept it in the mix.
    b.reset();
    const auto out = render(*device, 100);
    for (int16_t v : out) ASSERT_EQ(v, 0);
}

// Opening fails with a null device, not an exception, for no back end, a rate of 10 and a file
// whose folder does not exist.
TEST(AudioBackends, NoneAndBadRatesOpenNothing) {
    EXPECT_EQ(A::openDevice(A::Backend::None, kRate), nullptr);
    EXPECT_EQ(A::openDevice(A::Backend::Memory, 10), nullptr);
    EXPECT_EQ(A::openDevice(A::Backend::Wav, kRate, "/nonexistent-folder/x.wav"), nullptr);
}

} // namespace
