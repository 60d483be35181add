// The volcano's kinds as the set manager spawns them: every built kind of
// its list placed once around player 0 in each act, with the stage's
// models bound, run for a while and ranged out again; and the breaking
// floor, which must stay built for as long as the manager keeps it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "objects/object_lists.h"
#include "objects/set_status.h"
#include "player/land/land_table.h"
#include "stages/cindrel/cindrel.h"
#include "stages/cindrel/stage_data.h"
#include "tests/objects/object_fixture.h"

namespace {

using namespace objtest;

constexpr uint16_t kBreakStep = 52;
// The clear marker ends the act: it is not placed here.
constexpr uint16_t kClearMarker = 83;
constexpr uint16_t kDynamite = 21, kLavaSea = 24, kLid = 57, kMountainGrass = 62;

class CindrelSpawnTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        BindCindrelStageData();
        CurrentLevel = Level::Cindrel;
        CurrentAct = 0;
        CindrelLevelWork = nullptr;
    }
    void TearDown() override {
        for (int act = 0; act < 3; ++act) ClearLandTableSlot(Level::Cindrel, act);
        StageObjectTexTable[Level::Cindrel] = nullptr;
        CindrelLevelWork = nullptr;
        ObjectTest::TearDown();
    }
    Task* StartManager(float x) {
        TaskWork* p0 = PlacePlayer0(x, 0.0f, 0.0f);
        CameraData.position = {x, 40.0f, -80.0f};
        Task* manager = CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
        (void)p0;
        return manager;
    }
    void MovePlayer(float x) {
        player0->work->position = {x, 0.0f, 0.0f};
        SetPlayerPosition(0, x, 0.0f, 0.0f);
        CameraData.position = {x, 40.0f, -80.0f};
    }
};

// The floor spawns within 799 of the player. Between 550 and 799 it used to
// end itself each pass and be spawned anew the next, so it never kept a
// broken block; it now stays until the player is beyond its row's range.
TEST_F(CindrelSpawnTest, BreakingFloorStaysBuiltAcrossItsWholeSpawnRange) {
    UseFile(0, {{kBreakStep, 0.0f, 0.0f, 0.0f, 2.0f}});
    ASSERT_NE(StartManager(650.0f), nullptr);
    for (int frame = 0; frame < 60; ++frame) RunAllTasks();
    ASSERT_EQ(SetStatusCount, 1);
    EXPECT_EQ(SetStatusTable[0].spawnCount, 1) << "built once, not once a pass";
    EXPECT_NE(SetStatusTable[0].flags & kSetStatusAlive, 0);
    Task* floor = SetStatusTable[0].task;
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->work->mode, 1);
    // Beyond the spawn range it ends, and coming back builds it once more.
    MovePlayer(2000.0f);
    for (int frame = 0; frame < 5; ++frame) RunAllTasks();
    EXPECT_EQ(SetStatusTable[0].flags & kSetStatusAlive, 0);
    MovePlayer(700.0f);
    for (int frame = 0; frame < 30; ++frame) RunAllTasks();
    EXPECT_EQ(SetStatusTable[0].spawnCount, 2);
}

class CindrelEveryKindTest : public CindrelSpawnTest, public ::testing::WithParamInterface<int> {};

TEST_P(CindrelEveryKindTest, EveryBuiltKindSpawnsRunsAndRangesOut) {
    const int act = GetParam();
    CurrentAct = static_cast<int16_t>(act);
    const ObjectList* list = ObjectListTable[Level::Cindrel * kActCount + act];
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 97u);
    std::vector<Placement> records;
    std::vector<uint16_t> kinds;
    for (uint16_t k = 21; k < list->count; ++k) {
        if (list->entries[k].main == nullptr || k == kClearMarker) continue;
        // On a widening ring, but always well within the kind's own range.
        const ObjectListEntry& e = list->entries[k];
        const float range = (e.spawnFlags & kSpawnOwnRange) != 0 ? std::sqrt(e.range) : std::sqrt(kDefaultSpawnRangeSq);
        const float out = std::min(40.0f + 4.0f * static_cast<float>(kinds.size()), 0.5f * range);
        const float side = kinds.size() % 2 == 0 ? 1.0f : -1.0f;
        records.push_back({k, out * 0.8f, 0.0f, side * out * 0.6f});
        kinds.push_back(k);
    }
    UseFile(act, records);
    ASSERT_NE(StartManager(0.0f), nullptr);
    for (int frame = 0; frame < 240; ++frame) RunAllTasks();
    ASSERT_EQ(SetStatusCount, static_cast<int16_t>(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_GE(SetStatusTable[i].spawnCount, 1) << list->entries[kinds[i]].name;
    // Far away, every placed object ranges out but the few that stay for
    // the act: the lava sea (it keeps its own place), the dynamite (Q-702's
    // rocks look it up), the lid (it has no range test) and the grass
    // outside act 2 (it does nothing there).
    MovePlayer(40000.0f);
    for (int frame = 0; frame < 10; ++frame) RunAllTasks();
    for (size_t i = 0; i < records.size(); ++i) {
        if (SetStatusTable[i].flags & kSetStatusCleared) continue; // used up, as its kind is meant to be
        const uint16_t k = kinds[i];
        if (k == kDynamite || k == kLavaSea || k == kLid || (k == kMountainGrass && act != 2)) continue;
        EXPECT_EQ(SetStatusTable[i].flags & kSetStatusAlive, 0) << list->entries[k].name;
    }
}

INSTANTIATE_TEST_SUITE_P(Acts, CindrelEveryKindTest, ::testing::Values(0, 1, 2));

} // namespace
