// The hammer game: level 0's control, the game's rules and records, the
// scoreboard's pages and the castle's rewards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/flow/save/save_file.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/settings.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "frontend/screens/result.h"
#include "objects/set_manager.h"
#include "platform/kv/controller_ports.h"
#include "platform/sound/music.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/hammer/hammer.h"
#include "stage_object_fixture.h"

namespace {

// The same button starts a game from the idle board and confirms the choice at the end.
constexpr uint32_t kStartButton = 0x04;

// Drives the machine by calling its exec directly, one call for one frame, with a pad owned by the
// fixture in place of the real controller. Ryn stands 30 from the machine, within its reach of
// 45.5, so a press starts the game unless a test moves or changes the player.
class HammerTest : public StageObjectTest {
protected:
    void SetUp() override {
        // The base set-up comes first, because it makes the player whose position is written at
        // the end of this function.
        StageObjectTest::SetUp();
        CurrentLevel = Level::HammerGame;
        SetCurrentCharacterOnly(Character::Ryn);
        Settings.clipLevel = 0;
        HammerHighScore = kHammerDefaultHighScore;
        HammerFieldHighScore = kHammerDefaultHighScore;
        HammerEndRequest = 0;
        ResetResultCounters();
        SaveBuffer = NewSaveRecord();
        std::memset(&pad_, 0, sizeof pad_);
        savedPort_ = GamePortPointers[0];
        // Port 0 now reads pad_, so a test presses a button by writing a field. The old pointer is
        // kept because pad_ dies with the fixture and the port must not go on pointing at it.
        GamePortPointers[0] = &pad_;
        PlayerInputFlags[0] = 1;
        player_->work->position = {0.0f, 0.0f, -30.0f};
    }
    void TearDown() override {
        GamePortPointers[0] = savedPort_;
        StageObjectTest::TearDown();
        // Cleared last, so that the next test cannot find the record of a machine that no longer
        // exists.
        HammerGameRecord = nullptr;
    }

    // The first call of main happens here, so the machine comes back already set up, with its game
    // record made and its idle board shown. The character must be chosen before this, since the
    // target parts depend on it.
    Task* NewMachine(TaskFunc main = MinigameMoguraMain) {
        Task* t = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, main);
        t->exec(t);
        return t;
    }
    HammerGame* Game(Task* machine) { return HammerGameOf(machine); }
    // The button counts as newly pressed for exactly one frame, then is released, so later frames
    // do not see it again.
    void Press(Task* machine, uint32_t buttons) {
        pad_.pressed = buttons;
        machine->exec(machine);
        pad_.pressed = 0;
    }
    // From the idle board to play: the button, then the start delay.
    void StartPlay(Task* machine) {
        // A failed ASSERT in this helper returns from the helper only, and the calling test
        // carries on. The eleven steps below are the delay between the start page and play.
        Press(machine, kStartButton);
        ASSERT_EQ(machine->work->mode, HammerMachineMode::Ready);
        for (int i = 0; i < 11; ++i) machine->exec(machine);
        ASSERT_EQ(machine->work->mode, HammerMachineMode::Playing);
    }
    // Runs until target i reaches the state, at most n frames.
    bool RunUntil(Task* machine, int i, int32_t state, int n = 3000) {
        // The state is tested before each step, so a target already in it costs no frame. The test
        // after the loop covers the result of the last step.
        for (int f = 0; f < n; ++f) {
            if (Game(machine)->targets[i].state == state) return true;
            machine->exec(machine);
        }
        return Game(machine)->targets[i].state == state;
    }
    // The player's hammer strikes target i: the check pass marks its hit part.
    void Strike(Task* machine, int i) {
        // Stands in for the collision pass by setting the damage flag itself, then lets the
        // machine react in the same step. The target must have a hit part, which it has only when
        // the machine was made for Ryn.
        Game(machine)->targets[i].hitPart->work->flags |= kWorkDamaged;
        machine->exec(machine);
    }

    PadState pad_{};
    PadState* savedPort_ = nullptr;
};

TEST_F(HammerTest, LevelTaskSetsUpTheActAndStartsTheMusicOnTheEleventhFrame) {
    Task* level = CreateTask(kTaskWork, 1, HammerMinigameLevelTask);
    // Set-up is spread over two calls: the first only marks it as due, the second does it and
    // moves on to running.
    level->exec(level);
    EXPECT_EQ(level->work->mode, HammerLevelMode::SetUpDue);
    level->exec(level);
    EXPECT_EQ(level->work->mode, HammerLevelMode::Running);
    EXPECT_EQ(GetLives(), 4);
    // The view of level 0: fog 151 to 1086, the stage seen to 1200 and the
    // sky to 2200.
    EXPECT_FLOAT_EQ(CurrentStageFog.nearZ, 151.0f);
    EXPECT_FLOAT_EQ(CurrentStageFog.farZ, 1086.0f);
    EXPECT_EQ(CurrentStageFog.color, 0xFFC8C873u);
    EXPECT_FLOAT_EQ(FogEmulationRangeA[1], -1200.0f);
    EXPECT_FLOAT_EQ(FogEmulationRangeB[1], -2200.0f);

    Task* starter = nullptr;
    for (Task* t = TaskListHeads[0]; t != nullptr; t = t->next)
        if (t->exec == HammerMusicStarter) starter = t;
    ASSERT_NE(starter, nullptr);
    // A value that is not a track, so the first request shows up as a change. It must hold for ten
    // calls and give way on the eleventh.
    RequestedTrack = -1;
    for (int frame = 1; frame <= 10; ++frame) {
        starter->exec(starter);
        ASSERT_EQ(RequestedTrack, -1) << "frame " << frame;
    }
    starter->exec(starter);
    EXPECT_EQ(RequestedTrack, kHammerMusic);

    // A new act runs the set-up again.
    CurrentAct = 1;
    // The change of act is noticed in one call, and two more pass through the due step to running
    // again, as at the start. The spare byte then equals the new act.
    level->exec(level);
    EXPECT_EQ(level->work->mode, HammerLevelMode::ActChanged);
    level->exec(level);
    level->exec(level);
    EXPECT_EQ(level->work->mode, HammerLevelMode::Running);
    EXPECT_EQ(level->work->spareByteA, 1);
}

TEST_F(HammerTest, EveryClipLevelSeesTheSameView) {
    Settings.clipLevel = 0;
    ApplyHammerViewSettings();
    const StageFog fog0 = CurrentStageFog;
    const float clip0[2] = {FogEmulationRangeA[0], FogEmulationRangeA[1]};
    Settings.clipLevel = 2;
    // Wiping the fog and the stage range between the two runs means that matching values must have
    // been written again at clip level 2, and are not left over from level 0.
    CurrentStageFog = {};
    FogEmulationRangeA[0] = FogEmulationRangeA[1] = 0.0f;
    ApplyHammerViewSettings();
    EXPECT_EQ(std::memcmp(&fog0, &CurrentStageFog, sizeof fog0), 0);
    EXPECT_EQ(clip0[0], FogEmulationRangeA[0]);
    EXPECT_EQ(clip0[1], FogEmulationRangeA[1]);
}

// Ryn's machine gives each target two collision parts; a machine that goes
// takes them along, whichever form it is.
TEST_F(HammerTest, ARetiredMachineTakesItsTargetPartsAlong) {
    // A target part is a task in list 2 that runs NullFunction. Other tasks there may do the same,
    // so the test compares with the count taken before the machine was made.
    auto parts = [] {
        int n = 0;
        for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next) n += t->exec == static_cast<TaskFunc>(NullFunction) ? 1 : 0;
        return n;
    };
    for (TaskFunc main : {MinigameMoguraMain, MinigameMoguraFieldMain}) {
        const int before = parts();
        Task* machine = NewMachine(main);
        ASSERT_NE(Game(machine), nullptr);
        EXPECT_EQ(parts(), before + 2 * kHammerTargets);
        FreeTask(machine);
        // The parts are separate tasks, so a few passes of the task system are allowed for them to
        // go after the machine has been freed.
        for (int i = 0; i < 3; ++i) RunAllTasks();
        EXPECT_EQ(parts(), before);
    }
}

TEST_F(HammerTest, OnlyRynStartsTheGame) {
    // Set before the machine is made, because that is when the hit parts are created or left out.
    // Without them the targets cannot be struck, and the start button has no effect either.
    SetCurrentCharacterOnly(Character::Zibex);
    Task* machine = NewMachine();
    EXPECT_EQ(machine->work->mode, HammerMachineMode::Waiting);
    for (const HammerTarget& t : Game(machine)->targets) EXPECT_EQ(t.hitPart, nullptr);
    Press(machine, kStartButton);
    EXPECT_EQ(machine->work->mode, HammerMachineMode::Waiting);
    EXPECT_EQ(HammerBoardPageFor(Game(machine), machine->work->mode), HammerBoardPage::Idle);
}

TEST_F(HammerTest, RynStartsOnlyBesideTheMachine) {
    // The reach is 45.5 from the machine at the origin. A distance of 50 is outside it, so the
    // press is ignored, while 45 is inside and the same press starts the game with its full time.
    player_->work->position = {0.0f, 0.0f, -50.0f}; // 3 + 42.5 is the reach
    Task* machine = NewMachine();
    Press(machine, kStartButton);
    EXPECT_EQ(machine->work->mode, HammerMachineMode::Waiting);
    player_->work->position = {0.0f, 0.0f, -45.0f};
    Press(machine, kStartButton);
    EXPECT_EQ(machine->work->mode, HammerMachineMode::Ready);
    EXPECT_EQ(Game(machine)->gameTime, kHammerGameTime);
}

TEST_F(HammerTest, ScriptedGameScoresByKindAndEachPopUpOnce) {
    Task* machine = NewMachine();
    StartPlay(machine);
    EXPECT_EQ(HammerResultCounters[0].points, 500);
    EXPECT_EQ(HammerResultCounters[1].points, 100);
    EXPECT_EQ(HammerResultCounters[2].points, -200);
    HammerGame* g = Game(machine);

    // The player strikes every target that stands up; the score follows
    // from the kinds struck.
    int32_t expected = 0;
    // Counts the strikes by kind, to be compared at the end with the counters that the result
    // screen uses.
    int hits[3] = {};
    int strikes = 0;
    for (int frame = 0; frame < 1500; ++frame) {
        int up = -1;
        for (int i = 0; i < kHammerTargets && up < 0; ++i)
            if (g->targets[i].state == HammerTargetState::Up && g->targets[i].points != 0) up = i;
        if (up < 0) {
            machine->exec(machine);
            continue;
        }
        // Read before the strike, since the target may be given a new kind once it has been hit.
        const int8_t kind = g->targets[up].kind;
        // The floor of zero applies after every strike and not to the final sum. From 100, a
        // penalty gives 0 and a following 500 makes 500, where a plain sum would give 400.
        expected = std::max(expected + (kind == 0 ? 500 : kind == 1 ? 100 : -200), 0);
        ++hits[kind];
        ++strikes;
        Strike(machine, up);
        ASSERT_EQ(g->targets[up].state, HammerTargetState::Struck) << up;
        ASSERT_EQ(g->score, expected) << up;
        // The same pop-up struck again scores nothing.
        Strike(machine, up);
        ASSERT_EQ(g->score, expected) << up;
    }
    // These guard against a run in which hardly anything came up, where the score checks above
    // would pass without having tested much.
    EXPECT_GE(strikes, kHammerTargets);
    EXPECT_GT(hits[0], 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(HammerResultCounters[k].hits, hits[k]) << k;
}

TEST_F(HammerTest, PenaltyNeverTakesTheScoreBelowZeroAndFlashesTheBoard) {
    Task* machine = NewMachine();
    StartPlay(machine);
    HammerGame* g = Game(machine);
    g->score = 100;
    // Target 3 is set up by hand as a standing penalty, so the test does not depend on the random
    // choice of kinds. 100 - 200 would be -100, which the game holds at 0.
    HammerTarget& t = g->targets[3];
    t.state = HammerTargetState::Up;
    t.kind = 2;
    t.points = -200;
    t.timer = 50;
    LogicPassesLeft = 1; // an undrawn pass: the board below is the next drawn one
    Strike(machine, 3);
    LogicPassesLeft = 0;
    EXPECT_EQ(g->score, 0);
    EXPECT_EQ(g->penaltyFlash, 2);
    EXPECT_EQ(HammerResultCounters[2].hits, 1);

    // The panel turns red on the next board, then back to the play colour.
    g->lastPage = HammerBoardPage::Play;
    std::memcpy(g->panelColor, "\x10\x10\x00\xFF", 4);
    DrawHammerBoard(machine);
    EXPECT_EQ(g->panelColor[0], 0xC0);
    EXPECT_EQ(g->panelColor[1], 0xFF);
    // The flash count of 2 covers two drawn boards: the first shows the penalty colour, the second
    // restores the play colour and leaves the count at 0.
    DrawHammerBoard(machine);
    EXPECT_EQ(g->panelColor[0], 0x10);
    EXPECT_EQ(g->panelColor[1], 0x10);
    EXPECT_EQ(g->panelColor[3], 0xFF);
    EXPECT_EQ(g->penaltyFlash, 0);
}

TEST_F(HammerTest, TargetStruckWhileSinkingStillBreaksAndScores) {
    Task* machine = NewMachine();
    StartPlay(machine);
    HammerGame* g = Game(machine);
    ASSERT_TRUE(RunUntil(machine, 5, HammerTargetState::Sinking));
    // The points are taken before the strike, because striking may change them. They may be
    // negative, so the expected score below has the same floor of zero as the game.
    const int32_t points = g->targets[5].points;
    const int32_t before = g->score;
    Strike(machine, 5);
    EXPECT_EQ(g->targets[5].state, HammerTargetState::Struck);
    EXPECT_EQ(g->score, std::max(before + points, 0));
    // It breaks past its hit motion and comes round again.
    ASSERT_TRUE(RunUntil(machine, 5, HammerTargetState::Hidden, 200));
}

TEST_F(HammerTest, UntouchedGameEndsInGameOverAndTheResultScreen) {
    Task* machine = NewMachine();
    StartPlay(machine);
    HammerGame* g = Game(machine);
    int frames = 0;
    // The limit of 3000 only keeps a game that fails to end from hanging the test; the real length
    // is checked below.
    while (machine->work->mode == HammerMachineMode::Playing && frames < 3000) {
        machine->exec(machine);
        ++frames;
    }
    // 2000 frames and 100 past the end, less one per re-arm (a target
    // re-arms at most once in 60 frames).
    EXPECT_LE(frames, 2102);
    // Going from 2000 down to -101 takes 2101 steps and one more ends play, which gives the 2102
    // above. In that time a target can re-arm at most 2101 / 60 + 1 = 36 times, and each re-arm
    // may save one frame.
    EXPECT_GE(frames, 2102 - kHammerTargets * (2101 / 60 + 1));
    EXPECT_EQ(machine->work->mode, HammerMachineMode::Results);
    EXPECT_EQ(g->score, 0);

    machine->exec(machine);
    EXPECT_EQ(g->resultPage, HammerResultPage::GameOver);
    EXPECT_EQ(HammerBoardPageFor(g, machine->work->mode), HammerBoardPage::GameOver);
    // The page stays up for its full time, then a few steps pass through the remaining results
    // that have nothing to show. The loop stops as soon as the machine leaves the results.
    for (int i = 0; i < kHammerPageTime; ++i) machine->exec(machine);
    for (int i = 0; i < 4 && machine->work->mode == HammerMachineMode::Results; ++i) machine->exec(machine);
    EXPECT_EQ(machine->work->mode, HammerMachineMode::End);
    EXPECT_EQ(HammerHighScore, kHammerDefaultHighScore);

    // The end: the result screen's task, then the choice once it has finished.
    machine->exec(machine);
    int resultTasks = 0;
    for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next)
        if (t->exec == ResultTaskExec) ++resultTasks;
    EXPECT_EQ(resultTasks, 1);
    // The result task exists but is not run by this test, so the machine waits until the end
    // request is made by hand, as if the screen had finished.
    machine->exec(machine);
    EXPECT_EQ(g->endStep, HammerEndStepId::WaitResult);
    HammerMinigameRequestEnd();
    machine->exec(machine);
    EXPECT_EQ(g->endStep, HammerEndStepId::Settle);
    // The player's input is taken away when the settling starts, yet the machine still reads the
    // pad for the choice that follows.
    EXPECT_EQ(PlayerInputFlags[0], 0);
    for (int i = 0; i < kHammerEndSettleFrames; ++i) machine->exec(machine);
    EXPECT_EQ(g->endStep, HammerEndStepId::Choose);
    Press(machine, 0x80);
    Press(machine, 0x80);
    EXPECT_EQ(g->endChoice, 1);
    // Cleared just before the confirming press, so the value 1 checked below must come from that
    // press.
    LevelChangeKind = 0;
    Press(machine, 0x04);
    EXPECT_EQ(g->endStep, HammerEndStepId::Black);
    EXPECT_EQ(LevelChangeKind, 1);
}

TEST_F(HammerTest, HighScoreBeatenShowsItsBannerAndEntersTheRecords) {
    Task* machine = NewMachine();
    StartPlay(machine);
    HammerGame* g = Game(machine);
    g->score = 12000;
    // Play runs on for 100 frames past zero, so -101 makes the next step end the game without
    // playing through it.
    g->gameTime = -101;
    machine->exec(machine);
    ASSERT_EQ(machine->work->mode, HammerMachineMode::Results);
    // Step 0 shows no "GAME OVER" (12000 is above 2000), steps 1 and 2 nothing.
    for (int step = 0; step < 3; ++step) {
        machine->exec(machine);
        EXPECT_EQ(g->resultPage, kHammerNoPage) << step;
    }
    // The fourth result step compares the score with the best so far, stores 12000 as the new one
    // and gives its page the full display time.
    machine->exec(machine);
    EXPECT_EQ(g->resultPage, HammerResultPage::HighScore);
    EXPECT_EQ(HammerHighScore, 12000);
    EXPECT_EQ(g->timer, kHammerPageTime);

    ResultPoints = 0;
    // The new score goes in at the top of 2000, 1500, 1000 and pushes the last entry out. With
    // false as the argument, the score is added to the result points too.
    UpdateHammerRecords(false);
    EXPECT_EQ(GetHammerRecord(0), 12000);
    EXPECT_EQ(GetHammerRecord(1), 2000);
    EXPECT_EQ(GetHammerRecord(2), 1500);
    EXPECT_EQ(ResultPoints, 12000u);
}

TEST_F(HammerTest, RecordsKeepTheBestThreeInOrder) {
    struct Case {
        int32_t score;
        int32_t table[3];
    };
    // New-file table 2000, 1500, 1000; a tie does not move an entry down.
    const Case cases[] = {
        {2500, {2500, 2000, 1500}}, {2000, {2000, 2000, 1500}}, {1200, {2000, 1500, 1200}},
        {1000, {2000, 1500, 1000}}, {0, {2000, 1500, 1000}},
    };
    Task* machine = NewMachine(MinigameMoguraFieldMain);
    for (const Case& c : cases) {
        // Each case starts from the new-file table, otherwise the scores of earlier cases would
        // still be in it.
        SaveBuffer = NewSaveRecord();
        Game(machine)->score = c.score;
        ResultPoints = 0;
        UpdateHammerRecords(true);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(GetHammerRecord(i), c.table[i]) << c.score << " " << i;
        EXPECT_EQ(ResultPoints, 0u) << "the castle adds no result points";
    }
}

TEST_F(HammerTest, EveryPageChangeBlanksTheTextForThirtyFrames) {
    Task* machine = NewMachine(); // the idle board shown once
    HammerGame* g = Game(machine);
    EXPECT_EQ(g->lastPage, HammerBoardPage::Idle);
    EXPECT_EQ(g->pageBlank, kHammerPageBlankFrames);
    // The counter runs down one a frame; the same page keeps it running.
    for (int i = 0; i < 10; ++i) machine->exec(machine);
    EXPECT_EQ(g->pageBlank, kHammerPageBlankFrames - 10);
    Press(machine, kStartButton);
    EXPECT_EQ(g->lastPage, HammerBoardPage::Start);
    EXPECT_EQ(g->pageBlank, kHammerPageBlankFrames);
    // The page turns to play on the last of these steps, so the blanking counter has just been set
    // and is still at its full value.
    for (int i = 0; i < 11; ++i) machine->exec(machine);
    EXPECT_EQ(g->lastPage, HammerBoardPage::Play);
    EXPECT_EQ(g->pageBlank, kHammerPageBlankFrames);
    // The counter stops at 0 and stays there for as long as the page does not change.
    for (int i = 0; i < kHammerPageBlankFrames; ++i) machine->exec(machine);
    EXPECT_EQ(g->pageBlank, 0);
    // An undrawn pass leaves the board as it was.
    LogicPassesLeft = 1;
    // The step below ends play and changes the machine's mode, but while a logic pass is left the
    // board is not drawn, so its last page and counter stay as they are.
    g->gameTime = -101;
    machine->exec(machine);
    LogicPassesLeft = 0;
    EXPECT_EQ(g->lastPage, HammerBoardPage::Play);
    EXPECT_EQ(g->pageBlank, 0);
}

TEST_F(HammerTest, MachineGoneLeavesNoRecordBehind) {
    Task* machine = NewMachine();
    ASSERT_EQ(HammerGameRecord, Game(machine));
    // HammerGameRecord points at the record that belongs to the machine, so it has to become null
    // with the machine. The update below then finds no game and leaves the table at its new-file
    // values.
    DestroyTask(machine);
    EXPECT_EQ(HammerGameRecord, nullptr);
    // The records have no game to read: nothing changes.
    UpdateHammerRecords(false);
    EXPECT_EQ(GetHammerRecord(0), 2000);
}

TEST_F(HammerTest, BoardPagesFollowTheMachineAndItsResultPage) {
    // The page follows from the mode and the result page alone, so an empty record is enough and
    // no machine is needed.
    HammerGame g{};
    struct Case {
        int8_t mode;
        uint8_t resultPage;
        uint8_t page;
    };
    // The result page counts only while the mode is Results. In the End mode the board is blank
    // even though a game over page is still set.
    const Case cases[] = {
        {HammerMachineMode::Waiting, kHammerNoPage, HammerBoardPage::Idle},
        {HammerMachineMode::Ready, kHammerNoPage, HammerBoardPage::Start},
        {HammerMachineMode::Playing, kHammerNoPage, HammerBoardPage::Play},
        {HammerMachineMode::Results, HammerResultPage::GameOver, HammerBoardPage::GameOver},
        {HammerMachineMode::Results, HammerResultPage::Congratulations, HammerBoardPage::Congratulations},
        {HammerMachineMode::Results, HammerResultPage::Reward, HammerBoardPage::Reward},
        {HammerMachineMode::Results, HammerResultPage::HighScore, HammerBoardPage::HighScore},
        {HammerMachineMode::Results, kHammerNoPage, HammerBoardPage::Blank},
        {HammerMachineMode::End, HammerResultPage::GameOver, HammerBoardPage::Blank},
    };
    for (const Case& c : cases) {
        g.resultPage = c.resultPage;
        EXPECT_EQ(HammerBoardPageFor(&g, c.mode), c.page) << int{c.mode} << " " << int{c.resultPage};
    }
}

// The castle: a score judged at the end of play and the step that gives the reward.
class HammerFieldTest : public HammerTest {
protected:
    void SetUp() override {
        HammerTest::SetUp();
        // Follows the base set-up, which has just chosen the hammer game's own level.
        CurrentLevel = Level::SkarnholdIn;
        // The rewards depend on these flags and the tests set some of them, so each test starts
        // with them cleared.
        for (int f : {kHammerSecondRewardOpenFlag, kHammerFeatherFlag, kHammerLongHammerFlag, kHammerCongratulatedFlag})
            ClearEventFlag(f);
        std::memset(&work_, 0, sizeof work_);
        // Upgrades are written through this pointer, so a test can read the bits it earned
        // straight from work_.
        PlayerWorks[0] = &work_;
    }
    // A game that ended with the score; runs its result steps to the wait.
    void PlayTo(int32_t score) {
        Task* machine = NewMachine(MinigameMoguraFieldMain);
        StartPlay(machine);
        HammerGame* g = Game(machine);
        // Forces the score and the remaining time, so that the next step goes straight to the
        // results whatever the targets have done.
        g->score = score;
        g->gameTime = -101;
        machine->exec(machine);
        ASSERT_EQ(machine->work->mode, HammerMachineMode::Results);
        for (int f = 0; f < 2000 && machine->work->mode == HammerMachineMode::Results; ++f) {
            // The reward page is one of several that come and go, so it is looked for before every
            // step. The mark is not reset here, so a test that plays twice must check it between
            // the two games.
            if (g->resultPage == HammerResultPage::Reward) sawReward_ = true;
            machine->exec(machine);
        }
        EXPECT_EQ(machine->work->mode, HammerMachineMode::Waiting);
    }
    PlayerWork work_{};
    bool sawReward_ = false;
};

TEST_F(HammerFieldTest, TheCastleInteriorsListPlacesTheMachineInItsFieldForm) {
    const ObjectList* list = ObjectListTable[Level::SkarnholdIn * kActCount];
    ASSERT_NE(list, nullptr);
    const ObjectListEntry* row = nullptr;
    // Rows may have no name, so that is tested before the comparison.
    for (uint32_t k = 0; k < list->count; ++k)
        if (list->entries[k].name != nullptr && std::strcmp(list->entries[k].name, "Minigame Mogura") == 0)
            row = &list->entries[k];
    ASSERT_NE(row, nullptr) << "a set file of the castle can place the machine";
    EXPECT_EQ(row->createFlags, 15);
    EXPECT_EQ(row->taskLevel, 3);
    EXPECT_NE(row->spawnFlags & kSpawnNoRangeTest, 0) << "it stands however far the player goes";
    // The six acts share one list by pointer, so a row changed for one act changes for the others
    // too.
    for (int act = 1; act < 6; ++act) EXPECT_EQ(ObjectListTable[Level::SkarnholdIn * kActCount + act], list) << act;
    // Spawned from the row it is the field's machine: its own record, freed
    // by the field's end, which gives the player's input back.
    Task* machine = CreateTask(row->createFlags, row->taskLevel, row->main);
    machine->exec(machine);
    EXPECT_EQ(machine->destructor, HammerFieldEnd);
    ASSERT_NE(Game(machine), nullptr);
    StartPlay(machine);
    EXPECT_NE(Game(machine)->targets[0].hitPart, nullptr) << "Ryn plays it: the targets have their parts";
}

TEST_F(HammerFieldTest, FirstGoodScoreEarnsTheWarriorFeather) {
    PlayTo(2500);
    EXPECT_TRUE(sawReward_);
    EXPECT_TRUE(GetEventFlag(kHammerFeatherFlag));
    EXPECT_TRUE(GetEventFlag(kHammerCongratulatedFlag));
    EXPECT_FALSE(GetEventFlag(kHammerLongHammerFlag));
    // The feather is bit 0x0100 of the upgrades. The clear is counted below for Ryn under the
    // hammer game's level, although the game was played in the castle.
    EXPECT_EQ(work_.upgradeBits & 0x0100, 0x0100);
    EXPECT_EQ(PlayerInputFlags[0], 1) << "input given back after the reward";
    EXPECT_EQ(HammerFieldHighScore, 2500);
    EXPECT_EQ(StageClearCounts[Character::Ryn][Level::HammerGame] > 0, true);
}

TEST_F(HammerFieldTest, LongHammerWaitsForThreeThousandOnceItsFlagIsOpen) {
    // With the feather already owned and the second reward open, 2500 is no longer enough. A score
    // of exactly 3000 is, and it sets bit 0x0080.
    SetEventFlag(kHammerSecondRewardOpenFlag);
    SetEventFlag(kHammerFeatherFlag);
    PlayTo(2500);
    EXPECT_FALSE(sawReward_);
    EXPECT_FALSE(GetEventFlag(kHammerLongHammerFlag));
    EXPECT_EQ(work_.upgradeBits, 0);
    PlayTo(3000);
    EXPECT_TRUE(sawReward_);
    EXPECT_TRUE(GetEventFlag(kHammerLongHammerFlag));
    EXPECT_EQ(work_.upgradeBits & 0x0080, 0x0080);
}

TEST_F(HammerFieldTest, LowScoreEarnsNothing) {
    // 1900 stays under the score for the first reward, so neither the flags nor the upgrade bits
    // may change.
    PlayTo(1900);
    EXPECT_FALSE(sawReward_);
    EXPECT_FALSE(GetEventFlag(kHammerFeatherFlag));
    EXPECT_FALSE(GetEventFlag(kHammerCongratulatedFlag));
    EXPECT_EQ(work_.upgradeBits, 0);
}

} // namespace
