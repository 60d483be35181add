// The drop press's cycle: the first wait, the fall, the wait at the bottom,
// the rise and the rest, and when it bursts.
#include <gtest/gtest.h>

#include <vector>

#include "core/draw/scene_state.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "player/player_slots.h"
#include "stages/tidemarl/drop_press.h"
#include "stage_object_fixture.h"

namespace {

class DropPressTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
    }
    void TearDown() override {
        StageObjectTest::TearDown();
    }
};

TEST_F(DropPressTest, CycleLengths) {
    Task* press = CreateTask(kTaskWork | kTaskSmallWork, 3, DropPressExec);
    press->work->position = {0.0f, 100.0f, 0.0f};
    std::vector<uint16_t> cycle;
    std::vector<float> height;
    for (int f = 0; f < 380; ++f) {
        RunTaskList(3);
        cycle.push_back(DropPressCycle(press));
        height.push_back(press->work->position.y);
    }
    // Frame f (from 0) of the run. The first wait: 31 frames at the top.
    for (int f = 0; f <= 30; ++f) ASSERT_EQ(cycle[f], 0) << f;
    // The fall: c 1, 3, ..., 91 in 45 frames.
    EXPECT_EQ(cycle[31], 1);
    EXPECT_EQ(cycle[32], 3);
    EXPECT_EQ(cycle[75], 89);
    EXPECT_EQ(cycle[76], 91);
    EXPECT_NEAR(height[76], 100.0f - 38.0f * 0.99985f, 0.02f) << "at the bottom, sin 91 degrees down";
    // 31 frames at the bottom, then the rise from 92 to 180 in 89 frames.
    for (int f = 77; f <= 107; ++f) ASSERT_EQ(cycle[f], 91) << f;
    EXPECT_EQ(cycle[108], 92);
    EXPECT_EQ(cycle[196], 180);
    EXPECT_NEAR(height[196], 100.0f, 0.01f);
    // The rest at the top while c runs 181..360; past 360 it returns to 0 and falls again at once.
    EXPECT_EQ(cycle[197], 181);
    EXPECT_EQ(cycle[376], 360);
    EXPECT_EQ(cycle[377], 0);
    EXPECT_EQ(cycle[378], 1);
    EXPECT_EQ(cycle[379], 3);
}

} // namespace
