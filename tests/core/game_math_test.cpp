/*
 * Checks the angle, vector, text, object tree, morph and draw mask helpers against results worked
 * out by hand. Angles are integers with 0x10000 to the full turn, so 0x4000 is a quarter. The tree
 * tests share one small fixture, whose links fix the numbering that the matrix slots also use.
 * Tests that need the library's matrix stack first point it at a local array, under a guard.
 * Buffers are often filled with odd values beforehand, so that a missing or stray write shows up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/math/format_text.h"
#include "core/math/game_math.h"
#include "core/math/morph.h"
#include "core/work.h"
#include "objects/node_matrices.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/kv/draw_state.h"
#include "player/camera/camera.h"
#include "support/matrix_stack_guard.h"

namespace {

TEST(GameMath, AngleHelpers) {
    struct Case {
        // Signed results are cast to unsigned to fit one table, so -0x20 is compared as the bit
        // pattern 0xFFFFFFE0. UnwrapAngleToward may leave the 16-bit range: 65530 toward 10 gives
        // 10 + 65536 = 65546, only 16 away, where 10 itself would be 65520 away.
        uint32_t got, want;
    } cases[] = {
        {AngleApproach(0xFF00, 0x0100, 0x100), 0x0000}, // through 0, the short way
        {AngleApproach(0x0100, 0xFF00, 0x100), 0x0000},
        {AngleApproach(0x1000, 0x1080, 0x100), 0x1080}, // within a step: lands on target
        {AngleApproach(0x1000, 0x9000, 0x100), 0x0F00}, // half a turn ahead reads as behind
        {AngleApproach(0x10FFFF, 0x0, 0x10), 0x0000},
        {static_cast<uint32_t>(AngleDiff(0x10, 0xFFF0)), static_cast<uint32_t>(-0x20)},
        {static_cast<uint32_t>(AngleDiff(0xFFF0, 0x10)), 0x20},
        {AngleAbsDiff(0, 0x8000), 0x8000},
        {AngleAbsDiff(0x10, 0xFFF0), 0x20},
        {static_cast<uint32_t>(UnwrapAngleToward(65530, 10)), 65546},   // follows a upwards
        {static_cast<uint32_t>(UnwrapAngleToward(10, 65530)), static_cast<uint32_t>(-6)},
        {static_cast<uint32_t>(UnwrapAngleToward(1234, 1234 + 65536)), 1234},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

// Without an axis the angle is unsigned and lies between 0 and 0x8000. An axis gives the turn a
// direction: about the opposite axis the same quarter turn reads 0x10000 - 0x4000 = 0xC000. The
// tolerance of 1 allows for rounding to integer angle units.
TEST(GameMath, VectorAngles) {
    Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1}, mx{-1, 0, 0};
    EXPECT_EQ(AngleBetweenVectors(&x, &x, nullptr), 0);
    EXPECT_EQ(AngleBetweenVectors(&x, &mx, nullptr), 0x8000);
    EXPECT_NEAR(AngleBetweenVectors(&x, &y, nullptr), 0x4000, 1);
    EXPECT_NEAR(AngleBetweenVectors(&x, &y, &z), 0x4000, 1);  // x to y turns positively about z
    Vec3 mz{0, 0, -1};
    EXPECT_NEAR(AngleBetweenVectors(&x, &y, &mz), 0xC000, 1);

    // The 111 is a marker: CalcLookAngles fills only elements 1 and 2, so a caller must set
    // element 0 itself.
    int32_t out[3] = {111, 0, 0};
    Vec3 ahead{0, 0, -1}, right{1, 0, 0}, down{0, -1, 0};
    CalcLookAngles(&right, nullptr, out);
    EXPECT_EQ(out[0], 111); // not written
    EXPECT_NEAR(out[1], 0x4000, 1);
    CalcLookAngles(&down, nullptr, out);
    EXPECT_NEAR(out[2], 0x4000, 1);
    // Giving (0, 0, -1) as the second vector yields the same quarter turn as passing null.
    CalcLookAngles(&right, &ahead, out);
    EXPECT_NEAR(out[1], 0x4000, 1);
}

TEST(GameMath, ScalarHelpers) {
    // The step of 4 is larger than the distance of 2, so the result stops at the target instead of
    // overshooting to 1.
    EXPECT_EQ(ApproachFloat(5, 3, 4), 3.0f);
    EXPECT_EQ(ApproachFloat(3, 5, 1), 4.0f);
    EXPECT_EQ(ApproachFloat(2, 2, 1), 2.0f);
    // Wrapping brings values into the range from 0 up to the limit, negative ones included: -1 +
    // 10 = 9. A limit of 0 has no such range and gives 0.
    EXPECT_EQ(WrapFloat(-1, 10), 9.0f);
    EXPECT_EQ(WrapFloat(25, 10), 5.0f);
    EXPECT_EQ(WrapFloat(7, 0), 0.0f);
    Vec3 a{1, 2, 3}, b{4, 6, 3};
    EXPECT_EQ(DistanceSquared3(&a, &b), 25.0f);

    // The count is in vectors, not floats: with 2, the second vector is filled too. At 0.25, z
    // goes from 0 to 4 * 0.25 = 1, and x from 10 to 10 + 10 * 0.25 = 12.5.
    Vec3 from[2] = {{0, 0, 0}, {10, 10, 10}}, to[2] = {{1, 2, 4}, {20, 10, 0}}, out[2];
    LerpFloatArray(from, to, out, 0.25f, 2);
    EXPECT_FLOAT_EQ(out[0].z, 1.0f);
    EXPECT_FLOAT_EQ(out[1].x, 12.5f);
    // Easing replaces the fraction t with the sine of t quarter turns. It runs ahead of the
    // straight line in between but still meets the end value at 1, where the sine is 1.
    LerpFloatArrayEased(from, to, out, 0.5f, 2);
    EXPECT_NEAR(out[0].y, 2.0f * 0.70710678f, 1e-4f); // factor sin 45 degrees
    LerpFloatArrayEased(from, to, out, 1.0f, 2);
    EXPECT_FLOAT_EQ(out[1].z, 0.0f);
}

TEST(GameMath, FormatText) {
    char buf[64];
    FormatText(buf, sizeof buf, "[%-4d|%04X|%+u|%c]", 7, 0x1F, 5, 65);
    EXPECT_STREQ(buf, "[7   |001F|+5|A]");

    // The sign counts toward the width: "%05d" of -42 gives the sign, two zeros and two digits.
    FormatText(buf, sizeof buf, "%d %+d %05d %5d|%x %s", -42, 3, -42, -42, 0xBEEFu, "ok");
    EXPECT_STREQ(buf, "-42 +3 -0042   -42|beef ok");
    // Unknown letters and "%%" print nothing but take their argument.
    FormatText(buf, sizeof buf, "a%%b%qc%d", 1, 2, 3);
    // Traced through the arguments, "%%" uses up the 1 and "%q" the 2, which leaves 3 for "%d".
    EXPECT_STREQ(buf, "abc3");
    FormatText(buf, sizeof buf, "%-3s|%3s|%u", "x", "y", 4294967295u);
    EXPECT_STREQ(buf, "x  |  y|4294967295");
    // The lowest 32-bit value has no positive counterpart, so its digits can't be had by simply
    // negating it as a signed number.
    FormatText(buf, sizeof buf, "%d", static_cast<int32_t>(0x80000000u));
    EXPECT_STREQ(buf, "-2147483648");
}

TEST(GameMath, FormatTextStopsAtTheBufferSize) {
    char buf[8];
    std::memset(buf, 'Z', sizeof buf);
    // The size includes the terminator, so 6 bytes hold "long-" and a zero. The return value
    // counts the characters stored, 5, and not the length the whole text would have had as
    // snprintf does.
    size_t n = FormatText(buf, 6, "%s-%08d", "long", 12);
    EXPECT_EQ(n, 5u);
    EXPECT_STREQ(buf, "long-");
    EXPECT_EQ(buf[6], 'Z'); // nothing past the given size
    // With size 0 not even a terminator is written, so the earlier text stays; with size 1 only
    // the terminator fits.
    EXPECT_EQ(FormatText(buf, 0, "abc"), 0u);
    EXPECT_EQ(buf[0], 'l');
    FormatText(buf, 1, "abc");
    EXPECT_STREQ(buf, "");

    char digits[12];
    // Digits are placed backwards from the end pointer and the first one's address is returned.
    // The text runs from there to the end of the buffer, so the caller needs both pointers and no
    // terminator.
    char* first = UnsignedToDecimal(90210, digits + sizeof digits);
    EXPECT_EQ(std::string(first, digits + sizeof digits), "90210");
}

// root(0) -> a(1) -> b(2); a's sibling c(3); root's sibling s(4) -> t(5)
struct Tree {
    // The links point into this same array, so a copied Tree would still lead to the nodes of the
    // original.
    ObjectNode n[6]{};
    Tree() {
        // Value initialisation leaves the scales at zero, which would collapse each node's matrix.
        for (auto& x : n) x.scale = {1, 1, 1};
        n[0].child = &n[1];
        n[1].child = &n[2];
        n[1].sibling = &n[3];
        n[0].sibling = &n[4];
        n[4].child = &n[5];
    }
};

// Nodes are numbered depth first, a node's child before its sibling, and the walk includes the
// siblings of the starting node. The array in Tree is laid out in that order, so position and
// index agree.
TEST(GameMath, ObjectTreeOrder) {
    Tree t;
    ObjectNode* out[8] = {};
    // A null output list only counts, which lets a caller find the size before it supplies an
    // array.
    EXPECT_EQ(ListObjectNodes(&t.n[0], nullptr), 6);
    ASSERT_EQ(ListObjectNodes(&t.n[0], out), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(out[i], &t.n[i]);
        EXPECT_EQ(FindObjectNodeIndex(&t.n[0], &t.n[i]), i);
    }
    ObjectNode stranger{};
    EXPECT_EQ(FindObjectNodeIndex(&t.n[0], &stranger), -1);
}

TEST(GameMath, NodeMatricesFollowTheTree) {
    Tree t;
    t.n[0].position = {10, 0, 0};
    t.n[1].rotation[1] = 0x4000; // a quarter turn about y
    t.n[2].position = {0, 0, 5};
    t.n[3].scale = {2, 2, 2};
    Matrix base;
    kvLoadIdentity(&base);
    // The last argument picks the node whose matrix is returned, by its number in the walk. Here 2
    // is b, and the result points straight into the shared slots, so a later call can overwrite
    // it.
    Matrix* m2 = CalcObjectNodeMatrices(&base, &t.n[0], 2);
    ASSERT_EQ(m2, &ObjectNodeMatrixSlots[2]);
    EXPECT_EQ(NodeMatrixCount, 4u); // root's own siblings are not visited
    // b's origin: 5 along a's z, which the quarter turn points along x.
    Vec3 o{0, 0, 0}, p;
    kvTransformPoint(m2, &o, &p);
    EXPECT_NEAR(p.x, 15.0f, 1e-4f);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
    Matrix c;
    // Node c hangs under the root beside a, so a's turn does not reach it: its point lands at 10 +
    // 2 * 1 = 12.
    GetObjectNodeMatrix(&c, 3);
    Vec3 one{1, 0, 0};
    kvTransformPoint(&c, &one, &p);
    EXPECT_NEAR(p.x, 12.0f, 1e-4f);
    // The slots are numbered from 0, so an index equal to their count is one past the end and
    // gives null.
    EXPECT_EQ(CalcObjectNodeMatrices(&base, &t.n[0], kNodeMatrixSlots), nullptr);
}

// A square of two triangles plus a vertex no polygon uses.
TEST(GameMath, MorphNormals) {
    // Both shapes share the same vertex order. In the second, the x extent is turned into negative
    // z, so blending between them swings the square about the y axis.
    Vec3 a[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {9, 9, 9}};
    Vec3 b[5] = {{0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 1, -1}, {9, 9, 9}};
    Vec3 pts[5], normals[5], faces[2];
    // The sevens make sure that a zero in the normal of the unused vertex was written by the call
    // and not left from the start.
    for (auto& n : normals) n = {7, 7, 7};
    int16_t tris[6] = {0, 1, 2, 1, 3, 2};
    // Only the output model has a mesh. The two sources supply positions, while the polygons and
    // the room for face normals belong to the output.
    ModelMesh mesh{0, 2, tris, faces, nullptr, nullptr, nullptr, nullptr};
    Model ma{a, nullptr, 5, nullptr, nullptr, 0, 0, {}, 0, 0};
    Model mb{b, nullptr, 5, nullptr, nullptr, 0, 0, {}, 0, 0};
    Model out{pts, normals, 5, &mesh, nullptr, 1, 0, {}, 0, 0};
    MorphModel(&ma, &mb, &out, 0.0f);
    EXPECT_NEAR(faces[0].z, 1.0f, 1e-6f);
    EXPECT_NEAR(faces[1].z, 1.0f, 1e-6f);
    EXPECT_NEAR(normals[1].z, 1.0f, 1e-6f); // shared by both
    EXPECT_EQ(normals[4].x, 0.0f);           // used by none: zero, not NaN
    EXPECT_EQ(normals[4].z, 0.0f);
    // Triangle (0, 1, 2) now has the edges (0, 0, -1) and (0, 1, 0), whose cross product is (1, 0,
    // 0).
    MorphModel(&ma, &mb, &out, 1.0f);        // folded into the y-z plane
    EXPECT_NEAR(pts[3].z, -1.0f, 1e-6f);
    EXPECT_NEAR(faces[0].x, 1.0f, 1e-6f);
}

TEST(GameMath, StripNormalsAlternateAndAMeshWithoutPolygonsEndsThePass) {
    Vec3 p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    Vec3 normals[4] = {}, faces[2] = {}, untouched[1] = {{5, 5, 5}};
    // One strip of four: triangles (0,1,2) and (1,2,3), the second wound the other way.
    int16_t strip[5] = {4, 0, 1, 2, 3};
    int16_t tri[3] = {0, 1, 2};
    ModelMesh meshes[3] = {
        {uint16_t(kMeshStrips << 14), 1, strip, faces, nullptr, nullptr, nullptr, nullptr},
        {uint16_t(kMeshNone << 14), 1, tri, nullptr, nullptr, nullptr, nullptr, nullptr},
        {uint16_t(kMeshTriangles << 14), 1, tri, untouched, nullptr, nullptr, nullptr, nullptr},
    };
    // The middle mesh ends the loop rather than being skipped, so the third keeps its fives
    // although its kind is an ordinary one.
    Model m{p, normals, 4, meshes, nullptr, 3, 0, {}, 0, 0};
    CalcMorphFaceNormals(&m);
    EXPECT_NEAR(faces[0].z, 1.0f, 1e-6f);
    EXPECT_NEAR(faces[1].z, 1.0f, 1e-6f); // reversed winding keeps the face upright
    EXPECT_EQ(untouched[0].x, 5.0f);
    // The reversed-first flag flips both.
    strip[0] = static_cast<int16_t>(0x8004);
    // The first strip entry is a length with a flag in its top bit: 0x8004 still means four
    // vertices, but with the winding reversed from the first triangle on.
    CalcMorphFaceNormals(&m);
    EXPECT_NEAR(faces[0].z, -1.0f, 1e-6f);
    EXPECT_NEAR(faces[1].z, -1.0f, 1e-6f);
}

TEST(GameMath, JoinedVertexesFollowTheOtherNode) {
    Vec3 pa[1] = {{1, 0, 0}}, pb[1] = {{0, 0, 0}};
    Model ma{pa, nullptr, 1, nullptr, nullptr, 0, 0, {}, 0, 0};
    Model mb{pb, nullptr, 1, nullptr, nullptr, 0, 0, {}, 0, 0};
    ObjectNode a{}, b{};
    a.model = &ma;
    b.model = &mb;
    a.scale = b.scale = {1, 1, 1};
    a.position = {0, 0, 0};
    b.position = {0, 3, 0};
    a.child = &b;
    Matrix base;
    kvLoadIdentity(&base);
    CalcObjectNodeMatrices(&base, &a, 0);
    ObjectNode* nodes[2] = {&a, &b};
    const uint16_t pairs[2] = {0, 0};
    // The call gets no record count, so the zeroed record with null pairs closes the list.
    JoinRecord joins[2] = {{1, 0, 1, pairs}, {0, 0, 0, nullptr}};
    JoinNodeVertexes(nodes, 2, joins);
    // a's vertex (1, 0, 0) in b's space, which sits 3 above.
    EXPECT_FLOAT_EQ(pb[0].x, 1.0f);
    EXPECT_FLOAT_EQ(pb[0].y, -3.0f);
}

TEST(GameMath, JoinedVertexesFollowTheOtherNodeAsTheMotionPosesIt) {
    // b hangs under a, 3 up at rest; the motion lifts it to 10 up at frame 10.
    Vec3 pa[1] = {{1, 0, 0}}, pb[1] = {{0, 0, 0}};
    Model ma{pa, nullptr, 1, nullptr, nullptr, 0, 0, {}, 0, 0};
    Model mb{pb, nullptr, 1, nullptr, nullptr, 0, 0, {}, 0, 0};
    ObjectNode a{0, &ma, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    ObjectNode b{0, &mb, {0, 3, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    a.child = &b;
    // Halfway between the keys at frames 0 and 20, y is 10. The vertex must then land at -10,
    // where the rest pose would give -3.
    MotionKeyVector lift[2] = {{0, 0, 0, 0}, {20, 0, 20, 0}};
    // Each node takes four entries, two key lists and then their two counts. Entries 0 to 3 belong
    // to a and stay empty; b starts at 4, with its position count at 6.
    MotionKeyEntry keys[8] = {};
    keys[4].list = lift; // b's record: position keys, no angle keys
    keys[6].count = 2;
    Motion motion{keys, 40, kKeyPosition | kKeyAngles, 2};
    Matrix stack[8];
    // The guard is built before the library is switched to the local array, whose storage ends
    // with this test.
    test_support::MatrixStackGuard stackGuard;
    kvInitMatrixStack(stack, 8, 0);
    kvLoadIdentity(nullptr);
    const uint16_t pairs[2] = {0, 0};
    JoinRecord joins[2] = {{1, 0, 1, pairs}, {0, 0, 0, nullptr}};
    JoinMotionVertexes(&a, &motion, 10.0f, joins);
    EXPECT_FLOAT_EQ(pb[0].x, 1.0f);
    EXPECT_FLOAT_EQ(pb[0].y, -10.0f);
    // A motion that cannot be posed leaves the vertices alone.
    Motion still{keys, 0, kKeyPosition | kKeyAngles, 2};
    pb[0] = {5, 5, 5};
    JoinMotionVertexes(&a, &still, 10.0f, joins);
    EXPECT_EQ(pb[0].x, 5.0f);
}

TEST(GameMath, PositionOnScreen) {
    Matrix stack[4];
    test_support::MatrixStackGuard stackGuard;
    kvInitMatrixStack(stack, 4, 0);
    kvLoadIdentity(nullptr);
    // Zeroed work puts the camera at the origin without rotation, looking along positive z.
    TaskWork camera{}, w{};
    TaskWork* saved = CameraView;
    CameraView = &camera;
    struct Case {
        Vec3 pos;
        bool want;
    } cases[] = {
        {{0, 0, 0}, true},      // at the camera: no division by zero
        {{0, 0, 100}, true},    // straight ahead projects to the centre
        {{1000, 0, 10}, false}, // far off to the side
        {{0, -1000, 10}, false},
    };
    for (const Case& c : cases) {
        w.position = c.pos;
        EXPECT_EQ(IsPositionOnScreen(&w), c.want) << c.pos.x << "," << c.pos.y << "," << c.pos.z;
    }
    // The check must pop whatever it pushes, or repeated calls would use up the small stack.
    EXPECT_EQ(kvMatrixStack.level, 1);
    // The global must not keep pointing at the local camera once the test ends.
    CameraView = saved;
}

// Bits are set and cleared on top of a saved state, which the restore calls then bring back. The
// OR mask also reads back with 0x800000, which was not passed in; ClearAttrMaskBits can still
// remove it, leaving 0x3.
TEST(GameMath, LibraryMasks) {
    kvSetAttrMasks(0xFF, 0x1);
    kvSetDrawControl(0x10);
    SaveAttrMasks();
    SaveDrawControl();
    SetAttrMaskBits(0x100, 0x2);
    EXPECT_EQ(kvAttrAndMask, 0x1FFu);
    EXPECT_EQ(kvAttrOrMask, 0x800003u);
    ClearAttrMaskBits(0x0F, 0x800000);
    EXPECT_EQ(kvAttrAndMask, 0x1F0u);
    EXPECT_EQ(kvAttrOrMask, 0x3u);
    RestoreAttrMasks();
    EXPECT_EQ(kvAttrAndMask, 0xFFu);
    EXPECT_EQ(kvAttrOrMask, 0x800001u);
    SetDrawControlBits(0x3);
    ClearDrawControlBits(0x10);
    EXPECT_EQ(kvDrawControl, 0x3u);
    RestoreDrawControl();
    EXPECT_EQ(kvDrawControl, 0x10u);

    uint32_t w0 = 0x1, w1 = 0xF0;
    // The list ends at the null pointer. The second word goes from 0xF0 to 0x1F0, then loses 0x10
    // to become 0x1E0.
    uint32_t* list[] = {&w0, &w1, nullptr};
    SetBitsInList(list, 0x100);
    ClearBitsInList(list, 0x10);
    EXPECT_EQ(w0, 0x101u);
    EXPECT_EQ(w1, 0x1E0u);
}

} // namespace
