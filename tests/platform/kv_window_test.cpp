/*
 * Takes the library through its start, its messages and its end, with real processes and windows.
 * kvInit takes the settings and fills shared state such as kvProcess, kvDeviceSetup, the heap and
 * the frame callbacks; kvPumpMessages and kvWindowProc act on window messages, and kvFinalize
 * takes the setup down. That state is global and outlives a test, so tests reset the parts they
 * rely on. Calls that may end the process run in a child. The random sequence is checked
 * separately.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include <cstdio>

#include "core/task.h"
#include "host/env.h"
#include "host/os/instance_lock.h"
#include "host/os/registry.h"
#include "support/test_temp_folder.h"
#include <SDL.h>

#include "host/window/window.h"
#include "platform/kv/device_setup.h"
#include "platform/kv/display.h"
#include "platform/kv/entry.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/callbacks.h"
#include "platform/kv/registry.h"
#include "platform/kv/timer.h"
#include "platform/kv/random.h"
#include "platform/kv/window.h"
#include "platform/kv/system.h"

namespace {

LibrarySettings testSettings(uint32_t windowed) {
    return LibrarySettings {"KESTROVAN", "ZibexiaDXPC", ".\\SYSTEM", "BUP\\", windowed, 0x31, 5, 2, 1.0f, 0.85f,
                            {8000, 4000, 8000, 12000, 24000, 4000, 4000, 12000, 32000}, 0, 800, 600};
}

int exitCallbackRuns = 0;

} // namespace

TEST(KvEntry, ASecondCopyReturnsMinusOneAtOnce) {
    TempFolder folder;
    host::os::setInstanceLockFolder(folder.path().string());
    HANDLE first = CreateMutexA(nullptr, FALSE, kvMutexName);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(GetLastError(), 0u);

    pid_t child = fork();
    if (child == 0) {
        // Were the lock not seen, this copy would start the game and open a window.
        const int result = WinMain(nullptr, nullptr, "", SW_SHOWNORMAL);
        // _exit leaves without running the exit handlers that fork copied from the parent. Status
        // 0 needs both the -1 and the absence of a window.
        _exit(result == -1 && hostMainWindowSdl() == nullptr ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    CloseHandle(first);
    host::os::setInstanceLockFolder("");
}

TEST(KvSystemLifecycle, InitBuildsTheLibraryAndFinalizeTakesItDown) {
    TempFolder folder;
    folder.enter();
    host::os::setInstanceLockFolder(folder.path().string());
    host::os::registryClear();
    // The path is made of the first two names in testSettings. The value must be there before
    // kvInit, which is expected to load it into CtrlFlags[0].
    host::os::registrySetDword("Software\\KESTROVAN\\ZibexiaDXPC", "CTRLFLAG0", 0x20);
    kvProcess = KvProcessState {};
    // The test takes the mutex itself; kvFinalize is expected to release it, which shows later
    // when the same name can be created as new.
    kvProcess.mutex = CreateMutexA(nullptr, FALSE, kvMutexName);

    LibrarySettings settings = testSettings(1);
    kvInit(&settings);
    EXPECT_EQ(kvDeviceSetup.windowed, 1u);
    EXPECT_EQ(kvDeviceSetup.backBufferWidth, 800u);
    ASSERT_NE(kvProcess.mainWindow, nullptr);
    EXPECT_EQ(FindWindowA(nullptr, "ZibexiaDXPC"), kvProcess.mainWindow);
    EXPECT_EQ(GetForegroundWindow(), kvProcess.mainWindow);
    EXPECT_FALSE(hostScreenSaverActive());
    EXPECT_EQ(CtrlFlags[0], 0x20u);
    // Five 4-byte fields and a 128-byte text make the 148 bytes of OSVERSIONINFOA.
    EXPECT_EQ(kvOsVersion.size, 148u);
    EXPECT_EQ(kvIsWindowsNT(), 1);
    EXPECT_TRUE(kvHeapExists());
    EXPECT_EQ(kvDisplay.screenWidth, 640.0f);
    EXPECT_EQ(kvDisplay.pixelWidth, 800.0f);
    EXPECT_EQ(kvFrameTimer.frameInterval, 2);
    // The joystick ports with the vibration update, the idle callback and the
    // file layer's tick.
    EXPECT_EQ(kvFrameCallbackCount(), 4);
    if (SDL_Window* sdl = hostMainWindowSdl()) {
        EXPECT_STREQ(SDL_GetWindowTitle(sdl), "ZibexiaDXPC");
        EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN, 0u);
    }

    // Exit callbacks belong to kvExit only; finalising does not run them.
    exitCallbackRuns = 0;
    kvAddExitCallback([] { ++exitCallbackRuns; });
    void* block = kvMalloc(32);
    ASSERT_NE(block, nullptr);

    kvFinalize();
    EXPECT_EQ(exitCallbackRuns, 0);
    EXPECT_FALSE(kvHeapExists());
    EXPECT_EQ(kvFrameCallbackCount(), 0);
    EXPECT_TRUE(hostScreenSaverActive());
    EXPECT_EQ(kvProcess.mutex, nullptr);
    EXPECT_EQ(kvProcess.exitCode, 0); // the quit message's wParam
    // The lock is free again.
    HANDLE again = CreateMutexA(nullptr, FALSE, kvMutexName);
    EXPECT_EQ(GetLastError(), 0u);
    CloseHandle(again);

    // kvExit runs the registered table too.
    kvExit();
    // The callback registered before kvFinalize is still in the table: finalising emptied the
    // frame callbacks but not this one.
    EXPECT_EQ(exitCallbackRuns, 1);

    hostShutdownWindows();
    host::os::registryClear();
    host::os::setInstanceLockFolder("");
}

TEST(KvWindowProc, KeysStopHereAndCancelModeEndsOnlyFullScreen) {
    kvProcess = KvProcessState {};
    LibrarySettings settings = testSettings(1);
    kvInit(&settings);
    HWND window = kvProcess.mainWindow;
    ASSERT_NE(window, nullptr);
    for (UINT message : {WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP}) {
        // Bit 29 of lParam says that Alt is held. Passed on to DefWindowProc, Alt+F4 would close
        // the window; the 1 shows that the key stopped here.
        EXPECT_EQ(kvWindowProc(window, message, VK_F4, 1 << 29), 1);
    }
    EXPECT_EQ(kvWindowProc(window, WM_CANCELMODE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(window));
    kvDeviceSetup.windowed = 0;
    // EXPECT_EXIT runs the call in a child process, so the window survives here and the flag must
    // be put back by hand.
    EXPECT_EXIT(kvWindowProc(window, WM_CANCELMODE, 0, 0), ::testing::ExitedWithCode(0), "");
    kvDeviceSetup.windowed = 1;

    // Closing the window posts the quit; the pump hands its 0 to the exit code.
    kvProcess.exitCode = -1;
    PostMessageA(window, WM_CLOSE, 0, 0);
    kvPumpMessages();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(kvProcess.exitCode, 0);
    kvFinalize();
    hostShutdownWindows();
}

TEST(KvExitProgram, RunsTheExitCallbacksSaysWhyAndFails) {
    host::env::setHeadlessForTest(true);
    // The table may still hold callbacks from tests run earlier in this process.
    kvClearExitCallbacks();
    kvAddExitCallback([] { std::fputs("exit callback ran\n", stderr); });
    // The pattern is matched against the child's stderr and fixes the order: callbacks first, then
    // the message.
    EXPECT_EXIT(kvExitProgram("the device was lost"), ::testing::ExitedWithCode(1),
                "exit callback ran(.|\n)*fatal error(.|\n)*the device was lost");
    kvClearExitCallbacks();
}

TEST(KvRandom, SeededSequencesRepeatAndSpread) {
    kvSetRandomSeed(0x1234);
    std::vector<uint32_t> first;
    for (int i = 0; i < 100; ++i) first.push_back(kvRandom());
    kvSetRandomSeed(0x1234);
    std::set<uint32_t> distinct;
    for (int i = 0; i < 100; ++i) {
        const uint32_t value = kvRandom();
        EXPECT_EQ(value, first[static_cast<size_t>(i)]);
        EXPECT_LT(value, 0x80000000u);
        distinct.insert(value);
    }
    // Leaves room for a few repeats among the 100 draws.
    EXPECT_GT(distinct.size(), 90u);
}
