// Act 0's way on from gate A on the act's own land, by the stick alone:
// east along the low road through gate A (it opens as he comes), north up
// the ramp, south along the floor at its head onto switch 2, which he
// presses by walking onto it; the cage comes down to him, he walks in, it
// carries him up to the upper floor, and he runs from it past the pickup
// round to the top of the ramp down toward gate B.
#include <gtest/gtest.h>

#include <cmath>

#include "core/bind/slot_binding.h"
#include "objects/common/switches.h"
#include "objects/set_status.h"
#include "stages/forgemaw/elevators.h"
#include "stages/forgemaw/gates.h"
#include "stages/forgemaw/stage_data.h"
#include "tests/stages/forgemaw_course.h"
#include "tests/stages/forgemaw_kind_index.h"

namespace {

using forgemaw_course::FactoryCourse;

// Switch 2 where the kit sets it, beside the floor at the ramp's head, and
// the cage's record where it waits, up at the upper floor.
constexpr Vec3 kSwitch2{1331.0f, -239.0f, -1200.0f};
constexpr float kSwitch2Id = 2.0f;
constexpr Vec3 kCage{1271.0f, 154.0f, -1457.0f};

Task* CageTask() {
    for (int i = 0; i < SetStatusCount; ++i)
        if (SetStatusTable[i].task != nullptr && SetStatusTable[i].task->exec == Elevator1Main)
            return SetStatusTable[i].task;
    return nullptr;
}

TEST(ForgemawCageWay, ZibexWalksPastGateAPressesSwitch2AndRidesTheCageUp) {
    constexpr float kStartX = 960.0f, kStartZ = -1532.155f;
    RunStandInSlotBinders();
    FactoryCourse c({kStartX, ForgemawGroundHeight(0, kStartX, kStartZ, 0.0f), kStartZ}, nullptr, 0);
    ResetSwitchFlags();
    objtest::Placement sw{ForgemawKindIndex("O SWITCH"), kSwitch2.x, kSwitch2.y, kSwitch2.z};
    sw.p2 = kSwitch2Id;
    c.Place({{ForgemawKindIndex("O GATE_A"), kGateAPlace.x, kGateAPlace.y, kGateAPlace.z},
             sw,
             {ForgemawKindIndex("O Elevator1"), kCage.x, kCage.y, kCage.z}});
    // Through gate A and up the ramp to its head.
    ASSERT_TRUE(c.RunTo(1120.0f, kStartZ)) << "stopped at " << c.tw()->position.x << " short of gate A";
    // Its head meets the floor the cage comes down to at z -950.
    ASSERT_TRUE(c.RunTo(1120.0f, -956.0f, 1500, 4.0f)) << "stopped at " << c.tw()->position.z << " on the ramp";
    EXPECT_NEAR(c.tw()->position.y, ForgemawGroundHeight(0, 1120.0f, c.tw()->position.z, 0.0f), 3.0f)
        << "up the ramp";
    ASSERT_TRUE(c.RunTo(1271.0f, -956.0f));
    EXPECT_NEAR(c.tw()->position.y, kCageAct0Bottom, 2.0f) << "on the floor at the ramp's head";
    // Onto switch 2 from the floor: the cage comes down.
    EXPECT_EQ(GetSwitchFlag(2), 0);
    // He presses it once he stands on its plate within 7 of its axis.
    for (int i = 0; i < 600 && GetSwitchFlag(2) == 0; ++i) c.RunTo(kSwitch2.x, kSwitch2.z, 1, 3.0f);
    ASSERT_EQ(GetSwitchFlag(2), 1) << "switch 2 was not pressed: he stopped at " << c.tw()->position.x << ", "
                                   << c.tw()->position.z;
    EXPECT_LT(std::hypot(c.tw()->position.x - kSwitch2.x, c.tw()->position.z - kSwitch2.z), 7.0f);
    EXPECT_GT(c.tw()->position.y, kSwitch2.y + 0.5f) << "on the plate, above the floor";
    // The set manager brings the cage in once he is in its range.
    Task* cage = CageTask();
    for (int i = 0; i < 60 && cage == nullptr; ++i) {
        c.Pass();
        cage = CageTask();
    }
    ASSERT_NE(cage, nullptr);
    for (int i = 0; i < 1000 && cage->work->mode != kCageWaitRider; ++i) c.Pass();
    ASSERT_EQ(cage->work->mode, kCageWaitRider) << "the cage never came down and opened";
    EXPECT_NEAR(cage->work->position.y, kCageAct0Bottom, 1.0f);
    // Into the cage: it shuts on him and carries him up.
    ASSERT_TRUE(c.RunTo(kCage.x, kCage.z, 600, 4.0f)) << "stopped short of the cage";
    for (int i = 0; i < 1200 && cage->work->mode != kCageIdle; ++i) c.Pass();
    EXPECT_EQ(cage->work->mode, kCageIdle) << "the cage never took him up";
    EXPECT_NEAR(c.tw()->position.y, kCageTop, 2.0f) << "up with it";
    // Off onto the upper floor, past the pickup, round to the ramp down.
    ASSERT_TRUE(c.RunTo(1485.0f, -1570.0f)) << "stopped at " << c.tw()->position.x << " on the way to the pickup";
    EXPECT_NEAR(c.tw()->position.y, kCageTop, 3.0f) << "on the upper floor";
    ASSERT_TRUE(c.RunTo(1485.0f, -300.0f));
    ASSERT_TRUE(c.RunTo(1717.44f, -380.0f));
    ASSERT_TRUE(c.RunTo(1717.44f, -1300.0f)) << "stopped at " << c.tw()->position.z << " on the ramp down";
    EXPECT_NEAR(c.tw()->position.y, ForgemawGroundHeight(0, 1717.44f, -1300.0f, 0.0f), 3.0f);
}

} // namespace
