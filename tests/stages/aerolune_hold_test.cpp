// The fortress's tilting room (lever and loose things), its cargo hold
// (hatches and the cargo they spill) and the swinging arm with its
// follow-on ride.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/task.h"
#include "objects/object_movement.h"
#include "objects/path.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/gravity.h"
#include "player/player_slots.h"
#include "aerolune_player.h"
#include "stage_object_fixture.h"
#include "stages/aerolune/aerolune.h"
#include "stages/aerolune/cargo.h"
#include "stages/aerolune/hang_arms.h"
#include "stages/aerolune/stage_data.h"
#include "stages/aerolune/tilt_room.h"

namespace {

// Angles here are 16-bit turns, 65536 to the circle, held in 32-bit fields. Keeping the low 16
// bits and reading them as signed brings both -0x1000 and 0xF000 to -4096, so tilts either side of
// level can be compared with < and >.
int32_t Signed(int32_t a) { return static_cast<int16_t>(static_cast<uint16_t>(a)); }

// Stage, character, gravity, collision lists and the saved tilt are globals, so each test starts
// by setting them and ends by putting most of them back. Tests drive objects by writing to the
// player's work and the gravity, then stepping Frame.
class AeroluneHoldTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Aerolune;
        CurrentAct = 2;
        CurrentCharacter = Character::Zibex;
        ResetCollisionLists();
        ResetGravityVector();
        BindAeroluneStageData();
        // The saved tilt outlives the lever that wrote it, so without this a lever in one test
        // could start at the angle left by another.
        SavedLeverTilt = {0, 0};
        player_ = MakeDeckPlayer0(player_, pw_);
    }
    void TearDown() override {
        ResetGravityVector();
        ResetCollisionLists();
        CurrentCharacter = Character::Zibex;
        StageObjectTest::TearDown();
        // pw_ is destroyed along with the fixture after TearDown, so the global slot must not go
        // on pointing at player work.
        PlayerWorks[0] = nullptr;
    }
    // Position, yaw and scale are written before the task first runs, so its main finds them in
    // place on the first Frame. Children that main creates don't exist until then.
    Task* Placed(TaskFunc main, Vec3 at, int32_t yaw = 0, Vec3 scale = {}, uint8_t flags = kTaskWork | kTaskSmallWork) {
        Task* t = CreateTask(flags, 3, main);
        t->work->position = at;
        t->work->rotation.y = yaw;
        t->work->scale = scale;
        return t;
    }
    // One step of the game for list 3. The player's collision is registered by hand after the
    // objects have run and before the checks, so whatever a check finds can reach the objects on
    // the next Frame at the earliest.
    void Frame() {
        RunTaskList(3);
        if (player_->work->collision != nullptr) RegisterCollision(player_->work);
        RunCollisionChecks();
    }
    // Cargo is recognised by its exec function, so a task counts from the moment CargoExec is
    // installed. The result is a snapshot of raw pointers: after more frames, test one with
    // IsTaskLive before reading through it.
    static std::vector<Task*> Cargo() {
        std::vector<Task*> out;
        for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next)
            if (t->exec == CargoExec) out.push_back(t);
        return out;
    }
    std::unique_ptr<PlayerWork> pw_;
};

// ---- the tilting room ----

TEST_F(AeroluneHoldTest, PushingTheLeverAwayTipsTheRoomTwentyDegreesThatWay) {
    struct Case {
        int32_t towardPlayer;
        Vec3 push;
        int32_t x, z;
    };
    // The lever's present tilt is neither 0 nor kLeverTilt, so "stays where it is" can be told
    // apart from "goes level" and "goes over".
    const int32_t own = 0x0123;
    // The angle picks the axis and the push along that axis picks the sign; the other axis goes to
    // 0. The quarters are half open: 0xE000 (315 degrees) still tips about x, while 0x2000 (45
    // degrees) already belongs to z. There a push of 5 along z has no x part, so z keeps its own
    // tilt.
    const Case cases[] = {
        {0x0000, {0.0f, 0.0f, 1.0f}, kLeverTilt, 0},   {0x8000, {0.0f, 0.0f, -1.0f}, -kLeverTilt, 0},
        {0xE000, {0.3f, 0.0f, 1.0f}, kLeverTilt, 0},   {0x7000, {0.0f, 0.0f, 0.0f}, own, 0},
        {0x4000, {1.0f, 0.0f, 0.0f}, 0, -kLeverTilt},  {0xC000, {-1.0f, 0.0f, 0.2f}, 0, kLeverTilt},
        {0x2000, {0.0f, 0.0f, 5.0f}, 0, own},
    };
    for (const Case& c : cases) {
        // No row expects -1, so an output that LeverTarget leaves unwritten fails.
        int32_t x = -1, z = -1;
        LeverTarget(c.towardPlayer, c.push, own, own, &x, &z);
        EXPECT_EQ(x, c.x) << std::hex << c.towardPlayer;
        EXPECT_EQ(z, c.z) << std::hex << c.towardPlayer;
    }
    // Twenty degrees is 3640.9 units and 0.01 degree is about 1.8 units, so whole values from 3640
    // to 3642 pass.
    EXPECT_NEAR(kLeverTilt * 360.0 / 65536.0, 20.0, 0.01);
}

TEST_F(AeroluneHoldTest, TheHeldLeverTiltsTheGravityAndLettingGoStopsItWhereItIs) {
    Task* base = Placed(TiltLeverMain, {100.0f, 0.0f, 0.0f}, 0, {}, kTaskWork);
    Frame();
    Task* lever = base->firstChild;
    ASSERT_NE(lever, nullptr);
    EXPECT_FLOAT_EQ(lever->work->position.y, 6.0f);
    // He stands at +z of it and pushes it away from him.
    player_->work->position = {100.0f, 0.0f, 30.0f};
    pw_->heldObject = lever;
    // The force is set once and stays for the second hold further down, which sets heldObject
    // again but no new push.
    ObjectMotion(lever->motionWork)->force = {0.0f, 0.0f, -2.0f};
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(lever->work->mode, kLeverTilting);
    const int32_t tilted = Signed(lever->work->rotation.x);
    EXPECT_LT(tilted, 0);
    // The lever turns by at most kLeverTurn a frame, so five frames bound the tilt.
    EXPECT_GE(tilted, -5 * kLeverTurn);
    // The gravity angle is expected as a plain negative number, not wrapped to 16 bits: a tilt of
    // -100 gives -Signed(100), which is -100.
    EXPECT_EQ(Gravity.angleX, -Signed(-tilted)) << "the room's gravity follows the lever";
    EXPECT_GT(Gravity.z, 0.0f);
    pw_->heldObject = nullptr;
    // The lever learns of the release when it next runs, so the resting angle is sampled after one
    // more frame.
    Frame();
    const int32_t stopped = Signed(lever->work->rotation.x);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(Signed(lever->work->rotation.x), stopped);
    EXPECT_EQ(lever->work->mode, kLeverIdle);
    // Held on, it goes all the way to 20 degrees.
    pw_->heldObject = lever;
    // The frame count has to cover the rest of kLeverTilt at kLeverTurn a frame; a slower lever
    // would need more.
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_EQ(Signed(lever->work->rotation.x), -kLeverTilt);
    // The tilt outlives the lever and the next one takes it.
    DestroyTask(base);
    EXPECT_EQ(SavedLeverTilt.x, -kLeverTilt);
    Task* again = Placed(TiltLeverMain, {100.0f, 0.0f, 0.0f}, 0, {}, kTaskWork);
    Frame();
    Frame();
    EXPECT_EQ(Signed(again->firstChild->work->rotation.x), -kLeverTilt);
    // Taking the saved tilt clears it, so it is handed on once.
    EXPECT_EQ(SavedLeverTilt.x, 0);
}

TEST_F(AeroluneHoldTest, ARobotSweptToTheWallStaysARadiusOffItAndWalksHomeOnceLevel) {
    player_->work->position = {300.0f, 0.0f, 0.0f};
    Task* robot = Placed(RobotAMain, {300.0f, 0.0f, -405.0f}, 0x4000, {40.0f, 20.0f, -1.0f});
    Task* plant = Placed(PlantMain, {450.0f, 0.0f, 405.0f}, 0, {0.0f, 0.0f, 1.0f});
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(robot->work->mode, kSlidingStill);
    EXPECT_NE(robot->work->position.x, 300.0f) << "it patrols";
    // Both angles are set so that each object is pushed into a corner and both of its coordinates
    // are tested. 0x0800 is 11.25 degrees.
    SetGravityFromAngles(0x0800, -kLeverTilt); // toward -x, a little toward -z
    for (int i = 0; i < 1500; ++i) Frame();
    EXPECT_EQ(robot->work->mode, kSlidingSliding);
    EXPECT_FLOAT_EQ(robot->work->position.x, 10.0f) << "its radius off the wall at x 0";
    EXPECT_FLOAT_EQ(robot->work->position.z, -440.0f + 10.0f);
    EXPECT_FLOAT_EQ(robot->work->position.y, 0.0f);
    EXPECT_FLOAT_EQ(plant->work->position.x, 14.5f);
    EXPECT_FLOAT_EQ(plant->work->position.z, 370.0f + 14.5f);
    EXPECT_EQ(plant->work->rotation.x, 0) << "the plant slides upright";
    EXPECT_EQ(plant->work->rotation.z, 0);
    ResetGravityVector();
    Frame();
    EXPECT_EQ(plant->work->mode, kSlidingStill) << "and stays where it slid";
    // The loop stops on the first frame the robot is still again, because in that mode it patrols
    // and would leave x 300. The limit makes a robot that can't get home fail the test instead of
    // hanging it.
    for (int i = 0; i < 2000 && robot->work->mode != kSlidingStill; ++i) Frame();
    EXPECT_EQ(robot->work->mode, kSlidingStill);
    EXPECT_FLOAT_EQ(robot->work->position.x, 300.0f);
    EXPECT_FLOAT_EQ(robot->work->position.z, -405.0f);
    EXPECT_EQ(robot->work->rotation.y, 0x4000);
    EXPECT_EQ(robot->work->rotation.x, 0);
    EXPECT_FLOAT_EQ(plant->work->position.x, 14.5f);
}

// ---- the cargo hold ----

TEST_F(AeroluneHoldTest, TheHoldsFloorLiesUnderItsTwoBaysOnly) {
    struct Case {
        float x, z, floor;
    };
    for (const Case& c : {Case{-700.0f, 0.0f, -198.0f}, Case{-700.0f, 400.0f, kNoCargoFloor}, Case{400.0f, 900.0f, -100.0f},
                          Case{-300.0f, 0.0f, kNoCargoFloor}, Case{900.0f, 0.0f, kNoCargoFloor}})
        EXPECT_FLOAT_EQ(CargoFloorAt(c.x, c.z), c.floor) << c.x << " " << c.z;
    Vec3 p{-700.0f, -190.0f, 0.0f};
    const Vec3 step{1.0f, -5.0f, 0.0f};
    // The step is applied before the floor is tested: y goes from -190 to -195, and less the
    // radius of 4.35 that is -199.35, under the floor at -198. The piece is then set down at
    // -193.65 with its x step kept.
    EXPECT_EQ(CargoFloorHeight(&p, &step, 4.35f), 1);
    EXPECT_FLOAT_EQ(p.y, -198.0f + 4.35f);
    EXPECT_FLOAT_EQ(p.x, -699.0f);
    Vec3 high{-700.0f, 100.0f, 0.0f};
    EXPECT_EQ(CargoFloorHeight(&high, &step, 4.35f), 0);
    // With no floor reached the position is left alone, at 100 and not at the stepped 95; moving
    // it is up to the caller.
    EXPECT_FLOAT_EQ(high.y, 100.0f);
}

// A hatch opens only when the gravity tips its own way, and the cargo it
// lets go of exists and slides off with the tilt.
TEST_F(AeroluneHoldTest, EachHatchOpensOnlyOnItsOwnTiltAndItsCargoSlidesOff) {
    player_->work->position = {0.0f, 0.0f, 300.0f};
    Task* chamber = Placed(CargoChamberMain, {0.0f, 0.0f, 0.0f}, 0, {}, kTaskWork);
    Frame();
    std::vector<Task*> hatches;
    for (Task* h = chamber->firstChild; h != nullptr; h = h->next) hatches.push_back(h);
    ASSERT_EQ(hatches.size(), 8u);
    for (int i = 0; i < 300; ++i) Frame();
    for (Task* h : hatches) EXPECT_EQ(h->work->mode, kHatchWaiting) << "level gravity opens none";
    EXPECT_TRUE(Cargo().empty());

    SetGravityFromAngles(0, -kLeverTilt); // toward -x
    Frame();
    Frame();
    for (Task* h : hatches) {
        // The mask makes a yaw stored as -0x4000 equal to 0xC000.
        const bool facesMinusX = (h->work->rotation.y & 0xFFFF) == 0xC000;
        EXPECT_EQ(h->work->mode, facesMinusX ? kHatchReleasing : kHatchWaiting);
    }
    std::vector<Task*> cargo = Cargo();
    ASSERT_EQ(cargo.size(), 4u) << "one piece from each hatch facing -x";
    for (Task* c : cargo) EXPECT_LT(c->work->subMode, 8);
    Task* first = cargo[0];
    const float x0 = first->work->position.x;
    Frame();
    EXPECT_LT(first->work->position.x, x0) << "sliding toward -x";
    // The piece may be destroyed during any frame, so the loop asks whether the task is live and
    // doesn't read its work.
    for (int i = 0; i < 400 && IsTaskLive(first); ++i) Frame();
    EXPECT_FALSE(IsTaskLive(first)) << "it blew up 550 from its hatch";

    // Level again, what is left stays put; tipped toward +z, only the
    // hatches facing +z let go, of kind 8.
    ResetGravityVector();
    for (int i = 0; i < 200; ++i) Frame();
    // Pieces left over from the first tilt are still in the list, so they are noted here and
    // skipped when the new ones are counted.
    const std::vector<Task*> before = Cargo();
    SetGravityFromAngles(-kLeverTilt, 0);
    for (int i = 0; i < 70; ++i) Frame();
    int released = 0;
    for (Task* c : Cargo()) {
        if (std::find(before.begin(), before.end(), c) != before.end()) continue;
        ++released;
        EXPECT_EQ(c->work->subMode, 8);
    }
    EXPECT_EQ(released, 4);
}

TEST_F(AeroluneHoldTest, BrakklodFindsOneHatchThatOpensAndClosesEmpty) {
    CurrentCharacter = Character::Brakklod;
    player_->work->position = {0.0f, 0.0f, 300.0f};
    Task* chamber = Placed(CargoChamberMain, {0.0f, 0.0f, 0.0f}, 0, {}, kTaskWork);
    Frame();
    std::vector<Task*> special;
    for (Task* h = chamber->firstChild; h != nullptr; h = h->next)
        if (h->work->spareByteB & kHatchSpecial) special.push_back(h);
    ASSERT_EQ(special.size(), 1u);
    // Tip the gravity the way the special hatch opens.
    const bool facesMinusX = (special[0]->work->rotation.y & 0xFFFF) == 0xC000;
    if (facesMinusX) SetGravityFromAngles(0, -kLeverTilt);
    else SetGravityFromAngles(-kLeverTilt, 0);
    // Stopping on the first releasing frame gives the 61 frames below a fixed starting point.
    for (int i = 0; i < 70 && special[0]->work->mode != kHatchReleasing; ++i) Frame();
    EXPECT_EQ(special[0]->work->mode, kHatchReleasing);
    EXPECT_EQ(CargoOfHatch(special[0]), nullptr) << "it releases nothing";
    for (int i = 0; i < 61; ++i) Frame();
    EXPECT_EQ(special[0]->work->mode, kHatchClosing);
}

// ---- the swinging arm ----

TEST_F(AeroluneHoldTest, TheArmSwingsDownUnderZibexAndItsRideFollowsIt) {
    Task* arm = Placed(HangArmAMain, {0.0f, 500.0f, 0.0f}, 0, {}, kTaskWork);
    player_->work->position = {0.0f, 500.0f, -300.0f};
    Frame();
    // The arm rewrites this path in place, so the same pointer shows the shorter ride once the arm
    // is lowered.
    const PathData* path = HangArmPath(arm);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->pointCount, kHangArmPoints);
    // There are 48 gaps of 6, 288 in all, and point i lies 6i out from the hinge.
    EXPECT_FLOAT_EQ(path->totalLength, 48 * 6.0f);
    for (int i = 0; i < path->pointCount; ++i) {
        const Vec3 p{path->points[i].x, path->points[i].y, path->points[i].z};
        EXPECT_NEAR(p.z, i * 6.0f, 1e-3f) << "level, out from the hinge along +z";
        EXPECT_NEAR(p.y, 500.0f, 1e-3f);
    }
    // Torvy rides it without the arm moving.
    CurrentCharacter = Character::Torvy;
    player_->work->position = {0.0f, 500.0f, 10.0f};
    // Pointing the player's work at the path is what puts him on the ride. Nothing but the
    // character changes between the frames that leave the arm still and the one that lowers it.
    player_->work->workPtrB = const_cast<PathData*>(path);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(arm->work->mode, 0);
    EXPECT_EQ(HangArmLowered, 0);
    CurrentCharacter = Character::Zibex;
    Frame();
    EXPECT_EQ(arm->work->mode, 1);
    EXPECT_EQ(HangArmLowered, 1);
    EXPECT_EQ(path->pointCount, kHangArmLoweredPoints);
    player_->work->position.y = 300.0f; // below the hinge: the ride follows the arm
    int32_t lowest = 0;
    for (int i = 0; i < 3000; ++i) {
        Frame();
        lowest = std::min(lowest, Signed(arm->work->rotation.x));
    }
    EXPECT_LT(lowest, kHangArmRest) << "it swings past its rest";
    // The swing dies down towards the rest angle, so a margin of 64 units, about 0.35 degrees, is
    // allowed.
    EXPECT_NEAR(Signed(arm->work->rotation.x), kHangArmRest, 64) << "and settles there";
    // The ride lies along the drawn arm to its far end.
    const Vec3 end{path->points[path->pointCount - 1].x, path->points[path->pointCount - 1].y,
                   path->points[path->pointCount - 1].z};
    // The arm turns about x, so its far end moves in y and z, and those are compared with the
    // point worked out from the final angle.
    const Vec3 drawn = HangArmPoint(arm, path->pointCount - 1, arm->work->rotation.x);
    EXPECT_NEAR(end.y, drawn.y, 1e-2f);
    EXPECT_NEAR(end.z, drawn.z, 1e-2f);
    EXPECT_EQ(player_->work->subMode, 31) << "a steep ride";
}

} // namespace
