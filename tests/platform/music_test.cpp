// Music and voices: the manager's requests, jingles, voice timing and
// pausing, with the players decoding the test tone into the memory back end.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/heap.h"
#include "core/task.h"
#include "host/media/media.h"
#include "host/os/clock.h"
#include "host/trace.h"
#include "platform/sound/music.h"
#include "platform/sound/music_player.h"
#include "platform/sound/sound_effects.h"
#include "platform/sound/sound_game_link.h"
#include "sound_fixtures.h"
#include "support/media_fixtures.h"
#include "support/test_temp_folder.h"

namespace {

uint64_t FakeMs = 0;
int32_t SeVoice = 1;
int32_t Language = 0;

struct Music : soundtest::MemorySound {
    TempFolder dir;
    std::filesystem::path traceFile;
    std::array<const char*, 2> savedStems{};

    void SetUp() override {
        host::media::setReaderAvailableForTest(-1);
        MemorySound::SetUp();
        FakeMs = 1000;
        SeVoice = 1;
        Language = 0;
        host::os::setClockHooks({[](uint64_t* f) -> BOOL {
                                     *f = 1000;
                                     return TRUE;
                                 },
                                 [] { return FakeMs; }, nullptr});
        SoundGameLink link;
        link.seVoiceSetting = [] { return SeVoice; };
        link.speechLanguage = [] { return Language; };
        SetSoundGameLink(link);
        SetMusicTaskLink({.createTask = [](int32_t list, MusicTaskFunc exec) { return CreateTask(0, list, exec); },
                          .createChildTask = [](MusicTaskFunc exec, Task* p) { return CreateChildTask(0, exec, p); },
                          .setExec = [](Task* t, MusicTaskFunc f) { t->exec = f; },
                          .setDestructor = [](Task* t, MusicTaskFunc f) { t->destructor = f; },
                          .runChildTasks = RunChildTasks,
                          .freeTask = FreeTask});
        InitGameHeap();
        InitTaskSystem();
        SetWmaRealTimeForTest(false);
        dir.enter();
        const auto tone = mediafix::tone();
        ASSERT_FALSE(tone.empty());
        savedStems = {MusicTrackTable[20].stem, MusicTrackTable[30].stem};
        for (const char* stem : {"T20", "T30", "MSTART_44", "TRACK028"})
            std::filesystem::copy_file(tone, dir.write(std::string("SYSTEM/SoundData/BGM/WMA/") + stem + ".wma", ""),
                                       std::filesystem::copy_options::overwrite_existing);
        SetMusicTrackStem(20, "T20");
        SetMusicTrackStem(30, "T30");
        traceFile = dir.path() / "trace.txt";
        host::trace::setFileForTest(traceFile.string());
        InitMusicSystem();
        InitMusic();
        pass(); // the task's first run makes it the music task
        ASSERT_NE(MusicTaskPointer, nullptr);
    }
    void TearDown() override {
        DestroyAllTasks();
        ReleaseWmaPlayers();
        ResetMusicState();
        ResetVoiceState();
        host::trace::setFileForTest("");
        SetMusicTrackStem(20, savedStems[0]);
        SetMusicTrackStem(30, savedStems[1]);
        SetWmaRealTimeForTest(true);
        host::os::resetClockHooks();
        host::media::setReaderAvailableForTest(-1);
        MemorySound::TearDown();
    }
    static void pass() { RunTaskList(1); }
    // The tracks the manager started, in order, from the trace.
    std::vector<std::string> started() {
        std::ifstream in(traceFile);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find(" music track ");
            if (at != std::string::npos && line.find(" playing") != std::string::npos)
                out.push_back(line.substr(at + 13, line.find(' ', at + 13) - at - 13));
        }
        return out;
    }
    // Lets the fast reader reach the end of the track.
    static void waitForEnd() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (MusicPlayer->WmaGetState() != kWmaStopped && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(MusicPlayer->WmaGetState(), kWmaStopped);
    }
};

TEST_F(Music, TheSameTrackTwiceDoesNotRestart) {
    ASSERT_NE(MusicPlayer, nullptr);
    SetMusic(20);
    pass();
    EXPECT_EQ(GetMusicStatus(), kMusicPlaying);
    SetMusic(20);
    pass();
    EXPECT_EQ(started(), (std::vector<std::string>{"20"}));
    // Stopping leaves the started track: asking again does not restart it.
    StopMusic();
    EXPECT_EQ(RestartMusic(), 0);
    SetMusic(20);
    pass();
    EXPECT_EQ(started().size(), 1u);
    // After the reset the same request starts it again.
    ResetMusicState();
    SetMusic(20);
    pass();
    EXPECT_EQ(started(), (std::vector<std::string>{"20", "20"}));
}

// Tracks the data set names nothing for open their own names, the jingles
// theirs; a track whose name is taken away stays silent.
TEST_F(Music, EveryTrackOpensItsOwnFile) {
    struct Case {
        int32_t track;
        const char* file;
    } cases[] = {{0, "TRACK000"}, {28, "TRACK028"}, {109, "TRACK109"}, {110, "MSTART_44"}, {111, "MCLEAR_44"},
                 {124, "TRACK124"}};
    for (const Case& c : cases) EXPECT_STREQ(MusicTrackTable[static_cast<size_t>(c.track)].stem, c.file) << c.track;

    SetMusic(28);
    pass();
    EXPECT_EQ(GetMusicStatus(), kMusicPlaying);
    EXPECT_EQ(MusicLoop, 1);
    SetMusic(29); // no file in the folder
    pass();
    SetMusicTrackStem(30, nullptr);
    SetMusic(30);
    pass();
    std::ifstream in(traceFile);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.find(" music ") != std::string::npos) lines.push_back(line.substr(line.find(" music ") + 7));
    EXPECT_EQ(lines, (std::vector<std::string>{"track 28 SoundData\\BGM\\WMA\\TRACK028.wma playing",
                                               "track 29 SoundData\\BGM\\WMA\\TRACK029.wma not found",
                                               "track 30 silent"}));
}

// A new track whose file does not open stops the old one: nothing plays
// then, and the music says so rather than "playing" over silence.
TEST_F(Music, ATrackThatDoesNotOpenLeavesTheMusicStopped) {
    SetMusic(28);
    pass();
    ASSERT_EQ(GetMusicStatus(), kMusicPlaying);
    ASSERT_EQ(MusicPlaying, 1);
    SetMusic(29); // no file in the folder
    pass();
    EXPECT_EQ(MusicPlaying, 0);
    EXPECT_NE(GetMusicStatus(), kMusicPlaying);
}

TEST_F(Music, TrackEndsByItsLoopFlag) {
    struct Case {
        int32_t track;
        int32_t loop;
        int32_t status;
    } cases[] = {{20, 1, kMusicPlaying}, {110, 0, kMusicFinished}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        ResetMusicState();
        SetMusic(c.track);
        pass();
        EXPECT_EQ(MusicLoop, c.loop);
        waitForEnd();
        pass();
        EXPECT_EQ(GetMusicStatus(), c.status);
    }
}

TEST_F(Music, JingleReturnsToTheTrackThatWasPlaying) {
    SetMusic(20);
    pass();
    PlayJingle(110);
    EXPECT_EQ(JingleFlag, 1);
    pass(); // the jingle starts; its task's first run
    waitForEnd();
    pass(); // the jingle has ended: track 20 is asked for again
    pass();
    EXPECT_EQ(started(), (std::vector<std::string>{"20", "110", "20"}));
    EXPECT_EQ(JingleFlag, 0);
    EXPECT_EQ(CurrentTrack, 20);
}

TEST_F(Music, MusicChosenDuringAJingleWins) {
    SetMusic(20);
    pass();
    PlayJingle(110);
    pass();
    SetMusic(30);
    pass(); // 30 starts; the jingle sees the new track and ends
    pass();
    pass();
    EXPECT_EQ(started(), (std::vector<std::string>{"20", "110", "30"}));
    EXPECT_EQ(JingleFlag, 0);
    EXPECT_EQ(RequestedTrack, 30);
}

TEST_F(Music, VoiceCountsAsPlayingForItsRecordedLength) {
    struct Case {
        int32_t language;
        int32_t readerState; // -1 real, 0 missing
        uint32_t length;
    } cases[] = {{0, -1, 1433}, {1, -1, 1297}, {0, 0, 1433}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ReleaseWmaPlayers();
        host::media::setReaderAvailableForTest(c.readerState);
        SeVoice = 0; // voices off: nothing plays
        Language = c.language;
        InitMusicSystem();
        EXPECT_EQ(VoicePlayer, nullptr);
        PlayVoice(12);
        pass();
        EXPECT_EQ(GetVoiceStatus(), kMusicPlaying);
        FakeMs += c.length - 1;
        pass();
        EXPECT_EQ(GetVoiceStatus(), kMusicPlaying);
        FakeMs += 1;
        pass();
        EXPECT_EQ(GetVoiceStatus(), kMusicFinished);
    }
}

// A scene restarts the music manager (the old task is freed, a new one
// started) and asks for its first voice in the same pass; the old task dies
// after that. The voice must still play, and the old music stop at once.
TEST_F(Music, AVoiceAskedRightAfterARestartSurvivesTheOldTask) {
    SetMusic(20);
    pass();
    ASSERT_EQ(GetMusicStatus(), kMusicPlaying);
    Task* old = MusicTaskPointer;
    DestroyMusicTask();
    EXPECT_EQ(GetMusicStatus(), 0);
    EXPECT_EQ(RequestedTrack, -1);
    InitMusic();
    SeVoice = 0; // voices off: the voice counts as playing for its length
    PlayVoice(12);
    pass(); // the old task dies, the new one takes over
    EXPECT_NE(MusicTaskPointer, nullptr);
    EXPECT_NE(MusicTaskPointer, old);
    pass();
    EXPECT_EQ(GetVoiceStatus(), kMusicPlaying);
    // The current task's own end still clears what was asked.
    SetMusic(30);
    DestroyAllTasks();
    EXPECT_EQ(MusicTaskPointer, nullptr);
    EXPECT_EQ(RequestedTrack, -1);
}

TEST_F(Music, SoundEffectNumbersAboveTheBanksRequestVoices) {
    InitSound();
    EXPECT_EQ(RequestedVoice, -1);
    PlaySound(1385, nullptr, 1, 0);
    UpdateSound();
    EXPECT_EQ(RequestedVoice, 1730);
}

TEST_F(Music, PausesNest) {
    SetWmaRealTimeForTest(true);
    ReleaseWmaPlayers();
    InitMusicSystem();
    SetMusic(20);
    pass();
    ASSERT_EQ(MusicPlaying, 1);
    auto playing = [] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            auto out = MusicPlayer->output();
            if (out && out->isPlaying()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    ASSERT_TRUE(playing());
    PauseMusic();
    PauseMusic();
    ResumeMusic();
    EXPECT_EQ(MusicPauseCount, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(MusicPlayer->output()->isPlaying());
    ResumeMusic();
    EXPECT_EQ(MusicPauseCount, 0);
    EXPECT_TRUE(playing());
    // A resume without a pause leaves the count at 0.
    ResumeMusic();
    EXPECT_EQ(MusicPauseCount, 0);
    EXPECT_TRUE(playing());
}

TEST_F(Music, NoReaderMeansSilentMusic) {
    ReleaseWmaPlayers();
    host::media::setReaderAvailableForTest(0);
    InitMusicSystem();
    EXPECT_EQ(MusicPlayer, nullptr);
    EXPECT_EQ(VoicePlayer, nullptr);
    SetMusic(20);
    pass();
    PauseMusic();
    ResumeMusic();
    EXPECT_EQ(GetMusicStatus(), kMusicIdle);
    EXPECT_EQ(StartedTrack, 20);
    EXPECT_TRUE(started().empty());
}

// Only an amount below the volume changes it, and never past full volume.
TEST(MusicVolume, VoiceVolumeRaisesStopAtFullVolume) {
    struct Case {
        int32_t volume, amount, raised;
    } cases[] = {{-300, -500, 0}, {-100, -500, 0}, {-5200, -500, -5200}, {-300, 0, -300}, {-300, -200, -300}};
    for (const Case& c : cases) {
        VoiceVolume = c.volume;
        SaveAndAdjustVoiceVolume(c.amount);
        EXPECT_EQ(VoiceVolume, c.raised);
        RestoreVoiceVolume();
        EXPECT_EQ(VoiceVolume, c.volume);
    }
}

} // namespace
