// The fortress's kinds that the placement spawns by player 0's distance and
// that keep themselves by the camera's: placed while the camera looks on
// from far away, each is built once and stays while he is near.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "objects/object_lists.h"
#include "objects/set_status.h"
#include "player/land/land_table.h"
#include "stages/aerolune/stage_data.h"
#include "tests/objects/object_fixture.h"

namespace {

using namespace objtest;

class AeroluneSpawnTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        BindAeroluneStageData();
        CurrentLevel = Level::Aerolune;
        CurrentAct = 0;
    }
    void TearDown() override {
        for (int act = 0; act < 3; ++act) ClearLandTableSlot(Level::Aerolune, act);
        StageObjectTexTable[Level::Aerolune] = nullptr;
        ObjectTest::TearDown();
    }
    static uint16_t KindNamed(const char* name) {
        const ObjectList* list = AeroluneObjectLists.acts[0];
        for (uint32_t i = 0; i < list->count; ++i)
            if (list->entries[i].name != nullptr && std::strcmp(list->entries[i].name, name) == 0)
                return static_cast<uint16_t>(i);
        ADD_FAILURE() << "no kind " << name;
        return 0;
    }
};

TEST_F(AeroluneSpawnTest, KindsPlacedWhileTheCameraIsAwaySpawnOnceAndStay) {
    const char* const kinds[] = {"TANK_H", "HANGPOLE", "CYL_S", "FENCE_L", "FENCE_M",
                                 "FENCE_S", "UNTEI",    "RADDER", "DUCT_0"};
    for (const char* name : kinds) {
        SCOPED_TRACE(name);
        DestroyAllTasks();
        InitTaskSystem();
        const uint16_t kind = KindNamed(name);
        const float range = std::sqrt(AeroluneObjectLists.acts[0]->entries[kind].range);
        // He stands within the kind's spawn range of it, the camera five
        // times as far off on the other side.
        UseFile(0, {{kind, 0.0f, 0.0f, 0.0f, 0.0f}});
        PlacePlayer0(range * 0.9f, 0.0f, 0.0f);
        CameraData.position = {-5.0f * range, 0.0f, 0.0f};
        ASSERT_NE(CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask), nullptr);
        for (int frame = 0; frame < 60; ++frame) RunAllTasks();
        ASSERT_EQ(SetStatusCount, 1);
        EXPECT_EQ(SetStatusTable[0].spawnCount, 1) << "built once, not once a pass";
        EXPECT_NE(SetStatusTable[0].flags & kSetStatusAlive, 0);
        // Far from both, it goes.
        player0->work->position = {10.0f * range, 0.0f, 0.0f};
        SetPlayerPosition(0, 10.0f * range, 0.0f, 0.0f);
        for (int frame = 0; frame < 5; ++frame) RunAllTasks();
        EXPECT_EQ(SetStatusTable[0].flags & kSetStatusAlive, 0);
    }
}

} // namespace
