#include "core/flow/main_loop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/flow/game_mode.h"
#include "core/heap.h"
#include "core/message/fonts.h"
#include "core/message/message_window.h"
#include "core/draw/late_draw.h"
#include "core/flow/save/save_file.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv/polygon_buffers.h"
#include "message_font_fixture.h"
#include "core/settings.h"
#include "core/flow/startup.h"
#include "core/task.h"
#include "frontend/screens/screens.h"
#include "host/gfx/recording_device.h"
#include "host/input/input.h"
#include "host/os/clock.h"
#include "core/input/game_input.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_count.h"
#include "platform/kv/timer.h"
#include "platform/kv/callbacks.h"
#include "support/test_temp_folder.h"

namespace {

// A microsecond counter the test moves by hand.
uint64_t clockNow;
BOOL TestFrequency(uint64_t* out) {
    *out = 1'000'000;
    return TRUE;
}
uint64_t TestCounter() { return clockNow; }
void TestSleep(uint32_t) {}

std::vector<int32_t> passesSeen;    // LogicPassesLeft in each pass
std::vector<uint32_t> pressSeen;    // game port 0's pressed word in each pass

// What the library's pad 0 holds in the passes after the first: each pass
// sets the next entry, which the next pass's input read picks up.
std::vector<uint32_t> laterPassInput;

void CountingExec(Task*) {
    passesSeen.push_back(LogicPassesLeft);
    pressSeen.push_back(GamePorts[0].pressed);
    const size_t next = pressSeen.size() - 1;
    if (PadState* pad = kvGetPadState(0)) pad->held = next < laterPassInput.size() ? laterPassInput[next] : 0;
}

void ClearGamePorts() {
    for (PadState& port : GamePorts) port.held = port.pressed = 0;
    if (PadState* pad = kvGetPadState(0)) pad->held = 0;
}

// Frame callbacks: counts frames and asks to quit after quitAfter of them.
uint32_t callbackFrames;
uint32_t quitAfter;
void CountFrames() {
    if (++callbackFrames == quitAfter) QuitFlag = 1;
}

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::os::setClockHooks({TestFrequency, TestCounter, TestSleep});
        clockNow = 1'000'000;
        kvResetTimer(); // the counter's frequency is this clock's, as after the library's start-up
        kvSetDevice(&device);
        InitGameHeap();
        InitTaskSystem();
        CreateTask(0, 0, CountingExec);
        passesSeen.clear();
        pressSeen.clear();
        laterPassInput.clear();
        ClearGamePorts();
        SetFrameSkipMode(1, 1);
        AttractDemoFlag = 0;
        LoadingFrameFlag = 0;
        SetPresentHold(0);
        CarriedFraction = 0.0f;
        // A measured frame end to count from.
        EndFrame();
        CarriedFraction = 0.0f;
        device.clearCalls();
    }
    void TearDown() override {
        ClearGamePorts();
        kvSetDevice(nullptr);
        host::os::resetClockHooks();
    }

    // Ends a frame that took us microseconds and returns the passes of the next.
    int32_t FrameOf(uint32_t us) {
        clockNow += us;
        FrameInProgress = 1;
        EndFrame();
        FrameInProgress = 1;
        return ComputeLogicTicks();
    }

    host::gfx::RecordingDevice device;
};

TEST_F(MainLoopTest, PassCountFromElapsedTime) {
    EXPECT_EQ(FrameOf(16529), 1);
    EXPECT_LT(CarriedFraction, 0.001f);

    CarriedFraction = 0.0f;
    EXPECT_EQ(FrameOf(33333), 2);
    EXPECT_NEAR(CarriedFraction, 0.0166f, 0.0005f);

    // A frame shorter than a pass asks for one pass and carries nothing.
    CarriedFraction = 0.0f;
    EXPECT_EQ(FrameOf(10000), 1);
    EXPECT_EQ(CarriedFraction, 0.0f);
}

TEST_F(MainLoopTest, CarriedFractionAddsUpToAnExtraPass) {
    // 60 frames of exactly 1/60 s: the long-run rate is 60.5 passes a second.
    int32_t passes = 0;
    for (int i = 0; i < 60; ++i) passes += FrameOf(16667);
    EXPECT_EQ(passes, 60);
    for (int i = 0; i < 60; ++i) passes += FrameOf(16667);
    EXPECT_EQ(passes, 121);
}

TEST_F(MainLoopTest, LongFrameIsCappedExceptInADemo) {
    EXPECT_EQ(FrameOf(200000), 6);
    EXPECT_EQ(FrameTickDebt, 11);
    EXPECT_EQ(LogicPassCount, 6);
    AttractDemoFlag = 1;
    EXPECT_EQ(ComputeLogicTicks(), 12);
}

TEST_F(MainLoopTest, LoadingFrameTakesTheNominalCountAndTheNextCountsTheLoad) {
    const int32_t setting = GetFrameRateSetting();
    clockNow += 500000; // the load
    LoadingFrameFlag = 1;
    FrameInProgress = 1;
    EndFrame();
    EXPECT_EQ(LoadingFrameFlag, 0);
    EXPECT_EQ(FrameTickDebt, setting - 1);
    FrameInProgress = 1;
    EXPECT_EQ(ComputeLogicTicks(), setting);
    // The next frame measures from the frame end before the load.
    EXPECT_EQ(FrameOf(16529), 6);
    EXPECT_GE(FrameTickDebt, 30);
}

TEST_F(MainLoopTest, OnlyTheLastPassRunsWithNoPassesLeft) {
    FrameOf(50000); // 3 passes
    FrameInProgress = 1;
    RunGameLogicTicks();
    EXPECT_EQ(passesSeen, (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(LogicPassesLeft, 0);

    // Outside a frame one pass runs.
    passesSeen.clear();
    FrameInProgress = 0;
    PreviousFrameFlag = 0;
    RunGameLogicTicks();
    EXPECT_EQ(passesSeen, (std::vector<int32_t>{0}));
}

TEST_F(MainLoopTest, PressesOfEveryPassAreKept) {
    // Only the library's pad 0 feeds the game ports: no keyboard or mouse
    // state left by earlier tests (an inactive window reads neither).
    WindowActiveFlag = 0;
    ClearKeyStates();
    MouseWheelHold = {};
    MouseCommandState = {};
    EnableControl();
    SetPlayerInputFlag(0);
    FrameOf(50000); // 3 passes
    GamePorts[0].pressed = 0x8;        // start, seen by the first pass
    laterPassInput = {0x4, 0x0};       // jump only in the second pass
    FrameInProgress = 1;
    RunGameLogicTicks();
    EXPECT_EQ(pressSeen, (std::vector<uint32_t>{0x8, 0x4, 0x0}));
    // Code after the passes sees both presses: the ports, and player 0's
    // record that the pause check reads (the last pass copied none of them).
    EXPECT_EQ(GamePorts[0].pressed, 0xCu);
    EXPECT_EQ(PlayerPads[0].pressed, 0xCu);
    // A player whose input is off keeps a cleared record.
    ClearPlayerInputFlag(0);
    FrameOf(50000);
    GamePorts[0].pressed = 0x8;
    laterPassInput = {0x0, 0x0};
    RunGameLogicTicks();
    EXPECT_EQ(PlayerPads[0].pressed, 0u);
    DisableControl();
    WindowActiveFlag = 1;
}

TEST_F(MainLoopTest, FrameSkipModes) {
    struct Case {
        int32_t divisor, multiplier;
        uint32_t us;
        int32_t passes;
    };
    // (2, 1) while an event plays; (2, 2) the frame an event ends.
    const Case cases[] = {{2, 1, 33333, 1}, {2, 1, 50000, 2}, {2, 2, 33333, 2}, {1, 1, 50000, 3}};
    for (const Case& c : cases) {
        SetFrameSkipMode(c.divisor, c.multiplier);
        CarriedFraction = 0.0f;
        EXPECT_EQ(FrameOf(c.us), c.passes) << c.divisor << "," << c.multiplier << " " << c.us;
    }
    SetFrameSkipMode(2, 2);
    FrameOf(16529);
    FrameInProgress = 1;
    RunGameLogicTicks();
    EXPECT_EQ(FrameSkipMultiplier, 1); // a doubled count lasts one frame
    EXPECT_EQ(FrameSkipDivisor, 1);
}

TEST_F(MainLoopTest, PresentHoldKeepsTheLastImage) {
    struct Case {
        int32_t hold;
        size_t presents;
        int32_t after;
    };
    const Case cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 0, 2}, {3, 1, 2}};
    for (const Case& c : cases) {
        device.clearCalls();
        SetPresentHold(c.hold);
        const uint64_t presented = kvPresentedFrameCount;
        EndFrame();
        EXPECT_EQ(device.count(host::gfx::CallKind::Present), c.presents) << c.hold;
        // Saved frames are named by this count: a held frame is not one.
        EXPECT_EQ(kvPresentedFrameCount - presented, c.presents) << c.hold;
        EXPECT_EQ(device.count(host::gfx::CallKind::BeginScene), 1u) << c.hold;
        EXPECT_EQ(PresentHold, c.after) << c.hold;
    }
}

TEST_F(MainLoopTest, InactiveWindowRunsNoLogic) {
    GameMode = GameModeId::Idle25; // a mode that does nothing
    const uint32_t frames = FrameCount;
    FrameOf(50000); // a frame due with several passes
    device.clearCalls();
    callbackFrames = 0;
    quitAfter = 0;
    kvRegisterFrameCallback(CountFrames);
    WindowActiveFlag = 0;
    MainLoopIteration();
    EXPECT_EQ(FrameCount, frames);
    EXPECT_EQ(device.count(host::gfx::CallKind::BeginScene), 0u); // no frame was drawn
    EXPECT_EQ(callbackFrames, 1u); // the message pump still runs
    kvUnregisterFrameCallback(CountFrames);
    EXPECT_EQ(device.count(host::gfx::CallKind::Present), 0u);
    WindowActiveFlag = 1;
    MainLoopIteration();
    EXPECT_EQ(FrameCount, frames + 1);
    EXPECT_EQ(device.count(host::gfx::CallKind::Present), 1u);
}

TEST_F(MainLoopTest, PlayFrameCountStopsInThePauseMenu) {
    GameMode = GameModeId::Idle25;
    WindowActiveFlag = 1;
    GameState = PlayState::Pause;
    const uint32_t play = PlayFrameCount;
    MainLoopIteration();
    EXPECT_EQ(PlayFrameCount, play);
    GameState = PlayState::FadeInStart;
    MainLoopIteration();
    EXPECT_EQ(PlayFrameCount, play + 1);
}

TEST_F(MainLoopTest, SavingNoticeHoldSequence) {
    GameMode = GameModeId::Idle25;
    WindowActiveFlag = 1;
    SetPresentHold(1);
    SavingNoticeState = 1;
    MainLoopIteration(); // black frame with the notice is presented
    EXPECT_EQ(PresentHold, 2);
    EXPECT_EQ(device.count(host::gfx::CallKind::Present), 1u);
    SavingNoticeState = 0;
    MainLoopIteration(); // notice gone: hold again
    EXPECT_EQ(PresentHold, 1);
    EXPECT_EQ(SavingWindowOpen, 0);
    EXPECT_EQ(device.count(host::gfx::CallKind::Present), 1u);
    SetPresentHold(0);
}

// A save asked for in play: the frame that asks shows the notice (black, as
// the screen is held for a stage change), the file is written after it, and
// the notice then ends, so the handlers waiting for it go on.
TEST_F(MainLoopTest, AnInPlaySaveIsWrittenAndItsNoticeEnds) {
    TempFolder folder;
    folder.enter();
    GameMode = GameModeId::Idle25;
    WindowActiveFlag = 1;
    SaveFiles = SaveFileState {};
    SaveFiles.newFileRequest = 1;
    SavingNoticeState = 0;
    SetPresentHold(1);
    RequestSave();
    MainLoopIteration();
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "SAVEDATA" / "ZibexDX01.zbx"));
    EXPECT_EQ(SaveFiles.saved, 1);
    EXPECT_EQ(device.count(host::gfx::CallKind::Present), 1u); // the notice frame
    EXPECT_EQ(PresentHold, 2);
    MainLoopIteration(); // the save is done: the notice ends, the hold is back
    EXPECT_EQ(SavingNoticeState, 0);
    EXPECT_EQ(SavingWindowOpen, 0);
    EXPECT_EQ(PresentHold, 1);
    EXPECT_EQ(device.count(host::gfx::CallKind::Present), 1u);

    // A save that cannot be written keeps the notice while it is tried (five
    // frames), then gives up and ends it.
    std::filesystem::create_directories(folder.path() / "SAVEDATA" / "ZibexDX01.zbx.tmp");
    SetPresentHold(0);
    RequestSave();
    int frames = 0;
    while (SaveFiles.saveRequest != 0 && frames < 20) {
        MainLoopIteration();
        ++frames;
        if (SaveFiles.saveRequest != 0) {
            EXPECT_EQ(SavingNoticeState, 1) << frames;
        }
    }
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(SaveFiles.saved, 0);
    MainLoopIteration();
    EXPECT_EQ(SavingNoticeState, 0);
    SaveFiles = SaveFileState {};
}

// The saving notice and a front-end notice over whole main-loop frames: each
// is drawn while shown (its texture loaded under its own id) and, once it
// stops being shown, closed and its texture released by the end of frame.
TEST_F(MainLoopTest, NoticesShowAndCloseOverFrames) {
    kvCreateHeap();
    InitLateDraw();
    ManagedTexture textures[8];
    kvInitTextureManager(textures, 8);
    kvDevCreatePolyBuffers(nullptr, 256);
    FontFixture font;
    FontFixture::fill(font.singleGlyph('N'), 0, 9);
    FontFixture::fill(font.singleGlyph('o'), 2, 7, 8, 20);
    ASSERT_TRUE(font.install());
    TextLanguage = 1;
    GameMode = GameModeId::Idle25;
    WindowActiveFlag = 1;
    auto loaded = [&](uint32_t id) {
        for (const ManagedTexture& t : textures) {
            if (t.globalIndex == static_cast<int32_t>(id) && t.referenceCount > 0) return true;
        }
        return false;
    };
    auto spritesDrawn = [&] { return device.count(host::gfx::CallKind::DrawPrimitiveUP); };

    // What a frame draws without any window.
    device.clearCalls();
    MainLoopIteration();
    const size_t idle = spritesDrawn();

    SaveFiles.saveRequest = 0;
    SavingNoticeState = 1;
    device.clearCalls();
    MainLoopIteration();
    EXPECT_EQ(SavingWindowOpen, 1);
    EXPECT_TRUE(loaded(kSavingTextureId));
    EXPECT_GT(spritesDrawn(), idle);
    EXPECT_EQ(SavingWindow.pixels[10 * SavingWindow.textureWidth + 5], 0xFFFF); // the N of "Now Saving..."
    SavingNoticeState = 0;
    MainLoopIteration();
    EXPECT_EQ(SavingWindowOpen, 0);
    EXPECT_FALSE(loaded(kSavingTextureId));

    CreateNoticeWindow();
    const uint32_t layoutsBefore = NoticeWindow.layouts;
    static const char kText[] = "\aNo No";
    for (int frame = 0; frame < 3; ++frame) {
        ShowNotice(kText);
        device.clearCalls();
        MainLoopIteration();
        EXPECT_TRUE(loaded(kNoticeTextureId)) << frame;
        EXPECT_GT(spritesDrawn(), idle) << frame;
    }
    EXPECT_EQ(NoticeWindow.layouts - layoutsBefore, 1u);
    device.clearCalls();
    MainLoopIteration(); // the second frame after the last ShowNotice
    EXPECT_EQ(NoticeWindow.buffer, nullptr);
    EXPECT_FALSE(loaded(kNoticeTextureId));
    EXPECT_EQ(spritesDrawn(), idle);

    SetPresentHold(0);
    ReleaseFonts();
    kvInitTextureManager(nullptr, 0);
    kvDevReleasePolyBuffers();
}

TEST_F(MainLoopTest, LoopRunsFromStartUpUntilQuit) {
    callbackFrames = 0;
    quitAfter = 300;
    kvRegisterFrameCallback(CountFrames);
    WindowActiveFlag = 1;
    QuitFlag = 0;
    const uint32_t frames = FrameCount;
    MainLoop();
    kvUnregisterFrameCallback(CountFrames);
    QuitFlag = 0;
    EXPECT_EQ(callbackFrames, 300u);
    EXPECT_EQ(FrameCount, frames + 300);
    EXPECT_EQ(GameMode, GameModeId::Logo); // start-up went through to the logo
    EXPECT_EQ(device.count(host::gfx::CallKind::Present), 300u);
}

// The keys held from the end of each frame on: F4, then right Alt, then both.
host::input::ScriptedBackend* keyScript;
uint32_t keyFrames;
void PressKeysByFrame() {
    ++keyFrames;
    keyScript->releaseAllKeys();
    if (keyFrames == 1 || keyFrames == 3) keyScript->setKey(0x3D, true);
    if (keyFrames == 2 || keyFrames == 3) keyScript->setKey(0xE6, true);
}

TEST_F(MainLoopTest, AltF4EndsTheLoopAtTheEndOfThatIteration) {
    host::input::ScopedScriptedInput input;
    keyScript = &input.script;
    keyFrames = 0;
    kvInitKeyboardPorts();
    kvRegisterFrameCallback(PressKeysByFrame);
    WindowActiveFlag = 1;
    QuitFlag = 0;
    const uint32_t frames = FrameCount;
    MainLoop();
    kvUnregisterFrameCallback(PressKeysByFrame);
    kvReleaseKeyboard();
    EXPECT_EQ(QuitFlag, 1);
    QuitFlag = 0;
    // Seen at the start of the fourth iteration, which still ran to its end.
    EXPECT_EQ(keyFrames, 4u);
    EXPECT_EQ(FrameCount, frames + 4);
    EXPECT_EQ(device.count(host::gfx::CallKind::Present), 4u);
    EXPECT_EQ(GetKeyModifiers(), 0x40);
}

} // namespace
