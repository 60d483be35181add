/*
 * Feeds small hand-built chunk lists to the chunk-model code on a recording device, then checks
 * the vertex cache, device flags, render states and recorded draw calls. Vertex chunks transform
 * points into entries of kvChunkVertexCacheArea, and strips in a polygon list then name those
 * entries by index, so the vertex list has to be walked first or its entries must be left from an
 * earlier draw. The cache, cached-list slots, matrix stack, draw control and DeviceFlags are
 * globals shared by successive draws, which several tests rely on and the fixture resets. The last
 * test drives the same path from object trees, with and without a motion.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/gfx/recording_device.h"
#include "platform/kv/chunk_model.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/object_walk.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/draw_state.h"
#include "platform/kv_chunk_fixtures.h"
#include "support/matrix_stack_guard.h"

using namespace host::gfx;
using namespace chunkfix;

namespace {

constexpr Matrix kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
const Vec3 kFacing{0, 0, -1};

// Puts the global drawing state into a known condition around each test and offers helpers that
// turn recorded calls back into vertex values.
class KvChunk : public ::testing::Test {
protected:
    // The order matters. The device is set before buffers are created on it, and the stack exists
    // before nullptr can stand for its current matrix. That matrix is made identity before
    // kvDevSetProjection, which takes it as the view.
    void SetUp() override {
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 64);
        kvInitMatrixStack(stack, 32, 0);
        kvLoadIdentity(nullptr);
        kvDevSetProjection(1.5707964f, 1.0f, 1000.0f); // identity view
        kvDevSetWeightBase(&kIdentity);
        kvResetChunkState();
        kvDevSelectEnvDrawers(true);
        kvSetDrawControl(0);
        // The first mask is ANDed with the strip attributes and the second ORed in, so this pair
        // leaves them as the list has them.
        kvSetAttrMasks(0xFFFFFFFF, 0);
        ColorF zero{0, 0, 0, 0};
        kvSetMaterialColor(&zero);
        DeviceFlags = 0;
        // Comes last, so that the calls made during set-up are not counted among a test's own.
        dev.clearCalls();
    }
    // Buffers go while their device is still set. The global device pointer is then cleared
    // because dev is destroyed with the fixture and would leave it dangling.
    void TearDown() override {
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
        kvSetDrawControl(0);
    }

    std::vector<RecordedCall> draws() const { return dev.callsOf(CallKind::DrawPrimitive); }
    // Reads one vertex component from the data recorded with a draw. a[4] is the stride, so vertex
    // 1 at offset 28 with 36-byte vertices starts at byte 36 + 28 = 64. memcpy avoids any demand
    // on alignment; the caller must stay inside the recorded vertices and pick an offset that
    // suits the format.
    template <typename T>
    static T field(const RecordedCall& c, uint32_t vertex, uint32_t offset) {
        T v;
        std::memcpy(&v, c.vertices.data() + vertex * c.a[4] + offset, sizeof v);
        return v;
    }
    int32_t draw(const VertexList& v, const PolygonList& p) {
        ChunkModel m = modelOf(v, p);
        return kvDevDrawChunkModelLists(&m);
    }

    RecordingDevice dev;
    Matrix stack[32];
    // Declared after stack, so it is constructed before SetUp installs that array and destroyed
    // before the array goes away.
    test_support::MatrixStackGuard stackGuard;
};

// Four lit vertices of a unit square at cache entries first..first+3.
VertexList squareVN(uint32_t first = 0, float z = 0) {
    VertexList v;
    // The corners zigzag (0,0), (1,0), (0,1), (1,1), so taking the entries in rising order already
    // gives a strip of two triangles.
    v.chunk(kChunkVertexVN, 0, first, 4,
            vn({{{0, 0, z}, kFacing}, {{1, 0, z}, kFacing}, {{0, 1, z}, kFacing}, {{1, 1, z}, kFacing}}));
    return v.end();
}

TEST_F(KvChunk, HighWaterMarkFollowsTheContinueFlag) {
    // The mark is one past the highest filled entry. With the continue flag it is the larger of
    // both chunks' tops: max(10, 10 + 10) = 20 and max(10, 2 + 4) = 10. Without the flag the first
    // chunk no longer counts, leaving 2 + 4 = 6.
    struct Case {
        uint32_t first, count, flags, want;
    } cases[] = {
        {10, 10, kChunkContinue, 20}, // the edge case: 10 at 0, then 10 more at 10
        {2, 4, kChunkContinue, 10},   // kept: the first chunk's top stays
        {2, 4, 0, 6},                 // reset before the second chunk
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> ten, more;
        // A vertex with a normal takes six words: position x, y, z and then normal x, y, z, each
        // as float bits.
        for (int i = 0; i < 10; ++i) ten.insert(ten.end(), {bits(float(i)), 0, 0, 0, 0, bits(-1.0f)});
        for (uint32_t i = 0; i < c.count; ++i) more.insert(more.end(), {0, 0, 0, 0, 0, bits(-1.0f)});
        VertexList v;
        v.chunk(kChunkVertexVN, 0, 0, 10, ten).chunk(kChunkVertexVN, c.flags, c.first, c.count, more).end();
        EXPECT_EQ(kvWalkVertexChunks(v.words), kChunkDrawn);
        EXPECT_EQ(kvChunkCacheHighWater, c.want) << c.first << "+" << c.count;
    }
}

TEST_F(KvChunk, VertexChunksFillTheCacheInWorldSpace) {
    // A node moved by (5, 0, 0) and scaled by 2 under a view moved by (0, 0, 10).
    kvTranslate(nullptr, 0, 0, 10);
    // Called again so that the moved matrix becomes the view. The node's own transforms must come
    // after it, or they would be taken for part of the view.
    kvDevSetProjection(1.5707964f, 1.0f, 1000.0f);
    kvPushMatrixDup();
    kvTranslate(nullptr, 5, 0, 0);
    // The last transform added acts on the point first: x = 1 is scaled to 2 and then moved to 7.
    // The other order would give (1 + 5) x 2 = 12.
    kvScale(nullptr, 2, 2, 2);
    VertexList v;
    v.chunk(kChunkVertexD8, 0, 3, 1, d8({{{1, 2, 3}, 0x80112233}}))
        .chunk(kChunkVertexVND8, kChunkContinue, 4, 1, [] {
            std::vector<uint32_t> w = vn({{{1, 0, 0}, {0, 1, 0}}});
            w.push_back(0xFF445566);
            return w;
        }())
        .end();
    // The walker is called directly here, so the world matrix has to be brought up to date from
    // the stack by hand before positions are transformed.
    kvDevUpdateWorldMatrices();
    ASSERT_EQ(kvWalkVertexChunks(v.words), kChunkDrawn);
    const ChunkVertexCacheEntry& a = kvChunkVertexCacheArea[3];
    EXPECT_FLOAT_EQ(a.position.x, 7);
    EXPECT_FLOAT_EQ(a.position.y, 4);
    EXPECT_FLOAT_EQ(a.position.z, 6); // the view's move is taken out again
    EXPECT_EQ(a.color, 0x80112233u);
    const ChunkVertexCacheEntry& b = kvChunkVertexCacheArea[4];
    EXPECT_FLOAT_EQ(b.normal.y, 2); // not normalised
    EXPECT_EQ(b.color, 0xFF445566u);
    EXPECT_EQ(kvChunkCacheHighWater, 5u);
    // The last chunk had colours and normals.
    EXPECT_EQ(DeviceFlags & (kvDevFlagChunkColours | kvDevFlagNoNormals), kvDevFlagChunkColours);
}

TEST_F(KvChunk, VertexWeightedOverThreeChunksLandsAtTheWeightedPosition) {
    // Three bones, each drawn with its own matrix under a moved view and a
    // moved weight base; the vertex (entry 7) takes 128, 64 and 63 of 255.
    kvTranslate(nullptr, 0, 0, 20);
    kvDevSetProjection(1.5707964f, 1.0f, 1000.0f);
    kvPushMatrixDup();
    kvTranslate(nullptr, 1, 1, 0);
    // Taken after the move by (1, 1, 0) and before any bone is pushed, so the base is the node
    // that the bones have in common.
    kvDevSetWeightBase(kvMatrixStack.current);
    struct Bone {
        Vec3 move;
        Angle turnZ;
        Vec3 p;
        uint16_t weight;
        // Tells where the chunk stands in the sum: the first, one in between, or the last. The
        // parts arrive in separate draw calls, so the partial sum has to survive from one call to
        // the next.
        uint32_t status;
    } bones[3] = {{{2, 0, 0}, 0, {1, 0, 0}, 128, kChunkWeightFirst},
                  {{0, 3, 0}, 16384, {1, 0, 0}, 64, 1},
                  {{0, 0, 4}, 0, {0, 2, 0}, 63, kChunkWeightLast}};
    Vec3 want{0, 0, 0};
    Vec3 wantN{0, 0, 0};
    for (const Bone& b : bones) {
        // Each bone starts from the base matrix again and is popped at the end of the pass, so the
        // bones are siblings and their moves do not add up.
        kvPushMatrixDup();
        kvTranslate(nullptr, b.move.x, b.move.y, b.move.z);
        kvRotateZ(nullptr, b.turnZ);
        // Where the bone alone puts the vertex, relative to the base node.
        Matrix m;
        kvLoadIdentity(&m);
        // The base's move is included and the view's 20 left out, which is the space the cache
        // holds. For the third bone this puts the point at (1, 3, 4).
        kvTranslate(&m, 1 + b.move.x, 1 + b.move.y, b.move.z);
        kvRotateZ(&m, b.turnZ);
        Vec3 p, n;
        kvTransformPoint(&m, &b.p, &p);
        const Vec3 up{0, 1, 0};
        kvTransformVector(&m, &up, &n);
        const float w = b.weight / 255.0f;
        // The weights add up to 255, so the factors add up to 1. In z only the third bone
        // contributes: 4 x 63 / 255, about 0.988.
        want = {want.x + p.x * w, want.y + p.y * w, want.z + p.z * w};
        // A plain weighted sum with no normalising, so the cached normal is expected to come out
        // shorter than 1 where the bones turn it differently.
        wantN = {wantN.x + n.x * w, wantN.y + n.y * w, wantN.z + n.z * w};

        VertexList v;
        // The target entry 7 travels with the vertex itself; the chunk's own first entry stays 0.
        v.chunk(kChunkVertexWeighted, b.status, 0, 1, weighted({{b.p, {0, 1, 0}, 7, b.weight}})).end();
        ASSERT_EQ(kvDevDrawChunkLists(v.words, {}), kChunkDrawn);
        kvPopMatrix1();
    }
    const ChunkVertexCacheEntry& e = kvChunkVertexCacheArea[7];
    EXPECT_NEAR(e.position.x, want.x, 1e-4f);
    EXPECT_NEAR(e.position.y, want.y, 1e-4f);
    EXPECT_NEAR(e.position.z, want.z, 1e-4f);
    EXPECT_NEAR(e.normal.x, wantN.x, 1e-4f);
    EXPECT_NEAR(e.normal.y, wantN.y, 1e-4f);
    // Weighted vertices bring no colour, so the finished entry is opaque white.
    EXPECT_EQ(e.color, 0xFFFFFFFFu);
    EXPECT_EQ(e.flags, 0u);
    EXPECT_EQ(DeviceFlags & (kvDevFlagChunkColours | kvDevFlagNoNormals), 0u);
}

TEST_F(KvChunk, CachedListIsDrawnByALaterList) {
    PolygonList cached;
    // The header's upper byte names the slot. What follows the header is stored there instead of
    // being drawn.
    cached.header(kChunkCacheList, 3).strips(kChunkStrip, 0, quadStrip(0)).end();
    ASSERT_EQ(draw(squareVN(), cached), kChunkDrawn);
    EXPECT_TRUE(draws().empty()) << "the rest of a caching list waits";

    PolygonList user;
    user.header(kChunkDrawList, 3).end();
    // No vertices are supplied, so the cached strip draws from entries 0 to 3 as the first draw
    // left them.
    VertexList none;
    // Drawn twice to show that using a slot does not empty it.
    for (int pass = 0; pass < 2; ++pass) {
        dev.clearCalls();
        ASSERT_EQ(draw(none, user), kChunkDrawn);
        auto d = draws();
        ASSERT_EQ(d.size(), 1u) << "pass " << pass;
        // a[2] is the primitive count: a strip of four indices makes 4 - 2 = 2 triangles.
        EXPECT_EQ(d[0].a[2], 2u);
    }

    // Emptied with the polygon buffers: the slot is no longer filled.
    kvDevReleasePolyBuffers();
    // Buffers are created again so that the refusal below comes from the empty slot and not from
    // missing buffers.
    kvDevCreatePolyBuffers(nullptr, 64);
    dev.clearCalls();
    EXPECT_EQ(draw(none, user), kChunkRefused);
    EXPECT_TRUE(draws().empty());
}

TEST_F(KvChunk, StripWindingAndDoubleSidedCulling) {
    // A negative strip length means reversed winding, so the culled side flips with the sign. The
    // double-sided flag overrides both.
    struct Case {
        int length;
        uint32_t flags;
        uint32_t cull;
    } cases[] = {
        {4, 0, cull::CW},
        {-4, 0, cull::CCW},
        {-4, kStripDoubleSided >> 8, cull::None},
    };
    for (const Case& c : cases) {
        PolygonList p;
        // The flags argument fills the header's upper byte, which is why the strip constants,
        // defined for the whole 16-bit word, are shifted down by 8 in the cases.
        p.strips(kChunkStrip, c.flags, quadStrip(0, c.length)).end();
        dev.clearCalls();
        ASSERT_EQ(draw(squareVN(), p), kChunkDrawn);
        ASSERT_EQ(draws().size(), 1u);
        EXPECT_EQ(dev.getRenderState(RenderState::CullMode), c.cull) << c.length;
        EXPECT_EQ(DeviceFlags & kvDevFlagDoubleSided, 0u) << "double-sided lasts one chunk";
    }
}

TEST_F(KvChunk, TexturedLitStripsTakeTheirDiffuseFromMaterialWordOrMaterial) {
    // A lit (class 1) strip: type 65 writes the material diffuse word into
    // its vertices and reads the diffuse from them; type 66 has no colour.
    struct Case {
        uint32_t type;
        uint32_t fvf;
        uint32_t source;
        float u1;
    } cases[] = {
        {kChunkStripUv255, 0x152, mcs::Color1, 1.0f},
        {kChunkStripUv1024, 0x112, mcs::Material, 255.0f / 1024.0f},
    };
    for (const Case& c : cases) {
        PolygonList p;
        p.material(17, 0, {0x80A0B0C0}).strips(c.type, 0, quadStrip(0)).end();
        dev.clearCalls();
        // The square is placed at z = 2 so that the depth read back below can be told from a
        // zeroed vertex.
        ASSERT_EQ(draw(squareVN(0, 2), p), kChunkDrawn);
        auto d = draws();
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].a[3], c.fvf);
        EXPECT_EQ(dev.getRenderState(RenderState::DiffuseMaterialSource), c.source);
        EXPECT_EQ(dev.getRenderState(RenderState::Lighting), 1u);
        // Position and normal take 12 bytes each. The diffuse, when present, sits at 24 and pushes
        // the coordinates on to 28.
        const uint32_t uvAt = c.fvf == 0x152 ? 28 : 24;
        EXPECT_FLOAT_EQ(field<float>(d[0], 1, uvAt), c.u1);
        EXPECT_FLOAT_EQ(field<float>(d[0], 3, 8), 2.0f); // z of the cached position
        if (c.fvf == 0x152) {
            EXPECT_EQ(field<uint32_t>(d[0], 2, 24), 0x80A0B0C0u);
        }
        // Material channels are 0-255 floats.
        EXPECT_FLOAT_EQ(dev.getMaterial().diffuse.r, 160.0f);
        // The word is ARGB, so 0x80A0B0C0 gives alpha 0x80 = 128 and red 0xA0 = 160.
        EXPECT_FLOAT_EQ(dev.getMaterial().diffuse.a, 128.0f);
    }
}

TEST_F(KvChunk, UnlitColouredAndUserWordStrips) {
    // Coloured vertices without normals (type 35), a plain strip with two
    // user words per vertex from the third on: unlit, vertex colours.
    VertexList v;
    v.chunk(kChunkVertexD8, 0, 0, 4,
            d8({{{0, 0, 0}, 0xFF0000FF}, {{1, 0, 0}, 0xFF00FF00}, {{0, 1, 0}, 0xFFFF0000}, {{1, 1, 0}, 0xFFFFFFFF}}))
        .end();
    PolygonList p;
    // The strip reader has to step over the two extra words after each index that carries them, or
    // it would take them for further indices.
    p.strips(kChunkStrip, 0, quadStrip(0), 2).end();
    ASSERT_EQ(draw(v, p), kChunkDrawn);
    auto d = draws();
    ASSERT_EQ(d.size(), 1u);
    // Position and diffuse only, so the colour follows directly at byte 12.
    EXPECT_EQ(d[0].a[3], 0x042u);
    EXPECT_EQ(dev.getRenderState(RenderState::Lighting), 0u);
    EXPECT_EQ(field<uint32_t>(d[0], 3, 12), 0xFFFFFFFFu);
    EXPECT_EQ(field<uint32_t>(d[0], 2, 12), 0xFFFF0000u);
}

TEST_F(KvChunk, ConstantColourForcesAlphaAndReplacesTheMaterial) {
    // The components stand in the order alpha, red, green, blue, as the expected values below
    // show.
    ColorF half{0.5f, 1.0f, 0.25f, 0.0f};
    kvSetMaterialColor(&half);
    kvSetDrawControl(kDrawControlConstReplace);
    PolygonList p;
    p.material(17, 0, {0xFFFFFFFF}).strips(kChunkStrip, 0, quadStrip(0)).end();
    ASSERT_EQ(draw(squareVN(), p), kChunkDrawn);
    // The strip itself does not ask for alpha; blending is on because of the constant colour.
    EXPECT_EQ(dev.getRenderState(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(dev.getRenderState(RenderState::AlphaRef), 16u);
    EXPECT_FLOAT_EQ(dev.getMaterial().diffuse.a, 0.5f);
    EXPECT_FLOAT_EQ(dev.getMaterial().diffuse.g, 0.25f);
    // The fill pass wrote the constant colour into the cache.
    EXPECT_EQ(kvChunkVertexCacheArea[0].color, 0x7FFF3F00u);
}

TEST_F(KvChunk, AddedConstantColourIsClampedAndAddedOnce) {
    ColorF add{0.0f, 0.5f, -1.0f, 0.0f};
    kvSetMaterialColor(&add);
    kvSetDrawControl(kDrawControlConstAdd);
    VertexList v;
    v.chunk(kChunkVertexD8, 0, 0, 1, d8({{{0, 0, 0}, 0x80C08040}})).end();
    ASSERT_EQ(kvDevDrawChunkLists(v.words, {}), kChunkDrawn);
    // Red is 192 + 127 = 319, held at 255; green is 128 - 255, held at 0. Alpha and blue have 0
    // added and stay 80 and 40.
    EXPECT_EQ(kvChunkVertexCacheArea[0].color, 0x80FF0040u);
    kvAddCacheConstantColor();
    EXPECT_EQ(kvChunkVertexCacheArea[0].color, 0x80FF0040u) << "bit 3 keeps a second pass off";
    EXPECT_TRUE(DeviceFlags & kvDevFlagConstColourWritten);
}

TEST_F(KvChunk, EnvironmentStripsUseCameraNormalsOrTheCpuFallback) {
    // Normals (1, 0, 0) and (0, -1, 0): fallback coordinates (1, 0.5) and (0.5, 0).
    VertexList v;
    v.chunk(kChunkVertexVN, 0, 0, 4,
            vn({{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {1, 0, 0}}, {{1, 1, 0}, {1, 0, 0}}}))
        .end();
    PolygonList p;
    // The strip carries texture coordinates of its own, but the environment flag makes both
    // drawers leave them out.
    p.strips(kChunkStripUv255, kStripEnvironment >> 8, quadStrip(0)).end();

    ASSERT_EQ(draw(v, p), kChunkDrawn);
    auto d = draws();
    ASSERT_EQ(d.size(), 1u);
    // Position and normal with no coordinate set: the device generates the coordinates from the
    // normal.
    EXPECT_EQ(d[0].a[3], 0x012u);
    bool cameraNormals = false;
    // The recorded calls are searched because the state is already back to 0 once the draw
    // returns, so reading it afterwards could not show that it was set.
    for (const RecordedCall& c : dev.callsOf(CallKind::SetTextureStageState))
        cameraNormals |= c.a[1] == uint32_t(TextureStageState::TexCoordIndex) && c.a[2] == tci::CameraSpaceNormal;
    EXPECT_TRUE(cameraNormals);
    EXPECT_EQ(dev.getTextureStageState(0, TextureStageState::TexCoordIndex), 0u) << "switched off after the draw";

    kvDevSelectEnvDrawers(false);
    dev.clearCalls();
    ASSERT_EQ(draw(v, p), kChunkDrawn);
    d = draws();
    ASSERT_EQ(d.size(), 1u);
    // The fallback sends position and one coordinate set without a normal, so u is at byte 12 and
    // v at 16.
    EXPECT_EQ(d[0].a[3], 0x102u);
    // The coordinates follow 0.5 + 0.5 x the normal's x and y. The view is identity, so (1, 0, 0)
    // gives (1, 0.5) and (0, -1, 0) gives (0.5, 0).
    EXPECT_FLOAT_EQ(field<float>(d[0], 0, 12), 1.0f);
    EXPECT_FLOAT_EQ(field<float>(d[0], 0, 16), 0.5f);
    EXPECT_FLOAT_EQ(field<float>(d[0], 1, 12), 0.5f);
    EXPECT_FLOAT_EQ(field<float>(d[0], 1, 16), 0.0f);
}

TEST_F(KvChunk, BlendAndAttributeMasks) {
    // Blend chunk: source 4 (SRCALPHA), destination 1 (ONE); the masks turn
    // use-alpha on only while draw-control bit 0x800 is set.
    PolygonList p;
    // The source factor sits three bits up and the destination in the low bits: 4 x 8 + 1 = 33 in
    // the header's upper byte.
    p.header(kChunkBlend, 4 << 3 | 1).strips(kChunkStrip, 0, quadStrip(0)).end();
    kvSetAttrMasks(0xFFFFFFFF, kStripUseAlpha);
    for (uint32_t control : {0u, 0x800u}) {
        kvSetDrawControl(control);
        dev.clearCalls();
        ASSERT_EQ(draw(squareVN(), p), kChunkDrawn);
        // The factors reach the device for both control values; the control bit decides just
        // whether blending is enabled.
        EXPECT_EQ(dev.getRenderState(RenderState::SrcBlend), blend::SrcAlpha);
        EXPECT_EQ(dev.getRenderState(RenderState::DestBlend), blend::One);
        EXPECT_EQ(dev.getRenderState(RenderState::AlphaBlendEnable), control ? 1u : 0u);
    }
}

// ---- Malformed data --------------------------------------------------------

TEST_F(KvChunk, MalformedVertexListsAreRefused) {
    // In the hand-written lists below, a header holds the type in its low byte, flags in the next
    // and the size in words in the high half; the following word has the vertex count in its high
    // half. So "more vertices than words" claims 5 vertices, 30 words, in a chunk of 2, and 0xFFFF
    // is a size of -1 when read as signed.
    const std::vector<uint32_t> one = vn({{{0, 0, 0}, kFacing}});
    auto list = [](std::vector<uint32_t> w) { return w; };
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
    } cases[] = {
        {"unknown type", list({20 | 1u << 16, 0, kChunkEnd})},
        {"end with flags", list({kChunkEnd | 0x100})},
        {"no end", VertexList{}.chunk(kChunkVertexVN, 0, 0, 1, one).words},
        {"size past the list", list({kChunkVertexVN | 40u << 16, 1u << 16, kChunkEnd})},
        {"negative size", list({kChunkVertexVN | 0xFFFFu << 16, kChunkEnd})},
        {"more vertices than words", list({kChunkVertexVN | 2u << 16, 5u << 16, 0, kChunkEnd})},
        {"past the cache", VertexList{}.chunk(kChunkVertexVN, 0, kvChunkVertexCacheSize, 1, one).end().words},
        {"weight target past the cache",
         VertexList{}.chunk(kChunkVertexWeighted, 0, 0, 1, weighted({{{0, 0, 0}, kFacing, 0xFFFF, 255}})).end().words},
        {"empty", {}},
    };
    // A valid strip goes with each bad vertex list, so a draw would show up if the polygon side
    // were still run after the refusal.
    PolygonList p;
    p.strips(kChunkStrip, 0, quadStrip(0)).end();
    for (const Case& c : cases) {
        dev.clearCalls();
        static const uint32_t kNoWords = 0;
        std::vector<uint32_t> words = c.words; // exact length: over-reads are caught
        // data() of an empty vector may be null. A real address with length 0 makes sure that the
        // list is judged by its length.
        const uint32_t* data = words.empty() ? &kNoWords : words.data();
        EXPECT_EQ(kvDevDrawChunkLists({data, words.size()}, p.words), kChunkRefused) << c.what;
        EXPECT_TRUE(draws().empty()) << c.what;
    }
}

TEST_F(KvChunk, MalformedPolygonListsAreRefused) {
    // Polygon lists are made of 16-bit words, and 0x00FF ends them. A strip chunk has a header, a
    // size, the strip count and then a length and indices for each strip. In "more strips than the
    // chunk holds", 5 words announce 2 strips, but the first uses up the rest with its length 3
    // and indices 0, 1, 2.
    auto list = [](std::vector<uint16_t> w) { return w; };
    struct Case {
        const char* what;
        std::vector<uint16_t> words;
    } cases[] = {
        {"no end", PolygonList{}.strips(kChunkStrip, 0, quadStrip(0)).words},
        {"invalid type 40", list({40, 0x00FF})},
        {"material type 16", list({16, 0, 0x00FF})},
        {"material shorter than its colours", list({23, 2, 0, 0, 0x00FF})},
        {"texture cut short", list({kChunkTexture})},
        {"unfilled slot", list({kChunkDrawList | 9 << 8, 0x00FF})},
        {"slot past the cache", list({kChunkCacheList | 200 << 8, 0x00FF})},
        {"cache index past the cache",
         PolygonList{}.strips(kChunkStrip, 0, {{3, {{0}, {1}, {uint16_t(kvChunkVertexCacheSize)}}}}).end().words},
        {"strip longer than its chunk", list({kChunkStrip, 3, 1, 4, 0, 1, 0x00FF})},
        {"more strips than the chunk holds", list({kChunkStrip, 5, 2, 3, 0, 1, 2, 0x00FF})},
        {"size word past the list", list({70, 100, 0x00FF})},
        {"strip chunk without strip word", list({kChunkStrip, 0, 0x00FF})},
    };
    for (const Case& c : cases) {
        dev.clearCalls();
        std::vector<uint16_t> words = c.words;
        // The vertices are valid and refilled for each case, so the refusal can come from the
        // polygon list alone.
        EXPECT_EQ(draw(squareVN(), PolygonList{words}), kChunkRefused) << c.what;
        EXPECT_TRUE(draws().empty()) << c.what;
    }
    // Skipped types with a size draw nothing but are fine.
    EXPECT_EQ(draw(squareVN(), PolygonList{list({70, 1, 0, kChunkBlend, 0x00FF})}), kChunkDrawn);
}

TEST_F(KvChunk, ListThatDrawsItselfStops) {
    // Slot 1 comes to hold a list that draws slot 1 again.
    PolygonList first;
    // Fills slot 1 with an empty list first, so that the slot counts as filled when the next list
    // refers to it.
    first.header(kChunkCacheList, 1).end();
    ASSERT_EQ(draw(VertexList{}, first), kChunkDrawn);
    PolygonList p;
    // The stored part is "draw slot 1" followed by a strip. Drawing it must break off the inner
    // reference instead of recursing without end.
    p.header(kChunkCacheList, 1).header(kChunkDrawList, 1).strips(kChunkStrip, 0, quadStrip(0)).end();
    ASSERT_EQ(draw(squareVN(), p), kChunkDrawn);
    PolygonList user;
    user.header(kChunkDrawList, 1).end();
    EXPECT_EQ(draw(VertexList{}, user), kChunkDrawn);
    // The strip still reaches the device, so stopping the loop does not throw away the rest of the
    // list.
    EXPECT_FALSE(draws().empty());
}

// ---- Tree walkers ----------------------------------------------------------

TEST_F(KvChunk, VertexColouredWalkersDrawEachNodesChunkModel) {
    VertexList v = squareVN();
    PolygonList p;
    p.strips(kChunkStrip, 0, quadStrip(0)).end();
    ChunkModel model = modelOf(v, p);
    ObjectNode child{0, &model, {0, 10, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    // Hangs below the root and has the drawn node as its sibling. Its flag suppresses its own
    // model, yet the walk must go on past it, giving two draws from three nodes.
    ObjectNode hidden{kNodeNoDraw, &model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, &child};
    ObjectNode root{0, &model, {5, 0, 0}, {0, 0, 0}, {1, 1, 1}, &hidden, nullptr};

    // The walker pushes a matrix for nodes on its way down, so the level afterwards shows whether
    // each push was popped.
    const int32_t level = kvMatrixStack.level;
    kvDrawModelVertexColored(&root);
    auto d = draws();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_FLOAT_EQ(field<float>(d[0], 0, 0), 5.0f);
    EXPECT_FLOAT_EQ(field<float>(d[1], 0, 0), 5.0f);
    // The child's 10 in y combines with the root's 5 in x, as positions build up from parent to
    // child.
    EXPECT_FLOAT_EQ(field<float>(d[1], 0, 4), 10.0f);
    EXPECT_EQ(dev.getRenderState(RenderState::AmbientMaterialSource), mcs::Color1);
    EXPECT_EQ(kvMatrixStack.level, level);

    // Posed by a one-key motion that puts the root at (0, 0, 7).
    MotionKeyVector position[1] = {{0, 0, 0, 7}};
    MotionKeyEntry records[2];
    // Records come in pairs for a node with one kind of key: the first points to the keys, the
    // second gives their number. The key itself is the frame followed by x, y, z.
    records[0].list = position;
    records[1].count = 1;
    Motion motion{records, 1, kKeyPosition, 1};
    // The motion has records for one node, so the others are detached; the walk would otherwise
    // look for keys for them too.
    root.sibling = nullptr;
    root.child = nullptr;
    dev.clearCalls();
    kvDrawMotionVertexColored(&root, &motion, 0.0f);
    d = draws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_FLOAT_EQ(field<float>(d[0], 0, 8), 7.0f);
}

} // namespace
