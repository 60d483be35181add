#include "core/flow/stage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/draw/stage_lights.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/story/story.h"
#include "core/flow/story/story_state.h"
#include "core/task.h"
#include "events/scripts/event_index.h"
#include "frontend/hud/hud.h"
#include "frontend/screens/screens.h"
#include "objects/common/save_point.h"
#include "platform/sound/sound_effects.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"

namespace {

class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        std::memset(StageClearCounts, 0, sizeof StageClearCounts);
        CurrentCharacter = 0;
        CurrentLevel = 1;
        CurrentAct = 0;
        LoadedAct = 0;
        GameMode = GameModeId::StoryStage;
        GameState = PlayState::Play;
        PendingMovie = 0;
        CurrentStoryState = nullptr;
        std::memset(MovieSeenFlags, 0, sizeof MovieSeenFlags);
        ClearPlayerSlotTables();
        std::memcpy(gameNextFields, NextFieldTables, sizeof gameNextFields);
        std::memcpy(gameTrials, TrialSequenceTables, sizeof gameTrials);
    }
    void TearDown() override {
        for (TaskFunc& f : LevelTaskTable) f = nullptr;
        for (TaskFunc& f : LevelBgTaskTable) f = nullptr;
        // The game's own tables go back for the tests that follow.
        std::memcpy(NextFieldTables, gameNextFields, sizeof gameNextFields);
        std::memcpy(TrialSequenceTables, gameTrials, sizeof gameTrials);
        StageSoundHooks = {};
        CurrentStoryState = nullptr;
        ClearSaveRequest();
        ClearPlayerSlotTables();
    }
    const NextFieldRecord* gameNextFields[kCharacterCount] {};
    const TrialSequenceRecord* gameTrials[kCharacterCount] {};
};

TEST_F(StageTest, ActChangesStayWithinTheEightActs) {
    struct Case {
        int16_t act, delta, result;
    };
    const Case cases[] = {{7, 1, 0}, {3, 2, 5}, {6, 1, 7}, {2, -1, 1}, {0, -1, 0}, {5, -9, 0}, {0, 300, 0}};
    for (const Case& c : cases) {
        CurrentAct = c.act;
        ChangeAct(c.delta);
        EXPECT_EQ(CurrentAct, c.result) << c.act << " + " << c.delta;
    }
    // Only the active play states let an act change through.
    CurrentAct = 1;
    GameState = PlayState::Pause;
    ChangeActIfActive(1);
    EXPECT_EQ(CurrentAct, 1);
    GameState = PlayState::FadeInPlay;
    ChangeActIfActive(1);
    EXPECT_EQ(CurrentAct, 2);
}

TEST_F(StageTest, LeavingACountsClearsOnlyForClearedStages) {
    struct Case {
        uint16_t state;
        int16_t level;
        uint8_t count;
    };
    const Case cases[] = {
        {PlayState::StageCleared, 4, 1},   {PlayState::FinalBossBeaten, 19, 1}, {PlayState::StageCleared, 38, 1},
        {PlayState::Play, 4, 0},           {PlayState::StageCleared, 26, 0},    {PlayState::StageCleared, 39, 0},
    };
    for (const Case& c : cases) {
        std::memset(StageClearCounts, 0, sizeof StageClearCounts);
        GameState = c.state;
        CurrentLevel = c.level;
        LeaveStage();
        EXPECT_EQ(StageClearCounts[0][c.level], c.count) << "state " << c.state << " level " << c.level;
    }
    for (int i = 0; i < 300; ++i) CountStageClear(5, 12);
    EXPECT_EQ(StageClearCounts[5][12], 255);
}

TEST_F(StageTest, LumifairOpensTheCartRaceForEveryoneOnceThreeHaveClearedIt) {
    StageClearCounts[2][35] = 7;
    CountStageClear(0, 3);
    CountStageClear(5, 3);
    EXPECT_EQ(StageClearCounts[0][35], 1);
    EXPECT_EQ(StageClearCounts[5][35], 1);
    EXPECT_EQ(StageClearCounts[6][35], 0) << "two of the three are not enough";
    CountStageClear(7, 3);
    EXPECT_EQ(StageClearCounts[7][35], 1);
    EXPECT_EQ(StageClearCounts[6][35], 1);
    EXPECT_EQ(StageClearCounts[3][35], 1);
    EXPECT_EQ(StageClearCounts[2][35], 1) << "the linked counts are set, not raised";

    // The sandboard run: the second character's single clear opens it for the first.
    CountStageClear(2, 38);
    CountStageClear(7, 38);
    EXPECT_EQ(StageClearCounts[0][38], 1);
    CountStageClear(2, 38);
    StageClearCounts[0][38] = 0;
    CountStageClear(7, 38);
    EXPECT_EQ(StageClearCounts[0][38], 0) << "only while the second character's count is exactly 1";
}

std::vector<std::pair<uint32_t, uint32_t>> g_sounds; // (pass, number); music numbers + 100000
uint32_t g_pass;

void RecordMusic(uint32_t n) { g_sounds.push_back({g_pass, 100000 + n}); }

void ClearSoundSlots() {
    for (SoundEffectSlot& s : SoundEffectSlots) s = SoundEffectSlot{0, 0, nullptr, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0};
}

// One logic pass; a sound effect that a task requested in it is recorded
// after the pass, once.
void RunPass() {
    RunAllTasks();
    for (SoundEffectSlot& s : SoundEffectSlots) {
        if (s.sound < 0 || !(s.flags & kSlotStartPending)) continue;
        EXPECT_EQ(s.owner, nullptr);
        g_sounds.push_back({g_pass, static_cast<uint32_t>(s.sound)});
        s.flags &= ~kSlotStartPending;
    }
}

TEST_F(StageTest, DelayedSoundsStartOnTheFifthPassAfterTheRequest) {
    StageSoundHooks = {RecordMusic};
    ClearSoundSlots();
    g_sounds.clear();
    ASSERT_NE(PlaySoundDelayed(1445), nullptr);
    ASSERT_NE(SetMusicDelayed(75), nullptr);
    for (g_pass = 1; g_pass <= 8; ++g_pass) RunPass();
    // The newer task stands first in its list.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{5, 100075}, {5, 1445}};
    EXPECT_EQ(g_sounds, expected);
    for (int list = 0; list < kTaskListCount; ++list) EXPECT_EQ(TaskListHeads[list], nullptr) << list;
}

TEST_F(StageTest, StageClearOfTheThirdCharacterQueuesItsSoundAndMusic) {
    StageSoundHooks = {RecordMusic};
    ClearSoundSlots();
    g_sounds.clear();
    struct Case {
        int16_t level;
        uint32_t sound;
    };
    for (const Case& c : {Case{4, 1445}, Case{16, 1448}}) {
        g_sounds.clear();
        CurrentCharacter = 3;
        CurrentLevel = c.level;
        EnablePause();
        StageClear();
        EXPECT_FALSE(IsPauseAllowed());
        for (g_pass = 1; g_pass <= 5; ++g_pass) RunPass();
        const std::vector<std::pair<uint32_t, uint32_t>> expected = {{5, 100075}, {5, c.sound}};
        EXPECT_EQ(g_sounds, expected) << "level " << c.level;
    }
}

// Stand-ins for a level's own tasks.
void FakeLevelTask(Task*) {}
void FakeBgTask(Task*) {}

Task* FindTask(TaskFunc exec) {
    for (Task* head : TaskListHeads) {
        for (Task* t = head; t; t = t->next) {
            if (t->exec == exec) return t;
        }
    }
    return nullptr;
}

TEST_F(StageTest, TwoLevelsCreateTheirSkyBeforeTheirControlTask) {
    struct Case {
        int16_t level, act;
        bool skyFirst;
    };
    const Case cases[] = {{5, 0, true}, {12, 0, true}, {5, 1, false}, {4, 0, false}};
    for (const Case& c : cases) {
        InitGameHeap();
        InitTaskSystem();
        LevelTaskTable[c.level] = FakeLevelTask;
        LevelBgTaskTable[c.level] = FakeBgTask;
        CurrentLevel = c.level;
        CurrentAct = c.act;
        StartStageTasks();
        Task* level = FindTask(FakeLevelTask);
        Task* sky = FindTask(FakeBgTask);
        Task* land = FindTask(LandManagerTask);
        ASSERT_TRUE(level && sky && land);
        EXPECT_EQ(LevelTask, level);
        // A fresh pool hands its records out in order; the land manager
        // always follows the control task.
        EXPECT_EQ(sky < level, c.skyFirst) << "level " << c.level << " act " << c.act;
        EXPECT_LT(level, land) << "level " << c.level << " act " << c.act;
        EXPECT_EQ(land < sky, !c.skyFirst) << "level " << c.level << " act " << c.act;
        ASSERT_NE(land->work, nullptr);
        // The lights task comes first of all, in list 0.
        Task* lights = FindTask(StageLightsTask);
        ASSERT_NE(lights, nullptr);
        EXPECT_LT(lights, level);
    }
}

// Texture loads and releases of the land tables, by list.
std::vector<std::pair<char, TexList*>> g_landTextures;

TEST_F(StageTest, AnActChangeSwapsTheLandTableOfTheAct) {
    const LandTextureServices saved = LandTextures;
    LandTextures.loadTexlist = [](TexList* l) {
        g_landTextures.push_back({'+', l});
        return int32_t{0};
    };
    LandTextures.releaseTexlist = [](TexList* l) { g_landTextures.push_back({'-', l}); };
    TexList lists[3] = {};
    LandTable tables[3] = {};
    for (int i = 0; i < 3; ++i) {
        tables[i].tableFlags = kLandTableTexlist;
        tables[i].texlist = &lists[i];
    }
    CurrentLevel = 4;
    LandTableSlots[4 * kLandActCount + 0] = &tables[0];
    LandTableSlots[4 * kLandActCount + 1] = &tables[1];
    // The garden clears its slot of the new act: nothing is loaded there.
    LandTableSlots[40 * kLandActCount + 1] = &tables[2];
    g_landTextures.clear();

    CurrentAct = 0;
    LoadLandTable(CurrentLevel, CurrentAct);
    ChangeAct(1);
    using Steps = std::vector<std::pair<char, TexList*>>;
    EXPECT_EQ(g_landTextures, (Steps{{'+', &lists[0]}, {'-', &lists[0]}, {'+', &lists[1]}}));

    g_landTextures.clear();
    CurrentLevel = 40;
    CurrentAct = 0;
    ChangeAct(1);
    EXPECT_TRUE(g_landTextures.empty());
    EXPECT_EQ(LandTableSlots[40 * kLandActCount + 1], nullptr);
    EXPECT_EQ(tables[2].loadCount, 0);

    // Going on to another act of the same level moves the land manager
    // there too.
    ResetLandState();
    CurrentLevel = 4;
    CurrentAct = 1;
    NextLevel = 4;
    NextAct = 3;
    LandManager.act = 1;
    GameState = PlayState::Play;
    FadeColor = 0xFF000000;
    StoryFrameCounter = 50;
    GoToNextFromStage();
    EXPECT_EQ(CurrentAct, 3);
    EXPECT_EQ(LandManager.act, 3);
    EXPECT_EQ(GameState, PlayState::FadeInPlay);
    // The fade from black has run to its end within the act change: play
    // resumes on a clear screen, and the new act's story passes count from 0.
    EXPECT_EQ(ScreenFade.active, 0);
    EXPECT_EQ(FadeColor, 0u);
    EXPECT_EQ(StoryFrameCounter, 0u);

    for (LandTable*& slot : LandTableSlots) slot = nullptr;
    ResetLandState();
    LandTextures = saved;
}

TEST_F(StageTest, PlayersStartAtTheirLevelsStartPosition) {
    struct Case {
        int16_t level, act;
        Vec3 position;
        int32_t yaw;
    };
    const Case cases[] = {
        {1, 0, {-9.0f, 16.0f, 4.0f}, 0x6000},
        {1, 1, {-986.5f, 1145.0f, -2856.0f}, 0x4000},
        {1, 2, {0.0f, 16.0f, 0.0f}, 0x4000},
        {2, 0, {3754.0f, -405.0f, -1165.0f}, 0xA000},
        {4, 0, {5840.4776f, -1484.0f, 6588.4776f}, 0xA000},
        {4, 2, {1250.0f, 16.0f, 400.0f}, 0x4000},
        {5, 0, {-642.3f, 1150.0f, 705.7f}, 0xA000},
        {6, 0, {2600.0f, 616.0f, 5600.0f}, 0xA000},
        {7, 0, {5336.8f, -2464.0f, 2787.3f}, 0xA000},
        {8, 0, {1749.1f, 352.0f, 1038.1f}, 0xA000},
        {11, 0, {0.0f, 0.0f, 0.0f}, 0}, // no record (no stage 11): the origin
        {9, 0, {75.0f, -201.0f, 270.0f}, 0}, // the hall's first entry
        {9, 4, {0.0f, 0.0f, 0.0f}, 0}, // no record: the origin
    };
    for (const Case& c : cases) {
        CurrentLevel = c.level;
        CurrentAct = c.act;
        CreateStagePlayers();
        const TaskWork* w = PlayerTaskWorks[0];
        ASSERT_NE(w, nullptr);
        EXPECT_EQ((w->objectWord >> 8) & 0xFF, 0u);
        EXPECT_EQ(w->position.x, c.position.x);
        EXPECT_EQ(w->position.y, c.position.y);
        EXPECT_EQ(w->position.z, c.position.z);
        EXPECT_EQ(w->rotation.y, c.yaw);
    }
    // A return point from the field wins, once.
    static const FieldReturnPoint back = {4, 26, 1.0f, 2.0f, 3.0f, 0x1234};
    FieldReturnPointer = &back;
    CurrentLevel = 26;
    CreateStagePlayers();
    EXPECT_EQ(PlayerTaskWorks[0]->position.z, 3.0f);
    EXPECT_EQ(PlayerTaskWorks[0]->rotation.y, 0x1234);
    EXPECT_EQ(FieldReturnPointer, nullptr);
}

// A fight the story leads a character out of (a row of his next-field
// table) is one he is sent into: the level start puts him at his own place
// in it, never at the origin where the arena has no floor.
TEST_F(StageTest, EveryFightOfABossRowHasItsFightersStart) {
    int fights = 0;
    for (int character = 0; character < kCharacterCount; ++character) {
        for (const NextFieldRecord* r = NextFieldTables[character]; r != nullptr && r->stageLevel != kNextFieldListEnd;
             ++r) {
            if (r->stageLevel < Level::BossFirst || r->stageLevel > Level::BossLast) continue;
            SCOPED_TRACE(::testing::Message() << "character " << character << ", level " << int(r->stageLevel));
            ++fights;
            CurrentCharacter = static_cast<uint16_t>(character);
            CurrentLevel = r->stageLevel;
            CurrentAct = 0;
            LoadedAct = 0;
            ClearRestartPoint();
            FieldReturnPointer = nullptr;
            Task* t = CreateTask(kTaskWork, 1, NullFunction);
            ASSERT_NE(t, nullptr);
            t->work->objectWord = static_cast<uint32_t>(character) << 8;
            t->work->position = {1.0f, 2.0f, 3.0f};
            SetStartPosition(t->work);
            const Vec3 at = t->work->position;
            EXPECT_FALSE(at.x == 0.0f && at.y == 0.0f && at.z == 0.0f);
            DestroyTask(t);
        }
    }
    EXPECT_GE(fights, 3); // the first water fight, and the machine over the sea for two
}

// Start rows of level 8's acts 1 and 2 for the first character.
const StartPositionRecord kLevelEightStarts[] = {
    {8, 1, 100.0f, 200.0f, 300.0f, 0x2000},
    {8, 2, -5.0f, 6.0f, -7.0f, 0x3000},
    {kLevelListEnd, 0, 0.0f, 0.0f, 0.0f, 0},
};

TEST_F(StageTest, LevelEightsLaterActsRestartAtTheTablesPlace) {
    // Acts 1 and 2 of level 8 leave the first character where the level puts
    // him, but his restart point is the table's place and yaw.
    const auto& table = kLevelEightStarts;
    const StartPositionRecord* saved = StartPositionTables[0];
    StartPositionTables[0] = table;
    CurrentLevel = 8;
    for (const StartPositionRecord& r : {table[0], table[1]}) {
        ClearRestartPoint();
        CurrentAct = static_cast<int16_t>(r.act);
        CreateStagePlayers();
        const TaskWork* w = PlayerTaskWorks[0];
        ASSERT_NE(w, nullptr);
        EXPECT_NE(w->position.x, r.x); // not placed from the table
        ASSERT_NE(GetRestartPointIfSameAct(), 0u);
        Vec3 p {};
        int32_t angles[3] = {};
        GetRestartPoint(&p, angles);
        EXPECT_EQ(p.x, r.x);
        EXPECT_EQ(p.y, r.y);
        EXPECT_EQ(p.z, r.z);
        EXPECT_EQ(angles[1], r.yaw);
    }
    StartPositionTables[0] = saved;
    ClearRestartPoint();
}

TEST_F(StageTest, LevelEightBegunInALaterActStartsAtTheTablesPlace) {
    // Begun in act 1 or 2 (the stage select loads that act), nobody walked
    // there: the first character stands at the table's place and yaw, not
    // at the world's origin.
    const auto& table = kLevelEightStarts;
    const StartPositionRecord* saved = StartPositionTables[0];
    StartPositionTables[0] = table;
    CurrentLevel = 8;
    for (const StartPositionRecord& r : {table[0], table[1]}) {
        ClearRestartPoint();
        CurrentAct = LoadedAct = static_cast<int16_t>(r.act);
        CreateStagePlayers();
        const TaskWork* w = PlayerTaskWorks[0];
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->position.x, r.x) << "act " << r.act;
        EXPECT_EQ(w->position.y, r.y) << "act " << r.act;
        EXPECT_EQ(w->position.z, r.z) << "act " << r.act;
        EXPECT_EQ(w->rotation.y, r.yaw) << "act " << r.act;
    }
    StartPositionTables[0] = saved;
    ClearRestartPoint();
    LoadedAct = 0;
}

TEST_F(StageTest, AStageStartForgetsTheLastStagesExitEvent) {
    StageExitEventWord = -1; // an exit event played at the end of the stage before
    CurrentLevel = 4;
    StartStageTasks();
    EXPECT_EQ(StageExitEventWord, 0);
}

constexpr NextFieldRecord kNextFields[] = {
    {11, 1, 26, 1, 0, 26, 4, 2},
    {12, 2, 33, 0, 1, 0, 0, 0},
    {13, 4, 26, 2, 3, 29, 1, 1},
    {0, kNextFieldListEnd, 0, 0, 0, 0, 0, 0},
};

TEST_F(StageTest, AClearedStageLeadsToItsField) {
    NextFieldTables[0] = kNextFields;
    struct Case {
        int16_t level;
        uint8_t clears;
        uint8_t movieSeen;
        int16_t nextLevel, nextAct;
        int8_t entrance;
        uint32_t movie;
    };
    const Case cases[] = {
        {1, 1, 0, 26, 1, 0, 99},  // the first record leaves the movie as it was
        {1, 2, 0, 26, 4, 2, 99},  // from the second clear on, the second destination
        {2, 2, 0, 33, 0, 1, 12},  // no second destination: the first
        {4, 1, 0, 26, 2, 3, 13},  // the movie of the record stepped onto last
        {4, 1, 1, 26, 2, 3, 0},   // a seen movie is not played again
        {35, 1, 0, 26, 5, 2, 99}, // the cart race always returns to act 5
        {9, 1, 0, 26, 0, 0, 13},  // no row
    };
    for (const Case& c : cases) {
        PendingMovie = 99;
        MovieSeenFlags[0] = c.movieSeen;
        StageClearCounts[0][c.level] = c.clears;
        SetNextFieldAfterStage(c.level, 0);
        EXPECT_EQ(NextLevel, c.nextLevel) << "level " << c.level;
        EXPECT_EQ(NextAct, c.nextAct) << "level " << c.level;
        EXPECT_EQ(GetEntrance(), c.entrance) << "level " << c.level;
        EXPECT_EQ(PendingMovie, c.movie) << "level " << c.level;
    }
}

// The storage plant's first clear takes each story on to where its next
// scene plays (Ryn's and Gub's in the past, after their balloons); a second
// clear, as Q-702's first, leads back to Skarnhold's pier.
TEST_F(StageTest, TheStoragePlantLeadsEachStoryToItsNextScene) {
    struct Case {
        uint16_t character;
        int32_t nextScene; // the story's scene after the plant; 0: none there
    };
    for (const Case& c : {Case{Character::Ryn, 0x067}, Case{Character::Gub, 0x0DB}, Case{Character::Q702, 0}}) {
        SCOPED_TRACE(::testing::Message() << "character " << c.character);
        CurrentCharacter = c.character;
        StageClearCounts[c.character][Level::Steamvault] = 1;
        SetNextFieldAfterStage(Level::Steamvault, 1);
        if (c.nextScene != 0) {
            const std::optional<EventIndexRow> scene = FindEventRow(c.nextScene);
            ASSERT_TRUE(scene.has_value());
            EXPECT_EQ(NextLevel, scene->level);
            EXPECT_EQ(NextAct, scene->act);
        } else {
            EXPECT_EQ(NextLevel, Level::SkarnholdOut);
            EXPECT_EQ(NextAct, 0);
        }
        EXPECT_EQ(GetEntrance(), 0);
        StageClearCounts[c.character][Level::Steamvault] = 2;
        SetNextFieldAfterStage(Level::Steamvault, 1);
        EXPECT_EQ(NextLevel, Level::SkarnholdOut);
        EXPECT_EQ(NextAct, 0);
        EXPECT_EQ(GetEntrance(), 0);
    }
}

TEST_F(StageTest, AStoryResumesInTheNextFieldAndIsSaved) {
    NextFieldTables[0] = kNextFields;
    StoryStates[0] = {};
    CurrentStoryState = &StoryStates[0];
    SaveFiles.noFile = 0;
    ClearSaveRequest();
    StageClearCounts[0][4] = 1;
    SetNextFieldAfterStage(4, 0);
    EXPECT_EQ(StoryStates[0].resumePoint, 0x1A02);
    EXPECT_EQ(StoryStates[0].entrance, 3);
    EXPECT_EQ(SaveFiles.saveRequest, 1);
}

constexpr TrialSequenceRecord kTrials[] = {{15, 0}, {17, 0}, {20, 1}, {kLevelListEnd, 0}};

TEST_F(StageTest, TrialPlayMovesOnAfterABoss) {
    TrialSequenceTables[0] = kTrials;
    struct Case {
        int16_t level;
        int32_t result;
        int16_t nextLevel, nextAct;
    };
    const Case cases[] = {{15, 1, 17, 0}, {17, 1, 20, 1}, {20, 0, -1, -1}, {4, 0, 26, 0}, {22, 0, -1, -1}};
    for (const Case& c : cases) {
        NextLevel = -1;
        NextAct = -1;
        CurrentLevel = c.level;
        EXPECT_EQ(SetNextTrialLevel(), c.result) << c.level;
        EXPECT_EQ(NextLevel, c.nextLevel) << c.level;
        EXPECT_EQ(NextAct, c.nextAct) << c.level;
    }
}

TEST_F(StageTest, PauseIsAllowedOnlyBetweenTheLevelsConsentAndTheNextReset) {
    EnablePause();
    EXPECT_TRUE(IsPauseAllowed());
    ResetStageStartState();
    EXPECT_FALSE(IsPauseAllowed());
    EnablePause();
    ResetPlayState();
    EXPECT_FALSE(IsPauseAllowed());
}

} // namespace

// A fight's opening puts the player back on his start from wherever a scene
// left him: the place is last pass's too, so the body tests, which step
// along the way since last pass, do not sweep him through what stands
// between (Gub was swept into the sixth form and hurt at once).
TEST_F(StageTest, AStartPlaceIsAlsoWhereThePlayerWasLastPass) {
    CurrentCharacter = Character::Gub;
    CurrentLevel = Level::Murko6;
    CurrentAct = 0;
    LoadedAct = 0;
    ClearRestartPoint();
    FieldReturnPointer = nullptr;
    Task* t = CreateTask(kTaskWork, 1, NullFunction);
    ASSERT_NE(t, nullptr);
    t->work->objectWord = static_cast<uint32_t>(Character::Gub) << 8;
    PlayerTaskWorks[0] = t->work;
    const Vec3 scenePlace{62.5f, 747.5f, -456.6f};
    t->work->position = scenePlace;
    ASSERT_EQ(SetPlayerHistory(0, 1, &scenePlace, nullptr), 1u);
    SetPlayerHistory(0, 0, &scenePlace, nullptr);
    SetStartPosition(t->work);
    Vec3 now{}, last{};
    GetPlayerHistory(0, 0, &now, nullptr);
    GetPlayerHistory(0, 1, &last, nullptr);
    // Gub's row of the fight: the platform's edge, 220 from its centre.
    for (const Vec3& v : {t->work->position, now, last}) {
        EXPECT_FLOAT_EQ(v.x, 0.0f);
        EXPECT_FLOAT_EQ(v.y, 747.0f);
        EXPECT_FLOAT_EQ(v.z, -165.0f);
    }
    PlayerTaskWorks[0] = nullptr;
    DestroyTask(t);
}
