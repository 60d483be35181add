// Zibex walking onto a conveyor belt laid flush with the floor round it, by
// his own moves as play runs them: the belt is placed by a set file through
// the set manager, and he is steered by the stick alone. He must stand on
// the belt's top, not sink through it, and ride along its length at its
// speed, at four headings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/math/angles.h"
#include "stages/forgemaw/belts.h"
#include "stages/forgemaw/elevators.h"
#include "stages/forgemaw/gates.h"
#include "tests/stages/forgemaw_course.h"
#include "tests/stages/forgemaw_kind_index.h"

namespace {

using forgemaw_course::FactoryCourse;
using forgemaw_course::LayFloorRound;

// The belt's centre this far from his start, along the way he walks.
constexpr float kBeltAhead = 150.0f;
// Speed 12 over length 1: 12 x 0.0790514 a pass along the belt's own z.
constexpr int16_t kBeltSpeedValue = 12;
constexpr float kCarry = 12.0f * 0.0790514f;
// The band runs 64 either side of its centre at length 1, 30 to each side.
constexpr float kHalfLength = 64.0f, kHalfWidth = 30.0f;

// The floor round the belt: whole under it, or open under it (the belt set
// into a pit, its top still level with the floor).
enum class Under { Floor, Pit };

// The floor at height 0, round the belt's place along `way` when it is a
// pit (the four strips about the belt's footprint, 2 wider each side).
void LayBeltFloor(LandBuilder& land, Heading way, Under under) {
    constexpr float kEdge = 1000.0f;
    if (under == Under::Floor) {
        land.Piece(land.Node(land.FloorQuad(-kEdge, -kEdge, kEdge, kEdge, 0.0f)), 0x1);
        return;
    }
    const Vec3 d = way.Direction();
    LayFloorRound(land, d.x * kBeltAhead, d.z * kBeltAhead,
                  std::fabs(d.x) * kHalfLength + std::fabs(d.z) * kHalfWidth + 2.0f,
                  std::fabs(d.z) * kHalfLength + std::fabs(d.x) * kHalfWidth + 2.0f);
}

// A belt whose own z runs along `way`, its top flush with the floor,
// `kBeltAhead` from his start along it.
objtest::Placement BeltAlong(Heading way) {
    const Vec3 along = way.Direction();
    objtest::Placement p{ForgemawKindIndex("O CONV_BELT"), along.x * kBeltAhead, 0.0f, along.z * kBeltAhead};
    p.yaw = static_cast<int16_t>(ObjectYaw::ZAlong(way).Units());
    p.rotX = kBeltSpeedValue;
    p.p3 = 1.0f;
    return p;
}

float Along(const Vec3& at, Heading way) {
    const Vec3 d = way.Direction();
    return at.x * d.x + at.z * d.z;
}

float Across(const Vec3& at, Heading way) {
    const Vec3 d = way.Direction();
    return at.x * d.z - at.z * d.x;
}

// He walks from the floor onto the belt and lets go of the stick a quarter
// of its length in; he stays on its top (the floor's height) and is carried
// on toward its far end at its speed, not across it, whether the floor runs
// on under the belt or not.
TEST(ForgemawBeltRide, ZibexWalksOntoAFlushBeltAndRidesItAtFourHeadings) {
    for (Under under : {Under::Floor, Under::Pit})
    for (int32_t units : {0, 16384, 32768, 49152}) {
        const Heading way(units);
        SCOPED_TRACE("belt heading " + std::to_string(units) + (under == Under::Pit ? " over a pit" : " on the floor"));
        FactoryCourse c({0.0f, 0.0f, 0.0f}, [&](LandBuilder& land) { LayBeltFloor(land, way, under); });
        Task* belt = c.Place({BeltAlong(way)});
        ASSERT_NE(belt, nullptr);
        ASSERT_EQ(belt->exec, ConveyorBeltMain);
        const int32_t stick = PlayerYaw::FromHeading(way).Units();
        const float onto = kBeltAhead - kHalfLength / 2.0f;
        for (int i = 0; i < 200 && Along(c.tw()->position, way) < onto; ++i) c.Pass(stick, 0.6f);
        ASSERT_GE(Along(c.tw()->position, way), onto) << "he never reached the belt";
        EXPECT_LT(std::fabs(Across(c.tw()->position, way)), 4.0f) << "he walked off his line";
        // Let go, he slows to a stand on the band within 20 passes.
        float lowest = c.tw()->position.y;
        for (int i = 0; i < 20; ++i) {
            c.Pass();
            lowest = std::min(lowest, c.tw()->position.y);
        }
        const Vec3 from = c.tw()->position;
        constexpr int kRide = 30;
        for (int i = 0; i < kRide; ++i) {
            c.Pass();
            lowest = std::min(lowest, c.tw()->position.y);
        }
        const Vec3 to = c.tw()->position;
        EXPECT_GT(lowest, -1.0f) << "he sank through the belt";
        EXPECT_NE(c.tw()->flags & kPlayerOnGround, 0) << "he stands on it";
        EXPECT_LT(Along(to, way), kBeltAhead + kHalfLength) << "still on the band";
        EXPECT_NEAR(Along(to, way) - Along(from, way), kCarry * kRide, 0.15f * kCarry * kRide) << "carried along";
        EXPECT_LT(std::fabs(Across(to, way) - Across(from, way)), 1.0f) << "not carried across";
    }
}

// The sinking lift waits with its top flush with the floor it stands in (a
// pit of its size under it): he walks onto it from the floor, stands on its
// top rather than sinking into it, it takes him, and he rides down on its
// top, at four headings.
TEST(ForgemawLiftRide, ZibexWalksOntoTheSinkingLiftAndRidesItDownAtFourHeadings) {
    constexpr float kLiftAhead = 150.0f, kPitHalf = 30.0f;
    constexpr int kRide = 90;
    for (int32_t units : {0, 16384, 32768, 49152}) {
        const Heading way(units);
        SCOPED_TRACE("heading " + std::to_string(units));
        const Vec3 d = way.Direction();
        FactoryCourse c({0.0f, 0.0f, 0.0f}, [&](LandBuilder& land) {
            LayFloorRound(land, d.x * kLiftAhead, d.z * kLiftAhead, kPitHalf, kPitHalf);
        });
        Task* lift = c.Place({{ForgemawKindIndex("O Elevator2"), d.x * kLiftAhead, 0.0f, d.z * kLiftAhead}});
        ASSERT_NE(lift, nullptr);
        ASSERT_EQ(lift->exec, Elevator2Main);
        const int32_t stick = PlayerYaw::FromHeading(way).Units();
        float lowest = c.tw()->position.y;
        for (int i = 0; i < 200 && lift->work->mode == kLiftWaiting && Along(c.tw()->position, way) < kLiftAhead;
             ++i) {
            c.Pass(stick, 0.6f);
            lowest = std::min(lowest, c.tw()->position.y);
        }
        for (int i = 0; i < 20 && lift->work->mode == kLiftWaiting; ++i) c.Pass();
        ASSERT_EQ(lift->work->mode, kLiftSinking) << "the lift never took him";
        EXPECT_GT(lowest, -1.0f) << "he sank into the lift before it moved";
        for (int i = 0; i < kRide; ++i) c.Pass();
        const float liftY = lift->work->position.y;
        EXPECT_LT(liftY, -float(kRide) * kLiftSpeed + 25.0f) << "the lift went down";
        EXPECT_NEAR(c.tw()->position.y, liftY, 1.0f) << "he rides on its top";
        EXPECT_LT(std::hypot(c.tw()->position.x - d.x * kLiftAhead, c.tw()->position.z - d.z * kLiftAhead), 28.0f)
            << "on the lift";
    }
}


// Act 0's way down from the upper floor on the act's own land, by the stick
// alone, in two stretches: from the foot of the ramp south through gates B
// and C (each opens as he comes); and from past gate D (which opens on
// switch 0) east through gates E and F onto the sinking lift at the way's
// end, which takes him down its shaft to the low floor, where he walks off.
class GateWay {
  public:
    GateWay(float startX, float startZ)
        : c({startX, ForgemawGroundHeight(0, startX, startZ, 0.0f), startZ}, nullptr, 0) {
        std::vector<objtest::Placement> records;
        for (const SlidingGateRow& row : SlidingGateTable)
            if (row.fixed && std::string(row.name) != "O GATE_A" && std::string(row.name) != "O GATE_G")
                records.push_back({ForgemawKindIndex(row.name), row.position.x, row.position.y, row.position.z});
        records.push_back({ForgemawKindIndex("O Elevator2"), kLift.x, kLift.y, kLift.z});
        c.Place(records);
    }
    bool RunTo(float x, float z) { return c.RunTo(x, z); }
    static constexpr Vec3 kLift{2340.0f, -375.0f, -1754.7f};
    FactoryCourse c;
};

TEST(ForgemawGateWay, ZibexWalksThroughGatesBAndCOnTheActsLand) {
    GateWay w(1717.44f, -1300.0f);
    ASSERT_TRUE(w.RunTo(1717.44f, -1720.0f)) << "stopped at " << w.c.tw()->position.z;
    EXPECT_NEAR(w.c.tw()->position.y, kGateCPlace.y, 3.0f) << "on the floor past gate C";
}

TEST(ForgemawGateWay, ZibexWalksThroughGatesEAndFOntoTheLiftAndDownToTheLowFloor) {
    GateWay w(1850.0f, -1754.7f);
    ASSERT_TRUE(w.RunTo(GateWay::kLift.x, GateWay::kLift.z)) << "stopped at " << w.c.tw()->position.x;
    Task* lift = nullptr;
    for (int i = 0; i < 20; ++i) w.c.Pass();
    for (int i = 0; i < SetStatusCount; ++i)
        if (SetStatusTable[i].task != nullptr && SetStatusTable[i].task->exec == Elevator2Main)
            lift = SetStatusTable[i].task;
    ASSERT_NE(lift, nullptr);
    EXPECT_EQ(lift->work->mode, kLiftSinking) << "the lift took him";
    for (int i = 0; i < 600 && lift->work->mode == kLiftSinking; ++i) w.c.Pass();
    EXPECT_EQ(lift->work->mode, kLiftDown);
    EXPECT_NEAR(w.c.tw()->position.y, kLiftBottom, 2.0f) << "down with it";
    EXPECT_TRUE(w.RunTo(GateWay::kLift.x + 150.0f, GateWay::kLift.z)) << "off the lift onto the low floor";
    EXPECT_NEAR(w.c.tw()->position.y, kLiftBottom, 2.0f);
}

} // namespace
