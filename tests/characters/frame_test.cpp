// The parts of the character frame every character shares: the automatic
// and free moves, the body strength, and the head-control family.
#include <gtest/gtest.h>

#include "core/math/angles.h"
#include "characters/frame/character_frame.h"
#include "core/input/game_input.h"
#include "events/event_calls.h"
#include "events/player_control.h"
#include "player/collision/collision_info.h"
#include "player/player_fixture.h"
#include "player/player_requests.h"

namespace {

TEST(CharacterFrame, CheckPlayerAutoMoveByMode) {
    struct Case {
        uint8_t mode;
        uint32_t result;
        bool autoFlag;
        int32_t heading; // given to SetPlayerYaw, or -1 when the yaw stays at 1000
    };
    // Modes 5 and 6 turn once through SetPlayerYaw and leave the flag alone.
    const Case cases[] = {
        {0, 0, false, -1}, {1, 1, true, -1}, {2, 1, true, -1}, {4, 1, true, -1},
        {5, 1, false, 1000 + 500}, {6, 1, false, 500}, {7, 0, false, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.mode));
        PlayerWorld w;
        Task* t = w.Spawn(0, 0, {0, 0, 0});
        ASSERT_NE(t, nullptr);
        TaskWork* tw = t->work;
        tw->rotation.y = 1000;
        const bool turn = k.heading >= 0;
        tw->flags = k.autoFlag || turn ? 0 : kPlayerAutoMove; // set or cleared by the call
        tw->control->autoMoveMode = k.mode;
        tw->control->turnAngles[1] = 500;
        EXPECT_EQ(CheckPlayerAutoMove(tw), k.result);
        EXPECT_EQ(bool(tw->flags & kPlayerAutoMove), k.autoFlag);
        int32_t want = 1000;
        if (turn) {
            // What SetPlayerYaw makes of the heading, on a second player.
            Task* other = w.Spawn(1, 0, {0, 0, 0});
            SetPlayerYaw(1, PlayerYaw::FromHeading(Heading(k.heading)));
            want = other->work->rotation.y;
        }
        EXPECT_EQ(tw->rotation.y, want);
        if (k.mode == 5 || k.mode == 6) {
            EXPECT_EQ(tw->control->autoMoveMode, 0) << "a turn acts once";
        }
    }
}

TEST(CharacterFrame, FreeMoveByStick) {
    PlayerWorld w;
    Task* t = w.Spawn(0, 3, {0, 0, 0});
    TaskWork* tw = t->work;
    w.camera_.rotation.y = 0;
    // Inside the dead zone nothing moves.
    PlayerPads[0].x1 = 12; // 3072 / 256
    DebugFreeMove(tw);
    EXPECT_EQ(tw->position.x, 0.0f);
    EXPECT_EQ(tw->position.z, 0.0f);
    // Full right: 5 units at the camera-turned angle of the stick (0 here).
    PlayerPads[0].x1 = 100;
    DebugFreeMove(tw);
    EXPECT_NEAR(tw->position.x, 5.0f, 1e-4f);
    EXPECT_NEAR(tw->position.z, 0.0f, 1e-4f);
    // With 0x400 held the stick's y moves up or down instead.
    PlayerPads[0].x1 = 0;
    PlayerPads[0].held = 0x400;
    PlayerPads[0].y1 = 100;
    DebugFreeMove(tw);
    EXPECT_FLOAT_EQ(tw->position.y, -5.0f);
    PlayerPads[0].y1 = -100;
    DebugFreeMove(tw);
    DebugFreeMove(tw);
    EXPECT_FLOAT_EQ(tw->position.y, 5.0f);
    PlayerPads[0] = PadState{};
}

TEST(CharacterFrame, BodyStrengthKeepsTheUpperNibble) {
    PlayerWorld w;
    Task* t = w.Spawn(0, 0, {0, 0, 0});
    const CollisionEntry body{0, kShapeBody, 0, 0xA0, 0, {0, 0, 0}, 4, 10, 0, 0, {0, 0, 0}};
    ASSERT_TRUE(InitCollision(t, &body, 1, 0));
    SetBodyStrength(t->work, 2, 3);
    EXPECT_EQ(t->work->collision->entries[0].damage, 0xA0 | 0x02 | 0x0C);
    SetBodyStrength(t->work, 0, 0);
    EXPECT_EQ(t->work->collision->entries[0].damage, 0xA0);
}

// Pole turn per pass from the climbing frame.
TEST(CharacterFrame, PoleTurnRateEasesInAndOut) {
    Task pole{};
    MotionWork mw{};
    mw.As<HeldPoleRecord>()->hangRadius = 6.25f;
    pole.motionWork = &mw;
    const int32_t k = static_cast<int32_t>(65536.0f / (6.25f * 10.47197f));
    EXPECT_EQ(TorvyHelperC(&pole, 4.0f), 0);
    EXPECT_EQ(TorvyHelperC(&pole, 9.0f), static_cast<int32_t>(5.0f * k * 0.1f));
    EXPECT_EQ(TorvyHelperC(&pole, 16.0f), k);
    EXPECT_EQ(TorvyHelperC(&pole, 20.0f), static_cast<int32_t>(8.0f * k * 0.1f));
    EXPECT_EQ(TorvyHelperC(&pole, 28.0f), 0);
    EXPECT_EQ(TorvyHelperC(nullptr, 16.0f), 256) << "no radius: 256";
}

struct HeadRig {
    ObjectNode head{}, eyeA{}, eyeB{};
    ObjectNode* nodes[3] = {&head, &eyeA, &eyeB};
};

Task* headTask() {
    for (Task* t = TaskListHeads[2]; t; t = t->next) {
        if (t->exec == ZibexHeadControlTask || t->exec == GubHeadControlTask) return t;
    }
    return nullptr;
}

// The head turns toward a look point by at most 4096 a pass and stops at
// its limit; the destructor puts the nodes back. A point a quarter turn to
// his left (along his yaw's quarter turn on) is found 0x4000 off his facing,
// and the head's target is its negation; the other side turns it the other
// way. At four facings.
TEST(HeadControl, TurnsTowardTheLookPointWithinLimits) {
    for (const int32_t facing : {0, 0x4000, 0x8000, 0xC000}) {
        for (const int32_t side : {0x4000, -0x4000}) {
            SCOPED_TRACE(::testing::Message() << "facing " << facing << " side " << side);
            PlayerWorld w;
            Task* p = w.Spawn(0, 0, {0, 0, 0});
            p->work->rotation.y = facing;
            HeadRig rig;
            rig.head.rotation[1] = 77;
            ASSERT_EQ(CreateZibexHeadControl(0, rig.nodes), 1u);
            Task* t = headTask();
            ASSERT_NE(t, nullptr);
            RunTaskList(2); // set-up: saves the nodes
            const Vec3 d = PlayerYaw(facing + side).Direction();
            const Vec3 point{100.0f * d.x, 0.0f, 100.0f * d.z};
            SetPlayerLookAtPoint(0, &point);
            std::vector<int32_t> yaws;
            for (int i = 0; i < 4; ++i) {
                RunTaskList(2);
                yaws.push_back(rig.head.rotation[1]);
            }
            // Each step moves 4096 toward the target until the limit of
            // 8192 on the target's side.
            const int32_t way = side > 0 ? -1 : 1;
            EXPECT_EQ(yaws[0], way * 4096);
            EXPECT_EQ(yaws[1], way * 8192);
            EXPECT_EQ(yaws[2], yaws[1]);
            FreeTask(t);
            RunTaskList(2);
            EXPECT_EQ(rig.head.rotation[1], 77);
        }
    }
}

// A scene's look in mode 2 hands a world point beside the actor: the head
// turns toward it from the body centre exactly as toward a look point, to
// the side the point lies on, whichever style the head has.
TEST(HeadControl, LookModeTwoTurnsTowardTheWorldPoint) {
    const Vec3 stand{1292.8f, 131.0f, -725.2f};
    const Vec3 seen{1265.0f, 142.0f, -714.5f};
    const Vec3 mirrored{seen.x, seen.y, 2.0f * stand.z - seen.z};
    const TaskFunc styles[] = {ZibexHeadControlTask, GubHeadControlTask};
    // The head's yaw after a few passes looking at the point in mode 1 or 2.
    auto headYaw = [&](TaskFunc style, const Vec3& point, bool modeTwo) {
        PlayerWorld w;
        Task* p = w.Spawn(0, 0, stand);
        p->work->rotation.y = 0x8000; // facing the point's side
        HeadRig rig;
        EXPECT_EQ(CreateHeadControl(0, rig.nodes, style), 1u);
        RunTaskList(2);
        if (modeTwo) EV_LookAlong(p, point.x, point.y, point.z);
        else SetPlayerLookAtPoint(0, &point);
        for (int i = 0; i < 4; ++i) RunTaskList(2);
        return rig.head.rotation[1];
    };
    for (TaskFunc style : styles) {
        SCOPED_TRACE(style == ZibexHeadControlTask ? "turning eyes" : "sliding eyes");
        const int32_t one = headYaw(style, seen, false);
        const int32_t two = headYaw(style, seen, true);
        const int32_t other = headYaw(style, mirrored, true);
        EXPECT_NE(two, 0);
        EXPECT_EQ(two, one) << "the same turn as toward a look point";
        // The mirrored point turns the head the other way (to a unit of rounding).
        EXPECT_NEAR(other, -two, 1);
    }
}

TEST(HeadControl, FreesItselfOnePassAfterThePlayer) {
    PlayerWorld w;
    Task* p = w.Spawn(0, 0, {0, 0, 0});
    HeadRig rig;
    ASSERT_EQ(CreateZibexHeadControl(0, rig.nodes), 1u);
    RunTaskList(2);
    RunTaskList(2);
    FreePlayerSlot(0);
    DestroyTask(p);
    Task* head = headTask();
    ASSERT_NE(head, nullptr);
    RunTaskList(2); // sees the player gone and marks itself
    EXPECT_TRUE(IsTaskLive(head));
    RunTaskList(2);
    EXPECT_FALSE(IsTaskLive(head));
}

// Eyes of the position style stay at rest with both angles 0, and slide
// along their face plane when turned.
TEST(HeadControl, PositionStyleEyesStayOnTheirPlane) {
    HeadControlWork w{};
    ObjectNode eyeA{}, eyeB{};
    eyeA.position = {1.0f, 0.5f, 0.4f};
    eyeB.position = {1.0f, 0.5f, -0.4f};
    w.look.eye1Node = &eyeA;
    w.look.eye2Node = &eyeB;
    w.restEyeA = eyeA.position;
    w.restEyeB = eyeB.position;
    GubPlaceEyes(&w);
    EXPECT_NEAR(eyeA.position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(eyeA.position.z, 0.4f, 1e-5f);
    EXPECT_NEAR(eyeB.position.z, -0.4f, 1e-5f);
    w.look.eye1Yaw = 1024;
    GubPlaceEyes(&w);
    const Vec3& n = GubHeadMember.eyeNormalA;
    const Vec3 d{eyeA.position.x - w.restEyeA.x, eyeA.position.y - w.restEyeA.y, eyeA.position.z - w.restEyeA.z};
    EXPECT_NEAR(d.x * n.x + d.y * n.y + d.z * n.z, 0.0f, 1e-4f) << "still on the plane";
    EXPECT_GT(std::abs(d.x) + std::abs(d.z), 0.01f) << "but moved";
}

} // namespace
