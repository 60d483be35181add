// Pickups through the collision pass, the digit queue, the physics step and
// its presets, collision scaling, descriptors, distance sound and bounce.
#include "object_fixture.h"

#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "frontend/hud/hud.h"
#include "objects/common/rings.h"
#include "objects/common/save_point.h"
#include "objects/effects/draw_helpers.h"
#include "objects/object_descriptors.h"
#include "objects/effects/strips_beams.h"
#include "objects/object_movement.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "tests/player/land_fixture.h"

namespace {

using namespace objtest;

// Tests object services by setting up small scenes, running passes or calling a function directly,
// and reading the results back from shared globals such as the ring count, the sound slots, the
// restart record and the collision counts. The pickup tests go the long way round: an object's
// task, the player's registration and the check pass take turns until the object reacts. Many of
// the others feed a table of cases to one function, with boundary values beside ordinary ones. As
// the globals outlive a test, a test clears what it will read before it starts, and several undo
// what they leave behind, above all pointers to local data.
bool SoundQueued(int32_t sound) {
    for (const SoundEffectSlot& s : SoundEffectSlots) {
        if (s.sound == sound) return true;
    }
    return false;
}

class PickupTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        LogicPassesLeft = 0;
        ResetCollisionQueryState();
        ResetRings();
        ClearRestartPoint();
        // -1 marks a slot as holding no sound, so a later match in SoundQueued can only come from
        // a sound queued during the test.
        for (SoundEffectSlot& s : SoundEffectSlots) s.sound = -1;
    }
    void TearDown() override {
        ResetCollisionQueryState();
        ObjectTest::TearDown();
    }
    // Player 0 with a body of radius 5 and half height 5.
    TaskWork* Player0At(Vec3 at) {
        TaskWork* p0 = PlacePlayer0(at.x, at.y, at.z);
        CollisionEntry body{};
        body.shape = kShapeBody;
        body.a = 5.0f;
        body.b = 5.0f;
        body.c = 3.0f;
        EXPECT_EQ(InitCollision(player0, &body, 1, 0), 1u);
        RecordPlayerHistory(0);
        RecordPlayerHistory(0);
        return p0;
    }
    // One logic pass as the main loop runs it: tasks, the player's
    // registration, then the check pass.
    void Pass() {
        // The order matters: the check pass runs last, so a touch it finds can be seen by the
        // object's task in the next Pass at the earliest. That is why the tests loop over several
        // passes instead of running one.
        RunAllTasks();
        RegisterCollision(player0->work);
        RunCollisionChecks();
    }
};

TEST_F(PickupTest, ARingTouchedByPlayer0GivesOneRingAndSound7) {
    Player0At({0, 0, 0});
    Task* ring = CreateTask(kTaskWork, 3, RingMain);
    // Two units from the player's centre, well inside his radius of 5.
    ring->work->position = {2, 0, 0};
    ring->work->scale.x = -7777777.0f; // no ground below
    // The loop stops at the pass in which the ring is taken; the limit of 8 makes a ring that is
    // never taken fail below instead of hanging.
    for (int i = 0; i < 8 && ring->work->mode != 2; ++i) Pass();
    EXPECT_EQ(ring->work->mode, 2);
    EXPECT_EQ(GetRings(), 1);
    EXPECT_TRUE(SoundQueued(kRingSound));
    // The sparkle plays out and the ring goes; no second ring on the way.
    for (int i = 0; i < 20 && IsTaskLive(ring) && ring->exec == RingMain; ++i) Pass();
    EXPECT_EQ(GetRings(), 1);
    EXPECT_NE(ring->exec, RingMain);
}

TEST_F(PickupTest, ARingOutOfTouchStaysAndGivesNothing) {
    Player0At({0, 0, 0});
    Task* ring = CreateTask(kTaskWork, 3, RingMain);
    // 30 units away against a body radius of 5, so the shapes never meet.
    ring->work->position = {30, 0, 0};
    ring->work->scale.x = -7777777.0f;
    for (int i = 0; i < 8; ++i) Pass();
    // Mode 1 is one short of the 2 that a taken ring shows.
    EXPECT_EQ(ring->work->mode, 1);
    EXPECT_EQ(GetRings(), 0);
    EXPECT_FALSE(SoundQueued(kRingSound));
}

TEST_F(PickupTest, ASavePointTouchedByPlayer0StoresTheRestartPoint) {
    // Three different coordinates and an odd yaw, so that a swapped axis or a value left at zero
    // can't pass for the stored one. The distance to the save point is about 3.7, within the
    // radius of 5.
    TaskWork* p0 = Player0At({3, 2, 1});
    p0->rotation.y = 1234;
    Task* save = CreateTask(kTaskWork | kTaskSmallWork, 3, SavePointMain);
    save->work->position = {0, 0, 0};
    for (int i = 0; i < 4 && save->work->mode < 2; ++i) Pass();
    EXPECT_EQ(save->work->mode, 2);
    EXPECT_EQ(GetRestartPointIfSameAct(), 1u);
    EXPECT_FLOAT_EQ(Restart.position.z, p0->position.z);
    EXPECT_EQ(Restart.angles[1], 1234);
    EXPECT_TRUE(SoundQueued(10));
    // A second touch stores nothing new.
    ClearRestartPoint();
    // The player has not moved, so the touch goes on. The record was just cleared, and a second
    // store would show up as available again.
    Pass();
    EXPECT_EQ(Restart.available, 0u);
}

TEST(DigitQueue, OneHundredFiftyInTwoDigitsQueuesNineNine) {
    UseTestMatrices();
    LogicPassesLeft = 0;
    InitLateDraw();
    ManagedTexture tex{};
    TexListEntry entry{"digits", 0, &tex};
    TexList list{&entry, 1};
    // The global now points at locals of this test, so it has to be set back to null before they
    // go out of scope.
    DigitTexlist = &list;
    struct Case {
        int32_t value, digits;
        std::vector<int32_t> frames;
    } cases[] = {{150, 2, {9, 9}}, {-3, 2, {0, 0}}, {40213, 5, {4, 0, 2, 1, 3}}, {1234567, 3, {9, 9, 9}}};
    for (const Case& c : cases) {
        // Without this, the entries of the previous case would be counted again.
        ResetLateDraw();
        const NumberLayout layout = {100.0f, 50.0f, 8.0f, 8.0f, 10.0f, 0.0f};
        DrawNumberDigits(&layout, c.value, c.digits);
        // Screen entries in queue order of x: the most significant digit first.
        std::vector<std::pair<float, int32_t>> seen;
        for (int32_t b = 0; b < kLateBucketCount; ++b) {
            for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next) {
                if ((e->kind & kLateKindMask) != kLateScreenSprite) continue;
                // The sprite's data lies directly behind its entry header, hence e + 1.
                const auto* s = reinterpret_cast<const Sprite*>(e + 1);
                seen.emplace_back(s->position.x, e->countOrFrame & 0x7FFF);
            }
        }
        // The walk goes bucket by bucket, which need not be left to right. Pairs sort by x first,
        // which restores the reading order.
        std::sort(seen.begin(), seen.end());
        // An assert, because the loop below indexes the expected frames by the number of entries
        // seen.
        ASSERT_EQ(seen.size(), c.frames.size()) << c.value;
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].second, c.frames[i]) << c.value << " " << i;
    }
    DigitTexlist = nullptr;
    ResetLateDraw();
}

TEST_F(ObjectTest, GravityPresetsSetTheirRowOrNothing) {
    struct Case {
        int32_t preset;
        uint32_t result;
        float parameter, fall;
        uint16_t flags;
    } cases[] = {{3, 0, 0.0f, 0.0f, 0},          {4, 1, 5.0f, 0.02f, 0x0240}, {5, 1, 20.0f, 0.1f, 0x0640},
                 {6, 1, 30.0f, 0.2f, 0x0640},    {7, 1, 5.0f, 1.0f, 0x0840},  {8, 0, 0.0f, 0.0f, 0}};
    for (const Case& c : cases) {
        TaskWork tw{};
        MotionWork mw{};
        EXPECT_EQ(SetCollisionPreset(&tw, &mw, c.preset), c.result) << c.preset;
        EXPECT_FLOAT_EQ(ObjectMotion(&mw)->presetParameter, c.parameter) << c.preset;
        EXPECT_FLOAT_EQ(ObjectMotion(&mw)->fall, c.fall) << c.preset;
        EXPECT_EQ(tw.flags, c.flags) << c.preset;
        EXPECT_EQ(tw.spareByteA, c.result ? c.preset : 0) << c.preset;
    }
    TaskWork tw{};
    // Without a motion block the call reports 0 and must not set flags either, so nothing is half
    // applied.
    EXPECT_EQ(SetCollisionPreset(&tw, nullptr, 5), 0u);
    EXPECT_EQ(tw.flags, 0);
}

TEST_F(ObjectTest, PhysicsStepBrakesOnTheGroundAndCapsTheFall) {
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, NullFunction);
    ObjectMotionWork* m = ObjectMotion(t->motionWork);
    SetCollisionPreset(t->work, t->motionWork, 6);
    struct Case {
        float vx;
        float afterOne, afterTwo;
    } cases[] = {{9.0f, 0.0f, 0.0f}, {20.0f, 2.0f, 2.0f * 0.996f}, {-20.0f, -2.0f, -2.0f * 0.996f}};
    for (const Case& c : cases) {
        // Set anew for each case, because the step clears it when it finds no ground.
        t->work->flags |= kObjectOnGround;
        m->velocity = {c.vx, 0, 0};
        MoveObjectWithGravity(t);
        EXPECT_FLOAT_EQ(m->velocity.x, c.afterOne) << c.vx;
        // Nothing under it here: it left the ground, so air drag follows.
        EXPECT_EQ(t->work->flags & kObjectOnGround, 0);
        MoveObjectWithGravity(t);
        EXPECT_FLOAT_EQ(m->velocity.x, c.afterTwo) << c.vx;
    }
    float lowest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        MoveObjectWithGravity(t);
        lowest = std::min(lowest, m->velocity.y);
        EXPECT_FLOAT_EQ(m->force.y, 0.0f); // cleared after every step
    }
    // Equality with the lowest speed seen proves both that the limit is reached and that it is
    // never passed.
    EXPECT_FLOAT_EQ(lowest, -kObjectFallLimit);
    // The B step drops by the fall acceleration straight into the velocity.
    m->velocity = {};
    // The ~ widens the flag to int, so the cast brings the mask back to the 16 bits of the field.
    t->work->flags &= static_cast<uint16_t>(~kObjectOnGround);
    MoveObjectWithGravityB(t);
    EXPECT_FLOAT_EQ(m->velocity.y, -0.2f);
}

TEST_F(ObjectTest, AHeldObjectNeitherMovesNorRegisters) {
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, NullFunction);
    CollisionEntry e{};
    e.a = 3.0f;
    ASSERT_EQ(InitCollision(t, &e, 1, 3), 1u);
    t->work->flags |= kObjectHeld | kObjectOnGround;
    ObjectMotion(t->motionWork)->velocity = {1, 1, 1};
    // Index 3 is the kind given to InitCollision above; the count grows by one when the object
    // registers.
    const uint16_t before = CollisionKindCounts[3];
    MoveObjectWithGravity(t);
    EXPECT_EQ(CollisionKindCounts[3], before);
    EXPECT_EQ(t->work->flags & kObjectOnGround, 0);
    EXPECT_FLOAT_EQ(t->work->position.x, 0.0f);
    t->work->flags &= static_cast<uint16_t>(~kObjectHeld);
    // The same object, released, now registers, so it was the held flag alone that kept it out
    // before.
    MoveObjectWithGravity(t);
    EXPECT_EQ(CollisionKindCounts[3], before + 1);
    ResetCollisionLists();
}

TEST_F(ObjectTest, CollisionScalesByThePlacementParameters) {
    Task* t = CreateTask(kTaskWork, 3, NullFunction);
    CollisionEntry e{};
    e.a = 2.0f;
    e.b = 3.0f;
    e.c = 4.0f;
    e.centre = {1, 1, 1};
    ASSERT_EQ(InitCollision(t, &e, 1, 3), 1u);
    // Each axis is multiplied by 1 plus its parameter: a stays 2 * 1, b becomes 3 * 2 = 6 and c
    // becomes 4 * 0. The centre scales the same way.
    t->work->scale = {0.0f, 1.0f, -3.0f};
    ScaleCollisionByObjectScale(t->work);
    const CollisionEntry& s = t->work->collision->entries[0];
    EXPECT_FLOAT_EQ(s.a, 2.0f); // parameter 0 leaves an axis alone
    EXPECT_FLOAT_EQ(s.b, 6.0f);
    EXPECT_FLOAT_EQ(s.c, 0.0f); // below -1 counts as -1: the axis collapses
    EXPECT_FLOAT_EQ(s.centre.y, 2.0f);
    EXPECT_FLOAT_EQ(s.centre.z, 0.0f);
    // The limited parameter is written back to the object, not just used for the shape.
    EXPECT_FLOAT_EQ(t->work->scale.z, -1.0f);
    Vec3 p = {5, 5, 5}, lo = {0, 0, 0}, hi = {4, 4, 4};
    // The margin moves the upper corner from 4 to 5, and a point exactly on the edge counts as
    // inside; 0.99 leaves it just out.
    EXPECT_EQ(IsPointInExpandedBox(&p, &lo, &hi, 1.0f), 1);
    EXPECT_EQ(IsPointInExpandedBox(&p, &lo, &hi, 0.99f), 0);
}

// Globals, because the descriptor takes a plain function pointer, which can't carry state of its
// own.
int InitCalls;
void* InitArgument;
void CountingInit(Task*, void* argument) {
    ++InitCalls;
    InitArgument = argument;
}

TEST_F(ObjectTest, DescriptorsHangTheirBlockAndCallInit) {
    struct Case {
        uint32_t workSize, createFlags;
        bool block;
        bool work;
    } cases[] = {{0, kTaskWork, false, true}, {24, kTaskWork | kTaskMotionWork, true, true}, {8, 0, true, false}};
    for (const Case& c : cases) {
        const ObjectDescriptor d = {c.workSize, c.createFlags, CountingInit, NullFunction, NullFunction, nullptr};
        InitCalls = 0;
        int arg = 0;
        Task* t = CreateTaskFromDescriptor(4, &d, &arg);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(InitCalls, 1);
        EXPECT_EQ(InitArgument, &arg);
        EXPECT_EQ(t->motionWork != nullptr, c.block) << c.workSize;
        EXPECT_EQ(t->work != nullptr, c.work) << c.workSize;
        if (c.block) {
            const auto* bytes = static_cast<const uint8_t*>(GetDescriptorWork(t));
            // The block must arrive zeroed, as every byte is counted.
            EXPECT_EQ(std::count(bytes, bytes + c.workSize, 0), static_cast<long>(c.workSize));
        }
        EXPECT_EQ(t->display, static_cast<TaskFunc>(NullFunction));
        Task* child = CreateChildTaskFromDescriptor(t, &d, nullptr);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->parent, t);
        DestroyTask(t);
    }
}

TEST_F(ObjectTest, MiniGameMusicTaskIsSingleAndEndsAfterItsDelay) {
    Task* first = StartMiniGameSound(12, 3);
    ASSERT_NE(first, nullptr);
    // While the first task lives, a second start is refused with null.
    EXPECT_EQ(StartMiniGameSound(13, 1), nullptr);
    for (int i = 0; i < 3; ++i) RunAllTasks();
    EXPECT_FALSE(IsTaskLive(first));
    Task* again = StartMiniGameSound(13, 5);
    EXPECT_NE(again, nullptr);
    // Stopping ends the task at once, with no pass in between, and makes room for the next start.
    StopMiniGameSound();
    EXPECT_FALSE(IsTaskLive(again));
    EXPECT_NE(StartMiniGameSound(14, 5), nullptr);
    StopMiniGameSound();
}

TEST_F(ObjectTest, SoundLevelFallsOffWithDistance) {
    Task* cam = CreateTask(kTaskWork, 1, NullFunction);
    CameraView = cam->work;
    // The near and far distances are given in the wrong order, and the result must be as if they
    // were sorted: level 10 at 0, falling to -100 at 100.5.
    const SoundLevelRecord swapped = {10, -100, 100.5f, 0.0f};
    struct Case {
        float distance;
        const SoundLevelRecord* levels;
        int32_t level;
    } cases[] = {{0.0f, nullptr, 0},      {20.0f, nullptr, 0},        {310.0f, nullptr, -63},
                 {600.0f, nullptr, -127}, {5000.0f, nullptr, -127},   {50.0f, &swapped, -45},
                 {0.0f, &swapped, 10},    {150.0f, &swapped, -100}};
    for (const Case& c : cases) {
        const Vec3 at = {0.0f, 0.0f, c.distance};
        EXPECT_EQ(SoundLevelByDistance(&at, c.levels), c.level) << c.distance;
    }
    // No position means no fall-off: the record's first level. Without a camera, below, even a far
    // sound keeps level 0.
    EXPECT_EQ(SoundLevelByDistance(nullptr, &swapped), 10);
    CameraView = nullptr;
    const Vec3 far = {0, 0, 5000};
    EXPECT_EQ(SoundLevelByDistance(&far, nullptr), 0);
}

class BounceTest : public ::testing::Test {
protected:
    LandWorld world_;
    LandBuilder b_;
};

TEST_F(BounceTest, ADroppedPointReboundsAndComesToRest) {
    b_.Piece(b_.Node(b_.FloorQuad(-50, -50, 50, 50, 0)), kLandSolid);
    world_.Use(b_.Table());
    world_.Update();
    float p[3] = {0.0f, 10.0f, 0.0f}, v[3] = {0.2f, 0.0f, 0.0f};
    const float factors[3] = {0.5f, 0.5f, 0.5f};
    float impact = 0.0f;
    int passes = 0, result = 1;
    bool rebounded = false;
    // A result of 0 means the point has come to rest. The limit of 2000 ends a run that never
    // settles, and the check of result after the loop tells the two apart.
    while ((result = BounceOnGroundStep(p, v, 0.0f, factors)) != 0 && passes < 2000) {
        ++passes;
        EXPECT_GE(p[1], -0.001f);
        if (!rebounded && v[1] > 0.0f) {
            rebounded = true;
            EXPECT_NEAR(v[1], impact * 0.5f, 1e-4f); // half the impact speed
        }
        // Gravity is taken off before the next move, so this is the speed the point will have if
        // it lands in the next pass. It must be stored after the rebound check, which needs the
        // value from the pass before.
        if (v[1] < 0.0f) impact = -(v[1] - kBounceGravity);
    }
    EXPECT_TRUE(rebounded);
    EXPECT_EQ(result, 0);
    EXPECT_FLOAT_EQ(p[1], 0.0f);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    EXPECT_GT(p[0], 0.2f);
}

} // namespace

namespace {

TEST(ScreenSegment, ThePartBehindTheNearPlaneIsCut) {
    // The view looks along -z, so the near plane lies at a negative z and points ahead of it have
    // a smaller z.
    const float nearZ = -kvProjection.nearZ;
    struct Case {
        Vec3 a, b;
        int32_t drawn;
        float az, wa;
    } cases[] = {
        {{0, 0, -10}, {0, 0, -20}, 1, -10.0f, 2.0f},             // wholly ahead: untouched
        {{0, 0, 5}, {0, 0, 10}, 0, 5.0f, 2.0f},                  // wholly behind: nothing drawn
        {{0, 0, nearZ + 9.0f}, {0, 0, nearZ - 9.0f}, 1, nearZ, 3.0f}, // halfway: width halfway too
    };
    for (const Case& c : cases) {
        // The clip moves the end points and widths in place, so it works on copies. In the last
        // case the ends lie 9 either side of the plane, so the cut is halfway and the width
        // becomes 2 + (4 - 2) / 2 = 3.
        Vec3 a = c.a, b = c.b;
        float wa = 2.0f, wb = 4.0f;
        EXPECT_EQ(ClipSegmentToNear(&a, &wa, &b, &wb), c.drawn);
        if (!c.drawn) continue;
        EXPECT_FLOAT_EQ(a.z, c.az);
        EXPECT_FLOAT_EQ(wa, c.wa);
        // The end ahead of the plane keeps its width; only the end behind it is moved.
        EXPECT_FLOAT_EQ(wb, 4.0f);
    }
}

} // namespace
