// Every attraction kind of the park's list placed once around player 0 in
// each act, spawned by the set manager, run for a while and ranged out
// again: no fault, no write past a heap block, every record spawned and
// every object gone once the player is far away.
#include <cstring>
#include <string>
#include <vector>

#include "core/flow/stage.h"
#include "core/ids.h"
#include "objects/object_lists.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "stages/lumifair/attractions/attractions.h"
#include "tests/objects/object_fixture.h"

namespace {

using namespace objtest;

// The kinds of this folder, found in the list by name.
const char* const kAttractionNames[] = {
    "O DOOR",     "O DOOR B",   "O DOOR MIRROR", "O DOUBLE DOOR", "O GO ROUND", "O PIRATES",    "O ROOF",
    "O FLOAT",    "O FLYER",    "O FOOTHOLD",    "O PIT",         "O CATAPULT", "O BOWLING",    "O BALL",
    "O BARREL",   "O SHUTTER",  "O MONITOR",     "O TP RING",     "O FENCE 1",  "O FENCE 2",    "O PLANT 1",
    "O PLANT 2",  "O PLANT 3",  "O PLANT 4",     "O PLANT 5",     "O PLANT 6",  "O BOW WINDOW", "O GIRDER",
    "O LAMP",     "O CANDLE 1", "O CANDLE 2",    "O FLAG 1",      "O FLAG 2",   "O FLAG W LAMP",
};

class LumifairAttractionSpawnTest : public ObjectTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        BindLumifairAttractionModels();
        FreeAllDynamicObjects();
        DynamicCollisionList.count = 0;
        CurrentLevel = Level::Lumifair;
        CurrentAct = static_cast<int16_t>(GetParam());
    }
    void TearDown() override {
        DestroyAllTasks();
        EXPECT_EQ(DynamicCollisionList.count, 0) << "every platform let go of its land";
        FreeAllDynamicObjects();
        DynamicCollisionList.count = 0;
        ObjectTest::TearDown();
    }
};

TEST_P(LumifairAttractionSpawnTest, EveryKindSpawnsRunsAndRangesOut) {
    const ObjectList* list = ObjectListTable[Level::Lumifair * kActCount + GetParam()];
    ASSERT_NE(list, nullptr);
    std::vector<Placement> records;
    std::vector<std::string> names;
    for (const char* name : kAttractionNames) {
        int kind = -1;
        for (uint32_t k = 0; k < list->count; ++k)
            if (list->entries[k].name != nullptr && std::strcmp(list->entries[k].name, name) == 0) kind = static_cast<int>(k);
        ASSERT_GE(kind, 0) << name;
        ASSERT_NE(list->entries[kind].main, nullptr) << name;
        const auto n = static_cast<float>(records.size());
        records.push_back({static_cast<uint16_t>(kind), 60.0f + 5.0f * n, 0.0f, (records.size() % 2 ? -1.0f : 1.0f) * (20.0f + 2.0f * n)});
        names.emplace_back(name);
    }
    UseFile(GetParam(), records);
    TaskWork* p0 = PlacePlayer0(0.0f, 0.0f, 0.0f);
    CollisionEntry body{};
    body.shape = kShapeSphere;
    body.a = 5.0f;
    InitCollision(player0, &body, 1, 0);
    p0->collision->entries[0].centre = p0->position;
    CameraData.position = {0.0f, 40.0f, -80.0f};
    Task* manager = CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
    ASSERT_NE(manager, nullptr);
    for (int frame = 0; frame < 240; ++frame) RunAllTasks();
    ASSERT_EQ(SetStatusCount, static_cast<int16_t>(records.size()));
    for (size_t i = 0; i < records.size(); ++i) EXPECT_GE(SetStatusTable[i].spawnCount, 1) << names[i];
    EXPECT_GT(DynamicCollisionList.count, 0) << "the platforms are land";

    p0->position = {20000.0f, 0.0f, 20000.0f};
    SetPlayerPosition(0, p0->position.x, p0->position.y, p0->position.z);
    p0->collision->entries[0].centre = p0->position;
    CameraData.position = p0->position;
    for (int frame = 0; frame < 10; ++frame) RunAllTasks();
    for (size_t i = 0; i < records.size(); ++i) {
        // Candelabras outside the dark act do nothing at all, not even range out.
        if (GetParam() != 2 && names[i].starts_with("O CANDLE")) continue;
        EXPECT_EQ(SetStatusTable[i].flags & kSetStatusAlive, 0) << names[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Acts, LumifairAttractionSpawnTest, ::testing::Values(0, 1, 2));

} // namespace
