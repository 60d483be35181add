/*
 * Feeds small hand-built chunk models to the drawing code and checks what reaches the graphics
 * device. The fixture installs a recording device, a matrix stack, a one-texture list and neutral
 * chunk settings. quadOf and texturedQuad write the vertex and polygon words, and modelOf joins
 * them into a model. A drawing test then empties the call log, draws, and reads formats, colours,
 * cull modes and world matrices back from the log. Chunk settings are globals that outlive a draw,
 * so tests that change them also put them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "host/gfx/recording_device.h"
#include "platform/kv/chunk_direct.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv_chunk_fixtures.h"
#include "support/matrix_stack_guard.h"

using namespace host::gfx;
using namespace chunkfix;

namespace {

// Shared by all four corners of a VN quad, so a colour that depends on the normal still comes out
// equal at each vertex.
const Vec3 kFacing{0, 0, -1};

class KvChunkDirect : public ::testing::Test {
protected:
    // The device goes in first because the steps after it create buffers and set state on it.
    void SetUp() override {
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 64);
        kvInitMatrixStack(stack, 32, 0);
        kvLoadIdentity(nullptr);
        kvDevSetProjection(1.5707964f, 1.0f, 1000.0f);
        kvInitTextureManager(textures, 4);
        // Texture 0 of the list: a managed texture of the recording device.
        tex = dev.createTexture(2, 2, 1, 0, Format::A8R8G8B8, pool::Managed);
        textures[0].globalIndex = 1;
        textures[0].referenceCount = 1;
        textures[0].width = textures[0].height = 2;
        textures[0].pixelClass = kPixelClassArgb8888;
        textures[0].deviceTexture = tex;
        // With this list current, texture number 0 in a polygon list leads through entry to
        // textures[0] and so to tex.
        kvSetTexlist(&list);
        // From here to the vertex layout, global chunk state goes back to a known start, so no
        // test depends on the one that ran before it.
        kvUnbindTexture();
        kvClearChunkSurfaceOverride();
        kvSetChunkSurfaceColor(0xFFFFFFFF);
        kvSetChunkAlphaOffset(0.0f);
        kvChunkLayout = ChunkVertexLayout{0, 0, -1, -1};
        // Setup makes device calls of its own; they are dropped here so that the log holds just
        // what the test causes.
        dev.clearCalls();
    }
    // The reverse of SetUp: the texture is taken out of use before it is released, and the device
    // pointer is cleared last because dev dies with the fixture.
    void TearDown() override {
        kvSetTexlist(nullptr);
        kvUnbindTexture();
        tex->release();
        kvInitTextureManager(nullptr, 0);
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
        kvSetChunkAlphaOffset(0.0f);
    }

    std::vector<RecordedCall> draws() const { return dev.callsOf(CallKind::DrawPrimitiveUP); }
    // In a recorded draw a[2] is the vertex stride in bytes and a[3] the vertex format. The colour
    // follows the 12-byte position, and another 12 bytes when there is a normal. Format 0x152 has
    // a stride of 12 + 12 + 4 + 8 = 36, so the colour of vertex 2 is at 2 * 36 + 24 = 96.
    static uint32_t colourOf(const RecordedCall& c, uint32_t vertex) {
        const uint32_t at = (c.a[3] & fvf::Normal) ? 24 : 12;
        uint32_t v;
        std::memcpy(&v, c.vertices.data() + vertex * c.a[2] + at, 4);
        return v;
    }
    static float floatAt(const RecordedCall& c, uint32_t vertex, uint32_t offset) {
        float v;
        std::memcpy(&v, c.vertices.data() + vertex * c.a[2] + offset, 4);
        return v;
    }
    // True if the log shows tex set on stage 0 at any time, even when it was unbound again after
    // the draw.
    bool textureSelected() const {
        for (const RecordedCall& c : dev.callsOf(CallKind::SetTexture))
            if (c.a[0] == 0 && c.object == tex) return true;
        return false;
    }
    // The cull mode set before each draw.
    std::vector<uint32_t> cullModes() const {
        // Replays the log in order, carrying the last cull mode forward to each draw. A draw with
        // no cull mode set since the log was cleared yields 0.
        std::vector<uint32_t> out;
        uint32_t cull = 0;
        for (const RecordedCall& c : dev.calls()) {
            if (c.kind == CallKind::SetRenderState && c.a[0] == uint32_t(RenderState::CullMode)) cull = c.a[1];
            if (c.kind == CallKind::DrawPrimitiveUP) out.push_back(cull);
        }
        return out;
    }

    RecordingDevice dev;
    // The length must match the 32 given to kvInitMatrixStack, as textures must match the 4 given
    // to kvInitTextureManager.
    Matrix stack[32];
    test_support::MatrixStackGuard stackGuard;
    ManagedTexture textures[4];
    Texture* tex = nullptr;
    TexListEntry entry{"t", 0, &textures[0]};
    TexList list{&entry, 1};
};

// The corners run (0,0), (1,0), (0,1), (1,1), so one strip over entries 0 to 3 covers the unit
// square. Each layout has its own words per vertex: 6 for VN, 4 for D8 and 3 for positions only.
VertexList quadOf(uint32_t type) {
    VertexList v;
    switch (type) {
    case kChunkVertexVN:
        v.chunk(type, 0, 0, 4, vn({{{0, 0, 0}, kFacing}, {{1, 0, 0}, kFacing}, {{0, 1, 0}, kFacing}, {{1, 1, 0}, kFacing}}));
        break;
    case kChunkVertexD8:
        v.chunk(type, 0, 0, 4, d8({{{0, 0, 0}, 0xFF010203}, {{1, 0, 0}, 0xFF010203}, {{0, 1, 0}, 0xFF010203}, {{1, 1, 0}, 0xFF010203}}));
        break;
    default: { // 34: positions only
        std::vector<uint32_t> w;
        for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 1, 0}}) point(w, p);
        v.chunk(type, 0, 0, 4, w);
    }
    }
    return v.end();
}

// Texture 0, a white material, and one textured quad strip.
PolygonList texturedQuad(uint32_t stripType = kChunkStripUv255, uint32_t stripFlags = 0,
                         uint32_t diffuse = 0xFFFFFFFF) {
    // The state chunks come before the strip they apply to. The diffuse colour is stored as two
    // 16-bit words, low half first: 0xFF102030 becomes 0x2030, 0xFF10.
    PolygonList p;
    p.texture(0).material(17, 0, {diffuse}).strips(stripType, stripFlags, quadStrip(0)).end();
    return p;
}

TEST_F(KvChunkDirect, Preset5DrawsThePlainColourWithoutTextureOrMaterial) {
    VertexList v = quadOf(kChunkVertexVN);
    // The material colour differs from the one expected below, so a draw that still used the
    // material would show.
    PolygonList p = texturedQuad(kChunkStripUv255, 0, 0xFF102030);
    // The model only points into the word vectors of v and p, so both must outlive it and stay
    // unchanged.
    ChunkModel m = modelOf(v, p);
    kvDrawChunkModelSurface(&m, 5);
    auto d = draws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].a[3], 0x052u) << "position, normal, colour: no coordinates";
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(colourOf(d[0], i), 0xFFFF78E6u);
    EXPECT_FALSE(textureSelected());
    bool colourOff = false;
    // Searches the whole log, because the device's current state would show only the last value
    // set.
    for (const RecordedCall& c : dev.callsOf(CallKind::SetTextureStageState))
        colourOff |= c.a[0] == 0 && c.a[1] == uint32_t(TextureStageState::ColorOp) && c.a[2] == top::Disable;
    EXPECT_TRUE(colourOff);
    EXPECT_EQ(kvChunkSurface.enabled, 0u) << "switched off after the draw";
    EXPECT_EQ(kvChunkSurface.mode, 0u);
}

TEST_F(KvChunkDirect, Preset18ModulatesTheFirstTextureByTheColour) {
    VertexList v = quadOf(kChunkVertexVN);
    PolygonList p = texturedQuad(kChunkStripUv255, 0, 0xFF102030);
    ChunkModel m = modelOf(v, p);
    kvDrawChunkModelSurface(&m, 18);
    auto d = draws();
    ASSERT_EQ(d.size(), 1u);
    // 0x152 is 0x052 plus one set of texture coordinates, which puts u at byte 12 + 12 + 4 = 28.
    EXPECT_EQ(d[0].a[3], 0x152u);
    EXPECT_EQ(colourOf(d[0], 0), 0xFFFF78E6u);
    // Vertex 1 of quadStrip has u = 255, and this strip type counts in 256ths.
    EXPECT_FLOAT_EQ(floatAt(d[0], 1, 28), 255.0f / 256.0f);
    EXPECT_TRUE(textureSelected());
    EXPECT_EQ(dev.getTextureStageState(0, TextureStageState::ColorOp), top::Modulate);
}

// The offset is added to the material's alpha as a fraction of 255 and the result is held to
// 0..255: 0.25 gives 318.75, so 255, and -2 gives -255, so 0. The rows that end below 255 draw the
// quad twice, once for each cull mode; the opaque row draws it once.
TEST_F(KvChunkDirect, AlphaOffsetFadesTheMaterialAndDrawsBackFacesFirst) {
    struct Case {
        float offset;
        uint32_t alpha;
        std::vector<uint32_t> culls;
    } cases[] = {
        {-0.5f, 127, {cull::CCW, cull::CW}}, // 255 - 127.5, truncated; back faces first
        {0.25f, 255, {cull::CW}},
        {-2.0f, 0, {cull::CCW, cull::CW}},
    };
    VertexList v = quadOf(kChunkVertexVN);
    PolygonList p = texturedQuad(kChunkStripUv255, 0, 0xFF102030);
    ChunkModel m = modelOf(v, p);
    for (const Case& c : cases) {
        kvSetChunkAlphaOffset(c.offset);
        dev.clearCalls();
        EXPECT_EQ(kvDrawChunkModel(&m), 1);
        auto d = draws();
        ASSERT_FALSE(d.empty());
        // Only the alpha byte changes: for -0.5 the expected word is 0x7F102030.
        EXPECT_EQ(colourOf(d[0], 0), c.alpha << 24 | 0x102030) << c.offset;
        EXPECT_EQ(cullModes(), c.culls) << c.offset;
    }
}

TEST_F(KvChunkDirect, StripsTheVertexTypeCannotDrawAreSkipped) {
    struct Case {
        const char* what;
        uint32_t vertexType;
        uint32_t stripType;
        // PolygonList::header shifts the flags left by 8, so the table shifts kStripEnvironment
        // right by 8 to land on the same bit of the header word.
        uint32_t stripFlags;
        uint32_t surfaceMode;
        size_t draws;
        uint32_t fvf;
    } cases[] = {
        {"type 34, plain strip", kChunkVertexP, kChunkStrip, 0, 0, 0, 0},
        {"type 34, textured strip", kChunkVertexP, kChunkStripUv255, 0, 0, 0, 0},
        {"type 34, environment strip: zero normals", kChunkVertexP, kChunkStrip, kStripEnvironment >> 8, 0, 1, 0x052},
        {"environment bit on a textured strip", kChunkVertexVN, kChunkStripUv255, kStripEnvironment >> 8, 0, 0, 0},
        {"shine without normal mapping", kChunkVertexVN, kChunkStripUv1024, 0, 2, 0, 0},
        {"type 35 textured: vertex colours", kChunkVertexD8, kChunkStripUv1024, 0, 0, 1, 0x142},
    };
    for (const Case& c : cases) {
        VertexList v = quadOf(c.vertexType);
        PolygonList p = texturedQuad(c.stripType, c.stripFlags);
        ChunkModel m = modelOf(v, p);
        if (c.surfaceMode) {
            kvEnableChunkSurface();
            kvSetChunkSurfaceMode(c.surfaceMode);
        }
        dev.clearCalls();
        kvDrawChunkModel(&m);
        // Cleared before the assertions, since a failing ASSERT leaves the test at once and the
        // next row must start without an override.
        kvClearChunkSurfaceOverride();
        auto d = draws();
        ASSERT_EQ(d.size(), c.draws) << c.what;
        if (d.empty()) continue;
        EXPECT_EQ(d[0].a[3], c.fvf) << c.what;
        // Bytes 12 and 20 are x and z of the normal, which this vertex type does not supply.
        if (c.vertexType == kChunkVertexP) {
            EXPECT_EQ(floatAt(d[0], 2, 12), 0.0f);
            EXPECT_EQ(floatAt(d[0], 2, 20), 0.0f);
        }
        // Format 0x142 has no normal, so the colour sits at byte 12. It is the vertex's own
        // colour, not the white of the material.
        if (c.vertexType == kChunkVertexD8) {
            EXPECT_EQ(colourOf(d[0], 0), 0xFF010203u) << c.what;
        }
    }
}

TEST_F(KvChunkDirect, ModelIsDrawnWithItsWorldMatrixAndTheWorldIsResetAfter) {
    VertexList v = quadOf(kChunkVertexVN);
    PolygonList p = texturedQuad();
    ChunkModel m = modelOf(v, p);
    kvPushMatrixDup();
    kvTranslate(nullptr, 3, 0, 0);
    EXPECT_EQ(kvDrawChunkModel(&m), 1);
    kvPopMatrix1();
    // The translation must be looked for in the log, because the world matrix is identity again by
    // the time the draw returns.
    bool moved = false;
    for (const RecordedCall& c : dev.callsOf(CallKind::SetTransform))
        moved |= c.a[0] == uint32_t(TransformType::World) && c.matrix.m[12] == 3.0f;
    EXPECT_TRUE(moved);
    EXPECT_TRUE(dev.getTransform(TransformType::World) == Mat4::identity());
    auto d = draws();
    ASSERT_EQ(d.size(), 1u);
    // Vertex 3 keeps x = 1; it would be 4 if the translation had been worked into the vertices.
    EXPECT_FLOAT_EQ(floatAt(d[0], 3, 0), 1.0f) << "vertices go out in model space";
}

TEST_F(KvChunkDirect, MalformedModelsAreRefused) {
    VertexList v = quadOf(kChunkVertexVN);
    // Takes raw words, because the builder's own methods always write sizes that match their data.
    auto listOf = [](std::vector<uint16_t> w) { return PolygonList{w}; };
    // Each list breaks one bound: index 4 with entries 0 to 3 loaded, a list that stops without
    // its end word, a strip chunk claiming 9 words with 1 left, and a material claiming 2 with 1
    // left. The word counts modelOf stores are what such reads can be checked against.
    struct Case {
        const char* what;
        PolygonList p;
    } cases[] = {
        {"index past the vertex chunk", PolygonList{}.strips(kChunkStrip, 0, {{3, {{0}, {1}, {4}}}}).end()},
        {"no end", PolygonList{}.texture(0)},
        {"size past the list", listOf({kChunkStrip, 9, 1})},
        {"material past the list", listOf({17, 2, 0})},
    };
    for (const Case& c : cases) {
        ChunkModel m = modelOf(v, c.p);
        dev.clearCalls();
        EXPECT_EQ(kvDrawChunkModel(&m), kChunkRefused) << c.what;
        // A refusal must come before the first draw, so that no part of a bad model appears.
        EXPECT_TRUE(draws().empty()) << c.what;
    }
    // A model without lists counts as empty rather than malformed, so the result is 0 and not
    // kChunkRefused.
    ChunkModel none{};
    EXPECT_EQ(kvDrawChunkModel(&none), 0);
    EXPECT_EQ(kvDrawChunkModel(nullptr), 0);
}

TEST_F(KvChunkDirect, SurfaceOverrideFromExplicitValues) {
    // Nothing is drawn here; the model serves only to supply its texture number, 7, which the
    // override takes over unless a surface or the plain flag decides otherwise.
    PolygonList p;
    p.texture(7).end();
    VertexList v = quadOf(kChunkVertexVN);
    ChunkModel m = modelOf(v, p);
    struct Case {
        int32_t surface, colour, shine, plain;
        uint32_t enabled, mode, texture, color;
    } cases[] = {
        {0, 0, 1, 0, 1, 6, 7, 0xFFFFFFFF},
        {3, 0, 0, 0, 1, 12, 20, 0xFFFFFFFF},
        {0, 5, 0, 1, 1, 9, 0, 0xFFFF78E6},
        {0, 5, 0, 0, 1, 8, 7, 0xFFFF78E6},
        {0, 0, 0, 0, 0, 0, 7, 0x12345678},
    };
    for (const Case& c : cases) {
        // The override is global, so each row starts from a disabled one instead of the previous
        // row's result.
        kvChunkSurface = ChunkSurface{0, 0, 0, 0, 0x12345678};
        kvSetChunkSurfaceOverride(c.surface, c.colour, c.shine, c.plain, &m);
        EXPECT_EQ(kvChunkSurface.enabled, c.enabled) << c.surface << c.colour << c.shine << c.plain;
        EXPECT_EQ(kvChunkSurface.mode, c.mode) << c.surface << c.colour << c.shine << c.plain;
        EXPECT_EQ(kvChunkSurface.surfaceTexture, c.texture) << c.surface << c.colour << c.shine << c.plain;
        if (c.colour || c.surface) {
            EXPECT_EQ(kvChunkSurface.color, c.color);
        }
    }
    kvChunkSurface = ChunkSurface{0, 0, 0, 0, 0xFFFFFFFF};
}

TEST_F(KvChunkDirect, PresetsSetTheirModes) {
    PolygonList p;
    p.material(17, 0, {0xFFFFFFFF}).texture(9).end();
    VertexList v = quadOf(kChunkVertexVN);
    ChunkModel m = modelOf(v, p);
    // Forty entries keep the largest texture number in the table, 32, inside the list.
    TexListEntry bodyEntries[40] = {};
    TexList body{bodyEntries, 40};
    kvSetChunkBodyTexList(&body);
    struct Case {
        int32_t preset;
        uint32_t mode, color, texture;
        bool bodyList;
    } cases[] = {
        {13, 9, 0xFF373737, 0, false}, {14, 8, 0xFFFFFF00, 9, false}, {27, 6, 0xFFFFFFFF, 9, true},
        {28, 15, 0xFFFFFF00, 9, true}, {53, 14, 0xFF373737, 9, true}, {68, 4, 0xFFFFFFFF, 32, true},
    };
    for (const Case& c : cases) {
        // Some presets switch the current list to body, so it is set back before each row.
        kvSetTexlist(&list);
        kvChunkSurface = ChunkSurface{0, 0, 0, 0, 0xFFFFFFFF};
        kvSelectChunkSurface(&m, c.preset);
        EXPECT_EQ(kvChunkSurface.enabled, 1u) << c.preset;
        EXPECT_EQ(kvChunkSurface.mode, c.mode) << c.preset;
        EXPECT_EQ(kvChunkSurface.color, c.color) << c.preset;
        EXPECT_EQ(kvChunkSurface.surfaceTexture, c.texture) << c.preset;
        EXPECT_EQ(kvGetCurrentTexlist() == &body, c.bodyList) << c.preset;
    }
    // The last row left the override enabled, so preset 69 must leave it that way, while preset 0
    // turns it off.
    kvSelectChunkSurface(&m, 69);
    EXPECT_EQ(kvChunkSurface.enabled, 1u) << "out of range changes nothing";
    kvSelectChunkSurface(&m, 0);
    EXPECT_EQ(kvChunkSurface.enabled, 0u);
    // body is a local, so the global pointer to it must be gone before the test returns.
    kvSetChunkBodyTexList(nullptr);
    kvSetTexlist(&list);
}

TEST_F(KvChunkDirect, WalkerSkipsChildrenOfADrawnUntransformedNode) {
    VertexList v = quadOf(kChunkVertexVN);
    PolygonList p = texturedQuad();
    ChunkModel m = modelOf(v, p);
    struct Case {
        uint32_t flags;
        bool model;
        size_t draws;
    } cases[] = {
        {kNodeNoTransform | kNodeSkipChildrenWhenDrawn, true, 1},
        {kNodeNoTransform | kNodeSkipChildrenWhenDrawn, false, 1},            // not drawn: children walked
        {kNodeNoTransform | kNodeSkipChildrenWhenDrawn | kNodeNoDraw, true, 0}, // hidden: skipped too
        {kNodeNoTransform, true, 2},
        {kNodeSkipChildrenWhenDrawn, true, 2}, // has a transform: bit ignored
    };
    // The count adds the root's draw and the child's. Rows one and two both give 1 for opposite
    // reasons: first the root draws and the child is skipped, then the root has no model and the
    // child draws.
    for (const Case& c : cases) {
        ObjectNode child{kNodeNoTransform, &m, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
        ObjectNode root{c.flags, c.model ? &m : nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &child, nullptr};
        dev.clearCalls();
        kvDrawChunkObject(&root);
        EXPECT_EQ(draws().size(), c.draws) << std::hex << c.flags << " model " << c.model;
    }
    // Bit 10 keeps the rotation off.
    ObjectNode turned{kNodeNoRotation2, &m, {0, 0, 0}, {0, 0, 16384}, {1, 1, 1}, nullptr, nullptr};
    dev.clearCalls();
    kvDrawChunkObject(&turned);
    // Reads the log at the time of the call, so it is called again after each clear and draw.
    auto worldsSet = [&] {
        std::vector<Mat4> out;
        for (const RecordedCall& c : dev.callsOf(CallKind::SetTransform))
            if (c.a[0] == uint32_t(TransformType::World)) out.push_back(c.matrix);
        return out;
    };
    std::vector<Mat4> worlds = worldsSet();
    ASSERT_EQ(worlds.size(), 2u) << "the model's, then identity";
    EXPECT_FLOAT_EQ(worlds[0].m[0], 1.0f);
    EXPECT_FLOAT_EQ(worlds[0].m[1], 0.0f);
    // Without the bit the same node is drawn turned.
    turned.flags = 0;
    dev.clearCalls();
    kvDrawChunkObject(&turned);
    worlds = worldsSet();
    ASSERT_EQ(worlds.size(), 2u);
    // The absolute value leaves the direction of the turn open.
    EXPECT_NEAR(std::fabs(worlds[0].m[1]), 1.0f, 1e-6f);
}

} // namespace
