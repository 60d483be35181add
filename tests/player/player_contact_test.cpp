// A grounded player meeting things: the turn along an object it bumped into
// and the head-on stop at a wall.
#include <gtest/gtest.h>

#include <cmath>

#include "player/collision/collision_info.h"
#include "player/land/probes.h"
#include "player_fixture.h"

namespace {

// Player 0 at the origin with a body entry, standing; another object 10
// along -x with one entry of the given shape. The player's record says it
// was pushed back by that entry this pass when bumped.
struct BumpScene {
    PlayerWorld world;
    Task* player = nullptr;
    Task* other = nullptr;

    BumpScene(uint8_t shape, uint32_t entryFlags, uint16_t hitFlags) {
        player = world.Spawn(0, 0, {0, 0, 0});
        if (!player) return;
        const CollisionEntry body = MakeBody();
        InitCollision(player, &body, 1, 0);
        other = CreateTask(kTaskWork, 2, nullptr);
        other->work->position = {-10, 0, 0};
        CollisionEntry e{};
        e.shape = shape;
        e.a = 4.0f;
        e.b = 4.0f;
        e.c = 4.0f;
        e.push = 0x01;
        e.flags = entryFlags;
        InitCollision(other, &e, 1, 2);
        CollisionInfo* r = player->work->collision;
        r->flags = hitFlags;
        r->lastOther = other->work->collision;
        r->lastOtherEntry = 0;
        player->work->flags = kPlayerOnGround;
        GetPlayerWork(0)->surfaceUp = {0, 1, 0};
    }
    static CollisionEntry MakeBody() {
        CollisionEntry e{};
        e.shape = kShapeBody;
        e.a = 3.0f;
        e.b = 5.0f;
        return e;
    }
    PlayerMotionWork* Motion() const { return PlayerWorld::Motion(0); }
    // No land under the player; the other object gets its class.
    PlayerWork* OnNoLand(uint8_t objectClass) {
        world.Use(nullptr);
        other->work->spareByteA = objectClass;
        return GetPlayerWork(0);
    }
};

constexpr uint16_t kBumped = kCollisionHit | kCollisionSide | kCollisionPushed;

// The velocity turns along the object's side (normal +x, so along z), the
// way it was going, at the same speed; only on the ground, at a speed of 1
// or more, when pushed back at the side and not hurt.
TEST(PlayerContactTest, SlopeContactTurnSlidesAlongTheBumpedSide) {
    const float speed = std::sqrt(5.0f);
    struct Case {
        const char* what;
        uint16_t hitFlags;
        uint16_t taskFlags;
        Vec3 velocity;
        bool turns;
    } cases[] = {
        {"bumped", kBumped, kPlayerOnGround, {-2, 0, -1}, true},
        {"bumped, going +z", kBumped, kPlayerOnGround, {-2, 0, 1}, true},
        {"not pushed", kCollisionHit | kCollisionSide, kPlayerOnGround, {-2, 0, -1}, false},
        {"not at the side", kCollisionHit | kCollisionPushed, kPlayerOnGround, {-2, 0, -1}, false},
        {"hurt", kBumped, kPlayerOnGround | kPlayerDamaged, {-2, 0, -1}, false},
        {"in the air", kBumped, 0, {-2, 0, -1}, false},
        {"slow", kBumped, kPlayerOnGround, {-0.4f, 0, -0.2f}, false},
    };
    for (const Case& c : cases) {
        BumpScene scene(kShapeRolledBlock, 0x2000, c.hitFlags);
        ASSERT_NE(scene.player, nullptr);
        TaskWork* tw = scene.player->work;
        tw->flags = c.taskFlags;
        tw->rotation.y = 0x1234;
        scene.Motion()->velocity = c.velocity;
        PlayerSlopeContactTurn(tw, scene.player->motionWork, GetPlayerWork(0));
        const Vec3 v = scene.Motion()->velocity;
        if (c.turns) {
            EXPECT_NEAR(v.x, 0.0f, 1e-5f) << c.what;
            EXPECT_NEAR(v.y, 0.0f, 1e-5f) << c.what;
            EXPECT_NEAR(v.z, c.velocity.z < 0 ? -speed : speed, 1e-4f) << c.what;
            EXPECT_NE(tw->rotation.y, 0x1234) << c.what;
            EXPECT_EQ(scene.Motion()->wantedYaw, tw->rotation.y) << c.what;
        } else {
            EXPECT_EQ(v.x, c.velocity.x) << c.what;
            EXPECT_EQ(v.z, c.velocity.z) << c.what;
            EXPECT_EQ(tw->rotation.y, 0x1234) << c.what;
        }
    }
}

// Through the ground contact: a player running at a block's side whose
// entry may be slid along (flag 0x2000) turns along it and moves that way.
TEST(PlayerContactTest, GroundContactSlidesAlongASlidableBlock) {
    BumpScene scene(kShapeRolledBlock, 0x2000, kBumped);
    ASSERT_NE(scene.player, nullptr);
    PlayerWork* pw = GetPlayerWork(0);
    scene.world.Use(nullptr);
    pw->localSpeed = {pw->physics[10] + 0.5f, 0, 0};
    ASSERT_LT(pw->localSpeed.x, 15.0f);
    scene.Motion()->velocity = {-2, 0, -1};
    EXPECT_EQ(PlayerGroundContact(scene.player->work, scene.player->motionWork, pw), kMoveTouched);
    EXPECT_NEAR(scene.Motion()->velocity.x, 0.0f, 1e-5f);
    EXPECT_NEAR(scene.Motion()->velocity.z, -std::sqrt(5.0f), 1e-4f);
    EXPECT_NEAR(scene.player->work->position.x, 0.0f, 1e-4f);
    EXPECT_LT(scene.player->work->position.z, -2.0f);
}

// A wall met within 1536 angle units of head-on (dot below -cos 1536)
// stops the world velocity; a little wider it does not.
TEST(PlayerContactTest, HeadOnWallStopIsWithin1536Units) {
    struct Case {
        int32_t offHeadOn;
        bool stops;
    } cases[] = {{0, true}, {1500, true}, {1530, true}, {1545, false}, {1600, false}, {3000, false}};
    for (const Case& c : cases) {
        PlayerWorld world;
        ASSERT_NE(world.Spawn(0, 0, {0, 0, 0}), nullptr);
        PlayerWork* pw = GetPlayerWork(0);
        const double a = c.offHeadOn * 2.0 * 3.14159265358979 / 65536.0;
        SphereSweepRecord s{};
        s.radius = 5.0f;
        s.user = {0, 1, 0};
        s.move = {static_cast<float>(-2.0 * std::cos(a)), 0.0f, static_cast<float>(2.0 * std::sin(a))};
        SweepContactList.count = 1;
        SweepContactList.contacts[0] = SweepContact{};
        SweepContactList.contacts[0].orientedNormal = {1, 0, 0};
        SweepContactList.contacts[0].rest = {50, 0, 0};
        PlayerWorld::Motion(0)->velocity = {-2, 0.5f, 1};
        ResolvePlayerWallContactsA(&s, PlayerMotionWorks[0], pw, 0);
        const Vec3 v = PlayerWorld::Motion(0)->velocity;
        if (c.stops) {
            EXPECT_EQ(v.x, 0.0f) << c.offHeadOn;
            EXPECT_EQ(v.y, 0.0f) << c.offHeadOn;
        } else {
            EXPECT_EQ(v.x, -2.0f) << c.offHeadOn;
            EXPECT_EQ(v.y, 0.5f) << c.offHeadOn;
        }
        SweepContactList.count = 0;
    }
}

// The object bump of the ground contact, by forward speed and angle: too
// fast stops at any angle, head-on at parameter 12 stops, a solid block
// side stops the walk, a slow bump slides off along the side.
TEST(PlayerContactTest, ObjectBumpByForwardSpeedAndAngle) {
    struct Case {
        const char* what;
        int param;        // the forward speed is this parameter times factor; -1: factor alone
        float factor;
        Vec3 velocity;
        int32_t result;
        Vec3 after;       // velocity x and z afterwards, per unit of forward speed when sliding
        bool slides;
    };
    const Vec3 slide = [] {
        const float l = std::sqrt(5.0f);
        Vec3 v{-2.0f / l + 1.0f, 0.0f, -1.0f / l};
        const float m = std::sqrt(v.x * v.x + v.z * v.z);
        return Vec3{v.x / m, 0.0f, v.z / m};
    }();
    const Case cases[] = {
        {"15 or more at an angle", -1, 15.0f, {-2, 0, -1}, kMoveStopped, {0, 0, 0}, false},
        {"head-on at parameter 12", 12, 1.0f, {-1, 0, 0}, kMoveStopped, {0, 0, 0}, false},
        {"a block's side at parameter 10", 10, 1.0f, {-2, 0, -1}, kMoveTouched, {0, 0, 0}, false},
        {"slower: slides off", 10, 0.5f, {-2, 0, -1}, kMoveTouched, slide, true},
        {"moving away", 10, 0.5f, {2, 0, 1}, kMoveTouched, {2, 0, 1}, false},
    };
    for (const Case& c : cases) {
        BumpScene scene(kShapeRolledBlock, 0, kBumped);
        ASSERT_NE(scene.player, nullptr);
        PlayerWork* pw = GetPlayerWork(0);
        scene.world.Use(nullptr);
        const float sx = c.param < 0 ? c.factor : pw->physics[c.param] * c.factor;
        pw->localSpeed = {sx, 0, 0};
        scene.Motion()->velocity = c.velocity;
        EXPECT_EQ(PlayerGroundContact(scene.player->work, scene.player->motionWork, pw), c.result) << c.what;
        const float scale = c.slides ? sx : 1.0f;
        EXPECT_NEAR(scene.Motion()->velocity.x, c.after.x * scale, 1e-4f) << c.what;
        EXPECT_NEAR(scene.Motion()->velocity.z, c.after.z * scale, 1e-4f) << c.what;
    }
}

// Round body (sphere or upright cylinder) bigger than the player's own and
// not stronger than its defence: the player slides around it. The turn is
// A = acos(|flat Vn| / (own a + hit a)), its sense from the side the player
// passes on; the velocity turns about Y by -A and A is added to the yaw.
TEST(PlayerContactTest, ObjectBumpSlidesAroundARoundBody) {
    constexpr double kUnits = 65536.0 / 6.283184;
    struct Case {
        const char* what;
        uint8_t shape;
        float hitSize;
        uint8_t hitDamage;
        uint8_t ownDamage;
        float vz;       // velocity (-2, 0, vz)
        bool slides;
    } cases[] = {
        {"bigger cylinder, passing on -z", kShapeUprightCylinder, 4.0f, 0x00, 0x00, -1.0f, true},
        {"bigger cylinder, passing on +z", kShapeUprightCylinder, 4.0f, 0x00, 0x00, 1.0f, true},
        {"bigger sphere", kShapeSphere, 6.0f, 0x00, 0x00, -1.0f, true},
        {"attack 1 against defence 1", kShapeUprightCylinder, 4.0f, 0x01, 0x04, -1.0f, true},
        {"attack 1 against defence 0", kShapeUprightCylinder, 4.0f, 0x01, 0x00, -1.0f, false},
        {"cylinder smaller than the player", kShapeUprightCylinder, 2.0f, 0x00, 0x00, -1.0f, false},
        {"cylinder as big as the player", kShapeUprightCylinder, 3.0f, 0x00, 0x00, -1.0f, false},
    };
    for (const Case& c : cases) {
        BumpScene scene(c.shape, 0, kBumped);
        ASSERT_NE(scene.player, nullptr);
        PlayerWork* pw = GetPlayerWork(0);
        scene.world.Use(nullptr);
        CollisionEntry& hit = scene.other->work->collision->entries[0];
        hit.a = c.hitSize;
        hit.damage = c.hitDamage;
        scene.player->work->collision->entries[0].damage = c.ownDamage;
        TaskWork* tw = scene.player->work;
        tw->rotation.y = 0x1234;
        pw->localSpeed = {pw->physics[PhysParam::SpeedThreshold10] + 0.25f, 0, 0};
        const Vec3 v{-2.0f, 0.5f, c.vz};
        scene.Motion()->velocity = v;
        // The body sits straight along -x: normal (1, 0, 0), d = -2/sqrt 5,
        // short of head-on.
        EXPECT_EQ(PlayerGroundContact(tw, scene.player->motionWork, pw), kMoveTouched) << c.what;
        const Vec3 after = scene.Motion()->velocity;
        if (!c.slides) {
            EXPECT_EQ(after.x, v.x) << c.what;
            EXPECT_EQ(after.z, v.z) << c.what;
            EXPECT_EQ(tw->rotation.y, 0x1234) << c.what;
            continue;
        }
        // Vn keeps the velocity's y, so its flat part is shorter than 1.
        const double flat = std::sqrt(5.0) / std::sqrt(5.25);
        int32_t a = static_cast<int32_t>(std::acos(flat / (3.0 + c.hitSize)) * kUnits);
        // Passing on +z the sense flips (0x8000 - h(N) lies on the other side).
        if (c.vz > 0) a = 0x10000 - a;
        const double t = -a * 6.283184 / 65536.0;
        const double ex = v.x * std::cos(t) + v.z * std::sin(t);
        const double ez = -v.x * std::sin(t) + v.z * std::cos(t);
        EXPECT_NEAR(after.x, ex, 2e-3) << c.what;
        EXPECT_NEAR(after.z, ez, 2e-3) << c.what;
        EXPECT_EQ(after.y, v.y) << c.what;
        // Around the body: no longer into it (+x), still the way it passed.
        EXPECT_GT(after.x, 0.0f) << c.what;
        EXPECT_EQ(after.z > 0, c.vz > 0) << c.what;
        EXPECT_EQ((tw->rotation.y - 0x1234) & 0xFFFF, a & 0xFFFF) << c.what;
    }
}

// A slow bump into a springy object (class 5 for the ground runners) throws
// the velocity along minus the normal at the forward speed; without the
// class (another class, or the object carried) the player slides off.
TEST(PlayerContactTest, SlowBumpIntoASpringyObjectTakesTheNormal) {
    struct Case {
        const char* what;
        uint8_t objectClass;
        uint16_t objectFlags;
        bool springy;
    } cases[] = {
        {"class 5, shown", 5, 0x0040, true},
        {"class 5, carried", 5, 0x0040 | 0x1000, false},
        {"class 5, not shown", 5, 0x0000, false},
        {"class 4", 4, 0x0040, false},
    };
    for (const Case& c : cases) {
        BumpScene scene(kShapeRolledBlock, 0, kBumped);
        ASSERT_NE(scene.player, nullptr);
        PlayerWork* pw = scene.OnNoLand(c.objectClass);
        scene.other->work->flags = c.objectFlags;
        const float sx = pw->physics[PhysParam::SpeedThreshold10] * 0.5f;
        pw->localSpeed = {sx, 0, 0};
        scene.Motion()->velocity = {-2, 0, -1};
        EXPECT_EQ(PlayerGroundContact(scene.player->work, scene.player->motionWork, pw), kMoveTouched) << c.what;
        const Vec3 v = scene.Motion()->velocity;
        if (c.springy) {
            EXPECT_NEAR(v.x, -sx, 1e-5f) << c.what;   // minus normal (1, 0, 0) times sx
            EXPECT_NEAR(v.z, 0.0f, 1e-5f) << c.what;
        } else {
            // The slide off the side: (Vn + N) flattened, at sx; z stays negative.
            EXPECT_GT(v.x, 0.0f) << c.what;
            EXPECT_LT(v.z, 0.0f) << c.what;
            EXPECT_NEAR(std::hypot(v.x, v.z), sx, 1e-4f) << c.what;
        }
    }
}

// The stop sensor (object class 12): a grounded player running into it along
// its facing (heading within 0x3000 of its yaw) at parameter 10 or with the
// state bit stops dead with result 3.
TEST(PlayerContactTest, SensorStopsAPlayerRunningAlongIt) {
    constexpr int32_t kSensorYaw = 0x1000;
    struct Case {
        const char* what;
        uint8_t objectClass;
        int32_t offFacing;    // player heading minus the sensor's yaw
        float speedFactor;    // of parameter 10
        uint16_t taskFlags;
        float riseSpeed;
        bool stops;
    } cases[] = {
        {"along it", 12, 0, 1.0f, kPlayerOnGround, 0.0f, true},
        {"0x2FFF off", 12, 0x2FFF, 1.0f, kPlayerOnGround, 0.0f, true},
        {"-0x2FFF off", 12, -0x2FFF, 1.0f, kPlayerOnGround, 0.0f, true},
        {"0x3000 off", 12, 0x3000, 1.0f, kPlayerOnGround, 0.0f, false},
        {"against it", 12, 0x8000, 1.0f, kPlayerOnGround, 0.0f, false},
        {"slow", 12, 0, 0.5f, kPlayerOnGround, 0.0f, false},
        {"slow with the state bit", 12, 0, 0.5f, kPlayerOnGround | kPlayerStateBit, 0.0f, true},
        {"rising", 12, 0, 1.0f, kPlayerOnGround, 0.5f, false},
        {"in the air", 12, 0, 1.0f, 0, 0.0f, false},
        {"another class", 11, 0, 1.0f, kPlayerOnGround, 0.0f, false},
    };
    for (const Case& c : cases) {
        // Only hit, not pushed at the side: the object bump leaves it alone.
        BumpScene scene(kShapeRolledBlock, 0, kCollisionHit);
        ASSERT_NE(scene.player, nullptr);
        PlayerWork* pw = scene.OnNoLand(c.objectClass);
        scene.other->work->rotation.y = kSensorYaw;
        scene.other->work->collision->hitCount = 1;
        TaskWork* tw = scene.player->work;
        tw->flags = c.taskFlags;
        tw->rotation.y = 0x4000 - (kSensorYaw + c.offFacing);   // heading is 0x4000 - yaw
        pw->localSpeed = {pw->physics[PhysParam::SpeedThreshold10] * c.speedFactor, c.riseSpeed, 0.25f};
        scene.Motion()->velocity = {1, 0, 1};
        const int32_t r = PlayerGroundContact(tw, scene.player->motionWork, pw);
        const Vec3 v = scene.Motion()->velocity;
        if (c.stops) {
            EXPECT_EQ(r, kMoveSensorStop) << c.what;
            EXPECT_EQ(pw->localSpeed.x, 0.0f) << c.what;
            EXPECT_EQ(pw->localSpeed.z, 0.0f) << c.what;
            EXPECT_EQ(v.x, 0.0f) << c.what;
            EXPECT_EQ(v.z, 0.0f) << c.what;
            EXPECT_EQ(tw->position.x, 0.0f) << c.what;   // nothing left to move by
        } else {
            EXPECT_NE(r, kMoveSensorStop) << c.what;
            EXPECT_EQ(v.x, 1.0f) << c.what;
            EXPECT_EQ(tw->position.x, 1.0f) << c.what;
        }
    }
}

} // namespace
