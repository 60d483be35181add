// The input rule, the jump button and hold, contact classes.
#include <gtest/gtest.h>

#include "events/player_control.h"
#include "objects/object_movement.h"
#include "player/player_input.h"
#include "player/player_requests.h"
#include "player_fixture.h"

namespace {

// Each row runs in a world of its own. Where a row expects 0 the angle is not checked, so its last
// column has no effect there.
TEST(PlayerInputTest, InputRuleTable) {
    struct Case {
        const char* name;
        uint16_t flags;
        uint8_t autoMove;
        uint32_t levelAct;
        float stick;
        uint16_t noControl;
        int character;
        uint32_t expected;
        int32_t angle;      // when expected
    };
    const Case cases[] = {
        {"stick", 0, 0, 0x0100, 1.0f, 0, 0, 1, 0x1234},
        {"no stick", 0, 0, 0x0100, 0.0f, 0, 0, 0, 0},
        {"no-control frames", 0, 0, 0x0100, 1.0f, 10, 0, 0, 0},
        {"riding a path keeps the stick", kPlayerAttached, 0, 0x0100, 1.0f, 10, 0, 1, 0x1234},
        {"automatic move, mode set", kPlayerAutoMove, 2, 0x0100, 0.0f, 0, 0, 1, -1},
        {"automatic move, mode 0", kPlayerAutoMove, 0, 0x0100, 1.0f, 0, 0, 0, 0},
        {"forced on the stage's rails", kPlayerAttached, 0, 0x0202, 0.0f, 0, 0, 1, -0x1000 - 16384},
        {"zero strength on the tables", kPlayerStateBit, 0, 0x0902, 0.0f, 0, 0, 1, 0x0777},
        {"zero strength, other character", kPlayerStateBit, 0, 0x0902, 0.0f, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        PlayerWorld world;
        Task* t = world.Spawn(0, c.character, {0, 0, 0});
        ASSERT_NE(t, nullptr);
        // The level is the high byte and the act the low one: 0x0202 is level 2, act 2.
        CurrentLevel = static_cast<int16_t>(c.levelAct >> 8);
        CurrentAct = static_cast<int16_t>(c.levelAct & 0xFF);
        // Stays 0 in each row, so the last two rows differ only in the character spawned: 0 gets
        // input on the tables, 2 gets none.
        CurrentCharacter = 0;
        // The plain stick row still expects 0x1234, so the camera's yaw does not turn the stick's
        // angle. The rails row does use it: minus the yaw and a further quarter turn, -4096 -
        // 16384 = -20480.
        world.camera_.rotation.y = 0x1000;
        t->work->flags = c.flags;
        t->work->rotation.y = 0x0777;
        t->work->control->autoMoveMode = c.autoMove;
        GetPlayerWork(0)->noControlFrames = c.noControl;
        GatedAnalogTable[0] = {0x1234, c.stick};
        // Marks an output left unwritten: the automatic move with its mode set returns 1 and still
        // expects -1, so the caller's angle must be kept.
        int32_t angle = -1;
        float strength = -1.0f;
        EXPECT_EQ(GetPlayerAnalogInput(t->work, &angle, &strength), c.expected) << c.name;
        if (c.expected) {
            EXPECT_EQ(angle, c.angle) << c.name;
        }
    }
}

TEST(PlayerInputTest, JumpHoldEndsAtTheLimit) {
    PlayerWorld world;
    Task* t = world.Spawn(0, 0, {0, 0, 0});
    ASSERT_NE(t, nullptr);
    PlayerWork* pw = GetPlayerWork(0);
    PlayerPads[0].held = ButtonRoleMasks[2];
    struct Case { uint16_t before; uint32_t result; uint16_t after; };
    // The counter goes up before it is compared: 59 becomes 60 and the hold goes on, 60 becomes 61
    // and it ends. The new count is stored either way.
    for (const Case& c : {Case{59, 1, 60}, Case{60, 0, 61}}) {
        pw->jumpHoldCounter = c.before;
        EXPECT_EQ(ContinueJumpHold(t->work, pw), c.result);
        EXPECT_EQ(pw->jumpHoldCounter, c.after);
    }
    t->work->flags = kPlayerAutoMove;
    EXPECT_EQ(ContinueJumpHold(t->work, pw), 0u);
    t->work->flags = 0;
    PlayerPads[0].pressed = ButtonRoleMasks[2];
    EXPECT_EQ(CheckJumpButton(t->work), 1);
    // The button is still in held here, so the 0 below shows that only a new press counts.
    PlayerPads[0].pressed = 0;
    EXPECT_EQ(CheckJumpButton(t->work), 0);
}

TEST(PlayerInputTest, ObjectClassBitsByCharacter) {
    struct Case { uint32_t objectClass, character, bits; };
    // The bits depend on both values: class 5 gives 0x400 to character 2 but 0x600 to character 7,
    // and class 9 gives character 7 nothing.
    const Case cases[] = {{4, 0, 0x200}, {5, 2, 0x400}, {5, 7, 0x600}, {6, 7, 0x600}, {6, 3, 0},
                          {7, 6, 0x800}, {4, 1, 0},     {7, 4, 0},     {9, 7, 0}};
    for (const Case& c : cases) EXPECT_EQ(ObjectClassBits(c.objectClass, c.character), c.bits);
}

TEST(PlayerInputTest, LandingTargetsGoToTheFirstPlayerThatTakesThem) {
    PlayerWorld world;
    ASSERT_NE(world.Spawn(0, 0, {0, 10, 0}), nullptr);
    ASSERT_NE(world.Spawn(1, 2, {500, 10, 0}), nullptr);
    AddPlayerWaterPoint(0, 5, 100, 10);     // 90.1 from player 0
    AddPlayerWaterPoint(480, 5, 0, 1);      // too far from 0, near 1
    AddPlayerWaterPoint(0, 20, 0, 1);       // above both
    EXPECT_EQ(GetPlayerWork(0)->landingTargetCount, 1);
    EXPECT_EQ(GetPlayerWork(1)->landingTargetCount, 1);
    // The distance runs to the edge of the point's radius: 5 down and 100 along z is sqrt(10025),
    // about 100.125, less the radius 10.
    EXPECT_NEAR(GetPlayerWork(0)->landingTargets[0].distance, 90.125f, 0.01f);
    // The list holds 15. One entry is there already, so 14 of these 20 equal points fill it and
    // the count stops; equal points are not merged.
    for (int i = 0; i < 20; ++i) AddPlayerWaterPoint(0, 5, 0, 1);
    EXPECT_EQ(GetPlayerWork(0)->landingTargetCount, 15);
    EXPECT_EQ(ClassifyFacingToHitNormal(PlayerTaskWorks[0]), 0u);   // no last hit
}

// A heavy object being dragged turns with the player's motion: the three
// components of its velocity follow the motion frame (frame / 100), and the
// link in front of them is left alone.
TEST(PlayerInputTest, DraggedObjectVelocityFollowsTheMotionFrame) {
    PlayerWorld world;
    ASSERT_NE(world.Spawn(0, 1, {0, 0, 0}), nullptr);
    Task* box = CreateTask(kTaskWork | kTaskMotionWork, 2, NullFunction);
    ASSERT_NE(box, nullptr);
    box->work->position = {10, 0, 0};
    SetPlayerHeldObject(0, box);
    PlayerWork* pw = GetPlayerWork(0);
    ASSERT_EQ(pw->heldObject, box);
    const ObjectMotionWork* m = ObjectMotion(box->motionWork);
    // Two frames on the same box show that the velocity is set afresh, not added up: 0.25, then
    // 0.70 rather than 0.95.
    for (const float frame : {25.0f, 70.0f}) {
        pw->motion.frame = frame;
        ScaleHeldObjectToMotionFrame(pw);
        const float v = frame * 0.01f;
        EXPECT_FLOAT_EQ(m->velocity.x, v) << frame;
        EXPECT_FLOAT_EQ(m->velocity.y, v) << frame;
        EXPECT_FLOAT_EQ(m->velocity.z, v) << frame;
        EXPECT_EQ(m->link, nullptr) << frame;
    }
}

} // namespace
