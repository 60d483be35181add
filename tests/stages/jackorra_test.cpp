// The gambling hall's control: the fog rows, the globals' reset, the act
// set-up by return point, the act requests, the balls of the two tables,
// the table tilt, the lamp blink and the ring tasks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/draw/late_draw.h"
#include "core/draw/stage_fog.h"
#include "core/flow/main_loop.h"
#include "core/level_state.h"
#include "core/settings.h"
#include "frontend/hud/counters.h"
#include "objects/level_rows.h"
#include "platform/kv/model.h"
#include "player/gravity.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "characters/race/race.h"
#include "core/bind/land_records.h"
#include "core/flow/stage.h"
#include "player/camera/camera.h"
#include "stages/jackorra/bonus_announcement.h"
#include "stages/jackorra/bonus_timers.h"
#include "stages/jackorra/gold.h"
#include "player/collision/collision_info.h"
#include "stages/jackorra/jackorra.h"
#include "stages/jackorra/stage_data.h"
#include "tests/stages/stage_object_fixture.h"

namespace {

// Base of nearly all the fixtures below, so this set-up runs before theirs. Tests move a task by
// calling its exec themselves: a "pass" here is one such call, and other tasks in the lists stand
// still unless a test runs them too. Numbers quoted in passes therefore count calls on one task
// and not frames of a running game.
class JackorraTest : public StageObjectTest {
protected:
    // The base set-up comes first because player_ is used straight after it. Everything written
    // next is a global, so each test starts from the same level, act, character, rings and gravity
    // whatever an earlier one left behind.
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Jackorra;
        CurrentAct = 0;
        CurrentCharacter = Character::Zibex;
        // The character is kept twice: in CurrentCharacter and in the second byte of the player's
        // objectWord. Tests about the stage task and the gold set both. Others write the word
        // alone and leave CurrentCharacter at Zibex, so a change to which of the two a kind reads
        // will show in one group and not in the other.
        player_->work->objectWord = Character::Zibex << 8;
        GameState = PlayState::Play;
        Settings.clipLevel = 0;
        ResetRings();
        ResetGravityVector();
        pw_ = {};
        mw_ = {};
        // The two player slots point at members of this fixture object, so the addresses hold for
        // one test. Tests read the results back through pw_ and mw_ directly, for example
        // pw_.localSpeed after a kick.
        PlayerWorks[0] = &pw_;
        PlayerMotionWorks[0] = &mw_;
        ResetJackorraStageState();
        // The hall's start records no history (a stage start elsewhere puts
        // its start in it): the slot's history is a new game's, as with a
        // fresh start-up, not where an earlier test's player stood.
        const Vec3 origin{};
        const int32_t noTurn[3] = {0, 0, 0};
        // Every slot of the history gets the same origin and no turn. The index is narrowed to
        // eight bits on the way in, so the history may hold at most 256 entries for this loop to
        // reach each of them.
        for (int ago = 0; ago < kPlayerHistoryLength; ++ago)
            SetPlayerHistory(0, static_cast<uint8_t>(ago), &origin, &noTurn);
        // The stage task is made but not run here. A test that needs the act in place calls
        // SetUpAct, which first forces its mode, so what the new task's mode happens to be does
        // not matter.
        stage_ = CreateTask(kTaskWork, 1, JackorraStageExec);
    }
    // Gravity and rings are globals that outlive the fixture: a table test leaves gravity tilted
    // and a payout leaves rings, so both are put back after the base has taken the tasks down.
    void TearDown() override {
        StageObjectTest::TearDown();
        ResetGravityVector();
        ResetRings();
    }
    // Walks each task list by its next links and compares exec. Child tasks hang from firstChild
    // and are not visited, so tests count those by hand. A task whose exec has become DestroyTask
    // no longer matches, though it may still be linked. The result is a copy, which lets callers
    // destroy the tasks they loop over.
    static std::vector<Task*> All(TaskFunc exec) {
        std::vector<Task*> out;
        for (Task* head : TaskListHeads)
            for (Task* t = head; t != nullptr; t = t->next)
                if (t->exec == exec) out.push_back(t);
        return out;
    }
    // The stage task from its start through the act set-up.
    void SetUpAct() {
        // Forcing Start makes the call repeatable: a test may change the act and run the set-up
        // again on the same task. Two passes are needed before the player stands at his start,
        // which is why tests that follow an act change also run the task twice before they read
        // his position.
        stage_->work->mode = JackorraMode::Start;
        JackorraStageExec(stage_);
        JackorraStageExec(stage_);
    }
    Vec3 Player() const { return player_->work->position; }
    PlayerWork pw_{};
    MotionWork mw_{};
    Task* stage_ = nullptr;
};

// Compares for exact equality, so it suits places that are copied from a table or a path.
// Positions that come out of turns and square roots are compared with a tolerance in the tests
// themselves.
void ExpectAt(const Vec3& got, const Vec3& want) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
}

// The sky's far distance depends on the act alone, the view's also on the clip level: act 3 keeps
// -11000 at levels 0 and 1 while its view shortens from -9000 to -5000. Distances are negative
// because they lie along the view's -z. Only act 1 has another colour and fog mode.
TEST_F(JackorraTest, FogRowsFollowTheActAndTheSkyFarIsAThousandLower) {
    const struct {
        int act, clip;
        uint32_t colour, mode;
        float skyFar, viewFar;
    } cases[] = {
        {0, 0, 0xFF2020FF, 0, -4000.0f, -1300.0f}, {0, 2, 0xFF2020FF, 0, -4000.0f, -900.0f},
        {1, 1, 0xFF4756A9, 1, -4000.0f, -1000.0f}, {2, 2, 0xFF2020FF, 0, -4000.0f, -500.0f},
        {3, 0, 0xFF2020FF, 0, -11000.0f, -9000.0f}, {3, 1, 0xFF2020FF, 0, -11000.0f, -5000.0f},
    };
    for (const auto& c : cases) {
        // Act and clip level as two digits: 31 in a failure message is act 3 at clip level 1.
        SCOPED_TRACE(c.act * 10 + c.clip);
        CurrentAct = static_cast<int16_t>(c.act);
        Settings.clipLevel = c.clip;
        SetJackorraActFog();
        EXPECT_EQ(CurrentStageFog.farZ, 1700.0f);
        EXPECT_EQ(CurrentStageFog.color, c.colour);
        EXPECT_EQ(CurrentStageFog.mode, c.mode);
        EXPECT_EQ(FogEmulationRangeB[1], c.skyFar);
        EXPECT_EQ(FogEmulationRangeA[1], c.viewFar);
    }
}

// Each field is first given a value different from the one it must return to, so a field the reset
// forgets shows up. Two of them do not go back to zero: the return point becomes 255 and the idea
// cap level 1.
TEST_F(JackorraTest, TheLevelsFilesResetEveryGlobal) {
    JackorraState.actRequest = 3;
    JackorraState.ballCount = 1;
    JackorraState.returnPoint = 0;
    JackorraState.flags = ~0u;
    JackorraState.goldCount = 399;
    JackorraState.tableCameraPreset = kTableViewPreset;
    JackorraState.cardHandCount = 4;
    JackorraState.ideacapLevel = 5;
    // The reset is reached through the level's row and its prologue, as a level load would reach
    // it, so this also checks that the row is filled in. Both lookups are asserted because the
    // next step dereferences them.
    const LevelRow* row = LevelRowFor(Level::Jackorra);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->files.prologue, nullptr);
    row->files.prologue();
    EXPECT_EQ(JackorraState.returnPoint, 255);
    EXPECT_EQ(JackorraState.ballCount, 3);
    EXPECT_EQ(JackorraState.flags, 0u);
    EXPECT_EQ(JackorraState.goldCount, 0u);
    EXPECT_EQ(JackorraState.tableCameraPreset, 0);
    EXPECT_EQ(JackorraState.cardHandCount, 0);
    EXPECT_EQ(JackorraState.ideacapLevel, 1);
    EXPECT_EQ(JackorraState.actRequest, 0u);
}

// 255 is the value the reset leaves, so it stands for a first start. Points 1 and 0 are the places
// the hall is re-entered at: later tests arrive at the first from a table and at the second from
// the lower area's ladder.
TEST_F(JackorraTest, TheHallStartsAtTheReturnPointsPlaceFacingItsRoad) {
    const struct {
        uint8_t returnPoint;
        Vec3 start;
    } cases[] = {{255, {75.0f, -201.0f, 270.0f}}, {1, {238.0f, -70.0f, -101.0f}}, {0, {-236.0f, -201.0f, -555.0f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.returnPoint);
        JackorraState.returnPoint = c.returnPoint;
        // A quarter turn is put in first so that the 0 read afterwards proves the set-up wrote the
        // facing and did not merely leave it.
        player_->work->rotation.y = 0x4000;
        SetUpAct();
        ExpectAt(Player(), c.start);
        EXPECT_EQ(player_->work->rotation.y, 0);
        EXPECT_EQ(stage_->work->mode, JackorraMode::Hall);
    }
}

// The music task carries its track number in its work's mode, and both tables also start a ball
// task. Gravity is tilted by -910, about five degrees (65536 units to a turn). The second table
// gets the same sign as the first here because its start at y -235 lies below 0.
TEST_F(JackorraTest, EachActSetsItsModeMusicAndGravity) {
    const struct {
        int act;
        int8_t mode;
        int music;
        Vec3 start;
        size_t ballStarts;
    } cases[] = {
        {1, JackorraMode::LowerArea, 13, {19.0f, -1694.87f, 2849.74f}, 0},
        {2, JackorraMode::TableA, 14, {137.0f, 25.0f, 64.0f}, 1},
        {3, JackorraMode::TableB, 15, {-430.0f, -235.0f, 100.0f}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.act);
        // The set-up makes new music and ball tasks each time. Those of the case before are
        // destroyed first, or the counts of one below would read two.
        for (Task* t : All(JackorraMusicStartExec)) DestroyTask(t);
        for (Task* t : All(PinballBallStartExec)) DestroyTask(t);
        CurrentAct = static_cast<int16_t>(c.act);
        SetUpAct();
        EXPECT_EQ(stage_->work->mode, c.mode);
        ExpectAt(Player(), c.start);
        const std::vector<Task*> music = All(JackorraMusicStartExec);
        ASSERT_EQ(music.size(), 1u);
        EXPECT_EQ(music[0]->work->mode, c.music);
        EXPECT_EQ(All(PinballBallStartExec).size(), c.ballStarts);
        EXPECT_EQ(Gravity.angleX, c.act >= 2 ? -910 : 0);
    }
}

// The sign of Gravity.z tells which end the ball rolls to. On the first table one tilt holds for
// the act; on the second it is chosen again each pass from the ball's height.
TEST_F(JackorraTest, TheTablesTiltTheBallTheirOwnWay) {
    // The first table rolls a resting ball toward its +z end, where it drains.
    CurrentAct = JackorraAct::TableA;
    SetUpAct();
    EXPECT_GT(Gravity.z, 0.0f);
    EXPECT_LT(Gravity.y, 0.0f);
    // The second table: above y 0 the ball rolls toward -z; at 0 and below
    // toward +z.
    CurrentAct = JackorraAct::TableB;
    SetUpAct();
    const struct {
        float y;
        int32_t angle;
        bool towardMinusZ;
    } cases[] = {{0.5f, 910, true}, {0.0f, -910, false}, {-240.0f, -910, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        // The height is set before the stage pass because that pass reads it. 0.5 gives angle 910
        // and 0.0 already gives -910, so the comparison is strictly above zero.
        player_->work->position = {-430.0f, c.y, 100.0f};
        JackorraStageExec(stage_);
        EXPECT_EQ(Gravity.angleX, c.angle);
        EXPECT_EQ(Gravity.z < 0.0f, c.towardMinusZ);
    }
}

// A request to enter a table is honoured by character. For Brakklod it is neither carried out nor
// cleared; for Zibex one stage pass changes the act, clears the request, refills the balls and
// sets the mode to Start, so the following passes set the table up.
TEST_F(JackorraTest, ATableRequestTakesZibexToTheTableButNeverBrakklod) {
    SetUpAct();
    CurrentCharacter = Character::Brakklod;
    player_->work->objectWord = Character::Brakklod << 8;
    JackorraState.actRequest = JackorraRequest::EnterTableB;
    // Three passes, so that a change that needs the set-up's two passes would have shown by now.
    for (int i = 0; i < 3; ++i) JackorraStageExec(stage_);
    EXPECT_EQ(CurrentAct, 0);
    EXPECT_EQ(JackorraState.actRequest, JackorraRequest::EnterTableB);

    CurrentCharacter = Character::Zibex;
    player_->work->objectWord = Character::Zibex << 8;
    JackorraState.actRequest = JackorraRequest::EnterTableA;
    // One ball left beforehand, so the 3 read after the pass proves that entering a table refills
    // them.
    JackorraState.ballCount = 1;
    JackorraStageExec(stage_);
    EXPECT_EQ(CurrentAct, JackorraAct::TableA);
    EXPECT_EQ(JackorraState.actRequest, 0u);
    EXPECT_EQ(JackorraState.ballCount, 3);
    EXPECT_EQ(stage_->work->mode, JackorraMode::Start);
}

// One pass turns the request into the act change and two more set the hall up. The place is that
// of return point 0 in the table of starts above, so leaving this way also has to have set the
// return point.
TEST_F(JackorraTest, TheLowerAreasLadderLeadsBackToTheHallAtItsOwnPoint) {
    CurrentAct = JackorraAct::LowerArea;
    SetUpAct();
    JackorraState.actRequest = JackorraRequest::LeaveLowerArea;
    JackorraStageExec(stage_);
    EXPECT_EQ(CurrentAct, JackorraAct::Hall);
    JackorraStageExec(stage_);
    JackorraStageExec(stage_);
    ExpectAt(Player(), {-236.0f, -201.0f, -555.0f});
}

// The ball is lost strictly below the drain height: at -10 it still plays, at -10.01 it is gone.
// It comes back over the start, at y 35 where the act's start is 25, with its speed cleared, and
// the act stays while balls are left.
TEST_F(JackorraTest, OnlyABallBelowTheDrainIsLost) {
    CurrentAct = JackorraAct::TableA;
    SetUpAct();
    player_->work->position = {137.0f, -10.0f, 200.0f};
    JackorraStageExec(stage_);
    EXPECT_EQ(JackorraState.ballCount, 3);
    player_->work->position = {137.0f, -10.01f, 200.0f};
    // A speed is given so that the zero afterwards shows the loss stopped the ball. Without that
    // the new ball would leave its start with the old one's motion.
    pw_.localSpeed = {3.0f, -1.0f, 0.0f};
    JackorraStageExec(stage_);
    EXPECT_EQ(JackorraState.ballCount, 2);
    ExpectAt(Player(), {137.0f, 35.0f, 64.0f});
    EXPECT_EQ(pw_.localSpeed.x, 0.0f);
    EXPECT_EQ(CurrentAct, JackorraAct::TableA);
}

// With 100 rings or more the third loss leads to the hall at return point 1; with 99 it leads down
// to the lower area. The same limit holds on both tables, which differ here only in their drain
// heights.
TEST_F(JackorraTest, TheThirdLostBallLeavesForTheHallOnlyWithAHundredRings) {
    const struct {
        int act;
        float drainY;
        int16_t rings;
        int wantAct;
        Vec3 wantStart;
    } cases[] = {
        {2, -11.0f, 100, 0, {238.0f, -70.0f, -101.0f}}, {2, -11.0f, 99, 1, {19.0f, -1694.87f, 2849.74f}},
        {3, -246.0f, 100, 0, {238.0f, -70.0f, -101.0f}}, {3, -246.0f, 99, 1, {19.0f, -1694.87f, 2849.74f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.act * 1000 + c.rings);
        // The ball count and return point of the case before would carry over, and the case would
        // then lose its last ball too early. The state is reset before the act is set, since the
        // set-up works from it.
        ResetJackorraStageState();
        ResetRings();
        AddRings(c.rings);
        CurrentAct = static_cast<int16_t>(c.act);
        SetUpAct();
        // The ball is put below the drain again before each pass because the pass that counts a
        // loss lifts it back over the start. Three losses take the count from 3 to nothing, and
        // the third changes the act in that same pass.
        for (int ball = 0; ball < 3; ++ball) {
            player_->work->position = {0.0f, c.drainY, 0.0f};
            JackorraStageExec(stage_);
        }
        EXPECT_EQ(CurrentAct, c.wantAct);
        // Leaving is also asked of the player, through his subMode. That is read before the two
        // set-up passes, which belong to the act he arrives in.
        EXPECT_EQ(player_->work->subMode, kLeaveTableAction);
        JackorraStageExec(stage_);
        JackorraStageExec(stage_);
        ExpectAt(Player(), c.wantStart);
    }
}

// Losing a ball on this table also drops the cards collected so far and starts a new ball task.
// The ball waits at y -205, thirty above the act's start.
TEST_F(JackorraTest, TheSecondTableGivesANewBallAfterALoss) {
    CurrentAct = JackorraAct::TableB;
    SetUpAct();
    // The act's own set-up has already made a ball task. Destroying it here means the one found
    // after the loss can only have come from the loss.
    for (Task* t : All(PinballBallStartExec)) DestroyTask(t);
    JackorraState.cardHandCount = 3;
    player_->work->position = {-430.0f, -245.5f, 100.0f};
    JackorraStageExec(stage_);
    ExpectAt(Player(), {-430.0f, -205.0f, 100.0f});
    EXPECT_EQ(JackorraState.cardHandCount, 0);
    const std::vector<Task*> starts = All(PinballBallStartExec);
    ASSERT_EQ(starts.size(), 1u);
    // The delay of 2 counts down through 0: the ball comes on the third pass.
    player_->work->subMode = 0;
    for (int pass = 1; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        // With a delay of 2 the first pass leaves 1, the second 0, and the third finds it spent
        // and asks the player for the pinball action.
        PinballBallStartExec(starts[0]);
        EXPECT_EQ(player_->work->subMode, pass == 3 ? kPinballAction : 0);
    }
}

// The lamps follow the drawn frame divided by 8: frames 0 and 7 give 0 and are off, 8 and 15 give
// 1 and are on, 16 gives 2 and is off again.
TEST_F(JackorraTest, TheFirstTablesLampsBlinkEveryEightDrawnFrames) {
    ModelMaterial m[6] = {};
    ModelMaterial* slots[6] = {&m[0], &m[1], &m[2], &m[3], &m[4], &m[5]};
    BlinkGroup saved[kBlinkGroupCount];
    // The blink groups are a global table. Each is pointed at one material of this function, so
    // one texture per group can be read, and the old entries are kept to be put back at the end.
    for (int i = 0; i < kBlinkGroupCount; ++i) {
        saved[i] = JackorraBlinkGroups[i];
        JackorraBlinkGroups[i].materials = &slots[i];
        JackorraBlinkGroups[i].count = 1;
    }
    // Lighting swaps within a pair of pictures: 6 with 7, 10 with 11, 14 with 15. Groups that
    // share a pair run against each other, so while group 0 changes from 6 to 7, group 2 changes
    // from 7 to 6.
    const uint32_t off[6] = {6, 11, 7, 10, 15, 14}, on[6] = {7, 10, 6, 11, 14, 15};
    for (uint32_t frame : {0u, 7u, 8u, 15u, 16u}) {
        SCOPED_TRACE(frame);
        BlinkJackorraTableLamps(frame);
        const bool lit = (frame / 8) % 2 == 1;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(m[i].texture, lit ? on[i] : off[i]);
    }
    // The materials and slots live on this function's stack, so the table must not keep pointing
    // at them once it returns.
    for (int i = 0; i < kBlinkGroupCount; ++i) JackorraBlinkGroups[i] = saved[i];
}

// The first ring comes on pass 6 and each further one seven passes later. Rings are read before
// and after every call, so the list holds the passes on which the count moved.
TEST_F(JackorraTest, APayoutOfThreePaysOnPassesSixThirteenAndTwenty) {
    Task* payout = StartRingPayout(3);
    ASSERT_NE(payout, nullptr);
    std::vector<int> paid;
    int pass = 0;
    // The loop ends when the task stops being a ring task. The limit of 40 keeps a payout that
    // does not finish from hanging the run.
    while (payout->exec == JackorraRingExec && pass < 40) {
        ++pass;
        const uint16_t before = GetRings();
        JackorraRingExec(payout);
        if (GetRings() != before) paid.push_back(pass);
    }
    EXPECT_EQ(paid, (std::vector<int>{6, 13, 20}));
    EXPECT_EQ(pass, 21); // freed on the pass after the last ring
    EXPECT_EQ(GetRings(), 3);

    // A payout of nothing waits the same six passes as the first ring would take, then ends
    // without touching the three rings already paid.
    Task* none = StartRingPayout(0);
    pass = 0;
    while (none->exec == JackorraRingExec && pass < 40) {
        ++pass;
        JackorraRingExec(none);
    }
    EXPECT_EQ(pass, 6);
    EXPECT_EQ(GetRings(), 3);
}

// The collection asks for five but finds two: it takes one on each of the first two passes and
// ends on the third, so rings do not go below zero and the rest of the demand is dropped.
TEST_F(JackorraTest, ACollectionTakesARingAPassWhileThereAreAny) {
    AddRings(2);
    Task* take = StartRingCollection(5);
    ASSERT_NE(take, nullptr);
    int pass = 0;
    while (take->exec == JackorraRingExec && pass < 20) {
        ++pass;
        JackorraRingExec(take);
    }
    EXPECT_EQ(GetRings(), 0);
    EXPECT_EQ(pass, 3);
    // With no rings at all it ends on its first pass.
    Task* empty = StartRingCollection(5);
    JackorraRingExec(empty);
    EXPECT_NE(empty->exec, JackorraRingExec);
}

// The clamp works on the upper side alone: 8.5 becomes 8 but -20 stays -20. A caller that needs a
// limit in both directions has to use the absolute forward speed, which turns -3.5 into 3.5.
TEST_F(JackorraTest, SmallHelpersClampAndZero) {
    EXPECT_EQ(ClampSpeedToEight(8.0f), 8.0f);
    EXPECT_EQ(ClampSpeedToEight(8.5f), 8.0f);
    EXPECT_EQ(ClampSpeedToEight(-20.0f), -20.0f);
    pw_.localSpeed = {-3.5f, 1.0f, 2.0f};
    EXPECT_EQ(GetPlayerAbsForwardSpeed(), 3.5f);
    player_->work->position = {5.0f, 6.0f, 7.0f};
    PlayerMotion(&mw_)->wantedYaw = 0x1234;
    // Two flags are set and one is expected to remain: clearing the player's motion drops the
    // history flag but leaves the timers frozen, since that belongs to the table and not to the
    // ball.
    JackorraState.flags = JackorraFlag::PlayerHistory | JackorraFlag::TimersFrozen;
    ClearPlayerMotionState();
    ExpectAt(Player(), {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(pw_.localSpeed.x, 0.0f);
    EXPECT_EQ(PlayerMotion(&mw_)->wantedYaw, 0);
    EXPECT_EQ(JackorraState.flags, JackorraFlag::TimersFrozen);
}

} // namespace

namespace {

// The hall's land as the stage data lays it: a floor under every start, the
// tables' floors ending where a rolling ball drains, and the lamps the
// level task blinks.
class JackorraStageDataTest : public JackorraTest {};

// Each start must lie above its floor by no more than 25, so the player or ball drops a short way
// onto it. Starts are listed with their act because the floor is looked up in that act's land.
TEST_F(JackorraStageDataTest, EveryStartStandsOnItsActsFloor) {
    BindJackorraStageData();
    const struct {
        int act;
        Vec3 start;
    } cases[] = {
        {0, {75.0f, -201.0f, 270.0f}},  {0, {238.0f, -70.0f, -101.0f}}, {0, {-236.0f, -201.0f, -555.0f}},
        {1, {19.0f, -1694.87f, 2849.74f}}, {2, {137.0f, 25.0f, 64.0f}},  {3, {-430.0f, -235.0f, 100.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.act);
        // The last argument is a number far above any start. If it were handed back because no
        // floor was found, the next check would fail, where a low number would slip through it.
        const float floor = JackorraFloorHeight(c.act, c.start, 1.0e6f);
        EXPECT_LT(floor, c.start.y);
        EXPECT_GE(floor, c.start.y - 25.0f);
        // The land tables of every level lie in one row of slots, kLandActCount to a level, so an
        // act is found at level times that count plus the act.
        ASSERT_NE(LandTableSlots[Level::Jackorra * kLandActCount + c.act], nullptr);
    }
    // The first table at y 0 above its drain height, ending at its +z end;
    // the second's deck at -240 above its drain at -245, and its high deck.
    EXPECT_EQ(JackorraFloorHeight(2, {137.0f, 5.0f, 169.0f}, -1.0e6f), 0.0f);
    // At z 169 the table is still there and at 171 it has ended, so the edge lies between. Here
    // the last argument is far below, so finding no floor at all also counts as a drop past the
    // drain height.
    EXPECT_LT(JackorraFloorHeight(2, {137.0f, 5.0f, 171.0f}, -1.0e6f), kTableADrainY);
    // The same x and z give two answers: looked at from y 600 the high deck at 500 is found, and
    // from -235 the lower deck at -240. The floor is searched for downward from the point.
    EXPECT_EQ(JackorraFloorHeight(3, {-430.0f, 600.0f, 100.0f}, -1.0e6f), 500.0f);
    EXPECT_EQ(JackorraFloorHeight(3, {-430.0f, -235.0f, 240.0f}, -1.0e6f), -240.0f);
    EXPECT_LT(JackorraFloorHeight(3, {-430.0f, -235.0f, 260.0f}, -1.0e6f), kTableBDrainY);
}

TEST_F(JackorraStageDataTest, TheFirstTablesFiftyNineLampsBlinkInTheirSixGroups) {
    BindJackorraStageData();
    uint32_t total = 0;
    const uint32_t sizes[kBlinkGroupCount] = {3, 1, 1, 46, 1, 7};
    const uint32_t lit[kBlinkGroupCount] = {7, 10, 6, 11, 14, 15};
    // Frame 8 is the first of the lit half of the blink.
    BlinkJackorraTableLamps(8);
    for (int g = 0; g < kBlinkGroupCount; ++g) {
        SCOPED_TRACE(g);
        ASSERT_EQ(JackorraBlinkGroups[g].count, sizes[g]);
        for (uint32_t i = 0; i < sizes[g]; ++i) EXPECT_EQ(JackorraBlinkGroups[g].materials[i]->texture, lit[g]);
        total += JackorraBlinkGroups[g].count;
    }
    EXPECT_EQ(total, 59u);
    // Frame 0 is in the dark half. The last of the 46 lamps of group 3 is read, so a group whose
    // count stopped short would leave it at its lit picture 11.
    BlinkJackorraTableLamps(0);
    EXPECT_EQ(JackorraBlinkGroups[3].materials[45]->texture, 10u);
}

} // namespace

namespace {

// The tables' bonus timers: their count, their panels, their bits.
class JackorraBonusTimerTest : public JackorraTest {
protected:
    // The act and the view are set after the base has reset them. Both are needed for the first
    // table's panels: in another act the timer ends on its next pass and in another view it draws
    // nothing.
    void SetUp() override {
        JackorraTest::SetUp();
        BindJackorraStageData();
        CurrentAct = JackorraAct::TableA;
        JackorraState.tableCameraPreset = kTableViewPreset;
    }
    // One pass of the timer: the panels it drew, or -1 once it has ended.
    int Pass(Task* t) {
        // The panel count is a global that drawing adds to, so it is cleared before the call. An
        // ended timer keeps its memory until its exec, by then DestroyTask, is called once more,
        // which is why the exec and the work can still be read after this.
        BonusPanelsDrawn = 0;
        t->exec(t);
        return t->exec == DestroyTask ? -1 : BonusPanelsDrawn;
    }
};

// The count goes down first and is shown afterwards. A timer of 1 therefore ends on its first pass
// with no panel drawn, and its end clears its own mode bit from the flags.
TEST_F(JackorraBonusTimerTest, TheCountIsLoweredBeforeThePanelShowsItsSeconds) {
    JackorraState.flags = JackorraFlag::ModeFirst << 4;
    Task* one = CreateBonusTimer(BonusTimerMode4Exec, 1);
    EXPECT_EQ(Pass(one), -1);
    EXPECT_EQ(JackorraState.flags, 0u);

    Task* minute = CreateBonusTimer(BonusTimerMode4Exec, 60);
    // After pass n there are 60 - n frames left, from 59 down to 1. Divided by 60 that is no whole
    // second, so both digits read 0 for the whole of this loop, and the sixtieth pass ends the
    // timer.
    for (int pass = 1; pass <= 59; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_EQ(Pass(minute), 1);
        const PanelDigits d = BonusPanelDigits(BonusFramesLeft(minute->work));
        EXPECT_EQ(d.tens, 0);
        EXPECT_EQ(d.units, 0);
    }
    EXPECT_EQ(Pass(minute), -1);

    Task* half = CreateBonusTimer(BonusTimerMode4Exec, 1800);
    EXPECT_EQ(Pass(half), 1);
    // 1800 frames are 30 seconds, but the first pass has already taken one: 1799 frames show as
    // 29.
    const PanelDigits first = BonusPanelDigits(BonusFramesLeft(half->work));
    EXPECT_EQ(first.tens, 2);
    EXPECT_EQ(first.units, 9);
}

// 100 goes to 99 on the first pass, stays 99 through five frozen passes that draw nothing, and
// reads 98 on the first pass after the freeze. The flag stops both the count and the panel.
TEST_F(JackorraBonusTimerTest, FrozenTimersStandStillUnseenAndGoOnWhereTheyStopped) {
    Task* t = CreateBonusTimer(BonusTimerMode5Exec, 100);
    EXPECT_EQ(Pass(t), 1);
    JackorraState.flags |= JackorraFlag::TimersFrozen;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Pass(t), 0);
    EXPECT_EQ(BonusFramesLeft(t->work), 99);
    JackorraState.flags &= ~JackorraFlag::TimersFrozen;
    EXPECT_EQ(Pass(t), 1);
    EXPECT_EQ(BonusFramesLeft(t->work), 98);
    // Away from the table view the first table's panels hide.
    JackorraState.tableCameraPreset = 0;
    // The result is 0 and not -1: hiding the panel does not end the timer, so it can be seen again
    // when the table view returns.
    EXPECT_EQ(Pass(t), 0);
}

// A timer checks on its pass that its table is still being played. The mode timer then clears both
// bits that were set, its own and the lowest one. The lamp timer trades its bit for LampRanOut, so
// whoever watches the lamps sees it ended.
TEST_F(JackorraBonusTimerTest, LeavingTheTableEndsItsTimersAndClearsTheirBits) {
    JackorraState.flags = (JackorraFlag::ModeFirst << 3) | 1u;
    Task* t = CreateBonusTimer(BonusTimerMode3Exec, 2700);
    CurrentAct = JackorraAct::LowerArea;
    EXPECT_EQ(Pass(t), -1);
    EXPECT_EQ(JackorraState.flags, 0u);
    // A lamp timer of the second table ends away from it, marking a lamp run out.
    JackorraState.flags = JackorraFlag::LampFirst << 2;
    Task* lamp = CreateBonusTimer(BonusLampTimer2Exec, 2700);
    EXPECT_EQ(Pass(lamp), -1);
    EXPECT_EQ(JackorraState.flags, static_cast<uint32_t>(JackorraFlag::LampRanOut));
}

// Two frames last two passes: the first leaves one and draws, the second reaches zero and ends.
// Time running out leaves the same mark as leaving the table does.
TEST_F(JackorraBonusTimerTest, ALampRunsOnTheSecondTableUntilItsTimeIsUp) {
    CurrentAct = JackorraAct::TableB;
    JackorraState.tableCameraPreset = 0; // the lamps' panels show in any view
    JackorraState.flags = JackorraFlag::LampFirst << 1;
    Task* lamp = CreateBonusTimer(BonusLampTimer1Exec, 2);
    EXPECT_EQ(Pass(lamp), 1);
    EXPECT_EQ(Pass(lamp), -1);
    EXPECT_EQ(JackorraState.flags, static_cast<uint32_t>(JackorraFlag::LampRanOut));
}

// The panels are drawn from a bare work block, with no task behind it. In mode 0 each of the two
// flags takes a panel away: none set gives two, one gives one, both give none. In mode 2 the count
// of panels stays one whether the gate step is 0 or 7.
TEST_F(JackorraBonusTimerTest, ModeZeroAndTwoChooseTheirPanels) {
    const struct {
        int mode;
        uint32_t flags;
        uint8_t gateStep;
        int panels;
    } cases[] = {{0, 0, 0, 2}, {0, JackorraFlag::PanelMode0First, 0, 1}, {0, JackorraFlag::PanelMode0Both, 0, 0},
                 {2, 0, 0, 1},  {2, 0, 7, 1},                          {3, 0, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 100 + c.gateStep);
        JackorraState.flags = c.flags;
        JackorraState.gateBonusStep = c.gateStep;
        TaskWork tw{};
        // Ten seconds at 60 frames each. The helper hands back a reference into the block, so the
        // assignment writes the timer's own field.
        BonusFramesLeft(&tw) = 600;
        EXPECT_EQ(DrawBonusTimerPanels(&tw, c.mode), c.panels);
    }
}

// One pass is enough to lay the rings as child tasks and to set both placed flags. It also leaves
// one payout task behind, with its amount in a byte of its work, so the amount can be read without
// running the payout.
TEST_F(JackorraBonusTimerTest, TheShowerLaysSixteenRingsAgainAndPaysTwentyOnceAllAreTaken) {
    Task* shower = CreateBonusTimer(BonusTimerMode1Exec, 1800);
    Pass(shower);
    int rings = 0;
    for (Task* c = shower->firstChild; c != nullptr; c = c->next) ++rings;
    EXPECT_EQ(rings, kShowerRingCount);
    EXPECT_EQ(JackorraState.flags & (JackorraFlag::ShowerPlacedA | JackorraFlag::ShowerPlacedB),
              JackorraFlag::ShowerPlacedA | JackorraFlag::ShowerPlacedB);
    const std::vector<Task*> payouts = All(JackorraRingExec);
    ASSERT_EQ(payouts.size(), 1u);
    EXPECT_EQ(payouts[0]->work->spareByteB, kShowerPayout);
    // While rings are left the shower runs them and shows its panel.
    EXPECT_EQ(Pass(shower), 1);
}

} // namespace

namespace {

// Builds on the bonus timer fixture for its act and view: the announcements belong to the first
// table and end elsewhere.
class JackorraAnnouncementTest : public JackorraBonusTimerTest {
protected:
    // The bonus number is put in the mode before the first exec, because the set-up pass picks the
    // word by it.
    Task* Announce(int8_t mode) {
        Task* t = CreateTask(kTaskWork, 1, InitBonusAnnouncement);
        t->work->mode = mode;
        return t;
    }
};

// One countdown drives the whole show. At pass p it stands at 76 - p, so the letters at pass 6
// answer to 70, the underline at 64 to 12, the hiding at 71 to 5, and the end at 76 to 0.
TEST_F(JackorraAnnouncementTest, TheNameFliesInStandsUnderlinedAndFadesInSeventySixPasses) {
    Task* t = Announce(3);
    const BonusWord& word = BonusWords[3];
    int pass = 0;
    // Each of these takes the first pass on which its sign is seen. Passes are counted from 1, so
    // 0 can mean that it has not happened yet.
    int lettersOnAt = 0, underlineOnAt = 0, hiddenAt = 0, allShownAt = 0;
    while (t->exec != DestroyTask && pass < 200) {
        ++pass;
        t->exec(t);
        const uint16_t f = t->work->flags;
        if (!lettersOnAt && (f & AnnouncementFlag::Letters)) lettersOnAt = pass;
        if (!underlineOnAt && (f & AnnouncementFlag::Underline)) underlineOnAt = pass;
        if (lettersOnAt && !hiddenAt && !(f & AnnouncementFlag::Letters)) hiddenAt = pass;
        if (!allShownAt && t->work->subMode == word.length) allShownAt = pass;
        if (pass == 6) {
            // The backdrop gains a tenth a pass, which makes 0.6 at the sixth, the pass on which
            // the letter tasks are made.
            EXPECT_NEAR(AnnouncementAlpha(t->work), 0.6f, 1e-5f);
            int letters = 0;
            for (Task* c = t->firstChild; c != nullptr; c = c->next) ++letters;
            EXPECT_EQ(letters, word.length);
        }
        // The underline starts at pass 64 and grows on that pass too, so 64 to 67 are the four
        // growths.
        if (pass == 67) EXPECT_NEAR(t->work->scale.x, 1.0f, 1e-5f); // four growths of 0.25
    }
    EXPECT_EQ(pass, 76);
    EXPECT_EQ(lettersOnAt, 6);     // countdown 70
    EXPECT_EQ(underlineOnAt, 64);  // countdown 12
    EXPECT_EQ(hiddenAt, 71);       // countdown 5
    // The letters run in the pass they are made: the last waits 2 x 9
    // passes, shows its first frame in the next and its 3D letter with its
    // third, two passes later.
    EXPECT_EQ(allShownAt, 6 + 2 * (word.length - 1) + 2);
    // The task has ended, but its work is still there to read until its exec is called again. The
    // backdrop has faded to 0.6 + 0.5 - 0.8 = 0.3 and not to nothing.
    EXPECT_NEAR(AnnouncementGrey(t->work), 1.0f, 1e-5f);
    EXPECT_NEAR(AnnouncementAlpha(t->work), 0.6f + 0.5f - 0.8f, 1e-5f);
}

// The word must lie 4 ahead of the camera along its line of sight. Looking straight up and
// straight down are in the list because a yaw taken from the look has no direction to go by there.
TEST_F(JackorraAnnouncementTest, ItStandsInFrontOfTheCameraWhicheverWayItLooks) {
    const struct {
        Vec3 look;
    } cases[] = {{{0, 0, -1}}, {{0, 0, 1}}, {{0, 1, 0}}, {{0, -1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.look.y * 10 + c.look.z);
        CameraData.position = {10.0f, 20.0f, 30.0f};
        CameraData.target = {10.0f + c.look.x * 50, 20.0f + c.look.y * 50, 30.0f + c.look.z * 50};
        Task* t = Announce(0);
        t->exec(t);
        const Vec3 p = t->work->position;
        const Vec3 ahead{p.x - 10.0f, p.y - 20.0f, p.z - 30.0f};
        // The offset from the camera multiplied into the unit look gives the distance ahead,
        // whatever the offset sideways. Ten times y plus z keeps the four traces apart.
        EXPECT_NEAR(ahead.x * c.look.x + ahead.y * c.look.y + ahead.z * c.look.z, 4.0f, 1e-3f);
        DestroyTask(t);
    }
}

// One pass in the second table's act is enough, and it is the word's first pass: the act is
// checked even before anything has been shown.
TEST_F(JackorraAnnouncementTest, LeavingTheFirstTableEndsIt) {
    Task* t = Announce(1);
    CurrentAct = JackorraAct::TableB;
    t->exec(t);
    EXPECT_EQ(t->exec, DestroyTask);
}

} // namespace

namespace {

// The hall's gold: the counter the ring counters bank into, the pile that
// rises with it and the wall that stands until it reaches 400.
class JackorraGoldTest : public JackorraTest {
protected:
    // The gold pile looks for a player near it by his collision body, which nothing in these tests
    // would otherwise have made. It is given here once and stays at the origin with him.
    void SetUp() override {
        JackorraTest::SetUp();
        BindJackorraStageData();
        ResetCollisionLists();
        // The player's body, where the player framework leaves it each pass.
        static const CollisionEntry body = {0, kShapeSphere, 0, 0, kEntryWorldCentre, {0, 0, 0}, 5, 0, 0, 0, {0, 0, 0}};
        InitCollision(player_, &body, 1, 0);
        player_->work->position = {0.0f, 0.0f, 0.0f};
    }
    // The pile publishes its work in a global, which must not point into a task the base is about
    // to take down.
    void TearDown() override {
        GoldPileWork = nullptr;
        JackorraTest::TearDown();
    }
    // One pass of a wall at the player: whether it stood in the way.
    bool WallStands(Task* wall) {
        // The lists are emptied first, so an entry of the wall's kind can only come from the call
        // that follows. The test looks at whether the wall registered its shape and runs no
        // collision checks.
        ResetCollisionLists();
        wall->exec(wall);
        return CollisionKindCounts[8] != 0;
    }
};

// The pile starts 92 below its place and rises in proportion to the gold up to 400: at 399 it
// lacks 92 / 400 = 0.23. Its level follows other steps, so 399 and 400 share level 1 while the
// wall stands for the first and is gone for the second.
TEST_F(JackorraGoldTest, FourHundredOpensTheWallAndRaisesThePileToItsPlace) {
    Task* pile = CreateTask(kTaskWork, 3, GoldPileMain);
    pile->work->position = {0.0f, 0.0f, 0.0f};
    pile->exec(pile);
    // The pile's first pass publishes its work. From then on other code can reach the pile without
    // searching the task lists.
    ASSERT_EQ(GoldPileWork, pile->work);
    Task* wall = CreateTask(kTaskWork, 3, GoldWallMain);
    wall->work->scale = {20.0f, 30.0f, 5.0f};
    wall->exec(wall); // its set-up
    const struct {
        int32_t gold;
        bool wall;
        float offset;
        uint8_t level;
    } cases[] = {{0, true, -92.0f, 0}, {399, true, -0.23f, 1}, {400, false, 0.0f, 1},
                 {2500, false, 0.0f, 3}, {-5, false, 0.0f, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gold);
        EXPECT_EQ(SetJackorraGoldCount(c.gold), 1);
        // The wall reads the counter itself. It is run before the pile here, and still opens on
        // the pass after the gold was set.
        EXPECT_EQ(WallStands(wall), c.wall);
        pile->exec(pile);
        EXPECT_NEAR(pile->work->workFloatB, c.offset, 1e-4f);
        EXPECT_EQ(pile->work->subMode, c.level);
    }
    EXPECT_EQ(GetJackorraGoldCount(), 9999); // a negative counter reads 9999
}

// Without a pile the setter still answers 1 and keeps the value. The wall holds no memory of
// having been open: set back to 399 it stands again, so an opened wall depends on the counter
// staying at 400 or more.
TEST_F(JackorraGoldTest, TheCounterStaysWithNoPileInRange) {
    // Kept, not refused, while no pile stands: banked rings are not lost
    // and an opened wall stays open.
    ASSERT_EQ(GoldPileWork, nullptr);
    EXPECT_EQ(SetJackorraGoldCount(400), 1);
    EXPECT_EQ(GetJackorraGoldCount(), 400);
    Task* wall = CreateTask(kTaskWork, 3, GoldWallMain);
    wall->exec(wall);
    EXPECT_FALSE(WallStands(wall));
    SetJackorraGoldCount(399);
    EXPECT_TRUE(WallStands(wall));
}

// With 10 gold a pile of Zibex's would lie almost 90 below its place. For Brakklod it stands at
// offset 0, but the wall goes by the number alone and stays shut.
TEST_F(JackorraGoldTest, BrakklodsPileStandsFullButTheWallStillFollowsTheCounter) {
    CurrentCharacter = Character::Brakklod;
    player_->work->objectWord = Character::Brakklod << 8;
    SetJackorraGoldCount(10);
    Task* pile = CreateTask(kTaskWork, 3, GoldPileMain);
    pile->exec(pile);
    pile->exec(pile);
    EXPECT_EQ(pile->work->workFloatB, 0.0f);
    Task* wall = CreateTask(kTaskWork, 3, GoldWallMain);
    wall->exec(wall);
    EXPECT_TRUE(WallStands(wall));
    // The pile's end lets go of it.
    DestroyTask(pile);
    // Destroying the task clears the published pointer, so code that looks for the pile afterwards
    // finds none and not a freed one.
    EXPECT_EQ(GoldPileWork, nullptr);
}

} // namespace

namespace {

// Links two sets of data that must agree: the race course and the lower area's land. Each point
// has to lie exactly on a floor and farther from the rival's start than the one before, measured
// flat in x and z.
TEST_F(JackorraStageDataTest, TorvysRaceRunsOnTheLowerAreasFloorFromHisStartOnward) {
    BindJackorraStageData();
    const RaceCourse c = ProgramRaceCourse(4);
    ASSERT_NE(c.points, nullptr);
    ASSERT_GE(c.count, 2);
    const StartPositionRecord* start = nullptr;
    // The table ends at a record with kLevelListEnd. The last record for this level and act is
    // kept if there should be more than one.
    for (const StartPositionRecord* r = StartPositionTables[Character::Torvy]; r && r->level != kLevelListEnd; ++r)
        if (r->level == Level::Jackorra && r->act == 1) start = r;
    ASSERT_NE(start, nullptr);
    const Vec3 torvy{start->x, start->y, start->z};
    // Below any distance, so the first point passes even if it lies right at the start.
    float last = -1.0f;
    for (int i = 0; i < c.count; ++i) {
        SCOPED_TRACE(i);
        const Vec3 p{c.points[i].x, c.points[i].y, c.points[i].z};
        // The floor is looked for from one unit above the point, so a point that lies exactly on
        // it is not missed for being level with it.
        EXPECT_EQ(JackorraFloorHeight(1, {p.x, p.y + 1.0f, p.z}, 1.0e6f), p.y); // on the floor
        const float dx = p.x - torvy.x, dz = p.z - torvy.z;
        const float from = std::sqrt(dx * dx + dz * dz);
        EXPECT_GT(from, last); // onward, away from his start
        last = from;
    }
    EXPECT_LT(last, 700.0f);
}

} // namespace

#include "core/math/angles.h"
#include "stages/jackorra/decorations.h"
#include "stages/jackorra/hall_kinds.h"

namespace {

// The hall's decorations and the object kinds they are built from.
class JackorraHallKindsTest : public JackorraTest {
protected:
    // The stage data must be bound before a decoration is placed, since its set-up takes models
    // and shapes from it. The collision lists are emptied so that shapes left by an earlier test
    // do not take part.
    void SetUp() override {
        JackorraTest::SetUp();
        BindJackorraStageData();
        ResetCollisionLists();
        player_->work->position = {0.0f, 0.0f, 0.0f};
    }
    // A decoration placed at the origin with its three parameters, after
    // its first pass (the kind's set-up).
    template <int D>
    Task* Place(Vec3 parameters, Vec3 at = {0.0f, 0.0f, 0.0f}) {
        // Scale holds the three placement parameters and not a size, and both it and the position
        // are written before the first exec, which reads them. The extended work is asked for
        // because kinds that carry a rider keep their carry records there.
        Task* t = CreateTask(kTaskWork | kTaskExtWork, 3, HallDecorationMain<D>);
        t->work->position = at;
        t->work->scale = parameters;
        t->exec(t);
        return t;
    }
};

// The pitch plus two gives the passes a frame lasts, with one pass as the least shown: 0 gives 2,
// 3 gives 5 and -1 gives 1.
TEST_F(JackorraHallKindsTest, FramesChangeEveryPitchPlusTwoPassesAndWrapAfterTheLast) {
    // "O YUKH": frames 1-3 over the model's own (0); the pitch is parameter 3.
    const struct {
        float pitch;
        int passesPerFrame;
    } cases[] = {{0.0f, 2}, {-1.0f, 1}, {3.0f, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        Task* t = Place<kDecorYukh>({0.0f, 0.0f, c.pitch});
        std::vector<int> frames;
        for (int pass = 0; pass < 4 * c.passesPerFrame; ++pass) {
            t->exec(t);
            frames.push_back(t->work->mode);
        }
        std::vector<int> want;
        // Builds what should be seen. During a frame's wait the one before it is still up, and the
        // new one appears on the last pass of the wait. At two passes a frame that reads 0, 1, 1,
        // 2, 2, 3, 3, 0.
        for (int frame : {1, 2, 3, 0})
            for (int k = 0; k < c.passesPerFrame; ++k) want.push_back(k + 1 == c.passesPerFrame ? frame : (frame + 3) % 4);
        EXPECT_EQ(frames, want);
        DestroyTask(t);
    }
}

// The shifted pairs are shared by all objects of the kind and counted by users. The first
// placement makes them and the last one to go frees them. The mesh itself is shared too, so a
// drawing object lends it the shifted pairs and takes them back before its pass ends.
TEST_F(JackorraHallKindsTest, AFrameShowsOnlyWhileItsObjectDrawsAndItsCopyLastsWhileAnyObjectUsesIt) {
    UvFrameEntry* entries = HallDecorations.frames[kDecorYukh];
    ASSERT_NE(entries, nullptr);
    ModelMesh* mesh = entries[0].mesh;
    int16_t* own = mesh->uvs;
    Task* a = Place<kDecorYukh>({0.0f, 0.0f, -1.0f});
    Task* b = Place<kDecorYukh>({0.0f, 0.0f, -1.0f});
    EXPECT_EQ(entries[0].users, 2);
    ASSERT_NE(entries[0].shifted, nullptr);
    // Frame 1 shifts u by 64, masked to 12 bits; v stays.
    for (int i = 0; i < entries[0].count; ++i) {
        EXPECT_EQ(entries[0].shifted[2 * i], static_cast<int16_t>(own[2 * i] + 64));
        EXPECT_EQ(entries[0].shifted[2 * i + 1], own[2 * i + 1]);
    }
    a->exec(a); // frame 1 drawn, then the mesh is its own again
    EXPECT_EQ(a->work->mode, 1);
    // Any other user of this mesh draws it next with whatever pointer it holds, so the mesh's own
    // pairs have to be back by now.
    EXPECT_EQ(mesh->uvs, own);
    DestroyTask(a);
    EXPECT_EQ(entries[0].users, 1);
    EXPECT_NE(entries[0].shifted, nullptr);
    DestroyTask(b);
    EXPECT_EQ(entries[0].users, 0);
    EXPECT_EQ(entries[0].shifted, nullptr);
}

// The lit flower draws with the plain flower's model. It may change the material's attributes for
// its own drawing, but must put them back, or the plain flowers would light up too. An odd first
// parameter means lit: 1 and 3 do, 0 and 2 do not.
TEST_F(JackorraHallKindsTest, TheLitFlowersSwitchOnOddParameters) {
    Model* model = static_cast<Model*>(HallDecorations.models[kDecorFlowerA]->model);
    const uint32_t before = model->materials[0].attributes;
    const struct {
        float parameter;
        uint8_t lit;
    } cases[] = {{1.0f, 1}, {3.0f, 1}, {0.0f, 0}, {2.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        Task* t = Place<kDecorFlowerAL>({c.parameter, 0.0f, 0.0f});
        EXPECT_EQ(t->work->subMode, c.lit);
        t->exec(t);
        // The shared model is as it was once the flower has drawn.
        EXPECT_EQ(model->materials[0].attributes, before);
        DestroyTask(t);
    }
}

// The roulette has two degrees of its own, so parameter 0 gives 2 degrees, 364 units of 65536, and
// parameter 1 gives 3 degrees, 546. A parameter of -2 cancels its own turn and it stands still.
TEST_F(JackorraHallKindsTest, TheRouletteTurnsItsSpeedPlusParameterOneDegrees) {
    const struct {
        float degrees;
        uint16_t perPass;
    } cases[] = {{0.0f, 364}, {-2.0f, 0}, {1.0f, 546}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        Task* t = Place<kDecorRoulette>({c.degrees, 0.0f, 0.0f});
        t->exec(t);
        t->exec(t);
        // Two passes after the set-up. The set-up itself does not turn it, or three steps would be
        // seen.
        EXPECT_EQ(t->work->objectHalves[0], static_cast<uint16_t>(2 * c.perPass));
        DestroyTask(t);
    }
}

// Each size is multiplied by one plus its parameter: 23 x 2 = 46, 26 x 1.5 = 39 and 1 x 1 = 1. A
// factor below zero is taken as zero, so a parameter of -3 gives an empty box and not one turned
// inside out; the centre's distance shrinks with it.
TEST_F(JackorraHallKindsTest, AScaledObjectsShapeGrowsWithItsParametersButNeverBelowNothing) {
    // "O MAP2F": one box, centre (0, 0, 1), sizes (23, 26, 1).
    Task* big = Place<kDecorMap>({1.0f, 0.5f, 0.0f});
    ASSERT_NE(big->work->collision, nullptr);
    const CollisionEntry& e = big->work->collision->entries[0];
    EXPECT_FLOAT_EQ(e.a, 46.0f);
    EXPECT_FLOAT_EQ(e.b, 39.0f);
    EXPECT_FLOAT_EQ(e.c, 1.0f);
    EXPECT_FLOAT_EQ(e.centre.z, 1.0f);
    Task* gone = Place<kDecorMap>({-3.0f, -1.0f, -1.5f});
    const CollisionEntry& g = gone->work->collision->entries[0];
    EXPECT_EQ(g.a, 0.0f);
    EXPECT_EQ(g.b, 0.0f);
    EXPECT_EQ(g.c, 0.0f);
    EXPECT_EQ(g.centre.z, 0.0f);
}

// The air bit alone stops a bump, but with the ground bit beside it the bump still starts, so
// 0x0003 passes and 0x0002 does not. The approach is the distance two passes ago less the distance
// now: 10.25 to 10 is enough, 10.1 to 10 is not, and moving away never counts.
TEST_F(JackorraHallKindsTest, ABinStartsOnlyForAPlayerComingAtIt) {
    // Hit by player 0, on the ground or not in the air, and 0.2 nearer than
    // two passes before.
    const struct {
        bool hit;
        uint16_t flags;
        float now, before;
        bool starts;
    } cases[] = {
        {true, 0x0001, 10.0f, 10.25f, true}, {true, 0x0000, 10.0f, 10.5f, true},
        {true, 0x0002, 10.0f, 10.5f, false}, {true, 0x0003, 10.0f, 10.5f, true},
        {true, 0x0001, 10.0f, 10.1f, false}, {true, 0x0001, 10.0f, 9.0f, false},
        {false, 0x0001, 10.0f, 12.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(BumpStarts(c.hit, c.flags, c.now, c.before), c.starts);
    }
}

// The upper limits belong to the smaller class: 14 is still the smallest and 14.5 the next, 84 and
// 184 are still inside theirs. The lowest bit is set in each result, so it does not tell the
// classes apart.
TEST_F(JackorraHallKindsTest, LandNodesTakeTheSizeClassOfTheirRadius) {
    const struct {
        float radius;
        uint32_t flags;
    } cases[] = {{14.0f, 0x60000001u}, {14.5f, 0x40000001u}, {84.0f, 0x40000001u}, {184.0f, 0x20000001u},
                 {185.0f, 0x00000001u}};
    for (const auto& c : cases) EXPECT_EQ(DynamicSizeClass(c.radius), c.flags) << c.radius;
}

// He is set 20 off on each side in turn and must end up facing straight out, lifted by 1 and
// moving at 1. An angle taken with its axes swapped would still be right on one or two sides,
// which is why four are tried.
TEST_F(JackorraHallKindsTest, APushSendsThePlayerAwayFromEverySideFacingAway) {
    // The push needs a position to push from, so a task that does nothing stands in for the
    // machine.
    Task* machine = CreateTask(kTaskWork, 3, NullFunction);
    machine->work->position = {100.0f, 0.0f, -50.0f};
    const Vec3 sides[] = {{20.0f, 0, 0}, {-20.0f, 0, 0}, {0, 0, 20.0f}, {0, 0, -20.0f}};
    for (const Vec3& s : sides) {
        SCOPED_TRACE(s.x + 2 * s.z);
        TaskWork* p = player_->work;
        p->position = {100.0f + s.x, 5.0f, -50.0f + s.z};
        p->rotation.y = 0x1234;
        PushPlayerAway(machine->work);
        const Vec3 facing = PlayerYaw(p->rotation.y).Direction();
        EXPECT_NEAR(facing.x, s.x / 20.0f, 1e-3f);
        EXPECT_NEAR(facing.z, s.z / 20.0f, 1e-3f);
        EXPECT_FLOAT_EQ(p->position.y, 6.0f);
        EXPECT_FLOAT_EQ(pw_.localSpeed.x, 1.0f);
    }
}

// The meshes are pointed at a buffer of shifted pairs while they draw. Their own pointers must be
// saved first, since Restore has nothing else to go back to.
TEST_F(JackorraHallKindsTest, AScrollThatWouldOverrunItsBufferLeavesTheMeshes) {
    UvScrollEntry* entries = HallDecorations.scrolls[kDecorFountainA];
    ASSERT_NE(entries, nullptr);
    const int count = HallDecorations.scrollCount[kDecorFountainA];
    SaveUvScrollOriginals(entries, count);
    int16_t* own = entries[0].mesh->uvs;
    std::vector<int16_t> buffer(2 * kUvScrollPairs);
    // 0x401 is taken below 0x400 and counts as 1, so v moves by one step of 3 and u stays. The
    // whole buffer is offered, which holds two numbers for each pair.
    ASSERT_TRUE(ApplyUvScroll(entries, count, buffer.data(), kUvScrollPairs, 0x401));
    // v steps 3 a count, the counter taken below 0x400.
    EXPECT_EQ(entries[0].mesh->uvs, buffer.data());
    EXPECT_EQ(buffer[1], static_cast<int16_t>(own[1] + 3));
    EXPECT_EQ(buffer[0], own[0]);
    RestoreUvScroll(entries, count);
    EXPECT_EQ(entries[0].mesh->uvs, own);
    // Room is given for the first mesh's pairs and no more. The scroll is refused as a whole: the
    // first mesh, which would have fitted, keeps its own pairs as well.
    EXPECT_FALSE(ApplyUvScroll(entries, count, buffer.data(), entries[0].count, 1));
    EXPECT_EQ(entries[0].mesh->uvs, own);
}

} // namespace

#include <string_view>

#include "objects/common/rings.h"
#include "objects/object_lists.h"
#include "objects/set_manager.h"
#include "stages/jackorra/ring_machine.h"

namespace {

// Uses the hall kinds' fixture for its bound data and its player. Hits are given by flag, so the
// collision pass plays no part in these counts.
class JackorraRingMachineTest : public JackorraHallKindsTest {
protected:
    // One pass of the machine with or without a hit from the collision.
    void Pass(Task* m, bool hit) {
        // Sets the bit that the collision pass would set on a struck object. The machine sees it
        // on this same pass.
        if (hit) m->work->flags |= kWorkDamaged;
        m->exec(m);
    }
    // Dropped rings are tasks of their own and stay in the lists, so tests compare the number
    // before and after a hit and not the number itself.
    static int ScatteredRings() {
        int n = 0;
        for (Task* head : TaskListHeads)
            for (Task* t = head; t != nullptr; t = t->next) n += t->exec == DroppedRingMain;
        return n;
    }
};

// Four hits pay 4, 3, 2 and 1, ten rings in all. After each the machine cannot be attacked for 60
// passes, and after the fourth it does not become attackable again. The fifth hit is forced by the
// flag, to show that it would pay nothing anyway.
TEST_F(JackorraRingMachineTest, FiveHitsPayFourThreeTwoOneAndTheFifthNothing) {
    Task* m = CreateTask(kTaskWork, 3, RingMachineMain);
    m->work->position = {0.0f, 0.0f, 0.0f};
    m->work->scale = {0.0f, 2.0f, -1.0f};
    player_->work->position = {30.0f, 0.0f, 0.0f};
    m->exec(m);
    ASSERT_EQ(m->exec, RingMachineExec);
    const int paid[] = {4, 3, 2, 1, 0};
    int total = 0;
    for (int hit = 0; hit < 5; ++hit) {
        SCOPED_TRACE(hit);
        const int before = ScatteredRings();
        Pass(m, true);
        EXPECT_EQ(ScatteredRings() - before, paid[hit]);
        total += ScatteredRings() - before;
        // Not to be hit again for 60 passes.
        for (int pass = 0; pass < 60; ++pass) {
            Pass(m, false);
            // This is asserted inside the loop so that a failure names the pass on which the
            // machine could be hit too early.
            ASSERT_EQ(m->work->collision->flags & kCollisionAttackable, 0) << pass;
        }
        Pass(m, false);
        // Open to attack again after the first three hits; the fourth has used up what it had to
        // give.
        EXPECT_EQ((m->work->collision->flags & kCollisionAttackable) != 0, hit < 3);
    }
    EXPECT_EQ(total, 10);
    // With no hits left its pictures stop stepping and its spin winds down.
    EXPECT_EQ(m->work->scale.z, -1.0f);
    // Parameter 2 is its spin and started at 2. Less than half of that must be left by now.
    EXPECT_LT(m->work->scale.y, 2.0f * 0.5f);
}

// "O 6SLOT", the ring drum, as the object list places it: four hits spill
// 4, 3, 2 and 1 rings, the drum jumping and spinning faster after each;
// later hits spill nothing, its pictures stop and its spin winds down.
TEST_F(JackorraRingMachineTest, TheRingDrumSpillsFourThreeTwoOneThenNothingAndWindsDown) {
    // The row is looked up by name and its main is used, so a wrong entry in the object list would
    // fail here even if the drum itself worked.
    const ObjectList* list = JackorraObjectLists.acts[0];
    const ObjectListEntry* row = nullptr;
    for (uint32_t k = 0; k < list->count; ++k)
        if (list->entries[k].name != nullptr && std::string_view(list->entries[k].name) == "O 6SLOT")
            row = &list->entries[k];
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->main, nullptr);
    Task* d = CreateTask(kTaskWork, 3, row->main);
    d->work->position = {0.0f, 0.0f, 0.0f};
    d->work->scale = {0.0f, 3.0f, 1.0f};
    player_->work->position = {30.0f, 0.0f, 0.0f};
    d->exec(d);
    ASSERT_EQ(d->exec, RingDrumExec);
    EXPECT_EQ(d->display, RingDrumDisplay);
    // Its pictures step 0, 1, 2, 3, 0 every pitch + 2 passes.
    std::vector<int> frames;
    // A pitch of 1 makes three passes to a picture. The first change comes on the third pass,
    // which is why the run starts with two noughts and then goes by threes.
    for (int pass = 0; pass < 15; ++pass) {
        Pass(d, false);
        frames.push_back(d->work->subMode);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0, 0, 1}));
    const int paid[] = {4, 3, 2, 1, 0, 0};
    for (int hit = 0; hit < 6; ++hit) {
        SCOPED_TRACE(hit);
        const int before = ScatteredRings();
        Pass(d, true);
        EXPECT_EQ(ScatteredRings() - before, paid[hit]);
        if (paid[hit] > 0) {
            // The boost of 4 has lost 1.5% when the next pass turns the drum
            // by (1 + boost) x 3 degrees; the drum leaves the floor.
            const int32_t spinBefore = d->work->objectInt;
            // The loss is taken before the turn: 4 x 0.985 = 3.94, so the drum turns by 4.94 x 3 =
            // 14.82 degrees on this pass, cut to whole angle units.
            Pass(d, false);
            const float boost = 4.0f * 0.985f;
            EXPECT_EQ(d->work->objectInt - spinBefore, static_cast<int32_t>((1.0f + boost) * 3.0f * 65536.0f / 360.0f));
            for (int pass = 0; pass < 2; ++pass) Pass(d, false);
            // Three passes after the hit it is off the floor. The jump is looked for after paying
            // hits only, as a spent drum neither jumps nor spins up.
            EXPECT_GT(d->work->workFloatA, 0.0f);
        }
        // Long enough for the drum to be open to a hit again, while it still has rings to give.
        for (int pass = 0; pass < 61; ++pass) Pass(d, false);
    }
    EXPECT_EQ(d->work->scale.z, -1.0f);
    EXPECT_LT(d->work->scale.y, 3.0f * 0.5f);
    // Its picture is kept and compared after twenty passes. At three passes a picture a drum that
    // still stepped would have moved on.
    const uint8_t stopped = d->work->subMode;
    for (int pass = 0; pass < 20; ++pass) Pass(d, false);
    EXPECT_EQ(d->work->subMode, stopped);
}

// The first two parameters become the capsule's radius and length. The reach kept beside the shape
// has a least value of 25, seen with the second shape, which has no size at all.
TEST_F(JackorraRingMachineTest, ACollisionShapeIsSizedByItsPlacementAndNeverReachesLessThanTwentyFive) {
    Task* s = CreateTask(kTaskWork, 3, CollisionShapeMain<1>);
    s->work->scale = {5.0f, 10.0f, 5.0f};
    s->exec(s);
    ASSERT_NE(s->work->collision, nullptr);
    const CollisionEntry& e = s->work->collision->entries[0];
    EXPECT_EQ(e.shape, kShapeCapsule);
    EXPECT_EQ(e.a, 5.0f);
    EXPECT_EQ(e.b, 10.0f);
    EXPECT_GE(s->work->collision->radius, 10.0f);
    Task* none = CreateTask(kTaskWork, 3, CollisionShapeMain<0>);
    none->exec(none);
    EXPECT_EQ(none->work->collision->radius, 25.0f);
}

} // namespace

#include "events/player_control.h"
#include "player/player_requests.h"
#include "stages/jackorra/guides_lamps.h"

namespace {

// Guide points steer the player through his control work, so this fixture adds that to the hall
// kinds' set-up.
class JackorraGuideTest : public JackorraHallKindsTest {
protected:
    void SetUp() override {
        JackorraHallKindsTest::SetUp();
        // Control() follows the player's control pointer without a check, so the block has to be
        // made before any test runs.
        AllocPlayerControlWork(player_->work);
    }
    Task* Point(float number, Vec3 at, float mode = 0.0f) {
        Task* t = CreateTask(kTaskWork, 3, GuidePointMain);
        t->work->position = at;
        // The parameters are the reach, the point's number and its mode. Points find their
        // successor by number, so 1 leads to 2 wherever the two stand.
        t->work->scale = {10.0f, number, mode};
        t->exec(t);
        return t;
    }
    // The player steps onto a point: one pass of every live point.
    void StepOnto(const Vec3& at) {
        player_->work->position = at;
        std::vector<Task*> points;
        // The chain is copied before any point runs, because a point that becomes active ends the
        // one before it and the links would change under the walk. Each is then checked for being
        // live, as it may have been ended by a point run earlier in this same call.
        for (Task* t = GuidePointList; t != nullptr; t = static_cast<Task*>(t->work->workPtrA)) points.push_back(t);
        for (Task* t : points)
            if (IsTaskLive(t) && t->exec == GuidePointExec) t->exec(t);
    }
    const PlayerControlWork& Control() const { return *player_->work->control; }
};

// Stepping on a point makes it the active one and sends the player to the next. The point before
// ends as the new one takes over, and at the last, which has no successor, both end and his
// control returns to him.
TEST_F(JackorraGuideTest, AChainSendsThePlayerFromPointToPointAndEndsAtTheLast) {
    const Vec3 one{0, 0, 0}, two{100, 0, 0}, three{100, 0, 100};
    Task* p1 = Point(1, one);
    Task* p2 = Point(2, two);
    Task* p3 = Point(3, three);
    StepOnto(one);
    EXPECT_EQ(ActiveGuidePoint, p1);
    EXPECT_EQ(Control().autoMoveMode, 2);
    EXPECT_EQ(Control().moveTargetX, 100.0f);
    EXPECT_EQ(Control().moveTargetZ, 0.0f);
    // He is also kept from steering while he is sent along, and this is set afresh by the point
    // that sends him.
    EXPECT_EQ(pw_.noControlFrames, kGuideNoControl);
    StepOnto(two);
    EXPECT_EQ(p1->exec, DestroyTask); // the first has ended
    EXPECT_EQ(ActiveGuidePoint, p2);
    EXPECT_EQ(Control().moveTargetZ, 100.0f);
    StepOnto(three);
    EXPECT_EQ(p2->exec, DestroyTask);
    EXPECT_EQ(p3->exec, DestroyTask);
    EXPECT_EQ(ActiveGuidePoint, nullptr);
    EXPECT_EQ(Control().autoMoveMode, 0);
}

// Point 5 has no point 6 to lead to. Point 1 does have a successor, but its mode of 1 means it
// works only when the player is sent to it, so stepping on it starts no chain.
TEST_F(JackorraGuideTest, APointWithoutASuccessorOrAChainOnlyPointStartsNothing) {
    Point(5, {0, 0, 0});
    Point(1, {200, 0, 0}, 1.0f);
    Point(2, {300, 0, 0});
    for (const Vec3& at : {Vec3{0, 0, 0}, Vec3{200, 0, 0}}) {
        StepOnto(at);
        EXPECT_EQ(ActiveGuidePoint, nullptr);
        EXPECT_EQ(Control().autoMoveMode, 0);
    }
}

// With no time on and no time off the lamp changes on each pass. The first pass after the set-up
// still shows it dark, so the states read 0, 1, 0, 1.
TEST_F(JackorraHallKindsTest, ALampWithBothTimesZeroTogglesEveryPassAndHumsWhileOn) {
    Task* lamp = CreateTask(kTaskWork, 3, jackorra::LampMain<0>);
    lamp->work->position = {0, 0, 0};
    lamp->exec(lamp);
    ASSERT_EQ(lamp->exec, jackorra::LampExec);
    std::vector<int> states;
    for (int pass = 0; pass < 4; ++pass) {
        lamp->exec(lamp);
        states.push_back(lamp->work->mode);
    }
    EXPECT_EQ(states, (std::vector<int>{0, 1, 0, 1}));
    // Its picture is the model's own again once it has drawn.
    const Model* m = static_cast<const Model*>(HallLampModels[0]->model);
    // The last pass drew it lit, yet the model shows the dark picture: a lamp changes the shared
    // material for its own drawing and then puts it back.
    EXPECT_EQ(m->materials[0].texture, kLampOffTexture);
}

} // namespace

#include "stages/jackorra/puffs.h"

namespace {

using JackorraPuffTest = JackorraHallKindsTest;

// The strength falls off evenly from the shake's point to its reach. At 10 away with a reach of 40
// it is 1 - 10 / 40 = 0.75. At 30 away with a reach of 30 it would be nothing, and no task is
// made, so callers must be ready for a null result.
TEST_F(JackorraPuffTest, AShakeAtItsPointStartsFullAndEndsOnceItHasDiedAway) {
    player_->work->position = {10.0f, 0.0f, 0.0f};
    EXPECT_EQ(StartCameraShake({40.0f, 0.0f, 0.0f}, 30.0f, 4.0f), nullptr); // out of reach
    Task* far = StartCameraShake({20.0f, 0.0f, 0.0f}, 40.0f, 4.0f);
    ASSERT_NE(far, nullptr);
    EXPECT_FLOAT_EQ(far->work->scale.z, 0.75f);
    Task* t = StartCameraShake({10.0f, 0.0f, 0.0f}, 40.0f, 4.0f);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->work->scale.z, 1.0f);
    int passes = 0;
    // How long the shake takes to die away is not fixed here, only that it is more than two passes
    // and ends within 200.
    while (t->exec == CameraShakeExec && passes < 200) {
        t->exec(t);
        ++passes;
    }
    EXPECT_EQ(t->exec, DestroyTask);
    EXPECT_GT(passes, 2);
    EXPECT_LT(passes, 200);
}

} // namespace

namespace {

// The object turns first and records for its rider how far to move and turn. His offset plus the
// recorded displacement must give the place the object's own axis now points to. Starting from
// 0x1000 makes sure the difference of the two yaws is used and not the new yaw itself.
TEST_F(JackorraHallKindsTest, ATurningObjectCarriesItsRiderRoundFromEverySide) {
    // The rider's place turns with the object as kvRotateY turns the
    // object's own axes: what stood on its +x stands where +x now points.
    Task* sign = CreateTask(kTaskWork | kTaskExtWork, 3, NullFunction);
    sign->work->position = {50.0f, 0.0f, 50.0f};
    const int32_t quarter = 0x4000;
    const ObjectYaw turned(quarter);
    const auto times = [](Vec3 v, float k) { return Vec3{v.x * k, v.y * k, v.z * k}; };
    const struct {
        Vec3 offset;
        Vec3 after;
    } cases[] = {
        {{10, 0, 0}, times(turned.XDirection(), 10.0f)},
        {{0, 0, 10}, times(turned.ZDirection(), 10.0f)},
        {{-10, 0, 0}, times(turned.XDirection(), -10.0f)},
        {{0, 0, -10}, times(turned.ZDirection(), -10.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset.x + 2 * c.offset.z);
        sign->work->rotation.y = 0x1000;
        player_->work->position = {50.0f + c.offset.x, 0.0f, 50.0f + c.offset.z};
        // The last argument is the new yaw and not a step.
        TurnObjectWithRider(sign, nullptr, 0x1000 + quarter);
        EXPECT_EQ(sign->work->rotation.y, 0x1000 + quarter);
        const PlayerCarryRecord& carry = sign->extWork->Carry(0);
        // The rider's step has the opposite sign to the object's turn: a player's yaw counts the
        // other way round from an object's.
        EXPECT_EQ(carry.rotationStep[1], -quarter);
        EXPECT_NEAR(c.offset.x + carry.displacement.x, c.after.x, 1e-3f);
        EXPECT_NEAR(c.offset.z + carry.displacement.z, c.after.z, 1e-3f);
    }
}

} // namespace

#include <string>

#include "core/draw/stand_in_models.h"
#include "objects/common/rings.h"
#include "objects/object_lists.h"
#include "objects/set_manager.h"
#include "stages/jackorra/break_up.h"
#include "stages/jackorra/mud.h"
#include "stages/jackorra/runners.h"

namespace {

// A break-up as the runners make it: their own table over a tree.
class JackorraBreakUpTest : public JackorraHallKindsTest {
protected:
    // Takes the runners' own table and changes just the tree, so gravity, drag and times are the
    // ones the runners use. A null tree is enough where a single piece is stepped by hand.
    static BreakUpParams Table(ObjectNode* tree) {
        BreakUpParams p = RunnerBreakUps[0];
        p.tree = tree;
        return p;
    }
    static std::vector<Task*> BreakUps() { return All(BreakUpExec); }
    // Runs the task until it is freed; the passes it took (0: still there).
    static int RunOut(Task* t, int limit) {
        for (int pass = 1; pass <= limit; ++pass) {
            t->exec(t);
            if (t->exec != BreakUpExec) return pass;
        }
        return 0;
    }
};

// One piece is made for each node that is reached. The flag is put on the top node, which still
// gives a piece itself, so a stack of three leaves one.
TEST_F(JackorraBreakUpTest, EveryNodeOfTheTreeIsAPieceUnlessItsParentSkipsItsChildren) {
    const Angle none[3] = {0, 0, 0};
    const Vec3 still{0, 0, 0};
    ObjectNode* stack = stand_in::Stack(3, {2, 2, 2}, 0xFFFFFFFF);
    const BreakUpParams whole = Table(stack);
    Task* t = CreateBreakUp({0, 50, 0}, none, still, still, 0.0f, &whole);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(BreakUpOf(t)->count, 3u);
    ObjectNode* cut = stand_in::Stack(3, {2, 2, 2}, 0xFFFFFFFF);
    cut->flags |= kNodeNoChildren;
    const BreakUpParams top = Table(cut);
    Task* u = CreateBreakUp({0, 50, 0}, none, still, still, 0.0f, &top);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(BreakUpOf(u)->count, 1u);
    // The break-up's table is the caller's plus its own: centre, floor.
    EXPECT_EQ(BreakUpOf(t)->params.centre.y, 50.0f);
    Task* v = CreateBreakUp({0, 50, 0}, none, still, still, -20.0f, &whole);
    EXPECT_EQ(BreakUpOf(v)->params.floor, -20.0f);
}

// The order within a pass matters: the piece moves by the velocity it came with and gravity and
// drag change that afterwards. From 1.0 at 0.5 it reaches 1.5, and its speed then becomes (0.5 -
// 0.08) x 0.96 = 0.4032.
TEST_F(JackorraBreakUpTest, APieceFliesThenSlidesOnTheFloorAndEndsFortyOnePassesAfterLanding) {
    BreakUpParams p = Table(nullptr);
    p.floor = 0.0f;
    BreakPiece piece{};
    piece.position = {0.0f, 1.0f, 0.0f};
    piece.velocity = {1.0f, 0.5f, 0.0f};
    piece.spin[1] = 100;
    // Flying: moved by its velocity, then gravity and drag.
    ASSERT_EQ(UpdateBreakPieceFlight(piece, p), 1);
    EXPECT_FLOAT_EQ(piece.position.y, 1.5f);
    EXPECT_FLOAT_EQ(piece.velocity.y, (0.5f - 0.08f) * 0.96f);
    EXPECT_FLOAT_EQ(piece.velocity.x, 0.96f);
    EXPECT_EQ(piece.rotation[1], 100);
    // It falls until a pass would take it through the floor: that pass it
    // lands, keeping its height, and only slides on.
    int flying = 0;
    while ((piece.flags & BreakPieceFlag::Landed) == 0 && flying < 100) {
        // The result is ignored while it flies. The height after landing is that of the pass
        // before, because the move that would have gone through the floor is not made.
        UpdateBreakPieceFlight(piece, p);
        ++flying;
    }
    ASSERT_LT(flying, 100);
    EXPECT_GE(piece.position.y, 0.0f);
    const float landedAt = piece.position.y;
    int after = 0;
    while (UpdateBreakPieceFlight(piece, p) == 1 && (piece.flags & BreakPieceFlag::Ended) == 0) ++after;
    // The count stops with the pass that sets Ended. From then on the update answers 0, which is
    // how the task learns that a piece is done.
    EXPECT_EQ(after, kLandedPasses);
    EXPECT_EQ(piece.position.y, landedAt);
    EXPECT_EQ(UpdateBreakPieceFlight(piece, p), 0);
}

// Landing is a change of side. From 9 at +2 and from 11 at -2 the piece would pass the floor at 10
// and lands where it was. From 9 at 0.5 it only reaches 9.5, still below, and flies on. A piece
// that starts under its floor is therefore caught on its way up.
TEST_F(JackorraBreakUpTest, BelowTheFloorTheFirstCrossingLandsAPieceWhicheverWayItMoves) {
    BreakUpParams p = Table(nullptr);
    p.floor = 10.0f;
    const struct {
        float y, vy;
        bool lands;
    } cases[] = {{9.0f, 2.0f, true}, {11.0f, -2.0f, true}, {9.0f, 0.5f, false}, {11.0f, 0.5f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y + c.vy);
        BreakPiece piece{};
        piece.position = {0.0f, c.y, 0.0f};
        piece.velocity = {0.0f, c.vy, 0.0f};
        UpdateBreakPieceFlight(piece, p);
        EXPECT_EQ((piece.flags & BreakPieceFlag::Landed) != 0, c.lands);
        EXPECT_EQ(piece.position.y, c.lands ? c.y : c.y + c.vy);
    }
    // Past its end distance a flying piece ends.
    BreakPiece far{};
    far.position = {299.5f, 20.0f, 0.0f};
    far.velocity = {1.0f, 0.0f, 0.0f};
    // The end distance is measured from the break-up's centre. The move of 1 takes the piece from
    // 299.5 to 300.5, beyond the limit, while it is still in the air.
    p.centre = {0.0f, 20.0f, 0.0f};
    UpdateBreakPieceFlight(far, p);
    EXPECT_NE(far.flags & BreakPieceFlag::Ended, 0u);
}

// A node without a model still counts as a piece. It is moved, lands and times out like the rest,
// so the task ends on the same terms and does not wait for something that is never drawn.
TEST_F(JackorraBreakUpTest, AModellessPieceNeverDrawsAndTheTaskEndsWhenItsLastPieceDoes) {
    const Angle none[3] = {0, 0, 0};
    const Vec3 still{0, 0, 0};
    ObjectNode* empty = stand_in::Node(nullptr);
    const BreakUpParams p = Table(empty);
    Task* t = CreateBreakUp({0, 5, 0}, none, still, still, 0.0f, &p);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(BreakUpOf(t)->count, 1u);
    EXPECT_EQ(BreakUpOf(t)->pieces[0].model, nullptr);
    t->exec(t);
    ASSERT_EQ(t->exec, BreakUpExec);
    // From 5 above the floor it lands within a few dozen passes and ends
    // 41 passes later, and the task with it.
    const int passes = RunOut(t, 200);
    EXPECT_GT(passes, kLandedPasses);
    EXPECT_LT(passes, 200);
    EXPECT_TRUE(BreakUps().empty());
}

// The centre at -230 lies 13 under the floor at -217. The piece is lifted to 0.1 above the floor,
// as one left below would otherwise land on its way up through it.
TEST_F(JackorraBreakUpTest, APieceUnderTheFloorStartsJustAboveIt) {
    const Angle none[3] = {0, 0, 0};
    const Vec3 still{0, 0, 0};
    ObjectNode* stack = stand_in::Stack(1, {2, 2, 2}, 0xFFFFFFFF);
    const BreakUpParams p = Table(stack);
    // The hall's floors lie far below 0: a piece starts over its own floor.
    Task* t = CreateBreakUp({0, -230.0f, 0}, none, still, still, -217.0f, &p);
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(BreakUpOf(t)->pieces[0].position.y, -217.0f + 0.1f);
}

class JackorraRunnerTest : public JackorraHallKindsTest {
protected:
    // Position, yaw and parameters are written before the first exec, since the runner works out
    // its ellipse and its first place on it there. The parameters are degrees a pass, radius, and
    // how much wider the ellipse is along its x.
    template <int K>
    Task* Runner(Vec3 at, Vec3 parameters, Angle yaw = 0) {
        Task* t = CreateTask(kTaskWork, 3, RunnerMain<K>);
        t->work->position = at;
        t->work->rotation.y = yaw;
        t->work->scale = parameters;
        t->exec(t);
        return t;
    }
    // Counts rings lying about from a knock. They stay in the lists, so tests that knock more than
    // one runner compare before and after.
    static int Rings() { return static_cast<int>(All(DroppedRingMain).size()); }
};

// Four things in one test: the path, the facing, the running motion and a runner that stands. An x
// radius of 20 comes from 10 x (1 + 1), and the quarter turn lays it along the hall's -z, so the
// first point is (100, 80).
TEST_F(JackorraRunnerTest, ARunnerRunsRoundItsEllipseFacingTheWayItGoes) {
    // 90 degrees a pass round an ellipse of radius 10, its x radius 20,
    // the ellipse turned a quarter: its +x lies along the hall's -z.
    Task* t = Runner<0>({100, 0, 100}, {90.0f, 10.0f, 1.0f}, 0x4000);
    ASSERT_EQ(t->exec, RunnerExec);
    // The task's own position is the ellipse's centre. Where the runner really is has to be asked
    // for, and comes with its velocity.
    const auto place = [](const Task* r) {
        Vec3 at{}, v{};
        RunnerWorldPoint(r->work, &at, &v);
        return at;
    };
    EXPECT_NEAR(place(t).z, 100.0f - 20.0f, 1e-3f);
    // Its task stays at the centre, in range as its placement is.
    EXPECT_EQ(t->work->position.x, 100.0f);
    const Vec3 points[] = {{100, 0, 80}, {110, 0, 100}, {100, 0, 120}, {90, 0, 100}, {100, 0, 80}};
    t->exec(t); // angle 0: it stays at its first point
    for (int pass = 1; pass < 5; ++pass) {
        SCOPED_TRACE(pass);
        const Vec3 before = place(t);
        t->exec(t);
        const Vec3 at = place(t);
        EXPECT_NEAR(at.x, points[pass].x, 1e-2f);
        EXPECT_NEAR(at.z, points[pass].z, 1e-2f);
        // It faces where it went: its heading, turned by the ellipse's yaw
        // as the display turns it, points from where it was to where it is.
        const RunnerMotion& m = *RunnerMotionOf(t->work);
        // Its facing is kept in the ellipse's own frame. The ellipse's yaw is added before it can
        // be compared with a step taken in the hall.
        const Vec3 ahead = ObjectYaw(m.ellipseYaw).Turned(ObjectYaw::ZAlong(Heading(m.facing)).Units()).ZDirection();
        const float dx = at.x - before.x, dz = at.z - before.z, len = std::sqrt(dx * dx + dz * dz);
        EXPECT_NEAR(ahead.x, dx / len, 1e-2f);
        EXPECT_NEAR(ahead.z, dz / len, 1e-2f);
    }
    // A slower runner steps its running motion on by 1.1 a unit it runs.
    Task* slow = Runner<0>({100, 0, -100}, {5.0f, 10.0f, 0.0f});
    slow->exec(slow);
    slow->exec(slow);
    const RunnerMotion& sm = *RunnerMotionOf(slow->work);
    // The motion moves 1.1 frames for each unit run, so its legs keep time with the ground. This
    // is read after the second pass, the first that has moved it.
    EXPECT_NEAR(slow->work->objectFloat, 1.1f * std::sqrt(sm.velocity.x * sm.velocity.x + sm.velocity.z * sm.velocity.z),
                1e-4f);
    EXPECT_GT(slow->work->objectFloat, 0.0f);
    // With no speed it stands and plays nothing.
    Task* still = Runner<1>({-100, 0, 100}, {0.0f, 10.0f, 0.0f});
    for (int pass = 0; pass < 10; ++pass) still->exec(still);
    // With a wideness of 0 the x radius is the plain 10, so it stands at -100 + 10.
    EXPECT_EQ(place(still).x, -90.0f);
    EXPECT_EQ(still->work->objectFloat, 0.0f);
}

// The runner stands at 10 on x, under the player at height 5. Hit that way it is gone on the same
// pass, with a break-up and without the three rings that a knock gives.
TEST_F(JackorraRunnerTest, AHitFromAboveBurstsARunnerAtOnce) {
    Task* t = Runner<3>({0, 0, 0}, {0.0f, 10.0f, 0.0f});
    player_->work->position = {10.0f, 5.0f, 0.0f};
    t->work->flags |= kWorkDamaged;
    t->exec(t);
    EXPECT_NE(t->exec, RunnerExec);
    EXPECT_EQ(All(InitBreakUpTask).size(), 1u);
    EXPECT_EQ(Rings(), 0);
}

// A knock from the side sends it off along the player's facing and leaves three rings. The ellipse
// is turned by 0x2000 so that a direction left in its own frame would come out an eighth of a turn
// wrong.
TEST_F(JackorraRunnerTest, AKnockedRunnerFliesThePlayersWayWithThreeRingsAndBurstsOnceAtRest) {
    // From each of four headings the player knocks it the way he faces,
    // whatever the ellipse's own turn.
    const int32_t yaws[] = {0, 0x4000, 0x8000, 0xC000};
    for (int32_t yaw : yaws) {
        SCOPED_TRACE(yaw);
        Task* t = Runner<2>({0, 0, 0}, {0.0f, 10.0f, 0.0f}, 0x2000);
        const int ringsBefore = Rings();
        Vec3 at{}, ignored{};
        RunnerWorldPoint(t->work, &at, &ignored);
        const Vec3 faces = PlayerYaw(yaw).Direction();
        // He stands 8 behind it along his own facing and 1 above its point, low enough to count as
        // a knock and not as a hit from above.
        player_->work->position = {at.x - 8.0f * faces.x, at.y + 1.0f, at.z - 8.0f * faces.z};
        player_->work->rotation.y = yaw;
        t->work->flags |= kWorkDamaged;
        t->exec(t);
        ASSERT_EQ(t->exec, RunnerExec);
        EXPECT_EQ(t->work->mode, RunnerMode::Flying);
        EXPECT_EQ(Rings() - ringsBefore, 3);
        Vec3 point{}, v{};
        RunnerWorldPoint(t->work, &point, &v);
        const float flat = std::sqrt(v.x * v.x + v.z * v.z);
        EXPECT_NEAR(v.x / flat, faces.x, 1e-3f);
        EXPECT_NEAR(v.z / flat, faces.z, 1e-3f);
        // The flat speed is 6 less at most 4, and the upward one 4 less at most 3, as chance
        // decides. Only the lower limits are checked.
        EXPECT_GE(flat, 6.0f - 4.0f);
        EXPECT_GE(v.y, 4.0f - 3.0f);
        int passes = 0;
        while (t->exec == RunnerExec && passes < 300) {
            // The hit is cleared on each pass so that the flight is not taken for a string of new
            // knocks.
            t->work->flags &= ~kWorkDamaged;
            t->exec(t);
            ++passes;
        }
        EXPECT_NE(t->exec, RunnerExec);
        // It bursts once it has come to rest, and at the latest when its longest flight is over.
        EXPECT_LE(passes, kLongestFlight + 1);
    }
    EXPECT_EQ(All(InitBreakUpTask).size(), 4u);
}

// Name, main and shape must match for each of the four kinds. The kinds differ in the height and
// radius of their first shape but share the reach of 20.
TEST_F(JackorraRunnerTest, ThePlacedKindsAreTheRunnersWithTheirOwnShapes) {
    const struct {
        const char* name;
        TaskFunc main;
        float y, a;
    } kinds[] = {{"O KAIZS", RunnerMain<0>, 11.0f, 5.5f},
                 {"O KAIZC", RunnerMain<1>, 11.0f, 5.5f},
                 {"O KAIZB", RunnerMain<2>, 11.0f, 2.8f},
                 {"O KAIZA", RunnerMain<3>, 6.0f, 2.8f}};
    const ObjectList* list = JackorraObjectLists.acts[0];
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        bool found = false;
        for (uint32_t i = 0; i < list->count; ++i)
            if (list->entries[i].name != nullptr && std::string(list->entries[i].name) == k.name)
                found = list->entries[i].main == k.main;
        EXPECT_TRUE(found);
        Task* t = CreateTask(kTaskWork, 3, k.main);
        t->work->scale = {1.0f, 10.0f, 0.0f};
        t->exec(t);
        ASSERT_NE(t->work->collision, nullptr);
        EXPECT_EQ(t->work->collision->entries[0].centre.y, k.y);
        EXPECT_EQ(t->work->collision->entries[0].a, k.a);
        EXPECT_EQ(t->work->collision->radius, 20.0f);
    }
}

using JackorraMudTest = JackorraHallKindsTest;

// The level is held between 0 and 1 and starts full, so setting 1.5 leaves it at 1 and raises
// nothing. The flag answers to a change of the held value and not to the call: setting 0.5 twice
// raises it once.
TEST_F(JackorraMudTest, TheLevelStaysWithinNothingAndFullAndOnlyAMoveRaisesTheFlag) {
    const struct {
        float set, level;
        bool raised;
    } cases[] = {{1.5f, 1.0f, false}, {0.5f, 0.5f, true}, {0.5f, 0.5f, false}, {-2.0f, 0.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        JackorraState.mudChanged = 0;
        SetMudLevel(c.set);
        EXPECT_EQ(GetMudLevel(), c.level);
        EXPECT_EQ(JackorraState.mudChanged != 0, c.raised);
    }
}

// The flag stays up for a while after each change so that others can see it. The first hold is one
// pass longer than the second; both are pinned here. The level is lowered by a little each time,
// since setting the same value would not raise the flag.
TEST_F(JackorraMudTest, TheKeeperHoldsTheFlagSevenPassesThenSix) {
    Task* keeper = CreateTask(kTaskWork, 3, MudKeeperMain);
    keeper->exec(keeper);
    for (int holds : {7, 6}) {
        SCOPED_TRACE(holds);
        SetMudLevel(GetMudLevel() - 0.1f);
        int passes = 0;
        while (JackorraState.mudChanged != 0 && passes < 20) {
            keeper->exec(keeper);
            ++passes;
        }
        EXPECT_EQ(passes, holds);
    }
}

// The drain needs a grounded player within its reach of 12. It then asks him for the drain action
// and takes 0.45 of the mud over the following passes, and is used up. 200 passes are more than
// that takes, so the later reading shows it has stopped.
TEST_F(JackorraMudTest, ADrainTakesAGroundedPlayerOnceAndLowersTheMudByFortyFiveHundredths) {
    Task* drain = CreateTask(kTaskWork, 3, DrainMain);
    drain->work->position = {0, 0, 0};
    drain->work->scale = {12.0f, 0.0f, 0.0f};
    drain->exec(drain);
    ASSERT_EQ(drain->exec, DrainExec);
    // Near but in the air: nothing.
    player_->work->position = {10.0f, 0.0f, 0.0f};
    player_->work->flags = 0;
    drain->exec(drain);
    EXPECT_EQ(GetMudLevel(), 1.0f);
    player_->work->flags = kWorkOnGround;
    for (int pass = 0; pass < 200; ++pass) drain->exec(drain);
    EXPECT_EQ(player_->work->subMode, kDrainAction);
    EXPECT_NEAR(GetMudLevel(), 1.0f - 0.45f, 1e-3f);
    // Used once: standing there again lowers nothing more.
    player_->work->subMode = 0;
    for (int pass = 0; pass < 200; ++pass) drain->exec(drain);
    EXPECT_EQ(player_->work->subMode, 0);
    EXPECT_NEAR(GetMudLevel(), 0.55f, 1e-3f);
    // A second drain stops at an empty pool.
    SetMudLevel(0.2f);
    Task* other = CreateTask(kTaskWork, 3, DrainMain);
    other->work->scale = {12.0f, 0.0f, 0.0f};
    other->exec(other);
    for (int pass = 0; pass < 200; ++pass) other->exec(other);
    EXPECT_EQ(GetMudLevel(), 0.0f);
}

// The direction has length 1, so a lean with equal parts up and sideways shows as 0.707 each. A
// yaw of a quarter turn carries the lean from +x to -z, and a roll of a quarter lays the
// launcher's own upright along -x.
TEST_F(JackorraMudTest, TheLauncherThrowsAlongItsOwnTurnedAxis) {
    const float h = std::sqrt(0.5f);
    const struct {
        float sideways;
        Angle x, y, z;
        Vec3 want;
    } cases[] = {
        {0.0f, 0, 0, 0, {0, 1, 0}},          // straight up its own axis
        {10.0f, 0, 0, 0, {h, h, 0}},          // leaning toward its +x
        {10.0f, 0, 0x4000, 0, {0, h, -h}},    // a quarter turn: its +x lies along -z
        {0.0f, 0, 0, 0x4000, {-1, 0, 0}},     // rolled a quarter about z
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sideways + c.y + c.z);
        const Vec3 d = LauncherDirection({5.0f, c.sideways, 0.0f}, c.x, c.y, c.z);
        EXPECT_NEAR(d.x, c.want.x, 1e-3f);
        EXPECT_NEAR(d.y, c.want.y, 1e-3f);
        EXPECT_NEAR(d.z, c.want.z, 1e-3f);
    }
}

} // namespace

#include "player/camera/camera.h"
#include "stages/jackorra/swarms.h"

namespace {

// The swarms are drawn as they are run and look at the camera, so this fixture records the drawing
// and sets the camera back from the origin.
class JackorraSwarmTest : public JackorraHallKindsTest {
protected:
    // A box of half sizes 15, 30, 15 at the origin (in the recorded view)
    // with `count` in rotation z's low byte (its high bits ignored).
    Task* Place(TaskFunc main, int32_t rotationZ, Vec3 half = {15.0f, 30.0f, 15.0f}) {
        Task* t = CreateTask(kTaskWork, 3, main);
        // How many members the swarm has is read from the placement's z turn. 0x0105 gives five
        // and 0x100 none, as the low byte alone counts.
        t->work->rotation.z = rotationZ;
        t->work->scale = half;
        t->exec(t);
        return t;
    }
    void SetUp() override {
        JackorraHallKindsTest::SetUp();
        // Set after the base's set-up. From 100 along z the box round the origin is in view, which
        // the swarms need in order to draw.
        CameraData.position = {0.0f, 0.0f, 100.0f};
    }
    // Records what is drawn for as long as the test runs.
    RecordedView view_;
};

// Follows the first drop through one whole round. A height of 0 gives an endless chance, since the
// fall would take no time. At 30 the fall takes about 24 passes and the chance is one in that
// many.
TEST_F(JackorraSwarmTest, ATanksDropsSinkFromItsTopSplashOnItsFloorAndStartAgain) {
    EXPECT_EQ(TankReleaseChance(0.0f), INFINITY);
    EXPECT_NEAR(TankReleaseChance(30.0f), 1.0f / std::sqrt(30.0f * 2.5f / 0.13f), 1e-6f);
    Task* none = Place(WaterTankMain, 0x100);
    ASSERT_EQ(none->exec, WaterTankExec);
    EXPECT_EQ(TankDropCount(none->work), 0);
    Task* t = Place(WaterTankMain, 0x0105);
    ASSERT_EQ(t->exec, WaterTankExec);
    ASSERT_EQ(TankDropCount(t->work), 5);
    const TankDrop* drops = TankDropsOf(t->work);
    // Before the first pass the drops wait at the top of the box, spread over it.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(drops[i].at.y, 30.0f);
        EXPECT_LE(std::fabs(drops[i].at.x), 15.0f);
    }
    // Each drop sinks ever faster once let go, lies on the floor for nine
    // frames and starts again at the top.
    bool sank = false, splashed = false, again = false;
    // When a drop is let go is left to chance, so the loop runs until the round has been seen, up
    // to 2000 passes.
    for (int pass = 0; pass < 2000 && !again; ++pass) {
        const float before = drops[0].at.y;
        t->exec(t);
        const float after = drops[0].at.y;
        if (after < before && before > -30.0f) {
            sank = true;
            EXPECT_LT(drops[0].speed, 0.0f);
        }
        if (drops[0].frame > 0) {
            splashed = true;
            EXPECT_LE(after, -30.0f);
            EXPECT_LT(drops[0].frame, kDropSplashFrames);
        }
        // Starting again only counts after a splash. Without that condition a drop that has not
        // been let go yet would pass for one that has come round.
        again = splashed && drops[0].frame == 0 && after == 30.0f;
    }
    EXPECT_TRUE(sank);
    EXPECT_TRUE(splashed);
    EXPECT_TRUE(again);
}

// The distance is taken from the edge of the swarm. 80000 beyond the half size of 15 leaves half
// the flies, 160000 leaves none, and farther off the number stays at 0 and does not go negative.
TEST_F(JackorraSwarmTest, FliesThinOutWithTheCamerasDistance) {
    const struct {
        float distance;
        uint16_t active;
    } cases[] = {{0.0f, 30}, {115.0f, 30}, {80015.0f, 15}, {160015.0f, 0}, {300000.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(ActiveFlies(30, 15.0f, c.distance), c.active);
    }
}

// Once the camera has turned away from a swarm its exec stops drawing it;
// its display, called alone (as while the game is paused), must not show
// the flies it had in view before.
TEST_F(JackorraSwarmTest, ASwarmOutOfViewDrawsNoFliesFromItsDisplay) {
    // The flies go into the late drawing queue, which is set up for this test alone and released
    // at its end. Drawing shows as the queue's top moving, so two readings tell whether anything
    // was added.
    InitLateDraw();
    const SpriteFrame frame{};
    const Sprite kept = FlySprite;
    // One blank frame is enough for a fly to be drawn. It lives in this function, so the sprite is
    // put back before the test returns.
    FlySprite.frames = &frame;
    Task* t = Place(FlySwarmMain, 30, {20.0f, 20.0f, 20.0f});
    ASSERT_EQ(t->exec, FlySwarmExec);
    const void* before = LateQueueTop();
    t->exec(t);
    ASSERT_NE(LateQueueTop(), before) << "the swarm in view draws its flies";
    t->work->position = {100000.0f, 0.0f, 0.0f};
    t->exec(t);
    // Read after the exec out of view, so that whatever that pass queued is not held against the
    // display call.
    const void* hidden = LateQueueTop();
    t->display(t);
    EXPECT_EQ(LateQueueTop(), hidden);
    FlySprite = kept;
    ReleaseLateDraw();
}

// Each fly makes a new plan on one pass in eight, shifted by its index, so eight passes give each
// of them one turn. The speed and direction are looked at on that pass alone, while the plan is
// fresh.
TEST_F(JackorraSwarmTest, FliesRoundAPlayerStandingAmongThemScatterAwayFromHim) {
    // The camera well off (29 of the 30 flies about); each fly plans on
    // its own eighth pass, and one within 20 of the player then flies
    // straight away from him.
    CameraData.position = {0.0f, 0.0f, 500.0f};
    player_->work->position = {0.0f, 0.0f, 0.0f};
    Task* t = Place(FlySwarmMain, 30, {20.0f, 20.0f, 20.0f});
    ASSERT_EQ(t->exec, FlySwarmExec);
    ASSERT_EQ(FlyCount(t->work), 30);
    const Fly* flies = FliesOf(t->work);
    int fled = 0;
    for (int pass = 0; pass < 8; ++pass) {
        t->exec(t);
        ASSERT_EQ(t->work->objectHalves[1], 29);
        for (int i = 0; i < 29; ++i) {
            // Skips the flies that did not plan on this pass, as their course may date from before
            // they came near him.
            if ((pass + i) % 8 != 0) continue;
            const Fly& f = flies[i];
            const float from = std::sqrt(f.at.x * f.at.x + f.at.y * f.at.y + f.at.z * f.at.z);
            if (from > 20.0f || from == 0.0f) continue;
            SCOPED_TRACE(i);
            const float speed = std::sqrt(f.velocity.x * f.velocity.x + f.velocity.y * f.velocity.y +
                                          f.velocity.z * f.velocity.z);
            EXPECT_NEAR(speed, 1.0f, 0.15f);
            // The cosine between the fly's place, seen from the player at the origin, and its
            // velocity. Above 0.9 it flies away from him within about 26 degrees.
            EXPECT_GT((f.at.x * f.velocity.x + f.at.y * f.velocity.y + f.at.z * f.velocity.z) / from, 0.9f);
            ++fled;
        }
    }
    // Makes sure that the checks above were reached at all: with the flies spread by chance, some
    // must have been within 20 on their turn.
    EXPECT_GT(fled, 3);
    for (int i = 0; i < 30; ++i) {
        // Fleeing does not take a fly out of the swarm's box. This goes for the thirtieth fly too,
        // which is not among the 29 in play.
        EXPECT_LE(std::fabs(flies[i].at.x), 20.0f);
        EXPECT_LE(std::fabs(flies[i].at.y), 20.0f);
        EXPECT_LE(std::fabs(flies[i].at.z), 20.0f);
    }
}

} // namespace

#include "stages/jackorra/statue.h"
#include "stages/jackorra/zibex_statue.h"

namespace {

// The statue is one kind with two lives: for Brakklod it can be broken, for Zibex it shows his
// gold. The fixture sets up the first, and tests of the second write the character again before
// placing anything.
class JackorraStatueTest : public JackorraHallKindsTest {
protected:
    void SetUp() override {
        JackorraHallKindsTest::SetUp();
        // The character is changed in the player's own word. It has to be there before the
        // statue's first pass, which decides by it which statue it becomes.
        player_->work->objectWord = Character::Brakklod << 8;
        player_->work->position = {60.0f, -200.0f, 0.0f};
        player_->work->flags = kWorkOnGround;
    }
    Task* Statue(Vec3 moveTo = {0, 0, 0}) {
        Task* t = CreateTask(kTaskWork, 3, ZibexStatueMain);
        // The parameters are the place he is moved to after the break. All zeros means he is left
        // where he stands.
        t->work->scale = moveTo;
        t->exec(t);
        return t;
    }
    // A grounded attack on its shape this pass.
    static void Hit(Task* statue) {
        // A hit needs both marks, the damage on the statue and the contact on its shape.
        statue->work->flags |= kWorkDamaged;
        statue->work->collision->flags |= kCollisionHit;
    }
    // Counts the entries of one list whose collision has a single shape. The statue has more than
    // one, so it is left out and the count is that of the blocking box.
    static int Boxes() {
        int n = 0;
        for (uint16_t i = 0; i < CollisionKindCounts[4]; ++i)
            n += CollisionKindLists[4][i]->collision != nullptr && CollisionKindLists[4][i]->collision->entryCount == 1;
        return n;
    }
};

// For Zibex nothing is published as the breakable statue and its state reads -1, for none. The box
// goes by that state, so it stays away too.
TEST_F(JackorraStatueTest, ForZibexNoStatueBreaksAndItsFragmentsAndBoxStayAway) {
    player_->work->objectWord = Character::Zibex << 8;
    Task* t = Statue();
    EXPECT_EQ(JackorraState.statue, nullptr);
    // He is handed to his own statue, which never breaks.
    EXPECT_EQ(t->exec, ZibexOwnStatueExec);
    EXPECT_EQ(JackorraState.zibexStatue, t->work);
    EXPECT_EQ(StatueStateNow(), -1);
    Task* box = CreateTask(kTaskWork, 3, StatueBoxMain);
    box->work->scale = {40.0f, 0.0f, 0.0f};
    box->exec(box);
    ResetCollisionLists();
    // Run after the lists were emptied and more than once, so that a box that only appears later
    // would be found.
    for (int pass = 0; pass < 5; ++pass) box->exec(box);
    EXPECT_EQ(Boxes(), 0);
}

// "O ZIBZ" as the object list places it: for Zibex the first one placed
// shows the look the gold pile's level picks, nothing below 200 gold; a
// second one placed keeps look 0.
TEST_F(JackorraStatueTest, ZibexsOwnStatueShowsTheLookOfHisGold) {
    // The gold's way to the statue has three steps: the counter, the pile's level worked out from
    // it, and the look handed to the one published statue. The steps lie at 200, 1000, 2500 and
    // 5000, and the look goes down again when the gold does.
    player_->work->objectWord = Character::Zibex << 8;
    TaskFunc main = nullptr;
    const ObjectList* list = JackorraObjectLists.acts[0];
    for (uint32_t k = 0; k < list->count; ++k)
        if (list->entries[k].name != nullptr && std::string_view(list->entries[k].name) == "O ZIBZ")
            main = list->entries[k].main;
    ASSERT_NE(main, nullptr);
    Task* first = CreateTask(kTaskWork, 3, main);
    first->exec(first);
    // Made after the first has claimed the place. It runs in the same way but is not the one that
    // is told the level.
    Task* second = CreateTask(kTaskWork, 3, main);
    second->exec(second);
    ASSERT_EQ(first->exec, ZibexOwnStatueExec);
    EXPECT_EQ(JackorraState.zibexStatue, first->work);
    ASSERT_NE(first->work->collision, nullptr);
    EXPECT_EQ(first->work->collision->entries[0].centre.z, 220.0f);
    // The player's body, which the pile looks for round itself.
    static const CollisionEntry body = {0, kShapeSphere, 0, 0, kEntryWorldCentre, {0, 0, 0}, 5, 0, 0, 0, {0, 0, 0}};
    InitCollision(player_, &body, 1, 0);
    Task* pile = CreateTask(kTaskWork, 3, GoldPileMain);
    // The pile stands where the player is, so it has him near and keeps working out its level.
    pile->work->position = player_->work->position;
    pile->exec(pile);
    const struct {
        int32_t gold;
        uint8_t look;
    } cases[] = {{0, 0}, {199, 0}, {200, 1}, {400, 1}, {1000, 2}, {2500, 3}, {5000, 4}, {9999, 4}, {150, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gold);
        SetJackorraGoldCount(c.gold);
        // The pile runs before the statue, as its pass is what passes the level on.
        pile->exec(pile);
        first->exec(first);
        EXPECT_EQ(pile->work->subMode, c.look);
        EXPECT_EQ(first->work->subMode, c.look);
        EXPECT_EQ(second->work->subMode, 0);
    }
    // Out of the pile's levels: the look stays.
    SetStatueGoldLevel(5);
    EXPECT_EQ(first->work->subMode, 0);
    // Gone, it is no longer the one that shows the gold.
    DestroyTask(first);
    EXPECT_EQ(JackorraState.zibexStatue, nullptr);
    DestroyTask(pile);
}

// The kind placed for Zibex turns into the breakable statue when Brakklod plays. It publishes
// itself under the other name, so a gold level sent later finds nobody and the look stays 0.
TEST_F(JackorraStatueTest, ForBrakklodZibexsStatueIsTheBreakableOneAndTakesNoLook) {
    Task* t = CreateTask(kTaskWork, 3, ZibexOwnStatueMain);
    t->work->scale = {0.0f, 0.0f, 0.0f};
    t->exec(t);
    EXPECT_EQ(t->exec, BreakableStatueExec);
    EXPECT_EQ(JackorraState.statue, t->work);
    EXPECT_EQ(JackorraState.zibexStatue, nullptr);
    SetStatueGoldLevel(3);
    EXPECT_EQ(t->work->subMode, 0);
}

// The whole course of a break: the hit takes the camera, the sphere of the burst grows, the pieces
// come to rest, and at the end the camera is given back and the player set down at the place in
// the parameters. After that its box blocks the way.
TEST_F(JackorraStatueTest, AGroundedHitBurstsItWhileTheCameraLooksOnAndItIsBrokenAHundredAndFiftyPassesLater) {
    Task* t = Statue({5.0f, -150.0f, 7.0f});
    ASSERT_EQ(t->exec, BreakableStatueExec);
    EXPECT_EQ(JackorraState.statue, t->work);
    Task* box = CreateTask(kTaskWork, 3, StatueBoxMain);
    box->work->scale = {40.0f, 0.0f, 0.0f};
    box->exec(box);
    t->exec(t);
    EXPECT_EQ(StatueStateNow(), StatueMode::Intact);
    Hit(t);
    t->exec(t);
    ASSERT_EQ(StatueStateNow(), StatueMode::Breaking);
    EXPECT_EQ(CameraCtrl.modeFunc, CameraModeFromCameraTask);
    EXPECT_EQ(IsCameraSetByCode(), 1);
    // The floor the pieces bounce on is the player's, under the statue.
    EXPECT_EQ(StatueBreakOf(t->work)->floor, -200.0f);
    const CollisionEntry* shapes = t->work->collision->entries;
    // One pass short of the break's length, so the statue is still breaking when the loop ends and
    // the next pass finishes it.
    for (uint16_t pass = 0; pass < kStatueBreakPasses - 1; ++pass) {
        t->exec(t);
        // The sphere grows from the pass that burst it on.
        if (pass == 13) EXPECT_NEAR(shapes[1].a, kStatueSphereRadius * 14.0f / 30.0f, 1e-3f);
        if (pass == kStatueBreakPasses - 2) EXPECT_EQ(StatueStateNow(), StatueMode::Breaking);
    }
    // The outer two shapes are switched off while it breaks. The middle one is the growing sphere
    // and stays.
    EXPECT_EQ(shapes[0].flags & kEntryDisabled, kEntryDisabled);
    EXPECT_EQ(shapes[2].flags & kEntryDisabled, kEntryDisabled);
    // Every piece lies on the floor, none below it.
    const StatueBreak* b = StatueBreakOf(t->work);
    for (uint32_t i = 0; i < b->count; ++i) EXPECT_GE(b->pieces[i].position.y, b->floor - 2.0f) << i;
    t->exec(t);
    EXPECT_EQ(StatueStateNow(), StatueMode::Broken);
    EXPECT_EQ(IsCameraSetByCode(), 0);
    // The height is not compared, because the place's y and the floor under it may differ; x and z
    // come straight from the parameters.
    const Vec3 moved = player_->work->position;
    EXPECT_EQ(moved.x, 5.0f);
    EXPECT_EQ(moved.z, 7.0f);
    // Broken, its box blocks.
    ResetCollisionLists();
    box->exec(box);
    EXPECT_EQ(Boxes(), 1);
    t->exec(t);
    EXPECT_EQ(StatueStateNow(), StatueMode::Done);
}

// Three hits, of which the first two do nothing: one under a camera that code has already taken,
// one while he is in the air. The third is the same hit with both hindrances gone, which shows
// that they alone stopped it.
TEST_F(JackorraStatueTest, NoHitBreaksItUnderAnEventsCameraOrFromTheAirAndUnplacedItLeavesThePlayer) {
    Task* t = Statue();
    // Puts the camera in the mode an event would use. The statue would take the camera for itself,
    // so it waits until that is free.
    SetCameraModeFunc(CameraModeFromCameraTask, 0, 0);
    Hit(t);
    t->exec(t);
    EXPECT_EQ(StatueStateNow(), StatueMode::Intact);
    RestoreCameraMode();
    player_->work->flags = 0;
    Hit(t);
    t->exec(t);
    EXPECT_EQ(StatueStateNow(), StatueMode::Intact);
    player_->work->flags = kWorkOnGround;
    Hit(t);
    t->exec(t);
    ASSERT_EQ(StatueStateNow(), StatueMode::Breaking);
    const Vec3 before = player_->work->position;
    // The parameters of this statue are zero, so at the end he is not moved.
    for (int pass = 0; pass < kStatueBreakPasses; ++pass) t->exec(t);
    EXPECT_EQ(StatueStateNow(), StatueMode::Broken);
    EXPECT_EQ(player_->work->position.x, before.x);
    EXPECT_EQ(player_->work->position.z, before.z);
}

} // namespace

#include "stages/jackorra/hook.h"

namespace {

// Both functions work from their arguments alone, so no fixture is needed. The second part covers
// the rule for being pulled: standing still or coming nearer counts, going away does not, and the
// pull has no upward part even when the point is above him.
TEST(JackorraHook, APlayerComingAtTheHookIsPulledTowardItsHangingPointNeverUpward) {
    // The hanging point hangs 30 below and 15 behind the hook, behind its
    // own -z whichever way it is turned.
    const struct {
        Angle yaw;
        Vec3 point;
    } turns[] = {{0, {0, -30, -15}}, {0x4000, {-15, -30, 0}}, {0x8000, {0, -30, 15}}, {0xC000, {15, -30, 0}}};
    for (const auto& t : turns) {
        SCOPED_TRACE(t.yaw);
        const Vec3 p = HookHangingPoint({0, 0, 0}, t.yaw);
        EXPECT_NEAR(p.x, t.point.x, 1e-3f);
        EXPECT_NEAR(p.y, t.point.y, 1e-3f);
        EXPECT_NEAR(p.z, t.point.z, 1e-3f);
    }
    const struct {
        Vec3 from, velocity;
        bool pulled;
        Vec3 pull;
    } cases[] = {
        {{30, 0, 0}, {-1, 0, 0}, true, {-1.5f, 0, 0}},      // coming at it
        {{30, 0, 0}, {0, 0, 0}, true, {-1.5f, 0, 0}},       // standing still
        {{30, 0, 0}, {1, 0, 0}, false, {0, 0, 0}},          // going away
        {{0, -60, 0}, {0, 1, 0}, true, {0, 0, 0}},          // below it: no upward pull
        {{0, 30, 0}, {0, -1, 0}, true, {0, -1.5f, 0}},      // above it: pulled down
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.x + c.from.y + c.velocity.x);
        // Filled with nines so that a component the function leaves unwritten would show. When he
        // is not pulled the result says so and the vector is not looked at.
        Vec3 pull{9, 9, 9};
        EXPECT_EQ(HookPull({0, 0, 0}, c.from, c.velocity, &pull), c.pulled);
        if (!c.pulled) continue;
        EXPECT_NEAR(pull.x, c.pull.x, 1e-4f);
        EXPECT_NEAR(pull.y, c.pull.y, 1e-4f);
        EXPECT_NEAR(pull.z, c.pull.z, 1e-4f);
    }
}

} // namespace
#include "core/bind/land_records.h"
#include "frontend/hud/counters.h"
#include "platform/kv/model.h"
#include "stages/jackorra/fan.h"
#include "stages/jackorra/mud.h"
#include "stages/jackorra/neon_sign.h"
#include "stages/jackorra/terrain_anim.h"

namespace {

// The neon sign: its light patterns, its ornaments and its shifted pairs.
class JackorraNeonTest : public JackorraHallKindsTest {
protected:
    // The parameters are the turning of the two ornaments and the pitch of the light pattern.
    Task* PlaceSign(Vec3 parameters) {
        Task* t = CreateTask(kTaskWork, 3, NeonSignMain);
        t->work->scale = parameters;
        t->exec(t);
        return t;
    }
};

// The pitch is cut to a whole number before two is added: 2.9 and 2 both give four passes, and -1
// gives one.
TEST_F(JackorraNeonTest, ThePatternChangesEveryPitchPlusTwoPassesAndWrapsAfterTheThird) {
    const struct {
        float pitch;
        int every;
    } cases[] = {{-1.0f, 1}, {0.0f, 2}, {2.0f, 4}, {2.9f, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        Task* t = PlaceSign({0.0f, 0.0f, c.pitch});
        ASSERT_EQ(t->exec, NeonSignExec);
        ASSERT_NE(t->work->collision, nullptr);
        EXPECT_EQ(t->work->collision->entryCount, 3);
        EXPECT_EQ(NeonPattern(t->work), 0);
        // Patterns 1, 2, 3, then the panel's own pairs again, then 1.
        for (int change = 1; change <= 5; ++change) {
            for (int pass = 1; pass < c.every; ++pass) {
                const uint8_t before = NeonPattern(t->work);
                t->exec(t);
                EXPECT_EQ(NeonPattern(t->work), before);
            }
            t->exec(t);
            EXPECT_EQ(NeonPattern(t->work), change % 4);
        }
        DestroyTask(t);
    }
}

// The angles are kept in 16 bits and wrap by themselves. The ornament that starts at 62351 passes
// zero on its ninth pass, where 62351 + 9 x 364 = 65627 reads as 91, and the other counts backward
// from 65536.
TEST_F(JackorraNeonTest, TheOrnamentsTurnByTheirOwnParametersFromTheirStartingAngles) {
    // Parameter 1 turns the -x ornament (from 62351), parameter 2 the +x
    // one (from 0), in whole units of degrees x 65536 / 360.
    Task* t = PlaceSign({2.0f, -3.0f, 0.0f});
    EXPECT_EQ(NeonOrnamentAngle(t->work, 0), 0);
    EXPECT_EQ(NeonOrnamentAngle(t->work, 1), kNeonLeftStart);
    for (int pass = 1; pass <= 10; ++pass) {
        t->exec(t);
        EXPECT_EQ(NeonOrnamentAngle(t->work, 1), static_cast<uint16_t>(kNeonLeftStart + 364 * pass));
        EXPECT_EQ(NeonOrnamentAngle(t->work, 0), static_cast<uint16_t>(-546 * pass));
    }
}

// Two signs are placed so that the users read 2. The shifted pairs belong to the kind and not to a
// sign: they are there from the first placement to the last one's end.
TEST_F(JackorraNeonTest, EachPatternShiftsItsMeshesPairsAndTheSignsShareThemWhileAnyStands) {
    Task* a = PlaceSign({0.0f, 0.0f, -1.0f});
    Task* b = PlaceSign({0.0f, 0.0f, -1.0f});
    const NeonSignModels& m = JackorraNeonSign;
    // Mesh 9 (the panel's seventh lamp) moves on v by 64, 128, 192; mesh 5
    // (its third) on u by 384, 256, 128; mesh 1 (the +x ornament's second)
    // by 0, 128, 128.
    const struct {
        int mesh;
        ModelMesh* at;
        int16_t du[3], dv[3];
    } cases[] = {{9, m.panelMeshes[6], {0, 0, 0}, {64, 128, 192}},
                 {5, m.panelMeshes[2], {384, 256, 128}, {0, 0, 0}},
                 {1, m.ornamentMeshes[0][1], {0, 128, 128}, {0, 0, 0}},
                 {2, m.ornamentMeshes[1][0], {0, 128, 128}, {0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mesh);
        for (int row = 0; row < 3; ++row) {
            // The entries lie pattern by pattern, kNeonMeshes to a row, and meshes are numbered
            // from 1. Mesh 9 of the second pattern is therefore at kNeonMeshes + 8.
            const UvFrameEntry& e = m.patterns[row * kNeonMeshes + c.mesh - 1];
            ASSERT_EQ(e.mesh, c.at);
            ASSERT_NE(e.shifted, nullptr);
            EXPECT_EQ(e.users, 2);
            for (int k = 0; k < e.count; ++k) {
                EXPECT_EQ(e.shifted[2 * k], e.own[2 * k] + c.du[row]);
                EXPECT_EQ(e.shifted[2 * k + 1], e.own[2 * k + 1] + c.dv[row]);
            }
        }
    }
    // Drawn in a pattern, every mesh has its own pairs again afterwards.
    RecordedView view;
    CameraData.position = {0.0f, 100.0f, 600.0f};
    // At a pitch of -1 the pattern changes on each pass, so one pass is enough to leave the
    // panel's own pairs.
    a->exec(a);
    ASSERT_NE(NeonPattern(a->work), 0);
    view.Clear();
    a->exec(a);
    EXPECT_GT(view.Draws(), 0);
    // Every mesh in the table is checked and not just the four above, since one left on shifted
    // pairs would spoil the next sign's drawing.
    for (const UvFrameEntry& e : m.patterns) EXPECT_EQ(e.mesh->uvs, e.own);
    // The shifted copies last while either sign does.
    DestroyTask(a);
    EXPECT_NE(m.patterns[0].shifted, nullptr);
    DestroyTask(b);
    for (const UvFrameEntry& e : m.patterns) {
        EXPECT_EQ(e.users, 0);
        EXPECT_EQ(e.shifted, nullptr);
    }
}

// The hall's land keeper: the pool's pieces, pictures and surface, and the
// mud in the lower area.
class JackorraLandKeeperTest : public JackorraHallKindsTest {
protected:
    // The first exec either makes the task the keeper or leaves it waiting; the caller tells which
    // by its exec.
    Task* Keeper() {
        Task* t = CreateTask(kTaskWork, 3, TerrainAnimMain);
        t->exec(t);
        return t;
    }
    // The list of governed pieces ends at a null entry and has no count of its own.
    static int Listed() {
        int n = 0;
        while (TerrainPieceList[n] != nullptr) ++n;
        return n;
    }
    // The pieces are switched together, so a mix of solid and open ones is an error in itself. The
    // answer is whether they are solid.
    static bool ListedSolid() {
        bool all = true, none = true;
        for (int i = 0; TerrainPieceList[i] != nullptr; ++i) {
            const bool solid = (TerrainPieceList[i]->flags & kLandSolid) != 0;
            all = all && solid;
            none = none && !solid;
        }
        EXPECT_TRUE(all || none);
        return all;
    }
    // Changes the word on the player alone, which is enough to switch the character between two
    // passes of one keeper.
    void PlayAs(int character, Vec3 at) {
        player_->work->objectWord = static_cast<uint32_t>(character) << 8;
        player_->work->position = at;
    }
};

// The steps build on each other. Out of the cylinder but below -110 the pieces stay open, as he
// would be under the pool, and they close once he is outside and above that height. For Zibex they
// are open wherever he stands.
TEST_F(JackorraLandKeeperTest, ThePoolsPiecesLetAPlayerThroughInsideItsCylinderAndZibexEverywhere) {
    PlayAs(Character::Torvy, {300.0f, 0.0f, 300.0f});
    Task* k = Keeper();
    ASSERT_EQ(k->exec, TerrainAnimExec);
    EXPECT_EQ(TerrainAnimCount, 1u);
    // The pool's three strips are the governed pieces; the hall's floors
    // are not, and stay solid throughout.
    ASSERT_EQ(Listed(), 3);
    const LandTable* hall = LandTableSlots[Level::Jackorra * kLandActCount + JackorraAct::Hall];
    // Counts the hall's solid pieces that carry neither of two marking bits. The keeper must not
    // touch these, so the number is taken again after all the steps.
    int ungoverned = 0;
    for (int i = 0; i < hall->entryCount; ++i)
        ungoverned += (hall->entries[i].flags & kLandSolid) != 0 && (hall->entries[i].flags & 0x60000000) == 0;
    const struct {
        int character;
        Vec3 at;
        bool solid;
    } steps[] = {
        {Character::Torvy, {300.0f, 0.0f, 300.0f}, true},    // far off, above -110
        {Character::Torvy, {40.0f, 100.0f, -70.0f}, false},  // inside the cylinder
        {Character::Torvy, {40.0f, 300.0f, -70.0f}, true},   // above it
        {Character::Torvy, {40.0f, 100.0f, -70.0f}, false},
        {Character::Torvy, {300.0f, -150.0f, 300.0f}, false}, // out, but below -110: stays
        {Character::Torvy, {300.0f, 0.0f, 300.0f}, true},
        {Character::Torvy, {300.0f, -150.0f, 300.0f}, false}, // dropping below -110
        {Character::Torvy, {300.0f, 0.0f, 300.0f}, true},
        {Character::Zibex, {300.0f, 0.0f, 300.0f}, false},   // never for Zibex
        {Character::Zibex, {40.0f, 300.0f, -70.0f}, false},
        {Character::Brakklod, {40.0f, 300.0f, -70.0f}, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.character << " at " << s.at.x << " " << s.at.y << " " << s.at.z);
        PlayAs(s.character, s.at);
        k->exec(k);
        EXPECT_EQ(ListedSolid(), s.solid);
        // The state is also kept as a number of its own beside the flags on the pieces, and the
        // two must agree after each pass.
        EXPECT_EQ(TerrainPieceSolid, s.solid ? 1u : 0u);
    }
    int still = 0;
    for (int i = 0; i < hall->entryCount; ++i)
        still += (hall->entries[i].flags & kLandSolid) != 0 && (hall->entries[i].flags & 0x60000000) == 0;
    EXPECT_EQ(still, ungoverned);
    EXPECT_GT(ungoverned, 0);
}

// The sequence keeps its place in the stage data and not in the keeper, so the first picture is
// read from there and not assumed to be 0.
TEST_F(JackorraLandKeeperTest, ThePoolsPicturesStepEachDrawnPassAndComeBackWhenTheActChanges) {
    Task* k = Keeper();
    const TextureSequence& s = JackorraPool.sequence;
    ASSERT_NE(s.entries, nullptr);
    auto shown = [&](int material) { return s.entries[material].material->texture; };
    // The run goes on from where the last keeper left it, a frame a pass.
    const uint32_t first = static_cast<uint32_t>(s.frames[s.position]);
    // The picture that stood at the start is shown on the first pass and the place moves on
    // afterwards, hence the plain pass number in the sum.
    for (uint32_t pass = 0; pass < 30; ++pass) {
        k->exec(k);
        for (int m = 0; m < kPoolMaterials; ++m) EXPECT_EQ(shown(m), (first + pass) % kPoolFrames);
    }
    // A pass that only steps the game neither shows nor counts.
    LogicPassesLeft = 1;
    k->exec(k);
    LogicPassesLeft = 0;
    EXPECT_EQ(shown(0), (first + 29) % kPoolFrames);
    k->exec(k);
    EXPECT_EQ(shown(0), (first + 30) % kPoolFrames);
    // The stage task moves on to the lower area: the keeper ends, the pool
    // shows its own picture again.
    CurrentAct = JackorraAct::LowerArea;
    k->exec(k);
    ASSERT_EQ(k->exec, DestroyTask);
    // Ending takes two calls: the first sets the exec to DestroyTask and the second carries it
    // out. The pool's own picture and the keeper count are put right by the second.
    k->exec(k);
    EXPECT_EQ(TerrainAnimCount, 0u);
    for (int m = 0; m < kPoolMaterials; ++m) EXPECT_EQ(shown(m), 0u);
}

// Only one keeper may run, guarded by the count. The second is not refused but stays at its main
// and tries again on each pass, so the hall is looked after as soon as the first is gone.
TEST_F(JackorraLandKeeperTest, ASecondKeeperWaitsUntilTheFirstEnds) {
    Task* first = Keeper();
    Task* second = Keeper();
    EXPECT_EQ(TerrainAnimCount, 1u);
    EXPECT_EQ(second->exec, TerrainAnimMain);
    second->exec(second);
    EXPECT_EQ(second->exec, TerrainAnimMain);
    DestroyTask(first);
    EXPECT_EQ(TerrainAnimCount, 0u);
    second->exec(second);
    EXPECT_EQ(second->exec, TerrainAnimExec);
    EXPECT_EQ(TerrainAnimCount, 1u);
}

// The level is shared between two acts through the stage's state. One drain brings it to about
// 0.55, and the lower area's keeper raises it by a fixed amount on each pass that player 0 is in
// the water.
TEST_F(JackorraLandKeeperTest, InTheLowerAreaTheMudRisesWhilePlayerZeroWades) {
    // A drain in the hall lowers the pool, then the lower area's keeper
    // lets it rise while the player is in the water.
    Task* drain = CreateTask(kTaskWork, 3, DrainMain);
    drain->work->scale = {12.0f, 0.0f, 0.0f};
    drain->exec(drain);
    player_->work->position = {5.0f, 0.0f, 0.0f};
    player_->work->flags = kWorkOnGround;
    for (int pass = 0; pass < 200; ++pass) drain->exec(drain);
    const float drained = GetMudLevel();
    ASSERT_LT(drained, 0.6f);
    DestroyTask(drain);
    CurrentAct = JackorraAct::LowerArea;
    Task* k = Keeper();
    ASSERT_EQ(k->exec, TerrainAnimExec);
    for (int pass = 0; pass < 10; ++pass) k->exec(k);
    EXPECT_EQ(GetMudLevel(), drained);
    // The bit in the flags of what lies above his ground marks him as wading. Without it the ten
    // passes before this changed nothing.
    pw_.groundQuery.aboveFlags = 0x2;
    for (int pass = 0; pass < 10; ++pass) k->exec(k);
    EXPECT_NEAR(GetMudLevel(), drained + 10 * kMudRiseInWater, 1e-5f);
    // A pass without drawing does not raise the mud either, so the level is the same as before it.
    LogicPassesLeft = 1;
    k->exec(k);
    LogicPassesLeft = 0;
    EXPECT_NEAR(GetMudLevel(), drained + 10 * kMudRiseInWater, 1e-5f);
}

// The floor fan: a column 40 wide and 50 high each way round y 20.
class JackorraFanTest : public JackorraHallKindsTest {
protected:
    // The idle table is filled with 7, which is neither of the values a fan writes, so a slot that
    // was left alone can be told from one set to 0 or 1. The camera stands far off to keep the
    // flakes out, and the clock runs because the lift goes by its frames.
    void SetUp() override {
        JackorraHallKindsTest::SetUp();
        for (uint32_t& slot : FanIdleTable) slot = 7;
        CameraData.position = {0.0f, 50.0f, 1000.0f};
        ResetStageTimer();
        StartStageTimer();
    }
    Task* PlaceFan(Vec3 at = {0.0f, 0.0f, 0.0f}, float id = 2.0f) {
        Task* t = CreateTask(kTaskWork, 3, FanMain);
        t->work->position = at;
        // The last parameter is the fan's number, under which it tells others whether it idles.
        t->work->scale = {30.0f, 40.0f, id};
        t->exec(t);
        return t;
    }
    // One pass of play: the stage timer, then the fan.
    void Pass(Task* fan) { PassAll({fan}); }
    void PassAll(std::initializer_list<Task*> fans) {
        // The clock moves once per pass however many fans there are. The player's request is
        // cleared first, so what is read afterwards was written on this pass.
        UpdateStageTimer();
        player_->work->subMode = 0;
        for (Task* fan : fans) fan->exec(fan);
    }
    // Reads the parity of the same clock that the fans go by.
    static bool EvenFrame() {
        uint8_t m = 0, s = 0, f = 0;
        GetTime(&m, &s, &f);
        return (f & 1) == 0;
    }
    // Three places for three zones of a fan at the origin. The first is inside the column, the
    // second 80 off and so within the zone of two and a half times its size, the third 300 off and
    // outside both.
    static constexpr Vec3 kInColumn{10.0f, 10.0f, 10.0f}, kNearby{0.0f, 10.0f, 80.0f}, kAway{0.0f, 10.0f, 300.0f};
};

// The fan stands at y -50, so its column is centred at -30 with a radius of 40 and a half height
// of 50. At 1 it ends at 140 on x and at 20 and -80 in height. At 2.5 the radius is 100, and at 3
// the top is at 120. The edge itself counts as inside.
TEST_F(JackorraFanTest, TheColumnTheWakingZoneAndTheCamerasZoneAreOneCylinderScaled) {
    Task* fan = PlaceFan({100.0f, -50.0f, 0.0f});
    ASSERT_EQ(fan->exec, FanExec);
    const struct {
        Vec3 at;
        float k;
        int32_t in;
    } cases[] = {
        {{100.0f, -30.0f, 0.0f}, 1.0f, 1},  {{140.0f, -30.0f, 0.0f}, 1.0f, 1},  {{141.0f, -30.0f, 0.0f}, 1.0f, 0},
        {{100.0f, 20.0f, 0.0f}, 1.0f, 1},   {{100.0f, 21.0f, 0.0f}, 1.0f, 0},   {{100.0f, -80.0f, 0.0f}, 1.0f, 1},
        {{100.0f, -81.0f, 0.0f}, 1.0f, 0},  {{100.0f, -30.0f, -100.0f}, 2.5f, 1}, {{100.0f, -30.0f, -101.0f}, 2.5f, 0},
        {{100.0f, 95.0f, 0.0f}, 3.0f, 1},   {{100.0f, 121.0f, 0.0f}, 3.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.y << " " << c.at.z << " k " << c.k);
        EXPECT_EQ(IsInFanColumn(fan->work, c.at, c.k), c.in);
    }
}

// Being near keeps the fan awake but idle; stepping into the column starts it. The time it will
// blow is drawn by chance between 1000 and 1299 passes.
TEST_F(JackorraFanTest, APlayerInTheColumnStartsItAndFullPowerComesOnTheNinetyFirstBlowingPass) {
    Task* fan = PlaceFan();
    player_->work->position = kNearby;
    for (int pass = 0; pass < 5; ++pass) Pass(fan);
    EXPECT_EQ(FanStateOf(fan->work), FanState::Idle);
    EXPECT_EQ(FanPower(fan->work), 0.0f);
    EXPECT_EQ(GetFanIdle(2), 1u);
    player_->work->position = kInColumn;
    Pass(fan);
    ASSERT_EQ(FanStateOf(fan->work), FanState::Blowing);
    EXPECT_GE(FanTimer(fan->work), 1000);
    EXPECT_LT(FanTimer(fan->work), 1300);
    EXPECT_EQ(GetFanIdle(2), 0u);
    int blowing = 0;
    Angle blades = fan->work->rotation.y;
    // The pass that started it gave no power yet. At a tenth a pass the sum is still short of 9
    // after ninety passes, and the ninety-first brings it there, where it is held.
    while (FanPower(fan->work) < kFanFullPower && blowing < 200) {
        Pass(fan);
        ++blowing;
        // The blades turn by the power in degrees a pass.
        EXPECT_EQ(fan->work->rotation.y, (blades + static_cast<int32_t>(FanPower(fan->work) * 65536.0f / 360.0f)) & 0xFFFF);
        blades = fan->work->rotation.y;
    }
    EXPECT_EQ(blowing, 91);
    EXPECT_EQ(FanPower(fan->work), kFanFullPower);
    Pass(fan);
    EXPECT_EQ(FanPower(fan->work), kFanFullPower);
}

// One pass in the column starts it and twenty more give it 2.0. Leaving for the nearby place makes
// it cool, and the pass that changes the state does not take any power yet.
TEST_F(JackorraFanTest, LeftAloneItCoolsLosingPowerEachPassThenIdles) {
    Task* fan = PlaceFan();
    player_->work->position = kInColumn;
    for (int pass = 0; pass < 21; ++pass) Pass(fan);
    const float power = FanPower(fan->work);
    ASSERT_NEAR(power, 2.0f, 1e-4f);
    player_->work->position = kNearby;
    Pass(fan);
    ASSERT_EQ(FanStateOf(fan->work), FanState::Cooling);
    const uint16_t timer = FanTimer(fan->work);
    EXPECT_GE(timer, 120);
    EXPECT_LT(timer, 420);
    EXPECT_EQ(FanPower(fan->work), power);
    // Runs to one pass before the timer is spent. The shortest timer is 120, far more than the 45
    // passes the power needs, so it stands at 0 before the fan goes idle.
    for (int pass = 1; pass < timer; ++pass) {
        Pass(fan);
        EXPECT_EQ(FanStateOf(fan->work), FanState::Cooling);
    }
    Pass(fan);
    EXPECT_EQ(FanStateOf(fan->work), FanState::Idle);
    EXPECT_EQ(GetFanIdle(2), 1u);
    // 0.045 a pass: 2.0 is gone after 45 passes and the power stays at 0.
    EXPECT_EQ(FanPower(fan->work), 0.0f);
}

// Beyond the waking zone the fan does no work: state, power, timer and blades are the same after
// fifty passes. It goes on from there when he comes back, and its time to blow does not run out
// unseen.
TEST_F(JackorraFanTest, WithNobodyNearItStandsStillEvenWhileBlowing) {
    Task* fan = PlaceFan();
    player_->work->position = kInColumn;
    for (int pass = 0; pass < 30; ++pass) Pass(fan);
    ASSERT_EQ(FanStateOf(fan->work), FanState::Blowing);
    player_->work->position = kAway;
    const float power = FanPower(fan->work);
    const uint16_t timer = FanTimer(fan->work);
    const Angle blades = fan->work->rotation.y;
    for (int pass = 0; pass < 50; ++pass) Pass(fan);
    EXPECT_EQ(FanStateOf(fan->work), FanState::Blowing);
    EXPECT_EQ(FanPower(fan->work), power);
    EXPECT_EQ(FanTimer(fan->work), timer);
    EXPECT_EQ(fan->work->rotation.y, blades);
}

// The lift asks the player for action 11 and gives him a force, on even frames of the clock once
// there is some power. On odd frames nothing is asked.
TEST_F(JackorraFanTest, ItLiftsAPlayerInTheColumnOnEvenFramesByItsPower) {
    Task* fan = PlaceFan();
    player_->work->position = kInColumn;
    int even = 0, odd = 0, exact = 0;
    for (int pass = 0; pass < 120; ++pass) {
        Pass(fan);
        const float power = FanPower(fan->work);
        const Vec3 force = PlayerMotion(&mw_)->force;
        if (power == 0.0f || !EvenFrame()) {
            EXPECT_EQ(player_->work->subMode, 0);
            odd += power > 0.0f;
            continue;
        }
        ++even;
        ASSERT_EQ(player_->work->subMode, 11);
        EXPECT_EQ(force.x, 0.0f);
        EXPECT_EQ(force.z, 0.0f);
        // The lift is power / 9 x 0.097, now and then stirred by up to 0.25.
        const float lift = power / kFanFullPower * 0.097f;
        // The force is twice the lift, so at full power it is 0.194, and a stir of up to 0.25 can
        // move it by 0.5.
        EXPECT_LE(std::fabs(force.y - 2.0f * lift), 0.5f);
        exact += std::fabs(force.y - 2.0f * lift) < 1e-6f;
    }
    EXPECT_GT(even, 50);
    EXPECT_GT(odd, 50);
    // Most lifts must be the plain value, but at least one has to have been stirred, or the chance
    // in it would not be working.
    EXPECT_GT(exact, even * 2 / 3);
    EXPECT_LT(exact, even);
}

// The number is cut to a whole and its low byte taken with its sign. 261 gives 5, which has no
// slot, 257 gives 1, and -1 stays outside. Fans without a slot blow just the same and write
// nothing.
TEST_F(JackorraFanTest, OnlyFansNumberedBelowFiveTellWhetherTheyIdle) {
    const struct {
        float id;
        int slot; // -1: none
    } cases[] = {{0.0f, 0}, {4.9f, 4}, {5.0f, -1}, {-1.0f, -1}, {261.0f, -1}, {257.0f, 1}}; // the low byte counts
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        for (uint32_t& slot : FanIdleTable) slot = 7;
        Task* fan = PlaceFan({0.0f, 0.0f, 0.0f}, c.id);
        player_->work->position = kInColumn;
        Pass(fan);
        for (int i = 0; i < kFanIdleSlots; ++i) EXPECT_EQ(FanIdleTable[i], i == c.slot ? 0u : 7u) << i;
        if (c.slot >= 0) EXPECT_EQ(GetFanIdle(static_cast<int8_t>(c.slot)), 0u); // blowing
        DestroyTask(fan);
    }
    // Asking for a number that has no slot answers 0, the same as a blowing fan would.
    EXPECT_EQ(GetFanIdle(5), 0u);
    EXPECT_EQ(GetFanIdle(-1), 0u);
}

// The flakes are one buffer with a count of users. A fan takes hold when the camera comes near and
// lets go when it leaves, and the last to let go frees it, so a fan must hold at most one share.
TEST_F(JackorraFanTest, FansNearTheCameraShareOneCloudOfFlakesThatRisesWhileTheyBlow) {
    Task* a = PlaceFan();
    Task* b = PlaceFan({40.0f, 0.0f, 0.0f}, 3.0f);
    player_->work->position = kInColumn;
    for (int pass = 0; pass < 4; ++pass) PassAll({a, b});
    // The camera far off: no flakes.
    EXPECT_EQ(FanFlakeBuffer, nullptr);
    EXPECT_EQ(FanFlakesOf(a->work), nullptr);
    CameraData.position = {0.0f, 60.0f, 110.0f};
    for (int pass = 0; pass < 4; ++pass) PassAll({a, b});
    ASSERT_NE(FanFlakeBuffer, nullptr);
    EXPECT_EQ(FanFlakesOf(a->work), FanFlakeBuffer);
    EXPECT_EQ(FanFlakesOf(b->work), FanFlakeBuffer);
    EXPECT_EQ(FanFlakeUsers, 2u);
    // One fan is enough to move the shared cloud. The second keeps its share though it is not run.
    for (int pass = 0; pass < 60; ++pass) Pass(a);
    float highest = 0.0f;
    for (int i = 0; i < kFanFlakeCount; ++i) highest = std::fmax(highest, FanFlakeBuffer[i].position.y);
    EXPECT_GT(highest, 5.0f);
    // The camera leaves: each fan lets go, and the last frees the cloud.
    CameraData.position = {0.0f, 60.0f, 1000.0f};
    // Each fan notices the camera's leaving on its own pass. After the first has run the buffer
    // must still be there for the other.
    Pass(a);
    EXPECT_EQ(FanFlakeUsers, 1u);
    EXPECT_NE(FanFlakeBuffer, nullptr);
    Pass(b);
    EXPECT_EQ(FanFlakeUsers, 0u);
    EXPECT_EQ(FanFlakeBuffer, nullptr);
}

} // namespace
#include "core/input/game_input.h"
#include "player/collision/check_pass.h"
#include "stages/jackorra/flippers.h"

namespace {

// The first table's flippers and plunger.
class JackorraFlipperTest : public JackorraHallKindsTest {
protected:
    // The pads and ports are globals. They are cleared before the tests and after them, so a
    // trigger left pressed does not reach a test of another kind.
    void SetUp() override {
        JackorraHallKindsTest::SetUp();
        CurrentAct = JackorraAct::TableA;
        PlayerPads[0] = {};
        GamePorts[0] = {};
    }
    void TearDown() override {
        PlayerPads[0] = {};
        GamePorts[0] = {};
        JackorraHallKindsTest::TearDown();
    }
    // Takes the task's function where the hall kinds' helper of the same name takes a decoration
    // number, and adds the yaw. All four placement values are written before the set-up pass.
    Task* Place(TaskFunc main, Vec3 at = {}, Angle yaw = 0, Vec3 parameters = {}) {
        Task* t = CreateTask(kTaskWork | kTaskExtWork, 3, main);
        t->work->position = at;
        t->work->rotation.y = yaw;
        t->work->scale = parameters;
        t->exec(t);
        return t;
    }
};

// The trigger reads 0 to 255 and counts from 129 on, just past the middle of its way.
TEST_F(JackorraFlipperTest, ATriggerCountsAboveOneHundredAndTwentyEight) {
    EXPECT_FALSE(TriggerPressed(0));
    EXPECT_FALSE(TriggerPressed(128));
    EXPECT_TRUE(TriggerPressed(129));
    EXPECT_TRUE(TriggerPressed(255));
}

// The steps shrink toward the stop: two of 3072, two of 2048 and two of 1024 make 12288, which is
// 67.5 degrees. On the way back the first steps are small and the later ones larger, and the last
// is cut so that it ends at exactly 0.
TEST_F(JackorraFlipperTest, HeldItSwingsUpInSlowingStepsToItsStopAndLetGoFallsBackToExactlyNothing) {
    const struct {
        TaskFunc main;
        bool right;
        bool button; // port 0's jump button instead of the trigger
    } kinds[] = {{FlipperLMain, false, false}, {FlipperRMain, true, false}, {FlipperLxMain, false, true},
                 {FlipperRxMain, true, true}};
    const int32_t up[] = {3072, 6144, 8192, 10240, 11264, 12288, 12288, 12288};
    const int32_t down[] = {12032, 11776, 11520, 11264, 10240, 9216, 8192, 6144, 4096, 1024, 0, 0};
    for (const auto& k : kinds) {
        SCOPED_TRACE(testing::Message() << (k.right ? "right" : "left") << (k.button ? " button" : " trigger"));
        Task* f = Place(k.main);
        ASSERT_EQ(f->exec, FlipperExec);
        const int32_t sign = k.right ? -1 : 1;
        EXPECT_EQ(FlipperBoxYaw(f->work), k.right ? kFlipperRightBoxYaw : kFlipperLeftBoxYaw);
        EXPECT_EQ((f->work->flags & FlipperFlag::ExtraKind) != 0, k.button);
        // The other side's trigger moves nothing.
        (k.right ? PlayerPads[0].leftTrigger : PlayerPads[0].rightTrigger) = 255;
        f->exec(f);
        EXPECT_EQ(FlipperAngle(f->work), 0);
        // The extra kinds answer to the button on the port, the plain ones to the trigger of their
        // side.
        if (k.button) GamePorts[0].held = kFlipperButton;
        else (k.right ? PlayerPads[0].rightTrigger : PlayerPads[0].leftTrigger) = 129;
        for (size_t i = 0; i < std::size(up); ++i) {
            f->exec(f);
            EXPECT_EQ(FlipperAngle(f->work), sign * up[i]) << i;
            // The angle arrives at the stop on the sixth pass, but the mark comes with the
            // seventh, which finds it already there. Letting go clears it at once.
            EXPECT_EQ((f->work->flags & FlipperFlag::AtEndStop) != 0, i >= 6) << i;
        }
        PlayerPads[0] = {};
        GamePorts[0] = {};
        for (size_t i = 0; i < std::size(down); ++i) {
            f->exec(f);
            EXPECT_EQ(FlipperAngle(f->work), sign * down[i]) << i;
            EXPECT_EQ(f->work->flags & FlipperFlag::AtEndStop, 0) << i;
        }
        DestroyTask(f);
    }
    // A stronger flipper steps by 1 + its strength.
    EXPECT_EQ(FlipperStep(0, false, 0.5f), 4608);
    EXPECT_EQ(FlipperStep(-9000, true, 0.5f), 1536);
}

// Where the box of a placed flipper turned by `yaw` puts a local point.
Vec3 PlacedBy(Angle yaw, Vec3 local) {
    // The turn is about the upright, so the local y is passed through unchanged.
    const ObjectYaw y(yaw);
    const Vec3 x = y.XDirection(), z = y.ZDirection();
    return {local.x * x.x + local.z * z.x, local.y, local.x * x.z + local.z * z.z};
}

// The kick is compared on both sides and at four turns of the table. With the sine of 3072 at
// about 0.29 the speed comes to 0.084 x 20.6 x 8.3, roughly 14.4.
TEST_F(JackorraFlipperTest, ASwingingFlipperKicksTheBallOffItsFaceWhicheverWayTheTableTurns) {
    // A ball 20 along the left flipper's bar and 5 off its face (the side
    // it swings toward), the flipper swinging up by 3072: the kick is
    // sin(3072)^2 x 20.6 x 8.3 along the face's normal, turned half the
    // swing on. The right flipper is its mirror.
    const float s = std::sin(3072.0f * 6.28318531f / 65536.0f);
    const Vec3 bar = PlacedBy(kFlipperLeftBoxYaw, {1, 0, 0}), face = PlacedBy(kFlipperLeftBoxYaw, {0, 0, -1});
    const Vec3 leftBall{20.0f * bar.x + 5.0f * face.x, 0.0f, 20.0f * bar.z + 5.0f * face.z};
    // The normal is taken half a swing on from where the face was, between its place before the
    // step and after it.
    const Vec3 leftNormal = PlacedBy(kFlipperLeftBoxYaw + 1536, {0, 0, -1});
    const float k = s * s * std::sqrt(leftBall.x * leftBall.x + leftBall.z * leftBall.z) * 8.3f;
    for (bool right : {false, true}) {
        const float mirror = right ? -1.0f : 1.0f;
        // The right flipper is the left one mirrored in x, so its ball and its normal need just
        // that sign changed. The swing has the other sign as well.
        const Vec3 ball{leftBall.x * mirror, 0.0f, leftBall.z}, normal{leftNormal.x * mirror, 0.0f, leftNormal.z};
        for (Angle table : {0, 0x4000, 0x8000, 0xC000}) {
            SCOPED_TRACE(testing::Message() << (right ? "right" : "left") << " at " << table);
            const Vec3 at{100.0f, 0.0f, 50.0f};
            // The table's turn is applied to the ball and to the wanted velocity alike. A kick
            // worked out in the wrong frame would agree at a turn of 0 and fail at the others.
            const Vec3 b = PlacedBy(table, ball), want = PlacedBy(table, {normal.x * k, 0, normal.z * k});
            const Vec3 ballAt{at.x + b.x, at.y, at.z + b.z};
            const FlipperPose pose{at, {0, table, 0}, 0, right ? kFlipperRightBoxYaw : kFlipperLeftBoxYaw, 0.0f, right};
            const Vec3 v = FlipperKick(pose, right ? -3072 : 3072, ballAt, ballAt, {0, 0, 0});
            EXPECT_NEAR(v.x, want.x, 0.05f);
            EXPECT_NEAR(v.y, 0.0f, 1e-4f);
            EXPECT_NEAR(v.z, want.z, 0.05f);
            // Sent away from the flipper: farther from the pivot.
            EXPECT_GT(v.x * b.x + v.z * b.z, 0.0f);
        }
    }
}

// With no swing there is no kick. What remains is a drag along the bar: 3 becomes 2.43, while a
// slow 0.5 is left as it is. The speed into the face is passed on unchanged.
TEST_F(JackorraFlipperTest, AStillFlipperOnlySlowsAFastBallAlongItsFace) {
    const int32_t boxYaw = kFlipperLeftBoxYaw;
    const Vec3 bar = PlacedBy(boxYaw, {1, 0, 0}), face = PlacedBy(boxYaw, {0, 0, -1});
    const Vec3 ball{20.0f * bar.x + 5.0f * face.x, 0.0f, 20.0f * bar.z + 5.0f * face.z};
    const FlipperPose pose{{0, 0, 0}, {0, 0, 0}, 0, boxYaw, 0.0f, false};
    const struct {
        float along, into; // the ball's speed along the bar and into the face
        float keep;        // what is left of the speed along
    } cases[] = {{3.0f, 0.0f, 0.81f}, {3.0f, -2.0f, 0.81f}, {0.5f, -2.0f, 1.0f}, {0.0f, 0.0f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.along);
        const Vec3 v{bar.x * c.along + face.x * c.into, 0.0f, bar.z * c.along + face.z * c.into};
        const Vec3 out = FlipperKick(pose, 0, ball, ball, v);
        const float alongOut = out.x * bar.x + out.z * bar.z, intoOut = out.x * face.x + out.z * face.z;
        EXPECT_NEAR(alongOut, c.along * c.keep, 1e-4f);
        EXPECT_NEAR(intoOut, c.into, 1e-4f);
    }
    // A ball at the very pivot keeps its velocity.
    const Vec3 v{1.0f, 0.0f, 2.0f};
    // The ball is at no distance from the pivot, so it has no direction to be thrown in, and the
    // velocity comes back as it was given.
    const Vec3 out = FlipperKick(pose, 3072, pose.at, pose.at, v);
    EXPECT_EQ(out.x, v.x);
    EXPECT_EQ(out.z, v.z);
}

// The shot takes the ball when it touches, turns it to face -z and gives it the third parameter as
// speed plus up to one by chance. The lane post's toggle is cleared with it, so each ball starts
// with that in the same state.
TEST_F(JackorraFlipperTest, ThePlungerShootsATouchingBallUpTheTableAwayFromTheCamera) {
    CollisionEntry body{};
    body.shape = kShapeSphere;
    body.a = 5.0f;
    InitCollision(player_, &body, 1, 0);
    player_->work->position = {137.0f, 3.0f, 64.0f};
    JackorraState.flags |= JackorraFlag::LanePostToggle;
    Task* shot = CreateTask(kTaskWork, 3, StartShotMain);
    shot->work->position = {137.0f, 0.0f, 64.0f};
    shot->work->scale = {0.0f, 1.0f, 4.0f};
    shot->exec(shot);
    ASSERT_EQ(shot->exec, StartShotExec);
    for (int pass = 0; pass < 3; ++pass) {
        // The plunger registers its shape, then the ball, then the checks run, so a contact is
        // seen one pass later. The extra pass after the loop takes up the last one.
        shot->exec(shot);
        RegisterCollision(player_->work);
        RunCollisionChecks();
    }
    shot->exec(shot);
    EXPECT_EQ(JackorraState.flags & JackorraFlag::LanePostToggle, 0u);
    const Vec3 facing = Heading::FromPlayerYaw(YawOfPlayer(player_->work)).Direction();
    EXPECT_NEAR(facing.x, 0.0f, 1e-4f);
    EXPECT_NEAR(facing.z, -1.0f, 1e-4f);
    EXPECT_GE(pw_.localSpeed.x, 4.0f);
    EXPECT_LT(pw_.localSpeed.x, 5.0f);
    // The velocity must agree with the new facing and speed. If it still held the old value, the
    // ball would go on its old way for a pass.
    const Vec3 v = PlayerMotion(&mw_)->velocity;
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    EXPECT_NEAR(v.z, -pw_.localSpeed.x, 1e-3f);
}

} // namespace

#include "core/draw/scene_state.h"
#include "stages/jackorra/bumpers.h"
#include "stages/jackorra/table_camera.h"

namespace {

// The first table's camera, bumpers, slings and posts.
class JackorraTableTest : public JackorraFlipperTest {
protected:
    // Adds a collision body for the ball to the flippers' set-up, since the objects of this group
    // find the ball by contact.
    void SetUp() override {
        JackorraFlipperTest::SetUp();
        CollisionEntry body{};
        body.shape = kShapeSphere;
        body.a = 5.0f;
        InitCollision(player_, &body, 1, 0);
    }
    // One pass of the object and the ball: the object registers its shapes,
    // the ball its own, the checks run and the next pass sees the hit.
    void Touch(Task* t) {
        // The checks work on what is registered so far, and the object's exec then reads the
        // result and registers itself again. A ball put down afresh is therefore usually touched
        // twice: the first call brings the object's shape in and the second finds the two
        // together.
        RegisterCollision(player_->work);
        RunCollisionChecks();
        t->exec(t);
    }
    // Runs every ring payout to its end: the rings they paid.
    int PaidRings() {
        // Payouts are tasks that count rings out one at a time, so here they are run to their end.
        // Calling this also clears what is outstanding, and some tests call it for that alone
        // before the part they measure.
        const int before = GetRings();
        for (Task* payout : All(JackorraRingExec))
            for (int pass = 0; pass < 4000 && payout->exec == JackorraRingExec; ++pass) JackorraRingExec(payout);
        return GetRings() - before;
    }
    // The way the ball is headed, as a heading that can be compared with directions in the table's
    // frame.
    Heading Facing() const { return Heading::FromPlayerYaw(YawOfPlayer(player_->work)); }
};

// The tables ask for a view by writing a number: the top bit says the camera is to move there, and
// the rest picks the view. The camera must not change that number, because others read it, such as
// the bonus panels that show only at 128.
TEST_F(JackorraTableTest, TheCameraEasesToEachNewPresetAndLeavesThePresetAsTheTablesWroteIt) {
    CreateCameraTask();
    ASSERT_NE(CameraView, nullptr);
    Task* cam = Place(TableCameraMain, {9.0f, -33.0f, 26.0f}, 0, {9.0f, 120.0f, 204.0f});
    ASSERT_EQ(cam->exec, TableCameraExec);
    EXPECT_EQ(JackorraState.tableCameraPreset, kTableViewPreset);
    const TableCameraView start = CameraRecordView();
    ExpectAt(start.position, {9.0f, 120.0f, 204.0f});
    ExpectAt(start.target, {9.0f, -33.0f, 26.0f});

    // The slot view: the goal is taken on the pass the preset changes, then
    // each value moves an eighth of what is left.
    JackorraState.tableCameraPreset = TableView::Moving | TableView::Slot;
    // The pass that sees a new number takes the goal and moves nothing. The next pass is the first
    // to cover an eighth of the way.
    cam->exec(cam);
    ExpectAt(CameraRecordView().position, start.position);
    const TableCameraView slot = TableCameraPresets[TableView::Slot];
    cam->exec(cam);
    EXPECT_FLOAT_EQ(CameraRecordView().position.y, 120.0f - (120.0f - slot.position.y) * 0.125f);
    EXPECT_FLOAT_EQ(CameraRecordView().target.z, 26.0f - (26.0f - slot.target.z) * 0.125f);

    // A new preset while it still moves takes over at once.
    JackorraState.tableCameraPreset = 130;
    cam->exec(cam);
    // Read before the move, since the eighth is taken from wherever the last move left the camera
    // and not from a view.
    const TableCameraView before = CameraRecordView();
    const TableCameraView ramp = TableCameraPresets[TableView::RightRampTop];
    cam->exec(cam);
    EXPECT_FLOAT_EQ(CameraRecordView().position.x, before.position.x - (before.position.x - ramp.position.x) * 0.125f);
    EXPECT_FLOAT_EQ(CameraRecordView().target.y, before.target.y - (before.target.y - ramp.target.y) * 0.125f);

    // Back to the normal view: it settles exactly on it and the preset still
    // reads 128, so the bonus panels keep showing.
    JackorraState.tableCameraPreset = kTableViewPreset;
    int passes = 0;
    // Steps of an eighth alone would only come nearer and nearer, so the exact values checked
    // below show that the camera is set onto the view at the end.
    for (; passes < 400 && !TableCameraSettled(cam->work); ++passes) cam->exec(cam);
    EXPECT_LT(passes, 400);
    ExpectAt(CameraRecordView().position, TableCameraPresets[TableView::Normal].position);
    ExpectAt(CameraRecordView().target, TableCameraPresets[TableView::Normal].target);
    EXPECT_EQ(JackorraState.tableCameraPreset, kTableViewPreset);
    // Settled, it stays put until the next preset.
    SetCameraRecordView(start);
    cam->exec(cam);
    ExpectAt(CameraRecordView().position, start.position);
}

// Twenty hits make a bonus of ten times its number plus one: 11, 21, 31. The hits start over at 0
// after each bonus while the number of bonuses goes on.
TEST_F(JackorraTableTest, EveryTwentiethCountedHitPaysTheBonusAndTheRestOne) {
    Task* b = Place(Bumper1Main);
    std::vector<std::pair<int, int>> bonuses;
    for (int hit = 1; hit <= 60; ++hit)
        if (const uint8_t pay = CountBumperHit(b->work); pay != 1) bonuses.push_back({hit, pay});
    EXPECT_EQ(bonuses, (std::vector<std::pair<int, int>>{{20, 11}, {40, 21}, {60, 31}}));
    EXPECT_EQ(BumperBonuses(b->work), 3);
    EXPECT_EQ(BumperHits(b->work), 0);
    // The twenty-sixth bonus would pay 261: it pays 255.
    int last = 0;
    // Hit 520 is the twenty-sixth bonus. The pay is held in a byte, so it is limited to 255, where
    // 261 cut to eight bits would have paid 5.
    for (int hit = 61; hit <= 520; ++hit) last = CountBumperHit(b->work);
    EXPECT_EQ(last, 255);
}

// The ball is set 18 from the bumper's centre on each side, always headed the same way, so the
// direction it leaves in can only come from where it stood.
TEST_F(JackorraTableTest, ABumperThrowsTheBallStraightAwayFromEachSideAtMostAtEight) {
    const Vec3 at{40.0f, 0.0f, 60.0f};
    const Vec3 sides[] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    for (const Vec3& side : sides) {
        SCOPED_TRACE(testing::Message() << side.x << "," << side.z);
        Task* b = Place(Bumper1Main, at, 0, {0.0f, 0.0f, 1.0f});
        player_->work->position = {at.x + side.x * 18.0f, 0.0f, at.z + side.z * 18.0f};
        // A fast ball leaves at 8.
        const Vec3 fast{10.0f, 0.0f, 0.0f};
        SetPlayerSpeedAndAngle(0, &fast, PlayerTurn{0, Heading(0), 0}, 0);
        // Three touches with the ball resting on it. The contact counts when it begins and not
        // while it lasts.
        for (int pass = 0; pass < 3; ++pass) Touch(b);
        EXPECT_EQ(BumperHits(b->work), 1) << "a ball sitting on it counts once";
        EXPECT_EQ(pw_.localSpeed.x, 8.0f);
        const Vec3 dir = Facing().Direction();
        EXPECT_NEAR(dir.x, side.x, 1e-3f);
        EXPECT_NEAR(dir.z, side.z, 1e-3f);
        EXPECT_EQ(PaidRings(), 1);
        // Off it for a pass, the next touch counts again.
        player_->work->position = {at.x + side.x * 60.0f, 0.0f, at.z + side.z * 60.0f};
        // One pass apart clears the contact. Without it the next touch would still be the first
        // one going on.
        Touch(b);
        player_->work->position = {at.x + side.x * 18.0f, 0.0f, at.z + side.z * 18.0f};
        Touch(b);
        Touch(b);
        EXPECT_EQ(BumperHits(b->work), 2);
        EXPECT_EQ(PaidRings(), 1);
        DestroyTask(b);
        ResetCollisionLists();
    }
}

// The sling throws at a fixed turn from its own z axis, to one side for the left and to the other
// for the right. Its speed is the third parameter, here 2, and the ball's own speed plays no part,
// as it is stopped first.
TEST_F(JackorraTableTest, ASlingThrowsTheBallOffAtItsOwnTurnWhicheverWayItStands) {
    for (bool right : {false, true}) {
        for (Angle yaw : {0, 0x4000, 0x8000, 0xC000}) {
            SCOPED_TRACE(testing::Message() << (right ? "right" : "left") << " at " << yaw);
            Task* s = Place(right ? SlingRMain : SlingLMain, {0, 0, 0}, yaw, {0.0f, 0.0f, 2.0f});
            // The ball at the box's centre, turned with the sling.
            const Vec3 local{right ? -6.5f : 6.5f, 5.0f, -7.0f};
            const Vec3 x = ObjectYaw(yaw).XDirection(), z = ObjectYaw(yaw).ZDirection();
            player_->work->position = {local.x * x.x + local.z * z.x, 5.0f, local.x * x.z + local.z * z.z};
            StopPlayer(0);
            Touch(s);
            Touch(s);
            // The flag tells that the ball is at the sling. It is seen on the second touch, the
            // pass that throws.
            EXPECT_NE(s->work->flags & BumperFlag::PlayerNear, 0);
            const Vec3 want = Heading::OfObjectZ(ObjectYaw(yaw)).Turned(right ? -kSlingTurn : kSlingTurn).Direction();
            const Vec3 dir = Facing().Direction();
            EXPECT_NEAR(dir.x, want.x, 1e-3f);
            EXPECT_NEAR(dir.z, want.z, 1e-3f);
            EXPECT_EQ(pw_.localSpeed.x, 2.0f);
            EXPECT_EQ(BumperHits(s->work), 1);
            DestroyTask(s);
            ResetCollisionLists();
        }
    }
}

// A kicker goes through arming, rising, one kick and lying down again. Touching it unarmed does
// nothing, and the kick uses up the arming bit, so each arming saves one ball.
TEST_F(JackorraTableTest, AnArmedOutlaneKickerStandsUpAndKicksTheBallUpTheTableAtFive) {
    Task* k = Place(StoperLMain, {-50.0f, 0.0f, 120.0f});
    ASSERT_EQ(k->exec, KickerExec);
    player_->work->position = {-50.0f, 2.5f, 110.0f};
    // Unarmed it lies flat and does nothing.
    for (int pass = 0; pass < 20; ++pass) Touch(k);
    EXPECT_EQ(KickerTilt(k->work), kKickerFlat);
    EXPECT_EQ(pw_.localSpeed.x, 0.0f);
    // Armed, it stands up 256 a pass.
    player_->work->position = {0.0f, 0.0f, 0.0f};
    JackorraState.flags |= JackorraFlag::LeftKickerArmed;
    k->exec(k);
    EXPECT_EQ(KickerTilt(k->work), kKickerFlat + 256);
    // More passes than the rise needs, so it must have stopped at upright.
    for (int pass = 0; pass < 20; ++pass) k->exec(k);
    EXPECT_EQ(KickerTilt(k->work), 0);
    // The right kicker's bit does not arm the left one's kick.
    player_->work->position = {-50.0f, 2.5f, 110.0f};
    Touch(k);
    Touch(k);
    // The kick clears its own bit, sends the ball toward -z at its fixed speed and pays eight
    // rings.
    EXPECT_EQ(JackorraState.flags & JackorraFlag::LeftKickerArmed, 0u);
    EXPECT_EQ(pw_.localSpeed.x, kKickerSpeed);
    const Vec3 dir = Facing().Direction();
    EXPECT_NEAR(dir.x, 0.0f, 1e-4f);
    EXPECT_NEAR(dir.z, -1.0f, 1e-4f);
    EXPECT_EQ(PaidRings(), 8);
    // Disarmed, it lies down again.
    for (int pass = 0; pass < 20; ++pass) k->exec(k);
    EXPECT_EQ(KickerTilt(k->work), kKickerFlat);
}

// The post is a child of the right kicker, standing 40 nearer the table's far end. Each visit
// flips the toggle: the first leaves the camera alone, the second brings the normal view back.
TEST_F(JackorraTableTest, TheLanePostTogglesAndItsSecondPassBringsTheNormalViewBack) {
    Task* k = Place(StoperRMain, {50.0f, 0.0f, 120.0f});
    ASSERT_NE(k->firstChild, nullptr);
    EXPECT_EQ(k->firstChild->work->position.z, 80.0f);
    JackorraState.tableCameraPreset = TableView::Moving | TableView::Slot;
    const Vec3 post{50.0f, 2.5f, 80.0f}, away{0.0f, 0.0f, 0.0f};
    const struct {
        bool toggle;
        uint8_t preset;
    } passes[] = {{true, TableView::Moving | TableView::Slot}, {false, kTableViewPreset}, {true, kTableViewPreset}};
    for (const auto& p : passes) {
        player_->work->position = post;
        Touch(k);
        Touch(k);
        Touch(k);
        EXPECT_EQ((JackorraState.flags & JackorraFlag::LanePostToggle) != 0, p.toggle);
        EXPECT_EQ(JackorraState.tableCameraPreset, p.preset);
        player_->work->position = away;
        // A touch with the ball away ends the contact. The three touches in each visit therefore
        // count as one.
        Touch(k);
    }
}

TEST_F(JackorraTableTest, TheCentrePostIsSolidFromItsFirstRisingFrameAndRisesInNine) {
    Task* c = Place(StoperCMain);
    ASSERT_NE(c->work->collision, nullptr);
    // A reference to the flags in the live shape, so each check below reads what the last pass
    // wrote.
    const uint32_t& entry = c->work->collision->entries[0].flags;
    EXPECT_NE(entry & kEntryDisabled, 0u);
    EXPECT_EQ(CentrePostHeight(c->work), kCentrePostSunk);
    JackorraState.flags |= JackorraFlag::CentrePostRaised;
    for (int pass = 1; pass <= 10; ++pass) {
        c->exec(c);
        EXPECT_EQ(entry & kEntryDisabled, 0u) << pass;
        // The first pass lifts it by half a unit to -4 and the ninth brings it to 0, where the
        // tenth leaves it.
        EXPECT_EQ(CentrePostHeight(c->work), std::min(0.0f, -4.5f + 0.5f * pass)) << pass;
    }
    JackorraState.flags &= ~JackorraFlag::CentrePostRaised;
    for (int pass = 1; pass <= 9; ++pass) {
        c->exec(c);
        // Going down it stays solid until it has sunk all the way. It is switched off on the ninth
        // pass, so a ball resting on it is not dropped early.
        EXPECT_EQ((entry & kEntryDisabled) != 0, pass == 9) << pass;
    }
}

// The two bumpers are children at z -80 and -36.5, which add up to the sum checked. Hitting one
// marks the parent, lights the child and pushes the ball, but pays no rings.
TEST_F(JackorraTableTest, ThePairCancelsTheBallsSidewaysMotionPushesItUpAndPaysNothing) {
    Task* pair = Place(Bumper2Main, {20.0f, 0.0f, 0.0f});
    std::vector<Task*> children;
    for (Task* c = pair->firstChild; c != nullptr; c = c->next) children.push_back(c);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->work->position.z + children[1]->work->position.z, -116.5f);
    Task* child = children[0]->work->position.z == -80.0f ? children[0] : children[1];
    player_->work->position = {20.0f, 1.0f, -80.0f};
    SetPlayerVelocity(0, 3.0f, -1.0f, 0.5f);
    // The children register their own shapes when they are run. This must come before the touch,
    // or the ball would find nothing there.
    RunChildTasks(pair);
    Touch(pair);
    EXPECT_NE(pair->work->flags & BumperFlag::RightOrChildHit, 0);
    // The push: against the sideways velocity, up by 2 less its fall.
    const Vec3 push = PlayerMotion(&mw_)->force;
    EXPECT_FLOAT_EQ(push.x, -3.0f);
    // 2 less the ball's own -1 gives 3, so a falling ball is caught and lifted. Its speed along z
    // is left alone, which is why the push has no z part.
    EXPECT_FLOAT_EQ(push.y, 3.0f);
    EXPECT_FLOAT_EQ(push.z, 0.0f);
    EXPECT_EQ(PaidRings(), 0);
    EXPECT_EQ(child->work->mode, kBumperLitFrames - 1);
}

} // namespace

#include "stages/jackorra/lanes.h"
#include "stages/jackorra/mirror_ball.h"
#include "stages/jackorra/hall_signs.h"

namespace {

// The ball and payout helpers come from the table fixture; the lanes add a way to roll through
// them.
class JackorraLaneTest : public JackorraTableTest {
protected:
    // The ball rolls through lane `lane` of the row and off it again.
    void RollThrough(Task* row, int lane) {
        // The row stands slightly slanted: each lane is 20.5 farther along x and 1.5 along z. The
        // ball is then lifted well away, so the next visit is a new contact.
        const float x[] = {-20.5f, 0.0f, 20.5f}, z[] = {-1.5f, 0.0f, 1.5f};
        player_->work->position = {row->work->position.x + x[lane], 1.0f, row->work->position.z + z[lane]};
        Touch(row);
        Touch(row);
        player_->work->position = {0.0f, 100.0f, 0.0f};
        Touch(row);
    }
};

// A lane pays when it lights its lamp, so the same lane a second time gives nothing. Pressing a
// trigger moves the lit lamps round by one, which lets the player bring a dark lamp under the lane
// the ball will take.
TEST_F(JackorraLaneTest, ALaneLightsItsLampAndATriggerPressShiftsTheLitLampsOnce) {
    Task* row = Place(LaneRowMain, {0.0f, 0.0f, -100.0f});
    ASSERT_EQ(row->exec, LaneRowExec);
    RollThrough(row, 0);
    EXPECT_EQ(PaidRings(), 1);
    RollThrough(row, 0);
    EXPECT_EQ(LaneLamps(row->work), LaneFlag::Lamp0) << "the same lane again lights nothing new";
    EXPECT_EQ(PaidRings(), 1);
    RollThrough(row, 2);
    EXPECT_EQ(LaneLamps(row->work), LaneFlag::Lamp0 | LaneFlag::Lamp2);
    // A left press: lamp 0 moves to 2 and lamp 2 to 1; held, nothing more.
    PlayerPads[0].leftTrigger = 200;
    // Held over five passes, the trigger must act once. It is the press that counts, so it has to
    // be let go before it works again.
    for (int pass = 0; pass < 5; ++pass) row->exec(row);
    EXPECT_EQ(LaneLamps(row->work), LaneFlag::Lamp1 | LaneFlag::Lamp2);
    PlayerPads[0] = {};
    row->exec(row);
    // A right press moves them back the other way, lane 2 wrapping to 0.
    PlayerPads[0].rightTrigger = 129;
    row->exec(row);
    EXPECT_EQ(LaneLamps(row->work), LaneFlag::Lamp2 | LaneFlag::Lamp0);
    // The shifts are rings of three: to the right 0 goes to 1 and 2 back to 0, to the left 1 goes
    // to 0 and 0 to 2.
    EXPECT_EQ(ShiftLampsRight(LaneFlag::Lamp0), LaneFlag::Lamp1);
    EXPECT_EQ(ShiftLampsLeft(LaneFlag::Lamp1), LaneFlag::Lamp0);
}

// The third lamp sets off the pay and 80 frames of blinking, after which the row is dark and can
// be filled again. On the second table alone the full row also arms the right kicker.
TEST_F(JackorraLaneTest, AFullRowPaysBlinksEightyFramesAndStartsOverDark) {
    for (int act : {JackorraAct::TableA, JackorraAct::TableB}) {
        SCOPED_TRACE(act);
        CurrentAct = static_cast<int16_t>(act);
        JackorraState.flags = 0;
        Task* row = Place(LaneRowMain, {0.0f, 0.0f, -100.0f});
        for (int lane : {0, 1}) RollThrough(row, lane);
        PaidRings();
        // Lane 2 lights the third lamp: the row is full, pays and blinks.
        player_->work->position = {20.5f, 1.0f, -98.5f};
        // A single touch, as the blink timer is to be read before it has run down at all.
        Touch(row);
        EXPECT_EQ(LaneBlinkTimer(row->work), kLaneBlinkFrames);
        player_->work->position = {0.0f, 100.0f, 0.0f};
        EXPECT_EQ(PaidRings(), 1 + kLaneRowPay);
        EXPECT_EQ((JackorraState.flags & JackorraFlag::RightKickerArmed) != 0, act == JackorraAct::TableB);
        PlayerPads[0].leftTrigger = 255; // ignored while it blinks
        std::vector<int> lit;
        for (int frame = 0; frame < 80; ++frame) {
            row->exec(row);
            // The lamps are lit while bit 3 of the timer is set, eight frames on and eight off,
            // which makes 40 of the 80. There is no frame on which only some of them are lit.
            if (LaneLamps(row->work) == LaneFlag::AllLamps) lit.push_back(LaneBlinkTimer(row->work));
            else EXPECT_EQ(LaneLamps(row->work), 0) << frame;
        }
        EXPECT_EQ(lit.size(), 40u);
        for (int timer : lit) EXPECT_NE(timer & 8, 0);
        EXPECT_EQ(LaneBlinkTimer(row->work), 0);
        EXPECT_EQ(LaneLamps(row->work), 0);
        PlayerPads[0] = {};
        DestroyTask(row);
        ResetCollisionLists();
    }
}

// Each pass pays three and the fifth ten more. The count then starts at 0 again, so the tenth pays
// thirteen as well.
TEST_F(JackorraLaneTest, TheSingleLanePaysThreeAndEveryFifthPassThirteen) {
    Task* lane = Place(SingleLaneMain, {100.0f, 0.0f, 0.0f});
    std::vector<int> paid;
    for (int pass = 0; pass < 10; ++pass) {
        player_->work->position = {100.0f, 1.0f, 0.0f};
        Touch(lane);
        Touch(lane);
        player_->work->position = {0.0f, 100.0f, 0.0f};
        Touch(lane);
        paid.push_back(PaidRings());
    }
    EXPECT_EQ(paid, (std::vector<int>{3, 3, 3, 3, 13, 3, 3, 3, 3, 13}));
    EXPECT_EQ(SingleLanePasses(lane->work), 0);
}

// Three of the floor pieces with their own ways of turning. Their angles are not kept within one
// turn, so sums such as 128 x 600 can be compared as they are.
TEST_F(JackorraLaneTest, TheFloorPiecesTurnAndWaitAsTheirKindsSay) {
    Task* up = Place(TurntableMain<1>);
    // "RollUpL": a quarter turn in 32 frames, then 60 frames' wait.
    for (int frame = 0; frame < 32; ++frame) up->exec(up);
    // 32 steps of 512 are 16384, a quarter turn. The pause is set on the pass that completes it.
    EXPECT_EQ(up->work->rotation.y, -512 * 32);
    EXPECT_EQ(TurntablePause(up->work), 60);
    for (int frame = 0; frame < 60; ++frame) up->exec(up);
    EXPECT_EQ(up->work->rotation.y, -512 * 32);
    up->exec(up);
    EXPECT_EQ(up->work->rotation.y, -512 * 33);
    ASSERT_NE(up->work->objectPtr, nullptr);
    // The piece writes its angle into its model node as well. The drawn piece would otherwise
    // stand still while the work turned.
    EXPECT_EQ(static_cast<ObjectNode*>(up->work->objectPtr)->rotation[1], up->work->rotation.y);
    // "RollUpR" turns 128 a frame without stopping.
    Task* on = Place(TurntableMain<0>);
    for (int frame = 0; frame < 600; ++frame) on->exec(on);
    EXPECT_EQ(on->work->rotation.y, 128 * 600);
    // "RollDownL" swings to half a turn past its rest at each end, waiting
    // 30 frames there.
    Task* swing = Place(TurntableMain<2>);
    for (int frame = 0; frame < 32; ++frame) swing->exec(swing);
    EXPECT_EQ(swing->work->rotation.y, 0);
    EXPECT_EQ(TurntablePause(swing->work), 30);
    // The wait uses up thirty frames, and the other 64 cover a whole turn from 0 to -65536, which
    // is 1024 a frame and twice as fast as the first piece.
    for (int frame = 0; frame < 30 + 64; ++frame) swing->exec(swing);
    EXPECT_EQ(swing->work->rotation.y, -65536);
}

} // namespace

#include "stages/jackorra/targets.h"

namespace {

// Works on a bank of three targets that drop when hit and stand up together once the bank is
// cleared and has blinked.
class JackorraTargetTest : public JackorraTableTest {
protected:
    static constexpr Vec3 kBank{0.0f, 0.0f, -60.0f};
    void Away() { player_->work->position = {0.0f, 100.0f, 300.0f}; }
    // The ball knocks target i of the bank and rolls off; the target drops.
    void Knock(Task* bank, int i) {
        // The targets stand 12 apart with the middle one at the bank's centre. After the hit the
        // ball goes away for ten frames, long enough for the target to sink.
        player_->work->position = {kBank.x + (i - 1) * 12.0f, 5.0f, kBank.z + 4.0f};
        Touch(bank);
        Touch(bank);
        Away();
        for (int frame = 0; frame < 10; ++frame) Touch(bank);
    }
};

// Bits 3 to 5 of the flags show which targets still stand, so three standing read 0x38 and without
// the first 0x18. Single targets pay one ring, and the last also brings the bank's pay.
TEST_F(JackorraTargetTest, AClearedBankPaysBlinksAndStandsUpAgainOnlyThen) {
    CurrentAct = JackorraAct::TableB;
    Task* bank = Place(DtargetMain, kBank);
    ASSERT_EQ(bank->exec, BankExec);
    EXPECT_EQ(JackorraState.flags & 0x38u, 0x38u);
    Knock(bank, 0);
    EXPECT_TRUE(TargetDown(bank->work, 0));
    EXPECT_EQ(TargetOffset(bank->work, 0), kTargetDown);
    EXPECT_EQ(JackorraState.flags & 0x38u, 0x18u);
    EXPECT_EQ(PaidRings(), 1);
    // Down, it lets the ball through: nothing more happens.
    Knock(bank, 0);
    // A target that is down has nothing left to hit, so the ball in its place pays nothing and
    // changes no bit.
    EXPECT_EQ(PaidRings(), 0);
    Knock(bank, 1);
    Knock(bank, 2);
    EXPECT_EQ(PaidRings(), 2 + kBankPay);
    EXPECT_NE(JackorraState.flags & JackorraFlag::BankResetSeen, 0u);
    EXPECT_NE(JackorraState.flags & JackorraFlag::LeftKickerArmed, 0u) << "on the second table";
    EXPECT_EQ(JackorraState.tableCameraPreset, kTableViewPreset);
    // It blinks while it waits (80 frames from the pay, some already gone
    // while the ball rolled off), then every target stands again.
    const int left = BankBlinkTimer(bank->work);
    EXPECT_GE(left, kBankBlinkFrames - 3);
    EXPECT_LT(left, kBankBlinkFrames);
    int frames = 0;
    // Counts the frames until the targets stand again. This must be just what was left on the
    // timer, no frame more or less.
    while (TargetDown(bank->work, 1) && frames < 200) {
        bank->exec(bank);
        ++frames;
    }
    EXPECT_EQ(frames, left);
    EXPECT_EQ(JackorraState.flags & 0x38u, 0x38u);
    // Hitting one again shows that the new round has started: it pays its ring and not the bank's.
    Knock(bank, 1);
    EXPECT_EQ(PaidRings(), 1);
}

// While this bonus runs a clear pays thirty times its number. The three rings of the targets
// themselves are taken off here, which leaves 30, 60 and 90. Each clear also loads both cannons.
TEST_F(JackorraTargetTest, SlotBonusFourAlonePaysThirtySixtyNinety) {
    JackorraState.flags |= SlotBonusBit(4);
    Task* bank = Place(DtargetMain, kBank);
    std::vector<int> pays;
    for (int clear = 0; clear < 3; ++clear) {
        for (int i = 0; i < kBankTargets; ++i) Knock(bank, i);
        pays.push_back(PaidRings() - kBankTargets);
        EXPECT_EQ(JackorraState.flags & JackorraFlag::CannonsLoaded, JackorraFlag::CannonsLoaded);
        for (int frame = 0; frame < kBankBlinkFrames; ++frame) bank->exec(bank);
    }
    EXPECT_EQ(pays, (std::vector<int>{30, 60, 90}));
    EXPECT_EQ(ByteRings(30 * 9), 255) << "a ninth clear's 270 stops at 255";
}

// With both bonuses on, a clear opens three views one after another. In each of them the last
// target to fall stands up again and must be hit once more, and the pay comes after the third.
TEST_F(JackorraTargetTest, WithCardBonusOneTooThreeJackpotViewsComeBeforeThePay) {
    JackorraState.flags |= SlotBonusBit(4) | CardBonusBit(1);
    CreateCameraTask();
    Task* bank = Place(DtargetMain, kBank);
    for (int i = 0; i < kBankTargets; ++i) Knock(bank, i);
    for (uint8_t stage = 1; stage <= 3; ++stage) {
        SCOPED_TRACE(stage);
        EXPECT_EQ(BankJackpotStage(bank->work), stage);
        // The views are numbered from 132 to 134, that is 128 plus view 4 to 6. The camera is
        // compared exactly, so it is set there at once and does not ease.
        EXPECT_EQ(JackorraState.tableCameraPreset, 131 + stage);
        ExpectAt(CameraRecordView().position, TableCameraPresets[3 + stage].position);
        EXPECT_NE(JackorraState.flags & JackorraFlag::JackpotView, 0u);
        // The last target to drop stood up again; the others stay down.
        EXPECT_FALSE(TargetDown(bank->work, 2));
        EXPECT_TRUE(TargetDown(bank->work, 0));
        EXPECT_EQ(PaidRings(), stage == 1 ? 3 : 0) << "targets pay only outside the views";
        // The same target each time, the one that was hit last in the clearing.
        Knock(bank, 2);
    }
    EXPECT_EQ(BankJackpotStage(bank->work), 0);
    EXPECT_EQ(JackorraState.tableCameraPreset, kTableViewPreset);
    ExpectAt(CameraRecordView().position, TableCameraPresets[TableView::Normal].position);
    EXPECT_EQ(JackorraState.flags & JackorraFlag::JackpotView, 0u);
    // The pay of the first bonus clear, held back until the views are over.
    EXPECT_EQ(PaidRings(), 30);
}

// The gate sinks a unit a frame and stays down for its time. A second hit while it is open does
// not start the time anew, so hitting it over and over does not keep it open longer.
TEST_F(JackorraTargetTest, AHitGateSinksForFifteenHundredFramesNotRestartedAndRisesAgain) {
    Task* gate = Place(ShoogaiLMain, {60.0f, 8.0f, 0.0f});
    // Against the side of the post that stands on the gate, 5 up and 10 high.
    player_->work->position = {86.0f, 18.0f, -7.5f};
    Touch(gate);
    Touch(gate);
    EXPECT_NE(JackorraState.flags & 0x40u, 0u);
    // The timer is set and counted on the same pass, so one frame is gone already, and the gate
    // has moved by its first unit.
    EXPECT_EQ(GateOpenFrames(gate->work), kGateOpenFrames - 1);
    EXPECT_EQ(gate->work->position.y, 7.0f);
    Away();
    for (int frame = 0; frame < 100; ++frame) Touch(gate);
    EXPECT_EQ(gate->work->position.y, kGateSunk);
    ASSERT_NE(gate->firstChild, nullptr);
    EXPECT_EQ(gate->firstChild->work->position.y, kGateSunk) << "its box sinks with it";
    // Hit again while open: the time left is kept.
    const uint16_t left = GateOpenFrames(gate->work);
    player_->work->position = {86.0f, kGateSunk + 10.0f, -7.5f};
    Touch(gate);
    Touch(gate);
    // Two touches took two frames and nothing else changed. The post is hit at its sunken height
    // here.
    EXPECT_EQ(GateOpenFrames(gate->work), left - 2);
    Away();
    int frames = 0;
    while ((JackorraState.flags & 0x40u) != 0 && frames < 2000) {
        gate->exec(gate);
        ++frames;
    }
    EXPECT_EQ(frames, left - 2);
    for (int frame = 0; frame < 9; ++frame) gate->exec(gate);
    // It rises at the speed it sank, so nine frames are enough once its time is up.
    EXPECT_EQ(gate->work->position.y, kGateRaised);
}

// A cannon that is loaded waits for the ball to be on the table before it fires. It clears its own
// half of the two bits, so the other one still fires in its turn.
TEST_F(JackorraTargetTest, ALoadedCannonWaitsForTheBallToTouchTheTableThenSpraysCoinsThatFallAway) {
    Task* cannon = Place(HoudaiLMain, {-60.0f, 0.0f, 100.0f});
    JackorraState.flags |= JackorraFlag::LeftCannonLoaded | JackorraFlag::RightCannonLoaded;
    player_->work->flags &= ~1;
    for (int frame = 0; frame < 5; ++frame) cannon->exec(cannon);
    EXPECT_EQ(cannon->firstChild, nullptr);
    player_->work->flags |= 1;
    cannon->exec(cannon);
    int coins = 0;
    for (Task* c = cannon->firstChild; c != nullptr; c = c->next) ++coins;
    EXPECT_EQ(coins, kCannonCoins);
    EXPECT_EQ(JackorraState.flags & JackorraFlag::CannonsLoaded, JackorraFlag::RightCannonLoaded);
    // Drawn without the logic the coins stand still.
    Task* coin = cannon->firstChild;
    const Vec3 at = coin->work->position;
    // The display alone must not move anything. It is called on passes when the game stands still
    // but is still drawn.
    for (int frame = 0; frame < 20; ++frame) cannon->display(cannon);
    ExpectAt(coin->work->position, at);
    // Ten frames at the muzzle, ten flying off toward -z, then they drift down.
    for (int frame = 0; frame < 10; ++frame) cannon->exec(cannon);
    ExpectAt(coin->work->position, at);
    for (int frame = 0; frame < 10; ++frame) cannon->exec(cannon);
    // Held for ten frames, then thrown: it has gone more than 70 toward -z in the next ten.
    EXPECT_LT(coin->work->position.z, at.z - 70.0f);
    int frames = 0;
    // The coins are children of the cannon and end one by one. The high limit is there because the
    // last of them drifts for a long time.
    while (cannon->firstChild != nullptr && frames < 20000) {
        cannon->exec(cannon);
        ++frames;
    }
    EXPECT_EQ(cannon->firstChild, nullptr);
}

} // namespace

#include "stages/jackorra/slot_reels.h"

namespace {

// Checks the lines without a machine, from three reel angles. A turn of one kSymbolAngle moves a
// reel by one symbol, and each reel has its own order of symbols, which is why the same symbol
// needs different turns on the three.
TEST_F(JackorraTableTest, AtRestTheReelsShowNoughtsAndTheMiddleLineWins) {
    for (int r = 0; r < kReels; ++r) EXPECT_EQ(ReelSymbol(r, 0, 0), 0);
    const int32_t rest[kReels] = {0, 0, 0};
    EXPECT_EQ(CheckSlotLines(rest).line, 1);
    EXPECT_EQ(CheckSlotLines(rest).symbol, 0);
    // Reel 1 one symbol on shows 3, 1, 0 (upper, middle, lower) beside the
    // others' 5, 0, 3: the lines read 3 5 5, 1 0 0, 0 3 3, 3 0 3 and 0 0 5.
    const int32_t mixed[kReels] = {kSymbolAngle, 0, 0};
    EXPECT_EQ(CheckSlotLines(mixed).line, kNoWin);
    // Reels at 6, 1 and 8 show 5 in the middle: line 1 wins with 5.
    const int32_t fives[kReels] = {6 * kSymbolAngle, 1 * kSymbolAngle, 8 * kSymbolAngle};
    EXPECT_EQ(CheckSlotLines(fives).line, 1);
    EXPECT_EQ(CheckSlotLines(fives).symbol, 5);
}

// A whole game at the machine: the ball is caught and lowered into it, the camera turns to it and
// the reels start. Three presses stop them from left to right, and then the ball is let go.
TEST_F(JackorraTableTest, ThreePressesStopTheReelsOnSymbolsAndTheResultStartsItsBonus) {
    const Vec3 at{9.0f, 10.0f, 80.0f};
    Task* slot = Place(SlotMachineMain, at);
    ASSERT_EQ(slot->exec, SlotMachineExec);
    player_->work->position = at;
    Touch(slot);
    Touch(slot);
    ASSERT_NE(slot->work->flags & SlotFlag::Running, 0);
    EXPECT_EQ(JackorraState.tableCameraPreset, TableView::Moving | TableView::Slot);
    EXPECT_EQ(Player().y, at.y - 10.0f);
    EXPECT_EQ(PaidRings(), kSlotEntryRings);
    for (int r = 0; r < kReels; ++r) EXPECT_TRUE(ReelSpinning(slot->work, r));
    // A press lasts one pass, as the port would report it. Left on, it would count as the next
    // press as well.
    auto press = [&] {
        GamePorts[0].pressed = kFlipperButton;
        slot->exec(slot);
        GamePorts[0].pressed = 0;
    };
    for (int frame = 0; frame < 7; ++frame) slot->exec(slot);
    press();
    for (int frame = 0; frame < 5; ++frame) slot->exec(slot);
    EXPECT_FALSE(ReelSpinning(slot->work, 0));
    // A reel stops only with a symbol in place, so the passes after the press let it run on to the
    // next one.
    EXPECT_EQ(ReelAngle(slot->work, 0) % kSymbolAngle, 0);
    EXPECT_TRUE(ReelSpinning(slot->work, 1));
    press();
    for (int frame = 0; frame < 5; ++frame) slot->exec(slot);
    EXPECT_FALSE(ReelSpinning(slot->work, 1));
    EXPECT_EQ(ReelAngle(slot->work, 1) % kSymbolAngle, 0);
    const int32_t third = ReelAngle(slot->work, 2);
    press();
    int frames = 0;
    while (ReelSpinning(slot->work, 2) && frames < 100) {
        slot->exec(slot);
        ++frames;
    }
    EXPECT_EQ(ReelAngle(slot->work, 2) % kSymbolAngle, 0);
    // The last reel may go on for up to three symbols after the press, so the result is not fixed
    // by the moment of pressing. The difference is taken within one turn, because the reel may
    // have passed zero.
    EXPECT_LE(((ReelAngle(slot->work, 2) - third) & 0xFFFF), 3 * kSymbolAngle + kReelStep);
    // The result is what the reels show; the ball is let go and any win's
    // bonus starts.
    for (frames = 0; (slot->work->flags & SlotFlag::Running) != 0 && frames < 400; ++frames) slot->exec(slot);
    const int32_t angles[kReels] = {ReelAngle(slot->work, 0), ReelAngle(slot->work, 1), ReelAngle(slot->work, 2)};
    // The lines are worked out again from the angles at rest and must agree with the result kept
    // by the machine, so the player is paid for what he sees.
    const SlotWin shown = CheckSlotLines(angles), result = SlotResult(slot->work);
    EXPECT_EQ(result.line, shown.line);
    EXPECT_EQ(result.symbol, shown.symbol);
    // Without a win the ball waits 30 frames, with one 200. The reels decide by chance which of
    // the two is tested in a given run.
    EXPECT_EQ(frames, result.line == kNoWin ? 30 : 200);
    EXPECT_EQ(JackorraState.tableCameraPreset, kTableViewPreset);
    for (int s = 0; s < 6; ++s) EXPECT_EQ((JackorraState.flags & SlotBonusBit(s)) != 0, s == result.symbol) << s;
}

// When a bonus is already running a win starts no second one and the wait is shorter. Stopping the
// reels at once gives a win that is known beforehand.
TEST_F(JackorraTableTest, AWinWhileABonusRunsWaitsNinetyAndStartsNothingMore) {
    const Vec3 at{9.0f, 10.0f, 80.0f};
    Task* slot = Place(SlotMachineMain, at);
    JackorraState.flags |= SlotBonusBit(2);
    player_->work->position = at;
    Touch(slot);
    Touch(slot);
    PaidRings();
    // Press at once each time: every reel stops where it stands, on 0.
    for (int press = 0; press < 3; ++press) {
        GamePorts[0].pressed = kFlipperButton;
        slot->exec(slot);
        GamePorts[0].pressed = 0;
    }
    int frames = 0;
    for (; (slot->work->flags & SlotFlag::Running) != 0 && frames < 400; ++frames) slot->exec(slot);
    const SlotWin result = SlotResult(slot->work);
    ASSERT_NE(result.line, kNoWin);
    // Up to sixteen frames are allowed on top for the last reel to settle after the press.
    EXPECT_LE(frames, 90 + 16);
    EXPECT_GE(frames, 90);
    EXPECT_EQ(JackorraState.flags & (SlotBonusBit(0) | SlotBonusBit(1) | SlotBonusBit(3) | SlotBonusBit(4)), 0u);
    EXPECT_EQ(PaidRings(), 0);
}

} // namespace

#include "stages/jackorra/cards.h"

namespace {

// The hand is counted by value and its order does not matter: 4 2 0 3 1 scores as a run and 6 2 6
// 2 6 as three and two. Four in a row with a double is worth no more than its pair.
TEST_F(JackorraTableTest, AHandIsScoredLikeASmallPokerHand) {
    const struct {
        uint8_t hand[kHandSize];
        int rings;
    } hands[] = {{{0, 1, 2, 3, 4}, 100}, {{3, 3, 3, 3, 7}, 70}, {{2, 2, 2, 6, 6}, 50}, {{1, 1, 1, 5, 7}, 30},
                 {{0, 0, 5, 5, 8}, 20},  {{0, 0, 1, 2, 3}, 10},  {{0, 1, 2, 3, 3}, 10},  {{0, 1, 5, 6, 8}, 0},
                 {{4, 2, 0, 3, 1}, 100}, {{6, 2, 6, 2, 6}, 50}};
    for (const auto& h : hands) {
        SCOPED_TRACE(testing::Message() << int(h.hand[0]) << int(h.hand[1]) << int(h.hand[2]) << int(h.hand[3])
                                        << int(h.hand[4]));
        EXPECT_EQ(ScoreCardHand(h.hand).rings, h.rings);
    }
}

// Each value exists five times, counted over the table and the hand together. Value 2 is on the
// table twice and in the hand three times, so it is used up just like 0 and 1.
TEST_F(JackorraTableTest, NoValueIsDrawnThatTheTableAndHandShowFiveTimes) {
    // Values 0, 1 and 2 five times each among the thirteen cards and the hand.
    const uint8_t table[kCardSlots] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 3};
    for (int i = 0; i < kCardSlots; ++i) JackorraState.cardTable[i] = table[i];
    const uint8_t hand[kHandSize] = {2, 2, 2, 4, 5};
    for (int i = 0; i < kHandSize; ++i) JackorraState.cardHand[i] = hand[i];
    std::vector<int> seen(kCardValues);
    // Each draw puts its value in slot 12 and so changes the count for the next. 300 draws are
    // enough for each value that is left to turn up.
    for (int draw = 0; draw < 300; ++draw) ++seen[DrawCardValue(12)];
    EXPECT_EQ(seen[0] + seen[1] + seen[2], 0);
    for (int v = 3; v < kCardValues; ++v) EXPECT_GT(seen[v], 0) << v;
    EXPECT_EQ(JackorraState.cardTable[12] >= 3, true);
}

// Which way the card spins depends on two signs: the side of its middle and whether it is hit from
// the front or from behind. Both are taken in the card's own frame, so the four yaws must give the
// same answers.
TEST_F(JackorraTableTest, ACardHitFromEitherSideOfItsFaceSpinsItsOwnWayWhicheverWayItStands) {
    for (Angle yaw : {0, 0x4000, 0x8000, 0xC000}) {
        SCOPED_TRACE(yaw);
        TaskWork card{};
        card.position = {-400.0f, -240.0f, 100.0f};
        card.rotation.y = yaw;
        const ObjectYaw y(yaw);
        for (float side : {5.0f, -5.0f}) {
            const Vec3 x = y.XDirection(), z = y.ZDirection();
            // A point 5 to one side and 10 in front of the card, turned into the table's frame
            // along the card's own axes.
            const float bx = card.position.x + side * x.x + 10.0f * z.x, bz = card.position.z + side * x.z + 10.0f * z.z;
            EXPECT_EQ(CardSpinFor(&card, bx, bz), side > 0 ? kCardSpin : -kCardSpin) << side;
            // Behind the face the sides swap.
            const float cx = card.position.x + side * x.x - 10.0f * z.x, cz = card.position.z + side * x.z - 10.0f * z.z;
            EXPECT_EQ(CardSpinFor(&card, cx, cz), side > 0 ? -kCardSpin : kCardSpin) << side;
        }
    }
}

// One card is taken five times, so one slot fills the whole hand. The values are noted as they
// show and must be in the hand in that order.
TEST_F(JackorraTableTest, FiveCardsSpunOutFillTheHandWhichIsScoredAndPaid) {
    CurrentAct = JackorraAct::TableB;
    const Vec3 at{-430.0f, -240.0f, 160.0f};
    Task* card = Place(CardMain, at, 0, {3.0f, 0.0f, 0.0f});
    ASSERT_EQ(card->exec, CardExec);
    EXPECT_EQ(CardSlot(card->work), 3);
    EXPECT_EQ(JackorraState.cardTable[3], CardValue(card->work));
    std::vector<uint8_t> taken;
    for (int take = 0; take < kHandSize; ++take) {
        SCOPED_TRACE(take);
        int frames = 0;
        for (; card->work->mode == CardMode::Rising && frames < 200; ++frames) card->exec(card);
        EXPECT_EQ(frames, 100) << "it rises 50 at half a unit a frame";
        // Read before the hit, since the card draws a new value once it has spun away.
        taken.push_back(CardValue(card->work));
        player_->work->position = {at.x + 3.0f, at.y + 5.0f, at.z + 4.0f};
        Touch(card);
        Touch(card);
        ASSERT_EQ(card->work->mode, CardMode::Spinning);
        player_->work->position = {0.0f, 300.0f, 0.0f};
        // The ball is out of reach while it spins, so nothing hits it twice. It is followed until
        // it waits under the table again, upright and hidden.
        for (frames = 0; card->work->mode != CardMode::Rising && frames < 400; ++frames) card->exec(card);
        EXPECT_EQ(card->work->position.y, at.y - kCardHidden);
        EXPECT_EQ(card->work->rotation.y, 0);
    }
    // The count is back at 0 for the next hand, but the five values are still there, and the score
    // is worked out from them again.
    EXPECT_EQ(JackorraState.cardHandCount, 0);
    uint8_t hand[kHandSize];
    for (int i = 0; i < kHandSize; ++i) {
        hand[i] = JackorraState.cardHand[i];
        EXPECT_EQ(hand[i], taken[i]);
    }
    const HandScore score = ScoreCardHand(hand);
    EXPECT_EQ(PaidRings(), score.rings);
    // The result stands 120 frames, then starts its class's bonus.
    const std::vector<Task*> results = All(CardResultExec);
    ASSERT_EQ(results.size(), score.payClass < 0 ? 0u : 1u);
    // A hand that is worth nothing makes no result task. The first four classes start the bonus of
    // their number, and the best one closes the gate door.
    if (score.payClass >= 0) {
        for (int frame = 0; frame < kResultFrames; ++frame) CardResultExec(results[0]);
        if (score.payClass <= 3) EXPECT_NE(JackorraState.flags & CardBonusBit(score.payClass), 0u);
        else EXPECT_NE(JackorraState.flags & JackorraFlag::GateDoorClosed, 0u);
    }
}

} // namespace

#include "stages/jackorra/table_lamps.h"
#include "objects/path.h"
#include "stages/jackorra/table_signs.h"

namespace {

// Three lamps answer to the moment their bit is set and not to the bit itself; the others follow
// their flags. Lamps 6 and 8 share the gate's bit and show its two sides, so one of them is lit
// and the other dark.
TEST_F(JackorraTableTest, EdgeLampsBlinkAHundredAndTwentyEightFramesOnlyAndTheRestFollowTheFlags) {
    Task* field = Place(LampFieldMain);
    std::vector<Task*> lamps;
    for (Task* c = field->firstChild; c != nullptr; c = c->next) lamps.push_back(c);
    ASSERT_EQ(lamps.size(), static_cast<size_t>(kFieldLamps));
    auto lamp = [&](int index) -> TaskWork* {
        // The lamps are children in no promised order, so each is found by the number in its
        // work's mode.
        for (Task* t : lamps)
            if (t->work->mode == index) return t->work;
        return nullptr;
    };
    // One pass before any bit changes, so the lamps have the old state to compare with.
    field->exec(field);
    for (int i = 3; i <= 5; ++i) EXPECT_FALSE(FieldLampLit(lamp(i))) << i;
    EXPECT_TRUE(FieldLampLit(lamp(8)));
    EXPECT_FALSE(FieldLampLit(lamp(6)));
    JackorraState.flags |= JackorraFlag::LeftKickerArmed | 0x40u;
    int lit = 0;
    for (int frame = 0; frame < 300; ++frame) {
        field->exec(field);
        lit += FieldLampLit(lamp(4));
    }
    // Drawn on the edge's frame and while its 128 frames run down: lit
    // after the edge's frame and the 126 frames that follow it.
    EXPECT_EQ(lit, kLampEdgeFrames - 1);
    EXPECT_NE(JackorraState.flags & JackorraFlag::LeftKickerArmed, 0u) << "dark although the bit still stands";
    EXPECT_FALSE(FieldLampLit(lamp(3)));
    EXPECT_TRUE(FieldLampLit(lamp(6)));
    EXPECT_FALSE(FieldLampLit(lamp(8)));
    // Drawn without the logic nothing moves.
    const int32_t phase = FieldLampPhase(lamp(0));
    field->display(field);
    EXPECT_EQ(FieldLampPhase(lamp(0)), phase);
    // A new rising edge lights it again.
    JackorraState.flags &= ~JackorraFlag::LeftKickerArmed;
    // A pass with the bit off is needed in between. Turning it off and on within one pass would
    // show no edge.
    field->exec(field);
    JackorraState.flags |= JackorraFlag::LeftKickerArmed;
    field->exec(field);
    EXPECT_TRUE(FieldLampLit(lamp(4)));
}

// The door moves 5 a frame toward whichever end its bit asks for and is stopped there. After eight
// frames it is 40 down, and the first frame after the change already brings it up to 35.
TEST_F(JackorraTableTest, TheGateDoorTurnsAtOnceWhenItsBitChanges) {
    Task* door = Place(GateDoorMain, {-430.0f, kDoorUp, 0.0f});
    JackorraState.flags |= JackorraFlag::GateDoorClosed;
    for (int frame = 0; frame < 8; ++frame) door->exec(door);
    EXPECT_EQ(door->work->position.y, kDoorUp - 40.0f);
    JackorraState.flags &= ~JackorraFlag::GateDoorClosed;
    door->exec(door);
    EXPECT_EQ(door->work->position.y, kDoorUp - 35.0f);
    for (int frame = 0; frame < 20; ++frame) door->exec(door);
    EXPECT_EQ(door->work->position.y, kDoorUp);
    JackorraState.flags |= JackorraFlag::GateDoorClosed;
    for (int frame = 0; frame < 40; ++frame) door->exec(door);
    EXPECT_EQ(door->work->position.y, kDoorDown);
}

// The first touch brings the kicker's shape in, and from the contact on it waits the frames in its
// third parameter. A wait of 0 kicks on the first frame after and a wait of 3 on the fourth. The
// second parameter is the speed.
TEST_F(JackorraTableTest, TheDelayedKickerKicksOnTheFrameAfterItsWaitAlongItsOwnZ) {
    for (int wait : {0, 3}) {
        for (Angle yaw : {0, 0x4000, 0x8000, 0xC000}) {
            SCOPED_TRACE(testing::Message() << wait << " at " << yaw);
            Task* k = Place(EmergencyKickerMain, {0.0f, 0.0f, 0.0f}, yaw, {8.0f, 3.0f, static_cast<float>(wait)});
            player_->work->position = {0.0f, 2.0f, 0.0f};
            StopPlayer(0);
            Touch(k);
            int frames = 0;
            while (pw_.localSpeed.x == 0.0f && frames < 10) {
                Touch(k);
                ++frames;
            }
            EXPECT_EQ(frames, wait + 1);
            EXPECT_EQ(pw_.localSpeed.x, 3.0f);
            const Vec3 dir = Facing().Direction(), want = ObjectYaw(yaw).ZDirection();
            EXPECT_NEAR(dir.x, want.x, 1e-4f);
            EXPECT_NEAR(dir.z, want.z, 1e-4f);
            DestroyTask(k);
            ResetCollisionLists();
        }
    }
}

// How often the die turns over is drawn by chance, so six throws are made. Each change shows a
// different face than before, otherwise the count taken here would come out too low.
TEST_F(JackorraTableTest, AThrownDieChangesFaceFortyFourToFortyEightTimesAndStops) {
    Task* die = Place(DieMain, {0.0f, 10.0f, 0.0f});
    for (int throwNo = 0; throwNo < 6; ++throwNo) {
        SCOPED_TRACE(throwNo);
        player_->work->position = {0.0f, 10.0f, 0.0f};
        Touch(die);
        Touch(die);
        ASSERT_NE(die->work->mode, 0);
        player_->work->position = {0.0f, 300.0f, 0.0f};
        int changes = 0, frames = 0;
        while (die->work->mode != 0 && frames < 1000) {
            const uint8_t face = DieFace(die->work);
            Touch(die);
            // The face before and after the pass are compared, which counts the tumbles without
            // knowing when they come.
            changes += DieFace(die->work) != face;
            ++frames;
        }
        changes += 1; // the first tumble came with the hit
        EXPECT_GE(changes, 44);
        EXPECT_LE(changes, 48);
    }
}

} // namespace

namespace {

// Placing the idea lamps starts the table's idea afresh: the lamp goes out and the cap level
// returns to 1. The count is limited when the idea is shown and not where the cards are taken, so
// it may stand above three until then.
TEST_F(JackorraTableTest, TheIdeaLampsCountNoMoreThanThreeIdeasOnceShown) {
    CurrentAct = JackorraAct::TableB;
    JackorraState.flags |= JackorraFlag::IdeaLampLit;
    JackorraState.ideacapLevel = 4;
    Task* idea = Place(IdeaMain, {-430.0f, -240.0f, 0.0f});
    EXPECT_EQ(JackorraState.flags & JackorraFlag::IdeaLampLit, 0u);
    EXPECT_EQ(JackorraState.ideacapLevel, 1);
    // Four cards of value 4 taken: the count reads 3 once the idea shows.
    JackorraState.ideaCount = 4;
    idea->exec(idea);
    EXPECT_EQ(JackorraState.ideaCount, kIdeaCards);
    for (int frame = 0; frame < 150; ++frame) idea->exec(idea);
    // One pass before the loop and 150 in it are 151 steps of a tenth, 15.1, so the frame has
    // wrapped once.
    EXPECT_NEAR(IdeaFrame(idea->work), 151 * 0.1f - 15.0f, 0.05f) << "it wraps at 15";
}

} // namespace

namespace {

// Five frames hold and the sixth moves the models on by one place. Twelve more frames move them
// twice, and after three moves the first model is back where it was.
TEST_F(JackorraTableTest, TheChasingNeonPassesItsModelsRoundEverySixFrames) {
    Task* neon = Place(ChasingNeonMain, {0.0f, 0.0f, -150.0f});
    const ObjectNode* first[3] = {ChasingNeonModel(neon->work, 0), ChasingNeonModel(neon->work, 1),
                                  ChasingNeonModel(neon->work, 2)};
    for (int frame = 0; frame < 5; ++frame) neon->exec(neon);
    EXPECT_EQ(ChasingNeonModel(neon->work, 0), first[0]);
    neon->exec(neon);
    // The first place takes the second's model, the second the third's, the
    // third the first's.
    EXPECT_EQ(ChasingNeonModel(neon->work, 0), first[1]);
    EXPECT_EQ(ChasingNeonModel(neon->work, 1), first[2]);
    EXPECT_EQ(ChasingNeonModel(neon->work, 2), first[0]);
    for (int frame = 0; frame < 12; ++frame) neon->exec(neon);
    EXPECT_EQ(ChasingNeonModel(neon->work, 0), first[0]);
}

// Each pass adds a tenth. The last one brings 15, which must read as exactly 0 and not as a small
// remainder.
TEST_F(JackorraTableTest, AFigureStepsItsFrameAndWrapsAtFifteen) {
    Task* figure = Place(FigureMain<2>, {0.0f, 0.0f, 0.0f});
    for (int frame = 0; frame < 149; ++frame) figure->exec(figure);
    EXPECT_NEAR(FigureFrame(figure->work), 14.9f, 0.01f);
    figure->exec(figure);
    EXPECT_EQ(FigureFrame(figure->work), 0.0f);
}

} // namespace

namespace {

// The egg is hit from each of four sides and hops the other way. After 48 of its 96 steps it has
// gone 9.6 and is at the top of its bow; when the hop is over it floats up until it is out of
// sight.
TEST_F(JackorraTableTest, AHitEggHopsAwayFromTheBallOnEachSideThenFloatsOff) {
    const Vec3 sides[] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    for (const Vec3& side : sides) {
        SCOPED_TRACE(testing::Message() << side.x << "," << side.z);
        Task* egg = Place(HoppingEggMain, {50.0f, 0.0f, 50.0f});
        player_->work->position = {50.0f + side.x * 8.0f, 0.0f, 50.0f + side.z * 8.0f};
        Touch(egg);
        Touch(egg);
        ASSERT_EQ(egg->work->mode, EggMode::Hopping);
        player_->work->position = {0.0f, 300.0f, 0.0f};
        // Half its hop: 48 steps of 0.2 away from the ball, at the top.
        for (int frame = 0; frame < 48; ++frame) Touch(egg);
        const Vec3 off = EggOffset(egg->work);
        EXPECT_NEAR(off.x, -side.x * 0.2f * 48.0f, 0.05f);
        EXPECT_NEAR(off.z, -side.z * 0.2f * 48.0f, 0.05f);
        EXPECT_GT(off.y, 8.0f);
        int frames = 48;
        // Counts on from the 48 frames already run, so the total is that of the hop from its
        // start.
        for (; egg->work->mode == EggMode::Hopping && frames < 200; ++frames) Touch(egg);
        EXPECT_EQ(frames, 97) << "96 hop steps, then it sets off upward";
        EXPECT_EQ(EggOffset(egg->work).y, 4.0f);
        // It is gone once it has risen past 200. That is a state of its own, and the task is still
        // there to be destroyed.
        for (frames = 0; egg->work->mode == EggMode::Floating && frames < 1000; ++frames) Touch(egg);
        EXPECT_EQ(egg->work->mode, EggMode::Gone);
        EXPECT_GT(EggOffset(egg->work).y, 200.0f);
        DestroyTask(egg);
        ResetCollisionLists();
    }
}

} // namespace

namespace {

// 23 changes go once round the 22 pictures and one further, so the last shown is 1. The frames of
// the changes are kept, which would bring out a wait that is longer by one at the wrap.
TEST_F(JackorraTableTest, TheFlipPictureTurnsToItsNextPictureEveryThirtyOneFramesRoundAllTwentyTwo) {
    Task* flip = Place(FlipPictureMain, {-100.0f, 0.0f, -160.0f});
    std::vector<int> changes;
    int last = FlipPicture(flip->work);
    for (int frame = 1; frame <= 31 * 23; ++frame) {
        flip->exec(flip);
        if (FlipPicture(flip->work) != last) {
            changes.push_back(frame);
            EXPECT_EQ(FlipPicture(flip->work), (last + 1) % kFlipPictures);
            last = FlipPicture(flip->work);
        }
    }
    ASSERT_EQ(changes.size(), 23u);
    for (size_t i = 0; i < changes.size(); ++i) EXPECT_EQ(changes[i], 31 * static_cast<int>(i + 1));
    EXPECT_EQ(last, 1) << "past the last picture it starts again";
}

} // namespace

namespace {

// The family is fixed by the main and the kind within it by the second parameter. For chain kind 5
// at frame 1 that gives (3 + 1) x 2 + 9 = 17 and 16 beside it.
TEST_F(JackorraTableTest, NeonSignsBlinkTheirPicturesAtTheirPitchAndChainsChaseThroughThree) {
    // Each kind's own model, its pictures read off the model's materials
    // as drawn: star 0/1, arrows frame + 2 x kind, chains two pictures a
    // frame, (3 x (kind - 4) + frame) x 2 + 9 and + 8.
    const struct {
        TaskFunc main;
        float kindParameter;
        uint8_t kind;
        std::vector<std::vector<uint32_t>> pictures; // per frame, per material
    } cases[] = {
        {NeonCycleMain<NeonFamily::Star>, 0.0f, 0, {{0}, {1}}},
        {NeonCycleMain<NeonFamily::Star>, 1.0f, 0, {{0}, {1}}},
        {NeonCycleMain<NeonFamily::Arrow>, 0.0f, 1, {{2}, {3}}},
        {NeonCycleMain<NeonFamily::Arrow>, 1.0f, 2, {{4}, {5}}},
        {NeonCycleMain<NeonFamily::Arrow>, 0.5f, 3, {{6}, {7}}},
        {NeonCycleMain<NeonFamily::Chain>, 0.0f, 4, {{9, 8}, {11, 10}, {13, 12}}},
        {NeonCycleMain<NeonFamily::Chain>, 1.0f, 5, {{15, 14}, {17, 16}, {19, 18}}},
        {NeonCycleMain<NeonFamily::Chain>, 2.0f, 6, {{21, 20}, {23, 22}, {25, 24}}},
    };
    constexpr int kPitch = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Task* sign = Place(c.main, {0.0f, 0.0f, 0.0f}, 0, {1.0f, c.kindParameter, static_cast<float>(kPitch)});
        ASSERT_EQ(NeonKind(sign->work), c.kind);
        // Each family has one model shared by its kinds. The pictures are read from it right after
        // the sign has drawn, while they are still those of this sign.
        const ObjectNode* node = c.kind == 0 ? JackorraTableSigns.star
                                 : c.kind < 4 ? JackorraTableSigns.arrow
                                              : JackorraTableSigns.chain;
        ASSERT_NE(node, nullptr);
        const int frames = static_cast<int>(c.pictures.size());
        // One round of frames and one frame more, so the wrap to the first picture is included.
        for (int pass = 1; pass <= kPitch * (frames + 1); ++pass) {
            sign->exec(sign);
            const int want = (pass / kPitch) % frames;
            ASSERT_EQ(NeonFrame(sign->work), want) << "pass " << pass;
            const std::vector<uint32_t>& shown = c.pictures[static_cast<size_t>(want)];
            EXPECT_EQ(static_cast<const Model*>(node->model)->materials[0].texture, shown[0]);
            // A chain has its second picture on the child node's model; stars and arrows have one
            // only.
            if (shown.size() > 1) EXPECT_EQ(static_cast<const Model*>(node->child->model)->materials[0].texture, shown[1]);
        }
    }
}

// The arrow keeps its five frames whatever its third parameter says, while the star takes its
// pitch from there. The star goes through eight pictures and the arrow through four.
TEST_F(JackorraTableTest, TheDecorativeArrowStepsItsFourModelsEveryFiveFramesAndTheStarAtItsPitch) {
    Task* arrow = Place(DecorArrowMain, {0.0f, 20.0f, 0.0f}, 0, {1.0f, 1.0f, 1.0f});
    for (int pass = 1; pass <= 5 * 9; ++pass) {
        arrow->exec(arrow);
        ASSERT_EQ(DecorArrowFrame(arrow->work), (pass / 5) % 4) << "pass " << pass;
    }
    for (float pitch : {1.0f, 4.0f}) {
        SCOPED_TRACE(pitch);
        Task* star = Place(BigStarMain, {0.0f, 30.0f, 0.0f}, 0, {1.0f, 0.0f, pitch});
        const int step = static_cast<int>(pitch);
        for (int pass = 1; pass <= step * 10; ++pass) {
            star->exec(star);
            ASSERT_EQ(BigStarFrame(star->work), (pass / step) % 8) << "pass " << pass;
        }
    }
}

// Passing through starts one pull. The radius goes down and then opens again even if the ball
// stays, and a new pull needs the ball to have been away.
TEST_F(JackorraTableTest, ABallThroughTheSparkleRingPullsItInToTenOnceThenItOpensBackToForty) {
    Task* ring = Place(SparkleRingMain, {0.0f, 5.0f, 0.0f});
    ASSERT_EQ(ring->exec, SparkleRingExec);
    EXPECT_EQ(SparkleRadius(ring->work), kSparkleRadius);
    // Away from it nothing moves but the sparkles, a frame every third pass.
    player_->work->position = {0.0f, 300.0f, 0.0f};
    for (int pass = 1; pass <= 30; ++pass) {
        Touch(ring);
        ASSERT_EQ(SparkleFrame(ring->work), (pass / 3) % 8);
    }
    EXPECT_EQ(SparkleRadius(ring->work), kSparkleRadius);

    // The ball sits in it: one pull, 38 then 2 less a pass down to 10,
    // then 2 more a pass back to 40, the ball still there.
    player_->work->position = {0.0f, 5.0f, 0.0f};
    // The first touch already reads 36, since the pull to 38 and the first step happen on the same
    // pass. From there 14 values lead down to 10 and 15 back up to 40, and the rest of the forty
    // passes stay there.
    std::vector<float> radii;
    for (int pass = 0; pass < 40; ++pass) {
        Touch(ring);
        radii.push_back(SparkleRadius(ring->work));
    }
    std::vector<float> want;
    for (float r = 36.0f; r >= 10.0f; r -= 2.0f) want.push_back(r);
    for (float r = 12.0f; r <= 40.0f; r += 2.0f) want.push_back(r);
    while (want.size() < radii.size()) want.push_back(40.0f);
    EXPECT_EQ(radii, want);

    // Out and through again: a second pull.
    player_->work->position = {0.0f, 300.0f, 0.0f};
    Touch(ring);
    // Two touches with the ball away: the first still works on what was registered before, the
    // second finds them apart.
    Touch(ring);
    player_->work->position = {0.0f, 5.0f, 0.0f};
    Touch(ring);
    EXPECT_EQ(SparkleRadius(ring->work), 36.0f);
}

} // namespace

namespace {

// A panel goes by a count of one byte: it blinks up to 99 and then holds its third model until the
// byte wraps. The wall's pictures are moved in the meshes themselves, not in a copy.
TEST_F(JackorraTableTest, TheNeonWallSlidesItsPicturesEveryFourthFrameAndItsPanelsBlinkThenHold) {
    const struct {
        int count, model;
    } shown[] = {{0, 1}, {10, 1}, {11, 0}, {24, 0}, {25, 1}, {35, 1}, {36, 0}, {99, 0}, {100, 2}, {255, 2}};
    for (const auto& c : shown) EXPECT_EQ(NeonPanelModel(static_cast<uint8_t>(c.count)), c.model) << c.count;

    CurrentAct = JackorraAct::TableB;
    Task* wall = Place(NeonWallMain, {-450.0f, -240.0f, -140.0f});
    ASSERT_EQ(wall->exec, NeonWallExec);
    std::vector<Task*> panels;
    for (Task* c = wall->firstChild; c != nullptr; c = c->next)
        if (c->exec == NeonPanelExec) panels.push_back(c);
    ASSERT_EQ(panels.size(), static_cast<size_t>(kNeonWallPanels));
    std::vector<std::vector<int16_t>> before;
    for (ModelMesh* mesh : JackorraNeonWall.meshes) {
        ASSERT_NE(mesh, nullptr);
        // The pairs are copied before the first slide, twelve to a mesh, because the meshes are
        // changed in place and the old values would be gone.
        before.emplace_back(mesh->uvs, mesh->uvs + 2 * 12);
    }
    for (int pass = 1; pass <= 260; ++pass) {
        wall->exec(wall);
        // Drawing once more on each pass would double the count and the slides if the display did
        // any of the work.
        wall->display(wall); // a drawn-only pass counts nothing
    }
    // 260 passes leave the byte at 4.
    for (Task* p : panels) EXPECT_EQ(NeonPanelCount(p->work), 260 % 256);
    // 65 slides of 32 on the second coordinate of the first 8 or 4 pairs.
    const int16_t slid = static_cast<int16_t>(65 * kNeonWallSlide);
    for (int m = 0; m < kNeonWallMeshes; ++m) {
        SCOPED_TRACE(m);
        const int16_t* uvs = JackorraNeonWall.meshes[m]->uvs;
        for (int k = 0; k < 12; ++k) {
            EXPECT_EQ(uvs[2 * k], before[m][2 * k]);
            // In each mesh only the leading pairs slide and the rest must be untouched. Sums are
            // cut to 16 bits, as the meshes hold them.
            const int16_t want = k < kNeonWallSliding[m] ? static_cast<int16_t>(before[m][2 * k + 1] + slid)
                                                          : before[m][2 * k + 1];
            EXPECT_EQ(uvs[2 * k + 1], want) << "pair " << k;
        }
    }
    FreeTask(wall);
}

// The distance along the loop is the egg's only state: it grows by one a pass and reads 0 again on
// the pass that reaches the length.
TEST_F(JackorraTableTest, TheEggCapsulesRunRoundTheirLoopsAUnitAFrameAndStartAgainAtTheirLength) {
    CurrentAct = JackorraAct::TableB;
    const TaskFunc mains[2] = {LoopEggMain<0>, LoopEggMain<1>};
    for (int path = 0; path < 2; ++path) {
        SCOPED_TRACE(path);
        Task* egg = Place(mains[path], {-430.0f, -200.0f, 0.0f});
        ASSERT_EQ(egg->exec, LoopEggExec);
        const int length = static_cast<int>(kEggLoopLengths[path]);
        ASSERT_NE(JackorraLoopEggs.paths[path], nullptr);
        EXPECT_FLOAT_EQ(JackorraLoopEggs.paths[path]->totalLength, kEggLoopLengths[path]);
        Vec3 last = egg->work->position;
        Vec3 first{};
        for (int pass = 1; pass <= length; ++pass) {
            egg->exec(egg);
            const Vec3 at = egg->work->position;
            if (pass == 1) first = at;
            if (pass > 1) {
                // The distance between two places is measured straight, so across a corner it
                // comes out a little short of the unit travelled along the loop. It must not be
                // longer than that.
                const float step = std::hypot(at.x - last.x, at.y - last.y, at.z - last.z);
                // A unit along the loop: across one of its corners a little
                // less in a straight line.
                ASSERT_LE(step, 1.001f) << "pass " << pass;
                ASSERT_GE(step, 0.97f) << "pass " << pass;
            }
            last = at;
            ASSERT_EQ(LoopEggDistance(egg->work), pass == length ? 0.0f : static_cast<float>(pass));
        }
        // Round once: back where the loop starts, then on as before.
        const PathPoint& start = JackorraLoopEggs.paths[path]->points[0];
        EXPECT_NEAR(last.x, start.x, 1e-3f);
        EXPECT_NEAR(last.z, start.z, 1e-3f);
        // One more pass must repeat the very first place, which shows that the wrap leaves nothing
        // over.
        egg->exec(egg);
        EXPECT_NEAR(egg->work->position.x, first.x, 1e-3f);
        EXPECT_NEAR(egg->work->position.z, first.z, 1e-3f);
    }
}

} // namespace

namespace {

// One count is shared by all the panels and each has its own steps for u and v. As the meshes are
// back on their own pairs after drawing, the shift is applied once more by hand in order to look
// at it.
TEST_F(JackorraTableTest, TheCardPanelsDrawTheirPicturesShiftedByTheSharedCountTimesTheirStepsAndKeepTheirOwn) {
    CurrentAct = JackorraAct::TableB;
    Task* panels = Place(CardUvMain, {-450.0f, -240.0f, -70.0f});
    ASSERT_EQ(panels->exec, CardUvExec);
    std::vector<std::vector<int16_t>> own;
    for (const CardUvPanel& p : JackorraCardUv.panels) {
        ASSERT_NE(p.scroll.mesh, nullptr);
        own.emplace_back(p.scroll.mesh->uvs, p.scroll.mesh->uvs + 2 * p.scroll.count);
    }
    for (int pass = 1; pass <= 4096 + 5; ++pass) panels->exec(panels);
    // The count runs in 12 bits: 4101 passes leave it at 5.
    ASSERT_EQ(CardUvCounter(panels->work), 5);
    for (int i = 0; i < kCardUvPanels; ++i) {
        SCOPED_TRACE(i);
        const UvScrollEntry& e = JackorraCardUv.panels[i].scroll;
        // Drawn, the mesh is back on its own pairs.
        ASSERT_EQ(std::vector<int16_t>(e.mesh->uvs, e.mesh->uvs + 2 * e.count), own[static_cast<size_t>(i)]);
        int16_t shifted[2 * kCardUvPairs];
        ApplyCardUvPanel(i, CardUvCounter(panels->work), shifted);
        for (int k = 0; k < e.count; ++k) {
            EXPECT_EQ(e.mesh->uvs[2 * k], static_cast<int16_t>(own[i][2 * k] + ((e.uStep * 5) & 0xFFF)));
            // The product of step and count is cut to 12 bits before it is added, so a negative
            // step comes out as a large positive shift.
            EXPECT_EQ(e.mesh->uvs[2 * k + 1], static_cast<int16_t>(own[i][2 * k + 1] + ((e.vStep * 5) & 0xFFF)));
        }
        // Put back for each panel, since the meshes belong to the stage data and later tests draw
        // them.
        RestoreUvScroll(&JackorraCardUv.panels[i].scroll, 1);
    }
}

} // namespace

namespace {

// Parameter 1 is added to the ball's own two degrees, so -3 turns it back by one, -182 units. The
// hall's lights follow its yaw, and the turn they had before it came is kept to be given back.
TEST_F(JackorraHallKindsTest, TheMirrorBallTurnsTheHallsLightsWithItAndPutsTheWholeTurnBackWhenItGoes) {
    EXPECT_EQ(MirrorBallStep(0.0f), 364);  // 2 degrees
    EXPECT_EQ(MirrorBallStep(1.0f), 546);  // 3
    EXPECT_EQ(MirrorBallStep(-2.0f), 0);
    EXPECT_EQ(MirrorBallStep(-3.0f), -182);
    // Made where the hall's lights stood at 0x1234: turning 3 degrees a
    // pass, the lights follow; gone, they stand at 0x1234 again (the whole
    // turn, not its low byte).
    JackorraState.lightTurn = 0x1234;
    Task* ball = CreateTask(kTaskWork, 3, MirrorBallMain);
    ball->work->scale = {1.0f, 0.0f, 0.0f};
    ball->exec(ball);
    ASSERT_EQ(ball->exec, MirrorBallExec);
    EXPECT_EQ(MirrorBallSavedLightAngle(ball->work), 0x1234);
    for (int pass = 1; pass <= 150; ++pass) {
        ball->exec(ball);
        // 150 steps of 546 are more than one turn, so the wrap to 16 bits is covered.
        ASSERT_EQ(ball->work->rotation.y, (546 * pass) & 0xFFFF);
        ASSERT_EQ(JackorraState.lightTurn, ball->work->rotation.y);
    }
    // In another act it leaves the lights alone, and puts nothing back.
    CurrentAct = JackorraAct::LowerArea;
    JackorraState.lightTurn = 77;
    ball->exec(ball);
    EXPECT_EQ(JackorraState.lightTurn, 77);
    DestroyTask(ball);
    EXPECT_EQ(JackorraState.lightTurn, 77);
    CurrentAct = JackorraAct::Hall;
    Task* again = CreateTask(kTaskWork, 3, MirrorBallMain);
    again->exec(again);
    // Back in the hall a new ball saves the 77 it finds. One pass moves the lights away from it,
    // and its end brings the whole value back.
    again->exec(again);
    EXPECT_NE(JackorraState.lightTurn, 77);
    DestroyTask(again);
    EXPECT_EQ(JackorraState.lightTurn, 77);
}

} // namespace

namespace {

// The crystal spins, draws and registers its shape on passes when it is in view, and does none of
// the three when it is not. The second one, behind the viewer, shows no spin at all after 200
// passes.
TEST_F(JackorraHallKindsTest, TheCrystalSpinsAndIsSolidOnlyOnPassesItIsSeen) {
    RecordedView view;
    // The view 300 behind the origin along -z, looking along +z.
    kvLoadIdentity(nullptr);
    kvTranslate(nullptr, 0.0f, 0.0f, 300.0f);
    Task* seen = CreateTask(kTaskWork, 3, HallCrystalMain);
    seen->work->rotation = {100, 0, 200};
    seen->exec(seen);
    ASSERT_EQ(seen->exec, HallCrystalExec);
    // The placement's x and z turns are dropped by the set-up, and the crystal stands upright
    // whatever was given.
    EXPECT_EQ(seen->work->rotation.x, 0);
    EXPECT_EQ(seen->work->rotation.z, 0);
    Task* behind = CreateTask(kTaskWork, 3, HallCrystalMain);
    behind->work->position = {0.0f, 0.0f, -560.0f};
    behind->exec(behind);
    ASSERT_EQ(behind->exec, HallCrystalExec);
    for (int pass = 1; pass <= 200; ++pass) {
        view.Clear();
        seen->exec(seen);
        // The spin is kept in 16 bits and is compared as such, pass by pass.
        ASSERT_EQ(HallCrystalSpin(seen->work), static_cast<uint16_t>(kCrystalSpin * pass));
        ASSERT_GT(view.Draws(), 0);
        view.Clear();
        behind->exec(behind);
        ASSERT_EQ(HallCrystalSpin(behind->work), 0);
        ASSERT_EQ(view.Draws(), 0);
    }
    EXPECT_EQ(HallCrystalPasses(seen->work), 200);
    EXPECT_EQ(HallCrystalPasses(behind->work), 0);
    // Registered on its seen passes, it is solid: the ball at it touches it.
    player_->work->position = {0.0f, 10.0f, 0.0f};
    CollisionEntry body{};
    body.shape = kShapeSphere;
    body.a = 5.0f;
    InitCollision(player_, &body, 1, 0);
    // The crystal's shape is still registered from its last seen pass, so the ball is added to the
    // same lists and the checks find the two.
    RegisterCollision(player_->work);
    RunCollisionChecks();
    EXPECT_NE(seen->work->collision->flags & kCollisionHit, 0u);
}

} // namespace

#include "stages/jackorra/rides.h"

namespace {

// Rides take the ball along a path and move the camera with it, so the fixture makes the camera
// task that the tables' own set-up leaves out.
class JackorraRideTest : public JackorraTableTest {
protected:
    void SetUp() override {
        JackorraTableTest::SetUp();
        CreateCameraTask();
    }
    // The transfer paths, placed on the second table by the ball's start.
    Task* PlacePaths() {
        // The act is written first, because the paths belong to the second table and look at the
        // act on their passes.
        CurrentAct = JackorraAct::TableB;
        return Place(TransferPathMain, kTableBStart);
    }
    // The ball rolls into zone `z`: the pass after it touches, the ride starts.
    void RollInto(Task* paths, int z) {
        const RideZone& zone = RideZones[z];
        // The zone's centre is lifted by its own raise, so the ball is put where the shape stands
        // and not where the table lists it.
        player_->work->position = {zone.centre.x, zone.centre.y + zone.raised, zone.centre.z};
        Touch(paths);
        Touch(paths);
    }
    static Vec3 PathPoint(const PathData* path, float distance) {
        // The path is asked for a distance and must know it: a distance beyond its end is reported
        // as a failure here and not used.
        PathSample s{};
        s.distance = distance;
        EXPECT_EQ(GetPathPosition(path, &s), 1) << distance;
        return s.position;
    }
    static float Apart(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }
};

// For every zone the path data and the table of rides are held against each other: the number of
// points, the length and the end. The ride may stop a little before the path does, so its end is
// allowed to be off by that difference.
TEST_F(JackorraRideTest, EachZoneCarriesTheBallAlongItsPathAtItsSpeedAndSetsItDownAtItsEnd) {
    for (int z = 0; z < kRideZones; ++z) {
        SCOPED_TRACE(z);
        const Ride& ride = TransferRides[z];
        const PathData* path = JackorraRides.zonePaths[z];
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->pointCount, ride.points);
        EXPECT_NEAR(path->totalLength, ride.pathLength, 0.05f);
        EXPECT_LT(Apart(PathPoint(path, ride.rideLength), ride.end), ride.pathLength - ride.rideLength + 0.1f);

        Task* paths = PlacePaths();
        RollInto(paths, z);
        ASSERT_EQ(paths->work->mode, RideMode::Carrying);
        EXPECT_EQ(RideZoneOf(paths->work), z);
        EXPECT_EQ(player_->work->subMode, kPathBallAction) << "the ride takes the ball";
        EXPECT_EQ(paths->work->subMode, ride.carrier);
        int passes = 0;
        while (paths->work->mode == RideMode::Carrying && passes < 3000) {
            // The distance is read before the pass, since the ball is put at the distance that
            // stands there and this is moved on afterwards.
            const float at = RideDistance(paths->work);
            paths->exec(paths);
            ++passes;
            if (paths->work->mode == RideMode::Carrying) ExpectAt(Player(), PathPoint(path, at));
        }
        // The ride's length divided by its speed, rounded up: the pass that would go past the end
        // sets the ball down.
        EXPECT_EQ(passes, static_cast<int>(std::ceil(ride.rideLength / ride.speed)));
        ExpectAt(Player(), ride.end);
        EXPECT_EQ(player_->work->subMode, kPinballAction) << "set down, it rolls again";
        EXPECT_EQ(All(PathHoldExec).size(), 1u);
        EXPECT_EQ(paths->work->subMode, RideCarrier::None);
        // The hold task is not a child of the paths and outlives them. Left alone it would be
        // counted in the next zone.
        for (Task* hold : All(PathHoldExec)) DestroyTask(hold);
        DestroyTask(paths);
        ResetCollisionLists();
    }
}

// The carrier is put a fixed distance ahead of the ball on the same path. It is taken away once
// that place lies beyond the ride's end, while the ball still has some way to go.
TEST_F(JackorraRideTest, TheSmallCarrierRunsAheadOfTheBallAndGoesNearTheEnd) {
    Task* paths = PlacePaths();
    RollInto(paths, 2);
    const PathData* path = JackorraRides.zonePaths[2];
    paths->exec(paths);
    // 28 ahead of the ball, which stood at 0.
    ExpectAt(paths->work->position, PathPoint(path, kSmallCarrierAhead));
    // Two steps: one on the pass that started the ride and one here.
    EXPECT_NEAR(CarrierFrame(paths->work), 2 * kCarrierFrameStep, 1e-4f);
    while (paths->work->mode == RideMode::Carrying &&
           RideDistance(paths->work) + kSmallCarrierAhead < TransferRides[2].rideLength)
        paths->exec(paths);
    paths->exec(paths);
    EXPECT_EQ(paths->work->subMode, RideCarrier::None);
}

// After a ride the ball may not drift as it falls, so its x and z are held over the end point
// while its height is left to it. The hold ends with the first pass on the ground.
TEST_F(JackorraRideTest, TheBallSetDownKeepsItsPlaceUntilItLandsAndOnlyOnTheSecondTable) {
    Task* paths = PlacePaths();
    RollInto(paths, 0);
    while (paths->work->mode == RideMode::Carrying) paths->exec(paths);
    const Vec3 end = TransferRides[0].end;
    Task* hold = All(PathHoldExec).at(0);
    // Drifting as it falls, it is put back over its end point at its height.
    player_->work->position = {end.x + 7.0f, end.y - 3.0f, end.z - 4.0f};
    player_->work->flags &= static_cast<uint16_t>(~1);
    hold->exec(hold);
    ExpectAt(Player(), {end.x, end.y - 3.0f, end.z});
    player_->work->flags |= 1;
    hold->exec(hold);
    EXPECT_TRUE(All(PathHoldExec).empty()) << "on the ground it ends";

    RollInto(paths, 0);
    while (paths->work->mode == RideMode::Carrying) paths->exec(paths);
    player_->work->flags &= static_cast<uint16_t>(~1);
    // The ball is still in the air here, so it is the change of act alone that ends the hold. It
    // must not pull at a player who is in the hall.
    CurrentAct = JackorraAct::Hall;
    hold = All(PathHoldExec).at(0);
    hold->exec(hold);
    EXPECT_TRUE(All(PathHoldExec).empty()) << "off the second table it ends at once";
}

// A lit idea is used up by this path: the lamp goes out, the count returns to 0 and the cap level
// rises by one. Reaching the fifth pays 300, split over six payouts of 50. With the lamp dark the
// ride changes neither.
TEST_F(JackorraRideTest, PathOneTakesTheLitIdeaAndTheFifthCapLevelPaysSixTimesFifty) {
    struct Case {
        uint8_t level;
        bool lit;
        uint8_t after;
        int rings;
    } cases[] = {{2, true, 3, 0}, {4, true, 1, 300}, {4, false, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Task* paths = PlacePaths();
        JackorraState.ideacapLevel = c.level;
        JackorraState.ideaCount = 3;
        JackorraState.flags = (c.lit ? JackorraFlag::IdeaLampLit : 0) | JackorraFlag::GateDoorClosed;
        RollInto(paths, 1);
        int payoutsSeen = 0;
        while (paths->work->mode == RideMode::Carrying) {
            paths->exec(paths);
            // The most payouts seen at one time. They are not run during the ride, so they stay
            // and can be counted.
            payoutsSeen = std::max(payoutsSeen, static_cast<int>(All(JackorraRingExec).size()));
        }
        EXPECT_EQ(JackorraState.ideacapLevel, c.after) << "the fifth level starts again at 1 once the ride ends";
        EXPECT_EQ(JackorraState.flags & JackorraFlag::IdeaLampLit, 0u);
        EXPECT_EQ(JackorraState.ideaCount, c.lit ? 0 : 3);
        EXPECT_EQ(JackorraState.flags & JackorraFlag::GateDoorClosed, 0u) << "path 1 opens the gate door";
        EXPECT_EQ(payoutsSeen, c.rings / 50);
        EXPECT_EQ(PaidRings(), c.rings);
        for (Task* hold : All(PathHoldExec)) DestroyTask(hold);
        DestroyTask(paths);
        ResetCollisionLists();
    }
}

// Three ideas light the lamp unless the cap is already at its fifth level. In the second part each
// pass through zone 3 pays ten rings times the number of passes so far.
TEST_F(JackorraRideTest, ZoneTwoLightsTheIdeaAfterThreeAndZoneThreePaysMoreEachPassInCardBonusTwo) {
    Task* paths = PlacePaths();
    JackorraState.ideaCount = 3;
    JackorraState.ideacapLevel = 5;
    RollInto(paths, 2);
    EXPECT_EQ(JackorraState.flags & JackorraFlag::IdeaLampLit, 0u) << "the cap is full";
    DestroyTask(paths);
    ResetCollisionLists();

    paths = PlacePaths();
    JackorraState.ideacapLevel = 2;
    RollInto(paths, 2);
    EXPECT_NE(JackorraState.flags & JackorraFlag::IdeaLampLit, 0u);
    DestroyTask(paths);
    ResetCollisionLists();

    JackorraState.flags |= CardBonusBit(2);
    for (int pass = 1; pass <= 2; ++pass) {
        // New paths are placed for each pass while the count is kept in the stage's state, so the
        // second pass pays 20 though its task has seen only one.
        paths = PlacePaths();
        RollInto(paths, 3);
        EXPECT_EQ(JackorraState.pathBonusCount, pass);
        EXPECT_EQ(PaidRings(), 10 * pass);
        while (paths->work->mode == RideMode::Carrying) paths->exec(paths);
        for (Task* hold : All(PathHoldExec)) DestroyTask(hold);
        DestroyTask(paths);
        ResetCollisionLists();
    }
}

class JackorraRampTest : public JackorraRideTest {
protected:
    // The two ramps are one kind with a side number, each placed where the table has it. They
    // belong to the first table, so the act set by the rides' helper is written over.
    Task* PlaceRamp(int side) {
        CurrentAct = JackorraAct::TableA;
        return Place(side == 0 ? LiftRampMain<0> : LiftRampMain<1>, RampPlaces[side]);
    }
    // The ball rolls onto the ramp's foot at `speed`.
    void RollOnto(Task* ramp, int side, float speed) {
        // The ball is put on the box at the ramp's foot and given its speed before the touch: the
        // ramp takes the speed it finds at the contact for the climb.
        const Vec3 at = RampPlaces[side];
        player_->work->position = {at.x + kRampBox.x, at.y + kRampBox.y + 5.0f, at.z + kRampBox.z};
        const Vec3 v{speed, 0.0f, 0.0f};
        SetPlayerSpeedAndAngle(0, &v, PlayerTurn{0, Heading(0), 0}, 0);
        Touch(ramp);
        Touch(ramp);
    }
};

// Losing 0.05 a pass, a speed of 1.5 carries the ball 1.5 x 1.5 / 0.1 = 22.5 up at the most. It
// then comes back over the same way and leaves at the speed it had, give or take one step.
TEST_F(JackorraRampTest, ABallTooSlowForTheTopRollsBackDownAsFastAsItWasGoing) {
    const int32_t back[2] = {1209, 61167};
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        Task* ramp = PlaceRamp(side);
        RollOnto(ramp, side, 1.5f);
        ASSERT_EQ(ramp->work->mode, RampMode::Climbing);
        EXPECT_EQ(player_->work->subMode, kPathBallAction);
        float highest = 0.0f;
        int passes = 0;
        while (ramp->work->mode == RampMode::Climbing && passes++ < 200) {
            ramp->exec(ramp);
            // The highest distance is kept because the ramp's own value falls again on the way
            // back.
            highest = std::max(highest, RampDistance(ramp->work));
        }
        EXPECT_EQ(ramp->work->mode, RampMode::Waiting);
        EXPECT_LT(highest, RampSides[side].rideLength);
        EXPECT_GT(highest, 15.0f) << "it climbed a way first";
        EXPECT_EQ(player_->work->subMode, kPinballAction);
        // 1.5 slowed by 0.05 a pass until the distance is spent: it leaves as
        // fast as it came, back down the table toward the drain (+z), a
        // little across it.
        EXPECT_NEAR(pw_.localSpeed.x, 1.5f, 0.06f);
        const Vec3 dir = Facing().Direction(), want = Heading(back[side]).Direction();
        EXPECT_NEAR(dir.x, want.x, 1e-3f);
        EXPECT_NEAR(dir.z, want.z, 1e-3f);
        EXPECT_GT(dir.z, 0.9f);
        DestroyTask(ramp);
        ResetCollisionLists();
    }
}

// The full way of a fast ball: up, tilt, throw, fall and back on the table. Each part has its own
// camera, and the reward, the kicker on the other side, comes only when the ball is back.
TEST_F(JackorraRampTest, AFastBallReachesTheTopTiltsIsThrownAndArmsTheOtherKicker) {
    const uint8_t top[2] = {131, 130};
    const uint32_t armed[2] = {JackorraFlag::RightKickerArmed, JackorraFlag::LeftKickerArmed};
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        JackorraState.flags = 0;
        Task* ramp = PlaceRamp(side);
        RollOnto(ramp, side, 6.0f);
        int passes = 0;
        while (ramp->work->mode == RampMode::Climbing && passes++ < 200) ramp->exec(ramp);
        EXPECT_EQ(ramp->work->mode, RampMode::Tilting);
        EXPECT_EQ(JackorraState.tableCameraPreset, top[side]);
        for (passes = 0; ramp->work->mode == RampMode::Tilting && passes < 200; ++passes) ramp->exec(ramp);
        // 64 steps of 256 make the quarter turn of 16384. It is the next pass that goes beyond it,
        // is held there and starts the throw.
        EXPECT_EQ(passes, 65) << "a quarter turn down at 256 a pass, held at it on the pass that goes past";
        EXPECT_EQ(ramp->work->rotation.x, kFullTilt);
        // The top bit is taken off, which tells the table's camera to stay still while the view
        // number remains readable.
        EXPECT_EQ(JackorraState.tableCameraPreset, top[side] & 0x7F) << "the ramp moves the camera itself";
        ramp->exec(ramp);
        EXPECT_EQ(ramp->work->rotation.x, kFullTilt + kTiltBack) << "it tilts back while it throws";
        // The camera follows the ball along the throw, behind it.
        const PathData* thrown = JackorraRides.rampPaths[side][1];
        EXPECT_NEAR(thrown->totalLength, RampSides[side].throwLength, 0.05f);
        EXPECT_EQ(thrown->pointCount, RampSides[side].throwPoints);
        // With the pass above these make ten of the throw. The distance has already moved on by
        // one step when it is read, so one step is taken off to get the ball's place.
        for (int pass = 0; pass < 9; ++pass) ramp->exec(ramp);
        const float d = RampDistance(ramp->work) - kThrowStep;
        const Vec3 onPath = PathPoint(thrown, d);
        ExpectAt(Player(), {onPath.x, onPath.y - kThrowLowered, onPath.z});
        // The camera stands on the same path, a fixed way behind the ball.
        ExpectAt(CameraRecordView().position, PathPoint(thrown, d - kThrowCameraBehind));
        for (passes = 0; ramp->work->mode == RampMode::Throwing && passes < 400; ++passes) ramp->exec(ramp);
        ASSERT_EQ(ramp->work->mode, RampMode::Falling);
        EXPECT_EQ(player_->work->subMode, kPinballAction);
        EXPECT_EQ(ramp->work->rotation.x, 0);
        // Falling, the side camera watches from its own side at 64; back on
        // the table the normal view returns and the other side's kicker stands.
        ramp->exec(ramp);
        const Vec3 ball = Player();
        const float sideX = side == 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(CameraRecordView().position.x, ball.x + sideX * kSideCameraDistance, 1e-3f);
        EXPECT_NEAR(CameraRecordView().position.z, ball.z, 1e-3f);
        // Not armed yet: the kicker waits until the ball has landed.
        EXPECT_EQ(JackorraState.flags & armed[side], 0u);
        // Put low over the table by hand, which is what the ramp takes for landed.
        player_->work->position.y = 5.0f;
        ramp->exec(ramp);
        EXPECT_EQ(ramp->work->mode, RampMode::Waiting);
        EXPECT_EQ(JackorraState.tableCameraPreset, kTableViewPreset);
        EXPECT_EQ(JackorraState.flags & (JackorraFlag::LeftKickerArmed | JackorraFlag::RightKickerArmed), armed[side]);
        DestroyTask(ramp);
        ResetCollisionLists();
    }
}

// Each ramp's target counts once, and the second of the two pays the jackpot and clears both
// marks, so the next jackpot needs both again. The view it opens is held for a while by a timer of
// its own.
TEST_F(JackorraRampTest, BothTargetsHitInSlotBonusZeroPayTheJackpotAndHoldItsViewSixtyFrames) {
    Task* ramps[2] = {PlaceRamp(0), PlaceRamp(1)};
    JackorraState.flags = SlotBonusBit(0);
    // The target can be hit only while its ramp is in its falling state, so the whole climb and
    // throw is run for each side. The ball is then held on the target for two touches, one to
    // bring the shapes together and one for the ramp to see it.
    auto hitTarget = [&](int side) {
        Task* target = ramps[side]->firstChild;
        ASSERT_NE(target, nullptr);
        // The target stands only while its ramp watches the ball fall: up
        // the ramp and thrown, the ball falls onto it.
        RollOnto(ramps[side], side, 6.0f);
        for (int pass = 0; pass < 600 && ramps[side]->work->mode != RampMode::Falling; ++pass)
            ramps[side]->exec(ramps[side]);
        ASSERT_EQ(ramps[side]->work->mode, RampMode::Falling);
        for (int pass = 0; pass < 2; ++pass) {
            player_->work->position = target->work->position;
            Touch(ramps[side]);
        }
    };
    hitTarget(0);
    EXPECT_NE(JackorraState.flags & JackorraFlag::LeftRampTargetHit, 0u);
    EXPECT_EQ(PaidRings(), kRampTargetRings);
    hitTarget(1);
    EXPECT_EQ(JackorraState.flags & (JackorraFlag::LeftRampTargetHit | JackorraFlag::RightRampTargetHit), 0u);
    EXPECT_EQ(PaidRings(), kRampTargetRings + kRampJackpotRings);
    EXPECT_EQ(JackorraState.tableCameraPreset, 135);
    EXPECT_EQ(JackorraState.flags & JackorraFlag::CannonsLoaded, JackorraFlag::CannonsLoaded);
    EXPECT_NE(ramps[1]->work->flags & kRampTargetCamera, 0);
    Task* timer = nullptr;
    // The target itself is a child as well, so the timer is looked for by its exec.
    for (Task* c = ramps[1]->firstChild; c != nullptr; c = c->next)
        if (c->exec == RampJackpotTimerExec) timer = c;
    ASSERT_NE(timer, nullptr);
    const int left = timer->work->spareHalf;
    EXPECT_GE(left, kRampJackpotFrames - 2);
    EXPECT_LE(left, kRampJackpotFrames);
    // One short of what is left, so the view must still stand. The next call ends it, brings the
    // normal view back and arms the kicker that the ramp owed.
    for (int frame = 1; frame < left; ++frame) timer->exec(timer);
    EXPECT_EQ(JackorraState.tableCameraPreset, 135);
    timer->exec(timer);
    EXPECT_EQ(JackorraState.tableCameraPreset, kTableViewPreset);
    EXPECT_NE(JackorraState.flags & JackorraFlag::LeftKickerArmed, 0u);
    EXPECT_EQ(ramps[1]->work->flags & kRampTargetCamera, 0);
}

} // namespace

#include "stages/jackorra/hall_signs.h"

namespace {

// The second parameter is the step. At 2 the frame would go from 28 to 30, so the last frame is
// reached or passed on the fifteenth pass. The four colours share this and are all tried.
TEST_F(JackorraTableTest, ASlotLampRunsItsThirtyFramesAtItsStepAndStartsAgainFromNothing) {
    CurrentAct = JackorraAct::Hall;
    const struct {
        float step;
        int passesToLast; // passes until the frame reaches 29
    } steps[] = {{0.5f, 58}, {1.0f, 29}, {2.0f, 15}};
    for (int colour = 0; colour < kSlotLampColours; ++colour) {
        for (const auto& s : steps) {
            SCOPED_TRACE(testing::Message() << colour << " at " << s.step);
            const TaskFunc mains[kSlotLampColours] = {SlotLampMain<0>, SlotLampMain<1>, SlotLampMain<2>, SlotLampMain<3>};
            Task* lamp = Place(mains[colour], {0.0f, 0.0f, 30.0f}, 0, {0.0f, s.step, 0.0f});
            ASSERT_EQ(lamp->exec, SlotLampExec);
            int passes = 0;
            while (SlotLampFrame(lamp->work) < 29.0f && passes < 100) {
                lamp->exec(lamp);
                ++passes;
            }
            EXPECT_EQ(passes, s.passesToLast);
            lamp->exec(lamp);
            // The restart and the first step fall in the same pass: the frame reads one step and
            // not 0.
            EXPECT_EQ(SlotLampFrame(lamp->work), s.step) << "from the last frame it starts again at 0";
            DestroyTask(lamp);
            ResetCollisionLists();
        }
    }
}

// The first two parameters are the jet's speed along its own x and upward. The spread is taken
// from three numbers between 0 and 1, where a half means none, so the tests can fix what is
// otherwise left to chance.
TEST_F(JackorraTableTest, TheJetBlowsAlongItsParametersTurnedByItsYawAndItsSphereHurts) {
    CurrentAct = JackorraAct::Hall;
    for (Angle yaw : {0, 0x4000, 0x8000, 0xC000}) {
        SCOPED_TRACE(yaw);
        Task* jet = Place(ParticleJetMain, {0.0f, 0.0f, 30.0f}, yaw, {2.0f, 1.0f, 0.0f});
        ASSERT_EQ(jet->exec, ParticleJetExec);
        EXPECT_EQ(jet->display, nullptr);
        // With no spread the particle leaves along the jet's own +x, 1 up.
        const Vec3 v = ParticleJetVelocity(jet->work, {0.5f, 0.5f, 0.5f});
        const Vec3 x = ObjectYaw(yaw).XDirection();
        EXPECT_NEAR(v.x, 2.0f * x.x, 1e-4f);
        EXPECT_NEAR(v.y, 1.0f, 1e-4f);
        EXPECT_NEAR(v.z, 2.0f * x.z, 1e-4f);
        const Vec3 wide = ParticleJetVelocity(jet->work, {1.0f, 0.0f, 1.0f});
        // From a half to one is a tenth more, and from a half to nothing a tenth less.
        EXPECT_NEAR(wide.x - v.x, 0.1f, 1e-4f);
        EXPECT_NEAR(wide.y - v.y, -0.1f, 1e-4f);
        ASSERT_NE(jet->work->collision, nullptr);
        EXPECT_EQ(jet->work->collision->entries[0].damage, 0x2B);
        EXPECT_EQ(jet->work->collision->entries[0].a, kJetRadius);
        for (int pass = 0; pass < 10; ++pass) jet->exec(jet);
        // The passes are counted in the set-up's wake: ten calls, ten passes.
        EXPECT_EQ(ParticleJetPasses(jet->work), 10);
        DestroyTask(jet);
        ResetCollisionLists();
    }
    Task* sphere = Place(HurtSphereMain, {0.0f, 0.0f, 30.0f}, 0, {-6.0f, 0.0f, 0.0f});
    ASSERT_NE(sphere->work->collision, nullptr);
    EXPECT_EQ(sphere->work->collision->entries[0].a, 6.0f) << "sized by parameter 1 whatever its sign";
    EXPECT_EQ(sphere->work->collision->entries[0].damage, 0x2B);
}

} // namespace

#include "player/collision/check_pass.h"
#include "stages/jackorra/teleport_pot.h"

namespace {

// Makes a body for the player, as the pot notices him by contact. Later fixtures build on this one
// for the same reason.
class JackorraPotTest : public JackorraTest {
protected:
    void SetUp() override {
        JackorraTest::SetUp();
        BindJackorraStageData();
        ResetCollisionLists();
        CollisionEntry body{};
        body.shape = kShapeSphere;
        body.a = 5.0f;
        InitCollision(player_, &body, 1, 0);
    }
    // A pot at `at` asking for `act`, after its set-up pass.
    Task* PlacePot(Vec3 at, float act) {
        Task* pot = CreateTask(kTaskWork, 3, TeleportPotMain);
        pot->work->position = at;
        // The first parameter is the act the pot will ask for, in the numbering of the stage's
        // requests.
        pot->work->scale = {act, 6.0f, 0.0f};
        pot->exec(pot);
        return pot;
    }
    // One frame: the pot runs, then the collision pass sees the player.
    void Frame(Task* pot) {
        // The pot registers its shape first and the checks come after it, so what they find is
        // seen on the next frame. The lists are emptied at the end, or shapes would pile up from
        // frame to frame.
        pot->exec(pot);
        RegisterCollision(player_->work);
        RunCollisionChecks();
        ResetCollisionLists();
    }
    PlayerMotionWork* Motion() { return PlayerMotion(&mw_); }
};

// Two frames pass before he is pulled: one for the contact and one for the pot to see it. He is
// then moved at a fixed speed toward the pot's foot and turned to face it, and his own steering is
// held off.
TEST_F(JackorraPotTest, APlayerInThePotIsPulledInFacingItFromEachSide) {
    const Vec3 pot{100.0f, 0.0f, -50.0f};
    const Vec3 sides[] = {{12.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 12.0f}, {-12.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -12.0f}};
    for (const Vec3& side : sides) {
        SCOPED_TRACE(side.x * 100 + side.z);
        Task* t = PlacePot(pot, 3.0f);
        player_->work->position = {pot.x + side.x, pot.y + 10.0f, pot.z + side.z};
        player_->work->rotation.y = 0;
        Frame(t); // the hit is seen
        ASSERT_EQ(t->work->mode, TeleportPotMode::Idle);
        Frame(t); // hit: pulling
        ASSERT_EQ(t->work->mode, TeleportPotMode::Pulling);
        Frame(t);
        const Vec3 v = Motion()->velocity;
        // Toward the pot's foot at 2, horizontally straight at it.
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), kPotPullSpeed, 1e-4f);
        // The flat part of the velocity multiplied into the way to the pot equals its length times
        // 12, which is true only if it points straight there.
        EXPECT_NEAR(v.x * -side.x + v.z * -side.z, std::sqrt(v.x * v.x + v.z * v.z) * 12.0f, 1e-3f);
        EXPECT_LT(v.y, 0.0f);
        // And he faces it.
        const Vec3 facing = YawOfPlayer(player_->work).Direction();
        EXPECT_GT((facing.x * -side.x + facing.z * -side.z) / 12.0f, 0.999f);
        EXPECT_EQ(pw_.noControlFrames, kPotNoControl);
        DestroyTask(t);
    }
}

// He is spun and lifted for a hundred passes, and the request is made once that many have gone.
// Until then the act must not be asked for, as the stage would change it at once.
TEST_F(JackorraPotTest, AtItsHundredthPassOfTeleportingThePotAsksForItsActAndLetsGoWhenHeIsGone) {
    const float acts[] = {3.0f, 4.0f};
    for (float act : acts) {
        SCOPED_TRACE(act);
        JackorraState.actRequest = JackorraRequest::None;
        Task* t = PlacePot({0.0f, 0.0f, 0.0f}, act);
        player_->work->position = {1.0f, 10.0f, 1.0f};
        // Three frames: contact, pull, and since he stands almost at its centre the pull is over
        // at once.
        Frame(t);
        Frame(t);
        Frame(t); // close enough at once: teleporting
        ASSERT_EQ(t->work->mode, TeleportPotMode::Teleporting);
        EXPECT_EQ(IsTeleportPotActive(), 1);
        int32_t yaw = player_->work->rotation.y;
        for (int pass = 1; pass < kPotRequestAt; ++pass) {
            Frame(t);
            ASSERT_EQ(JackorraState.actRequest, JackorraRequest::None) << pass;
            // Spun about the upright, lifted against his gravity.
            ASSERT_EQ(TurnBetween(PlayerYaw(yaw), YawOfPlayer(player_->work)), TeleportPotSpin(static_cast<uint16_t>(pass)));
            ASSERT_GT(Motion()->force.y, 0.0f);
            // Forces add up until something uses them. It is cleared here so that each pass has to
            // show a lift of its own.
            Motion()->force = {};
            yaw = player_->work->rotation.y;
        }
        Frame(t);
        EXPECT_EQ(JackorraState.actRequest, static_cast<uint32_t>(act));
        // Gone from it, the pot idles and no pot teleports.
        player_->work->position = {200.0f, 10.0f, 0.0f};
        Frame(t);
        Frame(t);
        EXPECT_EQ(t->work->mode, TeleportPotMode::Idle);
        EXPECT_EQ(IsTeleportPotActive(), 0);
        DestroyTask(t);
    }
}

// The spin grows evenly by a fortieth a pass up to the thirtieth and then jumps from three
// quarters to the full 2300. The grey is twice the pass and is stopped at 255, which 128 would
// already pass.
TEST_F(JackorraPotTest, TheSpinEasesInOverThirtyPassesAndTheLightsGreyStopsAtWhite) {
    EXPECT_EQ(TeleportPotSpin(0), 0);
    EXPECT_EQ(TeleportPotSpin(10), 575);  // 2300 x 0.25
    EXPECT_EQ(TeleportPotSpin(30), 1725); // 2300 x 0.75
    EXPECT_EQ(TeleportPotSpin(31), 2300);
    EXPECT_EQ(TeleportPotGrey(0), 0);
    EXPECT_EQ(TeleportPotGrey(100), 200);
    EXPECT_EQ(TeleportPotGrey(127), 254);
    EXPECT_EQ(TeleportPotGrey(128), 255);
    EXPECT_EQ(TeleportPotGrey(400), 255);
}

} // namespace

#include "platform/sound/sound_effects.h"
#include "stages/jackorra/counters.h"

namespace {

// Adds the sound slots to the set-up, so that tests can tell whether a sound was asked for on a
// certain pass.
class JackorraCounterTest : public JackorraTest {
protected:
    void SetUp() override {
        JackorraTest::SetUp();
        BindJackorraStageData();
        ResetCollisionLists();
        ClearSounds();
    }
    // The first parameter is the board's number, by which other code addresses it.
    Task* PlaceBoard(float number, Vec3 at = {0.0f, 0.0f, 0.0f}) {
        Task* t = CreateTask(kTaskWork, 3, CounterDisplayMain);
        t->work->position = at;
        t->work->scale = {number, 0.0f, 0.0f};
        t->exec(t);
        return t;
    }
    static void ClearSounds() {
        // No sound and no time left: a slot in this state does not count as posted.
        for (SoundEffectSlot& s : SoundEffectSlots) s.sound = -1, s.framesLeft = 0;
    }
    // A slot may still hold the number of a sound that has run out, so the time left is looked at
    // as well.
    static bool SoundPosted(int32_t sound) {
        for (const SoundEffectSlot& s : SoundEffectSlots)
            if (s.sound == sound && s.framesLeft != 0) return true;
        return false;
    }
    // Puts the digits together from the thousands down, as they are read. Place 0 is the units.
    static int32_t Shown(const TaskWork* tw) {
        int32_t v = 0;
        for (int place = kCounterDigits - 1; place >= 0; --place) v = v * 10 + CounterDigit(tw, place);
        return v;
    }
};

// A new value unlocks all digits and lets them run, then they stop one after another from the
// thousands down. Values above four digits are taken as 9999.
TEST_F(JackorraCounterTest, ABoardLocksItsFirstDigitAfterAHundredPassesThenOneEverySixtyOneOnTheGold) {
    SetJackorraGoldCount(400);
    Task* board = PlaceBoard(1.0f);
    // Its first pass near a player takes the gold, all digits still locked.
    board->exec(board);
    EXPECT_EQ(CounterTarget(board->work), 400);
    EXPECT_EQ(Shown(board->work), 400);
    ASSERT_EQ(SetCounterDisplay(1, 12345), 1);
    EXPECT_EQ(CounterTarget(board->work), 9999);
    ASSERT_EQ(SetCounterDisplay(1, 1234), 1);
    EXPECT_EQ(CounterLockedDigits(board->work), 0);
    // The first lock comes once 100 passes have gone, each next one once
    // more than 60 have gone since: passes 101, 162, 223 and 284, with 273.
    const int locks[] = {101, 162, 223, 284};
    int pass = 0;
    for (int k = 0; k < kCounterDigits; ++k) {
        for (; pass < locks[k]; ++pass) {
            ASSERT_EQ(CounterLockedDigits(board->work), k) << pass;
            // The sounds are cleared before each pass, so after the loop only the pass that locked
            // the digit can have posted one.
            ClearSounds();
            board->exec(board);
        }
        EXPECT_EQ(CounterLockedDigits(board->work), k + 1);
        EXPECT_TRUE(SoundPosted(kCounterLockSound)) << k;
        // The locked digits, from the thousands down, show 1234.
        for (int place = kCounterDigits - 1 - k; place < kCounterDigits; ++place)
            EXPECT_EQ(CounterDigit(board->work, place), 1234 / (place == 3 ? 1000 : place == 2 ? 100 : place == 1 ? 10 : 1) % 10);
    }
    EXPECT_EQ(Shown(board->work), 1234);
    // After the last lock nothing more changes, and the count of locked digits does not go past
    // four.
    for (int more = 0; more < 200; ++more) board->exec(board);
    EXPECT_EQ(CounterLockedDigits(board->work), kCounterDigits);
    EXPECT_EQ(Shown(board->work), 1234);
}

// Five numbers have a place, and the first board to claim one keeps it. When it is destroyed the
// number is free but nobody takes it over: the second board with that number is not asked.
TEST_F(JackorraCounterTest, OnlyBoardsNumberedNoughtToFourTakeAPlaceAndTheFarBoardStandsStill) {
    EXPECT_EQ(SetCounterDisplay(2, 50), 0); // none yet
    Task* odd = PlaceBoard(7.0f);
    EXPECT_EQ(SetCounterDisplay(7, 50), 0);
    EXPECT_EQ(SetCounterDisplay(-1, 50), 0);
    Task* two = PlaceBoard(2.0f);
    Task* again = PlaceBoard(2.0f);
    EXPECT_EQ(SetCounterDisplay(2, 50), 1);
    EXPECT_EQ(CounterTarget(two->work), 50);
    EXPECT_EQ(CounterLockedDigits(again->work), kCounterDigits); // the first board 2 has the place
    DestroyTask(two);
    EXPECT_EQ(SetCounterDisplay(2, 50), 0);
    DestroyTask(odd);
    DestroyTask(again);
    // Beyond 300 of every player a board does nothing.
    Task* far = PlaceBoard(3.0f, {0.0f, 0.0f, 300.0f});
    ASSERT_EQ(SetCounterDisplay(3, 77), 1);
    for (int pass = 0; pass < 150; ++pass) far->exec(far);
    EXPECT_EQ(CounterLockedDigits(far->work), 0);
    // From 299 away the board runs. The 150 passes before this did not count, so the first digit
    // still needs its full hundred and one more.
    player_->work->position = {0.0f, 0.0f, 1.0f};
    for (int pass = 0; pass < 100; ++pass) far->exec(far);
    EXPECT_EQ(CounterLockedDigits(far->work), 0);
    far->exec(far);
    EXPECT_EQ(CounterLockedDigits(far->work), 1);
}

} // namespace

#include "stages/jackorra/hall_doors.h"

namespace {

// Uses the counters' fixture for its sounds. The doors stand at the origin, so the player's z is
// his distance from them.
class JackorraDoorTest : public JackorraCounterTest {
protected:
    template <int Kind>
    Task* PlaceDoor() {
        Task* t = CreateTask(kTaskWork, 3, HallDoorMain<Kind>);
        t->work->position = {0.0f, 0.0f, 0.0f};
        t->exec(t);
        return t;
    }
    void StandAt(float z) { player_->work->position = {0.0f, 0.0f, z}; }
};

// The three kinds are tested by the same steps with the numbers of their table. The distance for
// opening is smaller than that for shutting, so a player who stands between the two does not make
// the door open and shut by turns.
TEST_F(JackorraDoorTest, EachDoorOpensWithinItsReachAndShutsBeyondItsOtherWithItsLeavesBoxesRidingThem) {
    Task* doors[] = {PlaceDoor<0>(), PlaceDoor<1>(), PlaceDoor<2>()};
    for (int kind = 0; kind < kHallDoorKinds; ++kind) {
        SCOPED_TRACE(kind);
        Task* door = doors[kind];
        const HallDoorKind& k = kHallDoorKindTable[kind];
        const float last = static_cast<float>(k.frames - 1);
        // Just outside its reach it stays shut.
        StandAt(k.opensWithin + 0.5f);
        for (int pass = 0; pass < 10; ++pass) door->exec(door);
        ASSERT_EQ(door->work->mode, HallDoorMode::Closed);
        ClearSounds();
        StandAt(k.opensWithin - 0.5f);
        door->exec(door);
        ASSERT_EQ(door->work->mode, HallDoorMode::Opening);
        EXPECT_TRUE(SoundPosted(kHallDoorSound));
        // Its motion runs at its rate to the last frame, then it stands open.
        const int passes = static_cast<int>(std::ceil(last / k.rate));
        // One pass more than the motion needs, as the last frame has to be reached before the door
        // calls itself open.
        for (int pass = 0; pass <= passes; ++pass) door->exec(door);
        ASSERT_EQ(door->work->mode, HallDoorMode::Open);
        EXPECT_EQ(HallDoorFrame(door->work), last);
        // Open, each leaf's box has slid out along its side by its width.
        for (int leaf = 0; leaf < 2; ++leaf) {
            const Vec3 c = door->work->collision->entries[leaf].centre;
            const Vec3 closed = k.centre[leaf];
            const float moved = std::fabs(c.x - closed.x) + std::fabs(c.z - closed.z);
            // Each leaf slides by its own full width, twice its half size, along whichever of x
            // and z it is set out on.
            EXPECT_NEAR(moved, std::fabs(closed.x) >= std::fabs(closed.z) ? 2.0f * k.half.x : 2.0f * k.half.z, 0.01f);
            EXPECT_GT((c.x - closed.x) * closed.x + (c.z - closed.z) * closed.z, 0.0f); // outward
        }
        // Between its two distances it stays open; beyond the far one it shuts.
        StandAt(k.shutsBeyond - 0.5f);
        for (int pass = 0; pass < 10; ++pass) door->exec(door);
        ASSERT_EQ(door->work->mode, HallDoorMode::Open);
        ClearSounds();
        StandAt(k.shutsBeyond + 0.5f);
        door->exec(door);
        ASSERT_EQ(door->work->mode, HallDoorMode::Closing);
        EXPECT_TRUE(SoundPosted(kHallDoorSound));
        StandAt(500.0f);
        // The same number of passes as for opening: the motion runs backward at the same rate. The
        // boxes must then be back in the doorway, or it would look shut and let him through.
        for (int pass = 0; pass <= passes; ++pass) door->exec(door);
        ASSERT_EQ(door->work->mode, HallDoorMode::Closed);
        for (int leaf = 0; leaf < 2; ++leaf) {
            const Vec3 c = door->work->collision->entries[leaf].centre;
            EXPECT_NEAR(c.x, k.centre[leaf].x, 0.01f);
            EXPECT_NEAR(c.z, k.centre[leaf].z, 0.01f);
        }
    }
}

} // namespace

#include "stages/jackorra/hall_boards.h"

namespace {

// Builds the hall's boards by kind. The three parameters mean different things for the different
// kinds: turns for one, an animation's step for another.
class JackorraBoardTest : public JackorraCounterTest {
protected:
    template <HallBoard Kind>
    Task* PlaceBoardOf(Vec3 parameters) {
        Task* t = CreateTask(kTaskWork, 3, HallBoardMain<Kind>);
        t->work->scale = parameters;
        t->exec(t);
        return t;
    }
};

// The passes are the pitch, cut to a whole, plus two. Anything below zero gives one pass, so -5
// does the same as -1.
TEST_F(JackorraBoardTest, APictureFrameLastsItsPitchPlusTwoPassesAndOnePassBelowNought) {
    const struct {
        float pitch;
        int passes;
    } cases[] = {{0.0f, 2}, {2.0f, 4}, {-1.0f, 1}, {-5.0f, 1}, {2.9f, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        Task* boards[] = {PlaceBoardOf<HallBoard::Slot>({0, 0, c.pitch}), PlaceBoardOf<HallBoard::Neon>({0, 0, c.pitch}),
                          PlaceBoardOf<HallBoard::Plain>({0, 0, c.pitch}),
                          PlaceBoardOf<HallBoard::Animated>({0, 1.0f, c.pitch})};
        for (Task* b : boards) {
            // Frames 1, 2, 3 and back to the model's own 0, each `passes` long.
            for (int frame : {1, 2, 3, 0, 1}) {
                for (int pass = 0; pass < c.passes; ++pass) {
                    // The new frame must not show before its last pass. Checking this in front of
                    // each pass catches a frame that comes too early.
                    ASSERT_NE(BoardFrame(b->work), frame) << pass;
                    b->exec(b);
                }
                ASSERT_EQ(BoardFrame(b->work), frame);
            }
            DestroyTask(b);
        }
    }
}

// The part at the top of a sign starts at an angle of its own and wraps on the eighteenth pass at
// 182 a pass. The parts may turn against each other, here at 1 and -2 degrees.
TEST_F(JackorraBoardTest, TheSignsPartsTurnAWholeDegreeAsOneHundredAndEightyTwoEachItsOwnWay) {
    EXPECT_EQ(BoardTurnStep(1.0f), 182);
    EXPECT_EQ(BoardTurnStep(-1.0f), -182);
    // Top by parameter 1, middle by parameter 2, the top starting at 62351.
    Task* slot = PlaceBoardOf<HallBoard::Slot>({1.0f, -2.0f, 0.0f});
    Task* card = PlaceBoardOf<HallBoard::Card>({3.0f, 0.0f, 0.0f});
    EXPECT_EQ(BoardTopAngle(slot->work), kTopStartAngle);
    for (int pass = 1; pass <= 400; ++pass) {
        slot->exec(slot);
        card->exec(card);
        ASSERT_EQ(BoardTopAngle(slot->work), static_cast<uint16_t>(kTopStartAngle + 182 * pass));
        ASSERT_EQ(BoardMiddleAngle(slot->work), static_cast<uint16_t>(-364 * pass));
        ASSERT_EQ(BoardTopAngle(card->work), static_cast<uint16_t>(kTopStartAngle + 546 * pass));
        // The shapes on the parts turn with them about the upright.
        ASSERT_EQ(slot->work->collision->entries[1].rotation[0], (BoardMiddleAngle(slot->work) + 16384) & 0xFFFF);
        ASSERT_EQ(slot->work->collision->entries[2].rotation[0], BoardTopAngle(slot->work));
        ASSERT_EQ(card->work->collision->entries[1].rotation[0], (BoardTopAngle(card->work) + 16384) & 0xFFFF);
    }
}

// The sign of the parameter is dropped, so -0.5 runs forward at half a frame a pass. The frame
// reads 0 again on the pass that reaches the length of the motion.
TEST_F(JackorraBoardTest, TheLitBoardRunsItsAnimationAtItsParameterWhicheverItsSign) {
    Task* board = PlaceBoardOf<HallBoard::Animated>({0.0f, -0.5f, 0.0f});
    const float frames = static_cast<float>(JackorraBoards.animated->motion->frameCount);
    for (int pass = 1; pass < 2 * static_cast<int>(frames); ++pass) {
        board->exec(board);
        ASSERT_EQ(BoardAnimationFrame(board->work), 0.5f * pass) << pass;
    }
    board->exec(board);
    EXPECT_EQ(BoardAnimationFrame(board->work), 0.0f);
}

} // namespace

#include "platform/kv/matrix_stack.h"
#include "stages/jackorra/lion.h"

namespace {

// The lion goes through its steps by itself once a player is near, so placing it is all the
// fixture adds.
class JackorraLionTest : public JackorraCounterTest {
protected:
    Task* PlaceLion(int32_t yaw = 0) {
        Task* t = CreateTask(kTaskWork, 3, LionMain);
        t->work->position = {0.0f, 0.0f, 0.0f};
        t->work->rotation.y = yaw;
        t->exec(t);
        return t;
    }
};

// The passes are gathered into runs of the same mode and pause, and the runs compared with the
// list. That shows the order as well as the length of each step.
TEST_F(JackorraLionTest, ItRaisesAndSlamsEachPawThenLowersAndRaisesItsHeadWithItsPauses) {
    Task* lion = PlaceLion();
    player_->work->position = {0.0f, 0.0f, 350.0f};
    // He stands on the ground, as a slam would otherwise have nobody to throw.
    player_->work->flags = 1;
    // Runs of (mode, paused) as the passes go.
    struct Run {
        int8_t mode;
        bool paused;
        int passes;
    };
    std::vector<Run> runs;
    for (int pass = 0; pass < 600; ++pass) {
        lion->exec(lion);
        const Run now{lion->work->mode, LionPause(lion->work) != 0, 1};
        // Lengthens the current run while neither the mode nor the pause changes, and starts a new
        // one otherwise.
        if (!runs.empty() && runs.back().mode == now.mode && runs.back().paused == now.paused) ++runs.back().passes;
        else runs.push_back(now);
    }
    // Its first pass with a player in reach starts the left paw's rise; a
    // step's last pass starts its pause, and the pass that ends the pause
    // counts for the next step.
    const Run want[] = {
        {LionMode::LeftRises, false, kLionRise},     {LionMode::LeftSlams, true, kLionPauseAfterRise},
        {LionMode::LeftSlams, false, kLionSlam},     {LionMode::RightRises, true, kLionPauseAfterSlam},
        {LionMode::RightRises, false, kLionRise},    {LionMode::RightSlams, true, kLionPauseAfterRise},
        {LionMode::RightSlams, false, kLionSlam},    {LionMode::HeadLowers, true, kLionPauseAfterSlam},
        {LionMode::HeadLowers, false, kLionHeadDown}, {LionMode::HeadRises, true, kLionPauseAfterHead},
        {LionMode::HeadRises, false, kLionHeadUp},   {LionMode::Rest, true, kLionPauseAfterSlam},
        {LionMode::Rest, false, 1},
    };
    // One run more than the list is needed, for the restart that is checked at the end.
    ASSERT_GE(runs.size(), std::size(want) + 1);
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].mode, want[i].mode);
        EXPECT_EQ(runs[i].paused, want[i].paused);
        EXPECT_EQ(runs[i].passes, want[i].passes);
    }
    // Rest sees the player still in reach and starts again.
    EXPECT_EQ(runs[std::size(want)].mode, LionMode::LeftRises);
}

// The reach ends at 400, and he must not be more than 20 below the lion. At -21 it stays at rest
// though he is only 300 away, and at -19 the first pass starts it.
TEST_F(JackorraLionTest, AtRestItWaitsForAPlayerWithinReachAndUpAtItsLevel) {
    Task* lion = PlaceLion();
    player_->work->position = {0.0f, 0.0f, 401.0f};
    for (int pass = 0; pass < 20; ++pass) lion->exec(lion);
    EXPECT_EQ(lion->work->mode, LionMode::Rest);
    EXPECT_EQ(LionBlockOf(lion->work)->head, kLionHeadHeight);
    player_->work->position = {0.0f, -21.0f, 300.0f}; // in reach, below its level
    for (int pass = 0; pass < 20; ++pass) lion->exec(lion);
    EXPECT_EQ(lion->work->mode, LionMode::Rest);
    player_->work->position = {0.0f, -19.0f, 300.0f};
    lion->exec(lion);
    EXPECT_EQ(lion->work->mode, LionMode::LeftRises);
}

// The push falls off evenly to nothing at 250. At 20 off and 1 below the slam it is (1 - 20.02 /
// 250) x 3, about 2.76. Above the point he is not pushed at all, because the slam did not reach
// him.
TEST_F(JackorraLionTest, ASlamThrowsAPlayerOnAnySideOfItsPointAwayAndUpLessTheFartherHeIs) {
    const Vec3 slam{10.0f, 5.0f, -20.0f};
    const Vec3 sides[] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    for (const Vec3& s : sides) {
        SCOPED_TRACE(s.x * 10 + s.z);
        float last = 1e9f;
        for (float d : {20.0f, 120.0f, 240.0f}) {
            const Vec3 player{slam.x + s.x * d, slam.y - 1.0f, slam.z + s.z * d};
            const Vec3 push = LionSlamPush(slam, player);
            const float along = push.x * s.x + push.z * s.z;
            EXPECT_GT(along, 0.0f);              // away from the point
            EXPECT_GT(push.y, 0.0f);             // and up
            EXPECT_LE(std::sqrt(push.x * push.x + push.y * push.y + push.z * push.z), 3.0f * 1.2f);
            EXPECT_LT(along, last);
            last = along;
            EXPECT_NEAR(along, (1.0f - std::sqrt(d * d + 1.0f) / 250.0f) * 3.0f * d / std::sqrt(d * d + 1.0f), 1e-4f);
        }
        const Vec3 far{slam.x + s.x * 251.0f, slam.y - 1.0f, slam.z + s.z * 251.0f};
        EXPECT_EQ(LionSlamPush(slam, far).x, 0.0f);
        const Vec3 above{slam.x + s.x * 50.0f, slam.y + 1.0f, slam.z + s.z * 50.0f};
        EXPECT_EQ(LionSlamPush(slam, above).y, 0.0f);
    }
}

// The slam's place is worked out in two ways: by the matrix that draws the lion and by the lion's
// own function. The matrix is moved first and then turned, so the point is turned about the lion
// and not about the hall's origin.
TEST_F(JackorraLionTest, EachPawComesDownWhereTheDrawnLionPutsItAtEveryYaw) {
    const Vec3 at{300.0f, -50.0f, 120.0f};
    for (int32_t yaw : {0, 16384, 32768, 49152}) {
        for (int paw = 0; paw < 2; ++paw) {
            SCOPED_TRACE(yaw + paw);
            Matrix m{};
            kvLoadIdentity(&m);
            kvTranslate(&m, at.x, at.y, at.z);
            if (yaw) kvRotateY(&m, yaw);
            Vec3 drawn{};
            kvTransformPoint(&m, &kLionSlamPoint[paw], &drawn);
            const Vec3 slam = LionSlamPoint(at, yaw, paw);
            EXPECT_NEAR(slam.x, drawn.x, 1e-3f);
            EXPECT_NEAR(slam.y, drawn.y, 1e-3f);
            EXPECT_NEAR(slam.z, drawn.z, 1e-3f);
        }
    }
}

} // namespace

#include "objects/common/switches.h"
#include "stages/jackorra/flying_coins.h"
#include "stages/jackorra/ring_hand.h"

namespace {

// Uses the pot's fixture for the player's body, with a frame of its own, since the hand works
// together with a barrier and with flying coins.
class JackorraHandTest : public JackorraPotTest {
protected:
    Task* PlaceHand() {
        Task* t = CreateTask(kTaskWork, 3, RingHandMain);
        t->work->position = {0.0f, 0.0f, 0.0f};
        t->exec(t);
        return t;
    }
    // A frame: the hand, the barrier while it stands, the coins, then the
    // collision pass.
    void Frame(Task* hand) {
        hand->exec(hand);
        // The barrier is looked for anew on each frame, as it ends itself in the course of the
        // test.
        for (Task* b : All(HandBarrierExec)) b->exec(b);
        if (FlyingCoinTask != nullptr) FlyingCoinTask->exec(FlyingCoinTask);
        RegisterCollision(player_->work);
        RunCollisionChecks();
        ResetCollisionLists();
    }
};

// Two reasons to stay still, with different results. Without rings the hand turns its switch off
// again, so it must be pressed once more. At full gold the switch stays as it was, and the rings
// are kept.
TEST_F(JackorraHandTest, ItNeverStartsAtFullGoldOrWithoutRingsWhichAlsoTurnsItsSwitchOff) {
    Task* hand = PlaceHand();
    SetSwitchFlag(kHandSwitch, 1);
    for (int pass = 0; pass < 300; ++pass) Frame(hand);
    EXPECT_EQ(hand->work->mode, RingHandMode::Waiting);
    EXPECT_EQ(GetSwitchFlag(kHandSwitch), 0); // no rings
    AddRings(5);
    SetJackorraGoldCount(kGoldMost);
    SetSwitchFlag(kHandSwitch, 1);
    for (int pass = 0; pass < 300; ++pass) Frame(hand);
    EXPECT_EQ(hand->work->mode, RingHandMode::Waiting);
    EXPECT_EQ(GetSwitchFlag(kHandSwitch), 1);
    EXPECT_EQ(GetRings(), 5);
}

// The hand must first wait out its time before the switch works. It then swings, and if nobody is
// under it by frame 43 it goes back. At 0.3 a pass that is the 144th pass.
TEST_F(JackorraHandTest, AMissAtFrameFortyThreeTakesTheHandBackAndTurnsItsSwitchOff) {
    Task* hand = PlaceHand();
    player_->work->position = {0.0f, 0.0f, 200.0f}; // nowhere near its palm
    AddRings(20);
    for (int pass = 0; pass < kHandWait; ++pass) Frame(hand);
    ASSERT_EQ(hand->work->mode, RingHandMode::Waiting);
    SetSwitchFlag(kHandSwitch, 1);
    Frame(hand);
    ASSERT_EQ(hand->work->mode, RingHandMode::Swinging);
    int passes = 0;
    while (hand->work->mode == RingHandMode::Swinging && passes < 400) {
        Frame(hand);
        ++passes;
    }
    EXPECT_EQ(hand->work->mode, RingHandMode::Retracting);
    EXPECT_EQ(passes, static_cast<int>(std::ceil(kHandCatchUntil / kHandRate)));
    EXPECT_EQ(GetSwitchFlag(kHandSwitch), 0);
    EXPECT_FALSE(RingHandHolding(hand->work));
    // It goes back from 43 at 0.3 a pass and waits again.
    float last = RingHandFrame(hand->work);
    while (hand->work->mode == RingHandMode::Retracting && passes < 800) {
        Frame(hand);
        ++passes;
        if (hand->work->mode == RingHandMode::Retracting) {
            ASSERT_NEAR(RingHandFrame(hand->work), std::max(last - kHandRate, 0.0f), 1e-3f);
            last = RingHandFrame(hand->work);
        }
    }
    EXPECT_EQ(hand->work->mode, RingHandMode::Waiting);
    EXPECT_EQ(GetRings(), 20);
}

// While he is held, each ring that leaves him is added to the gold in the same frame. The barrier
// looks at the gold after the hand has run, so it goes in the very frame that brings the 400.
TEST_F(JackorraHandTest, HeldHisRingsBecomeGoldAndTheBarrierGoesTheFrameTheGoldReachesFourHundred) {
    Task* board = CreateTask(kTaskWork, 3, CounterDisplayMain);
    board->work->scale = {1.0f, 0.0f, 0.0f};
    board->exec(board);
    Task* hand = PlaceHand();
    ASSERT_EQ(All(HandBarrierExec).size(), 1u);
    player_->work->position = {0.0f, 0.0f, 0.0f}; // under its palm
    AddRings(450);
    for (int pass = 0; pass < kHandWait; ++pass) Frame(hand);
    SetSwitchFlag(kHandSwitch, 1);
    Frame(hand);
    ASSERT_EQ(hand->work->mode, RingHandMode::Swinging);
    int held = -1, barrierGone = -1, goldAt400 = -1, coins = 0;
    for (int pass = 0; pass < 700 && hand->work->mode != RingHandMode::Waiting; ++pass) {
        const int32_t before = GetJackorraGoldCount();
        Frame(hand);
        if (held < 0 && RingHandHolding(hand->work)) held = pass;
        // Every ring taken from him is in the gold.
        ASSERT_EQ(GetRings() + GetJackorraGoldCount(), 450) << pass;
        ASSERT_GE(GetJackorraGoldCount(), before);
        if (goldAt400 < 0 && GetJackorraGoldCount() >= kGoldToOpenWall) goldAt400 = pass;
        if (barrierGone < 0 && All(HandBarrierExec).empty()) barrierGone = pass;
        coins = std::max(coins, CountFlyingCoins());
    }
    ASSERT_GE(held, 0);
    // Caught while the fingers close, within frames 30-43.
    EXPECT_GE((held + 1) * kHandRate, kHandCatchFrom);
    EXPECT_LT((held + 1) * kHandRate, kHandCatchUntil);
    EXPECT_EQ(GetRings(), 0);
    EXPECT_EQ(GetJackorraGoldCount(), 450);
    EXPECT_GT(coins, 20); // a ring a pass and 20 at each turn of the shake
    EXPECT_EQ(barrierGone, goldAt400);
    EXPECT_FALSE(RingHandHolding(hand->work));
    EXPECT_EQ(hand->work->mode, RingHandMode::Waiting);
    EXPECT_EQ(CounterTarget(board->work), 450); // board 1 shows the gold
}

} // namespace

#include "stages/jackorra/turning_decor.h"

namespace {

class JackorraTurningDecorTest : public JackorraCounterTest {};

// A start below zero is counted back from the end of the motion's sixteen frames: -3 gives 13. The
// pillar's upper shapes follow its sway and the lower ones are fixed to the ground.
TEST_F(JackorraTurningDecorTest, APillarStartedAtMinusThreeShowsFrameThirteenAndItsTopShapesRideItsSway) {
    Task* pillar = CreateTask(kTaskWork, 3, AnimatedPillarMain);
    pillar->work->scale = {-3.0f, 0.0f, 0.0f};
    pillar->exec(pillar);
    ASSERT_EQ(pillar->exec, AnimatedPillarExec);
    pillar->exec(pillar);
    // Shown at 13, then 0.2 on.
    EXPECT_NEAR(AnimatedPillarFrame(pillar->work), 13.2f, 1e-4f);
    // Over a sway the upper shapes move and the lower ones stay.
    const Vec3 low = pillar->work->collision->entries[0].centre;
    float travel = 0.0f;
    Vec3 high = pillar->work->collision->entries[1].centre;
    for (int pass = 0; pass < 40; ++pass) {
        pillar->exec(pillar);
        const Vec3 now = pillar->work->collision->entries[1].centre;
        // The movement is added up whichever way it goes, as after a whole sway the shape may be
        // back where it began.
        travel += std::fabs(now.x - high.x);
        high = now;
        ASSERT_EQ(pillar->work->collision->entries[0].centre.x, low.x);
        ASSERT_EQ(pillar->work->collision->entries[0].centre.y, low.y);
        ASSERT_GE(AnimatedPillarFrame(pillar->work), 0.0f);
        ASSERT_LT(AnimatedPillarFrame(pillar->work), 16.0f + kPillarStep);
    }
    EXPECT_GT(travel, 1.0f);
}

// The second parameter is in hundreds of units a pass: 2 over ten passes makes 2000. An even first
// parameter turns it the other way, and with a speed of 0 the direction does not matter.
TEST_F(JackorraTurningDecorTest, ADecorationTurnsOneWayForAnOddDirectionTheOtherForAnEvenOneAndItsArmsGoRound) {
    EXPECT_EQ(DecorTurn(1.0f, 2.0f, 10), 2000);
    EXPECT_EQ(DecorTurn(2.0f, 2.0f, 10), static_cast<uint16_t>(-2000));
    EXPECT_EQ(DecorTurn(3.0f, 0.0f, 10), 0);
    Task* arms = CreateTask(kTaskWork, 3, TurningDecorMain<kArmsKind>);
    arms->work->scale = {1.0f, 41.0f, 0.0f}; // 4100 a pass
    arms->exec(arms);
    for (int pass = 0; pass < 5; ++pass) arms->exec(arms);
    const uint16_t turn = DecorTurnAngle(arms->work);
    // The angle shown comes from the passes before this one, so five passes have turned it four
    // times.
    EXPECT_EQ(turn, 4100 * 4);
    // Each arm's centre is its point turned about z by the turn, at its own distance.
    for (int arm = 0; arm < 2; ++arm) {
        const Vec3 c = arms->work->collision->entries[1 + arm].centre;
        const Vec3 p = kArmPoints[arm];
        // Each shape's centre is turned about z with the arm, and the shape itself by the same
        // angle. Its depth does not change.
        EXPECT_NEAR(c.x, p.x * kvCos(turn) - p.y * kvSin(turn), 1e-3f);
        EXPECT_NEAR(c.y, p.x * kvSin(turn) + p.y * kvCos(turn), 1e-3f);
        EXPECT_EQ(c.z, p.z);
        EXPECT_EQ(arms->work->collision->entries[1 + arm].rotation[2], turn);
    }
}

} // namespace

#include "stages/jackorra/light_signs.h"

namespace {

// The signs ask whether any pot is teleporting and know nothing else of it. The lights run for as
// long as it does and are back at 0 on the first pass after.
TEST_F(JackorraPotTest, TheLitSignsRunTheirLightsOnlyWhileAPotSendsAPlayerOff) {
    Task* small = CreateTask(kTaskWork, 3, LightSignMain<0>);
    small->work->position = {300.0f, 0.0f, 0.0f};
    small->work->scale = {0.0f, 3.0f, 0.0f};
    small->exec(small);
    Task* wide = CreateTask(kTaskWork, 3, LightSignMain<1>);
    wide->work->position = {-300.0f, 0.0f, 0.0f};
    wide->work->scale = {0.0f, -5.0f, 0.0f};
    wide->exec(wide);
    Task* pot = PlacePot({0.0f, 0.0f, 0.0f}, 3.0f);
    player_->work->position = {1.0f, 10.0f, 1.0f};
    for (int pass = 0; pass < 2; ++pass) {
        Frame(pot);
        small->exec(small);
        wide->exec(wide);
        ASSERT_EQ(LightSignScroll(small->work), 0);
        ASSERT_EQ(LightSignScroll(wide->work), 0);
    }
    Frame(pot);
    ASSERT_EQ(IsTeleportPotActive(), 1);
    for (int pass = 1; pass <= 60; ++pass) {
        small->exec(small);
        wide->exec(wide);
        // Parameter 2 a pass, in 8 bits.
        ASSERT_EQ(LightSignScroll(small->work), static_cast<int8_t>(3 * pass));
        ASSERT_EQ(LightSignScroll(wide->work), static_cast<int8_t>(-5 * pass));
        Frame(pot);
    }
    // The player gone, the moment no pot teleports the lights stand back.
    player_->work->position = {0.0f, 10.0f, 200.0f};
    Frame(pot);
    Frame(pot);
    ASSERT_EQ(IsTeleportPotActive(), 0);
    small->exec(small);
    wide->exec(wide);
    EXPECT_EQ(LightSignScroll(small->work), 0);
    EXPECT_EQ(LightSignScroll(wide->work), 0);
}

} // namespace

#include "stages/jackorra/shutters.h"

namespace {

// The third parameter is the group. Shutters of the same group move together, wherever they stand.
class JackorraShutterTest : public JackorraCounterTest {
protected:
    Task* PlaceShutter(Vec3 at, float group) {
        Task* t = CreateTask(kTaskWork, 3, HallShutterMain<0>);
        t->work->position = at;
        t->work->scale = {0.0f, 0.0f, group};
        t->exec(t);
        return t;
    }
};

// The door counts the passes since he went through and then closes itself and its group. The other
// two shutters are not run at all, so the change seen on the mate was made by the door.
TEST_F(JackorraShutterTest, GoneThroughItShutsWithItsGroupAfterElevenPassesBouncesAndOpensForAPlayerInFront) {
    Task* door = PlaceShutter({0, 0, 0}, 1.0f);
    Task* mate = PlaceShutter({200.0f, 0, 0}, 1.0f);
    Task* other = PlaceShutter({-200.0f, 0, 0}, 2.0f);
    const ShutterKind& k = JackorraShutters[0];
    // In the passage before it, then through it.
    player_->work->position = {0.0f, 0.0f, 10.0f};
    door->exec(door);
    player_->work->position = {0.0f, 0.0f, -10.0f};
    // The count has to go past its limit, so on the last pass of this loop the door is still open.
    for (int pass = 1; pass <= kShutterCloseAfter; ++pass) {
        door->exec(door);
        ASSERT_EQ(door->work->mode, ShutterMode::Open) << pass;
    }
    door->exec(door);
    ASSERT_EQ(door->work->mode, ShutterMode::Closing);
    EXPECT_EQ(mate->work->mode, ShutterMode::Closing);
    EXPECT_EQ(other->work->mode, ShutterMode::Open);
    // It falls from its open height and bounces back at 0.4 of its speed.
    int bounces = 0;
    for (int pass = 0; pass < 400 && door->work->mode == ShutterMode::Closing; ++pass) {
        const float offset = ShutterOffset(door->work), speed = ShutterSpeed(door->work);
        door->exec(door);
        if (door->work->mode != ShutterMode::Closing) break;
        // The speed is changed first, by the fall and then by drag. If the old speed would have
        // taken the door below its place, it is set down at 0 and the new speed is turned round
        // and made smaller.
        const float fallen = (speed - kShutterFall) * kShutterDrag;
        if (offset + speed < 0.0f) {
            ++bounces;
            EXPECT_EQ(ShutterOffset(door->work), 0.0f);
            EXPECT_NEAR(ShutterSpeed(door->work), fallen * kShutterBounce, 1e-4f);
        } else {
            EXPECT_NEAR(ShutterSpeed(door->work), fallen, 1e-4f);
        }
    }
    EXPECT_GE(bounces, 1);
    ASSERT_EQ(door->work->mode, ShutterMode::Closed);
    EXPECT_EQ(ShutterOffset(door->work), 0.0f);
    EXPECT_EQ(door->work->collision->entries[0].centre.y, k.doorCentre.y);
    // Back in front of it: it opens after more than two passes, a unit a pass.
    player_->work->position = {0.0f, 0.0f, 10.0f};
    for (int pass = 1; pass <= kShutterOpenAfter; ++pass) door->exec(door);
    EXPECT_EQ(door->work->mode, ShutterMode::Closed);
    door->exec(door);
    ASSERT_EQ(door->work->mode, ShutterMode::Opening);
    // It opens by one unit a pass, so the passes needed are its open height.
    for (int pass = 0; pass < static_cast<int>(k.openHeight); ++pass) door->exec(door);
    EXPECT_EQ(door->work->mode, ShutterMode::Open);
    EXPECT_EQ(ShutterOffset(door->work), k.openHeight);
}

// The answer is 1 for having gone through, -1 for standing in the passage and 0 for anything else.
// The mark remembers that he was in front; it is passed by reference and carries over from call to
// call.
TEST_F(JackorraShutterTest, APlayerOnlyGoesThroughFromInFrontAndAHeldOpenShutterStaysOpen) {
    const ShutterKind& k = JackorraShutters[0];
    uint8_t mark = 0;
    EXPECT_EQ(ShutterPassage(k, {0, 0, -10.0f}, mark), 0);  // behind, never in front
    EXPECT_EQ(ShutterPassage(k, {0, 0, 10.0f}, mark), -1);  // in the passage
    EXPECT_EQ(ShutterPassage(k, {0, 0, -10.0f}, mark), 1);  // through it
    EXPECT_EQ(ShutterPassage(k, {0, 0, 60.0f}, mark), 0);   // deep in front: the mark goes
    EXPECT_EQ(ShutterPassage(k, {0, 0, -10.0f}, mark), 0);
    EXPECT_EQ(ShutterPassage(k, {k.doorHalf.x + 1.0f, 0, 10.0f}, mark), 0); // beside it
    // The other kind of shutter with its first parameter set. He goes through just as before, but
    // it does not fall.
    Task* held = CreateTask(kTaskWork, 3, HallShutterMain<1>);
    held->work->scale = {1.0f, 0.0f, 0.0f};
    held->exec(held);
    player_->work->position = {0.0f, 0.0f, 10.0f};
    held->exec(held);
    player_->work->position = {0.0f, 0.0f, -10.0f};
    for (int pass = 0; pass < 50; ++pass) held->exec(held);
    EXPECT_EQ(held->work->mode, ShutterMode::Open);
}

} // namespace

#include "stages/jackorra/gear.h"

namespace {

// Each pass turns the gear by 27 plus 2.707 times its speed, forward for an odd first parameter
// and backward for an even one. The yaw is worked out from the start and the number of passes, so
// cutting to whole units does not add up over time.
TEST_F(JackorraCounterTest, TheGearTurnsByItsBaseAndSpeedAndCarriesARiderRoundOnItAtEverySide) {
    EXPECT_EQ(HallGearYaw(0, 1.0f, 0.0f, 10), 270);
    EXPECT_EQ(HallGearYaw(100, 2.0f, 3.0f, 10), (100 - static_cast<int32_t>((27.0f + 2.707f * 3.0f) * 10)) & 0xFFFF);
    const Vec3 sides[] = {{50, 0, 0}, {0, 0, 50}, {-50, 0, 0}, {0, 0, -50}};
    for (const Vec3& side : sides) {
        SCOPED_TRACE(side.x + side.z * 10);
        Task* gear = CreateTask(kTaskWork | kTaskExtWork, 3, HallGearMain);
        gear->work->position = {10.0f, 0.0f, 20.0f};
        gear->work->rotation.y = 3000;
        gear->work->scale = {1.0f, 40.0f, 0.0f}; // 135.28 a pass
        gear->exec(gear);
        for (int pass = 0; pass < 5; ++pass) gear->exec(gear);
        const int32_t before = gear->work->rotation.y;
        const Vec3 at{gear->work->position.x + side.x, 0.0f, gear->work->position.z + side.z};
        player_->work->position = at;
        // Where he stands on the gear, in its own frame.
        const ObjectYaw was(before);
        // His place is split along the gear's own axes before the turn, and the same two lengths
        // along the axes after it give the place he must be carried to.
        const float lx = side.x * was.XDirection().x + side.z * was.XDirection().z;
        const float lz = side.x * was.ZDirection().x + side.z * was.ZDirection().z;
        gear->exec(gear);
        const int32_t after = gear->work->rotation.y;
        // The first turning pass counts as 0, so the sixth uses 5: 5 x 135.28 makes 676, and the
        // yaw is 3676.
        EXPECT_EQ(after, HallGearYaw(3000, 1.0f, 40.0f, 5)); // its sixth turning pass
        const ObjectYaw now(after);
        const Vec3 want{gear->work->position.x + lx * now.XDirection().x + lz * now.ZDirection().x, 0.0f,
                        gear->work->position.z + lx * now.XDirection().z + lz * now.ZDirection().z};
        const PlayerCarryRecord& carry = gear->extWork->Carry(0);
        EXPECT_NEAR(at.x + carry.displacement.x, want.x, 0.01f);
        EXPECT_NEAR(at.z + carry.displacement.z, want.z, 0.01f);
        DestroyTask(gear);
    }
}

} // namespace

#include "stages/jackorra/lid_arm.h"

namespace {

// The lid follows a switch whose number is its third parameter: on opens it, off shuts it, and it
// goes through a moving state both ways. The arm goes by time alone.
TEST_F(JackorraCounterTest, TheLidOpensWhileItsSwitchIsOnAndTheArmSwingsAfterTwoHundredAndFiftyPasses) {
    Task* lid = CreateTask(kTaskWork, 3, HallLidMain);
    lid->work->scale = {0.0f, 0.0f, 3.0f};
    lid->exec(lid);
    // Its parameters are left as they are made, so its switch number is 0, which is taken for
    // none.
    Task* never = CreateTask(kTaskWork, 3, HallLidMain);
    never->exec(never);
    for (int pass = 0; pass < 20; ++pass) lid->exec(lid);
    EXPECT_EQ(lid->work->mode, LidMode::Shut);
    SetSwitchFlag(3, 1);
    lid->exec(lid);
    never->exec(never);
    ASSERT_EQ(lid->work->mode, LidMode::Opening);
    EXPECT_EQ(never->work->mode, LidMode::Shut); // switch number 0 never opens
    const Vec3 shut = lid->work->collision->entries[0].centre;
    ClearSounds();
    for (int pass = 0; pass < 30 && lid->work->mode == LidMode::Opening; ++pass) lid->exec(lid);
    ASSERT_EQ(lid->work->mode, LidMode::Open);
    EXPECT_TRUE(SoundPosted(kLidSound));
    // One pass in the open state before the shape is read, so that it has been moved to where the
    // lid ended.
    lid->exec(lid);
    const Vec3 open = lid->work->collision->entries[0].centre;
    EXPECT_GT(std::fabs(open.y - shut.y) + std::fabs(open.z - shut.z), 0.1f); // its shape rose with it
    SetSwitchFlag(3, 0);
    lid->exec(lid);
    ASSERT_EQ(lid->work->mode, LidMode::Shutting);
    for (int pass = 0; pass < 30 && lid->work->mode == LidMode::Shutting; ++pass) lid->exec(lid);
    EXPECT_EQ(lid->work->mode, LidMode::Shut);

    Task* arm = CreateTask(kTaskWork, 3, SwingArmMain);
    arm->exec(arm);
    int firstSwing = -1;
    float most = 0.0f;
    for (int pass = 1; pass <= 400; ++pass) {
        arm->exec(arm);
        if (firstSwing < 0 && SwingArmFrame(arm->work) > 0.0f) firstSwing = pass;
        // The highest frame seen. It must come close to the end of the motion without reaching its
        // length, as that is where it starts over.
        most = std::max(most, SwingArmFrame(arm->work));
    }
    EXPECT_EQ(firstSwing, kArmRest + 2); // once more than 250 passes have gone
    EXPECT_LT(most, static_cast<float>(kArmFrames));
    EXPECT_GT(most, static_cast<float>(kArmFrames) - 1.0f);
}

} // namespace

#include "core/action_requests.h"
#include "stages/jackorra/ladder.h"

namespace {

// The ladder offers a path to each of its two faces. The helpers place him on a chosen face at a
// chosen height.
class JackorraLadderTest : public JackorraTest {
protected:
    Task* PlaceLadder(int32_t yaw) {
        Task* t = CreateTask(kTaskWork, 3, HallLadderMain);
        t->work->position = kFoot;
        t->work->rotation.y = yaw;
        t->work->scale = {1.0f, 0.0f, 0.0f};
        t->exec(t);
        return t;
    }
    // A spot on one face of the ladder (side +1: the face its yaw points
    // to), this high above its foot.
    Vec3 OnFace(int32_t yaw, float side, float height) const {
        // The face is found along the ladder's own z axis, so the same call works at each yaw.
        const Vec3 z = ObjectYaw(yaw).ZDirection();
        return {kFoot.x + side * kHallLadderFace * z.x, kFoot.y + height, kFoot.z + side * kHallLadderFace * z.z};
    }
    static constexpr Vec3 kFoot{30.0f, 0.0f, -40.0f};
};

// He is sent onto the path on his own side, starting near his own height. The ladder keeps both
// paths, and he holds a pointer into them, so they must last for as long as he climbs.
TEST_F(JackorraLadderTest, APlayerAtEitherFaceClimbsThePathOnHisFaceFacingTheLadderAtEveryYaw) {
    for (const int32_t yaw : {0, 0x4000, 0x8000, 0xC000}) {
        for (const float side : {1.0f, -1.0f}) {
            SCOPED_TRACE(yaw + static_cast<int32_t>(side));
            Task* ladder = PlaceLadder(yaw);
            player_->work->position = OnFace(yaw, side, 39.0f);
            player_->work->subMode = 0;
            ladder->exec(ladder); // the watcher sets up its box
            ASSERT_NE(player_->work->subMode, kRequestPathFrom);
            ladder->exec(ladder);
            ASSERT_EQ(player_->work->subMode, kRequestPathFrom);
            const HallLadderPaths* paths = HallLadderPathsOf(ladder->work);
            ASSERT_NE(paths, nullptr);
            EXPECT_EQ(player_->work->workPtrB, &paths->data);
            EXPECT_EQ(HallLadderUsesBack(ladder->work), side > 0.0f);
            EXPECT_EQ(HallLadderRiders(ladder->work), 1u);
            // The first point within 8 of him: 6 + 3 (i + 1) above 31, i = 8.
            EXPECT_EQ(pw_.pathStartIndex, 8);
            // Every point of the path he got rises 3 a point up his own face.
            const Vec3 z = ObjectYaw(yaw).ZDirection();
            for (int32_t i = 0; i < kHallLadderPoints; ++i) {
                const PathPoint& p = paths->data.points[i];
                ASSERT_NEAR(p.y, kFoot.y + 6.0f + 3.0f * static_cast<float>(i + 1), 1e-3f) << i;
                ASSERT_NEAR(((p.x - kFoot.x) * z.x + (p.z - kFoot.z) * z.z) * side, kHallLadderFace, 1e-3f) << i;
            }
            // 47 steps of 3 between the first point and the last.
            EXPECT_EQ(paths->data.totalLength, 141.0f);
            // He faces the ladder.
            const Vec3 look = PlayerYaw(player_->work->rotation.y).Direction();
            const float tx = kFoot.x - player_->work->position.x, tz = kFoot.z - player_->work->position.z;
            EXPECT_NEAR((look.x * tx + look.z * tz) / std::sqrt(tx * tx + tz * tz), 1.0f, 1e-3f);
            DestroyTask(ladder);
        }
    }
}

// In the lower area the top of the ladder leads out: he is let go and the request is made. The
// same climb in the hall changes nothing, and he stays on the path as its rider.
TEST_F(JackorraLadderTest, InTheLowerAreaClimbingTo120UpLeadsBackToTheHallAndOnlyThere) {
    for (const int16_t act : {JackorraAct::LowerArea, JackorraAct::Hall}) {
        SCOPED_TRACE(act);
        CurrentAct = act;
        JackorraState.actRequest = JackorraRequest::None;
        Task* ladder = PlaceLadder(0x4000);
        player_->work->position = OnFace(0x4000, -1.0f, 12.0f);
        ladder->exec(ladder);
        ladder->exec(ladder);
        ASSERT_EQ(player_->work->subMode, kRequestPathFrom);
        // The ride holds him on the path as he climbs.
        player_->work->flags |= kPlayerAttached;
        player_->work->position = OnFace(0x4000, -1.0f, kHallLadderExitHeight - 21.0f);
        ladder->exec(ladder);
        EXPECT_EQ(JackorraState.actRequest, JackorraRequest::None);
        player_->work->position = OnFace(0x4000, -1.0f, kHallLadderExitHeight - 3.0f);
        ladder->exec(ladder);
        if (act == JackorraAct::LowerArea) {
            EXPECT_EQ(JackorraState.actRequest, JackorraRequest::LeaveLowerArea);
            EXPECT_EQ(player_->work->subMode, kHallLadderLeaveAction);
            EXPECT_EQ(ladder->work->mode, HallLadderMode::Exited);
            EXPECT_EQ(HallLadderRiders(ladder->work), 0u);
        } else {
            EXPECT_EQ(JackorraState.actRequest, JackorraRequest::None);
            EXPECT_EQ(player_->work->subMode, kRequestPathFrom);
            EXPECT_EQ(HallLadderRiders(ladder->work), 1u);
        }
        // Cleared before the ladder is destroyed, as a ladder that goes would otherwise let its
        // rider go and write his action.
        player_->work->flags &= static_cast<uint16_t>(~kPlayerAttached);
        DestroyTask(ladder);
    }
}

// He counts as a rider for as long as his action is the path's. Once it is not, the ladder lets go
// of him and waits before it takes him again, or he would be caught at once on the way down.
TEST_F(JackorraLadderTest, LettingGoRearmsAfterSixtyPassesAndARiderLetsGoWhenTheLadderGoes) {
    Task* ladder = PlaceLadder(0);
    player_->work->position = OnFace(0, 1.0f, 30.0f);
    ladder->exec(ladder);
    ladder->exec(ladder);
    ASSERT_EQ(HallLadderRiders(ladder->work), 1u);
    // Off the path: he is let go, and taken again only after 60 passes.
    player_->work->subMode = 0;
    ladder->exec(ladder);
    ASSERT_EQ(HallLadderRiders(ladder->work), 0u);
    for (int pass = 1; pass < kHallLadderRearm; ++pass) {
        ladder->exec(ladder);
        ASSERT_EQ(player_->work->subMode, 0) << pass;
    }
    ladder->exec(ladder);
    ASSERT_EQ(player_->work->subMode, kRequestPathFrom);
    player_->work->flags |= kPlayerAttached;
    // The end of the ladder must release him, since the path he follows goes with it.
    DestroyTask(ladder);
    EXPECT_EQ(player_->work->subMode, kHallLadderLeaveAction);
    player_->work->flags &= static_cast<uint16_t>(~kPlayerAttached);
}

} // namespace

#include "characters/brakklod/brakklod_local.h"
#include "stages/jackorra/tubes.h"

namespace {

// The tube carries a climber round with it, which takes the extended work as well for the riders
// who only stand on it.
class JackorraTubeTest : public JackorraTest {
protected:
    Task* PlaceTube() {
        Task* t = CreateTask(kTaskWork | kTaskExtWork, 3, HallTubeMain<1>);
        t->work->position = kAxis;
        t->work->rotation.y = 1000;
        t->work->scale = {1.0f, 6.0f, 0.0f}; // 27 + 2.707 x 6 a pass, the odd way
        t->exec(t);
        return t;
    }
    // Both records of the character are set, and his action is entered as climbing. The tube looks
    // for that action and not just for who he is.
    void Climbing() {
        CurrentCharacter = Character::Brakklod;
        player_->work->objectWord = Character::Brakklod << 8;
        brakklod::Enter(player_->work, brakklod::kClimb);
    }
    // His yaw round the axis less the tube's: where on the tube he is.
    int16_t PlaceOnTube(const Task* tube) const {
        // The difference of two angles, cut to 16 bits with its sign, so it stays small across the
        // wrap and shows how far he has slipped on the tube.
        const Vec3 p = Player();
        const int32_t round = Heading::FromDirection(p.x - kAxis.x, p.z - kAxis.z).Units();
        return static_cast<int16_t>(static_cast<uint16_t>(round - tube->work->rotation.y));
    }
    static constexpr Vec3 kAxis{-50.0f, 0.0f, 25.0f};
};

// Caught anywhere from 19 to 21.5 off the axis he is brought to 20 and kept there, at the height
// he climbs at. 27 + 2.707 x 6 is 43.2, so the tube turns by 43 units a pass.
TEST_F(JackorraTubeTest, BrakklodClimbingItFromAnySideIsCarriedRoundWithItAtHisOwnHeight) {
    Climbing();
    const int32_t turn = static_cast<int32_t>(27.0f + 2.707f * 6.0f);
    const Vec3 sides[] = {{21.0f, 0, 0}, {0, 0, 19.0f}, {-20.5f, 0, 0}, {0, 0, -21.5f}};
    for (const Vec3& side : sides) {
        SCOPED_TRACE(side.x + side.z * 10);
        Task* tube = PlaceTube();
        player_->work->position = {kAxis.x + side.x, 40.0f, kAxis.z + side.z};
        tube->exec(tube);
        ASSERT_TRUE(tube->work->flags & kTubeCarrying);
        // The carry starts pointing at him.
        const Vec3 out = ObjectYaw(HallTubeCarryAngle(tube->work)).ZDirection();
        const float len = std::sqrt(side.x * side.x + side.z * side.z);
        EXPECT_NEAR(out.x, side.x / len, 1e-3f);
        EXPECT_NEAR(out.z, side.z / len, 1e-3f);
        const int16_t place = PlaceOnTube(tube);
        for (int pass = 0; pass < 20; ++pass) {
            const int32_t yaw = tube->work->rotation.y;
            tube->exec(tube);
            ASSERT_EQ(tube->work->rotation.y, (yaw + turn) & 0xFFFF);
            // He keeps his place on it, 20 from its axis, at his height.
            const Vec3 p = Player();
            EXPECT_NEAR(std::hypot(p.x - kAxis.x, p.z - kAxis.z), kTubeCarryRadius, 1e-3f);
            EXPECT_EQ(p.y, 40.0f);
            // A few units are allowed, as his place is turned into an angle and back on each pass.
            EXPECT_NEAR(PlaceOnTube(tube), place, 3) << pass;
        }
        DestroyTask(tube);
    }
}

// He is taken only near the ring the carry runs on. Right at the axis, where there would be no
// direction to start from, and at 16.5 and 23.5 he is left where he is.
TEST_F(JackorraTubeTest, OnlyAClimberNearTheCarryRingIsTakenAndOthersRideItsTurn) {
    Climbing();
    Task* tube = PlaceTube();
    for (const float d : {0.05f, 16.5f, 23.5f}) {
        player_->work->position = {kAxis.x + d, 0.0f, kAxis.z};
        tube->exec(tube);
        EXPECT_FALSE(tube->work->flags & kTubeCarrying) << d;
        EXPECT_EQ(Player().x, kAxis.x + d);
    }
    player_->work->position = {kAxis.x + 20.0f, 0.0f, kAxis.z};
    tube->exec(tube);
    ASSERT_TRUE(tube->work->flags & kTubeCarrying);
    // He lets go: the carry ends and a player on it is turned by the ride record.
    brakklod::Enter(player_->work, brakklod::kStand);
    const int32_t yaw = tube->work->rotation.y;
    tube->exec(tube);
    // Once he stands, the carry ends, and the tube's turn reaches him as an ordinary rider. The
    // tube itself goes on turning without a break.
    EXPECT_FALSE(tube->work->flags & kTubeCarrying);
    EXPECT_EQ(tube->extWork->Carry(0).rotationStep[1], -static_cast<int32_t>(27.0f + 2.707f * 6.0f));
    EXPECT_EQ(tube->work->rotation.y, (yaw + static_cast<int32_t>(27.0f + 2.707f * 6.0f)) & 0xFFFF);
    DestroyTask(tube);
}

} // namespace

#include "core/input/game_input.h"
#include "stages/jackorra/mud.h"
#include "stages/jackorra/shower.h"

namespace {

// Jumps are given through the pad, which is a global, so it is let go again after each test.
class JackorraShowerTest : public JackorraCounterTest {
protected:
    void TearDown() override {
        PlayerPads[0].held = 0;
        JackorraCounterTest::TearDown();
    }
    Task* PlaceShower() {
        Task* t = CreateTask(kTaskWork, 3, HallShowerMain);
        t->work->position = kSpot;
        t->exec(t);
        return t;
    }
    static constexpr Vec3 kSpot{12.0f, 5.0f, -30.0f};
};

// He must stand under it for 70 passes before the water comes on. At 3.5 from its middle he is
// under it and at 4.2 he is not, and the time spent outside does not count.
TEST_F(JackorraShowerTest, StandingUnderItFromAnySideHoldsHimUnderTheWaterWhichWashesTheMudDown) {
    const Vec3 sides[] = {{3.5f, 0, 0}, {0, 0, 3.5f}, {-3.5f, 0, 0}, {0, 0, -3.5f}};
    for (const Vec3& side : sides) {
        SCOPED_TRACE(side.x + side.z * 10);
        Task* shower = PlaceShower();
        SetMudLevel(1.0f);
        // Just beyond its reach nothing happens.
        player_->work->position = {kSpot.x + side.x * 1.2f, kSpot.y, kSpot.z + side.z * 1.2f};
        player_->work->subMode = 0;
        for (int pass = 0; pass < 100; ++pass) shower->exec(shower);
        EXPECT_EQ(shower->work->mode, ShowerMode::Off);
        EXPECT_EQ(ShowerCloseness(shower->work), 0);
        player_->work->position = {kSpot.x + side.x, kSpot.y, kSpot.z + side.z};
        ClearSounds();
        shower->exec(shower);
        EXPECT_TRUE(SoundPosted(kShowerStartSound));
        // The first pass was run on its own to catch the starting sound. Together these make up
        // the waiting time, and the next pass turns the shower on.
        for (int pass = 2; pass <= kShowerStepIn; ++pass) shower->exec(shower);
        ASSERT_EQ(shower->work->mode, ShowerMode::Off); // 70 passes under it
        EXPECT_EQ(player_->work->subMode, 0);
        shower->exec(shower);
        ASSERT_EQ(shower->work->mode, ShowerMode::Showering);
        EXPECT_EQ(player_->work->subMode, kShowerAction);
        // 0.002 of mud a pass while he showers.
        for (int pass = 1; pass <= 100; ++pass) {
            shower->exec(shower);
            ASSERT_NEAR(GetMudLevel(), 1.0f - 0.002f * static_cast<float>(pass), 1e-4f) << pass;
        }
        // At 0.002 a pass a full level lasts 500 passes, so the mud is gone as the shower ends.
        for (int pass = 101; pass < kShowerLength; ++pass) shower->exec(shower);
        EXPECT_EQ(shower->work->mode, ShowerMode::Showering);
        shower->exec(shower);
        EXPECT_EQ(shower->work->mode, ShowerMode::Used);
        EXPECT_EQ(player_->work->subMode, kShowerLeaveAction);
        EXPECT_NEAR(GetMudLevel(), 0.0f, 1e-4f);
        // Under it still, it waits; stepped out and back, it starts over.
        player_->work->subMode = 0;
        for (int pass = 0; pass < 100; ++pass) shower->exec(shower);
        EXPECT_EQ(player_->work->subMode, 0);
        // A used shower starts again only after he has been away from it. Without this he would be
        // held again and again while he stands there.
        player_->work->position = {kSpot.x + 20.0f, kSpot.y, kSpot.z};
        shower->exec(shower);
        EXPECT_EQ(shower->work->mode, ShowerMode::Off);
        DestroyTask(shower);
    }
}

// A jump is tried on the first pass, in the middle and shortly before the end. It ends the shower
// on the same pass and gives him the jump action, not the one for a shower that has run out.
TEST_F(JackorraShowerTest, AJumpEndsTheShowerAtOnceAndAPlayerStillUnderItLeavesWhenItGoes) {
    for (const int jumpAt : {1, 250, 499}) {
        SCOPED_TRACE(jumpAt);
        Task* shower = PlaceShower();
        player_->work->position = kSpot;
        for (int pass = 0; pass <= kShowerStepIn; ++pass) shower->exec(shower);
        ASSERT_EQ(shower->work->mode, ShowerMode::Showering);
        for (int pass = 1; pass < jumpAt; ++pass) shower->exec(shower);
        ASSERT_EQ(shower->work->mode, ShowerMode::Showering);
        PlayerPads[0].held = ButtonRoleMasks[ButtonRole::Jump];
        shower->exec(shower);
        PlayerPads[0].held = 0;
        EXPECT_EQ(shower->work->mode, ShowerMode::Used);
        EXPECT_EQ(player_->work->subMode, kShowerJumpOutAction);
        DestroyTask(shower);
    }
    Task* shower = PlaceShower();
    for (int pass = 0; pass <= kShowerStepIn + 5; ++pass) shower->exec(shower);
    ASSERT_EQ(shower->work->mode, ShowerMode::Showering);
    player_->work->subMode = 0;
    // Destroyed while he is still held, the shower has to let him go itself. His action is cleared
    // before, so what is read can only come from that.
    DestroyTask(shower);
    EXPECT_EQ(player_->work->subMode, kShowerLeaveAction);
}

} // namespace

#include "stages/jackorra/shower_drops.h"

namespace {

// The drops are looked after by a task of their own, which is made with the first drop and
// outlives the shower. It is destroyed here so that no drops are left for the next test.
class JackorraShowerDropTest : public JackorraShowerTest {
protected:
    void TearDown() override {
        if (ShowerDropTask != nullptr) DestroyTask(ShowerDropTask);
        JackorraShowerTest::TearDown();
    }
    // One drop alone, at `at` moving at `v`, with the floor at `floor`.
    static ShowerDrop* Drop(Vec3 at, Vec3 v, float floor) {
        // A new drop is put at the head of the list, so the head is the one just made.
        EXPECT_EQ(CreateShowerDrop(at, v, 0.0f, floor), 1);
        return ShowerDropList;
    }
};

// Showering, two drops a pass fall from under its head, (0.125, 22.5, -6.55)
// from it turned by its yaw, each at 1.3 downward within its cone, and land
// on the shower's floor; the mud goes on washing down as before.
TEST_F(JackorraShowerDropTest, ShoweringThrowsTwoDropsAPassDownFromUnderItsHead) {
    // The drops are made by the shower and moved by their controller. The controller is not run
    // here, so they are still where they were thrown and their number only grows.
    for (const int32_t yaw : {0, 0x4000, 0x8000, 0xC000}) {
        SCOPED_TRACE(yaw);
        Task* shower = PlaceShower();
        shower->work->rotation.y = yaw;
        player_->work->position = kSpot;
        for (int pass = 0; pass <= kShowerStepIn; ++pass) shower->exec(shower);
        ASSERT_EQ(shower->work->mode, ShowerMode::Showering);
        EXPECT_EQ(CountShowerDrops(), 0) << "no water before he is under it";
        shower->exec(shower);
        ASSERT_EQ(CountShowerDrops(), 2);
        const float a = static_cast<float>(yaw) * 6.2831853f / 65536.0f;
        // The head's offset is turned with ordinary sines and cosines, as a check that does not
        // rest on the game's own turning. At a yaw of 0 it is simply 0.125 and -6.55.
        const Vec3 head{kSpot.x + 0.125f * std::cos(a) - 6.55f * std::sin(a), kSpot.y + 22.5f,
                        kSpot.z - 0.125f * std::sin(a) - 6.55f * std::cos(a)};
        for (const ShowerDrop* d = ShowerDropList; d != nullptr; d = d->next) {
            EXPECT_NEAR(d->position.x, head.x, 1e-3f);
            EXPECT_NEAR(d->position.y, head.y, 1e-3f);
            EXPECT_NEAR(d->position.z, head.z, 1e-3f);
            const Vec3& v = d->velocity;
            EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.3f, 0.1f);
            EXPECT_LT(v.y, -1.1f) << "thrown down its cone";
            EXPECT_EQ(d->floor, kSpot.y);
            EXPECT_EQ(d->life, kShowerDropLife);
        }
        shower->exec(shower);
        EXPECT_EQ(CountShowerDrops(), 4);
        // The shower goes first and the drops remain; they end with their controller.
        DestroyTask(shower);
        DestroyTask(ShowerDropTask);
        EXPECT_EQ(ShowerDropList, nullptr) << "the controller frees what is left";
        EXPECT_EQ(ShowerDropTask, nullptr);
    }
}

// A pass of a drop: drag 0.93 and a fall of 0.02; a fast fall onto its
// floor bounces back at 0.7; a drop at rest below its floor is removed on
// its first pass; one that meets player 0's head (0.6 of his body radius
// below the top of his height, straight above him) bounces at 0.5.
TEST_F(JackorraShowerDropTest, DropsFallBounceOffTheFloorAndHisHeadAndDie) {
    // From -0.5 the speed becomes -0.485 and the drop moves by this new speed, to 49.515. Velocity
    // is changed first here, unlike the break-up's pieces, which move first.
    ShowerDrop* air = Drop({0, 50, 0}, {1, -0.5f, 0}, 0.0f);
    StepShowerDrop(air);
    EXPECT_FLOAT_EQ(air->velocity.x, 0.93f);
    EXPECT_FLOAT_EQ(air->velocity.y, -0.5f * 0.93f - 0.02f);
    EXPECT_FLOAT_EQ(air->position.y, 50.0f - 0.5f * 0.93f - 0.02f);

    ShowerDrop* floor = Drop({0, 10.5f, 0}, {0, -2, 0}, 10.0f);
    StepShowerDrop(floor);
    const float down = -2.0f * 0.93f - 0.02f;
    EXPECT_FLOAT_EQ(floor->velocity.y, -0.7f * down);
    // The floor's bounce turns the speed of -1.88 into 1.316, and the drop moves up by it from the
    // floor and not from where it was.
    EXPECT_FLOAT_EQ(floor->position.y, 10.0f - 0.7f * down);

    PlayerWork pw{};
    pw.physics[PhysParam::BodyRadius] = 4.0f;
    pw.physics[PhysParam::BodyHeight] = 10.0f;
    // The slot is pointed at a block of this function that holds just the body's size. It is
    // emptied again below, before the block is gone.
    PlayerWorks[0] = &pw;
    player_->work->position = {100, 0, 100};
    // The head's centre is at 10 - 2.4; the drop lies 1 above it, inside its 2.4.
    ShowerDrop* head = Drop({100, 8.6f, 100}, {0, -1, 0}, 0.0f);
    StepShowerDrop(head);
    // His head is a ball of 0.6 x 4 = 2.4 with its centre at 7.6. The drop at 8.6 is inside it,
    // and its speed of 0.95 downward becomes half of that upward.
    EXPECT_FLOAT_EQ(head->velocity.y, 0.5f * (0.93f + 0.02f));
    // Beside him it falls on.
    ShowerDrop* beside = Drop({106, 8.6f, 100}, {0, -1, 0}, 0.0f);
    StepShowerDrop(beside);
    EXPECT_FLOAT_EQ(beside->velocity.y, -0.95f);
    PlayerWorks[0] = nullptr;

    // The controller's pass: a drop at rest below its floor is gone at once.
    DestroyTask(ShowerDropTask);
    Drop({0, 4, 0}, {0, 0, 0}, 5.0f);
    Drop({0, 40, 0}, {0, 0, 0}, -1000.0f);
    ShowerDropTask->exec(ShowerDropTask); // its set-up pass
    ASSERT_EQ(CountShowerDrops(), 2);
    ShowerDropTask->exec(ShowerDropTask);
    ASSERT_EQ(CountShowerDrops(), 1);
    EXPECT_EQ(ShowerDropList->floor, -1000.0f);
    // The other lives its 150 passes, and the controller ends with it.
    for (int pass = 1; pass <= kShowerDropLife; ++pass) {
        ASSERT_NE(ShowerDropTask, nullptr) << pass;
        // The controller outlasts its last drop by one pass: it finds the list empty on the next
        // and then ends, which clears the global that points to it.
        ShowerDropTask->exec(ShowerDropTask);
    }
    EXPECT_EQ(CountShowerDrops(), 0);
    ShowerDropTask->exec(ShowerDropTask);
    EXPECT_EQ(ShowerDropTask, nullptr);
}

} // namespace
