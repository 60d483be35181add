// The storage plant's kinds as the set manager spawns them: a kind that
// ends itself nearer than the manager places it is spawned and ended again
// pass after pass at the edge of its range.
#include <cstring>

#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "objects/object_lists.h"
#include "objects/set_status.h"
#include "player/land/land_table.h"
#include "stages/steamvault/stage_data.h"
#include "tests/objects/object_fixture.h"

namespace {

using namespace objtest;

class SteamvaultSpawnTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        BindSteamvaultStageData();
        CurrentLevel = Level::Steamvault;
        CurrentAct = 0;
    }
    void TearDown() override {
        for (int act = 0; act < 4; ++act) ClearLandTableSlot(Level::Steamvault, act);
        StageObjectTexTable[Level::Steamvault] = nullptr;
        ObjectTest::TearDown();
    }
    static uint16_t KindOf(int act, const char* name) {
        const ObjectList* list = ObjectListTable[Level::Steamvault * kActCount + act];
        for (uint32_t i = 0; list != nullptr && i < list->count; ++i)
            if (list->entries[i].name != nullptr && std::strcmp(list->entries[i].name, name) == 0)
                return static_cast<uint16_t>(i);
        ADD_FAILURE() << name << " is not in act " << act << "'s list";
        return 0;
    }
};

// The jellyfish tank (half sizes 40, 30, 40) ends once player 0 and the
// camera are both more than 340 from it. Placed by the manager out to 400,
// it was made and ended again every pass between the two; now the manager
// places it only where it stays.
TEST_F(SteamvaultSpawnTest, JellyfishTankIsPlacedOnlyWhereItStays) {
    const uint16_t tank = KindOf(0, "O KURAGE");
    struct Case {
        float distance;
        bool placed;
    };
    const Case cases[] = {{200.0f, true}, {290.0f, true}, {330.0f, false}, {360.0f, false}, {395.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        DestroyAllTasks();
        UseFile(0, {{tank, 0.0f, 0.0f, 0.0f, 40.0f, 0, 0, 30.0f, 40.0f}});
        PlacePlayer0(c.distance, 0.0f, 0.0f);
        CameraData.position = {c.distance, 0.0f, 0.0f};
        ASSERT_NE(CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask), nullptr);
        for (int frame = 0; frame < 60; ++frame) RunAllTasks();
        ASSERT_EQ(SetStatusCount, 1);
        EXPECT_EQ(SetStatusTable[0].spawnCount, c.placed ? 1 : 0);
        EXPECT_EQ((SetStatusTable[0].flags & kSetStatusAlive) != 0, c.placed);
    }
}

// The bridge stays within 1500 of its place: the set places it as far out,
// so it stands over its gap (and can turn) before a player reaches the gap,
// 310 from its pivot; it is built once, not once a pass.
TEST_F(SteamvaultSpawnTest, BridgeIsPlacedAsFarOutAsItStays) {
    CurrentAct = 2;
    const uint16_t bridge = KindOf(2, "O BRIDGE");
    struct Case {
        float distance;
        bool placed;
    };
    const Case cases[] = {{310.0f, true}, {1000.0f, true}, {1490.0f, true}, {1600.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        DestroyAllTasks();
        UseFile(2, {{bridge, 0.0f, 68.0f, -1810.0f}});
        PlacePlayer0(0.0f, 68.0f, -1810.0f + c.distance);
        CameraData.position = {0.0f, 68.0f, -1810.0f + c.distance};
        ASSERT_NE(CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask), nullptr);
        for (int frame = 0; frame < 30; ++frame) RunAllTasks();
        ASSERT_EQ(SetStatusCount, 1);
        EXPECT_EQ(SetStatusTable[0].spawnCount, c.placed ? 1 : 0);
        EXPECT_EQ((SetStatusTable[0].flags & kSetStatusAlive) != 0, c.placed);
    }
}

} // namespace
