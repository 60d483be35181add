/*
 * Drives the kv tree walk, the mesh drawers and the material code against a RecordingDevice, then
 * checks the recorded calls, the states the device holds and the raw bytes of the drawn vertices.
 * The fixture binds that device and starts the matrix stack at level 1 with an identity matrix, so
 * expected levels count up from there. The code under test keeps global state: SetUp resets the
 * draw flags, masks and constant colour, while a test that installs a callback removes it itself.
 * Small builders turn local arrays into models, and the fixture's helpers decode the resulting
 * draw records by stride and vertex format.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/object_walk.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/draw_state.h"
#include "support/matrix_stack_guard.h"

using namespace host::gfx;

namespace {

// The x of each point equals its index, so an x read back from a drawn vertex tells which point it
// came from.
Vec3 gPoints[8] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}};
// The values do not matter here; passing this array instead of null is what makes a model one with
// normals.
Vec3 gNormals[8] = {};

class KvModel : public ::testing::Test {
protected:
    void SetUp() override {
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 64);
        kvInitMatrixStack(stack, 32, 0);
        kvLoadIdentity(nullptr);
        kvModelDraw = ModelDrawState{};
        kvSetDrawControl(0);
        kvSetAttrMasks(0xFFFFFFFF, 0);
        ColorF zero{0, 0, 0, 0};
        kvSetMaterialColor(&zero);
        // Last, so that calls made by the setup itself do not enter the counts the tests check.
        dev.clearCalls();
    }
    void TearDown() override {
        // The buffers are released while the device is still bound; the next line takes the
        // binding away.
        kvDevReleasePolyBuffers();
        // The device is a member of the fixture and dies with it, so it must not stay bound
        // between tests.
        kvSetDevice(nullptr);
        kvSetDrawControl(0);
        ColorF zero{0, 0, 0, 0};
        kvSetMaterialColor(&zero);
    }

    // The vertices of the draw calls, each as its raw bytes.
    std::vector<RecordedCall> draws() const { return dev.callsOf(CallKind::DrawPrimitive); }
    // The colour follows the 12 position bytes, and a further 12 when the format has a normal.
    // With a stride of 16 and no normal, the colour of vertex 2 is at 2 * 16 + 12 = 44.
    static uint32_t colorAt(const RecordedCall& c, uint32_t vertex) {
        uint32_t stride = c.a[4];
        uint32_t offset = (c.a[3] & fvf::Normal) ? 24 : 12;
        uint32_t color;
        // The record is a plain byte array, so the value is copied out rather than read through a
        // cast pointer.
        std::memcpy(&color, c.vertices.data() + vertex * stride + offset, 4);
        return color;
    }
    // Draws a model that must give one draw of the given shape; returns it.
    RecordedCall drawOne(Model* model, PrimitiveType type, uint32_t primitives, uint32_t vertices) {
        kvDrawModel(model);
        auto d = draws();
        EXPECT_EQ(d.size(), 1u);
        // The checks here do not stop the test, so with no draw the caller gets an empty record.
        // Callers assert the vertex size before they index into it.
        if (d.empty()) return {};
        EXPECT_EQ(d[0].a[0], static_cast<uint32_t>(type));
        EXPECT_EQ(d[0].a[2], primitives);
        EXPECT_EQ(d[0].vertices.size(), vertices * d[0].a[4]);
        return d[0];
    }
    // Position comes first in the vertex, so the x needs the stride but not the format.
    static float xAt(const RecordedCall& c, uint32_t vertex) {
        float x;
        std::memcpy(&x, c.vertices.data() + vertex * c.a[4], 4);
        return x;
    }

    RecordingDevice dev;
    Matrix stack[32];
    // Declared after the stack array, hence destroyed before it.
    test_support::MatrixStackGuard stackGuard;
};

// The model points at the caller's mesh and material arrays, so they must outlive it. The count of
// 8 matches gPoints and gNormals.
Model modelOf(ModelMesh* meshes, uint16_t meshCount, ModelMaterial* materials, uint16_t materialCount,
              bool normals = false) {
    return Model{gPoints, normals ? gNormals : nullptr, 8, meshes, materials, meshCount, materialCount,
                 {0, 0, 0}, 0, 0};
}

// The type goes into the top two bits and the material index into the low 14: type 1 with material
// 5 packs to 0x4005. The count is in polygons, or in strips for a strip mesh, and colours are
// given per polygon corner, not per point.
ModelMesh meshOf(uint32_t type, uint32_t material, uint16_t count, int16_t* polygons, uint32_t* colors = nullptr,
                 int16_t* uvs = nullptr) {
    return ModelMesh{static_cast<uint16_t>(type << 14 | material), count, polygons, nullptr, nullptr, colors, uvs,
                     nullptr};
}

// --- the tree walk ----------------------------------------------------------

std::vector<std::pair<void*, int32_t>> gDrawn;
// Notes the stack level at the moment of the call, which shows whether the walk had pushed a
// matrix for the node.
void recordDraw(void* model) { gDrawn.push_back({model, kvMatrixStack.level}); }

TEST_F(KvModel, WalkHonoursNodeFlagsAndKeepsTheStackDepth) {
    // Only the addresses of these are used, as distinct model pointers to recognise in the
    // recorded order.
    int a, b, c, d, e, f, g;
    ObjectNode grandchild{0, &c, {1, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    ObjectNode hiddenChild{0, &e, {}, {}, {1, 1, 1}, nullptr, nullptr};
    ObjectNode visibleChild{0, &g, {}, {}, {1, 1, 1}, nullptr, nullptr};
    ObjectNode child3{kNodeNoDraw, &f, {}, {}, {1, 1, 1}, &visibleChild, nullptr};
    ObjectNode child2{kNodeNoChildren, &d, {}, {}, {1, 1, 1}, &hiddenChild, &child3};
    // Position, angles and scale all differ from the identity. This node shares its parent's
    // matrix, so applying them would change stack[1], for example moving m[12] from 10 to 15.
    ObjectNode child1{kNodeNoTransform, &b, {5, 5, 5}, {100, 0, 0}, {2, 2, 2}, &grandchild, &child2};
    ObjectNode root{0, &a, {10, 0, 0}, {0, 0, 0}, {1, 1, 1}, &child1, nullptr};
    gDrawn.clear();
    kvWalkObjectTree(&root, recordDraw);
    // Each node draws inside its own level; the flag-7 node draws in its parent's.
    std::vector<std::pair<void*, int32_t>> want = {{&a, 2}, {&b, 2}, {&c, 3}, {&d, 3}, {&g, 4}};
    EXPECT_EQ(gDrawn, want);
    // Back at the starting level, so the pushes and pops balanced even around the node that did
    // not push.
    EXPECT_EQ(kvMatrixStack.level, 1);
    EXPECT_EQ(kvMatrixStack.underflows, 0u);
    EXPECT_EQ(kvMatrixStack.overflows, 0u);
    // The translation of the root only: the flag-7 node added nothing.
    EXPECT_EQ(stack[1].m[12], 10.0f);
}

// The callback sees hidden and model-less nodes too, so it records four nodes while the device
// records two draws.
TEST_F(KvModel, PosedWalkPushesEveryNodeAndCallsTheNodeCallback) {
    // Static because the callback is a lambda without captures; it is therefore cleared at the
    // start of the test.
    static std::vector<std::pair<ObjectNode*, int32_t>> seen;
    seen.clear();
    ModelMaterial mat{0xFFFFFFFF, 0, 0, 0, 0};
    int16_t tri[3] = {0, 1, 2};
    ModelMesh mesh = meshOf(kMeshTriangles, 0, 1, tri);
    Model model = modelOf(&mesh, 1, &mat, 1);
    // Flags 7 and 0x10 do not count in a posed walk; 0x08 still hides a model.
    ObjectNode grandchild{0, &model, {}, {}, {1, 1, 1}, nullptr, nullptr};
    // In the plain walk this node would draw in its parent's level 2 and its child would be
    // skipped. Here it gets level 3 and the child is reached at level 4.
    ObjectNode leaf{kNodeNoTransform | kNodeNoChildren, &model, {}, {}, {1, 1, 1}, &grandchild, nullptr};
    ObjectNode hidden{kNodeNoDraw, &model, {}, {}, {1, 1, 1}, nullptr, &leaf};
    ObjectNode root{0, nullptr, {}, {}, {1, 1, 1}, &hidden, nullptr};
    kvSetNodeDrawCallback([](ObjectNode* n) { seen.push_back({n, kvMatrixStack.level}); });
    Action action{&root, nullptr};
    kvDrawAction(&action, 0.0f);
    // The callback is global and would otherwise run in later tests as well.
    kvSetNodeDrawCallback(nullptr);
    std::vector<std::pair<ObjectNode*, int32_t>> want = {{&root, 2}, {&hidden, 3}, {&leaf, 3}, {&grandchild, 4}};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(draws().size(), 2u); // leaf and grandchild; the root has no model
    EXPECT_EQ(kvMatrixStack.level, 1);
}

// --- mesh drawers -----------------------------------------------------------

TEST_F(KvModel, StripsOfFourAndThreeBecomeOneStripOfElevenVertices) {
    // Each strip is a count followed by that many point indices: four of them from 0, then three
    // from 5.
    int16_t strips[] = {4, 0, 1, 2, 3, 3, 5, 6, 7};
    ModelMaterial mat{0xFF808080, 0, 0, 0, 0};
    ModelMesh mesh = meshOf(kMeshStrips, 0, 2, strips);
    Model model = modelOf(&mesh, 1, &mat, 1);
    // Each strip repeats its first and last vertex, giving 4 + 2 and 3 + 2 vertices. The 11
    // vertices make 11 - 2 = 9 triangles, and those with a repeated vertex have no area, so they
    // join the strips without drawing anything.
    RecordedCall d = drawOne(&model, PrimitiveType::TriangleStrip, 9, 11);
    // Fatal on a mismatch, since the loop below reads all 11 vertices; 16 bytes are the position
    // plus one colour.
    ASSERT_EQ(d.vertices.size(), 11u * 16);
    const float want[11] = {0, 0, 1, 2, 3, 3, 5, 5, 6, 7, 7};
    for (uint32_t i = 0; i < 11; ++i) EXPECT_EQ(xAt(d, i), want[i]) << i;
}

// Each quad becomes two separate triangles, so 10 quads give 10 * 2 = 20 triangles and 20 * 3 = 60
// vertices.
TEST_F(KvModel, QuadListVertexAndPrimitiveCounts) {
    std::vector<int16_t> quads;
    std::vector<uint32_t> colors;
    for (int q = 0; q < 10; ++q)
        for (int c = 0; c < 4; ++c) {
            quads.push_back(static_cast<int16_t>(c));
            // All quads share points 0 to 3, so the colour is what tells them apart: quad 1,
            // corner 2 has 0xFF000102.
            colors.push_back(0xFF000000u | (q << 8) | c);
        }
    ModelMaterial mat{0xFF808080, 0, 0, 0, 0};
    ModelMesh mesh = meshOf(kMeshQuads, 0, 10, quads.data(), colors.data());
    Model model = modelOf(&mesh, 1, &mat, 1);
    RecordedCall d = drawOne(&model, PrimitiveType::TriangleList, 20, 60);
    ASSERT_EQ(d.vertices.size(), 60u * 16);
    // Corners 0, 1, 2 and 1, 2, 3 of the second quad, with their own colours.
    const uint32_t corners[6] = {0, 1, 2, 1, 2, 3};
    for (uint32_t i = 0; i < 6; ++i) {
        // A quad takes six vertices, so the second one starts at vertex 6.
        EXPECT_EQ(xAt(d, 6 + i), static_cast<float>(corners[i]));
        EXPECT_EQ(colorAt(d, 6 + i), 0xFF000100u | corners[i]);
    }
}

// The row number is built from what the mesh and model provide: bit 0 for texture coordinates, bit
// 1 for own colours and bit 2 for normals. Each of the eight rows is drawn as triangles, quads and
// strips.
TEST_F(KvModel, DrawerRowsChooseBufferLayoutAndColourSource) {
    constexpr uint32_t kOwn = 0xFF112233, kMaterial = 0xFFAABBCC;
    int16_t tri[3] = {0, 1, 2};
    int16_t quad[4] = {0, 1, 2, 3};
    // Unlike the triangle and the quad, a strip begins with its length.
    int16_t strip[4] = {3, 0, 1, 2};
    uint32_t colors[4] = {kOwn, kOwn, kOwn, kOwn};
    // Texture coordinates are stored in steps of 1/255, so the first u of 255 must reach the
    // vertex as 1.0.
    int16_t uvs[8] = {255, 0, 0, 255, 255, 255, 0, 0};
    // In Direct3D vertex format bits, 0x42 is position and diffuse colour, 0x10 adds a normal and
    // 0x100 adds one texture coordinate set.
    const uint32_t fvfOfRow[8] = {0x42, 0x142, 0x42, 0x142, 0x52, 0x152, 0x52, 0x152};
    for (uint32_t row = 0; row < 8; ++row) {
        for (uint32_t type : {kMeshTriangles, kMeshQuads, kMeshStrips}) {
            SCOPED_TRACE(testing::Message() << "row " << row << " type " << type);
            int16_t* poly = type == kMeshTriangles ? tri : type == kMeshQuads ? quad : strip;
            ModelMaterial mat{kMaterial, 0, 0, 0, 0};
            ModelMesh mesh = meshOf(type, 0, 1, poly, (row & 2) ? colors : nullptr, (row & 1) ? uvs : nullptr);
            Model model = modelOf(&mesh, 1, &mat, 1, (row & 4) != 0);
            // Each combination is checked for exactly one draw, so the draws of the previous one
            // have to go first.
            dev.clearCalls();
            kvDrawModel(&model);
            auto d = draws();
            ASSERT_EQ(d.size(), 1u);
            EXPECT_EQ(d[0].a[3], fvfOfRow[row]);
            // Having colours is not enough for them to be used. Row 3 takes them for every type,
            // rows 2, 6 and 7 for quads only; triangles and strips in those rows fall back to the
            // material colour.
            bool own = row == 3 || ((row == 2 || row == 6 || row == 7) && type == kMeshQuads);
            EXPECT_EQ(colorAt(d[0], 0), own ? kOwn : kMaterial);
            if (row & 1) {
                float u;
                // u follows the colour: 12 + 4 = 16 bytes in, or 28 when a 12-byte normal comes
                // between.
                std::memcpy(&u, d[0].vertices.data() + (row & 4 ? 28 : 16), 4);
                EXPECT_FLOAT_EQ(u, 1.0f);
            }
        }
    }
}

// The material indices run 0, 0, 1, 0. The second mesh reuses the applied material, while the
// empty third mesh still switches it, so the fourth has to switch back.
TEST_F(KvModel, MaterialAppliedOncePerChangeEvenForEmptyMeshes) {
    static int callbacks;
    callbacks = 0;
    int16_t tri[3] = {0, 1, 2};
    ModelMaterial mats[2] = {{0xFF0000FF, 0, 0, 0, 0}, {0xFF00FF00, 0, 0, 0, 0}};
    ModelMesh meshes[4] = {meshOf(kMeshTriangles, 0, 1, tri), meshOf(kMeshTriangles, 0, 1, tri),
                           meshOf(kMeshNone, 1, 1, tri), meshOf(kMeshTriangles, 0, 1, tri)};
    Model model = modelOf(meshes, 4, mats, 2);
    kvSetMeshDrawCallback([] { ++callbacks; });
    kvDrawModel(&model);
    kvSetMeshDrawCallback(nullptr);
    EXPECT_EQ(callbacks, 3);
    EXPECT_EQ(dev.count(CallKind::SetMaterial), 3u);
    EXPECT_EQ(draws().size(), 3u); // the type-2 mesh draws nothing
    // Material 0 is current again at the end, so the last mesh did not draw with the colours of
    // the empty one.
    EXPECT_EQ(kvModelDraw.rawDiffuse, 0xFF0000FFu);
}

// Clamp wins when a direction has both the clamp and the mirror bit. Blend field values 0, 4 and 5
// select Zero, SrcAlpha and InvSrcAlpha. The last case lacks kMatTextured and expects the blend
// factors and address modes that the loop set beforehand, so such a material leaves them alone.
TEST_F(KvModel, MaterialAttributesSetTheDevice) {
    struct Case {
        uint32_t attributes;
        uint32_t addressU, addressV, src, dst, lighting, alphaBlend;
    } cases[] = {
        {kMatTextured | kMatClampU | kMatMirrorU, taddress::Clamp, taddress::Wrap, blend::Zero, blend::Zero, 1, 0},
        {kMatTextured | kMatMirrorU | kMatClampV, taddress::Mirror, taddress::Clamp, blend::Zero, blend::Zero, 1, 0},
        {kMatTextured | kMatMirrorV | 4u << kMatSrcBlendShift | 5u << kMatDstBlendShift | kMatAlphaBlend,
         taddress::Wrap, taddress::Mirror, blend::SrcAlpha, blend::InvSrcAlpha, 1, 1},
        {kMatNoLighting, taddress::Wrap, taddress::Wrap, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // Known starting values keep a state left by the previous case from passing as the result
        // of this one.
        dev.setRenderState(RenderState::SrcBlend, 0);
        dev.setRenderState(RenderState::DestBlend, 0);
        dev.setTextureStageState(0, TextureStageState::AddressU, taddress::Wrap);
        dev.setTextureStageState(0, TextureStageState::AddressV, taddress::Wrap);
        ModelMaterial m{0xFF102030, 0xFF405060, 8.0f, 3, c.attributes};
        kvSetModelMaterial(&m);
        EXPECT_EQ(dev.getTextureStageState(0, TextureStageState::AddressU), c.addressU);
        EXPECT_EQ(dev.getTextureStageState(0, TextureStageState::AddressV), c.addressV);
        EXPECT_EQ(dev.getRenderState(RenderState::SrcBlend), c.src);
        EXPECT_EQ(dev.getRenderState(RenderState::DestBlend), c.dst);
        EXPECT_EQ(dev.getRenderState(RenderState::Lighting), c.lighting);
        EXPECT_EQ(dev.getRenderState(RenderState::AlphaBlendEnable), c.alphaBlend);
        Material dm = dev.getMaterial();
        // Red of the diffuse 0xFF102030 is 0x10 = 16, and blue of the specular 0xFF405060 is 0x60
        // = 96; neither is scaled down to 0-1.
        EXPECT_EQ(dm.diffuse.r, 16.0f); // channels as 0-255
        EXPECT_EQ(dm.specular.b, 96.0f);
        EXPECT_EQ(dm.power, 8.0f);
    }
    // The draw-control masks rewrite the attributes first.
    kvSetDrawControl(kDrawControlAttrMasks);
    // The first mask clears the no-lighting bit, so a material that asks for no lighting comes out
    // lit.
    kvSetAttrMasks(~kMatNoLighting, 0);
    ModelMaterial unlit{0xFFFFFFFF, 0, 0, 0, kMatNoLighting};
    kvSetModelMaterial(&unlit);
    EXPECT_EQ(dev.getRenderState(RenderState::Lighting), 1u);
}

TEST_F(KvModel, EnvironmentMappingFollowsTheMaterialAndEndsWithTheDraw) {
    ModelMaterial env{0xFFFFFFFF, 0, 0, 0, kMatEnvironment};
    ModelMaterial plain{0xFFFFFFFF, 0, 0, 0, 0};
    kvSetModelMaterial(&env);
    EXPECT_TRUE(kvModelDraw.flags & kModelDrawEnvironment);
    EXPECT_EQ(dev.getTextureStageState(0, TextureStageState::TexCoordIndex), tci::CameraSpaceNormal);
    kvSetModelMaterial(&plain);
    EXPECT_FALSE(kvModelDraw.flags & kModelDrawEnvironment);
    EXPECT_EQ(dev.getTextureStageState(0, TextureStageState::TexCoordIndex), 0u);
    kvSetModelMaterial(&env);
    // No later material turns the mapping off here, so ending the draw has to do it; otherwise
    // generated coordinates would carry over into whatever is drawn next.
    kvEndModelDraw();
    EXPECT_EQ(kvModelDraw.flags, 0u);
    EXPECT_EQ(dev.getTextureStageState(0, TextureStageState::TexCoordIndex), 0u);
}

// Each case goes from the base material to one that differs in one respect, and the calls sent
// must match in content and order. A second check guards against sending too little: the device
// must end up as one that started without the base material.
TEST_F(KvModel, AMaterialChangeSendsOnlyTheStatesThatDiffer) {
    constexpr uint32_t kBlend = 4u << kMatSrcBlendShift | 5u << kMatDstBlendShift;
    const ModelMaterial base{0xFF102030, 0xFF405060, 8.0f, 0, kMatTextured | kBlend};
    using Sent = std::pair<CallKind, uint32_t>; // the call and the state it sets
    constexpr auto RS = CallKind::SetRenderState, TSS = CallKind::SetTextureStageState;
    // Generic, so that it turns both render states and texture stage states into the number stored
    // in a call.
    const auto state = [](auto s) { return static_cast<uint32_t>(s); };
    struct Case {
        const char* what;
        ModelMaterial next;
        std::vector<Sent> sent;
    } cases[] = {
        {"the same material", base, {}},
        {"another colour", {0xFF112030, 0xFF405060, 8.0f, 0, kMatTextured | kBlend}, {{CallKind::SetMaterial, 0}}},
        {"another shine", {0xFF102030, 0xFF405060, 9.0f, 0, kMatTextured | kBlend}, {{CallKind::SetMaterial, 0}}},
        {"clamped across", {0xFF102030, 0xFF405060, 8.0f, 0, kMatTextured | kBlend | kMatClampU},
         {{TSS, state(TextureStageState::AddressU)}}},
        {"mirrored down", {0xFF102030, 0xFF405060, 8.0f, 0, kMatTextured | kBlend | kMatMirrorV},
         {{TSS, state(TextureStageState::AddressV)}}},
        {"other blend factors",
         {0xFF102030, 0xFF405060, 8.0f, 0, kMatTextured | 2u << kMatSrcBlendShift | 3u << kMatDstBlendShift},
         {{RS, state(RenderState::SrcBlend)}, {RS, state(RenderState::DestBlend)}}},
        {"unlit", {0xFF102030, 0xFF405060, 8.0f, 0, kMatTextured | kBlend | kMatNoLighting},
         {{RS, state(RenderState::Lighting)}}},
        {"alpha blended", {0xFF102030, 0xFF405060, 8.0f, 0, kMatTextured | kBlend | kMatAlphaBlend},
         {{RS, state(RenderState::AlphaBlendEnable)}, {TSS, state(TextureStageState::AlphaOp)},
          {RS, state(RenderState::AlphaRef)}}},
    };
    // What a material leaves on a device, to compare with one that got it fresh.
    struct Held {
        std::vector<uint32_t> states;
        Material material;
    };
    const auto held = [](const RecordingDevice& d) {
        Held h{{}, d.getMaterial()};
        for (RenderState s : {RenderState::SrcBlend, RenderState::DestBlend, RenderState::Lighting,
                              RenderState::AlphaBlendEnable, RenderState::AlphaRef})
            h.states.push_back(d.getRenderState(s));
        for (TextureStageState s :
             {TextureStageState::AddressU, TextureStageState::AddressV, TextureStageState::AlphaOp})
            h.states.push_back(d.getTextureStageState(0, s));
        return h;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the previous case; the calls this takes are cleared before the change that is
        // measured.
        kvSetModelMaterial(&base);
        dev.clearCalls();
        kvSetModelMaterial(&c.next);
        std::vector<Sent> sent;
        for (const RecordedCall& call : dev.calls()) {
            // The state is argument 0 of a render state call but argument 1 of a texture stage
            // call, where the stage comes first. Other kinds of call are passed over and do not
            // affect the result.
            if (call.kind == RS) sent.emplace_back(RS, call.a[0]);
            else if (call.kind == TSS) sent.emplace_back(TSS, call.a[1]);
            else if (call.kind == CallKind::SetMaterial) sent.emplace_back(CallKind::SetMaterial, 0);
        }
        EXPECT_EQ(sent, c.sent);

        // The device ends where one that was sent everything ends.
        RecordingDevice fresh;
        // The same material was just set on dev, yet this device must still receive it, so nothing
        // may be skipped merely because the material did not change. Binding dev again before the
        // iteration ends matters too, as fresh is destroyed there.
        kvSetDevice(&fresh);
        kvSetModelMaterial(&c.next);
        kvSetDevice(&dev);
        const Held after = held(dev), expected = held(fresh);
        EXPECT_EQ(after.states, expected.states);
        EXPECT_EQ(std::memcmp(&after.material, &expected.material, sizeof(Material)), 0);
    }
}

TEST_F(KvModel, ConstantColourReplacesOrIsAdded) {
    int16_t tri[3] = {0, 1, 2};
    uint32_t colors[3] = {0xFF204060, 0xFF204060, 0xFF204060};
    int16_t uvs[6] = {};
    ModelMaterial mat{0xFF102030, 0, 0, 0, 0};
    ModelMesh plain = meshOf(kMeshTriangles, 0, 1, tri);
    ModelMesh coloured = meshOf(kMeshTriangles, 0, 1, tri, colors, uvs); // row 3: own colours
    // The components are in the order alpha, red, green, blue.
    ColorF constant{1.0f, 0.5f, 0.25f, 0.0f};
    kvSetMaterialColor(&constant);

    // Replacement affects the material colour only: the plain mesh takes the constant, while the
    // mesh drawn with its own colours keeps them.
    kvSetDrawControl(kDrawControlConstReplace);
    for (ModelMesh* m : {&plain, &coloured}) {
        Model model = modelOf(m, 1, &mat, 1);
        dev.clearCalls();
        kvDrawModel(&model);
        ASSERT_EQ(draws().size(), 1u);
        // Channels are truncated, not rounded: 0.5 * 255 = 127.5 gives 0x7F and 0.25 * 255 = 63.75
        // gives 0x3F.
        EXPECT_EQ(colorAt(draws()[0], 0), m == &plain ? 0xFF7F3F00u : 0xFF204060u);
    }
    // Addition, unlike replacement, reaches both colour sources. Alpha is already full and stays
    // at 0xFF.
    kvSetDrawControl(kDrawControlConstAdd);
    for (ModelMesh* m : {&plain, &coloured}) {
        Model model = modelOf(m, 1, &mat, 1);
        dev.clearCalls();
        kvDrawModel(&model);
        ASSERT_EQ(draws().size(), 1u);
        // 0x10 + 127.5 -> 0x8F, 0x20 + 63.75 -> 0x5F; 0x40 + 127.5 -> 0xBF, 0x40 + 63.75 -> 0x7F.
        EXPECT_EQ(colorAt(draws()[0], 0), m == &plain ? 0xFF8F5F30u : 0xFF9F7F60u);
    }
    // Drawing leaves no flags behind, so the constant colour mode does not leak into the next
    // model.
    EXPECT_EQ(kvModelDraw.flags, 0u);
}

// The sum is limited to the range 0 to 1 before it becomes a byte, so a channel neither wraps nor
// spills into its neighbour. The first case shows that adding zero returns the colour unchanged.
TEST_F(KvModel, AddConstantColourClampsEachChannel) {
    struct Case {
        ColorF constant;
        uint32_t in, out;
    } cases[] = {
        {{0, 0, 0, 0}, 0x80FF0001, 0x80FF0001},
        {{1, 1, 1, 1}, 0x00000000, 0xFFFFFFFF},
        // alpha 1 - 1; red 0.502 - 0.5 truncates to 0; blue 0.502 + 0.5 clamps to 1.
        {{-1, -0.5f, 0, 0.5f}, 0xFF808080, 0x000080FF},
    };
    for (const Case& c : cases) {
        kvSetMaterialColor(&c.constant);
        EXPECT_EQ(kvAddConstantColor(&c.in), c.out);
    }
}

// The mesh names material 5, but with a null array that index must not be followed; the mesh is
// still drawn.
TEST_F(KvModel, MissingMaterialArrayDrawsWithoutApplyingOne) {
    int16_t tri[3] = {0, 1, 2};
    ModelMesh mesh = meshOf(kMeshTriangles, 5, 1, tri);
    Model model = modelOf(&mesh, 1, nullptr, 0);
    kvDrawModel(&model);
    EXPECT_EQ(dev.count(CallKind::SetMaterial), 0u);
    EXPECT_EQ(draws().size(), 1u);
    // Null arguments are accepted and add no draw: the count, which is not cleared in between,
    // stays at 1.
    kvDrawModel(nullptr);
    kvDrawObject(nullptr);
    EXPECT_EQ(draws().size(), 1u);
}

} // namespace
