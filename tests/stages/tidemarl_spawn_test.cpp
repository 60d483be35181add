// Every kind of the beach's own list (and its water strider) placed once
// around player 0 in each act, spawned by the set manager with the stage's
// models bound, run for a while and ranged out again: no fault, no write
// past a heap block, every record spawned and every object gone once the
// player is far away.
#include <vector>

#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "objects/object_lists.h"
#include "objects/path.h"
#include "player/collision/collision_info.h"
#include "player/land/land_table.h"
#include "stages/tidemarl/sea_creature.h"
#include "stages/tidemarl/stage_data.h"
#include "tests/objects/object_fixture.h"

namespace {

using namespace objtest;

// The first kinds of the stage's own (the water strider and the beach's
// objects); the three after the dolphin switch belong to the fishing
// character and the last two are common kinds.
constexpr int kFirst = 31, kLast = 81;
constexpr int kFishingFirst = 76, kFishingLast = 78;
constexpr int kFootprints = 61, kChaseSummon = 67, kPathSummon = 69, kClearCharacter = 81, kFrog = 80;

class TidemarlSpawnTest : public ObjectTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        savedPaths_ = ActPathListTable;
        BindTidemarlStageData();
        ClearSeaCreatureState();
        CurrentLevel = Level::Tidemarl;
        CurrentAct = static_cast<int16_t>(GetParam());
    }
    void TearDown() override {
        ClearSeaCreatureState();
        for (int act = 0; act < 3; ++act) ClearLandTableSlot(Level::Tidemarl, act);
        StageObjectTexTable[Level::Tidemarl] = nullptr;
        ActPathListTable = savedPaths_;
        ObjectTest::TearDown();
    }
    const ActPathList* savedPaths_ = nullptr;
};

TEST_P(TidemarlSpawnTest, EveryKindSpawnsRunsAndRangesOut) {
    const ObjectList* list = ObjectListTable[Level::Tidemarl * kActCount + GetParam()];
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 84u);
    std::vector<Placement> records;
    std::vector<int> kinds;
    for (int k = kFirst; k <= kLast; ++k) {
        if (k >= kFishingFirst && k <= kFishingLast) continue;
        if (list->entries[k].main == nullptr) continue;
        // The summoners stand where the player is, so they call the
        // creature; the stage ends keep out of their touch; the rest stand
        // on a ring 60 to 300 units out.
        float x = 0.0f, z = 0.0f;
        if (k == kChaseSummon || k == kPathSummon) {
            x = 10.0f;
        } else if (k == kClearCharacter || k == kFrog) {
            x = k == kFrog ? 250.0f : -250.0f;
        } else {
            const auto n = static_cast<float>(kinds.size());
            x = 60.0f + 5.0f * n;
            z = (kinds.size() % 2 == 0 ? 1.0f : -1.0f) * (20.0f + 2.0f * n);
        }
        records.push_back({static_cast<uint16_t>(k), x, 0.0f, z});
        kinds.push_back(k);
    }
    ASSERT_GE(kinds.size(), 45u);
    UseFile(GetParam(), records);
    TaskWork* p0 = PlacePlayer0(0.0f, 0.0f, 0.0f);
    // A body where the player stands: what the summoners look for.
    CollisionEntry body{};
    body.shape = kShapeSphere;
    body.a = 5.0f;
    InitCollision(player0, &body, 1, 0);
    ASSERT_NE(p0->collision, nullptr);
    p0->collision->entries[0].centre = p0->position;
    CameraData.position = {0.0f, 40.0f, -80.0f};
    Task* manager = CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
    ASSERT_NE(manager, nullptr);
    for (int frame = 0; frame < 240; ++frame) RunAllTasks();
    ASSERT_EQ(SetStatusCount, static_cast<int16_t>(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_GE(SetStatusTable[i].spawnCount, 1) << list->entries[kinds[i]].name;
    }
    // The chase summoner called the creature in act 0's sea.
    if (GetParam() == 0) EXPECT_NE(SeaCreature.task, nullptr);
    // Far away, every placed object ranges out; the footprints are the
    // player's and end only with the act.
    p0->position = {20000.0f, 0.0f, 20000.0f};
    SetPlayerPosition(0, p0->position.x, p0->position.y, p0->position.z);
    p0->collision->entries[0].centre = p0->position;
    CameraData.position = p0->position;
    for (int frame = 0; frame < 10; ++frame) RunAllTasks();
    for (size_t i = 0; i < records.size(); ++i) {
        if (kinds[i] == kFootprints) continue;
        EXPECT_EQ(SetStatusTable[i].flags & kSetStatusAlive, 0) << list->entries[kinds[i]].name;
    }
}

// Rows whose list and range the stage sets apart from the common default:
// the bubble emitter comes within 200 units into list 4, the collision
// shapes run in list 2, and the emerald piece spawns within 600 units.
TEST_P(TidemarlSpawnTest, KindsSpawnIntoTheirOwnListsWithinTheirOwnRanges) {
    constexpr uint16_t kCSphere = 22, kBubbles = 28, kEmeraldPiece = 7;
    struct Row {
        uint16_t kind;
        float near, far; // spawned at near, not at far
        int list;
    };
    const Row rows[] = {{kBubbles, 190.0f, 210.0f, 4}, {kCSphere, 590.0f, 610.0f, 2}, {kEmeraldPiece, 590.0f, 610.0f, -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        DestroyAllTasks();
        UseFile(GetParam(), {{r.kind, r.near, 0.0f, 0.0f}, {r.kind, -r.far, 0.0f, 0.0f}});
        PlacePlayer0(0.0f, 0.0f, 0.0f);
        CameraData.position = {0.0f, 40.0f, -80.0f};
        ASSERT_NE(CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask), nullptr);
        for (int frame = 0; frame < 3; ++frame) RunAllTasks();
        ASSERT_EQ(SetStatusCount, 2);
        EXPECT_GE(SetStatusTable[0].spawnCount, 1) << "within its range";
        EXPECT_EQ(SetStatusTable[1].spawnCount, 0) << "beyond its range";
        if (r.list < 0) continue; // it moves off its place at once
        bool inList = false;
        for (Task* t = TaskListHeads[r.list]; t != nullptr; t = t->next)
            inList = inList || (t->work != nullptr && t->work->position.x == r.near);
        EXPECT_TRUE(inList) << "in task list " << r.list;
    }
}

INSTANTIATE_TEST_SUITE_P(Acts, TidemarlSpawnTest, ::testing::Values(0, 1, 2));

} // namespace
