// The plant's machines a player rides: the hall's turning bridge, the
// floating platform and the turning stand, each driven through its list
// routine and switch, with player 0 standing where play puts him.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/flow/game_state.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/switches.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/player_slots.h"
#include "objects/common/path_objects.h"
#include "objects/path.h"
#include "stages/steamvault/bridge.h"
#include "stages/steamvault/ladder.h"
#include "stages/steamvault/props.h"
#include "stages/steamvault/stage_data.h"
#include "tests/stages/steamvault_fixture.h"

namespace {

constexpr int32_t kHeadings[4] = {0x0000, 0x4000, 0x8000, 0xC000};

class SteamvaultMachinesTest : public SteamvaultObjectTest {
  protected:
    void SetUp() override {
        SteamvaultObjectTest::SetUp();
        CurrentAct = 2;
        SetCurrentCharacterOnly(Character::Ryn);
        PlayerWorks[0] = &record_;
    }
    void TearDown() override {
        PlayerWorks[0] = nullptr;
        SteamvaultObjectTest::TearDown();
    }
    // Player 0 standing on `object` at `at`, as his landing leaves him.
    void StandOn(Task* object, Vec3 at) {
        player_->work->position = at;
        player_->work->flags |= kPlayerOnGround;
        record_.standingOn = object;
    }
    void StepOff() {
        player_->work->flags &= static_cast<uint16_t>(~kPlayerOnGround);
        record_.standingOn = nullptr;
    }
    static Vec3 Plus(Vec3 a, Vec3 b, float k = 1.0f) { return {a.x + b.x * k, a.y + b.y * k, a.z + b.z * k}; }
    static void ExpectNear(Vec3 a, Vec3 b, float tolerance) {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }
    PlayerWork record_{};
};

// ---- the bridge ----

class SteamvaultBridgeTest : public SteamvaultMachinesTest {
  protected:
    Task* PlaceBridge(int32_t yaw, float rotMode) {
        Task* t = Place(SteamvaultBridgeMain, kTaskWork | kTaskExtWork, {300.0f, 10.0f, -500.0f}, yaw, {rotMode, 0.0f, 0.0f});
        player_->work->position = kBridgePlace;
        SteamvaultBridgeMain(t);
        return t;
    }
    // Passes while the bridge stays in `mode`.
    static int PassesIn(Task* t, int8_t mode) {
        int n = 0;
        while (t->work->mode == mode && n < 1000) {
            SteamvaultBridgeMain(t);
            ++n;
        }
        return n;
    }
    static ObjectNode* Deck(Task* t) { return static_cast<ObjectNode*>(t->work->workPtrB); }
};

TEST_F(SteamvaultBridgeTest, ItStandsAtItsPlaceWhereverPlaced) {
    Task* t = PlaceBridge(0, 0.0f);
    EXPECT_FLOAT_EQ(t->work->position.x, 0.0f);
    EXPECT_FLOAT_EQ(t->work->position.y, 68.0f);
    EXPECT_FLOAT_EQ(t->work->position.z, -1810.0f);
    EXPECT_FLOAT_EQ(t->work->scale.z, 39.0f);
    EXPECT_EQ(t->work->mode, kBridgeRestOut);
    ASSERT_NE(Deck(t), nullptr);
    // The deck stands out along the bridge's z by its offset.
    ExpectNear(Deck(t)->position, {0.0f, 68.0f, -1810.0f + 39.0f}, 1e-3f);
    // Its turntable, its landing and two rails come with it.
    int children = 0;
    for (Task* c = t->firstChild; c != nullptr; c = c->next)
        ++children;
    EXPECT_EQ(children, 4);
    // Nothing moves without the switch.
    for (int i = 0; i < 200; ++i)
        SteamvaultBridgeMain(t);
    EXPECT_EQ(t->work->mode, kBridgeRestOut);
    EXPECT_EQ(t->work->rotation.y, 0);
}

TEST_F(SteamvaultBridgeTest, EachPressTurnsItOverAndBack) {
    struct Case {
        float rotMode;
        int32_t turn;
    };
    for (const Case c : {Case{0.0f, 16320}, Case{-1.0f, -16320}}) {
        SCOPED_TRACE(c.rotMode);
        Task* t = PlaceBridge(0x1000, c.rotMode);
        SetSwitchFlag(kBridgeSwitchFlag, 1);
        SteamvaultBridgeMain(t);
        ASSERT_EQ(t->work->mode, kBridgeBack);
        EXPECT_TRUE(SoundPosted(kBridgeStopSound));
        // Back 39 in 120 passes after the press's.
        EXPECT_EQ(PassesIn(t, kBridgeBack), 120);
        EXPECT_NEAR(t->work->scale.z, 0.0f, 1e-3f);
        EXPECT_TRUE(SoundPosted(kBridgeMoveSound));
        // Turned 16320 (64 short of a quarter) in 240 passes.
        EXPECT_EQ(PassesIn(t, kBridgeTurning), 240);
        EXPECT_EQ(t->work->rotation.y, 0x1000 + c.turn);
        // Out 41 in 120; it lets its switch go and rests.
        EXPECT_EQ(PassesIn(t, kBridgeOut), 120);
        EXPECT_NEAR(t->work->scale.z, 41.0f, 1e-3f);
        EXPECT_EQ(t->work->mode, kBridgeRestTurned);
        EXPECT_EQ(GetSwitchFlag(kBridgeSwitchFlag), 0);
        for (int i = 0; i < 50; ++i)
            SteamvaultBridgeMain(t);
        EXPECT_EQ(t->work->mode, kBridgeRestTurned);

        // The next press takes it back the same way.
        SetSwitchFlag(kBridgeSwitchFlag, 1);
        SteamvaultBridgeMain(t);
        EXPECT_EQ(PassesIn(t, kBridgeBackAgain), 120);
        EXPECT_NEAR(t->work->scale.z, 0.0f, 1e-3f);
        // A press while it moves changes nothing: it clears the flag itself.
        SetSwitchFlag(kBridgeSwitchFlag, 1);
        EXPECT_EQ(PassesIn(t, kBridgeTurningBack), 240);
        EXPECT_EQ(t->work->rotation.y, 0x1000);
        EXPECT_EQ(PassesIn(t, kBridgeOutAgain), 120);
        EXPECT_NEAR(t->work->scale.z, 39.0f, 1e-3f);
        EXPECT_EQ(t->work->mode, kBridgeRestOut);
        EXPECT_EQ(GetSwitchFlag(kBridgeSwitchFlag), 0);
        SteamvaultBridgeMain(t);
        EXPECT_EQ(t->work->mode, kBridgeRestOut);
        FreeTask(t);
        DestroyTask(t);
    }
}

// A rider on the deck goes where the deck goes: drawn back along its z,
// then round its pivot, at each of four headings.
TEST_F(SteamvaultBridgeTest, ItsRiderMovesAndTurnsWithTheDeck) {
    for (int32_t yaw : kHeadings) {
        SCOPED_TRACE(yaw);
        ResetSwitchFlags();
        Task* t = PlaceBridge(yaw, 0.0f);
        const Vec3 along = ObjectYaw(yaw).ZDirection();
        const Vec3 rider = Plus(kBridgePlace, along, 100.0f);
        StandOn(t, rider);
        SetSwitchFlag(kBridgeSwitchFlag, 1);
        SteamvaultBridgeMain(t);
        SteamvaultBridgeMain(t);
        const PlayerCarryRecord& carry = t->extWork->Carry(0);
        ExpectNear(carry.displacement, Plus({}, along, kBridgeSlideBack), 1e-4f);
        EXPECT_EQ(carry.rotationStep[1], 0);
        ExpectNear(Deck(t)->position, Plus(kBridgePlace, along, 39.0f + kBridgeSlideBack), 1e-3f);

        PassesIn(t, kBridgeBack);
        SteamvaultBridgeMain(t); // the first turning pass
        const Vec3 turned = Plus(kBridgePlace, ObjectYaw(yaw + kBridgeTurnSpeed).ZDirection(), 100.0f);
        ExpectNear(Plus(rider, t->extWork->Carry(0).displacement), turned, 0.01f);
        EXPECT_EQ(t->extWork->Carry(0).rotationStep[1], -kBridgeTurnSpeed);
        FreeTask(t);
        DestroyTask(t);
    }
}

// ---- the turning stand ----

TEST_F(SteamvaultMachinesTest, TheTurningStandCarriesItsRiderRound) {
    constexpr Vec3 kAt = {100.0f, 20.0f, -300.0f};
    for (int32_t yaw : kHeadings) {
        SCOPED_TRACE(yaw);
        for (float speed : {200.0f, -150.7f}) {
            const int32_t s = static_cast<int32_t>(speed);
            Task* t = Place(TurningStandMain, kTaskWork | kTaskExtWork, kAt, yaw, {speed, 0.0f, 0.0f});
            // He stands 40 out along the stand's own x.
            const Vec3 rider = Plus(kAt, ObjectYaw(yaw).XDirection(), 40.0f);
            StandOn(t, rider);
            TurningStandMain(t);
            EXPECT_EQ(t->work->rotation.y, yaw + s);
            ASSERT_NE(t->work->workPtrB, nullptr);
            EXPECT_EQ(static_cast<ObjectNode*>(t->work->workPtrB)->rotation[1], yaw + s);
            const PlayerCarryRecord& carry = t->extWork->Carry(0);
            // After the pass he is still 40 out along its x, turned with it.
            ExpectNear(Plus(rider, carry.displacement), Plus(kAt, ObjectYaw(yaw + s).XDirection(), 40.0f), 0.01f);
            EXPECT_FLOAT_EQ(carry.displacement.y, 0.0f);
            EXPECT_EQ(carry.rotationStep[1], -s);
            FreeTask(t);
            DestroyTask(t);
        }
    }
}

// ---- the floating platform ----

class SteamvaultPlatformTest : public SteamvaultMachinesTest {
  protected:
    Task* PlacePlatform() {
        StepOff();
        Task* t = Place(FloatingPlatformMain, kTaskWork | kTaskMotionWork | kTaskExtWork, kAt, 0, {});
        player_->work->position = {kAt.x, kAt.y + 100.0f, kAt.z};
        FloatingPlatformMain(t);
        return t;
    }
    static constexpr Vec3 kAt = {200.0f, 40.0f, -600.0f};
};

TEST_F(SteamvaultPlatformTest, ItSinksUnderALandingAndSettlesBackAtRest) {
    Task* t = PlacePlatform();
    EXPECT_EQ(t->work->mode, kPlatformFree);
    EXPECT_FLOAT_EQ(PlatformRestHeight(t), kAt.y);
    // Left alone it never moves.
    for (int i = 0; i < 20; ++i)
        FloatingPlatformExec(t);
    EXPECT_FLOAT_EQ(t->work->position.y, kAt.y);

    // Landings one after another push it down, each only while it sinks
    // at 1 a pass or slower: it never sinks faster than 1.5.
    float lowestSpeed = 0.0f, lowest = kAt.y;
    for (int landing = 0; landing < 6; ++landing) {
        StandOn(t, {kAt.x, kAt.y, kAt.z});
        FloatingPlatformExec(t);
        EXPECT_EQ(t->work->mode, kPlatformRidden);
        lowestSpeed = std::min(lowestSpeed, t->work->workFloatA);
        StepOff();
        FloatingPlatformExec(t);
        EXPECT_EQ(t->work->mode, kPlatformFree);
        lowest = std::min(lowest, t->work->position.y);
    }
    EXPECT_LT(lowestSpeed, -1.0f);
    EXPECT_GE(lowestSpeed, -1.5f);
    EXPECT_LT(lowest, kAt.y - 1.0f);
    // Its node sinks with it.
    EXPECT_FLOAT_EQ(static_cast<ObjectNode*>(t->work->objectPtr)->position.y, t->work->position.y);

    // It springs back and comes to a stop within 0.001 of its rest, level.
    int passes = 0;
    while ((t->work->workFloatA != 0.0f || t->work->rotation.x != 0 || t->work->rotation.z != 0) && passes < 5000) {
        FloatingPlatformExec(t);
        ++passes;
    }
    ASSERT_LT(passes, 5000);
    EXPECT_NEAR(t->work->position.y, kAt.y, 0.001f);
    const float settled = t->work->position.y;
    for (int i = 0; i < 30; ++i)
        FloatingPlatformExec(t);
    EXPECT_EQ(t->work->position.y, settled);
}

// It tips toward where its rider lands: the side under him dips.
TEST_F(SteamvaultPlatformTest, ItTipsTowardItsRider) {
    struct Case {
        float dx, dz;
        int signX, signZ;
    };
    const Case cases[] = {
        {30.0f, 0.0f, 0, -1}, {0.0f, 30.0f, 1, 0}, {-30.0f, 0.0f, 0, 1}, {0.0f, -30.0f, -1, 0}, {30.0f, 30.0f, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.dz);
        Task* t = PlacePlatform();
        StandOn(t, {kAt.x + c.dx, kAt.y, kAt.z + c.dz});
        FloatingPlatformExec(t);
        const int32_t rx = t->work->rotation.x, rz = t->work->rotation.z;
        EXPECT_EQ((rx > 0) - (rx < 0), c.signX);
        EXPECT_EQ((rz > 0) - (rz < 0), c.signZ);
        const ObjectNode* node = static_cast<ObjectNode*>(t->work->objectPtr);
        EXPECT_EQ(node->rotation[0], rx);
        EXPECT_EQ(node->rotation[2], rz);
        // Turned as it is drawn (about z, then x), the point under the
        // rider lies lower than the platform's middle.
        Matrix m;
        kvLoadIdentity(&m);
        kvRotateZ(&m, rz);
        kvRotateX(&m, rx);
        const Vec3 local{c.dx, 0.0f, c.dz};
        Vec3 turned{};
        kvTransformVector(&m, &local, &turned);
        EXPECT_LT(turned.y, 0.0f);
        FreeTask(t);
        DestroyTask(t);
    }
}

// ---- the ladder and the swinging door ----

// However many rungs the placement leaves out, the path climbs 3 a point
// to 105 up, standing 3.2 in front of the ladder whichever way it faces.
TEST_F(SteamvaultMachinesTest, TheLaddersPathEndsAtItsTop) {
    struct Case {
        float leftOut;
        int points;
        float firstHeight;
    };
    // 40 asks for more rungs than there are: two points are left.
    const Case cases[] = {{30.0f, 3, 99.0f}, {0.0f, 33, 9.0f}, {12.9f, 21, 45.0f}, {40.0f, 2, 102.0f}};
    constexpr Vec3 kAt = {50.0f, 16.0f, -700.0f};
    for (const Case& c : cases) {
        for (int32_t yaw : kHeadings) {
            SCOPED_TRACE(testing::Message() << c.leftOut << " at " << yaw);
            Task* t = Place(SteamvaultLadderMain, kTaskWork, kAt, yaw, {0.0f, c.leftOut, 0.0f});
            player_->work->position = kAt;
            SteamvaultLadderMain(t);
            ASSERT_EQ(t->exec, SteamvaultLadderExec);
            const PathData* path = SteamvaultLadderPath(t);
            ASSERT_NE(path, nullptr);
            EXPECT_EQ(path->kind, kPathOpen);
            ASSERT_EQ(path->pointCount, c.points);
            EXPECT_FLOAT_EQ(path->totalLength, (c.points - 1) * 3.0f);
            EXPECT_EQ(path->startRoutine, PathRideStarterFrom);
            const Vec3 front = Plus(kAt, ObjectYaw(yaw).ZDirection(), -3.2f);
            for (int i = 0; i < c.points; ++i) {
                const PathPoint& p = path->points[i];
                EXPECT_NEAR(p.y, kAt.y + c.firstHeight + 3.0f * i, 1e-3f);
                EXPECT_NEAR(p.x, front.x, 1e-3f);
                EXPECT_NEAR(p.z, front.z, 1e-3f);
            }
            EXPECT_NEAR(path->points[c.points - 1].y, kAt.y + 105.0f, 1e-3f);
            // Its starter holds the same path.
            ASSERT_NE(t->firstChild, nullptr);
            EXPECT_EQ(t->firstChild->work->workPtrB, path);
            FreeTask(t);
            DestroyTask(t);
        }
    }
}

TEST_F(SteamvaultMachinesTest, TheSwingingDoorOpensOnceOnAHit) {
    Task* t = Place(SwingDoorMain, kTaskWork, {0.0f, 16.0f, -100.0f}, 0x2000, {});
    player_->work->position = t->work->position;
    SwingDoorMain(t);
    for (int i = 0; i < 30; ++i)
        SwingDoorMain(t);
    EXPECT_EQ(t->work->mode, kDoorShut);
    EXPECT_EQ(t->work->rotation.y, 0x2000);
    // The collision pass marks the hit in its flags.
    t->work->flags |= 0x4;
    SwingDoorMain(t);
    EXPECT_EQ(t->work->mode, kDoorSwinging);
    EXPECT_TRUE(SoundPosted(kDoorSwingSound));
    int passes = 0;
    while (t->work->mode == kDoorSwinging && passes < 100) {
        SwingDoorMain(t);
        ++passes;
    }
    EXPECT_EQ(passes, 16);
    EXPECT_EQ(t->work->rotation.y, 0x2000 - 0x4000);
    // Hit again, it stays open where it is.
    t->work->flags |= 0x4;
    for (int i = 0; i < 30; ++i)
        SwingDoorMain(t);
    EXPECT_EQ(t->work->mode, kDoorOpen);
    EXPECT_EQ(t->work->rotation.y, 0x2000 - 0x4000);
}

} // namespace
