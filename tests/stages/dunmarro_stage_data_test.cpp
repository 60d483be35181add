// The sandboard run's compiled-in course: the object list the set files
// index, the hill's land under the whole run and the hazards' paths on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/bind/land_records.h"
#include "core/ids.h"
#include "objects/object_lists.h"
#include "platform/kv/model.h"
#include "stages/dunmarro/course_objects.h"
#include "stages/dunmarro/path_hazards.h"
#include "stages/dunmarro/stage_data.h"

namespace {

TEST(DunmarroStageData, ObjectListHoldsTheCourseKindsUnderTheirIndexes) {
    const ObjectList* list = DunmarroObjectLists.acts[0];
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 39u);
    EXPECT_EQ(DunmarroObjectLists.acts[1], list) << "act 1 shares the list";
    struct Row { uint32_t index; const char* name; TaskFunc main; };
    const Row rows[] = {
        {0, "RING   ", nullptr},          {1, "O GRING", nullptr},
        {21, "WALL   ", nullptr},         {22, "BIG CACTUS A", BigCactusAMain},
        {25, "SMALL CACTUS A", SmallCactusAMain}, {27, "ROCK", SandRockMain},
        {29, "PILLAR S", PillarSMain},     {31, "PILLAR L", PillarLMain},
        {33, "SAND JUMP", SandJumpExec},   {34, "SAND GATE", SandGateMain},
        {35, "O SFROG ", SandFrogExec},    {38, "COLLI CUBE", nullptr},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(std::string(list->entries[r.index].name), r.name) << r.index;
        if (r.main != nullptr) EXPECT_EQ(list->entries[r.index].main, r.main) << r.name;
    }
    EXPECT_FLOAT_EQ(list->entries[28].range, 5760000.0f);
    EXPECT_FLOAT_EQ(list->entries[22].range, 1440000.0f);
}

// Every point of the run, from the start pad over the slope to the foot,
// has land under it at the hill's height: a gap drops the board.
TEST(DunmarroStageData, LandLiesUnderTheWholeRun) {
    BindDunmarroStageData();
    const LandTable* land = LandTableSlots[Level::Dunmarro * kLandActCount];
    ASSERT_NE(land, nullptr);
    struct Box { float x0, x1, z0, z1; };
    std::vector<Box> boxes;
    // The last piece is the pad at the run's end, off the hill.
    for (int i = 0; i + 1 < land->entryCount; ++i) {
        const auto* m = static_cast<const Model*>(land->entries[i].object->model);
        Box b{1e9f, -1e9f, 1e9f, -1e9f};
        for (uint32_t k = 0; k < m->vertexCount; ++k) {
            b.x0 = std::min(b.x0, m->points[k].x), b.x1 = std::max(b.x1, m->points[k].x);
            b.z0 = std::min(b.z0, m->points[k].z), b.z1 = std::max(b.z1, m->points[k].z);
            EXPECT_NEAR(m->points[k].y, DunmarroGroundHeight(m->points[k].x), 0.01f);
        }
        boxes.push_back(b);
    }
    const float half = kDunmarroCourseWidth / 2;
    for (float x = -kDunmarroPadLength + 1; x < kDunmarroSlopeLength + kDunmarroPadLength; x += 50.0f) {
        for (float z = -half + 1; z < half; z += 100.0f) {
            const bool covered = std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) {
                return x >= b.x0 && x <= b.x1 && z >= b.z0 && z <= b.z1;
            });
            ASSERT_TRUE(covered) << "no land at " << x << ", " << z;
        }
    }
    EXPECT_FLOAT_EQ(DunmarroGroundHeight(-100.0f), 0.0f);
    EXPECT_FLOAT_EQ(DunmarroGroundHeight(1000.0f), -300.0f);
    EXPECT_FLOAT_EQ(DunmarroGroundHeight(kDunmarroSlopeLength + 500.0f), -kDunmarroSlopeLength * kDunmarroSlopeDrop);
}

TEST(DunmarroStageData, HazardPathsHaveTheirPointCounts) {
    BindDunmarroStageData();
    for (const RollingHeadRecord& r : RollingHeadRecords) {
        ASSERT_EQ(r.pointCount, 200u);
        EXPECT_GT(r.points[0].y, r.points[199].y) << "a head rolls downhill";
    }
    for (const SandSnakeRecord& r : SandSnakeRecords) ASSERT_EQ(r.pointCount, 199u);
}

} // namespace
