/*
 * Runs the model drawers and the motion walkers against a recording device and checks what they
 * leave behind. A drawer either puts a model, or a piece of it, in the late-draw queue or draws it
 * at once, so these tests read the queue and the device's call counts side by side. A walker goes
 * through a node tree and hands each model to a draw function; here that function is Capture,
 * which stores the model and the current matrix in one shared list. The queue, matrix stack,
 * texture list and that list are global, so the fixture sets them up again before each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/texture_manager.h"
#include "support/matrix_stack_guard.h"

using namespace host::gfx;

namespace {

// The matrix is held by value because the walker changes the stack after the call. The model is
// only a pointer, so what it points at must still exist when a test reads it.
struct Drawn {
    const Model* model;
    Matrix matrix;
};
std::vector<Drawn> drawn;
// Passed to the walkers in place of a real drawer. It must read the matrix during the call, while
// the stack top still belongs to this node.
void Capture(Model* m, uint32_t, float) {
    Drawn d{m, {}};
    kvGetMatrix(&d.matrix);
    drawn.push_back(d);
}

// Collects entries in bucket order, then in list order within a bucket, so q[0] is the first one
// met. The kind word also carries flag bits such as Z write, hence the mask, and the cast holds
// only once the kind has matched.
std::vector<const LateModelEntry*> queuedModels() {
    std::vector<const LateModelEntry*> out;
    for (int32_t b = 0; b < kLateBucketCount; ++b)
        for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next)
            if ((e->kind & kLateKindMask) == kLateModel) out.push_back(static_cast<const LateModelEntry*>(e));
    return out;
}

// Two triangles: one near (z 10 ahead), one far (z 50 ahead).
Vec3 gPoints[6] = {{0, 0, 10}, {1, 0, 10}, {0, 1, 10}, {0, 0, 50}, {1, 0, 50}, {0, 1, 50}};
// The triangles share no vertex: the near one uses indices 0 to 2, the far one 3 to 5. A piece cut
// out for the far triangle therefore starts at offset 3.
int16_t gTriangles[6] = {0, 1, 2, 3, 4, 5};
uint32_t gColours[6] = {1, 2, 3, 4, 5, 6};
// Left at zero: the tests compare only the addresses of these two arrays, never their contents.
Vec3 gFaceNormals[6];
Vec3 gAttributes[6];

class ModelDrawers : public ::testing::Test {
protected:
    // The device comes first because the buffers are created on it, and the recorded calls are
    // cleared last so that setup work is not counted as drawing. The texture list must be set,
    // since a walker draws nothing without one.
    void SetUp() override {
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 256);
        kvInitMatrixStack(stack, 32, 0);
        kvLoadIdentity(nullptr);
        kvModelDraw = ModelDrawState{};
        LogicPassesLeft = 0;
        InitLateDraw();
        SetTexlist(&list);
        drawn.clear();
        dev.clearCalls();
    }
    // The globals point into this fixture, so they are cleared before it goes away, and the
    // buffers are released while their device is still set.
    void TearDown() override {
        SetTexlist(nullptr);
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
    }
    // Adds both kinds of draw call, so the tests do not depend on which one a drawer uses.
    size_t draws() const { return dev.count(CallKind::DrawPrimitiveUP) + dev.count(CallKind::DrawPrimitive); }

    RecordingDevice dev;
    Matrix stack[32];
    test_support::MatrixStackGuard stackGuard;
    ManagedTexture tex;
    TexListEntry entry{"t", 0, &tex};
    TexList list{&entry, 1};
    ModelMaterial material{0xFFFFFFFF, 0, 0, 0, 0};
    ModelMesh mesh{0, 2, gTriangles, gFaceNormals, gAttributes, gColours, nullptr, nullptr};
    Model model{gPoints, nullptr, 6, &mesh, &material, 1, 1, {0, 0, 30}, 40.0f, 0};
};

TEST_F(ModelDrawers, SortedDrawerQueuesOnlyTranslucentModels) {
    struct Case {
        uint32_t attributes;
        bool queued;
        bool zWrite;
        bool lightSet0;
    } cases[] = {
        {0, false, false, false},                              // opaque: at once
        {kMatAlphaBlend, true, true, false},                   // alpha blended: Z write
        {0x84000000, true, true, false},                       // additive-like blend
        {0x84000000 | kMatNoLighting, true, false, true},      // unlit: light set 0
    };
    for (const Case& c : cases) {
        ResetLateDraw();
        dev.clearCalls();
        material.attributes = c.attributes;
        // Translations add up on the stack top: without this reset the second case would stand at
        // z 200 and fail the depth check.
        kvLoadIdentity(nullptr);
        kvTranslate(nullptr, 0, 0, 100);
        DrawModelSorted(&model, 0);
        auto q = queuedModels();
        ASSERT_EQ(q.size(), c.queued ? 1u : 0u) << std::hex << c.attributes;
        // Queued and drawn exclude each other: a queued model must have made no draw call, and one
        // not queued must have made some.
        EXPECT_EQ(draws() == 0, c.queued) << std::hex << c.attributes;
        if (!c.queued) continue;
        EXPECT_EQ((q[0]->kind & kLateKindZWrite) != 0, c.zWrite);
        EXPECT_EQ((q[0]->countOrFrame & kLateCountLightSet0) != 0, c.lightSet0);
        // The depth is the negated view z of the model's origin: the vertices themselves lie at
        // 110 and 150.
        EXPECT_EQ(q[0]->depth, -100.0f);
    }
    // Beyond the sorted-draw limit a Z-writing model is drawn at once.
    ResetLateDraw();
    material.attributes = kMatAlphaBlend;
    kvLoadIdentity(nullptr);
    // At 100 the same material was queued and at 1500 it is not, so the limit lies between the
    // two.
    kvTranslate(nullptr, 0, 0, 1500);
    DrawModelSorted(&model, 0);
    EXPECT_TRUE(queuedModels().empty());
    EXPECT_GT(draws(), 0u);
}

TEST_F(ModelDrawers, PerMeshAndPerPolygonEntriesSortByTheirFarthestVertex) {
    material.attributes = kMatAlphaBlend;
    DrawModelSortedClamped(&model, 0);
    auto q = queuedModels();
    ASSERT_EQ(q.size(), 1u);
    // The matrix is still the identity from SetUp, so depth is simply minus z, here that of the
    // far triangle at 50.
    EXPECT_EQ(q[0]->depth, -50.0f);
    EXPECT_EQ(q[0]->model->meshCount, 1);
    EXPECT_NE(q[0]->model, &model); // a copy in the frame buffer

    ResetLateDraw();
    DrawModelSortedMesh(&model, 0);
    // Fetched again because the reset dropped the entries that the earlier pointers referred to.
    q = queuedModels();
    ASSERT_EQ(q.size(), 2u); // far first
    EXPECT_EQ(q[0]->depth, -50.0f);
    EXPECT_EQ(q[1]->depth, -10.0f);
    const ModelMesh* far = q[0]->model->meshes;
    EXPECT_EQ(far->polygonCount, 1);
    EXPECT_EQ(far->polygons, gTriangles + 3);
    // Each copy's arrays start at its own vertices, the attribute array included.
    EXPECT_EQ(far->colors, gColours + 3);
    EXPECT_EQ(far->reserved0, static_cast<void*>(gFaceNormals + 3));
    EXPECT_EQ(far->reserved1, static_cast<void*>(gAttributes + 3));
    EXPECT_EQ(q[1]->model->meshes->reserved0, static_cast<void*>(gFaceNormals));
    // Level 1 is where the stack started, so every push made while splitting the model was matched
    // by a pop.
    EXPECT_EQ(kvMatrixStack.level, 1);
}

// When the queue takes nothing (suspended, or flag 8), every piece of a
// translucent model is drawn at once: none is lost.
TEST_F(ModelDrawers, PiecesTheQueueRefusesAreAllDrawnAtOnce) {
    material.attributes = kMatAlphaBlend;
    // Three meshes of one triangle each.
    ModelMesh meshes[3] = {mesh, mesh, mesh};
    for (int i = 0; i < 3; ++i) {
        meshes[i].polygonCount = 1;
        // Only two triangles exist, so the meshes start at offsets 0, 3 and 0, and the third
        // repeats the near one.
        meshes[i].polygons = gTriangles + 3 * (i % 2);
    }
    Model three = model;
    three.meshes = meshes;
    three.meshCount = 3;

    // What one triangle drawn at once costs.
    ResetLateDraw();
    // Suspending makes the drawer draw at once. The next ResetLateDraw ends it, which the queued
    // check at the end of this test relies on.
    SuspendLateDraw();
    dev.clearCalls();
    Model one = model;
    one.meshes = meshes;
    one.meshCount = 1;
    DrawModelSortedClamped(&one, 0);
    // Measured rather than assumed, since one triangle may take more than one device call. The
    // cases below expect multiples of it.
    const size_t perTriangle = draws();
    // With a cost of zero every expected product would be zero, and the cases could pass with
    // nothing drawn.
    ASSERT_GT(perTriangle, 0u);

    struct Case {
        const char* name;
        bool suspend;
        uint32_t flags;
        bool perPolygon;
        Model* model;
        size_t triangles;
    } cases[] = {
        {"suspended, per mesh", true, 0, false, &three, 3},
        {"flag 8, per mesh", false, kLateDrawNow, false, &three, 3},
        {"suspended, per polygon", true, 0, true, &model, 2},
        {"flag 8, per polygon", false, kLateDrawNow, true, &model, 2},
    };
    for (const Case& c : cases) {
        ResetLateDraw();
        if (c.suspend) SuspendLateDraw();
        dev.clearCalls();
        if (c.perPolygon) {
            DrawModelSortedMesh(c.model, c.flags);
        } else {
            DrawModelSortedClamped(c.model, c.flags);
        }
        EXPECT_TRUE(queuedModels().empty()) << c.name;
        EXPECT_EQ(draws(), c.triangles * perTriangle) << c.name;
        EXPECT_EQ(kvMatrixStack.level, 1) << c.name;
    }
    // Queued, the three meshes are three entries and nothing is drawn yet.
    ResetLateDraw();
    dev.clearCalls();
    DrawModelSortedClamped(&three, 0);
    EXPECT_EQ(queuedModels().size(), 3u);
    EXPECT_EQ(draws(), 0u);
}

TEST_F(ModelDrawers, WalkerInterpolatesAnglesWithoutTurningTheShortWay) {
    ObjectNode node{0, &model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    // Each key is a frame followed by x, y and z. Read as a signed 16-bit angle, 0xF000 would be
    // -0x1000, and its half the -0x800 ruled out below.
    MotionKeyRotation rotation[2] = {{0, 0, 0, 0}, {10, 0, 0xF000, 0}};
    MotionKeyEntry records[2];
    // A node takes two records for one kind of key: the first holds the key list, the second the
    // key count.
    records[0].list = rotation;
    records[1].count = 2;
    Motion motion{records, 10, kKeyAngles, 1};
    // Frame 25 wraps to 5: halfway, 0x7800 the long way round, not -0x800.
    DrawMotionWith(&node, &motion, 25.0f, 0, Capture);
    ASSERT_EQ(drawn.size(), 1u);
    Matrix expect;
    kvLoadIdentity(&expect);
    kvRotateXYZ(&expect, 0, 0x7800, 0);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(drawn[0].matrix.m[i], expect.m[i], 1e-5f) << i;
    EXPECT_EQ(kvMatrixStack.level, 1);

    // A blend beyond ratio 1 draws nothing; at 0.5 it halves the two poses.
    MotionKeyVector posA[1] = {{0, 0, 0, 10}}, posB[1] = {{0, 20, 0, 10}};
    MotionKeyEntry recA[2], recB[2];
    recA[0].list = posA;
    recA[1].count = 1;
    recB[0].list = posB;
    recB[1].count = 1;
    Motion a{recA, 4, kKeyPosition, 1}, b{recB, 4, kKeyPosition, 1};
    // Motion a has 4 frames, so starting at 6 it must wrap to 2. The x keys are 0 and 20, which
    // gives 10 at ratio 0.5.
    MotionBlend blend{&a, &b, 6.0f, 1.0f};
    MotionBlendAction action{&node, &blend};
    drawn.clear();
    DrawMotionBlendWith(&action, 1.5f, 0, 0.0f, Capture);
    EXPECT_TRUE(drawn.empty());
    DrawMotionBlendWith(&action, 0.5f, 0, 0.0f, Capture);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0].matrix.m[12], 10.0f);
    EXPECT_FLOAT_EQ(blend.frameA, 2.0f); // wrapped frames are written back

    // Nothing is walked while the texture list is not loaded.
    drawn.clear();
    SetTexlist(nullptr);
    DrawMotionWith(&node, &motion, 0.0f, 0, Capture);
    EXPECT_TRUE(drawn.empty());
}

// A node draw callback that lifts one node, as a character turns its turret.
ObjectNode* liftedNode;
// A null matrix means the stack top, so the lift lands on the matrix the walker has set for this
// node.
void LiftOneNode(ObjectNode* node) {
    if (node == liftedNode) kvTranslate(nullptr, 0.0f, 7.0f, 0.0f);
}

TEST_F(ModelDrawers, WalkersCallTheNodeCallbackWhichMovesOnlyItsNode) {
    // root (x 1) -> head (x 2) -> hat (x 3); root's sibling arm (x 4).
    // No keys: every node keeps its own position.
    Model other = model, third = model, fourth = model;
    // Built from the leaves up, as a node points to its child and then its sibling. Each node has
    // its own copy of the model, so the captured pointer tells which node was drawn.
    ObjectNode hat{0, &third, {3, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    ObjectNode head{0, &other, {2, 0, 0}, {0, 0, 0}, {1, 1, 1}, &hat, nullptr};
    ObjectNode arm{0, &fourth, {4, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    ObjectNode root{0, &model, {1, 0, 0}, {0, 0, 0}, {1, 1, 1}, &head, &arm};
    // Two zeroed records for each of the four nodes: no keys at all.
    MotionKeyEntry none[2 * 4] = {};
    Motion motion{none, 8, kKeyPosition, 1};
    // Both sides are the same motion, so the blend gives the unblended pose and one table of
    // expected values serves all the walkers.
    MotionBlend blend{&motion, &motion, 0.0f, 0.0f};
    MotionBlendAction blended{&root, &blend};
    const Action action{&root, &motion};
    liftedNode = &head;
    kvSetNodeDrawCallback(LiftOneNode);

    // Each walker: {model, x, y} of each drawn node, in walk order.
    struct Expected {
        const Model* model;
        float x, y;
    };
    // Positions add up from parent to child: 1, 1 + 2 = 3, 3 + 3 = 6. The arm is a sibling of
    // root, so it starts from the outer matrix and stays at 4. The lift on head carries down to
    // its child hat, while root and arm keep y 0.
    const Expected expected[4] = {{&model, 1, 0}, {&other, 3, 7}, {&third, 6, 7}, {&fourth, 4, 0}};
    const std::function<void()> walks[] = {
        [&] { DrawActionWith(&action, 0.0f, 0, Capture); },
        [&] { DrawShapeMotionWith(&root, &motion, nullptr, 0.0f, 0, 0.0f, Capture); },
        [&] { DrawMotionBlendWith(&blended, 0.5f, 0, 0.0f, Capture); },
        [&] { DrawObjectMotionBlendWith(&root, &blend, 0.5f, 0, 0.0f, Capture); },
    };
    for (size_t w = 0; w < std::size(walks); ++w) {
        drawn.clear();
        walks[w]();
        // Stops here on a wrong count, because the loop below indexes four entries.
        ASSERT_EQ(drawn.size(), 4u) << "walk " << w;
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(drawn[i].model, expected[i].model) << "walk " << w << " node " << i;
            EXPECT_FLOAT_EQ(drawn[i].matrix.m[12], expected[i].x) << "walk " << w << " node " << i;
            EXPECT_FLOAT_EQ(drawn[i].matrix.m[13], expected[i].y) << "walk " << w << " node " << i;
        }
        EXPECT_EQ(kvMatrixStack.level, 1) << "walk " << w;
    }

    // Removed, it lifts nothing.
    kvSetNodeDrawCallback(nullptr);
    drawn.clear();
    DrawActionWith(&action, 0.0f, 0, Capture);
    ASSERT_EQ(drawn.size(), 4u);
    // Entry 1 is head, which stood at y 7 while the callback was set.
    EXPECT_FLOAT_EQ(drawn[1].matrix.m[13], 0.0f);
}

TEST_F(ModelDrawers, ShapeMotionMorphsACopyAndLeavesTheModelAlone) {
    Vec3 keyA[6], keyB[6];
    for (int i = 0; i < 6; ++i) {
        keyA[i] = gPoints[i];
        keyB[i] = {gPoints[i].x + 2, gPoints[i].y, gPoints[i].z};
    }
    // The keys lie at frames 0 and 4, so frame 2 is halfway: point 1 goes from x 1 towards 3 and
    // is caught at 2.
    ShapeKey keys[2] = {{0, keyA}, {4, keyB}};
    MotionKeyEntry shapeRecord[2];
    shapeRecord[0].list = keys;
    shapeRecord[1].count = 2;
    Motion shape{shapeRecord, 8, kShapePositions, 0};
    MotionKeyEntry none[2] = {};
    Motion motion{none, 8, 0, 1};
    ObjectNode node{0, &model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    DrawShapeMotionWith(&node, &motion, &shape, 2.0f, 0, 0.0f, Capture);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NE(drawn[0].model, &model);
    EXPECT_FLOAT_EQ(drawn[0].model->points[1].x, 2.0f); // 1 + half of 2
    EXPECT_EQ(model.points, gPoints);
    // The pointer check alone would miss a morph written into the shared points, so a value is
    // checked too.
    EXPECT_EQ(gPoints[1].x, 1.0f);
}

} // namespace
