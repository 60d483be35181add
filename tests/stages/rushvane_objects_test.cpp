// The city's objects: the traffic's gaps, zones and emergency stop, the
// object rows, the hanging bell, the sinking slab that carries a standing
// player, and the neon signs' programme.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/task.h"
#include "objects/common/rings.h"
#include "platform/kv/model.h"
#include "objects/path.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/player_slots.h"
#include "aerolune_player.h"
#include "core/math/angles.h"
#include "stage_object_fixture.h"
#include "stages/rushvane/breakables.h"
#include "stages/rushvane/fountain.h"
#include "stages/rushvane/glass_crane.h"
#include "stages/rushvane/helicopters.h"
#include "stages/rushvane/knockables.h"
#include "stages/rushvane/lights_signs.h"
#include "stages/rushvane/loop_elevator.h"
#include "stages/rushvane/missile.h"
#include "stages/rushvane/object_rows.h"
#include "stages/rushvane/platforms.h"
#include "stages/rushvane/street_props.h"
#include "stages/rushvane/swing_gondola.h"
#include "stages/rushvane/stage_data.h"
#include "stages/rushvane/traffic.h"
#include "core/draw/sprites.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_system.h"

namespace {

// Drives the city's objects by calling their functions by hand, one call for a frame, and checks
// mode, position, sounds and child tasks after each step. An object's first call is usually its
// set-up, which may replace its exec, and children set themselves up on a later run of the parent,
// so tests make those calls before they measure. Hits are mostly faked by setting collision flags
// directly. The derived fixtures add a player record, a hitting character and a gondola catch,
// while plain helpers such as gaps and offsets are checked from tables.
class RushvaneObjectTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Rushvane;
        StopAllSounds();
        // An offset of 1000 is far beyond the 17 at which a player still counts as on the road, so
        // cars ignore him until a test moves him onto the loop.
        RushvanePlayerLoopOffset = 1000;
        RushvanePlayerLoopDistance = 0.0f;
    }
    static bool SoundPosted(int32_t sound) {
        // A slot may still name a sound that has run out, so framesLeft is checked too. A posted
        // sound keeps counting until it ends, which is why tests call StopAllSounds before they
        // look for a new one.
        for (const SoundEffectSlot& s : SoundEffectSlots)
            if (s.sound == sound && s.framesLeft != 0) return true;
        return false;
    }
    static int Count(int list, TaskFunc exec) {
        int n = 0;
        // Tasks are told apart by their present exec, so one that has moved on to another function
        // is no longer counted.
        for (Task* t = TaskListHeads[list]; t != nullptr; t = t->next)
            if (t->exec == exec) ++n;
        return n;
    }
    // A car of kind 0 driving at top speed, with no car ahead.
    static Task* Car(float distance, float speed) {
        Task* car = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, NullFunction);
        // The scale vector holds the car's state: x is the distance along the loop, y the speed
        // and z the top speed. The task's own exec does nothing, so the car changes only when a
        // test calls one of the car functions.
        car->work->scale = {distance, speed, kRushvaneCarTopSpeed};
        return car;
    }
};

// ---- traffic ----

TEST_F(RushvaneObjectTest, GapRunsAcrossTheLoopsSeam) {
    // The gap is measured forward from the first distance to the second. From 8000 to 100 it
    // crosses the seam: what is left of the loop after 8000, plus 100, is 212.7256, which puts the
    // loop's length at about 8112.73. Equal distances give 0 and not a whole lap.
    EXPECT_NEAR(RushvaneCarGap(8000.0f, 100.0f), 212.7256f, 1e-3f);
    EXPECT_FLOAT_EQ(RushvaneCarGap(100.0f, 8000.0f), 7900.0f);
    EXPECT_FLOAT_EQ(RushvaneCarGap(500.0f, 500.0f), 0.0f);
}

TEST_F(RushvaneObjectTest, TargetSpeedFromZonesAndTheCarAhead) {
    struct Case {
        int kind;
        float distance, speed, gap, aheadSpeed, target;
    };
    // The distance a car keeps grows with its speed: 4.8 x 95 is 456, plus 55 makes 511 for kind 0
    // and plus 105 makes 561 for kind 2. A gap of 512 is therefore free for the first and too
    // close for the second. When too close behind a slower car, the target is that car's speed
    // less 8 divided by the gap, so 3 - 0.08 = 2.92 at a gap of 100.
    const Case cases[] = {
        {0, 6500.0f, 4.8f, 5000.0f, 4.8f, 3.2f},  // inside a zone
        {0, 6200.0f, 4.8f, 5000.0f, 4.8f, 4.8f},  // a zone's edge is not inside it
        {0, 100.0f, 4.8f, 5000.0f, 4.8f, 2.6f},   // the first zone from 0
        {0, 0.0f, 4.8f, 5000.0f, 4.8f, 4.8f},
        {0, 3000.0f, 4.8f, 100.0f, 3.0f, 3.0f - 8.0f / 100.0f}, // close behind: just under the car ahead
        {0, 3000.0f, 4.8f, 512.0f, 3.0f, 4.8f},  // 4.8 x 95 + 55 = 511: far enough
        {2, 3000.0f, 4.8f, 512.0f, 3.0f, 3.0f - 8.0f / 512.0f}, // kind 2 keeps 105
        {0, 3000.0f, 4.8f, 100.0f, 5.0f, 4.8f},  // a faster car ahead is no reason to slow
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(RushvaneCarTargetSpeed(c.kind, c.distance, c.speed, c.gap, c.aheadSpeed), c.target)
            << c.kind << " at " << c.distance << " gap " << c.gap;
}

TEST_F(RushvaneObjectTest, PlayerJustAheadStopsTheCarWithScreechDipAndOneHorn) {
    Task* car = Car(1000.0f, 4.8f);
    RushvanePlayerLoopOffset = 0;
    // The player is 30 ahead and exactly on the loop, inside the range that triggers the stop. The
    // first call only starts it and takes off 0.288, leaving 4.512 for the loop below.
    RushvanePlayerLoopDistance = 1030.0f;
    UpdateCarSpeed(car);
    ASSERT_TRUE(car->work->mode & kCarEmergencyStop);
    EXPECT_TRUE(SoundPosted(kCarScreechSound));
    EXPECT_FLOAT_EQ(CarSpeed(car->work), 4.8f - 4.8f * 0.06f); // the hardest braking allowed by (0 - v) x 0.06
    StopAllSounds();

    int braking = 0;
    // Braking takes 0.02 off the speed in each call, so 4.512 needs 225.6 steps, which makes 226
    // calls. The limit of 1000 keeps a car that never stops from hanging the test.
    while (CarSpeed(car->work) > 0.0f && braking < 1000) {
        UpdateCarEmergencyStop(car);
        ++braking;
    }
    EXPECT_EQ(braking, static_cast<int>(std::ceil(4.512f / 0.02f)));
    EXPECT_GT(CarNoseDip(car), 0) << "the nose dips while braking";
    // Standing: the horn on standstill frame 20 only, driving again after 50.
    int hornFrame = 0;
    // The count begins at 2 because the braking call that brought the speed to 0 is itself the
    // first standstill frame. Sounds are cleared after the horn, so a second horn would be
    // noticed.
    for (int frame = 2; frame <= 60 && (car->work->mode & kCarEmergencyStop); ++frame) {
        UpdateCarEmergencyStop(car);
        if (SoundPosted(kCarHornSound)) {
            EXPECT_EQ(hornFrame, 0) << "one horn";
            hornFrame = frame;
            StopAllSounds();
        }
    }
    EXPECT_EQ(hornFrame, 20);
    EXPECT_FALSE(car->work->mode & kCarEmergencyStop);
    EXPECT_EQ(CarNoseDip(car), 0);

    // The player still just ahead (the car ran on while braking): it brakes
    // again at once, without a new screech at this speed.
    RushvanePlayerLoopDistance = CarDistance(car->work) + 30.0f;
    UpdateCarSpeed(car);
    EXPECT_FALSE(car->work->mode & kCarEmergencyStop);
    EXPECT_FALSE(SoundPosted(kCarScreechSound));
    EXPECT_FLOAT_EQ(CarSpeed(car->work), 0.0f);
    // Once the player is gone it drives off.
    RushvanePlayerLoopOffset = 1000;
    UpdateCarSpeed(car);
    // From a standstill the first step is 0.048, a hundredth of the way from 0 to the target of
    // 4.8, so the car pulls away gently.
    EXPECT_FLOAT_EQ(CarSpeed(car->work), 0.048f);
}

TEST_F(RushvaneObjectTest, OnlyAPlayerOnTheRoadAndJustAheadStopsACar) {
    struct Case {
        int32_t offset;
        float car, player;
        bool stops;
    };
    // The limits are strict at both ends: a gap of 50 is too far and a gap of 0 does not count as
    // ahead. Across the seam, 8100 to 10 is a gap of about 22.7 and stops the car, while 100 to
    // 8100 is 8000 ahead and does not.
    const Case cases[] = {
        {17, 1000.0f, 1030.0f, true},   {18, 1000.0f, 1030.0f, false}, // 18 from the loop is off the road
        {0, 1000.0f, 1050.0f, false},   {0, 1000.0f, 1000.0f, false},  // 50 ahead, or level with it
        {0, 8100.0f, 10.0f, true},      // just past the seam
        {0, 100.0f, 8100.0f, false},    // far behind across the seam
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.car << " -> " << c.player);
        Task* car = Car(c.car, 4.8f);
        RushvanePlayerLoopOffset = c.offset;
        RushvanePlayerLoopDistance = c.player;
        UpdateCarSpeed(car);
        EXPECT_EQ((car->work->mode & kCarEmergencyStop) != 0, c.stops);
        DestroyTask(car);
    }
}

TEST_F(RushvaneObjectTest, CarsWrapAtTheLoopsLength) {
    // One unit before the end, a step of 4.8 must land at 3.8. The remainder is kept, so a car
    // loses no ground at the seam.
    Task* car = Car(kRushvaneLoopLength - 1.0f, 4.8f);
    UpdateCarSpeed(car);
    EXPECT_NEAR(CarDistance(car->work), 4.8f - 1.0f, 1e-3f);
}

// A car's shove throws player 0 along the car's yaw less an eighth of a
// turn, as an object turned that way points its +x: forward when he faces
// within a quarter turn of that way, else backward with him turned about.
// Four car headings, the player facing with the throw and against it.
TEST_F(RushvaneObjectTest, ACarThrowsThePlayerAlongItsYawLessAnEighthAtFourHeadings) {
    std::unique_ptr<PlayerWork> record;
    // The player's PlayerWork is owned by record, so it must stay alive for as long as the loop
    // pushes the player.
    Task* player = MakeDeckPlayer0(player_, record);
    for (const int32_t carYaw : {0, 0x4000, 0x8000, 0xC000}) {
        for (const bool facingAway : {false, true}) {
            SCOPED_TRACE(testing::Message() << "car yaw " << carYaw << (facingAway ? ", player facing away" : ""));
            // Angles are in units of 65536 to a turn, so 0x2000 is the eighth of a turn taken off
            // the car's yaw.
            const Vec3 way = ObjectYaw(carYaw - 0x2000).XDirection();
            // The player faces the throw's way turned by 0.1 of a turn, or
            // the opposite way turned likewise.
            const Vec3 face = facingAway ? Vec3{-way.x, 0.0f, -way.z} : way;
            // 0x1999 is about a tenth of a turn. That is less than a quarter, so it does not
            // change whether he is thrown forward or backward, but it does show whether his facing
            // is squared to the throw afterwards.
            player->work->rotation.y = PlayerYaw::FromDirection(face.x, face.z).Turned(0x1999).Units();
            player->work->position = {0.0f, 10.0f, 0.0f};
            Task* car = Car(100.0f, 4.8f);
            car->work->rotation.y = carYaw;
            // Sounds are cleared for each push, so the push sound found below must come from this
            // one.
            StopAllSounds();
            PushPlayerFromCar(car, 0);
            const Vec3 v = PlayerMotion(player->motionWork)->velocity;
            const float h = std::sqrt(v.x * v.x + v.z * v.z);
            // The throw has a fixed size, 2.7 across and 2.4 up, whatever the car's heading. He is
            // also lifted by 1, from 10 to 11.
            EXPECT_NEAR(h, 2.7f, 1e-3f);
            EXPECT_NEAR(v.x, 2.7f * way.x, 1e-3f);
            EXPECT_NEAR(v.z, 2.7f * way.z, 1e-3f);
            EXPECT_NEAR(v.y, 2.4f, 1e-3f);
            // He is left facing the way he faced, squared to the throw.
            const Vec3 now = PlayerYaw(player->work->rotation.y).Direction();
            EXPECT_NEAR(now.x, face.x, 1e-3f);
            EXPECT_NEAR(now.z, face.z, 1e-3f);
            EXPECT_FLOAT_EQ(player->work->position.y, 11.0f);
            EXPECT_EQ(record->noControlFrames, 60);
            EXPECT_TRUE(SoundPosted(kCarPushSound));
            DestroyTask(car);
        }
    }
}

// ---- rows ----

TEST_F(RushvaneObjectTest, RowOffsetsAlternateOutFromTheMiddle) {
    const float s = 12.5f;
    const float expected[] = {0.0f, s, -s, 2 * s, -2 * s, 3 * s};
    // Odd members go to the positive side and even ones to the negative, a step further out after
    // each pair. With a spacing of 12.5, members 3 and 4 stand at 25 and -25.
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(ObjectRowOffset(i, s), expected[i]) << i;
}

TEST_F(RushvaneObjectTest, RowMakesItsMembersAndGoesWithThem) {
    // The first parameter counts the members besides the middle one, so 0 gives one member and 4
    // gives five. At a spacing of 10 those five reach from -20 to 20.
    for (float count : {0.0f, 4.0f}) {
        SCOPED_TRACE(count);
        Task* row = CreateTask(kTaskWork, 3, InitGCurb);
        row->work->position = {100.0f, 5.0f, 0.0f};
        row->work->scale = {count, 10.0f, 90.0f};
        player_->work->position = row->work->position;
        // Init is called directly and hands the task over to ObjectRowMain, whose first run makes
        // the members.
        InitGCurb(row);
        ASSERT_EQ(row->exec, ObjectRowMain);
        ObjectRowMain(row);
        std::vector<float> zs;
        for (Task* m = row->firstChild; m != nullptr; m = m->next) {
            EXPECT_EQ(m->exec, RowCurbMain);
            EXPECT_EQ(m->work->rotation.y, 16384) << "members take the yaw of the third parameter";
            EXPECT_FLOAT_EQ(m->work->position.x, 100.0f);
            zs.push_back(m->work->position.z);
        }
        // Members are made outward from the middle, so their order in the child list is not their
        // order along the row. They are sorted before the comparison.
        std::sort(zs.begin(), zs.end());
        if (count == 0.0f) EXPECT_EQ(zs, std::vector<float>{0.0f});
        else EXPECT_EQ(zs, (std::vector<float>{-20.0f, -10.0f, 0.0f, 10.0f, 20.0f}));
        DestroyTask(row);
    }

    // One member leaving takes the whole row two frames later: 1600 away a
    // member is out of its range (1500) while the row is not (1700).
    Task* row = CreateTask(kTaskWork, 3, InitGCurb);
    row->work->scale = {2.0f, 10.0f, 0.0f};
    player_->work->position = row->work->position;
    InitGCurb(row);
    ObjectRowMain(row);
    ObjectRowMain(row);
    EXPECT_NE(row->exec, DestroyTask);
    // The player is moved straight up, so height counts in the range. At 1600 the member leaves
    // but the row stays within its own 1700, which leaves the lost member as the row's reason to
    // go.
    player_->work->position = {0.0f, 1600.0f, 0.0f};
    ObjectRowMain(row);
    EXPECT_EQ(row->work->mode, 3);
    ObjectRowMain(row);
    EXPECT_EQ(row->work->mode, 4);
    ObjectRowMain(row);
    // The row sets DestroyTask as its exec and does not vanish in this call, so the task can still
    // be looked at here.
    EXPECT_EQ(row->exec, DestroyTask);
}

// ---- the hanging bell ----

TEST_F(RushvaneObjectTest, BellGivesFiveToOneRingsThenOnlyDings) {
    Task* bell = CreateTask(kTaskWork, 3, InitBell);
    InitBell(bell);
    ASSERT_EQ(bell->exec, BellExec);
    ASSERT_NE(bell->firstChild, nullptr) << "the clapper";
    ASSERT_NE(bell->work->collision, nullptr);
    int total = 0;
    for (int ring = 0; ring < 7; ++ring) {
        SCOPED_TRACE(ring);
        const int before = Count(2, DroppedRingMain);
        // The hit flag stands in for a collision pass. A strike, a held contact and a release each
        // need their own BellExec, because the bell is re-armed only by a run that sees no
        // contact.
        bell->work->collision->flags |= kCollisionHit;
        BellExec(bell);
        const int given = Count(2, DroppedRingMain) - before;
        // The gifts run 5, 4, 3, 2, 1, 0, 0, which makes the total of 15 checked below. Only the
        // increase since before is counted, as dropped rings from earlier strikes are still in the
        // list.
        EXPECT_EQ(given, ring < 5 ? 5 - ring : 0);
        total += given;
        EXPECT_TRUE(bell->work->flags & kBellRung);
        // Held against the bell it does not ring again.
        bell->work->collision->flags |= kCollisionHit;
        BellExec(bell);
        EXPECT_EQ(Count(2, DroppedRingMain) - before, given);
        // Nothing touching: re-armed.
        bell->work->collision->flags &= static_cast<uint16_t>(~kCollisionHit);
        BellExec(bell);
        EXPECT_FALSE(bell->work->flags & kBellRung);
    }
    EXPECT_EQ(total, 15);
}

// ---- the sinking slab ----

TEST_F(RushvaneObjectTest, SlabSinksUnderAStandingPlayerAndCarriesHim) {
    Task* slab = CreateTask(kTaskWork | kTaskExtWork, 3, Stp4sMain);
    slab->work->position = {0.0f, 100.0f, 0.0f};
    // The slab's scale.x is its sink speed. A negative one must work like its positive, and set-up
    // stores it without the sign.
    slab->work->scale.x = -0.5f; // the sign is dropped
    Stp4sMain(slab);
    ASSERT_EQ(slab->work->mode, kSlabSinking);
    ASSERT_NE(slab->work->collision, nullptr);
    EXPECT_FLOAT_EQ(slab->work->scale.x, 0.5f);

    PlayerWork pw{};
    pw.physics[PhysParam::Gravity] = 0.08f;
    PlayerWorks[0] = &pw;
    player_->work->flags = kWorkOnGround;
    CollisionInfo standing{};
    standing.kind = 0;
    standing.owner = player_;
    // Both the hit flag and the record of who touched it are needed. The slab sinks by the gravity
    // of the player it finds through lastOther.
    auto standOn = [&] {
        slab->work->collision->flags |= kCollisionHit;
        slab->work->collision->lastOther = &standing;
    };

    // The step down is gravity times the sink speed, which then shrinks by 5 percent. The first
    // frame moves 0.08 x 0.5 = 0.04 to 99.96 and leaves 0.475, so the second moves 0.038.
    float sink = 0.5f, y = 100.0f;
    for (int frame = 0; frame < 3; ++frame) {
        standOn();
        Stp4sMain(slab);
        const float dy = -(0.08f * sink);
        y += dy;
        sink *= 0.95f;
        EXPECT_FLOAT_EQ(slab->work->position.y, y) << frame;
        for (const PlayerCarryRecord& r : slab->extWork->Carries()) {
            EXPECT_FLOAT_EQ(r.displacement.y, dy) << "a standing player goes down with it";
            EXPECT_EQ(r.displacement.x, 0.0f);
        }
    }
    EXPECT_FLOAT_EQ(slab->work->scale.x, sink) << "5 percent slower each frame stood on";

    // A heavier character sinks it faster.
    pw.physics[PhysParam::Gravity] = 0.16f;
    const float before = slab->work->position.y;
    standOn();
    Stp4sMain(slab);
    EXPECT_FLOAT_EQ(slab->work->position.y, before - 0.16f * sink);
    sink *= 0.95f;

    // Left alone it rises 0.1 a frame, and only back at rest gets its sink speed back.
    slab->work->collision->flags &= static_cast<uint16_t>(~kCollisionHit);
    int frames = 0;
    // After four frames stood on, the slab is about 0.18 below its rest height, so two steps of
    // 0.1 bring it back. The sink speed stays worn during the climb and is restored by the run
    // after it, and no rider is carried upward.
    while (slab->work->position.y < 100.0f && frames < 100) {
        Stp4sMain(slab);
        EXPECT_EQ(slab->extWork->Carry(0).displacement.y, 0.0f);
        EXPECT_FLOAT_EQ(slab->work->scale.x, sink);
        ++frames;
    }
    EXPECT_GT(frames, 1);
    Stp4sMain(slab);
    EXPECT_FLOAT_EQ(slab->work->scale.x, 0.5f);
    // The slot points at a local record and must be emptied before the test returns.
    PlayerWorks[0] = nullptr;
}

TEST_F(RushvaneObjectTest, SlabWithoutSinkSpeedIsFixedGround) {
    Task* slab = CreateTask(kTaskWork | kTaskExtWork, 3, Stp4sMain);
    slab->work->position = {0.0f, 50.0f, 0.0f};
    // With no sink speed in scale.x, the slab picks its fixed mode in set-up. It then has no
    // collision record to notice a player with, so later runs neither move it nor carry him.
    Stp4sMain(slab);
    EXPECT_EQ(slab->work->mode, kSlabFixed);
    EXPECT_EQ(slab->work->collision, nullptr) << "no collision record";
    Stp4sMain(slab);
    EXPECT_EQ(slab->work->position.y, 50.0f);
    EXPECT_EQ(slab->extWork->Carry(0).displacement.y, 0.0f);
}

TEST_F(RushvaneObjectTest, StepShuttlesAndTurnsBeyondItsRange) {
    // Up and down, range 10, rate 2 (third parameter 1).
    Task* step = CreateTask(kTaskWork | kTaskExtWork | kTaskSmallWork, 3, FlystMain);
    step->work->position = {0.0f, 0.0f, 0.0f};
    step->work->scale = {11.0f, 10.0f, 1.0f};
    FlystMain(step);
    ASSERT_EQ(step->work->mode, kStepMoving);
    EXPECT_EQ(step->work->subMode, 4);
    float top = 0.0f;
    // At 2 a frame the step is at 10 after five moves. That is not yet beyond the range, so it
    // makes a sixth move to 12 and turns there. The carry record keeps a size of 2 throughout, so
    // a rider turns together with the step.
    for (int frame = 0; frame < 30; ++frame) {
        const float y = step->work->position.y;
        FlystMain(step);
        top = std::max(top, step->work->position.y);
        if (frame < 6) EXPECT_FLOAT_EQ(step->work->position.y - y, 2.0f) << "rising at the rate";
        EXPECT_FLOAT_EQ(std::fabs(step->extWork->Carry(1).displacement.y), 2.0f) << "the move a rider is given";
    }
    EXPECT_FLOAT_EQ(top, 12.0f) << "one step of overshoot past the range";

    // Third parameter -1: rate 0, fixed.
    Task* still = CreateTask(kTaskWork | kTaskExtWork | kTaskSmallWork, 3, FlystMain);
    still->work->scale = {0.0f, 10.0f, -1.0f};
    FlystMain(still);
    EXPECT_EQ(still->work->mode, kStepFixed);
}

// ---- neon ----

TEST_F(RushvaneObjectTest, NeonProgrammeSetsThePanelsTextures) {
    struct Case {
        int kind;
        uint16_t n;
        uint32_t m[kNeonMaterials];
        uint16_t next;
    };
    constexpr uint32_t k = 99; // left alone
    // Each row gives the kind, the counter, the five textures afterwards and the counter handed
    // back. Kind 0 sets m1 to m4, kind 1 m0 and m2, kind 2 m0 and m3, and kind 3 m1 and m2, while
    // the rest keep their 99. Kind 0 writes nothing at 0 and 120, and at 241 the counter goes back
    // to 0.
    const Case cases[] = {
        {0, 0, {k, k, k, k, k}, 0},     {0, 120, {k, k, k, k, k}, 120}, {0, 1, {k, 6, 6, 5, 4}, 1},
        {0, 60, {k, 1, 1, 5, 4}, 60},   {0, 121, {k, 1, 1, 3, 2}, 121}, {0, 181, {k, 6, 6, 3, 2}, 181},
        {0, 241, {k, 6, 6, 3, 2}, 0},   {1, 59, {3, k, 4, k, k}, 59},   {1, 200, {3, k, 2, k, k}, 200},
        {1, 180, {1, k, 2, k, k}, 180}, {2, 10, {4, k, k, 3, k}, 10},   {2, 130, {2, k, k, 5, k}, 130},
        {3, 61, {k, 1, 5, k, k}, 61},   {3, 240, {k, 4, 2, k, k}, 240},
    };
    for (const Case& c : cases) {
        uint32_t m[kNeonMaterials] = {k, k, k, k, k};
        EXPECT_EQ(SetNeonProgramme(c.kind, c.n, m), c.next) << c.kind << " n " << c.n;
        for (int i = 0; i < kNeonMaterials; ++i) EXPECT_EQ(m[i], c.m[i]) << c.kind << " n " << c.n << " m" << i;
    }
}

TEST_F(RushvaneObjectTest, NeonSignRunsTheProgrammeOnItsSharedModel) {
    ModelMaterial materials[7]{};
    for (ModelMaterial& m : materials) m.texture = 42;
    Model model{};
    model.materials = materials;
    model.materialCount = 7;
    ObjectNode sign{};
    sign.model = &model;
    // The sign works on a model shared through RushvaneLights and not on a copy, so the local
    // materials show what it wrote. The pointer is cleared at the end because the node is local.
    RushvaneLights.neon[0] = &sign;
    LogicPassesLeft = 1; // not drawn
    Task* neon = CreateTask(kTaskWork, 3, InitNeon1);
    InitNeon1(neon);
    ASSERT_EQ(neon->exec, NeonExec);
    NeonExec(neon);
    EXPECT_EQ(materials[1].texture, 42u) << "the first frame changes nothing";
    NeonExec(neon);
    EXPECT_EQ(materials[1].texture, 6u);
    EXPECT_EQ(materials[3].texture, 5u);
    EXPECT_EQ(materials[5].texture, 42u) << "only m0-m4 take part";
    // Together with the two runs above, these 240 take the counter from 0 through 241. The last
    // one resets it to 0 and then steps it to 1, so the empty frame 0 is met only at the very
    // start.
    for (int i = 2; i < 242; ++i) NeonExec(neon);
    EXPECT_EQ(neon->work->spareWord, 1) << "the programme runs 1 to 241";
    RushvaneLights.neon[0] = nullptr;
}

} // namespace

// ---- knockable props ----

namespace {

// Gives player 0 a record whose localSpeed the kicked objects read, and ground flags that make him
// a runner and not someone in the air. The slot in PlayerWorks points into the fixture, so it is
// emptied before the fixture goes.
class RushvaneKnockTest : public RushvaneObjectTest {
protected:
    void SetUp() override {
        RushvaneObjectTest::SetUp();
        PlayerWorks[0] = &pw_;
        player_->work->flags = kPlayerGroundAny;
    }
    void TearDown() override {
        PlayerWorks[0] = nullptr;
        RushvaneObjectTest::TearDown();
    }
    PlayerWork pw_{};
};

TEST_F(RushvaneKnockTest, ConeKickedAwayByTheRunnersSpeedOnceAtRest) {
    Task* cone = CreateTask(kTaskWork, 3, InitCone1);
    cone->work->position = {10.0f, 0.0f, 0.0f};
    InitCone1(cone);
    ASSERT_EQ(cone->exec, ConeExec);
    // The kick is taken from the runner's forward speed: a speed of 2 gives a slide of 3 and a
    // rise of about 1.33. They are stored in scale.x and scale.y and first applied by the next
    // run.
    pw_.localSpeed.x = 2.0f;
    cone->work->collision->flags |= kCollisionHit;
    ConeExec(cone);
    EXPECT_FLOAT_EQ(cone->work->scale.x, 3.0f);
    EXPECT_FLOAT_EQ(cone->work->scale.y, 1.3333334f);
    EXPECT_TRUE(SoundPosted(kConeSound));
    EXPECT_EQ(cone->work->position.x, 10.0f) << "it does not move on the kick's frame";

    // Sliding: away from the player (+x), rising by v, and deaf to new hits.
    pw_.localSpeed.x = 6.0f;
    cone->work->collision->flags |= kCollisionHit;
    ConeExec(cone);
    EXPECT_NEAR(cone->work->position.x, 13.0f, 1e-3f);
    EXPECT_NEAR(cone->work->position.z, 0.0f, 1e-3f);
    EXPECT_NEAR(cone->work->position.y, 1.3333334f, 1e-4f);
    EXPECT_FLOAT_EQ(cone->work->scale.x, 3.0f);
}

TEST_F(RushvaneKnockTest, ConeTouchedFromTheAirOnlySounds) {
    Task* cone = CreateTask(kTaskWork, 3, InitCone2);
    InitCone2(cone);
    // With the ground flags cleared, the same touch at speed 5 leaves both the slide and the rise
    // at 0.
    player_->work->flags = 0;
    pw_.localSpeed.x = 5.0f;
    cone->work->collision->flags |= kCollisionHit;
    ConeExec(cone);
    EXPECT_TRUE(SoundPosted(kConeSound));
    EXPECT_EQ(cone->work->scale.x, 0.0f);
    EXPECT_EQ(cone->work->scale.y, 0.0f);
}

TEST_F(RushvaneKnockTest, BucketAlwaysBreaksIntoTwoPieces) {
    Task* bucket = CreateTask(kTaskWork, 3, BucketMain);
    BucketMain(bucket);
    ASSERT_NE(bucket->work->collision, nullptr);
    pw_.localSpeed.x = 0.0f; // even a standing player breaks it
    bucket->work->collision->flags |= kCollisionHit;
    BucketMain(bucket);
    EXPECT_EQ(bucket->work->mode, 3);
    // The broken bucket has nothing left to do itself. It stays only as the parent that keeps its
    // pieces running.
    EXPECT_EQ(bucket->exec, RunChildTasks);
    int pieces = 0;
    for (Task* p = bucket->firstChild; p != nullptr; p = p->next) {
        ++pieces;
        EXPECT_FLOAT_EQ(p->work->scale.x, 1.0f);
        EXPECT_FLOAT_EQ(p->work->scale.z, 1.5f);
        // A piece spends its first run on set-up, so its turn is measured over the second. Its
        // scale.y tells the two apart, 0 for piece 0, and for the other 2 degrees come to 364
        // units.
        BucketPieceExec(p); // start
        const int32_t before = p->work->rotation.x;
        BucketPieceExec(p);
        if (p->work->scale.y == 0.0f) EXPECT_EQ(p->work->rotation.x, 16748) << "piece 0 lies down at once";
        else EXPECT_EQ(p->work->rotation.x - before, static_cast<int32_t>(2.0f * 65536.0f / 360.0f)) << "piece 1 turns 2 degrees";
    }
    EXPECT_EQ(pieces, 2);
}

} // namespace

// ---- the tank ----

namespace {

// Adds faked hits for objects that check which character struck them. HitBy sets all that such a
// check reads: the damage bit on the work, the hit flag on the collision record and the hitter
// found through lastOther. These bits stay set until Clear is called, so a test can keep a hit
// going over several frames.
class RushvaneTankTest : public RushvaneObjectTest {
protected:
    // A hit on the tank this frame by a player of this character.
    void HitBy(Task* tank, uint32_t character) {
        // The character number sits above the low byte of objectWord, which is why it is shifted
        // by 8.
        player_->work->objectWord = character << 8;
        hitter_.kind = 0;
        hitter_.owner = player_;
        tank->work->flags |= 0x0004;
        tank->work->collision->flags |= kCollisionHit;
        tank->work->collision->lastOther = &hitter_;
    }
    static void Clear(Task* tank) {
        tank->work->flags &= static_cast<uint16_t>(~0x0004);
        tank->work->collision->flags &= static_cast<uint16_t>(~kCollisionHit);
    }
    static int Children(Task* t, TaskFunc exec) {
        int n = 0;
        for (Task* c = t->firstChild; c != nullptr; c = c->next)
            if (c->exec == exec) ++n;
        return n;
    }
    CollisionInfo hitter_{};
};

TEST_F(RushvaneTankTest, ThreeOfBrakklodsHitsBlowItApartAndOthersDoNothing) {
    Task* tank = CreateTask(kTaskWork, 3, TankMain);
    tank->work->position = {0.0f, 0.0f, 30.0f};
    tank->work->scale.x = 20.0f; // exactly 20: kind C, with its small part
    TankMain(tank);
    ASSERT_EQ(tank->work->mode, kTankStanding);
    EXPECT_EQ(tank->work->spareByteB, kTankKindC);
    EXPECT_EQ(Children(tank, TankSmallPartExec), 1);
    EXPECT_EQ(Children(tank, TankPanelExec), 1);

    // The bits of this refused hit are still set when the loop starts. The first strike by
    // Brakklod then changes only whose hit it is.
    HitBy(tank, Character::Zibex);
    TankMain(tank);
    EXPECT_EQ(tank->work->mode, kTankStanding) << "only Brakklod's hits count";

    for (int hit = 1; hit <= 3; ++hit) {
        SCOPED_TRACE(hit);
        HitBy(tank, Character::Brakklod);
        TankMain(tank);
        ASSERT_EQ(tank->work->mode, kTankShake);
        EXPECT_TRUE(tank->work->spareByteB & kTankShaking);
        // A hit during the shake is not counted; the shake lasts 9 frames.
        for (int frame = 0; frame < 9; ++frame) TankMain(tank);
        Clear(tank);
        EXPECT_FALSE(tank->work->spareByteB & kTankShaking);
        // The three hits end differently: the first goes on to the dent, the second back to
        // standing with a flag to remember it, and the third to the remains.
        if (hit == 1) {
            EXPECT_EQ(tank->work->mode, kTankDent);
            // The dent run throws off its four pieces, and the panel needs one more run because it
            // looks at the tank's state in its own turn.
            TankMain(tank);
            EXPECT_EQ(Children(tank, TankDentPieceExec), 4);
            TankMain(tank); // the panel goes once the tank is dented
            EXPECT_EQ(Children(tank, TankPanelExec), 0);
        } else if (hit == 2) {
            EXPECT_EQ(tank->work->mode, kTankStanding);
            EXPECT_TRUE(tank->work->spareByteB & kTankSecondHit);
        } else {
            EXPECT_EQ(tank->work->mode, kTankGone);
            EXPECT_TRUE(tank->work->spareByteB & kTankDestroyed);
            ASSERT_NE(tank->work->collision, nullptr);
            EXPECT_EQ(tank->work->collision->entryCount, 1) << "only the low remains collide";
        }
    }
}

// Every shaking frame lights a spark halfway between the tank and player 0,
// raised by 5, wherever the two stand.
TEST_F(RushvaneTankTest, TheShakeSparksHalfwayBetweenTheTankAndThePlayer) {
    // The pool and the stage's groups have to exist before the shake starts, as the spark is
    // looked up below in the group that they create.
    InitSpritePool(SpritePool, kSpritePoolSize);
    CreateStageSpriteGroups();
    const struct {
        Vec3 tank, player;
    } cases[] = {{{0.0f, 0.0f, 30.0f}, {0.0f, 0.0f, 10.0f}}, {{100.0f, 20.0f, -40.0f}, {120.0f, 24.0f, -60.0f}}};
    for (const auto& c : cases) {
        Task* tank = CreateTask(kTaskWork, 3, TankMain);
        tank->work->position = c.tank;
        tank->work->scale.x = 20.0f;
        TankMain(tank);
        player_->work->position = c.player;
        HitBy(tank, Character::Brakklod);
        TankMain(tank);
        ASSERT_EQ(tank->work->mode, kTankShake);
        // The run that took the hit only switched to the shake, so it takes this further one to
        // light a spark.
        TankMain(tank); // a shaking frame
        SpriteGroup* g = SpriteFxGroupEntries[kFxRiseJ].group;
        ASSERT_NE(g, nullptr);
        ASSERT_NE(g->nodes, nullptr);
        // The group's first node is taken as the newest spark. For the second pair it must lie at
        // (110, 27, -50): halfway between 20 and 24 is 22, and 5 more makes 27.
        const Vec3 p = g->nodes->position;
        EXPECT_FLOAT_EQ(p.x, (c.tank.x + c.player.x) * 0.5f);
        EXPECT_FLOAT_EQ(p.y, (c.tank.y + c.player.y) * 0.5f + 5.0f);
        EXPECT_FLOAT_EQ(p.z, (c.tank.z + c.player.z) * 0.5f);
        FreeTask(tank);
    }
    ResetSpritePool();
}

// Brakklod's strike shapes reach the standing tank and the signboard
// through the check pass. Their entries carry the flags byte 0xE0 as the
// damage byte: defence 0, so a strike of attack level 1 or 3 damages them
// and one of level 0 does not; as attackers the byte names kinds but at
// level 0, so they never damage Brakklod. Their class is 0, what the hit
// queries by class select.
TEST_F(RushvaneTankTest, OnlyAStrikeWithAnAttackLevelDamagesTheTankAndTheSignThroughTheCheckPass) {
    const struct {
        const char* name;
        TaskFunc main;
        float parameter;
        Vec3 strikeAt; // a point inside its shapes once it stands
        int8_t standing, struck;
    } targets[] = {
        {"tank", TankMain, 5.0f, {0.0f, 9.0f, 28.0f}, kTankStanding, kTankShake},
        {"sign", SignBoardMain, 5.0f, {0.0f, 15.0f, 26.0f}, kSignStanding, kSignShaking},
    };
    const struct {
        uint8_t damage;
        bool dents;
    } strikes[] = {{0xEB, true}, {0xE9, true}, {0xE0, false}};
    for (const auto& target : targets) {
        for (const auto& strike : strikes) {
            SCOPED_TRACE(std::string(target.name) + " " + std::to_string(strike.damage));
            ResetCollisionLists(); // records an earlier test registered are gone
            Task* object = CreateTask(kTaskWork, 3, target.main);
            object->work->position = {0.0f, 0.0f, 30.0f};
            object->work->scale.x = target.parameter;
            target.main(object);
            ASSERT_EQ(object->work->mode, target.standing);
            // The order matters here: the first run builds the shapes, this one registers them,
            // then the strike is registered and the pass compares the two. Without this run the
            // strike would find nothing to touch.
            target.main(object); // standing: registers its shapes for the pass
            Task* brakklod = CreateTask(kTaskWork, 3, NullFunction);
            brakklod->work->objectWord = uint32_t{Character::Brakklod} << 8;
            brakklod->work->position = {0.0f, 9.0f, 22.0f};
            // A strike sphere of his, placed in the world inside the target.
            const CollisionEntry hand = {0, kShapeSphere, 0x72, strike.damage, 0x420, target.strikeAt, 4.5f, 0, 0, 0,
                                         {0, 0, 0}};
            ASSERT_EQ(InitCollision(brakklod, &hand, 1, 0), 1u);
            RegisterCollision(brakklod->work);
            RunCollisionChecks();
            // Contact and damage are separate results. Even the level 0 strike must find the
            // object by class, although the object's damage bit stays clear.
            EXPECT_EQ(GetHitWorkByClass(brakklod->work, 0), object->work) << "its entries are of class 0";
            EXPECT_EQ((object->work->flags & 0x0004) != 0, strike.dents);
            EXPECT_EQ(brakklod->work->flags & 0x0004, 0) << "it damages nothing";
            // The pass only leaves flags behind. It is the target's next run that reads them and
            // starts to shake.
            target.main(object);
            EXPECT_EQ(object->work->mode, strike.dents ? target.struck : target.standing);
            ResetCollisionLists(); // as the next pass would, before the tasks go
            FreeTask(brakklod);
            FreeTask(object);
        }
    }
}

TEST_F(RushvaneTankTest, DentFacesTheNearestSixthOfATurn) {
    struct Case {
        uint16_t d;
        int32_t step;
    };
    // A sixth of a turn is about 10922.7 units, so the halfway point to the first step is about
    // 5461.3: 5461 still gives 0 and 5462 gives 10922. From 60075 on the nearest step is the full
    // turn, which comes out as 0 again.
    const Case cases[] = {{0, 0},          {5461, 0},     {5462, 10922}, {16384, 10922}, {16385, 21845},
                          {27307, 32768}, {38230, 43690}, {49153, 54613}, {60074, 54613}, {60075, 0}};
    for (const Case& c : cases) EXPECT_EQ(DentStep(c.d), c.step) << c.d;
    // One factor for each of the nine shaking frames: it swells to the middle, falls off again and
    // ends at 0, so the object comes to rest where it stood.
    const float factors[] = {0.1f, 0.2f, 0.2f, 0.25f, 0.25f, 0.2f, 0.2f, 0.1f, 0.0f};
    for (uint8_t n = 0; n < 9; ++n) EXPECT_FLOAT_EQ(ShakeFactor(n), factors[n]) << int{n};
}

} // namespace

// ---- glass and crane ----

namespace {

TEST_F(RushvaneObjectTest, PaneCracksOnTheSixthFrameOfContactInARow) {
    Task* pane = CreateTask(kTaskWork, 3, GlassMain);
    GlassMain(pane);
    ASSERT_EQ(pane->exec, GlassExec);
    // One call is one frame with or without contact. The flag must be cleared as well as set,
    // since nothing else here resets it.
    auto touch = [&](bool contact) {
        if (contact) pane->work->collision->flags |= kCollisionHit;
        else pane->work->collision->flags &= static_cast<uint16_t>(~kCollisionHit);
        GlassExec(pane);
    };
    // Five frames of contact, a gap and five more make ten in all without a crack, so only an
    // unbroken run of six counts.
    for (int i = 0; i < 5; ++i) touch(true);
    touch(false);
    EXPECT_EQ(pane->work->spareWord, 0) << "a frame without contact starts again";
    for (int i = 0; i < 5; ++i) touch(true);
    EXPECT_EQ(pane->exec, GlassExec);
    StopAllSounds();
    touch(true);
    EXPECT_EQ(pane->exec, GlassBreaking);
    EXPECT_EQ(pane->work->spareByteB, kGlassCracked);
    EXPECT_TRUE(SoundPosted(kGlassCrackSound));

    // Cracked: the shards hang while the pane still carries the player, then it goes.
    GlassBreaking(pane);
    EXPECT_EQ(Count(3, GlassShardWait), kGlassShards);
    // One breaking call is already made above, so these bring the number to 60. The pane still has
    // its collision then, and the 61st call ends the cracking.
    for (int f = 2; f <= 60 && pane->exec == GlassBreaking; ++f) GlassBreaking(pane);
    EXPECT_EQ(pane->exec, GlassBreaking) << "still there after 60 frames of cracking";
    EXPECT_NE(pane->work->collision, nullptr);
    GlassBreaking(pane);
    EXPECT_NE(pane->exec, GlassBreaking);
}

TEST_F(RushvaneObjectTest, StruckPaneShattersAtOnceByItsFacing) {
    struct Case {
        int32_t rotationZ;
        uint16_t bit;
        bool struck;
    };
    // Which bit shatters the pane depends on how it is turned: 0x0020 for an upright one, 0x0010
    // for one turned by a quarter about z. The other bit must leave it whole.
    const Case cases[] = {{0, 0x0020, true}, {0, 0x0010, false}, {0x4000, 0x0010, true}, {0x4000, 0x0020, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotationZ << " " << c.bit);
        Task* pane = CreateTask(kTaskWork, 3, GlassMain);
        pane->work->rotation.z = c.rotationZ;
        GlassMain(pane);
        pane->work->flags |= c.bit;
        GlassExec(pane);
        // Both conditions are checked because long contact also leads to GlassBreaking. Only
        // kGlassStruck tells a blow from a crack.
        EXPECT_EQ(pane->exec == GlassBreaking && pane->work->spareByteB == kGlassStruck, c.struck);
        DestroyTask(pane);
    }
}

TEST_F(RushvaneObjectTest, CraneArmCarriesUpWaitsAndReturns) {
    Task* crane = CreateTask(kTaskWork, 3, CraneMain);
    crane->work->position = {0.0f, 0.0f, 0.0f};
    crane->work->rotation.y = 0; // the arm runs along +z
    CraneMain(crane);
    Task* arm = crane->firstChild;
    ASSERT_NE(arm, nullptr);
    // The arm is a child made in the crane's first run. It needs this second one before its mode
    // and position can be used.
    CraneMain(crane); // the arm's set-up
    ASSERT_EQ(arm->work->mode, kArmDown);

    TaskWork* p = player_->work;
    p->flags = 0x0001;
    // Nothing in this test applies the arm's carry to the player, so he is put back 20 above the
    // moving arm before each run. Left where he was, he would soon not count as standing on it.
    auto stand = [&] { p->position = {arm->work->position.x, arm->work->position.y + 20.0f, arm->work->position.z}; };
    stand();
    CraneMain(crane);
    EXPECT_EQ(arm->work->mode, kArmRising);
    int frames = 0;
    while (arm->work->mode == kArmRising && frames < 1000) {
        stand();
        CraneMain(crane);
        ++frames;
        // The run that reaches the top already clears the carry, so the rise of 0.25 is expected
        // only while the arm is still rising after the call.
        if (arm->work->mode == kArmRising)
            EXPECT_FLOAT_EQ(arm->extWork->Carry(0).displacement.y, 0.25f) << "a standing player goes up with it";
    }
    EXPECT_EQ(arm->work->mode, kArmUp);
    // The arm stops on the first step beyond 100, which is 401 steps of 0.25. The same 401 steps
    // at 1.225 across come to about 491.
    EXPECT_NEAR(arm->work->position.y, 100.25f, 1e-2f);
    EXPECT_NEAR(arm->work->position.z, 100.25f / 0.25f * 1.225f, 0.5f) << "about 490 across";
    EXPECT_EQ(arm->extWork->Carry(0).displacement.y, 0.0f);

    // At the top: 122 frames stood on, off in between not reset.
    for (int i = 0; i < 60; ++i) {
        stand();
        CraneMain(crane);
    }
    // He is lifted off for 30 frames in the middle of the wait. The count pauses at 60 and goes on
    // from there, so 61 more make 121 and the next frame stood on starts the return.
    p->position.y += 100.0f;
    for (int i = 0; i < 30; ++i) CraneMain(crane);
    EXPECT_EQ(arm->work->mode, kArmUp);
    for (int i = 0; i < 61; ++i) {
        stand();
        CraneMain(crane);
    }
    EXPECT_EQ(arm->work->mode, kArmUp);
    stand();
    CraneMain(crane);
    EXPECT_EQ(arm->work->mode, kArmReturning);
    frames = 0;
    while (arm->work->mode == kArmReturning && frames < 1000) {
        stand();
        CraneMain(crane);
        ++frames;
    }
    EXPECT_EQ(arm->work->mode, kArmBack);
    EXPECT_LE(arm->work->position.y, 0.0f);
    // The arm passes through kArmBack for one run before it is ready again. With the player still
    // aboard, this call only re-arms it and does not start another rise.
    stand();
    CraneMain(crane);
    EXPECT_EQ(arm->work->mode, kArmDown);
}

} // namespace

// ---- loop elevator ----

namespace {

TEST_F(RushvaneObjectTest, ElevatorCarsRunTheLoopAndCarryTheirRiders) {
    // The sign of scale.x picks the way round. Zero counts as normal, so the checks below use
    // direction >= 0.
    for (float direction : {0.0f, -1.0f}) {
        SCOPED_TRACE(direction);
        Task* ev = CreateTask(kTaskWork, 3, EvMain);
        ev->work->position = {0.0f, 200.0f, 0.0f};
        ev->work->scale.x = direction;
        player_->work->position = ev->work->position;
        EvMain(ev);
        int cars = 0;
        for (Task* c = ev->firstChild; c != nullptr; c = c->next) ++cars;
        ASSERT_EQ(cars, kElevatorCars);
        EvMain(ev); // the cars' set-up
        // Follow the car that starts at (70, 0) going up (normally) or down.
        Task* car = nullptr;
        // The car is found by its exact starting place, which works because set-up has not moved
        // it yet.
        for (Task* c = ev->firstChild; c != nullptr; c = c->next)
            if (c->work->position.x == 70.0f && c->work->position.y == 200.0f) car = c;
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->work->mode, direction >= 0.0f ? kEvCarNormal : kEvCarReverse);
        const Vec3 start = car->work->position;
        std::vector<uint8_t> phases{car->work->subMode};
        float top = start.y, left = start.x;
        // A lap of 720 in 1029 frames is about 0.7 a frame. The car therefore ends close to its
        // start, having passed all four phases and entered the first one again.
        for (int frame = 0; frame < 1029; ++frame) {
            const Vec3 before = car->work->position;
            EvMain(ev);
            const Vec3& now = car->work->position;
            const Vec3& moved = car->extWork->Carry(0).displacement;
            // The carry record must match the car's real move in every frame, the corners
            // included. Otherwise a rider would drift off the floor.
            EXPECT_NEAR(now.x - before.x, moved.x, 1e-4f);
            EXPECT_NEAR(now.y - before.y, moved.y, 1e-4f);
            if (car->work->subMode != phases.back()) phases.push_back(car->work->subMode);
            // The extreme height is the highest point for a normal car and the lowest for a
            // reversed one. The distance from 200 is therefore compared without its sign.
            top = direction >= 0.0f ? std::max(top, now.y) : std::min(top, now.y);
            left = std::min(left, now.x);
        }
        const std::vector<uint8_t> normal{0, 1, 2, 3, 0};
        // The reverse car at (70, 0) starts in phase 0 (down): 0, 3, 2, 1, 0.
        const std::vector<uint8_t> reversed{0, 3, 2, 1, 0};
        EXPECT_EQ(phases, direction >= 0.0f ? normal : reversed);
        EXPECT_NEAR(std::fabs(top - 200.0f), 110.0f, 1.0f);
        EXPECT_NEAR(left, -70.0f, 1.0f);
        // A lap of 720 brings it back, less up to a step of overshoot at each corner.
        EXPECT_NEAR(car->work->position.x, start.x, 4 * kElevatorStep + kElevatorStep);
        EXPECT_NEAR(car->work->position.y, start.y, 4 * kElevatorStep + kElevatorStep);
        // The counter moves by 256 a frame and wraps at 16 bits: 256 x 1029 is 263424, which
        // leaves 1280, and the reversed car ends at 64256.
        EXPECT_EQ(car->work->spareWord, static_cast<uint16_t>((direction >= 0.0f ? 256 : -256) * 1029));
        DestroyTask(ev);
    }
}

} // namespace

// ---- helicopters ----

namespace {

TEST_F(RushvaneObjectTest, PlacedHelicoptersSweepOrFollowOnlyNearTheCamera) {
    Task* a = CreateTask(kTaskWork, 3, InitHeliA);
    InitHeliA(a);
    ASSERT_EQ(a->exec, HeliExec);
    CameraData.position = {0.0f, 0.0f, 1000.0f}; // exactly 1000 away: nothing
    HeliExec(a);
    EXPECT_EQ(a->work->workWordA, 2048u);
    EXPECT_EQ(a->work->scale.z, 0.0f);
    CameraData.position = {0.0f, 0.0f, 999.0f};
    int frames = 0;
    while (a->work->subMode == kLightSweepUp && frames < 100) {
        HeliExec(a);
        ++frames;
    }
    // The tilt has 4096 units to cover and 4096 / 384 is about 10.7, so the eleventh step passes
    // the limit and turns the sweep round.
    EXPECT_EQ(frames, 11) << "from tilt 2048 by 384 to 6144";
    EXPECT_EQ(a->work->subMode, kLightSweepDown);

    // "O HeliB" tilts toward the player, at most 50 degrees.
    Task* b = CreateTask(kTaskWork, 3, InitHeliB);
    InitHeliB(b);
    player_->work->position = {500.0f, 0.0f, 0.0f};
    // The tilt needs time to follow the player, and 200 runs are enough for it to settle. At 500
    // to the side it must stop at the limit of about 9102 units, within 64.
    for (int i = 0; i < 200; ++i) HeliExec(b);
    EXPECT_NEAR(static_cast<int32_t>(b->work->workWordA), static_cast<int32_t>(50.0f * 65536.0f / 360.0f), 64);
}

// In play a helicopter is drawn by its exec only while the camera is within
// 1000 of it; a paused frame runs its display instead, which shows it just
// as play did: drawn near, left out beyond.
TEST_F(RushvaneObjectTest, HelicoptersAreDrawnAlikeInPlayAndPausedNearOrFarFromTheCamera) {
    // The stage data gives the helicopter its models. Without them the near cases would have no
    // draws to count.
    BindRushvaneStageData();
    RecordedView view;
    Task* heli = CreateTask(kTaskWork, 3, InitHeliA);
    InitHeliA(heli);
    struct Case {
        float cameraZ;
        bool drawn;
    };
    for (const Case& c : {Case{0.0f, true}, Case{999.0f, true}, Case{1000.0f, false}, Case{4000.0f, false}}) {
        CameraData.position = {0.0f, 0.0f, c.cameraZ};
        // The helicopter is put back at the origin for each case, so that cameraZ is the exact
        // distance and the limit at 1000 can be tried.
        heli->work->position = {0.0f, 0.0f, 0.0f};
        view.Clear();
        heli->exec(heli);
        const int inPlay = view.Draws();
        view.Clear();
        heli->display(heli);
        const int paused = view.Draws();
        EXPECT_EQ(inPlay > 0, c.drawn) << "camera " << c.cameraZ << " away, in play";
        EXPECT_EQ(paused, inPlay) << "camera " << c.cameraZ << " away, paused";
    }
}

// Hanging from the helicopter's front poses he hangs behind it, along its
// local -z, facing along its local +x (pose 0x0200) or against it (pose
// 0x0100), at any yaw of the helicopter: its yaw turns local +x to
// (cos, 0, -sin) and +z to (sin, 0, cos); his yaw y faces (cos y, 0, sin y).
TEST_F(RushvaneObjectTest, AHangingPlayerFacesAlongOrAgainstTheHelicopterAtEveryYaw) {
    Task* heli = CreateTask(kTaskWork, 2, NullFunction);
    struct Case {
        uint16_t pose;
        float reach;  // how far behind it he hangs
        float facing; // +1 along its +x, -1 against it
    };
    // At quarter turns one of sine and cosine is 0, which can hide a mix-up of the two. The yaw
    // 0x1800, 33.75 degrees, has both and shows it.
    for (const int32_t yaw : {0, 0x4000, 0x8000, 0xC000, 0x1800}) {
        for (const Case c : {Case{kHeliHangFrontTurned, 13.8f, 1.0f}, Case{kHeliHangFront, 11.2f, -1.0f}}) {
            heli->work->position = {100.0f, 500.0f, -40.0f};
            heli->work->rotation.y = yaw;
            heli->work->flags = c.pose;
            PlaceHangingPlayer(heli);
            const TaskWork* p = player_->work;
            const Vec3 x = ObjectYaw(yaw).XDirection(), z = ObjectYaw(yaw).ZDirection();
            // At yaw 0 the helicopter's local +z is the world's, so a reach of 13.8 puts him at x
            // 100 and z -53.8.
            EXPECT_NEAR(p->position.x, 100.0f - c.reach * z.x, 0.01f) << "yaw " << yaw << " pose " << c.pose;
            EXPECT_NEAR(p->position.z, -40.0f - c.reach * z.z, 0.01f) << "yaw " << yaw << " pose " << c.pose;
            const Vec3 faces = PlayerYaw(p->rotation.y).Direction();
            EXPECT_NEAR(faces.x, c.facing * x.x, 0.01f) << "yaw " << yaw << " pose " << c.pose;
            EXPECT_NEAR(faces.z, c.facing * x.z, 0.01f) << "yaw " << yaw << " pose " << c.pose;
        }
    }
}

TEST_F(RushvaneObjectTest, PathHelicopterWaitsForTheRoofAndNeverComesForTorvy) {
    std::vector<PathPoint> points;
    // Nine stretches of 100 give the path's length of 900. The last point has none after it and so
    // holds 0.
    for (int i = 0; i < 10; ++i) points.push_back({0, 0, i < 9 ? 100.0f : 0.0f, 100.0f * i, 300.0f, 1400.0f});
    PathData path{kPathOpen, 0, 10, 900.0f, points.data(), StartPathHeli};

    CurrentCharacter = Character::Torvy;
    Task* torvy = CreateTask(kTaskWork, 2, StartPathHeli);
    torvy->work->workPtrB = &path;
    StartPathHeli(torvy);
    EXPECT_EQ(torvy->exec, StartPathHeli) << "it stays the exec, doing nothing";
    CurrentCharacter = Character::Zibex;

    Task* heli = CreateTask(kTaskWork, 2, StartPathHeli);
    heli->work->workPtrB = &path;
    StartPathHeli(heli);
    ASSERT_EQ(heli->exec, PathHeliExec);
    int spheres = 0;
    for (Task* c = heli->firstChild; c != nullptr; c = c->next) ++spheres;
    EXPECT_EQ(spheres, 2);
    player_->work->position = {3120.0f, 0.0f, 1400.0f};
    PathHeliExec(heli);
    EXPECT_EQ(heli->work->mode, kHeliWaiting) << "x 3120 exactly is not on the roof";
    player_->work->position.x = 3121.0f;
    PathHeliExec(heli);
    EXPECT_EQ(heli->work->mode, kHeliComing);
    for (int i = 0; i < 200 && heli->work->mode == kHeliComing; ++i) PathHeliExec(heli);
    ASSERT_EQ(heli->work->mode, kHeliHovering);
    // 10 below is too near to grab; 20 below within 20 across is caught.
    const Vec3 h = heli->work->position;
    player_->work->position = {h.x, h.y - 10.0f, h.z};
    PathHeliExec(heli);
    EXPECT_EQ(heli->work->mode, kHeliHovering);
    // The hovering helicopter may have moved in the run before, so its position is read again and
    // not taken from h.
    player_->work->position = {heli->work->position.x, heli->work->position.y - 20.0f, heli->work->position.z};
    PathHeliExec(heli);
    EXPECT_EQ(heli->work->mode, kHeliCarrying);
    EXPECT_NE(heli->work->flags & 0x0F00, 0) << "a hang pose";
}

} // namespace

// ---- missile ----

namespace {

TEST_F(RushvaneObjectTest, MissileScrollsItsFlameAndPuffsEverySixthFrame) {
    // The fraction is cut off toward zero, so -3.9 gives -3 and not -4. 65539 is 3 more than
    // 65536, so only 3 is left in 16 bits.
    EXPECT_EQ(MissileScrollSpeed(3.9f), 3);
    EXPECT_EQ(MissileScrollSpeed(-3.9f), -3);
    EXPECT_EQ(MissileScrollSpeed(65539.0f), 3) << "wraps in 16 bits";

    // Twelve polygons of four corners make 48 coordinate pairs, more than the 40 that scroll. The
    // eight left over show where the scrolling ends.
    std::vector<int16_t> uvs(2 * 4 * 12, 100);
    ModelMesh mesh{};
    mesh.polygonCount = 12; // 48 pairs, of which the first 40 scroll
    mesh.uvs = uvs.data();
    Model exhaust{};
    exhaust.meshes = &mesh;
    exhaust.meshCount = 1;
    RushvaneMissile.exhaust = &exhaust;

    Task* missile = CreateTask(kTaskWork, 3, MissileMain);
    missile->work->scale.x = 3.9f;
    MissileMain(missile);
    ASSERT_EQ(missile->work->mode, 1);
    std::vector<int> puffs;
    for (int frame = 1; frame <= 13; ++frame) {
        // The counter is read before the run, because a run that starts at 0 is the one that
        // puffs. Set-up leaves it above 0, so the first puff comes on frame 6.
        const uint16_t before = missile->work->spareWord;
        MissileMain(missile);
        if (before == 0) puffs.push_back(frame);
    }
    EXPECT_EQ(puffs, (std::vector<int>{6, 12}));
    // Set-up does not scroll, so 13 runs at 3 each move the coordinate from 100 to 139.
    EXPECT_EQ(uvs[1], 100 + 3 * 13);
    EXPECT_EQ(uvs[2 * 39 + 1], 100 + 3 * 13);
    EXPECT_EQ(uvs[2 * 40 + 1], 100) << "only the first 40 pairs scroll";
    EXPECT_EQ(uvs[0], 100) << "only the second coordinate";
    // The glow: a sine of period 128 frames.
    EXPECT_EQ(static_cast<int32_t>(missile->work->workWordA), 13 * 512);
    RushvaneMissile.exhaust = nullptr;
}

} // namespace

// ---- swing gondola ----

namespace {

class RushvaneGondolaTest : public RushvaneKnockTest {
protected:
    // Runs a catch at speed s; returns the highest swing angle in degrees.
    float Catch(Task* gondola, float s) {
        pw_.localSpeed = {s, 0.0f, 0.0f};
        TurnAsiMain(gondola); // set-up
        Task* grip = gondola->firstChild;
        // EXPECT is used because a function that returns a value cannot hold an ASSERT.
        EXPECT_NE(grip, nullptr);
        TurnAsiMain(gondola); // the grip's set-up
        grip->work->collision->flags |= kCollisionHit;
        TurnAsiMain(gondola); // the grip reports the catch
        TurnAsiMain(gondola); // the main takes it, or drops it
        float top = 0.0f;
        // If the catch was refused, the gondola is not swinging, so the loop is skipped and the
        // top stays 0, as expected for the slowest speed. The limit of 400 ends a swing that never
        // settles.
        for (int i = 0; i < 400 && gondola->work->mode == kGondolaSwinging; ++i) {
            TurnAsiMain(gondola);
            top = std::max(top, static_cast<float>(gondola->work->rotation.x) * 360.0f / 65536.0f);
        }
        return top;
    }
};

TEST_F(RushvaneGondolaTest, CatchSpeedDecidesDropBackOrOverTheTop) {
    struct Case {
        float speed;
        int8_t after;
        float lowTop, highTop;
    };
    // A swing that does not get over falls back to waiting, ready for another catch. One that
    // reaches 180 degrees changes to winding, and the 5 degrees allowed above that leave room for
    // the last step, which can be over 4 degrees.
    const Case cases[] = {
        {1.0f, kGondolaWaiting, 0.0f, 0.0f},     // too slow: not taken
        {2.0f, kGondolaWaiting, 75.0f, 85.0f},   // up to about 80 degrees and back
        {3.5f, kGondolaWinding, 180.0f, 185.0f}, // over the top
        {4.0f, kGondolaWinding, 180.0f, 185.0f}, // the strong swing goes over too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Task* g = CreateTask(kTaskWork | kTaskExtWork, 3, TurnAsiMain);
        g->work->position = {0.0f, 80.0f, 0.0f};
        const float top = Catch(g, c.speed);
        EXPECT_EQ(g->work->mode, c.after);
        EXPECT_GE(top, c.lowTop);
        EXPECT_LE(top, c.highTop);
        DestroyTask(g);
    }
    // 4.3 degrees are 782 units once the fraction is cut off.
    EXPECT_EQ(GondolaWeakStep(1, 3.5f), static_cast<int32_t>(4.3f * 65536.0f / 360.0f)) << "4.3 degrees a frame";
}

} // namespace

// ---- fountain ----

namespace {

TEST_F(RushvaneKnockTest, FountainLaunchesOnlyAPlayerInItsJet) {
    struct Launch {
        Vec3 parameters;
        Vec3 velocity;
    };
    // With no parameters the fountain uses its own launch, 6 up and 6 toward -z. A launch height
    // of 4 is taken as given, and then nothing is added sideways.
    const Launch launches[] = {{{0, 0, 0}, {0, 6.0f, -6.0f}}, {{0, 4.0f, 0}, {0, 4.0f, 0}}};
    for (const Launch& l : launches) {
        Task* f = CreateTask(kTaskWork | kTaskSmallWork, 3, FountainMain);
        f->work->scale = l.parameters;
        player_->work->position = {0.0f, -5.0f, 0.0f}; // below: not in the jet
        FountainMain(f);
        const Vec3 v = f->smallWork->As<FountainLaunchWork>()->velocity;
        EXPECT_NEAR(v.x, l.velocity.x, 1e-4f);
        EXPECT_NEAR(v.y, l.velocity.y, 1e-4f);
        EXPECT_NEAR(v.z, l.velocity.z, 1e-4f);
        FountainMain(f);
        EXPECT_EQ(f->work->mode, 1);
        // The jet's height is 100 times its present scale.y, so it changes as the jet moves. One
        // unit above that is already out of it.
        player_->work->position = {0.0f, 100.0f * f->work->scale.y + 1.0f, 0.0f}; // above the jet
        FountainMain(f);
        EXPECT_EQ(f->work->mode, 1);
        // Here he is inside the jet but off its middle and low. The launch puts him over the
        // centre and raises him from 5 to 20 before he is thrown.
        player_->work->position = {10.0f, 5.0f, 0.0f};
        FountainMain(f);
        EXPECT_EQ(f->work->mode, 2);
        EXPECT_EQ(player_->work->position.x, 0.0f) << "put over the jet";
        EXPECT_EQ(player_->work->position.y, 20.0f) << "at least 20 above the fountain";
        FountainMain(f);
        EXPECT_EQ(f->work->subMode, kJetRising) << "the jet rises while a player is in it";
        DestroyTask(f);
    }
}

TEST_F(RushvaneObjectTest, FountainJetCyclesAndItsPartsBreatheInOppositePhase) {
    TaskWork jet{};
    // The jet's cycle needs nothing but a TaskWork, so it is tried without a task. A cleared
    // record starts in the low phase.
    jet.scale.y = 0.45f;
    int frames = 0;
    while (jet.subMode == kJetLow && frames < 500) {
        CycleFountainJet(&jet);
        ++frames;
        if (jet.subMode == kJetLow) EXPECT_TRUE(jet.scale.y >= 0.4f && jet.scale.y <= 0.5f);
    }
    EXPECT_EQ(frames, 101);
    // The frame count goes on from the low phase, so the limit of 500 covers both loops. The rise
    // ends with the first step past 1.0, which is why a little overshoot is allowed.
    while (jet.subMode == kJetRising && frames < 500) {
        CycleFountainJet(&jet);
        ++frames;
    }
    EXPECT_GT(jet.scale.y, 1.0f);
    EXPECT_LT(jet.scale.y, 1.06f);

    Task* f = CreateTask(kTaskWork | kTaskSmallWork, 3, FountainMain);
    player_->work->position = {500.0f, 0.0f, 0.0f};
    FountainMain(f);
    // The parts are children made in the first run, so they need runs of their own before their
    // modes and angles can be compared.
    FountainMain(f); // the parts' set-up
    FountainMain(f);
    std::vector<Task*> pulses;
    for (Task* c = f->firstChild; c != nullptr; c = c->next)
        if (c->exec == FountainPulsePartExec) pulses.push_back(c);
    ASSERT_EQ(pulses.size(), 2u);
    EXPECT_NE(pulses[0]->work->mode, pulses[1]->work->mode);
    // 32768 is half a turn. The two parts pulse with opposite modes and stand half a turn apart.
    EXPECT_EQ(std::abs(pulses[0]->work->rotation.y - pulses[1]->work->rotation.y), 32768);
}

} // namespace

// ---- the poster board ----

namespace {

TEST_F(RushvaneTankTest, PosterBoardTakesThreeOfBrakklodsHits) {
    const float parameters[] = {9.9f, 10.0f, 29.9f, 39.9f, 40.0f};
    const int pictures[] = {0, 1, 2, 3, 4};
    // The picture is the parameter divided by ten with the fraction dropped: 29.9 gives 2 and 40
    // gives 4.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SignPictureIndex(parameters[i]), pictures[i]) << parameters[i];

    Task* sign = CreateTask(kTaskWork, 3, SignBoardMain);
    SignBoardMain(sign);
    ASSERT_EQ(sign->work->mode, kSignStanding);
    // Set-up moves the sign from where it was placed, up by 15 and back by 1.5, so its position
    // afterwards is no longer the one it was given.
    EXPECT_EQ(sign->work->position.y, 15.0f);
    EXPECT_EQ(sign->work->position.z, -1.5f);
    int children = 0;
    for (Task* c = sign->firstChild; c != nullptr; c = c->next) ++children;
    EXPECT_EQ(children, 4) << "the board and three top pieces";

    HitBy(sign, Character::Torvy);
    SignBoardMain(sign);
    EXPECT_EQ(sign->work->mode, kSignStanding) << "only Brakklod's hits count";
    const uint16_t hitFlags[3] = {kSignHit1, kSignHit2, kSignHit3};
    for (int hit = 0; hit < 3; ++hit) {
        SCOPED_TRACE(hit);
        HitBy(sign, Character::Brakklod);
        SignBoardMain(sign);
        EXPECT_TRUE(sign->work->flags & hitFlags[hit]);
        // The third hit breaks the board at once without a shake. Leaving here also keeps
        // hitFlags[hit + 1] within its three entries.
        if (hit == 2) {
            EXPECT_EQ(sign->work->mode, kSignBroken);
            break;
        }
        EXPECT_EQ(sign->work->mode, kSignShaking);
        for (int frame = 0; frame < 9; ++frame) SignBoardMain(sign);
        EXPECT_EQ(sign->work->mode, kSignStanding);
        SignBoardMain(sign); // the frame that clears the shake skips the test
        EXPECT_FALSE(sign->work->flags & hitFlags[hit + 1]);
        // The hit bits are kept until now on purpose, so that the frame ending the shake had a hit
        // it could have counted. Cleared here, the next one must come from HitBy.
        Clear(sign);
    }
}

} // namespace
