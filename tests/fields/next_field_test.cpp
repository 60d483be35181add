// Where each character's clear of a built stage leads: the story's resume
// point in a field, where the stage start puts the player. The places are
// the stages' return points (the field positions an uncleared stage sends
// the player back to), so the entrance a clear leads to must stand by them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/flow/game_state.h"
#include "core/flow/save/save_file.h"
#include "core/flow/stage.h"
#include "core/flow/story/story_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/save_point.h"

namespace {

class NextFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap(); // the start task comes from the game's pool
        InitTaskSystem();
        StoryStates[0] = {};
        CurrentStoryState = &StoryStates[0];
        std::memset(StageClearCounts, 0, sizeof StageClearCounts);
    }
    void TearDown() override {
        CurrentStoryState = nullptr;
        ClearSaveRequest();
        CurrentLevel = 0;
        CurrentAct = 0;
        SetEntrance(0);
    }
    // Where the stage start puts the player in the field a clear leads to.
    static Vec3 StartAfterClear(int character, int stage) {
        CurrentCharacter = static_cast<uint16_t>(character);
        StageClearCounts[character][stage] = 1; // LeaveStage counted the clear
        SetNextFieldAfterStage(stage, 0);
        CurrentLevel = NextLevel;
        CurrentAct = NextAct;
        Task* t = CreateTask(kTaskWork, 1, NullFunction);
        EXPECT_NE(t, nullptr);
        ClearRestartPoint();
        FieldReturnPointer = nullptr;
        SetStartPosition(t->work);
        const Vec3 at = t->work->position;
        DestroyTask(t);
        return at;
    }
};

// The return points by character and stage (x, y, z), the field they lie
// in, and how near the entrance must be: the fields' entrances are not
// placed at the return points, the nearest lies within 20 of most.
TEST_F(NextFieldTest, AClearLeadsToTheEntranceByTheStagesReturnPoint) {
    struct Case {
        int character, stage, field;
        Vec3 returnPoint;
        float within;
    };
    constexpr int Z = Character::Zibex, T = Character::Torvy, B = Character::Brakklod, R = Character::Ryn,
                  Q = Character::Q702, G = Character::Gub;
    const Case cases[] = {
        {Z, Level::Tidemarl, Level::VellgroveFirst, {-492.8f, 0.0f, 2053.8f}, 20.0f},
        {Z, Level::Lumifair, Level::VellgroveFirst, {785.3f, 50.0f, 1771.7f}, 20.0f},
        {Z, Level::Rushvane, Level::VellgroveFirst, {347.8f, 0.0f, 1370.3f}, 105.0f},
        {Z, Level::Gusteryn, Level::Orlumbra, {644.9f, 59.1f, -155.0f}, 195.0f}, // the same spot, 191 below
        {Z, Level::Cindrel, Level::Orlumbra, {-1945.7f, -351.5f, 1646.6f}, 50.0f},
        {Z, Level::Dunmarro, Level::Orlumbra, {-1492.0f, 40.8f, -66.6f}, 25.0f},
        {T, Level::Rushvane, Level::VellgroveFirst, {347.8f, 0.0f, 1370.3f}, 105.0f},
        {T, Level::Gusteryn, Level::Orlumbra, {644.9f, 59.1f, -155.0f}, 195.0f},
        {T, Level::Dunmarro, Level::Orlumbra, {-1492.0f, 40.8f, -66.6f}, 25.0f},
        {B, Level::Rushvane, Level::VellgroveFirst, {272.0f, 4.0f, 294.9f}, 20.0f},
        {B, Level::Cindrel, Level::Orlumbra, {-1945.7f, -351.5f, 1646.6f}, 50.0f},
        {R, Level::Lumifair, Level::VellgroveFirst, {785.3f, 50.0f, 1771.7f}, 20.0f},
        {Q, Level::Tidemarl, Level::VellgroveFirst, {-492.8f, 0.0f, 2053.8f}, 20.0f},
        {Q, Level::Gusteryn, Level::Orlumbra, {644.9f, 59.1f, -155.0f}, 195.0f},
        {Q, Level::Cindrel, Level::Orlumbra, {-1945.7f, -351.5f, 1646.6f}, 50.0f},
        {G, Level::Tidemarl, Level::VellgroveFirst, {-492.8f, 0.0f, 2053.8f}, 20.0f},
        {G, Level::Lumifair, Level::VellgroveFirst, {785.3f, 50.0f, 1771.7f}, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "character " << c.character << ", stage " << c.stage);
        const Vec3 at = StartAfterClear(c.character, c.stage);
        EXPECT_EQ(NextLevel, c.field);
        const float d = std::hypot(at.x - c.returnPoint.x, at.y - c.returnPoint.y, at.z - c.returnPoint.z);
        EXPECT_LT(d, c.within) << "the start (" << at.x << ", " << at.y << ", " << at.z << ")";
        // The story resumes there.
        EXPECT_EQ(CurrentStoryState->resumePoint, NextLevel << 8 | NextAct);
        EXPECT_EQ(CurrentStoryState->entrance, static_cast<uint16_t>(GetEntrance()));
    }
}

// Aerolune and the two flights land on Skarnhold's pier.
TEST_F(NextFieldTest, AeroluneAndTheFlightsLeadToThePier) {
    const int cases[][2] = {{Character::Zibex, Level::Aerolune}, {Character::Torvy, Level::Aerolune},
                            {Character::Brakklod, Level::Aerolune}, {Character::Zibex, Level::NimbrelA},
                            {Character::Torvy, Level::NimbrelB}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "character " << c[0] << ", stage " << c[1]);
        const Vec3 at = StartAfterClear(c[0], c[1]);
        EXPECT_EQ(NextLevel, Level::SkarnholdOut);
        EXPECT_EQ(NextAct, 0);
        EXPECT_FLOAT_EQ(at.y, 700.0f);
        EXPECT_FLOAT_EQ(at.z, -1000.0f);
    }
}

// The first water fight has no return point: a story that wins it resumes
// where the next scene of Zibex's story takes place.
TEST_F(NextFieldTest, TheFirstWaterFightLeadsZibexToHisNextScene) {
    const SequenceRecord& next = GetStoryTable(Character::Zibex)[1];
    StartAfterClear(Character::Zibex, Level::Murko0);
    EXPECT_EQ(NextLevel, next.level);
    EXPECT_EQ(NextAct, next.act);
    EXPECT_EQ(GetEntrance(), next.entrance);
    EXPECT_EQ(CurrentStoryState->resumePoint, next.level << 8 | next.act);
    EXPECT_EQ(CurrentStoryState->entrance, next.entrance);
}

// The machine over the sea has none either: Zibex (his third scene) and
// Torvy (his second) are sent into it from Orlumbra, where the scene waits
// for the clear; the clear brings each back to that scene's place.
TEST_F(NextFieldTest, TheMachineOverTheSeaLeadsBackToTheSceneThatSentThemIntoIt) {
    const int cases[][2] = {{Character::Zibex, 2}, {Character::Torvy, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "character " << c[0]);
        const SequenceRecord& scene = GetStoryTable(c[0])[c[1]];
        StartAfterClear(c[0], Level::Stingrax);
        EXPECT_EQ(NextLevel, scene.level);
        EXPECT_EQ(NextAct, scene.act);
        EXPECT_EQ(GetEntrance(), scene.entrance);
        EXPECT_EQ(CurrentStoryState->resumePoint, scene.level << 8 | scene.act);
    }
}

} // namespace
