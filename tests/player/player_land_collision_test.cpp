// The helpers of a move's land collision: the wall passes that shorten or
// slide the move, the re-probe under a steep contact and the tilt follow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "objects/effects/draw_helpers.h"
#include "player/land/probes.h"
#include "player_fixture.h"

namespace {

constexpr double kUnitsPerRadian = 65536.0 / 6.283184;

int32_t Signed16(int32_t a) {
    a &= 0xFFFF;
    return a >= 0x8000 ? a - 0x10000 : a;
}

// Contacts for a pass: each a normal and a rest point (its distance is
// measured from the sweep position).
struct ContactSpec {
    Vec3 normal;
    Vec3 rest;
};

void SetContacts(std::initializer_list<ContactSpec> list) {
    SweepContactList.count = 0;
    for (const ContactSpec& c : list) {
        SweepContact& k = SweepContactList.contacts[SweepContactList.count++];
        k = SweepContact{};
        k.orientedNormal = c.normal;
        k.normal = c.normal;
        k.rest = c.rest;
    }
}

// Player 0 standing at the origin.
struct OnePlayer {
    PlayerWorld world;
    Task* t = world.Spawn(0, 0, {0, 0, 0});
    PlayerWork* pw = GetPlayerWork(0);
    PlayerMotionWork* mw = PlayerWorld::Motion(0);
};

SphereSweepRecord Upright(Vec3 move) {
    SphereSweepRecord s{};
    s.radius = 5.0f;
    s.user = {0, 1, 0};
    s.move = move;
    return s;
}

// The ground pass counts walls the move runs into (steeper than 11264, below
// 28672 from the up vector) and shortens the move to the nearest; floors,
// ceilings and walls behind are left alone.
TEST(PlayerLandCollisionTest, GroundWallPassShortensTheMoveToTheNearestWall) {
    const float r = std::sqrt(0.5f);
    // 165 degrees from up (30037 units), leaning toward the move.
    const float s15 = static_cast<float>(std::sin(15.0 * 3.14159265 / 180.0));
    const float c15 = static_cast<float>(std::cos(15.0 * 3.14159265 / 180.0));
    struct Case {
        const char* what;
        std::initializer_list<ContactSpec> contacts;
        uint32_t result;
        float length;   // of the move afterwards, along -x
    } cases[] = {
        {"a wall ahead", {{{1, 0, 0}, {-2, 0, 0}}}, 1, 2.0f},
        {"the nearer of two", {{{1, 0, 0}, {-3, 0, 0}}, {{1, 0, 0}, {-1.5f, 0, 0}}}, 1, 1.5f},
        {"an overhang (24576)", {{{r, -r, 0}, {-2, 0, 0}}}, 1, 2.0f},
        {"a floor", {{{0, 1, 0}, {-2, 0, 0}}}, 0, 5.0f},
        {"a ceiling", {{{0, -1, 0}, {-2, 0, 0}}}, 0, 5.0f},
        {"a ceiling the move runs into", {{{s15, -c15, 0}, {-2, 0, 0}}}, 0, 5.0f},
        {"a wall behind", {{{-1, 0, 0}, {-2, 0, 0}}}, 0, 5.0f},
        {"a wall beyond the move", {{{1, 0, 0}, {-6, 0, 0}}}, 0, 5.0f},
    };
    for (const Case& c : cases) {
        SetContacts(c.contacts);
        SphereSweepRecord s = Upright({-5, 0, 0});
        EXPECT_EQ(ResolvePlayerWallContactsB(&s), c.result) << c.what;
        EXPECT_NEAR(s.move.x, -c.length, 1e-5f) << c.what;
        EXPECT_EQ(s.move.y, 0.0f) << c.what;
    }
    SweepContactList.count = 0;
}

// The air pass counts the ground-like contacts instead: within 11264 of the
// up vector, or more upright than a tilted player.
TEST(PlayerLandCollisionTest, AirPassShortensTheMoveToTheNearestGround) {
    const float s80 = static_cast<float>(std::sin(80.0 * 3.14159265 / 180.0));
    const float c80 = static_cast<float>(std::cos(80.0 * 3.14159265 / 180.0));
    struct Case {
        const char* what;
        Vec3 up;
        std::initializer_list<ContactSpec> contacts;
        uint32_t result;
        float length;   // of the move afterwards, along -y
    } cases[] = {
        {"a floor", {0, 1, 0}, {{{0, 1, 0}, {0, -3, 0}}}, 1, 3.0f},
        {"a wall", {0, 1, 0}, {{{1, 0, 0}, {0, -3, 0}}}, 0, 5.0f},
        {"a wall and a farther floor", {0, 1, 0}, {{{1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {0, -4, 0}}}, 1, 4.0f},
        {"a floor under a player on a wall", {s80, c80, 0}, {{{0, 1, 0}, {0, -2, 0}}}, 1, 2.0f},
    };
    for (const Case& c : cases) {
        SetContacts(c.contacts);
        SphereSweepRecord s = Upright({0, -5, 0});
        s.user = c.up;
        EXPECT_EQ(ResolvePlayerWallContactsC(&s), c.result) << c.what;
        EXPECT_NEAR(s.move.y, -c.length, 1e-5f) << c.what;
    }
    SweepContactList.count = 0;
}

// The wall pass of the land collision. Counted: a wall run into head-on
// (within 1536) or hard (dot(move, n) below -4.5). Head-on within 4096 at
// parameter 12 stops with 2; slower it cuts the velocity to 0.2 x parameter 9
// above parameter 9; a glancing hard hit slides along the wall with -1 and
// turns the yaw to the slide.
TEST(PlayerLandCollisionTest, WallPassStopsHeadOnAndSlidesAGlancingHit) {
    enum Kind { kNone, kStop, kCut, kKeep, kSlide };
    struct Case {
        const char* what;
        Vec3 move;         // also the velocity
        float speed;       // local speed x, as a factor: < 0 of parameter 9, > 0 of parameter 12
        uint32_t landFlags;
        uint32_t previousSurfaceBits;
        int32_t result;
        Kind kind;
    } cases[] = {
        {"head-on at parameter 12", {-3, 0, 0}, 1.0f, 0, 0, 2, kStop},
        {"head-on, slower", {-3, 0, 0}, 0.9f, 0, 0, 1, kCut},
        {"head-on at parameter 9", {-3, 0, 0}, -1.0f, 0, 0, 1, kKeep},
        {"glancing and hard", {-5, 0, -5}, 1.0f, 0, 0, -1, kSlide},
        {"glancing and soft", {-3, 0, -3}, 1.0f, 0, 0, 0, kNone},
        {"a moving surface's entry", {-3, 0, 0}, 1.0f, kSurfaceMoving, 0, 0, kNone},
        {"running on a moving surface", {-3, 0, 0}, 1.0f, 0, kSurfaceMoving, 0, kNone},
    };
    for (const Case& c : cases) {
        OnePlayer one;
        ASSERT_NE(one.t, nullptr);
        Task* t = one.t;
        PlayerWork* pw = one.pw;
        PlayerMotionWork* mw = one.mw;
        const float p9 = pw->physics[PhysParam::SpeedThreshold9];
        const float p12 = pw->physics[PhysParam::WallStopSpeed];
        pw->localSpeed = {c.speed < 0 ? -c.speed * p9 : c.speed * p12, 0, 0};
        pw->previousSurfaceBits = c.previousSurfaceBits;
        mw->velocity = c.move;
        mw->wantedYaw = 0xC000;
        t->work->rotation.y = 0x1111;
        SetContacts({{{1, 0, 0}, {-1, 0, 0}}});
        SphereSweepRecord s = Upright(c.move);
        const int32_t r = ResolvePlayerWallContactsD(&s, t->motionWork, pw, t->work, c.landFlags);
        EXPECT_EQ(r, c.result) << c.what;
        const Vec3 v = mw->velocity;
        const float speed = std::hypot(c.move.x, c.move.z);
        switch (c.kind) {
        case kNone:
            EXPECT_EQ(v.x, c.move.x) << c.what;
            EXPECT_EQ(s.slide.x, 0.0f) << c.what;
            break;
        case kStop:
            EXPECT_EQ(s.slide.x, 0.0f) << c.what;
            EXPECT_EQ(v.x, c.move.x) << c.what;
            break;
        case kCut:
            EXPECT_NEAR(s.slide.x, -1.0f, 1e-5f) << c.what;   // the move's direction times the distance
            EXPECT_NEAR(v.x, -0.2f * p9, 1e-5f) << c.what;
            break;
        case kKeep:
            EXPECT_NEAR(s.slide.x, -1.0f, 1e-5f) << c.what;
            EXPECT_EQ(v.x, c.move.x) << c.what;
            break;
        case kSlide:
            // Along the wall (-z), at the whole speed; the slide is the velocity.
            EXPECT_NEAR(v.x, 0.0f, 1e-5f) << c.what;
            EXPECT_NEAR(v.z, -speed, 1e-4f) << c.what;
            EXPECT_NEAR(s.slide.z, -speed, 1e-4f) << c.what;
            EXPECT_EQ(t->work->rotation.y, 0xC000) << c.what;   // atan2(-1, 0)
            EXPECT_EQ(mw->wantedYaw, 0xC000) << c.what;
            break;
        }
        if (c.kind != kNone) {
            EXPECT_EQ(pw->bumpNormal.x, 1.0f) << c.what;
        }
    }
    SweepContactList.count = 0;
}

// The pinball wall pass adds the move's normal part to the slide and turns
// the velocity along the wall without touching the yaw.
TEST(PlayerLandCollisionTest, TableWallPassSlidesWithoutTurning) {
    struct Case {
        const char* what;
        Vec3 normal;
        Vec3 slide;
        Vec3 velocity;
        int32_t result;
    } cases[] = {
        {"a wall", {1, 0, 0}, {0, 0, -3}, {-5, 0, -5}, -1},
        {"a wall, standing still", {1, 0, 0}, {0, 0, -3}, {0, 0, 0}, -1},
        {"no slide left", {1, 0, 0}, {0, 0, 0}, {-5, 0, -5}, 0},
        {"a ceiling", {0, -1, 0}, {0, 0, -3}, {-5, 0, -5}, 0},
        {"a floor", {0, 1, 0}, {0, 0, -3}, {-5, 0, -5}, 0},
    };
    for (const Case& c : cases) {
        OnePlayer one;
        ASSERT_NE(one.t, nullptr);
        Task* t = one.t;
        PlayerMotionWork* mw = one.mw;
        mw->velocity = c.velocity;
        t->work->rotation.y = 0x1111;
        SetContacts({{c.normal, {-1, 0, 0}}});
        SphereSweepRecord s = Upright({-5, -5, -5});   // into a floor, a wall or a ceiling alike
        s.slide = c.slide;
        s.normalPart = {-2, 0, 0};
        EXPECT_EQ(ResolvePlayerWallContactsE(&s, t->motionWork, one.pw), c.result) << c.what;
        EXPECT_EQ(t->work->rotation.y, 0x1111) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(s.slide.x, c.slide.x) << c.what;
            EXPECT_EQ(s.slide.z, c.slide.z) << c.what;
            continue;
        }
        if (c.velocity.x == 0.0f) {
            EXPECT_EQ(s.slide.x, -2.0f) << c.what;   // slide + normal part
            EXPECT_EQ(s.slide.z, -3.0f) << c.what;
            continue;
        }
        const float speed = std::sqrt(50.0f);
        EXPECT_NEAR(mw->velocity.x, 0.0f, 1e-5f) << c.what;
        EXPECT_NEAR(mw->velocity.z, -speed, 1e-4f) << c.what;
        EXPECT_NEAR(s.slide.z, -speed, 1e-4f) << c.what;
    }
    SweepContactList.count = 0;
}

// Turned along a wall (normal +x) it ran into along (-3, 0, -1): the slide
// runs along the wall the way the move went, (0, 0, -1), as long as the move
// on the ground or the old slide in the air; the yaw turns from the move's
// direction (atan2 -1, -3: 36124) to the slide's (atan2 -1, 0: 49152).
TEST(PlayerLandCollisionTest, AlignToAWallSlidesAlongItAndTurnsTheYaw) {
    enum Kind { kNothing, kGround, kAir };
    struct Case {
        const char* what;
        uint16_t previousFlags;
        float speedOf9;          // local speed x as a factor of parameter 9
        uint32_t surfaceBits;
        Vec3 back;               // D
        Kind kind;
    } cases[] = {
        {"on the ground", kPlayerOnGround, 0.0f, 0, {3, 0, 1}, kGround},
        {"on the ground, keeping its speed", kPlayerOnGround, 0.0f, kSurfaceInertia, {3, 0, 1}, kGround},
        {"in the air at parameter 9", 0, 1.0f, 0, {3, 0, 1}, kNothing},
        {"in the air, faster", 0, 1.5f, 0, {3, 0, 1}, kAir},
        {"head-on", kPlayerOnGround, 0.0f, 0, {1, 0, 0}, kNothing},
    };
    for (const Case& c : cases) {
        OnePlayer one;
        ASSERT_NE(one.t, nullptr);
        TaskWork* tw = one.t->work;
        one.pw->previousTaskFlags = c.previousFlags;
        one.pw->previousSurfaceBits = c.surfaceBits;
        one.pw->localSpeed = {one.pw->physics[PhysParam::SpeedThreshold9] * c.speedOf9, 0, 0};
        one.mw->velocity = {-2, 0, -1};
        tw->rotation.y = 36124;
        one.mw->wantedYaw = 36124;
        SphereSweepRecord s = Upright({-3, 0, -1});
        s.orientedNormal = {1, 0, 0};
        s.slide = {0, 0, -2};
        Vec3 d = c.back;
        AlignPlayerToContactSurface(&s, &d, tw, one.pw);
        if (c.kind == kNothing) {
            EXPECT_EQ(s.slide.z, -2.0f) << c.what;
            EXPECT_EQ(tw->rotation.y, 36124) << c.what;
            continue;
        }
        const float length = c.kind == kGround ? std::sqrt(10.0f) : 2.0f;
        EXPECT_NEAR(s.slide.x, 0.0f, 1e-5f) << c.what;
        EXPECT_NEAR(s.slide.z, -length, 1e-4f) << c.what;
        EXPECT_NEAR(tw->rotation.y, 49152, 2) << c.what;
        EXPECT_EQ(one.mw->wantedYaw, tw->rotation.y) << c.what;
        if (c.surfaceBits & kSurfaceInertia) {
            EXPECT_NEAR(one.mw->velocity.x, 0.0f, 1e-5f) << c.what;
            EXPECT_NEAR(one.mw->velocity.z, -std::sqrt(5.0f), 1e-4f) << c.what;
        } else {
            EXPECT_EQ(one.mw->velocity.x, -2.0f) << c.what;
        }
    }
}

// The tilt follows the ground: at once onto ground more upright than the
// player, after a jump, or attached; else by a step that grows with the
// forward speed, up to the whole tilt at parameter 13.
TEST(PlayerLandCollisionTest, FollowSurfaceTiltStepsByForwardSpeed) {
    constexpr int32_t kTilt = 0x1800;   // between the normal and the player's up
    const double t = (kTilt + 0.5) / kUnitsPerRadian;
    const Vec3 tilted{0.0f, static_cast<float>(std::cos(t)), static_cast<float>(std::sin(t))};
    struct Case {
        const char* what;
        int speedParam;        // local speed x = this parameter x factor
        float factor;
        uint16_t previousFlags;
        uint16_t flags;
        Vec3 normal;
        int32_t startX;        // rotation x before (z starts at 0)
        int32_t step;          // expected step; -1: the angles at once
    } cases[] = {
        {"walking", PhysParam::SpeedThreshold9, 0.5f, kPlayerOnGround, 0, tilted, 0, 0x400},
        {"below parameter 10", PhysParam::SpeedThreshold10, 0.9f, kPlayerOnGround, 0, tilted, 0, 0x1000},
        {"below parameter 11", PhysParam::SpeedThreshold11, 0.9f, kPlayerOnGround, 0, tilted, 0, 0x1500},
        {"below parameter 13", PhysParam::PathRideSpeed, 0.9f, kPlayerOnGround, 0, tilted, 0, kTilt},
        {"at parameter 13", PhysParam::PathRideSpeed, 1.0f, kPlayerOnGround, 0, tilted, 0, kTilt},
        {"attached, walking", PhysParam::SpeedThreshold9, 0.5f, kPlayerOnGround, kPlayerAttached, tilted, 0, kTilt},
        {"after a jump", PhysParam::SpeedThreshold9, 0.5f, 0, 0, tilted, 0, -1},
        {"was attached", PhysParam::SpeedThreshold9, 0.5f, kPlayerOnGround | kPlayerAttached, 0, tilted, 0, -1},
        {"onto level ground", PhysParam::SpeedThreshold9, 0.5f, kPlayerOnGround, 0, {0, 1, 0}, 0x2000, -1},
    };
    for (const Case& c : cases) {
        PlayerWorld world;
        Task* task = world.Spawn(0, 0, {0, 0, 0});
        ASSERT_NE(task, nullptr);
        TaskWork* tw = task->work;
        PlayerWork* pw = GetPlayerWork(0);
        pw->localSpeed = {pw->physics[c.speedParam] * c.factor, 0, 0};
        pw->previousTaskFlags = c.previousFlags;
        tw->flags = c.flags;
        tw->rotation = {c.startX, 0, 0};
        SphereSweepRecord s = Upright({0, 0, 0});
        Vec3 up{0, 1, 0};
        SetupObjectMatrix(tw, &up);
        s.user = up;
        s.orientedNormal = c.normal;
        s.angleX = 0x3000;     // far enough that every step shows
        s.angleZ = -0x3000;
        FollowSurfaceTilt(&s, tw, pw);
        if (c.step < 0) {
            EXPECT_EQ(Signed16(tw->rotation.x), 0x3000) << c.what;
            EXPECT_EQ(Signed16(tw->rotation.z), -0x3000) << c.what;
        } else {
            EXPECT_EQ(Signed16(tw->rotation.x), c.startX + c.step) << c.what;
            EXPECT_EQ(Signed16(tw->rotation.z), -c.step) << c.what;
        }
    }
}

// The re-probe under a steep contact: a sphere of 4.1 (5.1 at parameter 13)
// raised by 4 over the contact's rest point and swept by the same move.
// Walkable ground found keeps the new contact with the old radius and move;
// anything else leaves the record exactly as it was.
struct ProbeScene {
    PlayerWorld world;
    LandBuilder b;
    Task* task = nullptr;
    PlayerWork* pw = nullptr;
    SphereSweepRecord s{};
    GroundListEntry entry{};

    // Player 0 at (0, 2, 0) with the given forward speed; a steep contact
    // met from a sweep position 3 above it; one piece of land.
    ProbeScene(float speedFactorOf13, Model* (*piece)(LandBuilder&), uint32_t entryFlags) {
        task = world.Spawn(0, 0, {0, 2, 0});
        if (!task) return;
        pw = GetPlayerWork(0);
        // Rising: the raise is not lowered.
        pw->localSpeed = {pw->physics[PhysParam::PathRideSpeed] * speedFactorOf13, 0.1f, 0};
        s = Upright({0, -3, 0});
        s.radius = 3.0f;
        s.position = {0, 5, 0};
        s.rest = {0.5f, 5, 0};
        s.contact = {3.5f, 5, 0};
        s.orientedNormal = {-1, 0, 0};
        s.normal = {-1, 0, 0};
        ObjectNode* n = b.Node(piece(b));
        b.Piece(n, kLandSolid);
        world.Use(b.Table());
        UpdateGroundCollisionCache();
        ListGroundForCollision(&s);   // as the land collision has before it re-probes
        entry = GroundListEntry{entryFlags, n, nullptr};
    }
};

template <int TenthsBelow>
Model* FloorBelow(LandBuilder& b) {
    return b.FloorQuad(-50, -50, 50, 50, -TenthsBelow / 10.0f);
}

TEST(ProbeUnderContactTest, FindsAFloorWithinItsReach) {
    // The probe starts at rest - position + player + (0, 4, 0) = (0.5, 6, 0)
    // and moves 3 down: a 4.1 sphere reaches a floor down to y = -1.1.
    struct Case {
        const char* what;
        Model* (*floor)(LandBuilder&);
        float floorY;
        float speedFactor;
        float radius;
    } cases[] = {
        {"a floor just under", FloorBelow<0>, 0.0f, 0.0f, 4.1f},
        {"at the reach of 4.1", FloorBelow<10>, -1.0f, 0.0f, 4.1f},
        {"at the reach of 5.1", FloorBelow<20>, -2.0f, 1.0f, 5.1f},
    };
    for (const Case& c : cases) {
        ProbeScene scene(c.speedFactor, c.floor, 0);
        ASSERT_NE(scene.task, nullptr);
        SphereSweepRecord& s = scene.s;
        ASSERT_EQ(ProbeGroundUnderContact(&s, scene.task->work, &scene.entry), 1) << c.what;
        EXPECT_EQ(s.radius, 3.0f) << c.what;
        EXPECT_EQ(s.move.y, -3.0f) << c.what;
        EXPECT_NEAR(s.rest.x, 0.5f, 1e-4f) << c.what;
        EXPECT_NEAR(s.rest.y, c.floorY + c.radius, 1e-3f) << c.what;
        EXPECT_NEAR(s.orientedNormal.y, 1.0f, 1e-5f) << c.what;
        EXPECT_NEAR(s.contact.y, c.floorY, 1e-3f) << c.what;
    }
}

TEST(ProbeUnderContactTest, LeavesTheRecordAsItWasWhenNothingWalkableIsUnder) {
    struct Case {
        const char* what;
        Model* (*floor)(LandBuilder&);
        float speedFactor;
    } cases[] = {
        {"beyond the reach of 4.1", FloorBelow<12>, 0.0f},
        {"beyond the reach of 5.1", FloorBelow<22>, 1.0f},
    };
    for (const Case& c : cases) {
        ProbeScene scene(c.speedFactor, c.floor, 0);
        ASSERT_NE(scene.task, nullptr);
        const SphereSweepRecord before = scene.s;
        EXPECT_EQ(ProbeGroundUnderContact(&scene.s, scene.task->work, &scene.entry), 0) << c.what;
        EXPECT_EQ(std::memcmp(&before, &scene.s, sizeof before), 0) << c.what;
    }
}

// Rises 3 per unit of x (71.6 degrees), passing y = 1.5 at x = 0.5.
Model* SteepRamp(LandBuilder& b) { return b.Ramp(-10, -10, 10, 10, 1.5f - 31.5f, 60.0f); }

// A steeper slope than 0x2C00 under the contact is no ground, unless it is a
// moving surface.
TEST(ProbeUnderContactTest, ASteepSlopeUnderIsGroundOnlyOnAMovingSurface) {
    for (const uint32_t flags : {0u, kSurfaceMoving}) {
        ProbeScene scene(0.0f, SteepRamp, flags);
        ASSERT_NE(scene.task, nullptr);
        const SphereSweepRecord before = scene.s;
        const int32_t r = ProbeGroundUnderContact(&scene.s, scene.task->work, &scene.entry);
        if (flags == 0) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(std::memcmp(&before, &scene.s, sizeof before), 0);
        } else {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(scene.s.radius, 3.0f);
            EXPECT_NEAR(scene.s.orientedNormal.x, -3.0f / std::sqrt(10.0f), 1e-3f);
        }
    }
}

} // namespace

namespace {

// Brakklod's climb: player 3 at the origin, upright and still, beside a
// slope whose normal n = (-0.8, 0.6, 0) leans 0.6 toward his up (above the
// 0.259 a climbable wall needs). His climbing sphere (radius 0.75 x body
// height, raised 0.3) overlaps the slope by 1.
struct ClimbScene {
    PlayerWorld world;
    LandBuilder b;
    Task* task = nullptr;
    PlayerWork* pw = nullptr;
    ObjectNode* slope = nullptr;
    float radius = 0.0f;

    ClimbScene(uint32_t slopeFlags, bool ceiling = false, uint32_t ceilingFlags = 0) {
        task = world.Spawn(0, Character::Brakklod, {0, 0, 0});
        if (!task) return;
        pw = GetPlayerWork(0);
        radius = pw->physics[PhysParam::BodyHeight] * 0.75f;
        const Vec3 n{-0.8f, 0.6f, 0.0f}, t1{0.6f, 0.8f, 0.0f}, t2{0, 0, 1};
        const Vec3 centre{0, 0.3f, 0};
        const Vec3 foot = land::Sub(centre, land::Scale(n, radius - 1.0f));
        auto at = [&](float s1, float s2) { return land::Add(foot, land::Add(land::Scale(t1, s1), land::Scale(t2, s2))); };
        slope = b.Node(b.MeshModel({at(40, 0), at(-40, 40), at(-40, -40)}, kMeshTriangles, {0, 1, 2}, 1, kMaterialTwoSided));
        b.Piece(slope, kLandSolid | slopeFlags);
        if (ceiling) b.Piece(b.Node(b.FloorQuad(-30, -30, 30, 30, radius + 2.0f, kMaterialTwoSided)), kLandSolid | ceilingFlags);
        world.Use(b.Table());
        UpdateGroundCollisionCache();
    }
};

TEST(PlayerCollideGroundTest, ClimbsOntoAWallLeaningTowardHim) {
    ClimbScene scene(0);
    ASSERT_NE(scene.task, nullptr);
    TaskWork* tw = scene.task->work;
    EXPECT_EQ(PlayerCollideGround(tw, scene.task->motionWork, scene.pw), kMoveNothing);
    // Pushed out to one radius from the slope: the raised centre plus n
    // (the sweep rests within 0.01 of one radius).
    EXPECT_NEAR(tw->position.x, -0.8f, 1e-2f);
    EXPECT_NEAR(tw->position.y, 0.3f + 0.6f, 1e-2f);
    EXPECT_NEAR(tw->position.z, 0.0f, 1e-3f);
    EXPECT_TRUE(tw->flags & kPlayerOnGround);
    EXPECT_EQ(scene.pw->groundNode, scene.slope);
    EXPECT_EQ(scene.pw->standingOn, nullptr);
    // His new up lies halfway between his old up and the wall's normal.
    int32_t ax = 0, az = 0;
    NormalToAngles(-0.4472136f, 0.8944272f, 0.0f, &ax, &az);
    EXPECT_NEAR(tw->rotation.x, ax, 2);
    EXPECT_NEAR(tw->rotation.z, az, 2);
    EXPECT_EQ(PlayerWorld::Motion(0)->tiltZ, tw->rotation.z);
    EXPECT_EQ(scene.pw->sweep->move.x, 0.0f);
}

// No climbing: a ceiling over him ends the climb where he is (pulled 0.5
// down from it without input); a no-climb ceiling ends it untouched; a
// no-climb slope is not a wall to climb.
TEST(PlayerCollideGroundTest, CeilingsAndNoClimbPiecesStopTheClimb) {
    struct Case {
        const char* what;
        uint32_t slopeFlags;
        bool ceiling;
        uint32_t ceilingFlags;
        float y;
    } cases[] = {
        {"a ceiling", 0, true, 0, -0.5f},
        {"a no-climb ceiling", 0, true, 0x00200000, 0.0f},
        {"a no-climb slope", 0x00001000, false, 0, 0.0f},
    };
    for (const Case& c : cases) {
        ClimbScene scene(c.slopeFlags, c.ceiling, c.ceilingFlags);
        ASSERT_NE(scene.task, nullptr);
        TaskWork* tw = scene.task->work;
        tw->flags = kPlayerOnGround;
        EXPECT_EQ(PlayerCollideGround(tw, scene.task->motionWork, scene.pw), kMoveNothing) << c.what;
        EXPECT_NEAR(tw->position.x, 0.0f, 1e-5f) << c.what;
        EXPECT_NEAR(tw->position.y, c.y, 1e-5f) << c.what;
        EXPECT_FALSE(tw->flags & kPlayerGroundAny) << c.what;
        EXPECT_EQ(tw->rotation.z, 0) << c.what;
    }
}

// While his action holds the ground he only moves sideways by his velocity.
TEST(PlayerCollideGroundTest, AHeldGroundMovesFlatWithoutTheLand) {
    ClimbScene scene(0);
    ASSERT_NE(scene.task, nullptr);
    TaskWork* tw = scene.task->work;
    tw->flags = kPlayerGroundHeld | kPlayerOnGround;
    PlayerWorld::Motion(0)->velocity = {0.5f, 2.0f, -0.25f};
    PlayerCollideGround(tw, scene.task->motionWork, scene.pw);
    EXPECT_FLOAT_EQ(tw->position.x, 0.5f);
    EXPECT_FLOAT_EQ(tw->position.y, 0.0f);
    EXPECT_FLOAT_EQ(tw->position.z, -0.25f);
    EXPECT_FALSE(tw->flags & kPlayerGroundAny);
}

} // namespace
