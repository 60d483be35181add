// The stage mission box: which mission a character is given, and how the
// box opens, holds and fades with the passes per frame. Also the switches
// placed for a mission in mission play.
#include <gtest/gtest.h>

#include "core/flow/game_mode.h"
#include "core/flow/main_loop.h"
#include "core/ids.h"
#include "core/message/fonts.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menus.h"
#include "frontend/missions/mission_set.h"
#include "frontend/missions/missions.h"
#include "objects/common/mission_box.h"
#include "objects/common/switches.h"
#include "object_fixture.h"
#include "player/collision/collision_info.h"
#include "player/player_effects.h"

namespace {

using objtest::ObjectTest;

// The rows pin an order of precedence. Emblem 0 rules out a mission whatever else is earned,
// emblem 1 counts before emblem 2, and the last choice is for none earned: character 7 gets 17
// with emblems 1 and 2, 16 with emblem 2 alone and 15 with none. Some levels have a mission of
// their own while others share one, so character 0 with none earned gets 21 on level 1 but 0 on
// levels 3, 11 and 14.
TEST(StageMissionNumber, FollowsTheCharacterLevelAndEmblemsEarned) {
    constexpr uint32_t none = 0, e0 = kEmblemBit0, e1 = kEmblemBit1, e2 = kEmblemBit2;
    const struct {
        int32_t character, level;
        uint32_t earned;
        // With the flag set, character 0 with nothing earned falls back to mission 0: level 1
        // gives 0 instead of 21, level 10 gives 0 instead of 24.
        uint8_t missVoice;
        int32_t mission;
    } cases[] = {
        // Emblem 0 earned: no box, whoever plays.
        {0, 1, e0 | e1 | e2, 0, -1}, {2, 4, e0, 0, -1}, {7, 3, e0 | e2, 0, -1},
        // Torvy.
        {2, 4, e1, 0, 30}, {2, 2, e1 | e2, 0, 5}, {2, 4, e2, 0, 29}, {2, 6, e2, 0, 4},
        {2, 2, none, 0, 25}, {2, 4, none, 0, 28}, {2, 8, none, 0, 27}, {2, 9, none, 0, 26}, {2, 6, none, 0, 3},
        // Brakklod.
        {3, 6, e1, 0, 48}, {3, 4, e1, 0, 8}, {3, 6, e2, 0, 7}, {3, 6, none, 0, 6},
        // Ryn.
        {5, 10, e1, 0, 50}, {5, 12, e1, 0, 49}, {5, 3, e1, 0, 11}, {5, 3, e2, 0, 10}, {5, 12, none, 0, 9},
        //
        {6, 1, e1, 0, 36}, {6, 5, e1, 0, 39}, {6, 10, e1, 0, 33}, {6, 12, e1, 0, 42}, {6, 2, e1, 0, 14},
        {6, 1, e2, 0, 35}, {6, 5, e2, 0, 38}, {6, 10, e2, 0, 32}, {6, 12, e2, 0, 41}, {6, 2, e2, 0, 13},
        {6, 1, none, 0, 34}, {6, 5, none, 0, 37}, {6, 10, none, 0, 31}, {6, 12, none, 0, 40}, {6, 2, none, 0, 12},
        // Gub.
        {7, 1, e1 | e2, 0, 17}, {7, 8, e2, 0, 16}, {7, 12, none, 0, 15},
        // Zibex and the rest.
        {0, 1, e1, 0, 43}, {0, 4, e1, 0, 44}, {0, 6, e1, 0, 47}, {0, 9, e1, 0, 47}, {0, 7, e1, 0, 46},
        {0, 10, e1, 0, 46}, {0, 8, e1, 0, 45}, {0, 2, e1, 0, 2}, {0, 2, e2, 0, 1}, {1, 5, e2, 0, 1},
        {0, 1, none, 0, 21}, {0, 2, none, 0, 18}, {0, 5, none, 0, 22}, {0, 7, none, 0, 23}, {0, 8, none, 0, 20},
        {0, 9, none, 0, 19}, {0, 10, none, 0, 24}, {0, 3, none, 0, 0}, {0, 11, none, 0, 0}, {0, 14, none, 0, 0},
        {0, 1, none, 1, 0}, {0, 10, none, 1, 0},
    };
    for (const auto& c : cases) {
        // The flag is a global that the function reads beside its arguments, so each row sets it
        // before the call.
        MissVoiceFlag = c.missVoice;
        EXPECT_EQ(StageMissionNumber(c.character, c.level, c.earned), c.mission)
            << "character " << c.character << " level " << c.level << " emblems " << c.earned
            << " flag " << int{c.missVoice};
    }
    // The last rows leave the flag at 1, which would change the mission seen by later tests.
    MissVoiceFlag = 0;
}

TEST(StageMissionNumber, EveryMissionHasAPictureInBothLanguageSets) {
    for (int32_t m = 0; m < kStageMissionCount; ++m) {
        // Building a std::string needs a non-null name, so every mission below the count must have
        // one. Language 0 gives the bare name; 1 and 3 both give it with the suffix.
        const std::string first = MissionPictureName(m, 0);
        const std::string other = MissionPictureName(m, 3);
        EXPECT_EQ(other, first + "_e") << m;
        EXPECT_EQ(std::string(MissionPictureName(m, 1)), other) << m;
    }
    // Both ends of the range give null. -1 is also what StageMissionNumber returns for no box, so
    // that result names no picture.
    EXPECT_EQ(MissionPictureName(-1, 0), nullptr);
    EXPECT_EQ(MissionPictureName(kStageMissionCount, 1), nullptr);
}

class MissionBoxTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        HudHidden = 0;
        LogicPassesLeft = 1; // the animation is tested, not the drawing
        FrameSkipMultiplier = 1;
    }
    // The box code can write FrameSkipMultiplier itself, and the tests change these globals
    // freely, so they go back to their resting values for the next test.
    void TearDown() override {
        LogicPassesLeft = 0;
        FrameSkipMultiplier = 1;
        HudHidden = 0;
        ObjectTest::TearDown();
    }
    // Makes the box directly, without ShowStageMission, so the animation needs neither a mission
    // nor its picture.
    Task* Box(uint16_t hold) {
        Task* t = CreateTask(kTaskWork, 6, DrawMissionBox);
        // The hold is counted in logic passes, not in runs: 120 lasts 120 runs at one pass per
        // frame but 60 runs at two.
        t->work->spareWord = hold;
        return t;
    }
    // Runs the box until its mode leaves `mode` and returns the runs taken.
    static int RunsIn(Task* t, int8_t mode) {
        int runs = 0;
        // The run that changes the mode is counted too. A box that has faded out swaps its exec
        // for DestroyTask, which ends the count for the last mode, and the limit of 1000 keeps a
        // box that is stuck from hanging the test.
        while (t->work->mode == mode && t->exec == DrawMissionBox && runs < 1000) {
            DrawMissionBox(t);
            ++runs;
        }
        return runs;
    }
};

TEST_F(MissionBoxTest, OpensHoldsAndFadesInRunsScaledByThePassesPerFrame) {
    const struct {
        int32_t k;
        int widen, heighten, hold, fade;
    } cases[] = {{1, 20, 20, 120, 41}, {2, 10, 10, 60, 20}, {6, 4, 4, 20, 7}}; // 40 steps of 0.025 leave a sliver
    for (const auto& c : cases) {
        FrameSkipMultiplier = c.k;
        Task* t = Box(120);
        // The first run only sets the box up and enters the widening mode. It does not widen yet,
        // so it stays outside the counts below.
        DrawMissionBox(t);
        ASSERT_EQ(t->work->mode, kBoxWidening);
        // The z scale carries the fade: 1 from the set-up on, and 0 once the box has gone.
        EXPECT_FLOAT_EQ(t->work->scale.z, 1.0f);
        EXPECT_EQ(RunsIn(t, kBoxWidening), c.widen) << c.k;
        EXPECT_FLOAT_EQ(t->work->scale.x, 1.0f);
        EXPECT_EQ(RunsIn(t, kBoxHeightening), c.heighten) << c.k;
        EXPECT_FLOAT_EQ(t->work->scale.y, 1.0f);
        EXPECT_EQ(RunsIn(t, kBoxHolding), c.hold) << c.k;
        EXPECT_EQ(RunsIn(t, kBoxFading), c.fade) << c.k;
        EXPECT_EQ(t->exec, DestroyTask) << c.k; // faded out: the box frees itself
        EXPECT_FLOAT_EQ(t->work->scale.z, 0.0f);
        // The box is run by hand here, so the DestroyTask left in its exec has not been called.
        // The task is freed before the next case makes another.
        DestroyTask(t);
    }
}

// The limit is written back to the global on the first run. The four widening runs show that the
// lowered value is used, since 9 passes would add 0.45 a run and finish in three.
TEST_F(MissionBoxTest, MoreThanSixPassesAFrameAreLoweredToSix) {
    FrameSkipMultiplier = 9;
    Task* t = Box(72 * 6);
    DrawMissionBox(t);
    EXPECT_EQ(FrameSkipMultiplier, 6);
    EXPECT_EQ(RunsIn(t, kBoxWidening), 4);
    EXPECT_EQ(RunsIn(t, kBoxHeightening), 4);
    EXPECT_EQ(RunsIn(t, kBoxHolding), 72); // the again-box's hold lasts 72 runs
}

TEST_F(MissionBoxTest, NothingMovesWhileTheHudIsHidden) {
    Task* t = Box(120);
    DrawMissionBox(t);
    HudHidden = 0xFF;
    // At one pass per frame, 50 visible runs would take the box through its 20 of widening and 20
    // of heightening into the hold, so an unmoved box shows that hidden runs do not count.
    for (int i = 0; i < 50; ++i) DrawMissionBox(t);
    EXPECT_EQ(t->work->mode, kBoxWidening);
    EXPECT_FLOAT_EQ(t->work->scale.x, 0.0f);
    HudHidden = 0;
    DrawMissionBox(t);
    // The box goes on from where it stopped, with a single step of 0.05 and no catching up.
    EXPECT_FLOAT_EQ(t->work->scale.x, 0.05f);
}

TEST_F(MissionBoxTest, NoBoxOutsideTheActionStagesOrWhereTheCharacterHasNone) {
    const struct {
        uint16_t character;
        int16_t level;
    } cases[] = {{0, 0}, {0, 15}, {0, 26}, {2, 1}, {2, 5}};
    for (const auto& c : cases) {
        CurrentCharacter = c.character;
        CurrentLevel = c.level;
        EXPECT_EQ(ShowStageMission(), nullptr) << c.character << " " << c.level;
    }
    // The loop ends on character 2, so both values are set again to ask the second entry point
    // about a level already refused above.
    CurrentCharacter = 0;
    CurrentLevel = 26;
    EXPECT_EQ(ShowStageMissionAgain(), nullptr);
}

// Level 8 replayed from the sub-game trial has no mission; replayed as a
// stage, or in a story, it has.
TEST_F(MissionBoxTest, NoBoxAtLevelEightInTheSubGameTrial) {
    // The fixture does not restore the game mode, so the test keeps the old one and puts it back.
    const GameModeId mode = GameMode;
    CurrentCharacter = 0;
    CurrentLevel = Level::Glacimor;
    struct Case {
        GameModeId mode;
        uint8_t trialKind;
        bool box;
    };
    // Only trial mode together with the sub-game kind suppresses the box. The last case leaves
    // that kind set in a story stage, to show that it is ignored outside trial mode.
    for (const Case& c : {Case{GameModeId::Trial, TrialKind::SubGames, false},
                          Case{GameModeId::Trial, TrialKind::Stages, true},
                          Case{GameModeId::StoryStage, TrialKind::SubGames, true}}) {
        GameMode = c.mode;
        ModeSelectState.trialKind = c.trialKind;
        Task* box = ShowStageMission();
        EXPECT_EQ(box != nullptr, c.box) << static_cast<int>(c.mode) << " " << int{c.trialKind};
        if (box != nullptr) DestroyTask(box);
    }
    ModeSelectState.trialKind = 0;
    GameMode = mode;
}

TEST_F(MissionBoxTest, TheStageStartBoxAndTheHudsAgainBoxTakeTheStagesMissionPicture) {
    CurrentCharacter = 0;
    CurrentLevel = 3; // Zibex's mission 0 there; its picture is not on this machine
    TextLanguage = 1;
    Task* first = ShowStageMission();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->exec, MissionBoxExec);
    EXPECT_EQ(first->destructor, ReleaseMissionBoxTexlist);
    EXPECT_EQ(first->work->spareWord, kMissionBoxHoldPasses);
    EXPECT_FLOAT_EQ(first->work->position.x, 320.0f);
    EXPECT_FLOAT_EQ(first->work->position.y, 360.0f);
    EXPECT_STREQ(static_cast<const char*>(MissionBoxTexlist.entries[0].name), "mission00_e");
    // Both boxes name their picture in the same MissionBoxTexlist entry, so the first is destroyed
    // before the second is made.
    DestroyTask(first);

    FrameSkipMultiplier = 2;
    // Character 6 on level 12 with no emblems has mission 40, and language 0 leaves the name
    // without a suffix.
    CurrentCharacter = 6;
    CurrentLevel = 12;
    TextLanguage = 0;
    Task* again = ShowStageMissionAgain();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->exec, DrawMissionBox);
    // This hold is given in runs, so it is multiplied by the passes per frame to last equally long
    // at any rate up to the limit.
    EXPECT_EQ(again->work->spareWord, 2 * kMissionBoxAgainHoldRuns);
    EXPECT_FLOAT_EQ(again->work->position.y, 240.0f);
    EXPECT_STREQ(static_cast<const char*>(MissionBoxTexlist.entries[0].name), "mission40");
    // The fixture resets the level for each test but not the character.
    CurrentCharacter = 0;
}

// ---- switches placed for a mission ----

class MissionSwitchTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        ResetSwitchFlags();
        std::fill(std::begin(MissionBytes), std::end(MissionBytes), 0);
        GameMode = GameModeId::Mission;
    }
    void TearDown() override {
        GameMode = GameModeId::Start;
        std::fill(std::begin(MissionBytes), std::end(MissionBytes), 0);
        // The record is a global that still points at the parameters of a test whose locals are
        // gone by now.
        MissionSetRecords[7] = {};
        ObjectTest::TearDown();
    }
    // The parameters, the scale and the link to the record must all be in place before
    // RunAllTasks, because that first run of InitSwitchObject reads them. The same run can already
    // remove the switch if its mission is in the wrong state, so a caller who expects that must
    // look at the record and not at the returned task.
    Task* SpawnMissionSwitch(const MissionParamEntry* params) {
        MissionSetRecord& r = MissionSetRecords[7];
        r = {};
        r.params = params;
        Task* t = CreateTask(kTaskWork | kTaskExtWork, 3, InitSwitchObject);
        t->work->scale = {1.0f, 5.0f, 0.0f}; // a push switch with id 5 in the stage's own file
        t->status = &r.status;
        r.status.task = t;
        r.status.flags = kSetStatusLoaded | kSetStatusAlive;
        RunAllTasks();
        return t;
    }
    // One work word holds both values: the kind in the low 16 bits and the id in the high 16.
    static uint16_t Kind(const Task* t) { return static_cast<uint16_t>(t->work->workWordA & 0xFFFF); }
    static int16_t Id(const Task* t) { return static_cast<int16_t>(t->work->workWordA >> 16); }
};

TEST(MissionSetRecord, OnlyPointersIntoTheRecordTableAreMissionPlacements) {
    SetStatusEntry stageEntry{};
    EXPECT_EQ(IsMissionSetRecord(&MissionSetRecords[0]), 1);
    EXPECT_EQ(IsMissionSetRecord(&MissionSetRecords[0].status), 1);
    EXPECT_EQ(IsMissionSetRecord(&MissionSetRecords[kMissionSetRecordCount - 1].params), 1);
    // The table's end is exclusive: a member of the last record still counts, the address just
    // past it does not.
    EXPECT_EQ(IsMissionSetRecord(&MissionSetRecords[kMissionSetRecordCount]), 0);
    EXPECT_EQ(IsMissionSetRecord(&stageEntry), 0);
    EXPECT_EQ(IsMissionSetRecord(nullptr), 0);

    MissionParamEntry p{};
    MissionSetRecords[3].params = &p;
    EXPECT_EQ(GetMissionParams(&MissionSetRecords[3].status), &p);
    EXPECT_EQ(GetMissionParams(&stageEntry), nullptr);
    // A pointer inside a record but not at its status names no placement.
    EXPECT_EQ(GetMissionParams(reinterpret_cast<const SetStatusEntry*>(&MissionSetRecords[3].params)), nullptr);
    // The record must not keep the address of the local entry, and this plain test has no teardown
    // to clear it.
    MissionSetRecords[3] = {};
}

// The id is 32 plus the first argument, held at 47: 4 gives 36, 15 gives 47, and 16 would give 48
// but stays at 47. The kind and id in the scale are overridden.
TEST_F(MissionSwitchTest, AMissionSwitchTurnsOnOnlyAndTakesItsIdPast32) {
    const struct {
        uint8_t offset;
        int16_t id;
    } cases[] = {{0, 32}, {4, 36}, {15, 47}, {16, 47}, {200, 47}};
    for (const auto& c : cases) {
        MissionParamEntry p{};
        p.mission = 3;
        p.state = 1;
        p.argument[0] = c.offset;
        // Bit 0 is what marks a mission as running; the other bit set here does not disturb it.
        MissionBytes[3] = 0x41; // running
        Task* t = SpawnMissionSwitch(&p);
        ASSERT_EQ(t->work->mode, 1) << int{c.offset};
        EXPECT_EQ(Kind(t), kSwitchOnOnly) << int{c.offset};
        EXPECT_EQ(Id(t), c.id) << int{c.offset};
        DestroyTask(t);
    }
}

TEST_F(MissionSwitchTest, OutsideMissionPlayOrFromTheStageFileTheSwitchKeepsItsParameters) {
    MissionParamEntry p{};
    p.state = 0;
    p.argument[0] = 4;
    // The switch is linked to a mission record with parameters, yet outside mission play they are
    // ignored and the scale's kind 1 and id 5 stand.
    GameMode = GameModeId::StoryStage;
    Task* t = SpawnMissionSwitch(&p);
    EXPECT_EQ(Kind(t), kSwitchPush);
    EXPECT_EQ(Id(t), 5);
    DestroyTask(t);

    GameMode = GameModeId::Mission;
    SetStatusEntry stageEntry{};
    // Built by hand because SpawnMissionSwitch links its task to a mission record, and this case
    // needs an entry outside that table.
    Task* s = CreateTask(kTaskWork | kTaskExtWork, 3, InitSwitchObject);
    s->work->scale = {1.0f, 5.0f, 0.0f};
    s->status = &stageEntry;
    RunAllTasks();
    EXPECT_EQ(Kind(s), kSwitchPush);
    EXPECT_EQ(Id(s), 5);
    DestroyTask(s); // before its entry goes
}

TEST_F(MissionSwitchTest, TheSwitchIsRemovedOnceItsMissionLeavesTheStateItWaitsFor) {
    MissionParamEntry p{};
    p.mission = 9;
    p.state = 1;
    MissionBytes[9] = 0x01;
    Task* t = SpawnMissionSwitch(&p);
    EXPECT_EQ(t->work->mode, 1);
    RunAllTasks();
    EXPECT_NE(MissionSetRecords[7].status.flags & kSetStatusAlive, 0);
    // Bit 0 is clear in 0x80, so a switch with state 1 loses the condition it waits for and goes
    // on the next run.
    MissionBytes[9] = 0x80; // cleared: no longer running
    RunAllTasks();
    EXPECT_EQ(MissionSetRecords[7].status.flags & kSetStatusAlive, 0);
    // The record lets go of the task as well, so the old pointer must not be used from here on.
    EXPECT_EQ(MissionSetRecords[7].status.task, nullptr);

    // A switch waiting for its mission not to run goes when it starts, and
    // a mission number past the table counts as not running.
    const struct {
        uint8_t mission, state, flags;
        bool stays;
    } cases[] = {{9, 0, 0x00, true}, {9, 0, 0x01, false}, {9, 1, 0x00, false}, {200, 0, 0, true}, {200, 1, 0, false}};
    for (const auto& c : cases) {
        MissionBytes[9] = c.flags;
        p.mission = c.mission;
        p.state = c.state;
        // The returned task is ignored since it may be gone already; the record's alive flag tells
        // whether it stayed.
        SpawnMissionSwitch(&p);
        EXPECT_EQ((MissionSetRecords[7].status.flags & kSetStatusAlive) != 0, c.stays)
            << int{c.mission} << " " << int{c.state} << " " << int{c.flags};
        // A switch that stayed is destroyed here, so that the next case starts with the record
        // free.
        if (Task* left = MissionSetRecords[7].status.task) DestroyTask(left);
    }
}

} // namespace
