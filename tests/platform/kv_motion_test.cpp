/*
 * Checks how motion keys are found, interpolated and turned into node poses, matrices and camera
 * values. Keys reach the code either directly, as arrays given to the readers, or packed by
 * KeyRecords into the per-node records a Motion points to. Node tests then set a motion and frame
 * and either read the pose into arrays or apply it to the current matrix, which is compared with
 * one built from plain translate, rotate and scale calls. The matrix stack and the short-angle
 * setting are shared state, so the fixture resets them. Angles are integers with 65536 to the full
 * turn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/kv/matrix_stack.h"
#include "platform/kv/motion.h"
#include "support/matrix_stack_guard.h"

namespace {

// Key records for a motion: per node, k list pointers then k counts.
struct KeyRecords {
    // k is the number of key lists per node and has to match the number of bits set in the
    // motion's mask.
    explicit KeyRecords(uint32_t k) : k(k) {}
    // A node takes 2 * k entries, so node n starts at 2 * k * n. Lists not given become null with
    // a count of 0, which keeps the following nodes in place. Nodes are added in the order the
    // walk reaches them.
    void addNode(std::vector<std::pair<const void*, uint32_t>> lists) {
        size_t base = entries.size();
        entries.resize(base + 2 * k);
        for (uint32_t i = 0; i < k; ++i) {
            entries[base + i].list = i < lists.size() ? lists[i].first : nullptr;
            entries[base + k + i].count = i < lists.size() ? lists[i].second : 0;
        }
    }
    // The motion points into the entries, so add the nodes first, because a later addNode may move
    // them, and keep this object alive. The last word holds k in its low 6 bits and the mode above
    // them, so k must stay below 64.
    Motion motion(uint16_t mask, uint32_t mode = kMotionLinear) {
        return Motion{entries.data(), 0, mask, static_cast<uint16_t>(k | mode << 6)};
    }
    uint32_t k;
    std::vector<MotionKeyEntry> entries;
};

// Angles are zero and the scale is 1, so a pose taken from the node itself is easy to recognise.
ObjectNode node(uint32_t flags, Vec3 position, ObjectNode* child = nullptr, ObjectNode* sibling = nullptr) {
    return ObjectNode{flags, nullptr, position, {0, 0, 0}, {1, 1, 1}, child, sibling};
}

class KvMotion : public ::testing::Test {
protected:
    void SetUp() override {
        kvInitMatrixStack(stack, 16, 0);
        kvLoadIdentity(nullptr);
        // The setting outlasts a test, so it is switched off both before and after each one.
        kvDisableShortAngleKeys();
    }
    void TearDown() override { kvDisableShortAngleKeys(); }
    Matrix stack[16];
    test_support::MatrixStackGuard stackGuard;
};

const MotionKeyVector kThreeKeys[3] = {{0, 100, 0, 0}, {10, 200, 0, 0}, {20, 400, 0, 0}};

// Between two keys the rate is the fraction of the interval: (15 - 10) / 10 = 0.5. After the last
// key the pair is that key and key 0, and the rate is the plain frame distance. At frame 25 it is
// 5, and x is 400 + 5 * (100 - 400) = -1100.
TEST_F(KvMotion, KeySearchAndRateAroundTheWrap) {
    struct Case {
        float frame;
        uint32_t first, second;
        float rate, x;
    } cases[] = {
        {0.0f, 0, 1, 0.0f, 100.0f},
        {9.9f, 0, 1, 0.99f, 199.0f},  // truncated to 9 for the search
        {10.0f, 1, 2, 0.0f, 200.0f},
        {15.0f, 1, 2, 0.5f, 300.0f},
        {20.5f, 2, 0, 0.5f, 250.0f},  // towards key 0, raw frame distance
        {25.0f, 2, 0, 5.0f, -1100.0f}, // beyond key 0 on the line from the last key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const void *k0, *k1;
        // The search works on untyped records, so it needs the record size to step through them,
        // and it returns pointers into the array itself.
        float t = kvGetKeyPairAndRate(kThreeKeys, sizeof(MotionKeyVector), 3, c.frame, &k0, &k1);
        EXPECT_EQ(k0, &kThreeKeys[c.first]);
        EXPECT_EQ(k1, &kThreeKeys[c.second]);
        EXPECT_NEAR(t, c.rate, 1e-5f);
        Vec3 v;
        kvReadVectorLinear(kThreeKeys, 3, c.frame, &v);
        EXPECT_NEAR(v.x, c.x, 1e-3f);
    }
}

// The frames lie before, on and after the single key's frame 7; with no second value to move
// towards, none of them may change the result.
TEST_F(KvMotion, OneKeyAlwaysYieldsItsValue) {
    const MotionKeyVector one[1] = {{7, 1.5f, -2.0f, 3.0f}};
    for (float f : {0.0f, 7.0f, 30.0f}) {
        Vec3 v;
        kvReadVectorLinear(one, 1, f, &v);
        EXPECT_EQ(v.x, 1.5f);
        EXPECT_EQ(v.y, -2.0f);
        EXPECT_EQ(v.z, 3.0f);
    }
    const MotionKeyRotation r[1] = {{0, 100, -200, 300}};
    Angle a[3];
    kvReadAngles(r, 1, 12.0f, a);
    EXPECT_EQ(a[0], 100);
    EXPECT_EQ(a[1], -200);
    EXPECT_EQ(a[2], 300);
}

// Frame 40000 does not fit a signed 16-bit number and would read as -25536, which would put the
// last key before the others.
TEST_F(KvMotion, SixteenBitFramesSearchUnsigned) {
    const MotionKeyRotationShort keys[3] = {{0, 0, 0, 0}, {100, 1000, 0, 0}, {40000, 2000, 0, 0}};
    EXPECT_EQ(kvFindKeyByFrame16(keys, 3, 99.5f), 0u);
    EXPECT_EQ(kvFindKeyByFrame16(keys, 3, 40001.0f), 2u);
    // A single key is found however far the frame lies beyond it.
    EXPECT_EQ(kvFindKeyByFrame(kThreeKeys, sizeof(MotionKeyVector), 1, 50.0f), 0u);
}

// A difference of more than half a turn goes the other way round: 500 - 65000 = -64500 becomes
// +1036, and half of that gives 65000 + 518 = 65518. Results are not wrapped into one turn, hence
// also -18. At frame 10 the second key is itself the start of the pair, so its stored 500 comes
// out, not 66036.
TEST_F(KvMotion, AnglesTakeTheShortWayRound) {
    struct Case {
        int32_t a0, a1;
        float frame;
        int32_t want;
    } cases[] = {
        {65000, 500, 5.0f, 65518},  // +1036, not -64500
        {500, 65000, 5.0f, -18},    // -1036
        {0, 16384, 2.5f, 4096},
        {65000, 500, 10.0f, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a0);
        const MotionKeyRotation keys[2] = {{0, c.a0, 0, 0}, {10, c.a1, 0, 0}};
        Angle a[3];
        kvReadAngles(keys, 2, c.frame, a);
        EXPECT_EQ(a[0], c.want);
        // The single-angle reader has its own record type but must follow the same rule.
        const MotionKeyAngle single[2] = {{0, c.a0}, {10, c.a1}};
        Angle s;
        kvReadSingleAngle(single, 2, c.frame, &s);
        EXPECT_EQ(s, c.want);
    }
    // Short keys hold signed 16-bit angles: 65000 is -536.
    const MotionKeyRotationShort shortKeys[2] = {{0, -536, 0, 0}, {10, 500, 0, 0}};
    Angle a[3];
    kvReadShortAngles(shortKeys, 2, 5.0f, a);
    EXPECT_EQ(a[0], -18);
}

// A motion file's corrupt key frames can ask for a rate far past its keys:
// two keys at frame -2e9 (as the word reads signed) make the pair's rate the
// raw distance, 2e9 frames, and the angle 2e12 away. The angle stays the
// pair's first key's (no conversion out of an int's range); keys in order
// read as ever.
TEST_F(KvMotion, ACorruptKeyFrameFarFromTheFrameKeepsThePairsFirstAngle) {
    // The conversion wraps modulo 2^32, giving the bit pattern of the negative frame.
    const uint32_t farBack = static_cast<uint32_t>(-2000000000);
    const MotionKeyAngle corrupt[2] = {{farBack, 100}, {farBack, 1100}};
    Angle s;
    kvReadSingleAngle(corrupt, 2, 5.0f, &s);
    // Frame 5 lies after both keys, so the pair runs from the last key back to key 0. Its first
    // angle is therefore 1100, not 100.
    EXPECT_EQ(s, 1100);
    const MotionKeyRotation rotations[2] = {{farBack, 100, 0, 0}, {farBack, 1100, 0, 0}};
    Angle a[3];
    kvReadAngles(rotations, 2, 5.0f, a);
    EXPECT_EQ(a[0], 1100);
    const MotionKeyAngle ordered[2] = {{0, 100}, {10, 1100}};
    kvReadSingleAngle(ordered, 2, 5.0f, &s);
    // The ordinary case still interpolates: 100 + 0.5 * 1000 = 600.
    EXPECT_EQ(s, 600);
}

TEST_F(KvMotion, SplineUsesTheFourCatmullRomWeights) {
    const MotionKeyVector keys[4] = {{0, 0, 1, 0}, {10, 10, 2, 0}, {20, 40, 3, 0}, {30, 90, 4, 0}};
    // u = 0.5: weights -0.0625, 0.5625, 0.5625, -0.0625.
    Vec3 v;
    // Frame 15 lies between keys 1 and 2, so all four keys take part: 5.625 + 22.5 - 5.625 = 22.5.
    kvReadVectorSpline(keys, 4, 15.0f, &v);
    EXPECT_NEAR(v.x, -0.0625f * 0 + 0.5625f * 10 + 0.5625f * 40 - 0.0625f * 90, 1e-4f);
    // Frame 5 from key 0: the key before it is the last key.
    kvReadVectorSpline(keys, 4, 5.0f, &v);
    EXPECT_NEAR(v.x, -0.0625f * 90 + 0.5625f * 0 + 0.5625f * 10 - 0.0625f * 40, 1e-4f);
    // u = 0 gives key k exactly.
    kvReadVectorSpline(keys, 4, 20.0f, &v);
    EXPECT_NEAR(v.x, 40.0f, 1e-5f);
    EXPECT_NEAR(v.y, 3.0f, 1e-5f);
}

// Both modes read the same keys halfway, giving x = 5 and y = 10. Linear also interpolates z from
// 10 to 30, giving 20, while planar yields 0.
TEST_F(KvMotion, InterpolationModeSelectsTheVectorReader) {
    const MotionKeyVector keys[2] = {{0, 0, 0, 10}, {10, 10, 20, 30}};
    KeyRecords rec(1);
    rec.addNode({{keys, 2}});
    ObjectNode n = node(0, {0, 0, 0});
    for (uint32_t mode : {kMotionLinear, kMotionPlanar}) {
        Motion m = rec.motion(kKeyPosition, mode);
        Vec3 pos[1], scl[1];
        int32_t rot[3];
        MotionPoseArrays arrays{pos, rot, scl};
        kvEvalMotionPose(&n, &m, &arrays, 5.0f);
        EXPECT_EQ(pos[0].x, 5.0f);
        EXPECT_EQ(pos[0].y, 10.0f);
        EXPECT_EQ(pos[0].z, mode == kMotionPlanar ? 0.0f : 20.0f);
    }
}

// The middle node is marked as having no motion and has no record, so only two records serve three
// nodes. It must not use one up, or the leaf would miss its own. The output arrays still hold a
// place for it, in walk order.
TEST_F(KvMotion, NodeWithoutKeysKeepsItsPoseAndTheNextNodeReadsOn) {
    const MotionKeyVector rootKeys[1] = {{0, 1, 2, 3}};
    const MotionKeyVector leafKeys[1] = {{0, 7, 8, 9}};
    const MotionKeyVector scaleKeys[1] = {{0, 2, 2, 2}};
    KeyRecords rec(2);
    rec.addNode({{rootKeys, 1}, {nullptr, 0}}); // no scale keys: the node's own scale
    rec.addNode({{leafKeys, 1}, {scaleKeys, 1}});
    ObjectNode leaf = node(0, {0, 0, 0});
    ObjectNode fixed = node(kNodeNoMotion, {4, 5, 6}, &leaf);
    ObjectNode root = node(0, {0, 0, 0}, &fixed);
    Motion m = rec.motion(kKeyPosition | kKeyScale);
    Vec3 pos[3], scl[3];
    int32_t rot[9];
    MotionPoseArrays arrays{pos, rot, scl};
    kvEvalMotionPose(&root, &m, &arrays, 0.0f);
    EXPECT_EQ(pos[0].x, 1.0f);
    EXPECT_EQ(scl[0].x, 1.0f);
    EXPECT_EQ(pos[1].x, 4.0f);
    EXPECT_EQ(pos[2].x, 7.0f);
    EXPECT_EQ(scl[2].y, 2.0f);
}

// The keys store w first. The second is a quarter turn about z, with w and z both the square root
// of 0.5.
TEST_F(KvMotion, QuaternionKeysGiveAQuaternionPose) {
    float h = std::sqrt(0.5f);
    const MotionKeyQuaternion keys[2] = {{0, 1, 0, 0, 0}, {10, h, 0, 0, h}};
    KeyRecords rec(1);
    rec.addNode({{keys, 2}});
    Motion m = rec.motion(kKeyQuaternion);
    ObjectNode n = node(0, {0, 0, 0});
    // Just short of the second key, so the value is interpolated between the two keys instead of
    // being read from the second alone.
    kvSetMotion0(&m, 10.0f - 1e-3f);
    Vec3 p, s;
    Angle a[3];
    Quaternion q{};
    EXPECT_EQ(kvReadNodePose(&n, &p, a, &s, &q), 2);
    EXPECT_NEAR(q.w, h, 1e-3f);
    EXPECT_NEAR(q.z, h, 1e-3f);
    // Applied, it turns +x a quarter turn, as kvRotateZ(16384) does.
    Matrix expected = stack[0];
    kvRotateZ(&expected, 16384);
    kvRotateQuaternion(&q);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(kvMatrixStack.current->m[i], expected.m[i], 1e-3f) << i;
}

// At ratio 0 the values of the first motion must come through exactly, although the second differs
// in every list. At 0.5 each value is the mean: x is (1.25 + 100) / 2 = 50.625, the x scale is
// (0.5 + 9) / 2 = 4.75 and the z angle is 16384 / 2 = 8192.
TEST_F(KvMotion, BlendRatioZeroIsTheFirstMotionAndHalfwayBlendsRotations) {
    const MotionKeyVector posA[1] = {{0, 1.25f, -3.5f, 7.0f}};
    const MotionKeyVector posB[1] = {{0, 100, 200, 300}};
    const MotionKeyVector sclA[1] = {{0, 0.5f, 2.0f, 3.0f}};
    const MotionKeyVector sclB[1] = {{0, 9, 9, 9}};
    const MotionKeyRotation rotA[1] = {{0, 0, 0, 0}};
    const MotionKeyRotation rotB[1] = {{0, 0, 0, 16384}};
    KeyRecords a(3), b(3);
    a.addNode({{posA, 1}, {rotA, 1}, {sclA, 1}});
    b.addNode({{posB, 1}, {rotB, 1}, {sclB, 1}});
    Motion ma = a.motion(kKeyPosition | kKeyAngles | kKeyScale);
    Motion mb = b.motion(kKeyPosition | kKeyAngles | kKeyScale);
    ObjectNode n = node(0, {0, 0, 0});
    MotionBlend blend{&ma, &mb, 0.0f, 0.0f};

    kvSetMotionBlend(&blend, 0.0f);
    kvApplyNodeBlendedMotion(&n);
    const Matrix& m = *kvMatrixStack.current;
    // With a zero rotation, elements 12 to 14 hold the translation and the diagonal holds the
    // scale.
    EXPECT_EQ(m.m[12], 1.25f);
    EXPECT_EQ(m.m[13], -3.5f);
    EXPECT_EQ(m.m[14], 7.0f);
    EXPECT_EQ(m.m[0], 0.5f);
    EXPECT_EQ(m.m[5], 2.0f);
    EXPECT_EQ(m.m[10], 3.0f);

    // Applying a node multiplies into the current matrix, so the first result must be cleared
    // away.
    kvLoadIdentity(nullptr);
    kvSetMotionBlend(&blend, 0.5f);
    kvApplyNodeBlendedMotion(&n);
    Matrix expected;
    kvLoadIdentity(&expected);
    kvTranslate(&expected, 50.625f, 98.25f, 153.5f);
    kvRotateZ(&expected, 8192);
    kvScale(&expected, 4.75f, 5.5f, 6.0f);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(kvMatrixStack.current->m[i], expected.m[i], 1e-3f) << i;
}

// Frame 5 halves the second keys, giving position 5, 10, 15 and angles 1000, 2000, 3000. The
// node's flag, not the motion, decides the rotation order.
TEST_F(KvMotion, AppliedMotionMatchesTheMatrixTransforms) {
    const MotionKeyVector pos[2] = {{0, 0, 0, 0}, {10, 10, 20, 30}};
    const MotionKeyRotation rot[2] = {{0, 0, 0, 0}, {10, 2000, 4000, 6000}};
    KeyRecords rec(2);
    rec.addNode({{pos, 2}, {rot, 2}});
    Motion m = rec.motion(kKeyPosition | kKeyAngles);
    for (uint32_t order : {0u, kNodeRotateZXY}) {
        ObjectNode n = node(order, {0, 0, 0});
        kvLoadIdentity(nullptr);
        // kvApplyNodeMotion is given just the node, so the motion and frame have to be set
        // beforehand.
        kvSetMotion0(&m, 5.0f);
        kvApplyNodeMotion(&n);
        Matrix expected;
        kvLoadIdentity(&expected);
        kvTranslate(&expected, 5, 10, 15);
        if (order)
            kvRotateZXY(&expected, 1000, 2000, 3000);
        else
            kvRotateXYZ(&expected, 1000, 2000, 3000);
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(kvMatrixStack.current->m[i], expected.m[i]) << i;
    }
}

// Three different nonzero angles make a mixed-up axis or rotation order visible, and one of them
// is negative. The tolerance leaves room for the two routes to round differently.
TEST_F(KvMotion, EulerToQuaternionAgreesWithTheMatrixRotation) {
    const Angle angles[3] = {3000, -5000, 12000};
    for (int zxy = 0; zxy < 2; ++zxy) {
        Quaternion q;
        if (zxy)
            kvEulerZXYToQuaternion(angles, &q);
        else
            kvEulerXYZToQuaternion(angles, &q);
        kvLoadIdentity(nullptr);
        kvRotateQuaternion(&q);
        Matrix viaQuaternion = *kvMatrixStack.current;
        kvLoadIdentity(nullptr);
        kvRotateNode(angles, zxy);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(viaQuaternion.m[i], kvMatrixStack.current->m[i], 2e-3f) << zxy << ":" << i;
    }
}

// Missing values are not all treated alike: without their bits in the mask, direction and field of
// view come from the defaults, but the roll output is not written.
TEST_F(KvMotion, CameraMotion) {
    ViewRecord defaults{};
    defaults.position = {1, 2, 3};
    defaults.direction = {0, 0, 1};
    defaults.roll = 77;
    defaults.fov = 0x2000;
    const MotionKeyVector pos[1] = {{0, 10, 20, 30}};
    const MotionKeyVector target[1] = {{0, 10, 20, 40}};
    const MotionKeyAngle roll[1] = {{0, 1234}};
    const MotionKeyAngle fov[1] = {{0, 0x3000}};
    Vec3 p, d;
    Angle r, f;
    CameraMotionOutputs out{&p, &d, &r, &f};

    KeyRecords onlyPosition(1);
    onlyPosition.addNode({{pos, 1}});
    Motion m1 = onlyPosition.motion(kKeyPosition);
    // A value found in neither the defaults nor the keys, so that an unwanted write would show.
    r = -5;
    kvEvalCameraMotion(&defaults, &m1, &out, 0.0f);
    EXPECT_EQ(p.z, 30.0f);
    EXPECT_EQ(d.z, 1.0f);
    EXPECT_EQ(r, -5); // untouched without the roll bit
    EXPECT_EQ(f, 0x2000);

    // Position, a skipped bit-1 list, a target, roll and field of view.
    const MotionKeyVector skipped[1] = {{0, 999, 999, 999}};
    KeyRecords full(5);
    full.addNode({{pos, 1}, {skipped, 1}, {target, 1}, {roll, 1}, {fov, 1}});
    Motion m2 = full.motion(kKeyPosition | 0x0002 | kKeyCameraTarget | kKeyCameraRoll | kKeyCameraFov);
    kvEvalCameraMotion(&defaults, &m2, &out, 0.0f);
    EXPECT_EQ(d.x, 0.0f);
    // The direction is the target minus the position, 40 - 30 = 10, and is not brought to unit
    // length.
    EXPECT_EQ(d.z, 10.0f);
    EXPECT_EQ(r, 1234);
    EXPECT_EQ(f, 0x3000);

    // A roll bit with a null list gives the default roll.
    KeyRecords nullRoll(2);
    nullRoll.addNode({{pos, 1}, {nullptr, 0}});
    Motion m3 = nullRoll.motion(kKeyPosition | kKeyCameraRoll);
    kvEvalCameraMotion(&defaults, &m3, &out, 0.0f);
    // The previous evaluation left 1234 here, so 77 shows that the default was actually written.
    EXPECT_EQ(r, 77);
}

// With no motion there are no records to read, so both nodes, the second reached as a sibling,
// must report their own positions.
TEST_F(KvMotion, NullMotionLeavesEveryNodeItsOwnPose) {
    ObjectNode b = node(0, {4, 5, 6});
    ObjectNode a = node(0, {1, 2, 3}, nullptr, &b);
    Vec3 pos[2], scl[2];
    int32_t rot[6];
    MotionPoseArrays arrays{pos, rot, scl};
    kvEvalMotionPose(&a, nullptr, &arrays, 3.0f);
    EXPECT_EQ(pos[0].x, 1.0f);
    EXPECT_EQ(pos[1].z, 6.0f);
}

} // namespace
