// Zibex on a pole an object hands him, and his super form's held pose.
#include <gtest/gtest.h>

#include "zibex_fixture.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"

using namespace zibex;

namespace {

// Taking a pole above its hanging height he slides down to that height
// (the pole's top: its position plus its shape's centre less its half
// height) and hangs there, not at the pole's own position.
TEST(ZibexPole, SlidesDownToTheHangingHeight) {
    ZibexCourse c;
    Task* pole = CreateTask(kTaskWork, 3, NullFunction);
    ASSERT_NE(pole, nullptr);
    pole->work->position = {40.0f, 0.0f, 0.0f};
    const CollisionEntry shape{0, kShapeUprightCylinder, 0, 0, 0, {0.0f, 9.0f, 0.0f}, 2.0f, 1.0f, 0.0f, 0, {0, 0, 0}};
    InitCollision(pole, &shape, 1, 4);
    const float top = 0.0f + 9.0f - 1.0f;
    // Up in a jump, the pole is handed to him.
    c.Press(kJumpButton);
    for (int i = 0; i < 12; ++i) c.Pass({kJumpButton});
    ASSERT_GT(c.tw()->position.y, top + 1.0f) << "his jump is too low for the test";
    SetPlayerHeldObject(0, pole);
    c.Pass();
    ASSERT_EQ(c.mode(), kPoleSlide);
    int passes = 0;
    while (c.mode() == kPoleSlide && passes < 200) {
        c.Pass();
        ++passes;
    }
    EXPECT_EQ(c.mode(), kPoleHang);
    EXPECT_LE(c.tw()->position.y, top);
    EXPECT_GT(c.tw()->position.y, top - 0.5f) << "he hangs at the pole's top";
    FreeTask(pole);
}

// In the super form request 19 holds him in the posed motion 143 where he
// is, with a body height of 10.
TEST(ZibexSuperForm, Request19HoldsHimWhereHeIs) {
    ZibexCourse c;
    c.Request(46);
    c.Pass();
    ASSERT_EQ(c.mode(), kSuperHover);
    c.Pass();
    const Vec3 at = c.tw()->position;
    c.Request(19);
    c.Pass();
    EXPECT_EQ(c.mode(), kHeld);
    EXPECT_EQ(c.motion(), 143);
    EXPECT_NEAR(c.tw()->position.y, at.y, 0.5f) << "he stays where he was";
    EXPECT_FLOAT_EQ(c.pw()->physics[PhysParam::BodyHeight], 10.0f);
}

} // namespace
