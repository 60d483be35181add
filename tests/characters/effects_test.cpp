// The shared character effect tasks and Zibex's own small tasks.
#include <gtest/gtest.h>

#include "characters/effects/character_effects.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "host/gfx/recording_device.h"
#include "objects/effects/effect_tasks.h"
#include "platform/kv/device.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "support/matrix_stack_guard.h"
#include "frontend/menus/menus.h"
#include "player/player_requests.h"
#include "zibex_fixture.h"

using namespace zibex;

namespace {

int countTasks(int list, TaskFunc exec = nullptr) {
    int n = 0;
    for (Task* t = TaskListHeads[list]; t; t = t->next) {
        if (exec == nullptr || t->exec == exec) ++n;
    }
    return n;
}

Task* bubbleTaskOf(int slot) {
    for (Task* t = TaskListHeads[2]; t; t = t->next) {
        if (t->exec == PlayerBubbleTask && (t->work->objectWord & 7) == static_cast<uint32_t>(slot)) return t;
    }
    return nullptr;
}

int bubbleCount(Task* t) {
    int n = 0;
    for (const Bubble* b = BubbleStateOf(t)->head; b; b = b->next) ++n;
    return n;
}

// Every registered player gets a bubble task; those of characters without
// a row of bubble parameters end at once and never emit.
TEST(PlayerBubbles, RowsByCharacter) {
    for (int character : {0, 1, 4, 6}) {
        SCOPED_TRACE(character);
        PlayerWorld w;
        Task* p = w.Spawn(0, character, {0, 0, 0});
        ASSERT_NE(p, nullptr);
        Task* t = bubbleTaskOf(0);
        ASSERT_NE(t, nullptr);
        const bool hasRow = BubbleStateOf(t)->row != nullptr;
        EXPECT_EQ(hasRow, character == 0);
        RunTaskList(2);
        RunTaskList(2);
        EXPECT_EQ(IsTaskLive(t) != 0, hasRow);
    }
}

// Under water (surface 30 above) he breathes bubbles out; they rise, and
// those reaching the surface are gone at once. Out of the water none come.
TEST(PlayerBubbles, EmitInWaterAndVanishAtTheSurface) {
    PlayerWorld w;
    Task* p = w.Spawn(0, 0, {0, 0, 0});
    Task* t = bubbleTaskOf(0);
    ASSERT_NE(t, nullptr);
    PlayerWork* pw = PlayerWorks[0];
    p->work->subMode = 39; // gasping: the records with their high emission chances
    for (int i = 0; i < 100; ++i) RunTaskList(2);
    EXPECT_EQ(bubbleCount(t), 0) << "none outside the water";
    pw->groundQuery.aboveFlags = 0x2;
    pw->groundQuery.aboveHeight = 30.0f;
    int most = 0;
    for (int i = 0; i < 100; ++i) {
        RunTaskList(2);
        most = std::max(most, bubbleCount(t));
        for (const Bubble* b = BubbleStateOf(t)->head; b; b = b->next) {
            EXPECT_LT(b->position.y, 30.0f);
        }
    }
    EXPECT_GT(most, 0);
    pw->groundQuery.aboveFlags = 0;
    p->work->subMode = 0;
    for (int i = 0; i < 2000 && bubbleCount(t) > 0; ++i) RunTaskList(2);
    EXPECT_EQ(bubbleCount(t), 0) << "every bubble reaches the surface";
}

TEST(PlayerShell, BreaksIntoSixteenPiecesWhenTheMotionChanges) {
    PlayerWorld w;
    w.Spawn(0, 0, {0, 0, 0});
    PlayerWorks[0]->motion.requested = 82;
    SpawnPlayerShell(0);
    RunTaskList(3);
    RunTaskList(3);
    EXPECT_EQ(TaskListHeads[6], nullptr);
    PlayerWorks[0]->motion.requested = 18;
    RunTaskList(3);
    int pieces = 0;
    for (Task* t = TaskListHeads[6]; t; t = t->next) ++pieces;
    EXPECT_EQ(pieces, 16);
}

TEST(EventEffects, ScaleVectorInMatrixSpaceStepsTowardTheTarget) {
    Vec3 p{1.0f, 2.0f, 3.0f};
    Vec3 v{1.0f, 2.0f, 13.0f};
    ScaleVectorInMatrixSpace(&p, &v, 2.5f);
    EXPECT_FLOAT_EQ(p.z, 5.5f);
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(v.z, 2.5f) << "the vector becomes the step";
}

TEST(EventEffects, GlowChildTakesItsSizeAndValue) {
    PlayerWorld w;
    Task* parent = CreateTask(kTaskWork, 2, NullFunction);
    parent->work->position = {5, 6, 7};
    Task* glow = AttachChildEffectTask(parent, &parent->work->objectPtr, &parent->work->position);
    ASSERT_NE(glow, nullptr);
    EXPECT_FLOAT_EQ(glow->work->scale.x, 4.0f);
    SetEffectTaskTimer(glow, 2.0f, 0.8f);
    EXPECT_FLOAT_EQ(glow->work->scale.x, 2.0f);
    EXPECT_FLOAT_EQ(glow->work->scale.y, 0.8f);
    SetEffectTaskTimer(nullptr, 1.0f, 1.0f); // no glow: nothing happens
    Task* flash = SpawnEffectFromTask(glow);
    ASSERT_NE(flash, nullptr);
    int passes = 0;
    while (IsTaskLive(flash) && passes < 100) {
        RunTaskList(6);
        ++passes;
    }
    EXPECT_LT(passes, 100) << "a fading flash ends by itself";
}

} // namespace

// ---- Zibex's own tasks ----

namespace {

TEST(ZibexTasks, AfterImageSpawnerMakesItsCountThenEnds) {
    ZibexCourse c;
    ZibexSecondFormFlag = 1;
    StartAfterImages(5);
    ZibexSecondFormFlag = 0;
    Task* spawner = TaskListHeads[3];
    int made = 0;
    for (int pass = 1; pass <= 6; ++pass) {
        RunTaskList(3);
        made = countTasks(4);
        if (pass <= 5) {
            EXPECT_EQ(made, pass);
        }
    }
    EXPECT_EQ(made, 5);
    EXPECT_FALSE(IsTaskLive(spawner) && spawner->exec != DestroyTask) << "ends on its sixth pass";
    // Each after-image fades by 0.1 from 0.5 and is gone after five passes.
    for (int i = 0; i < 8; ++i) RunTaskList(4);
    EXPECT_EQ(TaskListHeads[4], nullptr);
}

TEST(ZibexTasks, LightDashWatchRestoresWhenThePlayerIsGoneOnlyIfHisRecordsStay) {
    ZibexCourse c(0x03);
    c.Press(kAttackButton);
    for (int i = 0; i < 125 && c.mode() == kCharge; ++i) c.Pass({kAttackButton});
    ASSERT_TRUE(c.tw()->flags & kPlayerLightDashArmed);
    ASSERT_FLOAT_EQ(c.pw()->physics[PhysParam::DragThresholdSpeed], 0.5f);
    // His task ends while armed: the watch must not write into freed records.
    FreeTask(c.task);
    for (int i = 0; i < 4; ++i) c.Pass();
    EXPECT_EQ(PlayerWorks[0], nullptr);
    EXPECT_EQ(countTasks(0, LightDashWatchTask), 0);
}

} // namespace

// A recording device with the common sprite list's sparkle loaded, as the
// small effects find it in play; what it held before comes back at the end.
struct SparkleDevice {
    host::gfx::RecordingDevice dev;
    ManagedTexture table[1]{};
    TexListEntry entries[1];
    TexList list{};
    const SpriteFrame frames[1] = {{16, 16, 8, 8, 0, 0, 255, 255, 0, 0}};
    Matrix stack[8];
    test_support::MatrixStackGuard guard;
    TexList* const savedList = SparkleTexlist;
    const SpriteFrame* const savedFrames = SparkleFrames;
    const int32_t savedPasses = LogicPassesLeft;

    SparkleDevice() {
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 64);
        kvInitTextureManager(table, 1);
        table[0].globalIndex = 500;
        table[0].deviceTexture = dev.createTexture(1, 1, 1, 0, host::gfx::Format::A8R8G8B8, 0);
        entries[0] = TexListEntry{"sparkle", 0, &table[0]};
        list = TexList{entries, 1};
        kvInitMatrixStack(stack, 8, 0);
        SparkleTexlist = &list;
        SparkleFrames = frames;
        LogicPassesLeft = 0;
    }
    ~SparkleDevice() {
        SparkleTexlist = savedList;
        SparkleFrames = savedFrames;
        LogicPassesLeft = savedPasses;
        kvInitTextureManager(nullptr, 0);
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
    }
    size_t draws() const {
        return dev.count(host::gfx::CallKind::DrawPrimitiveUP) + dev.count(host::gfx::CallKind::DrawPrimitive);
    }
};

// The small effects show a sparkle of the common sprite list facing the
// camera: one textured quad, as wide as the effect's size on either side of
// its centre, no lines; without the list loaded nothing is drawn.
TEST(CharacterEffects, LightDashAuraIsASparkleSprite) {
    using host::gfx::CallKind;
    SparkleDevice sd;
    TaskWork tw{};
    tw.position = {0.0f, 0.0f, 100.0f}; // straight ahead of an unturned view
    SparkleTexlist = nullptr;
    SparkleFrames = nullptr;
    DrawLightDashAura(&tw);
    EXPECT_EQ(sd.draws(), 0u);

    SparkleTexlist = &sd.list;
    SparkleFrames = sd.frames;
    DrawLightDashAura(&tw);
    const auto draws = sd.dev.callsOf(CallKind::DrawPrimitiveUP);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NE(draws[0].a[0], static_cast<uint32_t>(host::gfx::PrimitiveType::LineList));
    EXPECT_GT(sd.dev.count(CallKind::SetTexture), 0u);
}

// His breath is seen in play, not only on a paused frame: each drawing pass
// of the task list shows every bubble that pass leaves alive, once.
TEST(PlayerBubbles, EachPassOfPlayDrawsEveryBubble) {
    PlayerWorld w;
    Task* p = w.Spawn(0, 0, {0, 0, 100}); // ahead of an unturned view
    Task* t = bubbleTaskOf(0);
    ASSERT_NE(t, nullptr);
    SparkleDevice sd;
    PlayerWorks[0]->groundQuery.aboveFlags = 0x2; // under water
    PlayerWorks[0]->groundQuery.aboveHeight = 30.0f;
    p->work->subMode = 39;                        // gasping
    int passesWithBubbles = 0;
    for (int i = 0; i < 60; ++i) {
        const size_t before = sd.draws();
        RunTaskList(2);
        const int alive = bubbleCount(t);
        EXPECT_EQ(sd.draws() - before, static_cast<size_t>(alive)) << "pass " << i;
        if (alive > 0) ++passesWithBubbles;
    }
    EXPECT_GT(passesWithBubbles, 0);
}
