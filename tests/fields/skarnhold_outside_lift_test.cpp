// The villain's lift on the castle deck and the gate over its shaft: the
// story's commands (flag 44), the gate's requests (flag 43), the ride down.
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "core/flow/story/story_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "fields/skarnhold/field_objects.h"
#include "fields/skarnhold/monorail.h"
#include "fields/skarnhold/outside_lift.h"
#include "player/player_slots.h"

namespace {

// These are values of the lift's work->mode, not command numbers, and the two sets differ: command
// 3 gives mode 3, but command 1 gives mode 0 and command 5 gives mode 4.
constexpr int8_t kUpIdle = 0, kDownIdle = 1, kGoingDown = 2, kGoingUp = 3, kWaitRider = 4, kRiseToTop = 6,
                 kTakeDown = 7;
constexpr int8_t kGateClosed = 1, kGateOpening = 2, kGateClosing = 3, kGateOpen = 4;

// Puts the lift, its gate and a bare player task on the deck with the lift flag raised and no
// scene sequence running. The tests talk to the two objects through event flag bytes and step them
// by hand; the player's task does nothing, so he stands wherever a test puts him.
class OutsideLiftTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        ResetGameProgress();
        CurrentLevel = Level::SkarnholdOut;
        CurrentAct = 1;
        SetCurrentCharacterOnly(Character::Zibex);
        LogicPassesLeft = 1;
        NextLevel = NextAct = -1;
        SceneSequenceIndex = -1; // free play: no scene sequence runs
        SetEventFlag(LiftFlagOf(Character::Zibex));
        // The 0 picks the player and is not an "off" value: GetPlayerInputFlag(0) reads 1 while he
        // has control.
        SetPlayerInputFlag(0);
        player_ = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = player_;
        PlayerTaskWorks[0] = player_->work;
        player_->work->objectBytes[1] = Character::Zibex;
        // PlayerWorks[0] points into the fixture itself, so TearDown has to clear the slot tables
        // before this member goes away.
        playerWork_ = PlayerWork{};
        PlayerWorks[0] = &playerWork_;
        lift_ = CreateTask(kTaskWork | kTaskExtWork, 3, ObjOutsideGraxLiftMain);
        lift_->work->position = {0.0f, 0.0f, 0.0f};
        // This first call is made by hand; later frames go through the task's exec pointer, so
        // they follow the task if it changes its function.
        ObjOutsideGraxLiftMain(lift_);
        gate_ = CreateTask(kTaskWork, 3, ObjAGateMain);
        ObjAGateMain(gate_);
    }
    void TearDown() override {
        DestroyAllTasks();
        ClearPlayerSlotTables();
        LogicPassesLeft = 0;
        NextLevel = NextAct = -1;
        SceneSequenceIndex = 0;
    }
    // The lift runs before the gate, so a request the lift stores is answered in the same frame.
    // The fetch test relies on this: one frame after command 6 the gate is already opening.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            lift_->exec(lift_);
            gate_->exec(gate_);
        }
    }
    void Command(uint8_t c) { SetEventFlagByte(kLiftCommandFlag, c); }
    float T() const { return lift_->work->workFloatA; }
    // Standing on something takes both the pointer and the on-ground bit; null clears both, which
    // is how a test makes the player step off.
    void StandOn(Task* object) {
        playerWork_.standingOn = object;
        if (object != nullptr) player_->work->flags |= kPlayerOnGround;
        else player_->work->flags &= static_cast<uint16_t>(~kPlayerOnGround);
    }
    Task* player_ = nullptr;
    PlayerWork playerWork_{};
    Task* lift_ = nullptr;
    Task* gate_ = nullptr;
};

TEST_F(OutsideLiftTest, EachCommandSetsItsModeAndHeightAtOnceAndIsCleared) {
    struct Case {
        uint8_t command;
        int8_t mode;
        float t;
        bool hold;
    };
    // The two riding commands show a step of 0.01 already taken in the frame that reads them: 3
    // starts from 0 and reads 0.01, 4 starts from 0.99 and reads 0.98. Command 6 still reads 0
    // after its first frame.
    const Case cases[] = {{1, kUpIdle, 0.99f, false},   {2, kDownIdle, 0.0f, false},   {3, kGoingUp, 0.01f, false},
                          {4, kGoingDown, 0.98f, false}, {5, kWaitRider, 0.99f, true}, {6, kRiseToTop, 0.0f, true}};
    // A player stands on the lift at its centre: a lift waiting for a rider
    // keeps its hold on him.
    player_->work->position = {0.0f, 0.0f, 0.0f};
    StandOn(lift_);
    for (const Case& c : cases) {
        // Cleared for each case so that a 0x0400 bit seen below was set by this command and not
        // left over from the one before.
        lift_->work->flags = 0;
        Command(c.command);
        lift_->exec(lift_);
        EXPECT_EQ(GetEventFlagByte(kLiftCommandFlag), 0) << "command " << int(c.command);
        EXPECT_EQ(lift_->work->mode, c.mode) << "command " << int(c.command);
        EXPECT_NEAR(T(), c.t, 1e-4f) << "command " << int(c.command);
        EXPECT_EQ((lift_->work->flags & 0x0400) != 0, c.hold) << "command " << int(c.command);
    }
}

TEST_F(OutsideLiftTest, TheGateAnswersEachRequestAndOpensOverFiftyFrames) {
    SetEventFlagByte(kGateRequestFlag, kGateStartOpening);
    gate_->exec(gate_);
    EXPECT_EQ(GetEventFlagByte(kGateRequestFlag), 0) << "read and cleared";
    // Starts at 1 because the pass that read the request counts as the first of the fifty.
    int frames = 1;
    while (gate_->work->mode != kGateOpen && frames < 200) {
        gate_->exec(gate_);
        ++frames;
    }
    EXPECT_EQ(frames, 50);
    EXPECT_FLOAT_EQ(gate_->work->workFloatB, kGateOpenFrame);
    SetEventFlagByte(kGateRequestFlag, kGateStartClosing);
    gate_->exec(gate_);
    EXPECT_EQ(gate_->work->mode, kGateClosing);
    // Sent while the gate is still closing, so this also shows that a request at once replaces a
    // movement under way.
    SetEventFlagByte(kGateRequestFlag, kGateOpenNow);
    gate_->exec(gate_);
    EXPECT_EQ(gate_->work->mode, kGateOpen);
    EXPECT_FLOAT_EQ(gate_->work->workFloatB, kGateOpenFrame);
    SetEventFlagByte(kGateRequestFlag, kGateCloseNow);
    gate_->exec(gate_);
    EXPECT_EQ(gate_->work->mode, kGateClosed);
    EXPECT_FLOAT_EQ(gate_->work->workFloatB, 0.0f);
}

TEST_F(OutsideLiftTest, ASceneSequenceShutsTheOpenGateAtOnce) {
    SetEventFlagByte(kGateRequestFlag, kGateOpenNow);
    Frame();
    ASSERT_EQ(gate_->work->mode, kGateOpen);
    SceneSequenceIndex = 2;
    Frame();
    EXPECT_EQ(gate_->work->mode, kGateClosed);
}

TEST_F(OutsideLiftTest, FetchedUpThePlayerMustStepOffAndOnBeforeTheRideDown) {
    player_->work->position = {0.0f, 0.0f, 0.0f};
    StandOn(lift_);
    Command(6);
    Frame();
    EXPECT_EQ(gate_->work->mode, kGateOpening) << "the gate starts opening";
    EXPECT_EQ(GetPlayerInputFlag(0), 0) << "control taken while fetching";
    int frames = 0;
    while (lift_->work->mode != kWaitRider && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(lift_->work->mode, kWaitRider);
    EXPECT_EQ(GetPlayerInputFlag(0), 1) << "control back at the top";
    // He has not left the lift since it fetched him, so however long he stands there the ride must
    // not start.
    Frame(30);
    EXPECT_EQ(lift_->work->mode, kWaitRider) << "still standing on it since the fetch: not taken";
    StandOn(nullptr);
    // The lift has to run once while he is off it; stepping off and on between two frames would go
    // unseen.
    Frame();
    StandOn(lift_);
    Frame();
    EXPECT_EQ(lift_->work->mode, kTakeDown) << "stepped off and on, at the centre: taken";
    frames = 0;
    // The ride covers 0.99 at 0.01 a frame, about 99 frames; the bounds below leave one frame
    // either way for single-precision rounding.
    while (NextLevel == -1 && frames < 300) {
        Frame();
        ++frames;
    }
    EXPECT_GE(frames, 98);
    EXPECT_LE(frames, 100);
    EXPECT_EQ(NextLevel, Level::SkarnholdIn);
    EXPECT_EQ(NextAct, 1);
    EXPECT_EQ(GetEntrance(), 8);
    EXPECT_EQ(GetEventFlagByte(kGateRequestFlag), 0);
}

TEST_F(OutsideLiftTest, WithoutTheLiftFlagNoCommandIsTaken) {
    // Takes back the flag that SetUp raised. The command byte then stays at 3, because the lift
    // does not even read it.
    ClearEventFlag(LiftFlagOf(Character::Zibex));
    Command(3);
    Frame(5);
    EXPECT_EQ(GetEventFlagByte(kLiftCommandFlag), 3);
    EXPECT_EQ(lift_->work->mode, kUpIdle);
}

} // namespace
