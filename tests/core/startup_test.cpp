/*
 * Runs the whole program through StartupRun and checks the trace of start-up and shut-down steps,
 * the settings that took effect and the state left behind. The other tests call single parts
 * directly: the window procedure, the search for the sound data disc, the debug print and the link
 * through which the sound system reads camera and players. Nearly everything checked is a global,
 * so each test sets what it needs first, and pointers to its own locals or lambdas have to be
 * cleared before it ends.
 */
#include <gtest/gtest.h>

#include "core/flow/story/story_state.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/flow/startup.h"
#include "core/flow/story/story_state.h"
#include "core/draw/drawing.h"
#include "host/env.h"
#include "host/os/com.h"
#include "host/os/drives.h"
#include "host/os/instance_lock.h"
#include "host/os/module.h"
#include "tests/core/startup_run.h"
#include "host/window/window.h"
#include "platform/kv/device.h"
#include "platform/kv/entry.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/display.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/timer.h"
#include "platform/kv/window.h"
#include "platform/kv/system.h"
#include "platform/sound/sound_game_link.h"
#include "frontend/menus/menus.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"
#include "core/task.h"
#include "core/work.h"

namespace {

// The trace hook is a plain function without a context argument, so the list it fills has to live
// outside the fixture.
std::vector<std::string> steps;
void record(const char* step) { steps.emplace_back(step); }

struct StartupTest : ::testing::Test {
    StartupRun program;
    // Bound to a member of program, so it has to stay declared after it.
    TempFolder& folder = program.folder;
    void SetUp() override {
        steps.clear();
        SetStartupTraceHook(record);
    }
    // Runs before program is destroyed, so nothing is recorded while StartupRun restores the host
    // settings.
    void TearDown() override { SetStartupTraceHook(nullptr); }
};

} // namespace

TEST_F(StartupTest, RunsFromItsWorkingFolderAndShutsDownInOrder) {
    // Frame rate, window mode and screen size differ from what a run without a file gives (2, full
    // screen, 640 wide), so the checks below can't pass on defaults.
    program.writeSettings("framerate=1\r\nscreen=0\r\ncliplevel=2\r\nscreensize=1\r\n");
    const int exitCode = program.run(3);

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(QuitFlag, 1); // the frame limit closed the window like a user would
    const std::vector<std::string> expected = {
        "LoadLibrary imm32", "FindDataCdDrive", "ReadSettingsFile", "SetMouseMode", "CoInitialize", "kvInit",
        "GameWindowProc", "InitGraphicsAndInput", "kvSetWorkBuffer", "kvSetVertexWorkSizes",
        "kvInitDebugText", "kvSetDebugTextSize", "kvInitPolygonBuffers", "kvSetAuxWorkArea", "kvInitMatrixStack", "kvInitTextureManager", "kvStartTimer",
        "kvSetDrawControl", "SetClearColor", "kvInitJoystickPorts", "kvInitKeyboardPorts", "kvInitMousePorts",
        "InitMouse", "ApplyClipLevel", "kvApplyCameraRecord", "MainLoop", "ReleaseMouse", "kvReleaseMouse",
        "kvReleaseKeyboard", "kvReleaseJoysticks", "kvStopTimer", "kvResetTextureCache", "kvExitDebugText", "kvFinalize",
        "CoUninitialize",
    };
    // Compares the whole list: an added, missing or moved trace step fails here, so a deliberate
    // change of the start-up order needs the list above changed too.
    EXPECT_EQ(steps, expected);

    // The settings file of the working folder was used.
    EXPECT_EQ(Settings.frameRate, 1);
    EXPECT_EQ(Settings.clipLevel, 2);
    EXPECT_EQ(GameLibrarySettings.windowed, 1u);
    EXPECT_EQ(GameLibrarySettings.frameInterval, 1u);
    EXPECT_EQ(GameLibrarySettings.backBufferWidth, 800u);
    // 800 wide over the 640 default gives 1.25.
    EXPECT_EQ(ScreenScaleX, 1.25f); // the 2D layout follows the screen size
    EXPECT_EQ(ScreenScaleY, 1.25f);
    EXPECT_EQ(kvFrameTimer.frameInterval, 1);
    EXPECT_EQ(kvDrawControl, 876u); // the first mode's default drawing state replaced start-up's 8

    // Everything taken down: screen saver back on, library heap gone, COM
    // ended, the lock free, no data-drive root.
    EXPECT_TRUE(hostScreenSaverActive());
    EXPECT_FALSE(kvHeapExists());
    EXPECT_EQ(kvGetDevice(), nullptr);
    EXPECT_EQ(host::os::comInitCount(), 0);
    EXPECT_EQ(kvProcess.mutex, nullptr);
    EXPECT_STREQ(SoundDataRoot, "");
    // Creating a named mutex that still exists succeeds but sets a last error, so 0 proves the run
    // released its lock. The error has to be read before any other call can replace it.
    HANDLE lock = CreateMutexA(nullptr, FALSE, kvMutexName);
    EXPECT_EQ(GetLastError(), 0u);
    CloseHandle(lock);
}

TEST_F(StartupTest, StartsWithoutSettingsFileOrDataFolder) {
    EXPECT_EQ(program.run(2), 0);
    EXPECT_EQ(Settings.frameRate, 2);
    EXPECT_EQ(GameLibrarySettings.windowed, 0u); // full screen by default
    EXPECT_EQ(GameLibrarySettings.backBufferWidth, 640u);
    EXPECT_EQ(steps.back(), "CoUninitialize");
}

TEST_F(StartupTest, WindowProcedureKeepsTheFlagsAndForwards) {
    // Static because a lambda used as a window procedure can't capture; it therefore keeps its
    // contents between runs and is cleared first.
    static std::vector<UINT> forwarded;
    forwarded.clear();
    PreviousWindowProc = [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        forwarded.push_back(message);
        return 42;
    };
    // 42 is just a marker: getting it back shows that the previous procedure's result is returned.
    EXPECT_EQ(GameWindowProc(nullptr, WM_ACTIVATEAPP, 0, 0), 42);
    EXPECT_EQ(WindowActiveFlag, 0);
    EXPECT_EQ(QuitFlag, 0);
    GameWindowProc(nullptr, WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(WindowActiveFlag, 1);
    EXPECT_EQ(IsWindowActive(), 1);
    GameWindowProc(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(IsQuitRequested(), 0);
    GameWindowProc(nullptr, WM_DESTROY, 0, 0);
    EXPECT_EQ(IsQuitRequested(), 1);
    EXPECT_EQ(forwarded, (std::vector<UINT> {WM_ACTIVATEAPP, WM_ACTIVATEAPP, WM_KEYDOWN, WM_DESTROY}));
    PreviousWindowProc = nullptr;
}

TEST_F(StartupTest, SoundDataIsLookedForOnOpticalDiscs) {
    // A disc without the data, then one (mounted under a name with a blank)
    // with it in other letter case, then one more that must not be chosen.
    folder.write("disc a/readme.txt", "x");
    folder.write("disc b/soundDATA/se/v_ryn_j_bank06.DAT", "bank");
    folder.write("disc c/SoundData/SE/V_RYN_J_BANK06.dat", "bank");
    folder.write("fixed/SoundData/SE/V_RYN_J_BANK06.dat", "bank");
    auto escaped = [&](const char* name) {
        std::string path = (folder.path() / name).string();
        std::string out;
        // Blanks separate the fields of a mount table, so one inside a path is written as an octal
        // escape: "disc b" becomes "disc\040b".
        for (char c : path) out += c == ' ' ? std::string("\\040") : std::string(1, c);
        return out;
    };
    // The fixed disk comes first and holds the data, yet must be passed over for its file system
    // type; of the two discs with data, the earlier entry wins.
    folder.write("mounts", "/dev/sda1 " + escaped("fixed") + " ext4 rw 0 0\n" +
                               "/dev/sr0 " + escaped("disc a") + " iso9660 ro 0 0\n" +
                               "/dev/sr1 " + escaped("disc b") + " udf ro 0 0\n" +
                               "/dev/sr2 " + escaped("disc c") + " iso9660 ro 0 0\n");
    FindDataCdDrive();
    EXPECT_EQ(std::string(SoundDataRoot), (folder.path() / "disc b").string() + "/");
    EXPECT_EQ(HasSoundDataOnDrive(((folder.path() / "disc a").string() + "/").c_str()), 0);

    folder.write("mounts", "/dev/sr0 " + escaped("disc a") + " iso9660 ro 0 0\n");
    // The table is read again on each search, and a search that finds nothing clears the root
    // found before.
    FindDataCdDrive();
    EXPECT_STREQ(SoundDataRoot, "");
    host::os::setMountTable((folder.path() / "no-such-table").string());
    FindDataCdDrive();
    EXPECT_STREQ(SoundDataRoot, "");
    // No program shut-down runs in this test, so the heap is destroyed by hand.
    kvDestroyHeap();
}

TEST_F(StartupTest, DebugPrintAndNotice) {
    // The result is the length of the text, as with printf: "frame 12" has 8 characters.
    EXPECT_EQ(DebugPrint("%s %d", "frame", 12), 8);
    EXPECT_EQ(std::string(MediaPlayerNoticeCaptions[0]), "ZibexiaDX");
}

TEST(SoundLink, TheSoundSystemSeesTheCameraAndThePlayers) {
    // Fetched once, before camera and players exist: its functions look at the globals when
    // called, so the same link answers differently further down.
    const SoundGameLink link = GameSoundLink();
    ClearPlayerSlotTables();
    CameraView = nullptr;
    float p[3] = {9, 9, 9};
    EXPECT_EQ(link.camera(), nullptr);
    EXPECT_FALSE(link.player0Position(p));
    EXPECT_FALSE(link.playerPresent(1));

    TaskWork camera{}, player{};
    Task partner{};
    camera.position = {1, 2, 3};
    camera.rotation.y = 0x4000;
    player.position = {4, 5, 6};
    CameraView = &camera;
    PlayerTaskWorks[0] = &player;
    // Presence is read from the task table and the position from the work table, so slot 1 counts
    // as present with no work set.
    PlayerTasks[1] = &partner;
    const SoundCamera* view = link.camera();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->x, 1.0f);
    EXPECT_EQ(view->z, 3.0f);
    EXPECT_EQ(view->rotY, 0x4000);
    ASSERT_TRUE(link.player0Position(p));
    EXPECT_EQ(p[0], 4.0f);
    EXPECT_EQ(p[2], 6.0f);
    EXPECT_TRUE(link.playerPresent(1));
    EXPECT_FALSE(link.playerPresent(2));
    EXPECT_FALSE(link.playerPresent(8));
    // The pending scene sequence picks the voice banks of the sequence.
    ASSERT_NE(link.sceneSequenceSet, nullptr);
    for (const int32_t set : {6, 3, 0, -1}) {
        SceneSequenceSet = set;
        EXPECT_EQ(link.sceneSequenceSet(), set);
    }
    // These globals point at locals of this test and would dangle after it.
    CameraView = nullptr;
    ClearPlayerSlotTables();
}
