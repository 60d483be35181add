#pragma once
// A running menu manager for the screens' tests: the title up, a screen
// opened by request, and frames with a button pressed for one of them.
#include <gtest/gtest.h>

#include <cstring>

#include "core/flow/game_state.h"
#include "core/flow/save/save_file.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "events/menu_dialog.h"
#include "frontend/menus/menu_toolkit.h"
#include "frontend/menus/menus.h"
#include "frontend/menus/title_screen.h"
#include "frontend/missions/missions.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/texture_manager.h"
#include "support/test_temp_folder.h"

inline void ClearMenuProgress() {
    SaveFiles = SaveFileState{};
    CreateNewSaveData();
    std::memset(EventFlags, 0, sizeof EventFlags);
    std::memset(EventSeenFlags, 0, sizeof EventSeenFlags);
    std::memset(StageClearCounts, 0, sizeof StageClearCounts);
    std::memset(MissionBytes, 0, sizeof MissionBytes);
    ClearModeSelectState();
    ClearMenuLevelSelection();
}

class MenuFixture : public ::testing::Test {
protected:
    TempFolder folder;
    MenuManagerWork* manager = nullptr;
    // A headless device for the models of the character select.
    host::gfx::RecordingDevice dev;
    Matrix stack[16];
    ManagedTexture textures[64];
    // The matrix stack before this test's own: put back when it ends, so that
    // no later test draws through this fixture's freed stack.
    MatrixStack outerStack;

    void SetUp() override {
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 4096);
        outerStack = kvMatrixStack;
        kvInitMatrixStack(stack, 16, 0);
        kvLoadIdentity(nullptr);
        kvInitTextureManager(textures, 64);
        folder.enter();
        ClearMenuProgress();
        // Input left by an earlier test would act on the first frame.
        std::memset(DirectionPressed, 0, sizeof DirectionPressed);
        std::memset(DirectionHeld, 0, sizeof DirectionHeld);
        InitGameHeap();
        InitTaskSystem();
        LogicPassCount = 1;
        ASSERT_NE(CreateMenuManager(), nullptr);
        frame();
        manager = GetMenuManagerWork();
        ASSERT_NE(manager, nullptr);
        for (int i = 0; i < 12; ++i) frame();
    }
    void TearDown() override {
        DestroyMenuManager();
        DestroyAllTasks();
        ClearMenuProgress();
        kvSetTexlist(nullptr);
        kvInitTextureManager(nullptr, 0);
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
        kvMatrixStack = outerStack;
    }
    static void frame() { RunAllTasks(); }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // One frame with the buttons pressed.
    static void press(uint32_t buttons) {
        DirectionPressed[0] = buttons;
        frame();
        DirectionPressed[0] = 0;
    }
    // Frames until done() holds (at most `limit`); the count run.
    template <typename Done>
    static int until(Done done, int limit = 400) {
        int n = 0;
        while (!done() && n < limit) {
            frame();
            ++n;
        }
        return n;
    }
    // Requests the screen and runs until its work is active.
    void open(int32_t screen, MenuScreenWork* (*work)()) {
        RequestMenuScreen(screen);
        until([&] { return work() != nullptr && work()->state == ScreenState::Active; }, 80);
        ASSERT_NE(work(), nullptr);
        ASSERT_EQ(work()->state, ScreenState::Active);
    }
    static bool dialogOpen() {
        const MenuDialogWork* d = GetMenuDialogWork();
        return d != nullptr && d->state == MenuDialogState::Open;
    }
    // Waits for a dialog to take input, then presses.
    static void answer(uint32_t buttons) {
        until(dialogOpen, 60);
        frames(6);
        press(buttons);
    }
};
