// Zibex pressing a floor switch by walking onto its plate from the floor
// round it, by the stick alone, as a player presses one: the switch placed
// on the floor by a set file, he walks up to it from each side, steps up
// onto the plate (ground of the kind that moves) and stands on it, and its
// flag comes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/bind/slot_binding.h"
#include "core/math/angles.h"
#include "objects/common/switches.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "tests/stages/forgemaw_course.h"
#include "tests/stages/forgemaw_kind_index.h"

namespace {

using forgemaw_course::FactoryCourse;

// The switch's place this far from his start, along the way he walks; a
// "turn on only" switch (kind 3) of id 7.
constexpr float kSwitchAhead = 80.0f;
constexpr float kTurnOnOnly = 3.0f;
constexpr int32_t kSwitchId = 7;
// He counts as on the button within 7 of its axis.
constexpr float kButtonReach = 7.0f;

void LayWholeFloor(LandBuilder& land) {
    constexpr float kEdge = 1000.0f;
    land.Piece(land.Node(land.FloorQuad(-kEdge, -kEdge, kEdge, kEdge, 0.0f)), 0x1);
}

float FromAxis(const Vec3& at, const Vec3& axis) {
    return std::hypot(at.x - axis.x, at.z - axis.z);
}

// He walks from the floor toward the switch along `way` (the switch turned
// by `switchYaw`, so he meets each side of its plate) and lets go as he
// comes over its button; he is not stopped at the plate's edge, he stands
// on the plate, above the floor, and its flag is on.
TEST(FloorSwitchWalk, ZibexWalksOntoThePlateFromEachSideAndPressesIt) {
    // The switch's models as start-up binds them.
    RunStandInSlotBinders();
    ASSERT_NE(SwitchBaseCollisionModel, nullptr);
    for (int32_t switchYaw : {0, 0x2000})
    for (int32_t units : {0, 16384, 32768, 49152}) {
        const Heading way(units);
        SCOPED_TRACE("heading " + std::to_string(units) + ", switch yaw " + std::to_string(switchYaw));
        const Vec3 d = way.Direction();
        FactoryCourse c({0.0f, 0.0f, 0.0f}, LayWholeFloor);
        ResetSwitchFlags();
        objtest::Placement record{ForgemawKindIndex("O SWITCH"), d.x * kSwitchAhead, 0.0f, d.z * kSwitchAhead};
        record.yaw = static_cast<int16_t>(switchYaw);
        record.p1 = kTurnOnOnly;
        record.p2 = static_cast<float>(kSwitchId);
        Task* sw = c.Place({record});
        ASSERT_NE(sw, nullptr);
        ASSERT_EQ(sw->exec, SwitchExec);
        ASSERT_EQ(GetSwitchFlag(kSwitchId), 0) << "on before he came";
        const auto plate = std::find_if(DynamicCollisionList.entries,
                                        DynamicCollisionList.entries + DynamicCollisionList.count,
                                        [sw](const auto& e) { return e.owner == sw; });
        ASSERT_NE(plate, DynamicCollisionList.entries + DynamicCollisionList.count) << "no plate";
        // Ground of the kind that moves, though it never does.
        EXPECT_NE(plate->flags & 0x4000u, 0u);
        const Vec3 axis = sw->work->position;
        const int32_t stick = PlayerYaw::FromHeading(way).Units();
        float nearest = FromAxis(c.tw()->position, axis);
        for (int i = 0; i < 300 && FromAxis(c.tw()->position, axis) > 3.0f; ++i) {
            c.Pass(stick, 0.6f);
            nearest = std::min(nearest, FromAxis(c.tw()->position, axis));
        }
        EXPECT_LT(nearest, kButtonReach) << "stopped " << nearest << " from the button's axis";
        bool stoodOn = false;
        for (int i = 0; i < 30; ++i) {
            c.Pass();
            stoodOn = stoodOn || IsPlayerOnObject(0, sw) != 0;
        }
        EXPECT_TRUE(stoodOn) << "he never stood on the switch (at " << c.tw()->position.x << ", "
                             << c.tw()->position.y << ", " << c.tw()->position.z << ")";
        EXPECT_GT(c.tw()->position.y, 0.5f) << "he stands on the plate, above the floor";
        EXPECT_EQ(GetSwitchFlag(kSwitchId), 1) << "the switch was not pressed";
    }
}

} // namespace
