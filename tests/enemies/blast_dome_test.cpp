// The blast dome, the dynamite marker and the scripted fast-travel start.
#include <gtest/gtest.h>

#include <cmath>

#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "enemies/misc/blast_dome.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "platform/kv/texture_manager.h"
#include "support/late_draw_fixture.h"

namespace {

// Checks the blast dome over its whole life, its strip geometry, its behaviour when the deferred
// draw buffer is full, the dynamite marker's visibility and animation, and the speed
// SetObjectMode45 gives a player. The tests create real tasks, run them pass by pass and read back
// the task work, the collision entry or the number of queued late draws. Set-up prepares the heap
// before any task is made, and marks the marker's textures as loaded. A task's first pass is its
// set-up, so the frame counts begin after it.
class BlastDomeTest : public test_support::LateDrawFixture {
protected:
    void SetUp() override {
        LateDrawFixture::SetUp();
        InitGameHeap();
        InitTaskSystem();
        ResetCollisionLists();
        // The marker's two frames count as loaded.
        for (uint32_t i = 0; i < DynamiteMarkerTexlist.count; ++i) DynamiteMarkerTexlist.entries[i].texture = &loaded;
    }
    // The texture list is global but points at a member of this fixture, so the pointers are
    // nulled before the member goes away.
    void TearDown() override {
        for (uint32_t i = 0; i < DynamiteMarkerTexlist.count; ++i) DynamiteMarkerTexlist.entries[i].texture = nullptr;
        DestroyAllTasks();
        LateDrawFixture::TearDown();
    }
    ManagedTexture loaded{};
    // Counts over all buckets, so the tests do not depend on the bucket a draw is sorted into.
    static int Queued() {
        int n = 0;
        for (int32_t b = 0; b < kLateBucketCount; ++b)
            for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next) ++n;
        return n;
    }
};

TEST_F(BlastDomeTest, TheDomeSwellsTowardTwentyAndHurtsOnlyForThirtyFrames) {
    Task* dome = CreateTask(kTaskWork, 2, Q702EffectObjectExec);
    dome->work->position = {10.0f, 0.0f, 0.0f};
    RunAllTasks(); // set-up: radius 2, growth 5
    ASSERT_NE(dome->work->collision, nullptr);
    EXPECT_FLOAT_EQ(dome->work->scale.x, 2.0f);
    float radius = 2.0f, growth = 5.0f;
    for (int frame = 1; frame < 60; ++frame) {
        ResetCollisionLists();
        RunAllTasks();
        // Growth is updated before it is added, so frame 1 adds 5 * 0.8 + 0.08 = 4.08 and gives
        // radius 6.08; frame 2 adds 3.344 and gives 9.424. In the other order frame 1 would add
        // the full 5.
        growth = growth * 0.8f + 0.08f;
        radius = std::fmin(radius + growth, kDomeMaxRadius);
        const CollisionEntry& e = dome->work->collision->entries[0];
        EXPECT_FLOAT_EQ(dome->work->scale.x, radius) << frame;
        EXPECT_FLOAT_EQ(e.a, radius * 0.8f) << frame;
        EXPECT_LE(dome->work->scale.x, kDomeMaxRadius);
        // Life 59 .. 1: the sphere is switched off when the life reaches 30.
        EXPECT_EQ((e.flags & kEntryDisabled) != 0, frame >= 30) << frame;
        if (frame == 1) EXPECT_NEAR(dome->work->scale.x - 2.0f, 4.08f, 1e-5f);
    }
    // The recurrence settles at 0.4, because 0.4 * 0.8 + 0.08 = 0.4. The starting excess of 4.6
    // shrinks by 0.8 on each of the 59 frames.
    EXPECT_FLOAT_EQ(growth, 0.4f + (5.0f - 0.4f) * std::pow(0.8f, 59.0f));
    EXPECT_LT(dome->work->scale.z, 1.0f - 0.033f * 28); // faded in the last 30 frames
    RunAllTasks(); // life 0: ending
    EXPECT_EQ(dome->work->mode, 2);
    RunAllTasks();
    RunAllTasks();
    EXPECT_FALSE(IsTaskLive(dome));
}

TEST_F(BlastDomeTest, BandsCollapseOntoTheirLowerEdgeAsTheDomeFades) {
    for (int band = 0; band < kDomeBands; ++band) {
        // Nine pairs per band: sector 8 comes round to sector 0 and closes the ring.
        for (int sector = 0; sector <= 8; ++sector) {
            Vec3 p, q;
            // Whole: the upper point lies on the unit sphere one band higher.
            Q702DomeVertexPair(band, sector, 1.0f, &p, &q);
            EXPECT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f, 1e-4f);
            EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-4f);
            EXPECT_NEAR(p.y, kvCos(0x1000 * band), 1e-5f);
            EXPECT_NEAR(q.y, kvCos(0x1000 * (band + 1)), 1e-5f);
            // Faded out: a thin ring, both points equal.
            Q702DomeVertexPair(band, sector, 0.0f, &p, &q);
            EXPECT_FLOAT_EQ(p.x, q.x);
            EXPECT_FLOAT_EQ(p.y, q.y);
            EXPECT_FLOAT_EQ(p.z, q.z);
        }
    }
    // The closing pair of a strip repeats its first.
    Vec3 a, b, c, d;
    Q702DomeVertexPair(3, 0, 0.5f, &a, &b);
    Q702DomeVertexPair(3, 8, 0.5f, &c, &d);
    EXPECT_FLOAT_EQ(a.x, c.x);
    EXPECT_FLOAT_EQ(b.z, d.z);
}

TEST_F(BlastDomeTest, TheDomeIsDrawnOnlyWhileTheFramesBufferHoldsIt) {
    Task* dome = CreateTask(kTaskWork, 2, Q702EffectObjectExec);
    RunAllTasks();
    EXPECT_EQ(Queued(), 1);
    InitLateDraw();
    // Fill the deferred buffer: nothing is drawn and nothing breaks.
    while (late_alloca(4096) != nullptr) {
    }
    while (late_alloca(64) != nullptr) {
    }
    const int before = Queued();
    // Called directly, so the dome's life does not advance and only the drawing meets the full
    // buffer. The count is taken after the filling, so entries made by the filling itself cannot
    // matter.
    Q702DomeDraw(dome);
    EXPECT_EQ(Queued(), before);
}

TEST_F(BlastDomeTest, TheDynamiteMarkerShowsOnlyBetweenOneAndFiveHundredDeep) {
    // Both limits are exclusive: z of -1.0 and -500.0 draws nothing, while -1.5 and -499.9 draw.
    struct Case {
        float z;
        bool drawn;
    } cases[] = {{-0.5f, false}, {-1.0f, false}, {-1.5f, true}, {-250.0f, true}, {-499.9f, true},
                 {-500.0f, false}, {20.0f, false}}; // the last behind the camera
    for (const Case& c : cases) {
        InitLateDraw();
        Task* dynamite = CreateTask(kTaskWork, 3, NullFunction);
        Task* mark = CreateChildTask(kTaskWork, InitDynamiteBlastTask, dynamite);
        mark->work->position = {0.0f, 0.0f, c.z};
        RunChildTasks(dynamite); // installs the marker's exec and display
        EXPECT_EQ(mark->exec, DynamiteMarkerExec);
        EXPECT_EQ(Queued(), 0);
        RunChildTasks(dynamite);
        // Tests for more than zero, not for a fixed number, since the marker queues one or two
        // sprites depending on its animation step.
        EXPECT_EQ(Queued() > 0, c.drawn) << c.z;
        DestroyTask(dynamite);
    }
}

TEST_F(BlastDomeTest, TheMarkersLowerFrameStepsThroughThreePlacesAndAGap) {
    Task* dynamite = CreateTask(kTaskWork, 3, NullFunction);
    Task* mark = CreateChildTask(kTaskWork, InitDynamiteBlastTask, dynamite);
    mark->work->position = {0.0f, 0.0f, -100.0f};
    RunChildTasks(dynamite);
    int withSecond = 0;
    for (int frame = 0; frame < 60; ++frame) {
        InitLateDraw();
        RunChildTasks(dynamite);
        // Each step lasts 4096 units of the counter and four steps make a cycle: 8192 gives step
        // 2, 16384 wraps to 0. Step 0 is the gap, where only one sprite is queued.
        const uint32_t k = mark->work->objectWord / 4096 % 4;
        EXPECT_EQ(Queued(), k > 0 ? 2 : 1) << frame;
        withSecond += k > 0;
    }
    // Without this a counter stuck at step 0 would pass every check in the loop.
    EXPECT_GT(withSecond, 30);
}

TEST_F(BlastDomeTest, SetObjectMode45StartsFastTravelWithASmallForwardSpeed) {
    ClearPlayerSlotTables();
    Task* p = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, NullFunction);
    p->work->objectWord = 0 | (6 << 8);
    ASSERT_TRUE(InitPlayerSlot(0, p));
    // All three parts start nonzero and differ from the expected values, so a part left untouched
    // shows up.
    PlayerWorks[0]->localSpeed = {3.0f, 1.0f, 2.0f};
    SetObjectMode45(p);
    EXPECT_EQ(p->work->mode, 45);
    EXPECT_FLOAT_EQ(PlayerWorks[0]->localSpeed.x, 0.1f);
    EXPECT_FLOAT_EQ(PlayerWorks[0]->localSpeed.y, 0.0f);
    EXPECT_FLOAT_EQ(PlayerWorks[0]->localSpeed.z, 0.0f);
    ClearPlayerSlotTables();
}

} // namespace
