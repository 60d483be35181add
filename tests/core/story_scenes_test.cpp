// The hub fields' story scenes played through the story runner on the
// game's story state: one row per scene from its field's start until it
// finishes or waits, the places a scene waits for, the final story's last
// scene, the past's visits and the guiding light.
#include <gtest/gtest.h>

#include <vector>

#include "core/flow/game_mode.h"
#include "core/flow/main_loop.h"
#include "core/flow/game_state.h"
#include "core/flow/save/save_file.h"
#include "core/flow/story/guide_light.h"
#include "core/flow/story/story.h"
#include "core/flow/story/story_state.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/thread.h"
#include "events/event_runtime.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/library_heap.h"
#include "player/collision/collision_info.h"
#include "player/player_helpers.h"
#include "player/player_slots.h"
#include "support/test_temp_folder.h"
#include "tests/core/story_scene_fixture.h"
#include "tests/objects/object_fixture.h"

namespace {

using StorySceneTest = StorySceneFixture;

// One row per scene: where the player stands, what is cleared before, and
// what the scene has done when it stops (finished, or waiting on a step).
struct SceneRow {
    uint16_t character;
    int16_t scene;
    Vec3 player;
    std::vector<int> cleared;
    std::vector<int> events;        // seen afterwards
    std::vector<int> flagsSet;
    std::vector<int> flagsClear;
    uint32_t next;                  // requested level << 8 | act, 0 none
    int16_t sceneAfter, stepAfter;  // the state it stops in
    uint8_t timeOfDay;
};

constexpr Vec3 kNowhere {0.0f, -5000.0f, 0.0f};

TEST_F(StorySceneTest, EachSceneRunsItsStepsToItsEndOrItsWait) {
    const SceneRow rows[] = {
        // Zibex's first scene: event 1 has no scene and counts as seen; off to level 15.
        {0, 0, kNowhere, {}, {1}, {}, {}, 0x0F00, 1, -1, 2},
        // His second waits at step 2 for the beach's clear...
        {0, 1, kNowhere, {}, {3}, {}, {129}, 0, 1, 2, 0},
        // ...and with it unlocks Torvy and finishes.
        {0, 1, kNowhere, {1}, {3, 6}, {129, 130, 161, 82}, {}, 0, 2, -1, 0},
        // Orlumbra's first visit waits for the player up on the ledge.
        {0, 2, kNowhere, {}, {}, {}, {}, 0, 2, 1, 0},
        {0, 2, {900.0f, 130.0f, 700.0f}, {20, 2}, {7, 8}, {}, {}, 0x1400, 3, -1, 0},
        {0, 4, kNowhere, {}, {42}, {}, {}, 0, 5, -1, 0},
        // Evening in Vellgrove act 4; the next step waits for act 1.
        {0, 6, kNowhere, {}, {17}, {}, {130, 136, 161, 82}, 0, 6, 2, 1},
        {0, 9, kNowhere, {}, {22}, {154}, {}, 0, 9, 3, 0},
        {0, 12, kNowhere, {}, {30}, {147, 155, 156, 163}, {}, 0, 13, -1, 0},
        // The last scene of a story ends it.
        {0, 15, kNowhere, {10}, {38}, {72}, {}, 0, -1, -1, 0},
        {2, 0, kNowhere, {}, {48}, {193, 202, 220, 83}, {}, 0x0101, 0, 2, 0},
        {2, 5, kNowhere, {}, {62}, {216}, {220, 83}, 0x2100, 5, 3, 0},
        {2, 11, kNowhere, {}, {82}, {73}, {}, 0, -1, -1, 0},
        {3, 0, kNowhere, {}, {128}, {}, {}, 0x1A03, 1, -1, 2},
        {3, 11, kNowhere, {}, {159}, {74}, {}, 0, -1, -1, 0},
        {5, 0, kNowhere, {}, {96}, {}, {}, 0x1A00, 1, -1, 1},
        {5, 7, kNowhere, {10}, {112}, {}, {85}, 0, 8, -1, 0},
        {6, 5, kNowhere, {}, {195}, {407, 405, 406, 399, 386, 396}, {}, 0, 6, -1, 0},
        {6, 7, kNowhere, {5}, {197}, {409}, {86}, 0, 8, -1, 2},
        {7, 0, kNowhere, {}, {208}, {}, {}, 0x1A03, 1, -1, 2},
        {7, 7, kNowhere, {}, {226}, {459, 77}, {}, 0, -1, -1, 0},
    };
    for (const SceneRow& row : rows) {
        SetUp();
        for (int level : row.cleared) StageClearCounts[row.character][level] = 1;
        placePlayer(row.player);
        StoryState& s = enter(row.character, row.scene);
        EXPECT_EQ(s.timeOfDay, row.timeOfDay) << row.character << "/" << row.scene;
        play(600);
        const auto where = ::testing::Message() << "character " << row.character << " scene " << row.scene;
        for (int e : row.events) EXPECT_EQ(GetEventSeenFlag(e), 1) << where << " event " << e;
        for (int f : row.flagsSet) EXPECT_EQ(GetEventFlag(f), 1) << where << " flag " << f;
        for (int f : row.flagsClear) EXPECT_EQ(GetEventFlag(f), 0) << where << " flag " << f;
        if (row.next != 0) EXPECT_EQ(GetNextLevelAct() & 0xFFFF, row.next) << where;
        EXPECT_EQ(s.sceneIndex, row.sceneAfter) << where;
        EXPECT_EQ(s.sceneStep, row.stepAfter) << where;
    }
}

// A scene that waits for another place records it: the runner then skips
// the script until that place is current.
TEST_F(StorySceneTest, AWaitForAnotherPlaceRecordsItAsTheTarget) {
    StoryState& s = enter(0, 1); // waits in 26-4; the player is taken to 26-3
    play(3);
    EXPECT_EQ(s.sceneStep, 1);
    at(26, 3);
    play(3);
    EXPECT_EQ(s.target, 0x1A04);
    EXPECT_EQ(GetEventSeenFlag(3), 0);
    at(26, 4);
    play(3);
    EXPECT_EQ(GetEventSeenFlag(3), 1);
    EXPECT_EQ(s.target, 0xFFFF);
}

TEST_F(StorySceneTest, TheFinalStorysLastSceneNeverFinishes) {
    FinalStorySwitch = 1;
    StoryState& s = enter(0, 3);
    ASSERT_EQ(StoryCharacter, kFinalStoryCharacter);
    play(20);
    at(33, 2);
    play(600);
    EXPECT_EQ(GetEventSeenFlag(249), 1);
    EXPECT_EQ(GetEventSeenFlag(250), 1);
    EXPECT_EQ(GetNextLevelAct() & 0xFFFF, 0x1300u);
    EXPECT_EQ(PendingMovie, 1u);
    EXPECT_EQ(s.sceneIndex, 3);
    EXPECT_EQ(s.sceneStep, 3);
    play(60);
    EXPECT_EQ(s.sceneIndex, 3);
    EXPECT_EQ(StoryFinishedFlag, 0u);
}

// Brakklod's visit to the past: its event, the save, the walk to the
// village's edge and the way back to Vellgrove act 1 at entrance 1.
TEST_F(StorySceneTest, BrakklodsPastVisitSendsHimBackFromTheVillagesEdge) {
    StoryState& s = enter(3, 2);
    EXPECT_EQ(CurrentLevel, 34);
    play(60);
    EXPECT_EQ(GetEventSeenFlag(132), 1);
    EXPECT_EQ(s.resumePoint, 0x2200);
    EXPECT_EQ(s.sceneStep, 2);
    placePlayer({0.0f, 10.0f, 1165.0f + 310.0f});
    play(60);
    EXPECT_EQ(s.sceneStep, 2);
    placePlayer({0.0f, 10.0f, 1165.0f + 290.0f});
    play(60);
    EXPECT_EQ(GetEventSeenFlag(133), 1);
    EXPECT_EQ(GetNextLevelAct() & 0xFFFF, 0x1A01u);
    EXPECT_EQ(GetEntrance(), 1);
    EXPECT_EQ(s.sceneIndex, 3);
    EXPECT_EQ(s.sceneStep, -1);
}

// Ryn moves on to act 1 of the past without ending the scene, and the next
// step waits there.
TEST_F(StorySceneTest, RynsPastVisitMovesOnToTheSecondActWithoutFinishing) {
    StoryState& s = enter(5, 3);
    play(60);
    ASSERT_EQ(s.sceneStep, 2);
    placePlayer({0.0f, 0.0f, 1440.0f});
    play(3);
    EXPECT_EQ(GetNextLevelAct() & 0xFFFF, 0x2201u);
    EXPECT_EQ(s.sceneIndex, 3);
    EXPECT_EQ(s.sceneStep, 3);
    play(10);
    EXPECT_EQ(s.target, 0x2201); // waits for act 1
    at(34, 1);
    placePlayer({0.0f, 0.0f, 400.0f});
    play(40); // event 104 starts after the fade to black
    EXPECT_EQ(GetEventSeenFlag(104), 1);
    EXPECT_EQ(GetNextLevelAct() & 0xFFFF, 0x1D05u);
    EXPECT_EQ(s.sceneIndex, 4);
}

TEST_F(StorySceneTest, TorvyWaitsInThePastUntilAnEventSetsFlag219) {
    StoryState& s = enter(2, 6);
    placePlayer({17.69f, 0.0f, 480.85f});
    play(120);
    EXPECT_EQ(GetEventSeenFlag(68), 1);
    EXPECT_EQ(s.sceneStep, 2);
    EXPECT_EQ(GetEventSeenFlag(69), 0);
    SetEventFlag(219);
    play(40); // event 69 starts after the fade to black
    EXPECT_EQ(GetEventSeenFlag(69), 1);
    EXPECT_EQ(GetNextLevelAct() & 0xFFFF, 0x2100u);
    EXPECT_EQ(s.sceneIndex, 7);
}

TEST_F(StorySceneTest, ASecondGuideLightIsIgnored) {
    if (!kvHeapExists()) kvCreateHeap(); // the light's path lives there
    objtest::UseTestMatrices();           // the flying light draws
    StartGuideLight(3);
    Task* first = GuideLightTask;
    ASSERT_NE(first, nullptr);
    StartGuideLight(4);
    EXPECT_EQ(GuideLightTask, first);
    // The light flies once player 0 comes to its start.
    placePlayer({260.0f, 10.0f, 1230.0f + 150.0f});
    for (int i = 0; i < 5; ++i) RunAllTasks();
    EXPECT_EQ(FlyingGuideLight, nullptr);
    placePlayer({260.0f, 10.0f, 1230.0f + 90.0f});
    for (int i = 0; i < 5; ++i) RunAllTasks();
    EXPECT_NE(FlyingGuideLight, nullptr);
    DestroyTask(first);
    EXPECT_EQ(GuideLightTask, nullptr);
    StartGuideLight(4);
    EXPECT_NE(GuideLightTask, nullptr);
}

} // namespace

namespace {

// Q-702's story to the robot fights no stage table reaches yet: from a save
// before Forgemaw act 2's clear his first scene sends him there, and once it
// is cleared it sends him on to Q-701 (level 24); from a save before
// Steamvault's clear his Skarnhold scene waits, and once it is cleared it
// sends him to Q701R (level 25).
TEST_F(StorySceneTest, Q702sStoryRequestsBothRobotFightsAfterTheirStagesClear) {
    const Vec3 firstSpot {34.34f, 108.73f, -140.86f}, secondSpot {-140.36f, 0.27f, 5.44f};
    StoryState* s = &enter(6, 0);
    placePlayer(firstSpot);
    play(600);
    EXPECT_EQ(GetNextLevelAct() & 0xFFFF, 0x0A02u) << "Forgemaw act 2 first";
    placePlayer(secondSpot);
    play(600);
    EXPECT_EQ(GetEventSeenFlag(178), 0) << "nothing more before the clear";
    EXPECT_EQ(s->sceneIndex, 0);

    SetUp();
    StageClearCounts[6][10] = 1;
    s = &enter(6, 0);
    placePlayer(firstSpot);
    play(600);
    placePlayer(secondSpot);
    play(600);
    EXPECT_EQ(GetEventSeenFlag(178), 1);
    EXPECT_EQ(GetEventSeenFlag(180), 1);
    EXPECT_EQ(GetNextLevelAct() & 0xFFFF, 0x1800u) << "the Q-701 fight";

    SetUp();
    s = &enter(6, 8);
    play(600);
    EXPECT_EQ(GetEventSeenFlag(0x141), 1);
    EXPECT_EQ(s->sceneStep, 2) << "waits for Steamvault's clear";
    EXPECT_EQ(GetEventSeenFlag(0x142), 0);

    SetUp();
    StageClearCounts[6][12] = 1;
    s = &enter(6, 8);
    placePlayer({0.0f, 0.0f, 100.0f});
    play(600);
    EXPECT_EQ(GetEventSeenFlag(0x142), 1);
    EXPECT_EQ(GetNextLevelAct() & 0xFFFF, 0x1900u) << "the Q701R fight";
}

} // namespace
