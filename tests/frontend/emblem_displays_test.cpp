// The emblem-get displays and the field emblem, run pass by pass.
#include <gtest/gtest.h>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "core/flow/game_state.h"
#include "core/flow/save/save_file.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "frontend/hud/hud.h"
#include "frontend/progress/emblem_displays.h"
#include "frontend/progress/emblems.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/texture_manager.h"
#include "player/collision/collision_info.h"
#include "frontend/menus/menus.h"
#include "player/player_slots.h"

namespace {

class EmblemDisplays : public ::testing::Test {
protected:
    void SetUp() override {
        kvCreateHeap();
        kvInitTextureManager(textures, 16);
        // The waiting emblem draws itself as it runs.
        kvInitMatrixStack(matrices, 8, 0);
        InitGameHeap();
        InitTaskSystem();
        SaveBuffer = NewSaveRecord();
        ZibexSecondFormFlag = 0;
        ClearModeSelectState();
        HudHidden = 0;
        ScreenScaleX = ScreenScaleY = 1.0f;
        EnableControl();
        CurrentLevel = Level::VellgroveFirst;
        player.position = {0.0f, 0.0f, 0.0f};
        player.flags = 0;
        playerCollision.kind = 0;
        player.collision = &playerCollision;
        PlayerTaskWorks[0] = &player;
    }
    void TearDown() override {
        InitTaskSystem();
        PlayerTaskWorks[0] = nullptr;
        SaveBuffer = NewSaveRecord();
        EnableControl();
        CurrentLevel = 0;
        kvInitTextureManager(nullptr, 0);
    }
    static void WinEmblems(uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) SetEmblemBit(&SaveBuffer, i);
    }
    static void Run(Task* t, int passes) {
        for (int i = 0; i < passes && t->exec != DestroyTask; ++i) t->exec(t);
    }
    // A placed field emblem with the given id parameter, a pass run to set it up.
    Task* PlaceEmblem(float id) {
        Task* t = CreateTask(kTaskWork, 3, InitEmblemObject);
        t->work->position = {10.0f, 0.0f, 0.0f};
        t->work->rotation.x = 100; // spin per pass
        t->work->scale.x = id;
        t->exec(t);
        return t;
    }
    // This pass's hit on the emblem's collision record by `other`.
    static void Touch(Task* emblem, TaskWork* other) {
        CollisionInfo* info = emblem->work->collision;
        ASSERT_NE(info, nullptr);
        info->flags |= kCollisionHit;
        info->hits[0] = {0, 0, other};
        info->hits[1] = {-1, -1, nullptr};
    }
    ManagedTexture textures[16];
    Matrix matrices[8];
    TaskWork player{};
    CollisionInfo playerCollision{};
};

// The screen display waits 41 passes, shows the count before the win, then
// the new count (its left edge moving as it gains a digit), blinks and
// fades, holding control until it ends.
TEST_F(EmblemDisplays, ScreenDisplayCountsUpToTheNewEmblem) {
    WinEmblems(10);
    Task* t = CreateEmblemGetDisplay();
    ASSERT_NE(t, nullptr);
    Run(t, 40);
    EXPECT_EQ(t->work->mode, 0);
    EXPECT_EQ(IsControlEnabled(), 1);
    Run(t, 1);
    EXPECT_EQ(t->work->mode, 1);
    EXPECT_EQ(IsControlEnabled(), 0);
    EXPECT_EQ(EmblemGetNumber.value, 9u);
    EXPECT_FLOAT_EQ(EmblemGetNumber.x, 320.0f - 48.0f);
    EXPECT_FLOAT_EQ(EmblemGetNumber.y, 240.0f + 96.0f);
    Run(t, 29);
    EXPECT_EQ(EmblemGetNumber.value, 9u);
    Run(t, 1);
    EXPECT_EQ(t->work->mode, 2);
    EXPECT_EQ(EmblemGetNumber.value, 10u);
    EXPECT_FLOAT_EQ(EmblemGetNumber.x, 320.0f - 40.0f);
    // The blink over a count down from 120: white while it is below 15 mod 30.
    Run(t, 1); // 120
    EXPECT_EQ(EmblemGetNumber.colour, 0xFFFFFFFFu);
    Run(t, 1); // 119
    EXPECT_EQ(EmblemGetNumber.colour, 0x3FFFFFFFu);
    Run(t, 14); // 105
    EXPECT_EQ(EmblemGetNumber.colour, 0x3FFFFFFFu);
    Run(t, 1); // 104
    EXPECT_EQ(EmblemGetNumber.colour, 0xFFFFFFFFu);
    Run(t, 102);
    EXPECT_EQ(t->work->mode, 2);
    Run(t, 1); // 1: the blink is over
    EXPECT_EQ(t->work->mode, 3);
    EXPECT_EQ(IsControlEnabled(), 0);
    // 0.025 a pass from 1.0: below 0 after about 40 passes.
    Run(t, 39);
    EXPECT_NE(t->exec, DestroyTask);
    EXPECT_EQ(IsControlEnabled(), 0);
    Run(t, 3);
    EXPECT_EQ(t->exec, DestroyTask);
    EXPECT_EQ(IsControlEnabled(), 1);
}

// In play the task lists run no displays: the screen display queues its
// dimmer, picture and count from its own pass, on each drawing pass from
// the end of its wait until it has faded, and nothing on the extra logic
// passes of a frame.
TEST_F(EmblemDisplays, ScreenDisplayDrawsOnUnpausedDrawingPasses) {
    InitLateDraw();
    WinEmblems(3);
    Task* t = CreateEmblemGetDisplay();
    ASSERT_NE(t, nullptr);
    // A pass of the lists on a fresh queue (the reset is the frame's, which
    // also starts it on its drawing pass).
    auto queued = [](int32_t logicPassesLeft) {
        ResetLateDraw();
        LogicPassesLeft = logicPassesLeft;
        const void* before = LateQueueTop();
        RunTaskList(2);
        return LateQueueTop() != before;
    };
    int waiting = 0;
    for (int pass = 0; pass < 40; ++pass) waiting += queued(0) ? 1 : 0;
    EXPECT_EQ(waiting, 0) << "drawn while it waits";
    // The pass its wait ends shows the count before the win.
    EXPECT_TRUE(queued(0));
    ASSERT_EQ(t->work->mode, 1);
    int shown = 0, passes = 0, extra = 0;
    for (; passes < 400 && t->exec == EmblemGetDisplayExec; ++passes) {
        const int32_t left = passes % 2; // every other pass an extra logic pass
        const bool drawn = queued(left);
        if (left != 0) {
            extra += drawn ? 1 : 0;
        } else {
            shown += drawn ? 1 : 0;
        }
    }
    LogicPassesLeft = 0;
    EXPECT_NE(t->exec, EmblemGetDisplayExec) << "it never ended";
    EXPECT_EQ(extra, 0);
    // Every drawing pass but the one it ends on.
    EXPECT_GE(shown, passes / 2 - 1);
    EXPECT_GT(shown, 80);
    ReleaseLateDraw();
}

TEST_F(EmblemDisplays, ScreenDisplayNumberMovesLeftWithItsDigits) {
    struct Case {
        uint32_t won;
        float before, after;
    };
    for (const Case c : {Case{1, -48.0f, -48.0f}, Case{10, -48.0f, -40.0f}, Case{100, -40.0f, -32.0f}}) {
        SCOPED_TRACE(c.won);
        SaveBuffer = NewSaveRecord();
        WinEmblems(c.won);
        Task* t = CreateEmblemGetDisplay();
        ASSERT_NE(t, nullptr);
        Run(t, 41);
        EXPECT_FLOAT_EQ(EmblemGetNumber.x, 320.0f + c.before);
        Run(t, 30);
        EXPECT_FLOAT_EQ(EmblemGetNumber.x, 320.0f + c.after);
        EXPECT_EQ(EmblemGetNumber.value, c.won);
        DestroyTask(t);
    }
}

TEST_F(EmblemDisplays, ScreenDisplayStaysAwayForMetalZibexAndEndsWithAnEvent) {
    // The menus leave with the robot double chosen for trial play.
    ModeSelectState.menuKind = MenuKind::Trial;
    ModeSelectState.characterIndex = 6;
    ApplyMenuChoice();
    EXPECT_EQ(CreateEmblemGetDisplay(), nullptr);
    // And then with Zibex.
    ModeSelectState.characterIndex = 0;
    ApplyMenuChoice();
    ClearModeSelectState();
    CurrentLevel = Level::VellgroveFirst;
    Task* t = CreateEmblemGetDisplay();
    ASSERT_NE(t, nullptr);
    // While the HUD is hidden nothing moves.
    HudHidden = 0xFF;
    Run(t, 100);
    EXPECT_EQ(t->work->mode, 0);
    HudHidden = 0;
    Run(t, 1);
    EXPECT_EQ(t->work->mode, 0);
    EXPECT_EQ(t->work->spareWord, 1);
    // An event starting ends it at once.
    Run(t, 40);
    ASSERT_EQ(t->work->mode, 1);
    EventRuntime.running = &EventSlot; // a scene registered as running
    Run(t, 1);
    EventRuntime.running = nullptr;
    EXPECT_EQ(t->exec, DestroyTask);
}

TEST_F(EmblemDisplays, FieldEmblemBitsByLevel) {
    struct Case {
        int level;
        float id;
        int32_t bit;
    };
    const Case cases[] = {
        {Level::VellgroveFirst, 0.0f, 118}, {Level::VellgroveLast, 2.5f, 120}, {Level::SkarnholdIn, 3.0f, 121},
        {Level::SkarnholdOut, 0.99f, 122},  {Level::SkarnholdOut + 2, 1.0f, 123}, {Level::Orlumbra, 9.0f, 129},
        {Level::Past, 1.5f, 127},           {Level::Tidemarl, 0.0f, -1},
    };
    for (const Case& c : cases) {
        CurrentLevel = c.level;
        EXPECT_EQ(FieldEmblemBit(c.id), c.bit) << c.level << " " << c.id;
    }
}

TEST_F(EmblemDisplays, FieldEmblemGoesToAPlayerOnlyAndNeverShowsAgain) {
    Task* e = PlaceEmblem(1.0f); // bit 119
    ASSERT_EQ(e->work->mode, 1);
    ASSERT_NE(e->work->collision, nullptr);
    EXPECT_EQ(e->work->collision->kind, 6);
    EXPECT_FLOAT_EQ(e->work->collision->radius, 5.0f);
    // A touch by anything but a player does nothing.
    TaskWork thing{};
    CollisionInfo thingCollision{};
    thingCollision.kind = 3;
    thing.collision = &thingCollision;
    Touch(e, &thing);
    e->exec(e);
    EXPECT_EQ(e->work->mode, 1);
    EXPECT_EQ(TestEmblemBit(&SaveBuffer, 119), 0);
    EXPECT_EQ(e->work->rotation.y, 100); // it spins each pass from its first waiting one
    // The player's touch wins it and leaves the pickup display.
    Touch(e, &player);
    e->exec(e);
    EXPECT_EQ(e->work->mode, 2);
    EXPECT_EQ(TestEmblemBit(&SaveBuffer, 119), 1);
    EXPECT_EQ(CountEmblems(&SaveBuffer), 1u);
    EXPECT_EQ(IsControlEnabled(), 0);
    e->exec(e);
    EXPECT_EQ(e->exec, DestroyTask);
    // Placed again (the next visit): gone at once, never drawn.
    InitTaskSystem();
    Task* again = PlaceEmblem(1.0f);
    EXPECT_EQ(again->work->mode, 2);
    again->exec(again);
    EXPECT_EQ(again->exec, DestroyTask);
}

// The waiting emblem draws itself on each drawing pass of play (its display
// only runs while the game is paused), and a won one never draws again.
TEST_F(EmblemDisplays, AWaitingFieldEmblemDrawsOnEveryDrawingPass) {
    host::gfx::RecordingDevice dev;
    kvSetDevice(&dev);
    kvDevCreatePolyBuffers(nullptr, 64);
    auto draws = [&dev] {
        int n = 0;
        for (const host::gfx::RecordedCall& c : dev.calls()) {
            using host::gfx::CallKind;
            n += c.kind == CallKind::DrawPrimitive || c.kind == CallKind::DrawIndexedPrimitive ||
                 c.kind == CallKind::DrawPrimitiveUP || c.kind == CallKind::DrawIndexedPrimitiveUP;
        }
        dev.clearCalls();
        return n;
    };
    Task* e = PlaceEmblem(2.0f);
    ASSERT_EQ(e->work->mode, 1);
    draws();
    struct Pass {
        int32_t logicPassesLeft;
        bool drawn;
    };
    for (const Pass p : {Pass{0, true}, Pass{1, false}, Pass{0, true}}) {
        LogicPassesLeft = p.logicPassesLeft;
        e->exec(e);
        EXPECT_EQ(draws() > 0, p.drawn) << "logic passes left " << p.logicPassesLeft;
    }
    LogicPassesLeft = 0;
    Touch(e, &player);
    e->exec(e);
    ASSERT_EQ(e->work->mode, 2);
    draws();
    e->exec(e);
    EXPECT_EQ(draws(), 0) << "a won emblem";
    kvDevReleasePolyBuffers();
    kvSetDevice(nullptr);
}

TEST_F(EmblemDisplays, PickupGrowsFadesAndGivesControlBack) {
    WinEmblems(3);
    const Vec3 at{5.0f, 0.0f, 0.0f};
    Task* t = CreateEmblemPickup(&at);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(IsControlEnabled(), 0);
    Run(t, 1);
    EXPECT_EQ(t->work->mode, 1);
    EXPECT_EQ(t->work->workWordA, 3u);
    Run(t, 45);
    EXPECT_EQ(t->work->mode, 2);
    Run(t, 6);
    EXPECT_EQ(EmblemPickupNumber.colour, 0x3FFFFFFFu);
    Run(t, 6);
    EXPECT_EQ(EmblemPickupNumber.colour, 0xFFFFFFFFu);
    // 0.02 less a pass from 0; the scale grows 0.08 a pass from 1.0 meanwhile.
    Run(t, 37);
    EXPECT_EQ(t->work->mode, 2);
    EXPECT_NEAR(t->work->objectFloat, -0.98f, 1e-4f);
    EXPECT_NEAR(t->work->scale.x, 1.0f + 49 * 0.08f, 1e-3f);
    EXPECT_EQ(IsControlEnabled(), 0);
    Run(t, 2);
    EXPECT_EQ(t->exec, DestroyTask);
    EXPECT_FLOAT_EQ(t->work->objectFloat, -1.0f);
    EXPECT_EQ(IsControlEnabled(), 1);
}

} // namespace
