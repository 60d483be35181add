#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "emulator/core/link.h"
#include "emulator/screens/cartridge_menu.h"
#include "emulator/screens/pause_screen.h"
#include "emulator/shell/cartridge_image.h"
#include "emulator/shell/console.h"
#include "emulator/sound/sound_chip.h"
#include "platform/sound/sound_device.h"
#include "tests/emulator/emulator_test_support.h"
#include "tests/emulator/shell_fixture.h"
#include "tests/support/test_temp_folder.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadProgram(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    program.resize(0x8000, 0);
    return program;
}

class CartridgeRun : public ShellWorld {
protected:
    // The cartridge files live in SYSTEM under a fresh working folder.
    void PlaceCartridge(int index, const std::string& bytes) {
        HxLanguage = 0;
        folder.write(std::string("SYSTEM/") + CartridgeFileName(index), bytes);
    }
    void Enter() {
        folder.enter();
        HandorixInit();
    }
    // From the menu through the controls screen into a running cartridge.
    void StartCartridge() {
        Pass(0x8); // confirm: the controls screen after the wipe
        Passes(150);
        ASSERT_EQ(Mode(), HxMode::Controls);
        Pass(0x8); // confirm again: the cartridge starts when the wipe covers it
        Passes(119);
    }
    TempFolder folder;
};

TEST_F(CartridgeRun, MissingEmptyOrCorruptCartridgeGoesBackToTheMenu) {
    const struct {
        const char* what;
        bool present;
        std::string bytes;
    } cases[] = {{"missing", false, ""}, {"empty", true, ""}, {"corrupt", true, std::string("\xFF\x01\x02", 3)}};
    folder.enter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HxLanguage = 0;
        fs::remove_all(folder.path() / "SYSTEM");
        if (c.present) PlaceCartridge(0, c.bytes);
        HandorixInit();
        StartCartridge();
        EXPECT_EQ(Mode(), HxMode::Menu);
        EXPECT_EQ(ModeCtrl->cartridge, nullptr);
        EXPECT_NE(ModeCtrl->menu, nullptr);
        EXPECT_EQ(HxRunnerSlots[0], nullptr);
        EXPECT_EQ(HxSelectedCartridge, 0);
        // The wipe opens on the menu and the menu still answers.
        Passes(80);
        EXPECT_EQ(FadeCallback, nullptr);
        EXPECT_EQ(Pass(0x2), 0u);
        EXPECT_NE(FadeCallback, nullptr);
        HandorixTerm();
    }
}

TEST_F(CartridgeRun, HeadlessRunShowsTheProgramsPictureAndStreamsItsTone) {
#ifndef ZX_EMU_PROGRAMS
    GTEST_SKIP() << "z80asm was not found when the build was configured";
#else
    const auto path = test_paths::testsBuild() / "fixtures/emulator/frame_program.bin";
    const std::vector<uint8_t> program = ReadProgram(path.c_str());
    const std::vector<uint8_t> packed = PrsEncoder().Encode(program);
    PlaceCartridge(0, std::string(packed.begin(), packed.end()));
    Enter();
    StartCartridge();
    ASSERT_EQ(Mode(), HxMode::Running);
    ASSERT_NE(HxRunnerSlots[0], nullptr);
    ASSERT_NE(HxRunnerSlots[0]->console, nullptr);
    Passes(60);
    HxMachineRunner* r = HxRunnerSlots[0];
    // The target swaps after each run: the other buffer holds the last picture.
    const uint16_t* shown = r->currentTarget == r->bufferA ? r->bufferB : r->bufferA;
    EXPECT_EQ(TestPictureMismatches(shown), 0);
    EXPECT_GT(HxRunnerSlots[0]->console->frameCounter, 55u);

    // The channel took the tone: 440 Hz, the same on both sides.
    ASSERT_NE(HxStream, nullptr);
    auto* sink = static_cast<FakeSink*>(HxStream->channel[0].bufferA);
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(HxStream->channel[0].playing, 1u);
    const std::vector<uint8_t>& w = sink->written;
    ASSERT_GT(w.size(), 30u * 2940u);
    std::vector<int16_t> left;
    for (size_t i = w.size() - 20 * 2940; i + 3 < w.size(); i += 4) {
        left.push_back(static_cast<int16_t>(w[i] | (w[i + 1] << 8)));
        EXPECT_EQ(left.back(), static_cast<int16_t>(w[i + 2] | (w[i + 3] << 8)));
    }
    const int16_t top = *std::max_element(left.begin(), left.end());
    ASSERT_GT(top, 2000);
    int rising = 0;
    for (size_t i = 1; i < left.size(); ++i) rising += left[i - 1] < top / 2 && left[i] >= top / 2;
    EXPECT_NEAR(rising, 440.4 / 3, 3.0); // 20 frames = 1/3 s
#endif
}

// ---- frame pacing ----

TEST_F(ShellWorld, RunnerMetersFramesAgainstTheClock) {
    BuildLevels(&MainTask);
    HxMachineRunner r(0);
    HxRunnerTick(&r);
    EXPECT_EQ(r.framesToRun, 1u); // the clock starts
    const struct {
        uint32_t micros, frames;
    } steps[] = {{50000, 3}, {16667, 1}, {8000, 0}, {8667, 1}, {1000000, 60}};
    for (const auto& s : steps) {
        FakeNow += s.micros;
        HxRunnerTick(&r);
        EXPECT_EQ(r.framesToRun, s.frames) << s.micros;
        EXPECT_EQ(r.ticked, 1u);
    }
    // Suspended: no tick; after a long pause it resumes with one frame.
    r.suspended = 1;
    FakeNow += 5000000;
    HxRunnerTick(&r);
    EXPECT_EQ(r.ticked, 0u);
    r.suspended = 0;
    r.framesToRun = kHxFramesUnstarted;
    HxRunnerTick(&r);
    EXPECT_EQ(r.framesToRun, 1u);
    FakeNow += 16667;
    HxRunnerTick(&r);
    EXPECT_EQ(r.framesToRun, 1u);
    while (MainTask.child) HxDestroy(MainTask.child);
    HxPoolDestroy(ShellPool);
    ShellPool = nullptr;
}

// ---- sound stream ----

class Stream : public ShellWorld {
protected:
    static constexpr uint32_t kRing = 35280;
};

TEST_F(Stream, StartWaitsForDataAndThrottlesLargeRequests) {
    HxStreamOutput out(kRing, 0);
    out.Start(0);
    EXPECT_EQ(out.Update(0, 4000), 1); // 2000 bytes produced: not yet
    EXPECT_EQ(out.channel[0].controlState, HxStreamState::StartRequested);
    EXPECT_EQ(out.Update(0, 5120), 0);
    EXPECT_EQ(out.channel[0].controlState, HxStreamState::Running);
    EXPECT_EQ(out.channel[0].writtenCount, 2048u);
    EXPECT_EQ(out.channel[0].mark, 2048u);

    out.Start(1);
    EXPECT_EQ(out.Update(1, 7169), -1); // above 7168: throttled
    EXPECT_EQ(out.channel[1].controlState, HxStreamState::Throttled);
    EXPECT_EQ(out.Update(1, 2048 + 6145), -1);
    EXPECT_EQ(out.Update(1, 2048 + 6144), 0);
    EXPECT_EQ(out.channel[1].controlState, HxStreamState::Running);
}

TEST_F(Stream, StopAndResumeRestartTheBuffersAfter4096Bytes) {
    HxStreamOutput out(kRing, 0);
    std::vector<uint8_t> ring(4 * kRing);
    for (size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<uint8_t>(i);
    auto* a = static_cast<FakeSink*>(out.channel[0].bufferA);
    ASSERT_EQ(a->written.size(), kRing); // cleared at creation
    a->written.clear();
    out.Start(0);
    ASSERT_EQ(out.Update(0, 2 * 2940), 0);
    // The first hand-over stops at the start mark; then everything goes.
    EXPECT_EQ(out.Write(0, ring.data(), 0, 2940), 2048u);
    EXPECT_EQ(out.Write(0, ring.data(), 2048, 2940 + 892), 2940u + 892u);
    EXPECT_EQ(out.channel[0].playing, 0u);
    EXPECT_EQ(out.Write(0, ring.data(), 5880, 2940), 2940u); // past 6000 bytes: plays
    EXPECT_EQ(out.channel[0].playing, 1u);
    ASSERT_EQ(a->written.size(), 8820u);
    EXPECT_TRUE(std::equal(a->written.begin(), a->written.end(), ring.begin()));

    out.Stop(0);
    EXPECT_EQ(out.channel[0].bufferState, HxStreamState::BufferStopped);
    EXPECT_EQ(a->stops, 1);
    out.Resume(0);
    const uint32_t behind = out.channel[0].writtenCount - out.channel[0].queuedCount;
    EXPECT_EQ(out.Update(0, behind + 4095), 1);
    const int playsBefore = a->plays;
    EXPECT_EQ(out.Update(0, behind + 4096), 0);
    EXPECT_EQ(a->plays, playsBefore + 1);
    EXPECT_EQ(out.channel[0].bufferState, HxStreamState::BufferPlaying);
}

TEST_F(Stream, WriteWrapsAtTheRingsEndAndWithoutSoundTakesNothing) {
    HxStreamOutput out(kRing, 0);
    std::vector<uint8_t> ring(4 * kRing);
    for (size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<uint8_t>(i * 7);
    HxStreamChannel& c = out.channel[0];
    c.mark = kRing - 1000; // pretend the ring read up to near its end
    c.writeCursorA = kRing - 1000;
    static_cast<FakeSink*>(c.bufferA)->written.clear();
    const uint32_t n = out.Write(0, ring.data(), kRing - 1000, 3000);
    EXPECT_EQ(n, 3000u);
    auto* a = static_cast<FakeSink*>(c.bufferA);
    ASSERT_EQ(a->written.size(), 3000u);
    EXPECT_TRUE(std::equal(a->written.begin(), a->written.begin() + 1000, ring.begin() + (kRing - 1000)));
    EXPECT_TRUE(std::equal(a->written.begin() + 1000, a->written.end(), ring.begin()));
    EXPECT_EQ(c.writeCursorA, 2000u);

    HxCreateSoundSink = [](uint32_t) -> HxSoundSink* { return nullptr; };
    HxStreamOutput silent(kRing, 0);
    silent.Start(0);
    EXPECT_EQ(silent.Update(0, 8000), -1);
    EXPECT_EQ(silent.Write(0, ring.data(), 0, 2940), 0u);
}

// One game pass of a console's runner: the chip has produced another frame
// of sound, and what the stream takes leaves the ring.
struct RunnerPass {
    HxStreamOutput& out;
    const uint8_t* ring;
    uint32_t ringSize;
    uint32_t read = 0;      // the ring's read offset
    uint32_t available = 0; // bytes produced and not yet taken
    uint32_t operator()() {
        available += 2940;
        if (out.Update(0, 2 * available) < 0) return 0;
        const uint32_t taken = out.Write(0, ring, read, available);
        read = (read + taken) % ringSize;
        available -= taken;
        return taken;
    }
};

// The mixer's own buffer, played by the memory device a 60th of a second per
// pass: once playing, every pass's sound is taken, none piles up in the ring.
TEST_F(Stream, TheMixersBufferTakesEachPassOnceItPlays) {
    ::setenv("ZX_AUDIO", "memory", 1);
    ASSERT_EQ(InitSoundChannels(), 1);
    HxCreateSoundSink = savedSinkFactory;
    {
        HxStreamOutput out(kRing, 0);
        ASSERT_NE(out.channel[0].bufferA, nullptr);
        std::vector<uint8_t> ring(4 * kRing, 0x11);
        RunnerPass pass{out, ring.data(), kRing};
        out.Start(0);
        std::vector<int16_t> mix(368 * 2);
        int playingPasses = 0;
        for (int p = 0; p < 240; ++p) {
            pass();
            if (out.channel[0].playing) ++playingPasses;
            if (playingPasses > 1) { ASSERT_LE(pass.available, 2 * 2940u) << "pass " << p; }
            SoundOutputDevice()->render(mix.data(), p % 2 == 0 ? 367 : 368); // 22050 Hz output
        }
        EXPECT_GT(playingPasses, 200);
    }
    ShutdownSound();
}

// A pause after a resume stops the buffers again, however the resume's data
// arrived: one frame of sound per pass.
TEST_F(Stream, EveryPauseStopsTheBuffers) {
    HxStreamOutput out(kRing, 0);
    std::vector<uint8_t> ring(4 * kRing, 0x22);
    RunnerPass pass{out, ring.data(), kRing};
    auto* a = static_cast<FakeSink*>(out.channel[0].bufferA);
    out.Start(0);
    for (int p = 0; p < 10; ++p) pass();
    ASSERT_EQ(out.channel[0].playing, 1u);
    for (int pause = 0; pause < 3; ++pause) {
        SCOPED_TRACE(pause);
        const int stops = a->stops;
        out.Stop(0);
        EXPECT_EQ(a->stops, stops + 1);
        EXPECT_EQ(out.channel[0].playing, 0u);
        out.Resume(0);
        for (int p = 0; p < 10; ++p) pass();
        EXPECT_EQ(out.channel[0].playing, 1u);
        EXPECT_EQ(out.channel[0].bufferState, HxStreamState::BufferPlaying);
        EXPECT_EQ(out.channel[0].controlState, HxStreamState::Running);
    }
}

// Two consoles: the first is heard on the left, the second on the right,
// on the buffer that carries their sound.
TEST_F(Stream, TwoConsolesArePannedToTheirSides) {
    HxStreamOutput out(kRing, 0);
    out.SetPan(0);
    out.SetPan(1);
    EXPECT_EQ(static_cast<FakeSink*>(out.channel[0].bufferA)->pan, -10000);
    EXPECT_EQ(static_cast<FakeSink*>(out.channel[1].bufferA)->pan, 10000);
    out.CentrePan();
    EXPECT_EQ(static_cast<FakeSink*>(out.channel[1].bufferA)->pan, 0);
}

TEST(SoundRing, ThirteenUnconsumedFramesWrapTheCount) {
    HxSoundChip chip;
    ASSERT_EQ(chip.Init(nullptr, nullptr, 60, 2, 44100, 16), 1);
    for (int f = 0; f < 12; ++f) {
        chip.FrameStart(0);
        chip.FrameEnd();
    }
    EXPECT_EQ(chip.BytesAvailable(), 12u * 2940u);
    chip.FrameStart(0);
    chip.FrameEnd();
    EXPECT_EQ(chip.BytesAvailable(), 13u * 2940u - chip.RingSize());
}

} // namespace
