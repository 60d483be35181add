// The park's attractions: which way a shutter door faces, the carousel's
// cycle and how its floor and the other platforms carry a standing player,
// the platform destructor, the bowling payout, and the barrel's fuse.
#include <gtest/gtest.h>

#include <cmath>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/task.h"
#include "objects/common/rings.h"
#include "platform/kv/math.h"
#include "platform/sound/music.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stage_object_fixture.h"
#include "stages/lumifair/attractions/attractions.h"

namespace {

// Each test steps its object by calling the object's main by hand: one call is one frame, the
// first call does the set-up, and children run inside their parent's call. No collision pass runs
// in between, so StandOn and StepOff write the contact that such a pass would leave.
class LumifairAttractionTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Lumifair;
        CurrentAct = 1;
        BindLumifairAttractionModels();
        // The node pool and the land list are globals, and the tests compare the list's count with
        // fixed numbers such as 1 or 2, so both must start empty.
        FreeAllDynamicObjects();
        DynamicCollisionList.count = 0;
        // Player 0's body: what the presence tests look for.
        CollisionEntry body{};
        body.shape = kShapeSphere;
        body.a = 5.0f;
        InitCollision(player_, &body, 1, 0);
        // StandOn hands this record to an object as the thing it touched. Its owner must be the
        // current player task, so a test that creates the player anew has to set it again.
        standing_.kind = 0;
        standing_.owner = player_;
    }
    void TearDown() override {
        // Tasks go first: a platform's destructor gives its node back to the pool and takes its
        // entry out of the land list, so both must still be as the platform left them.
        DestroyAllTasks();
        FreeAllDynamicObjects();
        DynamicCollisionList.count = 0;
        StageObjectTest::TearDown();
    }
    // The position and the centre of the body's first entry are separate copies. Moving only one
    // would leave the player in two places at once.
    void MovePlayer(float x, float y, float z) {
        player_->work->position = {x, y, z};
        player_->work->collision->entries[0].centre = {x, y, z};
    }
    // Player 0 stood on the object's collision, with ground contact, in the last check pass.
    void StandOn(Task* t) {
        // Contact needs all three parts: the player's ground flag, the object's hit flag, and
        // lastOther leading back to the player through standing_. StepOff takes back the hit flag
        // only.
        player_->work->flags |= kWorkOnGround;
        t->work->collision->flags |= kCollisionHit;
        t->work->collision->lastOther = &standing_;
    }
    // The ~ widens its operand to int, so the mask is narrowed back to 16 bits before it meets the
    // flags.
    static void StepOff(Task* t) { t->work->collision->flags &= static_cast<uint16_t>(~kCollisionHit); }
    // An object reads its placement parameters from scale, and may overwrite them with its own
    // state in set-up: the catapult placed with 2 holds 8 there afterwards. The task is only
    // created here; the caller makes the first call.
    static Task* Make(TaskFunc exec, uint8_t flags, Vec3 at, float p1 = 0.0f, float p2 = 0.0f) {
        Task* t = CreateTask(flags, 3, exec);
        t->work->position = at;
        t->work->scale = {p1, p2, 0.0f};
        return t;
    }
    // Counts direct children only; a child's own children are not reached.
    static int CountChildren(const Task* t) {
        int n = 0;
        for (const Task* c = t->firstChild; c != nullptr; c = c->next) ++n;
        return n;
    }
    static int CountList(int list) {
        int n = 0;
        for (const Task* t = TaskListHeads[list]; t != nullptr; t = t->next) ++n;
        return n;
    }
    CollisionInfo standing_{};
};

// ---- doors ----

TEST_F(LumifairAttractionTest, ShutterDoorOpensInFrontAndTurnsSolidFromBehind) {
    // The door looks along +z at yaw 0. The player starts 300 away so that set-up leaves it
    // closed.
    Task* door = Make(LumifairDoorMain, kTaskWork, {0.0f, 0.0f, 0.0f});
    MovePlayer(0.0f, 0.0f, 300.0f);
    LumifairDoorMain(door);
    ASSERT_EQ(door->work->mode, kDoorClosed);
    EXPECT_EQ(CountChildren(door), 7) << "seven slats";

    struct Case {
        Vec3 player;
        int8_t before, after;
        const char* what;
    };
    // At 60 or 70 the player is beyond the open distance but nearer than 100, so only the side he
    // is on decides: z = 1 keeps the door closed, z = -1 blocks it. The two 500 rows show that a
    // blocked door looks at the side alone, with no limit of distance.
    const Case cases[] = {
        {{0, 0, 150}, kDoorClosed, kDoorClosed, "100 or more away: no change"},
        {{0, 0, 150}, kDoorOpen, kDoorOpen, "100 or more away: an open door stays open"},
        {{0, 0, 20}, kDoorClosed, kDoorOpen, "within the open distance"},
        {{0, 0, -20}, kDoorClosed, kDoorOpen, "within the open distance, even from behind"},
        {{0, 0, 60}, kDoorOpen, kDoorClosed, "in front beyond the open distance"},
        {{0, 0, -60}, kDoorClosed, kDoorBlocked, "behind"},
        {{70, 0, 1}, kDoorClosed, kDoorClosed, "just in front of the side"},
        {{70, 0, -1}, kDoorClosed, kDoorBlocked, "just behind the side"},
        {{0, 0, -500}, kDoorBlocked, kDoorBlocked, "blocked stays blocked whatever the distance"},
        {{0, 0, 500}, kDoorBlocked, kDoorClosed, "blocked until the player is in front again"},
    };
    for (const Case& c : cases) {
        // The mode is forced for each row, so no row depends on the result of the one before.
        door->work->mode = c.before;
        MovePlayer(c.player.x, c.player.y, c.player.z);
        LumifairDoorMain(door);
        EXPECT_EQ(door->work->mode, c.after) << c.what;
    }

    // Only the door blocked from behind registers its collision.
    for (int8_t mode : {kDoorClosed, kDoorOpen, kDoorBlocked}) {
        // Cleared each round, so that the count afterwards is what this one call registered.
        CollisionKindCounts[4] = 0;
        door->work->mode = mode;
        // These places keep the mode as set: closed and open do not change at 100 or more, and
        // blocked holds while the player is behind.
        MovePlayer(0.0f, 0.0f, mode == kDoorBlocked ? -500.0f : 500.0f);
        LumifairDoorMain(door);
        EXPECT_EQ(CollisionKindCounts[4], mode == kDoorBlocked ? 1 : 0) << int(mode);
    }
    CollisionKindCounts[4] = 0;
}

TEST_F(LumifairAttractionTest, ShutterDoorFacingFollowsItsYawAndRisesToItsTop) {
    // Turned a quarter: its front looks along +x.
    Task* door = Make(LumifairDoorBMain, kTaskWork, {100.0f, 0.0f, 0.0f});
    // A full turn is 0x10000, so 0x4000 is a quarter. It is set before the first call, so set-up
    // already sees the turned door.
    door->work->rotation.y = 0x4000;
    MovePlayer(100.0f, 0.0f, 500.0f);
    LumifairDoorBMain(door);
    EXPECT_EQ(CountChildren(door), 2);
    // The door stands at x = 100, so this is 60 away on its -x side: too far to open it, near
    // enough for the side to count.
    MovePlayer(40.0f, 0.0f, 0.0f);
    LumifairDoorBMain(door);
    EXPECT_EQ(door->work->mode, kDoorBlocked) << "-x is behind it";
    MovePlayer(170.0f, 0.0f, 0.0f);
    LumifairDoorBMain(door);
    EXPECT_EQ(door->work->mode, kDoorClosed);
    MovePlayer(130.0f, 0.0f, 0.0f);
    // Forty frames complete the rise; the other ten show that it stops at 40 instead of going on.
    for (int i = 0; i < 50; ++i) LumifairDoorBMain(door);
    EXPECT_EQ(door->work->mode, kDoorOpen);
    EXPECT_FLOAT_EQ(door->work->scale.y, 40.0f) << "rises one a frame up to 40";
    EXPECT_FLOAT_EQ(door->firstChild->work->scale.y, 40.0f) << "the slats follow the rise";
}

TEST_F(LumifairAttractionTest, DoubleDoorsBySwitchProximityAndLock) {
    MovePlayer(0.0f, 0.0f, 30.0f);
    // Both doors stand at the same spot with the player 30 away, so only the parameter can make
    // them differ.
    Task* near = Make(LumifairDoubleDoorMain, kTaskWork, {0.0f, 0.0f, 0.0f}, 0.0f);
    Task* locked = Make(LumifairDoubleDoorMain, kTaskWork, {0.0f, 0.0f, 0.0f}, -1.0f);
    for (int i = 0; i < 200; ++i) {
        LumifairDoubleDoorMain(near);
        LumifairDoubleDoorMain(locked);
    }
    EXPECT_EQ(near->work->mode, 2);
    // 0xC000 is three quarters of a turn, the same angle as a quarter turn the other way.
    EXPECT_EQ(near->work->rotation.x, 0xC000) << "the leaves swing to their open angle";
    EXPECT_NE(near->work->collision->entries[0].flags & kEntryDisabled, 0u) << "the doorway is free";
    // Entry 2 is on while entry 0 is off: the open door still has collision, just not across the
    // doorway.
    EXPECT_EQ(near->work->collision->entries[2].flags & kEntryDisabled, 0u);
    EXPECT_EQ(locked->work->mode, 3) << "a negative parameter never opens";
    EXPECT_EQ(locked->work->rotation.x, 0);
    MovePlayer(0.0f, 0.0f, 80.0f);
    // A single call is enough, since the mode and the doorway's entry both change in the frame
    // that finds the player 80 away.
    LumifairDoubleDoorMain(near);
    EXPECT_EQ(near->work->mode, 1) << "a proximity door closes again";
    EXPECT_EQ(near->work->collision->entries[0].flags & kEntryDisabled, 0u);
}

// ---- carousel ----

TEST_F(LumifairAttractionTest, CarouselCycleRunsItsFourPhases) {
    MovePlayer(0.0f, 0.0f, 0.0f);
    Task* ride = Make(LumifairGoRoundMain, kTaskWork, {0.0f, 100.0f, 0.0f});
    // Frames spent in each state, counted by the state a frame starts in.
    int frames[4] = {};
    // This call is counted by hand because subMode holds no phase to read before set-up.
    LumifairGoRoundMain(ride); // set-up; the first frame of starting
    ++frames[kCycleStarting];
    ASSERT_EQ(CountChildren(ride), 2) << "the horses and the floor";
    int loops = 0;
    while (loops < 2) {
        // The state is read before the call, so the frame that changes phase counts for the old
        // one. One whole cycle is 64 + 12001 + 64 + 601 = 12730 frames.
        const uint8_t state = ride->work->subMode;
        LumifairGoRoundMain(ride);
        // Only the first cycle is counted. The second has to come round as well, or the loop would
        // not end.
        if (loops == 0) ++frames[state];
        if (state == kCycleStopped && ride->work->subMode == kCycleStarting) ++loops;
    }
    EXPECT_EQ(frames[kCycleStarting], 64);
    EXPECT_EQ(frames[kCycleRunning], 12001);
    EXPECT_EQ(frames[kCycleStopping], 64);
    EXPECT_EQ(frames[kCycleStopped], 601);
}

TEST_F(LumifairAttractionTest, CarouselFloorCarriesAStandingPlayerAroundAtTheRideSpeed) {
    MovePlayer(50.0f, 20.0f, 0.0f);
    Task* ride = Make(LumifairGoRoundMain, kTaskWork, {0.0f, 100.0f, 0.0f});
    LumifairGoRoundMain(ride);
    Task* floor = nullptr;
    // The floor is picked out by its exec, so the order in which the ride creates its children
    // does not matter.
    for (Task* c = ride->firstChild; c != nullptr; c = c->next)
        if (c->exec == LumifairGoRoundPlatform) floor = c;
    ASSERT_NE(floor, nullptr);
    LumifairGoRoundMain(ride); // the floor sets itself up
    EXPECT_FLOAT_EQ(floor->work->position.y, 100.0f - 85.0f + 3.0f);
    ASSERT_EQ(DynamicCollisionList.count, 1) << "the floor is land";

    // While starting, the ride adds 1 to its speed each frame before it turns, so the speed of the
    // next call is the present one plus 1. It must be read before that call.
    const auto speed = static_cast<int32_t>(ride->work->workWordB) + 1; // this frame's speed
    StandOn(floor);
    LumifairGoRoundMain(ride);
    // The player starts at (50, 0) from the axis, so a turn by speed takes him to (50 cos, -50
    // sin), toward -z. That is why the step recorded for him is negative.
    const float x = 50.0f * kvCos(speed), z = -50.0f * kvSin(speed);
    EXPECT_NEAR(player_->work->position.x, x, 1e-4f);
    EXPECT_NEAR(player_->work->position.z, z, 1e-4f);
    EXPECT_EQ(floor->extWork->Carry(0).rotationStep[1], -speed);
    EXPECT_NE(floor->work->flags & kPlayerPresent, 0) << "within 200 of the floor";

    // Stopped, it carries nobody.
    ride->work->subMode = kCycleStopped;
    ride->work->workWordB = 0;
    const Vec3 at = player_->work->position;
    StandOn(floor);
    LumifairGoRoundMain(ride);
    EXPECT_EQ(player_->work->position.x, at.x);
    EXPECT_EQ(player_->work->position.z, at.z);
    EXPECT_EQ(floor->extWork->Carry(0).rotationStep[1], 0);
}

// ---- platforms ----

TEST_F(LumifairAttractionTest, SinkingPlatformSinksThreeUnitsAndRisesAtHalfSpeed) {
    MovePlayer(0.0f, 56.0f, 0.0f);
    // The kTaskExtWork flag gives the task the extWork that holds its carry records, one for each
    // player slot.
    Task* flyer = Make(LumifairFlyerMain, kTaskWork | kTaskExtWork, {0.0f, 50.0f, 0.0f});
    LumifairFlyerMain(flyer);
    int sinking = 0;
    // 15 frames of 0.2 make the 3 units from 50 to 47. The other 25 must neither move the platform
    // nor carry anyone.
    for (int i = 0; i < 40; ++i) {
        StandOn(flyer);
        const float y = flyer->work->position.y;
        LumifairFlyerMain(flyer);
        const float dy = flyer->work->position.y - y;
        const float carried = dy < 0.0f ? -0.2f : 0.0f;
        EXPECT_NEAR(dy, carried, 1e-5f);
        EXPECT_EQ(flyer->extWork->Carry(0).displacement.y, carried) << "the standing player goes down with it";
        // Slot 1 gets the same drop, although only player 0 was put on the platform.
        EXPECT_EQ(flyer->extWork->Carry(1).displacement.y, carried);
        if (dy < 0.0f) ++sinking;
    }
    EXPECT_EQ(sinking, 15) << "0.2 a frame down to 3 below its rest";
    EXPECT_NEAR(flyer->work->position.y, 47.0f, 1e-4f);
    StepOff(flyer);
    int rising = 0;
    while (flyer->work->position.y < 50.0f && rising < 100) {
        LumifairFlyerMain(flyer);
        EXPECT_EQ(flyer->extWork->Carry(0).displacement.y, 0.0f);
        ++rising;
    }
    // 3 / 0.1 is 30 frames; one frame of slack allows for rounding in the repeated float steps.
    EXPECT_NEAR(rising, 30, 1) << "0.1 a frame back up";
    // The comparison is exact because the last step is cut off at the rest height instead of
    // passing it.
    EXPECT_EQ(flyer->work->position.y, 50.0f);
}

TEST_F(LumifairAttractionTest, RoofCarriesAStandingPlayerAroundItsCentre) {
    MovePlayer(100.0f, 160.0f, 0.0f);
    Task* roof = Make(LumifairRoofMain, kTaskWork | kTaskExtWork, {0.0f, 0.0f, 0.0f}, 2.0f);
    LumifairRoofMain(roof);
    // The parameter is in degrees a frame: 2 x 65536 / 360 is 364.09, cut to 364.
    const int32_t step = static_cast<int32_t>(2.0f * 65536.0f / 360.0f);
    // Read after set-up, so that the difference below is one frame's turn.
    const int32_t yaw = roof->work->rotation.y;
    StandOn(roof);
    LumifairRoofMain(roof);
    EXPECT_EQ(roof->work->rotation.y - yaw, step);
    const PlayerCarryRecord& r = roof->extWork->Carry(0);
    EXPECT_EQ(r.rotationStep[1], -step);
    // The record holds the change in position, not the new position: from (100, 0), a step of 364
    // gives about -0.061 in x and -3.489 in z.
    EXPECT_NEAR(r.displacement.x, 100.0f * kvCos(step) - 100.0f, 1e-4f);
    EXPECT_NEAR(r.displacement.z, -100.0f * kvSin(step), 1e-4f);
    StepOff(roof);
    LumifairRoofMain(roof);
    EXPECT_EQ(roof->extWork->Carry(0).displacement.x, 0.0f) << "nobody on it: nobody carried";
    EXPECT_EQ(roof->extWork->Carry(0).rotationStep[1], 0);
}

TEST_F(LumifairAttractionTest, FloatTiltsUnderItsRiderUpToTenDegrees) {
    // The rider is off centre in x only, so only rotation.z may change; a rider on the +x side
    // tilts it negative.
    MovePlayer(15.0f, 10.0f, 0.0f);
    Task* fl = Make(LumifairFloatMain, kTaskWork | kTaskExtWork, {0.0f, 0.0f, 0.0f});
    LumifairFloatMain(fl);
    for (int i = 0; i < 10; ++i) {
        StandOn(fl);
        LumifairFloatMain(fl);
    }
    EXPECT_EQ(fl->work->rotation.z, -0x20 * 10) << "15 off centre: 0x20 a frame";
    // Ten degrees are 65536 / 36 = 1820.4, rounded up to 0x71D = 1821. At 32 a frame that takes 57
    // frames, so 110 in all run well past the limit.
    for (int i = 0; i < 100; ++i) {
        StandOn(fl);
        LumifairFloatMain(fl);
    }
    EXPECT_EQ(fl->work->rotation.z, -0x71D);
    EXPECT_EQ(fl->work->rotation.x, 0);
    StepOff(fl);
    // 0xB6 is 182, so ten frames take off 1820 of the 1821 and the eleventh removes the last 1 and
    // stops at 0.
    for (int i = 0; i < 11; ++i) LumifairFloatMain(fl);
    EXPECT_EQ(fl->work->rotation.z, 0) << "back level at 0xB6 a frame";
}

TEST_F(LumifairAttractionTest, TrapdoorShakesThenGivesWayForGood) {
    MovePlayer(0.0f, 5.0f, 0.0f);
    Task* pit = Make(LumifairPitMain, kTaskWork | kTaskExtWork, {0.0f, 0.0f, 0.0f});
    // The first call sets up, the second finds the player; the shaking begins only once he also
    // stands on it.
    LumifairPitMain(pit);
    LumifairPitMain(pit);
    EXPECT_NE(pit->work->flags & kPlayerPresent, 0);
    StandOn(pit);
    LumifairPitMain(pit);
    ASSERT_EQ(pit->work->mode, kPitShaking);
    int shaking = 0;
    while (pit->work->mode == kPitShaking && shaking < 100) {
        LumifairPitMain(pit);
        ++shaking;
    }
    EXPECT_EQ(shaking, 31) << "30 frames of shaking, then it opens";
    // The test has not moved the player, so the flag drops because the floor opened, not because
    // he left.
    EXPECT_EQ(pit->work->flags & kPlayerPresent, 0) << "the floor gave way";
    for (int i = 0; i < 100; ++i) LumifairPitMain(pit);
    EXPECT_EQ(pit->work->mode, kPitOpen);
    EXPECT_EQ(static_cast<int32_t>(pit->work->workWordB), 0x4000);
}

TEST_F(LumifairAttractionTest, FreeDynamicPlatformReleasesOnlyItsOwnNode) {
    MovePlayer(0.0f, 0.0f, 0.0f);
    Task* a = Make(LumifairFootholdMain, kTaskWork | kTaskExtWork, {0.0f, 0.0f, 0.0f});
    Task* b = Make(LumifairFootholdMain, kTaskWork | kTaskExtWork, {50.0f, 0.0f, 0.0f});
    LumifairFootholdMain(a);
    LumifairFootholdMain(b);
    ASSERT_EQ(DynamicCollisionList.count, 2);
    EXPECT_EQ(a->destructor, FreeDynamicPlatform);
    // The node is fetched before DestroyTask, since the task's work may not be read after it. Its
    // x of 0 shows that it is a's and not b's, which would be 50.
    auto* node = static_cast<ObjectNode*>(a->work->objectPtr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->position.x, 0.0f);
    DestroyTask(a);
    ASSERT_EQ(DynamicCollisionList.count, 1);
    // The first entry was a's. With it gone, b's must be found at index 0, as the list keeps no
    // gap.
    EXPECT_EQ(DynamicCollisionList.entries[0].owner, b);
    EXPECT_EQ(AllocDynamicObject(), node) << "the node went back to the pool";
}

// ---- catapult ----

TEST_F(LumifairAttractionTest, CatapultSeatsAPlayerAndLetsGoOfOneWhoStepsOff) {
    MovePlayer(0.0f, 0.0f, 300.0f);
    Task* catapult = Make(LumifairCatapultMain, kTaskWork | kTaskExtWork, {0.0f, 0.0f, 0.0f}, 2.0f);
    LumifairCatapultMain(catapult);
    EXPECT_EQ(catapult->work->mode, kCatapultIdle);
    EXPECT_FLOAT_EQ(catapult->work->scale.x, 8.0f) << "launch speed: the parameter + 6";
    // The modes are reached in turn: idle at 300, near at 60, and pulling once the player is at
    // the seat.
    MovePlayer(10.0f, 0.0f, 60.0f);
    LumifairCatapultMain(catapult);
    EXPECT_EQ(catapult->work->mode, kCatapultNear);
    MovePlayer(10.0f, 5.0f, 10.0f);
    LumifairCatapultMain(catapult);
    ASSERT_EQ(catapult->work->mode, kCatapultPulling);
    EXPECT_EQ(player_->work->subMode, 13) << "seated";
    // Drawn in: z shrinks by a quarter a frame until it is within 0.5.
    int pulls = 0;
    // The call that seated him is not counted; the limit of 50 ends the loop if the pull never
    // finishes.
    while (catapult->work->mode == kCatapultPulling && pulls < 50) {
        LumifairCatapultMain(catapult);
        ++pulls;
    }
    EXPECT_EQ(catapult->work->mode, kCatapultReady);
    // After eleven steps z is about 0.42; the last frame sets it to exactly 0.
    EXPECT_EQ(player_->work->position.z, 0.0f);
    EXPECT_EQ(pulls, 12) << "10 x 0.75^n is below 0.5 from n = 11; the frame after sees it and seats him";
    // Stepping off the seat lets him go.
    MovePlayer(10.0f, 0.0f, 40.0f);
    LumifairCatapultMain(catapult);
    EXPECT_EQ(catapult->work->mode, kCatapultNear);
    EXPECT_EQ(player_->work->subMode, 24);
}

// The catapult is seen while the game runs: each pass of play draws it,
// idle, with a player near and with one seated, not only a pass with the
// game stopped.
TEST_F(LumifairAttractionTest, CatapultIsDrawnOnEveryPassOfPlay) {
    RecordedView view;
    Task* catapult = Make(LumifairCatapultMain, kTaskWork | kTaskExtWork, {0.0f, 0.0f, 0.0f});
    const struct {
        Vec3 player;
        int8_t mode;
    } passes[] = {{{0.0f, 0.0f, 300.0f}, kCatapultIdle}, {{10.0f, 0.0f, 60.0f}, kCatapultNear},
                  {{10.0f, 5.0f, 10.0f}, kCatapultPulling}};
    // Only a pass of running play counts here, so no stop flag may be left over from elsewhere.
    ASSERT_EQ(GetGlobalStopFlags(), 0);
    // The order matters: one catapult goes through all three passes, each mode reached from the
    // one before.
    for (const auto& pass : passes) {
        MovePlayer(pass.player.x, pass.player.y, pass.player.z);
        // Cleared just before the call, so that each count covers a single pass.
        view.Clear();
        LumifairCatapultMain(catapult);
        ASSERT_EQ(catapult->work->mode, pass.mode);
        EXPECT_GT(view.Draws(), 0) << "mode " << int{pass.mode};
    }
}

// ---- bowling ----

TEST_F(LumifairAttractionTest, PrizePayoutByTheFirstPinDown) {
    // Bit k of pins stands for pin k, and the lowest bit set decides: 1 pays 6, 2 and 4 pay 4, 8
    // to 32 pay 2, and 64 to 512 pay 1. So 1 | 512 still pays 6, and all ten (1023) pay no more
    // than the front pin alone.
    struct Case {
        uint32_t pins;
        int32_t payout;
    };
    const Case cases[] = {{0, 0},  {1, 6},   {1 | 512, 6}, {2, 4},  {4, 4},     {2 | 64, 4},
                          {8, 2},  {16, 2},  {32, 2},      {64, 1}, {128, 1},   {256, 1},
                          {512, 1}, {1023, 6}};
    for (const Case& c : cases) EXPECT_EQ(LumifairPrizePayout(c.pins), c.payout) << c.pins;
}

TEST_F(LumifairAttractionTest, BowlingPinsFallInAChainAndTheBoardPaysItOut) {
    struct Case {
        int hitPin;              // index in the alley's list
        uint16_t fallen;
        // Eight rings for each point of payout: 6, 1 and 2 give 48, 8 and 16.
        int rings;
    };
    // The front pin brings all ten down; a back-row pin only itself; a
    // third-row corner pin its two behind.
    const Case cases[] = {{0, 1023, 48}, {9, 512, 8}, {3, 8 | 64 | 128, 16}};
    for (const Case& c : cases) {
        // Each case needs a fresh alley, and clearing the tasks removes the player too. He is
        // created again, and the slot tables and standing_ are pointed at the new task, or they
        // would keep the destroyed one.
        DestroyAllTasks();
        InitTaskSystem();
        player_ = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = player_;
        PlayerTaskWorks[0] = player_->work;
        CollisionEntry body{};
        body.shape = kShapeSphere;
        InitCollision(player_, &body, 1, 0);
        standing_.owner = player_;
        MovePlayer(0.0f, 0.0f, 300.0f);
        Task* alley = Make(LumifairBowlingMain, kTaskWork, {0.0f, 0.0f, 0.0f});
        LumifairBowlingMain(alley);
        LumifairBowlingMain(alley);
        ASSERT_EQ(CountChildren(alley), 12);
        // The pins come first among the twelve children, in the order of their bits: index 3 is
        // the pin of bit 8.
        Task* pin = alley->firstChild;
        for (int k = 0; k < c.hitPin; ++k) pin = pin->next;
        pin->work->collision->flags |= kCollisionHit;
        // The whole chain falls within this one frame, so spareWord is already complete after it.
        LumifairBowlingMain(alley);
        EXPECT_EQ(alley->work->spareWord, c.fallen) << c.hitPin;
        LumifairBowlingMain(alley);
        EXPECT_EQ(alley->work->mode, kBowlingDone) << "touching the pins ends the game, lane or not";
        const int before = CountList(2);
        // 458 frames, sized for the largest payout of 6 at 61 frames each after a wait of 90. The
        // smaller payouts must not go on giving rings in the time left over.
        for (int i = 0; i < 90 + 61 * 6 + 2; ++i) LumifairBowlingMain(alley);
        EXPECT_EQ(CountList(2) - before, c.rings) << c.hitPin;
    }
}

TEST_F(LumifairAttractionTest, BowlingGateRisesAfterTheRoll) {
    MovePlayer(0.0f, 0.0f, 300.0f);
    Task* alley = Make(LumifairBowlingMain, kTaskWork, {0.0f, 0.0f, 0.0f});
    LumifairBowlingMain(alley);
    LumifairBowlingMain(alley);
    Task* gate = nullptr;
    for (Task* c = alley->firstChild; c != nullptr; c = c->next)
        if (c->exec == LumifairBowlingGate) gate = c;
    ASSERT_NE(gate, nullptr);
    // Taken after set-up has placed the gate, so the 85 measured below is the rise alone.
    const float y0 = gate->work->position.y;
    // Rolled into the lane: the game runs 121 frames without a pin down.
    player_->work->flags |= kWorkOnGround;
    MovePlayer(0.0f, 0.0f, 50.0f);
    LumifairBowlingMain(alley);
    EXPECT_EQ(alley->work->mode, kBowlingRolling);
    // Leaving the lane does not call the roll off; it runs out its time with the player 300 away.
    MovePlayer(0.0f, 0.0f, 300.0f);
    for (int i = 0; i < 121 + 121 + 180 + 5; ++i) LumifairBowlingMain(alley);
    EXPECT_EQ(alley->work->mode, kBowlingDone);
    EXPECT_EQ(gate->work->mode, 4);
    EXPECT_NEAR(gate->work->position.y - y0, 85.0f, 0.01f);
}

TEST_F(LumifairAttractionTest, BowlingGateOnlyInTheSecondAct) {
    // Acts count from 0, so the second act is CurrentAct 1, the fixture's default.
    CurrentAct = 0;
    MovePlayer(0.0f, 0.0f, 300.0f);
    Task* alley = Make(LumifairBowlingMain, kTaskWork, {0.0f, 0.0f, 0.0f});
    LumifairBowlingMain(alley);
    for (Task* c = alley->firstChild; c != nullptr; c = c->next)
        if (c->exec == LumifairBowlingGate) ADD_FAILURE() << "a gate outside act 1 is gone at once";
}

// ---- barrel ----

TEST_F(LumifairAttractionTest, BarrelExplodes601FramesAfterThePlayerComesNear) {
    MovePlayer(100.0f, 0.0f, 0.0f);
    Task* barrel = Make(LumifairBarrelMain, kTaskMotionWork | kTaskWork, {0.0f, 0.0f, 0.0f}, 0.7f);
    for (int i = 0; i < 10; ++i) LumifairBarrelMain(barrel);
    EXPECT_EQ(barrel->work->mode, kBarrelWaiting);
    MovePlayer(20.0f, 0.0f, 0.0f);
    LumifairBarrelMain(barrel);
    ASSERT_EQ(barrel->work->mode, kBarrelBurning);
    MovePlayer(200.0f, 0.0f, 0.0f); // the fuse burns on without him
    int burning = 0;
    // The call that lit the fuse is not among the 601 counted here.
    while (barrel->work->mode == kBarrelBurning && burning < 1000) {
        LumifairBarrelMain(barrel);
        ++burning;
    }
    EXPECT_EQ(burning, 601);
    ASSERT_EQ(barrel->work->mode, kBarrelExploding);
    EXPECT_EQ(CountChildren(barrel), 6) << "five pieces beside its mirror watcher";
    // Entry 1 is the blast and entry 0 the barrel's own body; exploding turns one on and the other
    // off.
    const CollisionEntry* blast = GetCollisionEntry(barrel->work, 1);
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(blast->flags & kEntryDisabled, 0u);
    EXPECT_NE(GetCollisionEntry(barrel->work, 0)->flags & kEntryDisabled, 0u);
    EXPECT_FLOAT_EQ(blast->a, 5.0f);
    // The value grows by 1 a frame, 5 + 29 = 34, and the thirtieth call ends the blast.
    for (int i = 0; i < 29; ++i) LumifairBarrelMain(barrel);
    EXPECT_FLOAT_EQ(blast->a, 34.0f);
    LumifairBarrelMain(barrel);
    EXPECT_EQ(barrel->work->mode, kBarrelGone);
}

TEST_F(LumifairAttractionTest, ActionShutterFollowsTheRequest) {
    CurrentAct = 0;
    MovePlayer(0.0f, 0.0f, 30.0f);
    Task* shutter = Make(LumifairShutterMain, kTaskWork, {0.0f, 0.0f, 0.0f}, -1.0f);
    LumifairShutterMain(shutter);
    EXPECT_EQ(shutter->work->mode, kShutterAction) << "standing near does not open it";
    player_->work->subMode = 18;
    // One call takes the request, 121 wait, and 20 raise the shutter by 0.5 each, which gives the
    // 10 below.
    for (int i = 0; i < 121 + 20 + 1; ++i) LumifairShutterMain(shutter);
    EXPECT_EQ(shutter->work->mode, kShutterOpening);
    EXPECT_FLOAT_EQ(shutter->work->position.y, 10.0f) << "0.5 a frame after 121";
    player_->work->subMode = 0;
    // Closing from 10 at 0.5 takes 20 frames. The spare two show that it stops at exactly 0.
    for (int i = 0; i < 22; ++i) LumifairShutterMain(shutter);
    EXPECT_EQ(shutter->work->position.y, 0.0f);
    LumifairShutterMain(shutter);
    EXPECT_EQ(shutter->work->mode, kShutterAction) << "closed again";
    player_->work->subMode = 18;
    LumifairShutterMain(shutter);
    EXPECT_EQ(shutter->work->mode, kShutterOpening) << "and opens for the next request";
}

TEST_F(LumifairAttractionTest, CandlesLiveOnlyInTheDarkAct) {
    MovePlayer(0.0f, 0.0f, 0.0f);
    // One task serves both acts: outside act 2 the call returns with set-up not done and the task
    // still alive, so the same candle can start once the act changes.
    Task* candle = Make(LumifairCandleMain, kTaskWork, {0.0f, 0.0f, 0.0f});
    LumifairCandleMain(candle);
    EXPECT_EQ(candle->work->mode, 0) << "act 1: nothing happens";
    CurrentAct = 2;
    LumifairCandleMain(candle);
    EXPECT_EQ(candle->work->mode, 1);
    EXPECT_FLOAT_EQ(candle->work->scale.x, 0.4f);
}

} // namespace
