// Sound on the virtual clock: the WAV output and the music reader keep pace
// with the clock alone, so that a scripted run's sound lasts as long as the
// run and comes out the same on every run, however fast the threads went.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "host/audio/audio.h"
#include "host/media/media.h"
#include "host/os/clock.h"
#include "support/media_fixtures.h"
#include "support/test_temp_folder.h"

namespace {

using host::media::Status;

constexpr uint32_t kRate = 44100;
constexpr uint64_t kTicksPerSecond = host::os::kCounterFrequency;
// One frame at 30 frames a second, as the frame timer counts it.
constexpr uint64_t kFrameTicks = 2 * kTicksPerSecond / 60;

struct VirtualClock : ::testing::Test {
    TempFolder dir;
    void SetUp() override { host::os::useVirtualClockForTest(true); }
    void TearDown() override { host::os::useVirtualClockForTest(false); }
};

std::vector<uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// A looping mono 16-bit buffer holding a ramp, so that every output frame
// tells where in the ring the mixer was.
std::shared_ptr<host::audio::Buffer> playRamp(host::audio::Device& device) {
    host::audio::WaveFormat f;
    f.channels = 1;
    f.bitsPerSample = 16;
    f.samplesPerSec = kRate;
    f.blockAlign = 2;
    f.avgBytesPerSec = kRate * 2;
    constexpr uint32_t kFrames = 1000;
    auto b = device.createBuffer(f, kFrames * 2, host::audio::kCtrlVolume);
    void* p = nullptr;
    uint32_t n = 0;
    EXPECT_TRUE(b->lock(0, kFrames * 2, &p, &n, nullptr, nullptr));
    auto* s = static_cast<int16_t*>(p);
    for (uint32_t i = 0; i < kFrames; ++i) s[i] = static_cast<int16_t>(i * 20 - 10000);
    b->unlock();
    EXPECT_TRUE(b->play(true));
    return b;
}

// Writes `frames` clock frames of the ramp to a WAV file, with the given
// real-time pause between frames; returns the file.
std::vector<uint8_t> recordRamp(const std::filesystem::path& wav, int frames, std::chrono::milliseconds pause) {
    {
        auto device = host::audio::openDevice(host::audio::Backend::Wav, kRate, wav.string());
        EXPECT_NE(device, nullptr);
        if (!device) return {};
        auto ramp = playRamp(*device);
        for (int i = 0; i < frames; ++i) {
            std::this_thread::sleep_for(pause);
            host::os::advanceVirtualClock(kFrameTicks);
        }
        // Real time alone adds nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return readFile(wav);
}

TEST_F(VirtualClock, WavOutputLastsAsLongAsTheClockMoved) {
    const auto bytes = recordRamp(dir.path() / "a.wav", 45, std::chrono::milliseconds(0));
    ASSERT_GE(bytes.size(), 44u);
    // 45 frames of 1/30 s: 1.5 s less the frame timer's rounding, in whole
    // output frames.
    const uint64_t frames = 45 * kFrameTicks * kRate / kTicksPerSecond;
    EXPECT_EQ(frames, 66149u);
    EXPECT_EQ(le32(bytes, 40), frames * 4);
    EXPECT_EQ(le32(bytes, 4), 36 + frames * 4);
    ASSERT_EQ(bytes.size(), 44 + frames * 4);

    // What was written is the mix itself: the same buffer mixed on demand.
    auto memory = host::audio::openDevice(host::audio::Backend::Memory, kRate);
    ASSERT_NE(memory, nullptr);
    auto ramp = playRamp(*memory);
    std::vector<int16_t> mixed(frames * 2);
    ASSERT_TRUE(memory->render(mixed.data(), static_cast<uint32_t>(frames)));
    EXPECT_EQ(std::memcmp(bytes.data() + 44, mixed.data(), frames * 4), 0);
}

TEST_F(VirtualClock, WavOutputIsTheSameHoweverFastTheRunWent) {
    const auto fast = recordRamp(dir.path() / "fast.wav", 20, std::chrono::milliseconds(0));
    const auto slow = recordRamp(dir.path() / "slow.wav", 20, std::chrono::milliseconds(15));
    ASSERT_GT(fast.size(), 44u);
    EXPECT_EQ(fast, slow);
}

// Counts what a reader delivers.
struct Counter : host::media::AudioListener {
    std::mutex lock;
    std::condition_variable changed;
    uint64_t bytes = 0;
    std::vector<Status> statuses;

    void onStatus(Status s, int32_t) override {
        std::lock_guard g(lock);
        statuses.push_back(s);
        changed.notify_all();
    }
    void onSample(const uint8_t*, uint32_t n) override {
        std::lock_guard g(lock);
        bytes += n;
    }
    bool waitFor(Status s) {
        std::unique_lock g(lock);
        return changed.wait_for(g, std::chrono::seconds(10),
                                [&] { return std::find(statuses.begin(), statuses.end(), s) != statuses.end(); });
    }
    uint64_t delivered() {
        std::lock_guard g(lock);
        return bytes;
    }
    bool ended() {
        std::lock_guard g(lock);
        return std::find(statuses.begin(), statuses.end(), Status::EndOfFile) != statuses.end();
    }
};

TEST_F(VirtualClock, MusicReaderDeliversHalfASecondAheadOfTheClock) {
    const auto tone = mediafix::tone(); // 2 s
    ASSERT_FALSE(tone.empty());
    Counter c;
    host::media::AudioReader reader(c); // a real-time reader: paced by the virtual clock here
    reader.open(tone.string());
    ASSERT_TRUE(c.waitFor(Status::Opened));
    reader.start();
    ASSERT_TRUE(c.waitFor(Status::Started));
    // The clock stands still: nothing comes, however long we wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(c.delivered(), 0u);

    // Blocks are a tenth of a second; each comes once its time is within
    // half a second of the clock, and a clock move returns with them
    // delivered. The end is reported once the last sample's time has come.
    const uint64_t total = mediafix::referencePcm(tone).size() * 2;
    ASSERT_GT(total, 0u);
    constexpr uint64_t kBytesPerSecond = uint64_t{host::media::kPcmRate} * host::media::kPcmBlockAlign;
    constexpr uint64_t kBlock = kBytesPerSecond / 10;
    const uint64_t endTicks = total * kTicksPerSecond / kBytesPerSecond;
    uint64_t at = 0;
    for (const uint64_t tenths : {0, 3, 10, 15, 19, 20, 21, 25}) {
        const uint64_t ticks = tenths * kTicksPerSecond / 10;
        host::os::advanceVirtualClock(ticks - at);
        at = ticks;
        const uint64_t due = std::min(total, kBlock * ((tenths + 5) + 1));
        EXPECT_EQ(c.delivered(), due) << "at " << tenths << " tenths";
        EXPECT_EQ(c.ended(), ticks >= endTicks) << "at " << tenths << " tenths";
    }
    EXPECT_TRUE(c.ended());
    reader.close();
    EXPECT_TRUE(c.waitFor(Status::Closed));
}

TEST_F(VirtualClock, PausedMusicWaitsForTheClockToResume) {
    const auto tone = mediafix::tone();
    ASSERT_FALSE(tone.empty());
    Counter c;
    host::media::AudioReader reader(c);
    reader.open(tone.string());
    ASSERT_TRUE(c.waitFor(Status::Opened));
    reader.start();
    host::os::advanceVirtualClock(0);
    const uint64_t atStart = c.delivered();
    reader.pause();
    host::os::advanceVirtualClock(5 * kTicksPerSecond);
    EXPECT_EQ(c.delivered(), atStart);
    reader.resume();
    // Resumed where it paused: 0.3 s on is 0.3 s of music on.
    host::os::advanceVirtualClock(3 * kTicksPerSecond / 10);
    EXPECT_EQ(c.delivered(), atStart + 3 * host::media::kPcmRate * host::media::kPcmBlockAlign / 10);
    reader.close();
    EXPECT_TRUE(c.waitFor(Status::Closed));
}

} // namespace
