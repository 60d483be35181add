// What rolls and turns on act 3's road: the stair block, pushed along its
// own axis by a player on its floor and held within its range, its wheels
// turning by the distance it went; and the gear wheels, their turn, its
// reversal on the switch, the carried move of a rider and their sound.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/switches.h"
#include "objects/object_movement.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/steamvault/gears.h"
#include "stages/steamvault/stair_block.h"
#include "tests/stages/steamvault_fixture.h"

namespace {

constexpr int32_t kHeadings[4] = {0x0000, 0x4000, 0x8000, 0xC000};
constexpr Vec3 kAt = {120.0f, 16.0f, -400.0f};

class SteamvaultRollingTest : public SteamvaultObjectTest {
  protected:
    void SetUp() override {
        SteamvaultObjectTest::SetUp();
        CurrentAct = 3;
        player_->work->position = kAt;
    }
};

// ---- the stair block ----

class SteamvaultStairBlockTest : public SteamvaultRollingTest {
  protected:
    static Task* PlaceBlock(int32_t yaw, float range, float offset) {
        Task* t = Place(StairBlockMain, kTaskWork | kTaskMotionWork, kAt, yaw, {range, offset, 0.0f});
        StairBlockMain(t);
        return t;
    }
    // A pass with the player's push step pressing it with `velocity`, as it
    // records the pusher's move into the pushed object's force.
    static void PushWith(Task* t, Vec3 velocity) {
        ObjectMotion(t->motionWork)->force = {velocity.x, 0.0f, velocity.z};
        t->exec(t);
    }
    static float Along(Task* t, int32_t yaw) {
        const Vec3 axis = ObjectYaw(yaw).ZDirection();
        return (t->work->position.x - kAt.x) * axis.x + (t->work->position.z - kAt.z) * axis.z;
    }
};

// Pressed along its z it moves 0.4 of the press that way; pressed across
// its z it stays, whichever way it faces.
TEST_F(SteamvaultStairBlockTest, ItMovesAlongItsOwnAxisOnly) {
    for (int32_t yaw : kHeadings) {
        SCOPED_TRACE(yaw);
        Task* t = PlaceBlock(yaw, 50.0f, 0.0f);
        const Vec3 axis = ObjectYaw(yaw).ZDirection();
        const Vec3 across = ObjectYaw(yaw).XDirection();
        PushWith(t, {across.x * 2.0f, 0.0f, across.z * 2.0f});
        EXPECT_NEAR(t->work->position.x, kAt.x, 1e-4f);
        EXPECT_NEAR(t->work->position.z, kAt.z, 1e-4f);
        PushWith(t, {axis.x * 2.0f, 0.0f, axis.z * 2.0f});
        EXPECT_NEAR(Along(t, yaw), 0.8f, 1e-4f);
        EXPECT_NEAR(StairOffset(t), 0.8f, 1e-4f);
        PushWith(t, {-axis.x * 5.0f, 0.0f, -axis.z * 5.0f});
        EXPECT_NEAR(Along(t, yaw), -1.2f, 1e-4f);
        // Its land node moves with it.
        const ObjectNode* node = static_cast<ObjectNode*>(t->work->objectPtr);
        ASSERT_NE(node, nullptr);
        EXPECT_NEAR(node->position.x, t->work->position.x + SteamvaultStairs.block->position.x, 1e-4f);
        EXPECT_NEAR(node->position.z, t->work->position.z + SteamvaultStairs.block->position.z, 1e-4f);
        // The push is spent: a pass without one leaves it where it is.
        const Vec3 before = t->work->position;
        t->exec(t);
        EXPECT_FLOAT_EQ(t->work->position.x, before.x);
        EXPECT_FLOAT_EQ(t->work->position.z, before.z);
        FreeTask(t);
        DestroyTask(t);
    }
}

// Pushed on and on it stops at its range; the wheels turn 5000 a unit it
// really moved; a placement beyond the range starts at its end.
TEST_F(SteamvaultStairBlockTest, ItNeverLeavesItsRange) {
    Task* t = PlaceBlock(0x4000, 10.0f, 8.0f);
    EXPECT_FLOAT_EQ(StairOffset(t), 8.0f);
    for (int i = 0; i < 20; ++i)
        PushWith(t, {3.0f, 0.0f, 0.0f}); // +x is the block's z at yaw 0x4000
    EXPECT_FLOAT_EQ(StairOffset(t), 10.0f);
    EXPECT_NEAR(t->work->position.x - kAt.x, 2.0f, 1e-4f);
    EXPECT_NEAR(StairMotion(t)->wheelAngle, 5000.0f * 2.0f, 1e-2f);
    for (int i = 0; i < 40; ++i)
        PushWith(t, {-3.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(StairOffset(t), -10.0f);
    EXPECT_NEAR(t->work->position.x - kAt.x, -18.0f, 1e-3f);
    EXPECT_NEAR(StairMotion(t)->wheelAngle, 5000.0f * (2.0f - 20.0f), 0.1f);
    FreeTask(t);
    DestroyTask(t);

    Task* far = PlaceBlock(0, 10.0f, -25.0f);
    EXPECT_FLOAT_EQ(StairOffset(far), -10.0f);
}

// Only a player on its own floor meets its box: one standing on it or
// below never pushes it.
TEST_F(SteamvaultStairBlockTest, ItCollidesOnlyWithAPlayerOnItsFloor) {
    Task* t = PlaceBlock(0, 50.0f, 0.0f);
    struct Case {
        float height;
        bool registered;
    };
    const Case cases[] = {{0.0f, true}, {0.9f, true}, {-0.9f, true}, {1.0f, false}, {20.0f, false}, {-5.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        ResetCollisionLists();
        player_->work->position = {kAt.x + 30.0f, kAt.y + c.height, kAt.z};
        t->exec(t);
        EXPECT_EQ(CollisionKindCounts[4] == 1, c.registered);
    }
}

// ---- the gears ----

class SteamvaultGearTest : public SteamvaultRollingTest {
  protected:
    static Task* PlaceGear(TaskFunc routine, float speed, float switchId) {
        Task* t = Place(routine, kTaskWork | kTaskExtWork, kAt, 0x2345, {speed, switchId, 0.0f});
        t->work->rotation.x = 0x1234;
        return t;
    }
    static Vec3 Carried(const Task* t) { return t->extWork->Carry(0).displacement; }
    // Where the wheel's point `p` is drawn, the wheel turned `angle` about z.
    static Vec3 Drawn(Vec3 p, int32_t angle) {
        Matrix m;
        kvLoadIdentity(&m);
        kvRotateZ(&m, angle);
        Vec3 out{};
        kvTransformVector(&m, &p, &out);
        return out;
    }
};

// Turning at its speed about z, backward at once while its switch is on
// and forward again when it goes off; its land node turns with it.
TEST_F(SteamvaultGearTest, ItTurnsAndReversesOnItsSwitch) {
    const TaskFunc members[6] = {SteamvaultGearMain<1>, SteamvaultGearMain<2>, SteamvaultGearMain<3>,
                                 SteamvaultGearMain<4>, SteamvaultGearMain<5>, SteamvaultGearMain<6>};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i + 1);
        ResetSwitchFlags();
        Task* t = PlaceGear(members[i], 100.7f, 9.0f);
        t->exec(t);
        EXPECT_EQ(t->work->rotation.x, 0);
        EXPECT_EQ(t->work->rotation.y, 0);
        EXPECT_EQ(t->work->rotation.z, 100);
        t->exec(t);
        EXPECT_EQ(t->work->rotation.z, 200);
        SetSwitchFlag(9, 1);
        t->exec(t);
        EXPECT_EQ(t->work->rotation.z, 100);
        t->exec(t);
        EXPECT_EQ(t->work->rotation.z, 0);
        SetSwitchFlag(9, 0);
        t->exec(t);
        EXPECT_EQ(t->work->rotation.z, 100);
        const ObjectNode* node = GearNode(t);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->rotation[2], 100);
        const float size = (i == 1 || i == 4) ? 1.5f : 1.0f;
        EXPECT_FLOAT_EQ(node->scale.x, size);
        EXPECT_FLOAT_EQ(node->scale.y, size);
        EXPECT_FLOAT_EQ(node->scale.z, 1.0f);
        FreeTask(t);
        DestroyTask(t);
    }
}

// A point of the drawn wheel is drawn at its place turned by the wheel's
// angle: a rider standing on it is carried as that point moves from one
// pass to the next, wherever on the rim he stands, about the wheel's middle.
TEST_F(SteamvaultGearTest, ARiderMovesAsTheDrawnWheel) {
    constexpr int32_t kSpeed = 0x400;
    Task* t = PlaceGear(SteamvaultGearMain<3>, static_cast<float>(kSpeed), 0.0f);
    t->exec(t);
    const Vec3 rim[4] = {{0.0f, 40.0f, 0.0f}, {40.0f, 0.0f, 0.0f}, {0.0f, -40.0f, 0.0f}, {-40.0f, 0.0f, 5.0f}};
    for (const Vec3& p : rim) {
        const Vec3 before = Drawn(p, t->work->rotation.z);
        player_->work->position = {kAt.x + before.x, kAt.y + before.y, kAt.z + before.z};
        t->exec(t);
        const Vec3 after = Drawn(p, t->work->rotation.z);
        const Vec3 got = Carried(t);
        EXPECT_NEAR(got.x, after.x - before.x, 1e-3f);
        EXPECT_NEAR(got.y, after.y - before.y, 1e-3f);
        EXPECT_FLOAT_EQ(got.z, 0.0f);
    }
    // On top, turning by +z, the rider goes toward -x.
    player_->work->position = {kAt.x, kAt.y + 40.0f, kAt.z};
    t->exec(t);
    EXPECT_LT(Carried(t).x, -1.0f);
}

// At speed 0 it stands still, carries nothing and still hums.
TEST_F(SteamvaultGearTest, AStillWheelStillSounds) {
    Task* t = PlaceGear(SteamvaultGearMain<1>, 0.0f, 0.0f);
    player_->work->position = {kAt.x + 30.0f, kAt.y + 50.0f, kAt.z};
    for (int i = 0; i < 10; ++i)
        t->exec(t);
    EXPECT_EQ(t->work->rotation.z, 0);
    EXPECT_FLOAT_EQ(Carried(t).x, 0.0f);
    EXPECT_FLOAT_EQ(Carried(t).y, 0.0f);
    EXPECT_TRUE(SoundPosted(kGearSound));
}

} // namespace
