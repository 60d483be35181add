// The castle interior's smaller pieces as the set manager spawns them from a
// set file: the warp pad and its rings, Q-702's booster, the black ball and
// the reservoir's water.
#include <cstring>
#include <string>
#include <vector>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "fields/skarnhold/interior_fittings.h"
#include "objects/object_movement.h"
#include "objects/set_manager.h"
#include "objects/set_status.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "tests/objects/object_fixture.h"

namespace {

using namespace objtest;

// The interior list's places of these kinds.
constexpr uint16_t kReservoirKind = 23, kBoosterKind = 27, kWarpKind = 35, kBallKind = 36;

PlayerWork TestPlayerWork{};
// The centre lies 5 above the player's position, and MoveTo must keep the same offset when it
// writes the entry directly.
constexpr CollisionEntry kPlayerBody = {0, kShapeSphere, 0x77, 0, 0, {0, 5, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};

// The player has to register anew in each pass, before the collision check that follows the tasks;
// otherwise the objects would find nobody to touch.
void RegisteringPlayer(Task* t) { RegisterCollision(t->work); }

class InteriorPiecesTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        CurrentLevel = Level::SkarnholdIn;
        CurrentAct = 1;
        ResetGameProgress();
        SetCurrentCharacterOnly(Character::Zibex);
        NextLevel = NextAct = -1;
        ResetCollisionLists();
    }
    void TearDown() override {
        ObjectTest::TearDown();
        NextLevel = NextAct = -1;
    }
    // Tables, character and collision are set before MoveTo, which writes into the collision entry
    // and needs it to exist. The character is kept in two places, the task's byte and the current
    // character, and both must agree.
    void AddPlayer(Vec3 at, uint8_t character = Character::Zibex) {
        player0 = CreateTask(kTaskWork | kTaskMotionWork, 1, RegisteringPlayer);
        PlayerTasks[0] = player0;
        PlayerTaskWorks[0] = player0->work;
        PlayerMotionWorks[0] = player0->motionWork;
        TestPlayerWork = {};
        PlayerWorks[0] = &TestPlayerWork;
        player0->work->objectBytes[1] = character;
        SetCurrentCharacterOnly(character);
        InitCollision(player0, &kPlayerBody, 1, 0);
        MoveTo(at);
    }
    // The position is held three times: in the work block, in the player position table and as the
    // centre of the collision entry. Changing one alone would leave the object and the collision
    // check with different ideas of where he is.
    void MoveTo(Vec3 at) {
        player0->work->position = at;
        SetPlayerPosition(0, at.x, at.y, at.z);
        player0->work->collision->entries[0].centre = {at.x, at.y + 5.0f, at.z};
    }
    // The file for the current act gets a single record, which is why Spawned looks at status
    // entry 0. Nothing is created until passes run, and CurrentAct must be right before this call.
    void Place(uint16_t kind, Vec3 at) { UseFile(CurrentAct, {{kind, at.x, at.y, at.z}}); CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask); }
    Task* Spawned() const { return SetStatusTable[0].task; }
    // Passes until the set manager has placed the record and its main has run.
    Task* Spawn() {
        for (int i = 0; i < 5 && Spawned() == nullptr; ++i) Pass();
        Pass();
        return Spawned();
    }
    // One frame of play: the tasks, then the collision pass.
    static void Pass() {
        // Tasks run before the check, so an object sees a contact one pass after it arises, and
        // likewise its end.
        RunAllTasks();
        RunCollisionChecks();
    }
    static bool Touched(const Task* t) {
        return t != nullptr && t->work->collision != nullptr && t->work->collision->hits[0].otherEntry >= 0;
    }
};

TEST_F(InteriorPiecesTest, TheWarpPadTakesThePlayerOnHis51stFrameOfContactAndSendsHimOnAfterFiveRings) {
    AddPlayer({0.0f, 0.0f, 0.0f});
    Place(kWarpKind, {0.0f, 0.0f, 0.0f});
    Task* pad = Spawn();
    ASSERT_NE(pad, nullptr);
    int contact = 0;
    for (int i = 0; i < 200 && pad->work->mode == 0; ++i) {
        // The hits read here were left by the previous pass and are the ones the pad is about to
        // see, so the count includes the frame on which it takes the player. The limit of 200 ends
        // the loop if it never does.
        if (Touched(pad)) ++contact;
        MoveTo({0.0f, 0.0f, 0.0f});
        Pass();
    }
    EXPECT_EQ(contact, kWarpContactFrames);
    EXPECT_EQ(GetPlayerInputFlag(0), 0) << "control off";
    const int32_t heading = player0->work->rotation.y;
    int frames = 0;
    while (NextLevel == -1 && frames < 400) {
        Pass();
        ++frames;
    }
    EXPECT_EQ(NextLevel, 40);
    EXPECT_EQ(NextAct, 0);
    EXPECT_EQ(GetEntrance(), 0);
    // Five rings, each turning him by 256: about 105 frames.
    EXPECT_EQ(player0->work->rotation.y - heading, 5 * 256);
    EXPECT_GE(frames, 100);
    EXPECT_LE(frames, 112);
}

TEST_F(InteriorPiecesTest, ContactBrokenOffStartsTheCountAgain) {
    AddPlayer({0.0f, 0.0f, 0.0f});
    Place(kWarpKind, {0.0f, 0.0f, 0.0f});
    Task* pad = Spawn();
    ASSERT_NE(pad, nullptr);
    for (int i = 0; i < 40; ++i) Pass();
    MoveTo({200.0f, 0.0f, 0.0f}); // steps off
    // Two passes are needed: the check of the first finds no contact, and in the second the pad
    // sees that and drops its count of 40.
    Pass();
    Pass();
    MoveTo({0.0f, 0.0f, 0.0f});
    for (int i = 0; i < 45; ++i) Pass();
    EXPECT_EQ(pad->work->mode, 0) << "40 + 45 frames, but not 51 in a row";
}

TEST_F(InteriorPiecesTest, TheBoosterIsQ702sAloneAndGoesOnceTouched) {
    AddPlayer({100.0f, 0.0f, 0.0f}, Character::Zibex);
    Place(kBoosterKind, {0.0f, 0.0f, 0.0f});
    Spawn();
    Pass();
    // The object may have gone in any of three ways: its slot is empty, it is marked for
    // destruction, or it is no longer live. The null test comes first so that the others never
    // read an empty slot.
    EXPECT_TRUE(Spawned() == nullptr || Spawned()->exec == DestroyTask || !IsTaskLive(Spawned()))
        << "no booster for Zibex";

    // The fixture is torn down and set up again by hand, so Q702 starts from the same clean state
    // that Zibex had.
    TearDown();
    SetUp();
    AddPlayer({100.0f, 0.0f, 0.0f}, Character::Q702);
    Place(kBoosterKind, {0.0f, 0.0f, 0.0f});
    Task* booster = Spawn();
    ASSERT_NE(booster, nullptr);
    for (int i = 0; i < 10; ++i) Pass();
    EXPECT_EQ(GetEventFlag(kBoosterFlag), 0);
    EXPECT_TRUE(IsTaskLive(booster));
    MoveTo({0.0f, 0.0f, 0.0f});
    // The flag comes up a pass or more after the touch, so a few passes are allowed. The task
    // itself is given two more to disappear.
    for (int i = 0; i < 4 && GetEventFlag(kBoosterFlag) == 0; ++i) Pass();
    EXPECT_EQ(GetEventFlag(kBoosterFlag), 1) << "collected";
    Pass();
    Pass();
    EXPECT_FALSE(IsTaskLive(booster));
}

TEST_F(InteriorPiecesTest, ABallLiesForeverUntilCarriedThenThirtySecondsOnceDropped) {
    AddPlayer({100.0f, 0.0f, 0.0f});
    Place(kBallKind, {0.0f, 0.0f, 0.0f});
    Task* ball = Spawn();
    ASSERT_NE(ball, nullptr);
    // The lying time doesn't run for a ball that has never been held, so it outlasts the limit by
    // 100 passes here.
    for (int i = 0; i < kBallLieFrames + 100; ++i) {
        Pass();
        ASSERT_NE(ball->exec, DestroyTask) << "never carried: it stays";
    }
    // The player picks it up (the grab marks it held) and puts it down.
    ball->work->flags |= kObjectHeld;
    // The ball answers to the held bit in its own flags: the pass after the bit is set gives the
    // player carry kind 11, and the pass after it is cleared returns him to 0 and starts the lying
    // time.
    Pass();
    EXPECT_EQ(GetPlayerCarryKind(0), 11);
    ball->work->flags &= static_cast<uint16_t>(~kObjectHeld);
    Pass();
    EXPECT_EQ(GetPlayerCarryKind(0), 0);
    // It goes (and its placement brings a fresh one back when in range).
    int lying = 0;
    while (ball->exec != DestroyTask && lying < kBallLieFrames + 100) {
        Pass();
        ++lying;
    }
    EXPECT_EQ(lying, kBallLieFrames + 1) << "gone 30 seconds after it was put down";
}

TEST_F(InteriorPiecesTest, TheReservoirHoldsWaterOnlyInActFourWithItsFlag) {
    struct Case {
        int16_t act;
        bool flag;
        bool water;
    };
    // Act and flag are each tried without the other before both together. The task survives
    // without water too; it just has no display and no 0x0100 bit.
    for (const Case c : {Case{1, true, false}, Case{4, false, false}, Case{4, true, true}}) {
        TearDown();
        SetUp();
        // SetUp puts the act back to 1, so the case's act must follow it, and it must come before
        // Place, which files the record under the current act.
        CurrentAct = c.act;
        if (c.flag) SetEventFlag(kReservoirFlag);
        AddPlayer({0.0f, 0.0f, 0.0f});
        Place(kReservoirKind, {0.0f, 0.0f, 0.0f});
        Task* reservoir = Spawn();
        Pass();
        ASSERT_NE(reservoir, nullptr);
        EXPECT_EQ(reservoir->display != nullptr, c.water) << "act " << c.act << " flag " << c.flag;
        EXPECT_EQ((reservoir->work->flags & 0x0100) != 0, c.water) << "solid only with water";
    }
}

} // namespace
