/*
 * Takes the host's Win32-style windows from creation to destruction and checks which messages
 * reach the window procedures and in what order. The procedures log into shared vectors, and the
 * tests compare those logs with the messages that pump took off the queue. The fixture empties the
 * logs before a test, because makeWindow expects to find nothing but its own creation message
 * there, and shuts the windows down afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/env.h"
#include "host/window/window.h"

namespace {

std::vector<UINT> seenByOriginal;
std::vector<UINT> seenBySubclass;
WNDPROC previousProc = nullptr;

LRESULT originalProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    seenByOriginal.push_back(message);
    if (message == WM_DESTROY) PostQuitMessage(0);
    if (message == WM_KEYDOWN) return 1;
    // WM_CLOSE ends up here too, and the default handling destroys the window, which brings
    // WM_DESTROY back into this procedure.
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    seenBySubclass.push_back(message);
    return CallWindowProcA(previousProc, window, message, wParam, lParam);
}

HWND makeWindow(DWORD exStyle, DWORD style) {
    WNDCLASSA windowClass;
    windowClass.lpfnWndProc = originalProc;
    windowClass.lpszClassName = "TestWindow";
    RegisterClassA(&windowClass);
    // Window class names match without regard to case, so the lower-case name finds the class
    // registered above.
    HWND window = CreateWindowExA(exStyle, "testwindow", "Test Title", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    // WM_CREATE is sent during the create call, not queued, so it is already logged here. Clearing
    // the log lets tests count only later messages.
    EXPECT_EQ(seenByOriginal, std::vector<UINT> {WM_CREATE});
    seenByOriginal.clear();
    return window;
}

struct WindowTest : ::testing::Test {
    void SetUp() override {
        seenByOriginal.clear();
        seenBySubclass.clear();
        host::env::setFrameLimitForTest(0);
    }
    void TearDown() override {
        hostShutdownWindows();
        host::env::setFrameLimitForTest(0);
    }
};

// Pumps like the library: everything for the window, and WM_QUIT.
std::vector<MSG> pump(HWND window) {
    std::vector<MSG> retrieved;
    MSG msg;
    // PeekMessageA returns at once when nothing is queued, which ends the loop instead of blocking
    // the test.
    while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
        retrieved.push_back(msg);
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return retrieved;
}

} // namespace

TEST_F(WindowTest, CloseGoesThroughTheReplacedProcedureAndEndsWithQuit) {
    HWND window = makeWindow(0, WS_CAPTION | WS_SYSMENU);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FindWindowA(nullptr, "Test Title"), window);
    EXPECT_EQ(FindWindowA(nullptr, "Other"), nullptr);
    EXPECT_NE(hostMainWindowSdl(), nullptr);

    // subclassProc forwards through previousProc, so this must be stored before any message is
    // dispatched.
    previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProc)));
    EXPECT_EQ(previousProc, originalProc);

    PostMessageA(window, WM_KEYDOWN, VK_F4, 0);
    PostMessageA(window, WM_CLOSE, 0, 0);
    std::vector<MSG> retrieved = pump(window);

    // Close destroys the window, whose WM_DESTROY posts the quit; the pump
    // retrieves the quit although it filters on the window.
    ASSERT_EQ(retrieved.size(), 3u);
    EXPECT_EQ(retrieved[0].message, WM_KEYDOWN);
    EXPECT_EQ(retrieved[1].message, WM_CLOSE);
    EXPECT_EQ(retrieved[2].message, WM_QUIT);
    EXPECT_EQ(retrieved[2].wParam, 0u);
    // WM_DESTROY is sent straight to the procedure while WM_CLOSE is handled, so it is logged but
    // never retrieved; WM_QUIT belongs to no window, so it is retrieved but never logged.
    EXPECT_EQ(seenBySubclass, (std::vector<UINT> {WM_KEYDOWN, WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(seenByOriginal, (std::vector<UINT> {WM_KEYDOWN, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(FindWindowA(nullptr, "Test Title"), nullptr);
    // Nothing is dispatched to a destroyed window.
    PostMessageA(nullptr, WM_CLOSE, 0, 0);
    pump(nullptr);
    EXPECT_EQ(seenByOriginal.size(), 3u);
}

TEST_F(WindowTest, FrameLimitClosesTheMainWindow) {
    host::env::setFrameLimitForTest(3);
    HWND window = makeWindow(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, WS_CAPTION);
    ASSERT_NE(window, nullptr);
    hostNoteFrame();
    hostNoteFrame();
    EXPECT_TRUE(pump(window).empty());
    // With a limit of 3, two frames leave the queue empty and this third one queues WM_CLOSE.
    hostNoteFrame();
    std::vector<MSG> retrieved = pump(window);
    ASSERT_FALSE(retrieved.empty());
    EXPECT_EQ(retrieved[0].message, WM_CLOSE);
    EXPECT_FALSE(IsWindow(window));
    hostNoteFrame(); // only once
    EXPECT_TRUE(pump(window).empty());
}

TEST_F(WindowTest, ScreenSaverAndCursorSwitches) {
    HWND window = makeWindow(0, WS_CAPTION | WS_SYSMENU);
    ASSERT_NE(window, nullptr);
    BOOL active = FALSE;
    // Setting passes the new state in the second argument; reading writes it through the third.
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0));
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
    EXPECT_EQ(active, FALSE);
    EXPECT_FALSE(hostScreenSaverActive());
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0);
    EXPECT_TRUE(hostScreenSaverActive());

    // ShowCursor returns the updated display count, which goes 0, 1, 0, -1, 0 here, so the test
    // leaves it balanced.
    EXPECT_EQ(ShowCursor(TRUE), 1);
    EXPECT_EQ(ShowCursor(FALSE), 0);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
}
