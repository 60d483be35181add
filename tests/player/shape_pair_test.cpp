#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "player/collision/shape_tests.h"
#include "tests/player/collision_fixture.h"

namespace {

using ShapePairs = CollisionWorld;

// Each pair is placed along X with its second object at the origin; both
// objects are enemies that push and accept pushes from each other.
struct PairCase {
    const char* name;
    ShapePairTest test;
    CollisionEntry first, second;
    float contactX;        // first object's x where the shapes just touch
    float deepX;           // first object's x well inside
    float firstAfter;      // first object's x after the deep case
    float secondAfter;     // second object's x after the deep case
};

constexpr uint8_t kEnemyPush = 0x02;

TEST_F(ShapePairs, TouchingJustApartAndDeepInside) {
    // Expected positions from the overlap alone: r the sum of the radii,
    // d the deep distance; spheres give way by the whole overlap each,
    // cylinders by 45% (first) and one unit (second), the axis shapes by
    // the overlap less 0.1, boxes put the sphere 0.001 inside the face.
    const PairCase cases[] = {
        {"sphere-sphere", TestSphereSphere, MakeEntry(kShapeSphere, 3, 0, 0, kEnemyPush),
         MakeEntry(kShapeSphere, 4, 0, 0, kEnemyPush), 7.0f, 2.0f, 2.0f + 5.0f, -5.0f},
        {"sphere-cylinder", TestSphereCylinder, MakeEntry(kShapeSphere, 3, 0, 0, kEnemyPush),
         MakeEntry(kShapeUprightCylinder, 4, 10, 0, kEnemyPush), 7.0f, 5.0f, 5.0f + 0.45f * 2.0f, -1.0f},
        {"cylinder-cylinder", TestCylinderCylinder, MakeEntry(kShapeUprightCylinder, 3, 5, 0, kEnemyPush),
         MakeEntry(kShapeUprightCylinder, 4, 5, 0, kEnemyPush), 7.0f, 4.0f, 4.0f + 0.45f * 3.0f, -1.0f},
        {"sphere-capsule", TestSphereCapsule, MakeEntry(kShapeSphere, 3, 0, 0, kEnemyPush),
         MakeEntry(kShapeCapsule, 2, 10, 0, kEnemyPush), 5.0f, 3.0f, 3.0f + 1.9f, -1.9f},
        {"sphere-oriented cylinder", TestSphereOrientedCylinder, MakeEntry(kShapeSphere, 3, 0, 0, kEnemyPush),
         MakeEntry(kShapeOrientedCylinder, 2, 10, 0, kEnemyPush), 5.0f, 1.0f, 1.0f + 3.9f, -3.9f},
        {"sphere-box", TestSphereBox, MakeEntry(kShapeSphere, 2, 0, 0, kEnemyPush),
         MakeEntry(kShapeBox, 5, 5, 5, kEnemyPush), 7.0f, 6.0f, 6.999f, 0.0f},
    };
    for (const PairCase& c : cases) {
        for (float x : {c.contactX, c.contactX + 0.01f}) {
            SetUp();
            TaskWork* a = Object(3, {x, 0, 0}, {c.first});
            TaskWork* b = Object(3, {0, 0, 0}, {c.second});
            c.test(a, a->collision->entries, b, b->collision->entries);
            EXPECT_FALSE(a->collision->flags & kCollisionHit) << c.name << " at " << x;
            EXPECT_FALSE(b->collision->flags & kCollisionHit) << c.name << " at " << x;
            EXPECT_EQ(a->position.x, x) << c.name;
        }
        SetUp();
        TaskWork* a = Object(3, {c.deepX, 0, 0}, {c.first});
        TaskWork* b = Object(3, {0, 0, 0}, {c.second});
        c.test(a, a->collision->entries, b, b->collision->entries);
        EXPECT_TRUE(a->collision->flags & kCollisionHit) << c.name;
        EXPECT_TRUE(b->collision->flags & kCollisionHit) << c.name;
        EXPECT_NEAR(a->position.x, c.firstAfter, 1e-4) << c.name;
        EXPECT_NEAR(b->position.x, c.secondAfter, 1e-4) << c.name;
        EXPECT_FLOAT_EQ(a->position.z, 0.0f) << c.name;
    }
}

TEST_F(ShapePairs, LandingUnderneathAndEdgeContacts) {
    struct Case {
        const char* name;
        ShapePairTest test;
        CollisionEntry first, second;
        float y;          // first object's height; the second sits at the origin
        float yAfter;
        uint16_t firstFlag, secondFlag;
    };
    const CollisionEntry ball = MakeEntry(kShapeSphere, 2, 0, 0, kEnemyPush);
    const CollisionEntry post = MakeEntry(kShapeUprightCylinder, 4, 10, 0, kEnemyPush);
    const CollisionEntry block = MakeEntry(kShapeBox, 5, 5, 5, kEnemyPush);
    const Case cases[] = {
        // The sphere's bottom in the top fifth of the post: lifted onto it.
        {"sphere lands on cylinder", TestSphereCylinder, ball, post, 11.0f, 12.0f, kCollisionResting, kCollisionCarrying},
        // Exactly on top: neither a landing nor a side contact.
        {"sphere rests exactly on cylinder", TestSphereCylinder, ball, post, 12.0f, 12.0f, 0, 0},
        {"sphere lands on box", TestSphereBox, ball, block, 6.5f, 7.0f - 0.01f, kCollisionResting, kCollisionCarrying},
        // Within 2.0 of the bottom face: pushed down below the box.
        {"sphere under box", TestSphereBox, ball, block, -6.5f, -7.0f + 0.01f, kCollisionCarrying, kCollisionResting},
    };
    for (const Case& c : cases) {
        SetUp();
        TaskWork* a = Object(3, {0, c.y, 0}, {c.first});
        TaskWork* b = Object(3, {0, 0, 0}, {c.second});
        c.test(a, a->collision->entries, b, b->collision->entries);
        EXPECT_NEAR(a->position.y, c.yAfter, 1e-4) << c.name;
        EXPECT_EQ(a->collision->flags & (kCollisionResting | kCollisionCarrying), c.firstFlag) << c.name;
        EXPECT_EQ(b->collision->flags & (kCollisionResting | kCollisionCarrying), c.secondFlag) << c.name;
    }
}

TEST_F(ShapePairs, BoxSideFollowsTheYawAndTheNearestFace) {
    struct Case {
        int32_t yaw;
        Vec3 at;
        Vec3 after;
    };
    // Box 10 x 10 x 4 (half extents 5, 5, 2) widened by the sphere's 2.
    const Case cases[] = {
        {0, {6, 0, 0}, {6.999f, 0, 0}},
        {0, {0, 0, -3}, {0, 0, -3.999f}},
        {0, {-6.5f, 0, 1}, {-6.999f, 0, 1}},
        {16384, {3, 0, 0}, {3.999f, 0, 0}},   // turned: the thin side faces X
    };
    for (const Case& c : cases) {
        SetUp();
        TaskWork* a = Object(3, c.at, {MakeEntry(kShapeSphere, 2, 0, 0, kEnemyPush)});
        TaskWork* b = Object(3, {0, 0, 0}, {MakeEntry(kShapeBox, 5, 5, 2, kEnemyPush)});
        b->rotation.y = c.yaw;
        TestSphereBox(a, a->collision->entries, b, b->collision->entries);
        EXPECT_NEAR(a->position.x, c.after.x, 1e-3) << c.yaw << " " << c.at.x << " " << c.at.z;
        EXPECT_NEAR(a->position.z, c.after.z, 1e-3) << c.yaw << " " << c.at.x << " " << c.at.z;
    }
    EXPECT_EQ(ChooseBoxSide(-6, 0, 7, 7), 0);
    EXPECT_EQ(ChooseBoxSide(0, 6, 7, 7), 3);
    EXPECT_EQ(ChooseBoxSide(9, 1, 10, 3), 1);
    EXPECT_EQ(ChooseBoxSide(6, 1, 10, 3), 3); // nearer the long side
    EXPECT_EQ(ChooseBoxSide(0, -2, 10, 3), 2);
}

TEST_F(ShapePairs, SweptSphereHitsWhatItPassedThrough) {
    struct Case {
        Vec3 target;
        bool hit;
    };
    // From (-50, 0, 0) to (50, 0, 0) with radius 1 against targets of radius 2.
    const Case cases[] = {{{0, 0, 0}, true}, {{0, 2.9f, 0}, true}, {{0, 3.0f, 0}, false},
                          {{52.5f, 0, 0}, true}, {{53.5f, 0, 0}, false}, {{-52.5f, 0, 0}, true}};
    for (const Case& c : cases) {
        SetUp();
        CollisionEntry swept = MakeEntry(kShapeSweptSphere, 1, 0, 0, 0, kEntrySweepStartValid);
        swept.centre = {-50, 0, 0};
        TaskWork* a = Object(1, {50, 0, 0}, {swept});
        TaskWork* b = Object(3, c.target, {MakeEntry(kShapeSphere, 2)});
        TestSweptSphere(a, a->collision->entries, b, b->collision->entries);
        EXPECT_EQ((b->collision->flags & kCollisionHit) != 0, c.hit) << c.target.x << " " << c.target.y;
        EXPECT_EQ(b->position.x, c.target.x);
    }
    // Without a start point the first use takes the current position.
    TaskWork* a = Object(1, {0, 0, 0}, {MakeEntry(kShapeSweptSphere, 1)});
    TaskWork* b = Object(3, {0, 2.5f, 0}, {MakeEntry(kShapeSphere, 2)});
    TestSweptSphere(a, a->collision->entries, b, b->collision->entries);
    EXPECT_TRUE(b->collision->flags & kCollisionHit);
    EXPECT_TRUE(a->collision->entries[0].flags & kEntrySweepStartValid);
}

// Spheres and bodies part symmetrically, and the mirrored dispatch rows give
// the same result whichever object comes first.
TEST_F(ShapePairs, RandomPairsAreSymmetricWhereTheRulesMakeThemSo) {
    uint32_t seed = 12345;
    auto next = [&](float lo, float hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        const Vec3 pa{next(-8, 8), next(-8, 8), next(-8, 8)}, pb{next(-8, 8), next(-8, 8), next(-8, 8)};
        const CollisionEntry sa = MakeEntry(kShapeSphere, next(1, 6), 0, 0, kEnemyPush);
        const uint8_t otherShapes[] = {kShapeSphere, kShapeUprightCylinder, kShapeBox};
        const uint8_t otherShape = otherShapes[i % 3];
        const CollisionEntry sb = MakeEntry(otherShape, next(1, 6), next(1, 6), next(1, 6), kEnemyPush);

        struct Outcome {
            bool hitA, hitB;
            Vec3 a, b;
        };
        // The world is rebuilt for each order, so results are copied out.
        auto runPass = [&](bool sphereFirst) {
            SetUp();
            TaskWork* a = sphereFirst ? Object(3, pa, {sa}) : nullptr;
            TaskWork* b = Object(3, pb, {sb});
            if (!a) a = Object(3, pa, {sa});
            Register({sphereFirst ? a : b, sphereFirst ? b : a});
            RunCollisionChecks();
            return Outcome{(a->collision->flags & kCollisionHit) != 0, (b->collision->flags & kCollisionHit) != 0,
                           a->position, b->position};
        };
        const Outcome o1 = runPass(true), o2 = runPass(false);
        const bool hit1 = o1.hitA;
        hits += hit1;
        ASSERT_EQ(o1.hitA, o2.hitA) << "case " << i;
        EXPECT_EQ(o1.hitA, o1.hitB);
        EXPECT_NEAR(o1.a.x, o2.a.x, 1e-3) << "case " << i;
        EXPECT_NEAR(o1.a.y, o2.a.y, 1e-3) << "case " << i;
        EXPECT_NEAR(o1.a.z, o2.a.z, 1e-3) << "case " << i;
        EXPECT_NEAR(o1.b.x, o2.b.x, 1e-3) << "case " << i;
        EXPECT_NEAR(o1.b.z, o2.b.z, 1e-3) << "case " << i;
        if (otherShape == kShapeSphere && hit1) {
            // The pair's horizontal gap grows by twice the overlap.
            const float d = std::sqrt((pa.x - pb.x) * (pa.x - pb.x) + (pa.y - pb.y) * (pa.y - pb.y) +
                                      (pa.z - pb.z) * (pa.z - pb.z));
            const float flat0 = std::hypot(pa.x - pb.x, pa.z - pb.z);
            const float flat1 = std::hypot(o1.a.x - o1.b.x, o1.a.z - o1.b.z);
            EXPECT_NEAR(flat1, flat0 + 2.0f * (sa.a + sb.a - d), 1e-3) << "case " << i;
        }
    }
    EXPECT_GT(hits, 100); // the sample really exercises contact
}

// A cylinder (radius 2, half height 3) against a box: the box widens by the
// radius, the cylinder's own height stands in for a sphere's. It lands in the
// top band, is pushed under within 2.0 of the bottom, and at a side is put
// 0.001 inside the widened face, its entry's offset from the object dropped.
TEST_F(ShapePairs, CylinderAgainstABoxLandsDropsAndMovesToAFace) {
    struct Case {
        const char* what;
        int32_t boxYaw;
        Vec3 at;           // the cylinder object's position; its entry sits 0.5 along +x
        bool hit;
        uint16_t cylinderFlag;
        Vec3 after;
    } cases[] = {
        {"in the top band", 0, {-0.5f, 12, 0}, true, kCollisionResting, {-0.5f, 12.99f, 0}},
        {"within 2 of the bottom", 0, {-0.5f, -12, 0}, true, kCollisionCarrying, {-0.5f, -12.99f, 0}},
        {"at the +x side", 0, {10.5f, 0, 3}, true, kCollisionSide, {11.999f, 0, 3}},
        {"at the -z side", 0, {-0.5f, 0, -7}, true, kCollisionSide, {0, 0, -11.999f}},
        {"clear of the side", 0, {12.0f, 0, 0}, false, 0, {12.0f, 0, 0}},
        // Turned a quarter: the long side (10) lies along z, the short (4) along x.
        {"turned: at the end", 0x4000, {-0.5f, 0, 11}, true, kCollisionSide, {0, 0, 11.999f}},
        {"turned: where the end was", 0x4000, {10.5f, 0, 0}, false, 0, {10.5f, 0, 0}},
    };
    for (const Case& c : cases) {
        SetUp();
        CollisionEntry cyl = MakeEntry(kShapeUprightCylinder, 2, 3, 0, kEnemyPush);
        cyl.centre = {0.5f, 0, 0};
        TaskWork* a = Object(3, c.at, {cyl});
        TaskWork* b = Object(3, {0, 0, 0}, {MakeEntry(kShapeBox, 10, 10, c.boxYaw ? 4.0f : 10.0f, kEnemyPush)});
        b->rotation.y = c.boxYaw;
        TestCylinderBox(a, a->collision->entries, b, b->collision->entries);
        EXPECT_EQ((a->collision->flags & kCollisionHit) != 0, c.hit) << c.what;
        if (c.cylinderFlag) {
            EXPECT_TRUE(a->collision->flags & c.cylinderFlag) << c.what;
        }
        EXPECT_NEAR(a->position.x, c.after.x, 1e-3f) << c.what;
        EXPECT_NEAR(a->position.y, c.after.y, 1e-3f) << c.what;
        EXPECT_NEAR(a->position.z, c.after.z, 1e-3f) << c.what;
        EXPECT_EQ(b->position.x, 0.0f) << c.what;   // the box never moves
        EXPECT_EQ(b->position.y, 0.0f) << c.what;
    }
}

} // namespace
