// Music and a voice written to a WAV file on the virtual clock: the file
// lasts as long as the clock ran and comes out the same byte for byte on
// every run, whatever the threads' real speed.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "host/media/media.h"
#include "host/os/clock.h"
#include "platform/sound/music_player.h"
#include "platform/sound/sound_device.h"
#include "sound_fixtures.h"
#include "support/media_fixtures.h"
#include "support/test_temp_folder.h"

namespace {

// One frame at 30 frames a second, as the frame timer counts it.
constexpr uint64_t kFrameTicks = 2 * host::os::kCounterFrequency / 60;
constexpr int kVoiceFrame = 30;
constexpr int kFrames = 90;

struct SoundOnVirtualClock : ::testing::Test {
    TempFolder dir;

    void SetUp() override {
        host::os::useVirtualClockForTest(true);
        host::media::setReaderAvailableForTest(-1);
        dir.enter();
        const auto music = mediafix::tone();
        const auto voice = mediafix::make(
            "voice.wma", "-f lavfi -i sine=frequency=1320:sample_rate=44100:duration=1 -ac 2 -c:a wmav2 -b:a 128k -f asf {out}");
        ASSERT_FALSE(music.empty());
        ASSERT_FALSE(voice.empty());
        std::filesystem::copy_file(music, dir.path() / "music.wma");
        std::filesystem::copy_file(voice, dir.path() / "voice.wma");
    }
    void TearDown() override {
        ShutdownSound();
        ::setenv("ZX_AUDIO", "memory", 1);
        host::media::setReaderAvailableForTest(-1);
        host::os::useVirtualClockForTest(false);
    }

    // Music from the first frame and a voice from kVoiceFrame on, kFrames
    // frames in all, with `pause` of real time in every frame.
    std::vector<uint8_t> record(const std::string& name, std::chrono::milliseconds pause) {
        const auto wav = dir.path() / name;
        ::setenv("ZX_AUDIO", ("wav:" + wav.string()).c_str(), 1);
        EXPECT_EQ(InitSoundChannels(), 1);
        InitWmaPlayers();
        EXPECT_NE(MusicPlayer, nullptr);
        EXPECT_NE(VoicePlayer, nullptr);
        EXPECT_EQ(PlayMusicFile("music.wma", 0), 1);
        for (int frame = 0; frame < kFrames; ++frame) {
            if (frame == kVoiceFrame) { EXPECT_EQ(PlayVoiceFile("voice.wma"), 1); }
            std::this_thread::sleep_for(pause);
            host::os::advanceVirtualClock(kFrameTicks);
        }
        ShutdownSound();
        std::ifstream in(wav, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

// Root mean square of the left channel over [from, to) seconds of the output.
double level(const std::vector<int16_t>& stereo, double from, double to) {
    const auto a = static_cast<size_t>(from * kSoundOutputRate), b = static_cast<size_t>(to * kSoundOutputRate);
    double sum = 0;
    for (size_t i = a; i < b && 2 * i < stereo.size(); ++i) sum += double(stereo[2 * i]) * stereo[2 * i];
    return std::sqrt(sum / double(b - a));
}

TEST_F(SoundOnVirtualClock, MusicAndVoiceRepeatByteForByteAndLastTheRun) {
    const auto first = record("first.wav", std::chrono::milliseconds(0));
    const auto second = record("second.wav", std::chrono::milliseconds(10));
    ASSERT_GT(first.size(), 44u);
    EXPECT_TRUE(first == second) << "the two runs wrote different sound";

    // 90 frames of 1/30 s, less the frame timer's rounding, at the output's
    // rate.
    EXPECT_EQ(soundtest::get32(first, 24), kSoundOutputRate);
    const uint64_t frames = kFrames * kFrameTicks * kSoundOutputRate / host::os::kCounterFrequency;
    EXPECT_EQ(soundtest::dataChunk(first).second, frames * 4);

    // The music is heard from its start, and louder once the voice joins.
    const auto mix = soundtest::samples16(first);
    const double voiceAt = double(kVoiceFrame) / 30.0;
    const double musicAlone = level(mix, 0.3, voiceAt);
    const double withVoice = level(mix, voiceAt + 0.3, voiceAt + 0.9);
    EXPECT_GT(musicAlone, 50.0);
    EXPECT_GT(withVoice, musicAlone * 1.2);
}

} // namespace
