/*
 * Draws chunk-format models by walking a list of 16-bit polygon chunks and copying each strip's
 * vertices into a shared work buffer for the device. A model passes through layout selection, a
 * checking pass over its whole list and then the drawing walk, which relies on that check. Texture
 * and material chunks change the state that later strips use. The surface override, the alpha
 * offset and the vertex layout are global and persist between draws. The drawing walk belongs
 * between kvBeginChunkDraw and kvEndChunkDraw, and an override's colour must be chosen before the
 * begin call, which reads it.
 */
#include "platform/kv/chunk_direct.h"

#include <cstring>
#include <span>

#include "host/gfx/device.h"
#include "platform/kv/chunk_reader.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_count.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/object_walk.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/texture_manager.h"

using namespace host::gfx;

// The colour starts opaque white because kvBeginChunkDraw loads it as the first strip colour even
// while the override is disabled.
ChunkSurface kvChunkSurface{0, 0, 0, 0, 0xFFFFFFFF};
// In units of full alpha, so -1 takes 255 off a material's alpha. A negative value also adds the
// back-face pass in stripChunk.
static float kvChunkAlphaOffset = 0.0f;
// Surface colours 1-13 (entry 0 unused).
static const uint32_t kvChunkSurfaceColors[14] = {0,          0xFFFFFF00, 0xFFFFFFFF, 0xFF966400, 0xFF00D2FA,
                                           0xFFFF78E6, 0xFF3C46FF, 0xFF8C8C8C, 0xFF009600, 0xFFFF0000,
                                           0xFFAAFF00, 0xFFB400FF, 0xFFFF7D00, 0xFF373737};
// Type 0 means no layout is known yet, and kvDevDrawChunkModel refuses to draw in that state.
ChunkVertexLayout kvChunkLayout{0, 0, -1, -1};

namespace {

// Made current by kvSelectChunkSurface for presets from 27 up; while null, the list already
// current stays in use.
TexList* gBodyList = nullptr;

// Vertex formats of the direct strip drawers.
constexpr uint32_t kFvfColour = 0x042;         // position, colour: 16 bytes
constexpr uint32_t kFvfNormalColour = 0x052;   // position, normal, colour: 28
constexpr uint32_t kFvfColourUv = 0x142;       // position, colour, u, v: 24
constexpr uint32_t kFvfNormalColourUv = 0x152; // position, normal, colour, u, v: 36

// Stored coordinates are signed: 384 becomes 1.5 and -128 becomes -0.5.
constexpr float kUvScale = 1.0f / 256.0f;

void rs(RenderState s, uint32_t v) {
    if (Device* d = kvGetDevice()) d->setRenderState(s, v);
}
void tss(uint32_t stage, TextureStageState s, uint32_t v) {
    if (Device* d = kvGetDevice()) d->setTextureStageState(stage, s, v);
}

// The vertex data of a model's vertex chunk, bounded by the chunk and list.
struct VertexSource {
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
    // Counts whole vertices in the current layout, so kvSetChunkVertexLayout must run first. A
    // zero stride gives 0 instead of a division by zero.
    uint32_t count() const { return kvChunkLayout.stride ? bytes / kvChunkLayout.stride : 0; }
};

VertexSource vertexSource(std::span<const uint32_t> list) {
    if (list.size() < 2) return {};
    // The upper half of the first word is the chunk's size in words, not counting that word
    // itself. Vertex data starts at the third word: a size of 13 gives 14 words in all, 12 of them
    // data, so 48 bytes or two vertices of stride 24. A size below 1 yields no vertices, and an
    // overlong one is cut to the list.
    const int32_t size = static_cast<int16_t>(list[0] >> 16);
    uint32_t words = size < 1 ? 0 : 1 + static_cast<uint32_t>(size);
    if (words > list.size()) words = static_cast<uint32_t>(list.size());
    if (words < 2) return {};
    return {reinterpret_cast<const uint8_t*>(list.data() + 2), 4 * (words - 2)};
}

// Says whether a strip takes the one current strip colour or the colour stored in each vertex.
enum ColourFrom { StripColour, VertexColour };

struct DirectDrawer {
    uint32_t fvf;
    ColourFrom colour;
};

// Position and colour are present in each format used here; format 0x152 gives 12 + 12 + 4 + 8 =
// 36. The result must match the bytes copyStrip writes per vertex.
uint32_t fvfBytes(uint32_t fvf) { return 12 + ((fvf & fvf::Normal) ? 12 : 0) + 4 + ((fvf & fvf::Tex1) ? 8 : 0); }

// Copies one strip's vertices into the primitive work area in the drawer's
// format. Layouts without normals give a zero normal.
void copyStrip(const ChunkStripReader& r, const VertexSource& src, uint32_t first, uint32_t n, DirectDrawer d,
               uint8_t* out) {
    const ChunkVertexLayout& L = kvChunkLayout;
    uint32_t at = first;
    for (uint32_t i = 0; i < n; ++i) {
        // The strip's word is an index into the vertex chunk. It is not range-checked here; the
        // vertex count is given to the reader's forEach instead.
        const uint8_t* v = src.data + size_t{r.body[at]} * L.stride;
        std::memcpy(out, v, 12);
        out += 12;
        if (d.fvf & fvf::Normal) {
            if (L.normalAt >= 0)
                std::memcpy(out, v + L.normalAt, 12);
            else
                std::memset(out, 0, 12);
            out += 12;
        }
        // The strip colour is the fallback when the drawer wants vertex colours but the layout
        // holds none.
        uint32_t colour = kvStripVertexColor;
        if (d.colour == VertexColour && L.colourAt >= 0) std::memcpy(&colour, v + L.colourAt, 4);
        std::memcpy(out, &colour, 4);
        out += 4;
        if (d.fvf & fvf::Tex1) {
            const float uv[2] = {static_cast<int16_t>(r.body[at + 1]) * kUvScale,
                                 static_cast<int16_t>(r.body[at + 2]) * kUvScale};
            std::memcpy(out, uv, 8);
            out += 8;
        }
        // The reader is asked for the step of this particular vertex, since the number of words
        // can depend on its place in the strip.
        at += r.vertexWords(i);
    }
}

void drawDirectStrips(const ChunkStripReader& r, const VertexSource& src, bool doubleSided, DirectDrawer d,
                      bool reverseCulling = false) {
    Device* dev = kvGetDevice();
    uint8_t* work = static_cast<uint8_t*>(kvPrimVertexWork());
    if (!dev || !work) return;
    const uint32_t stride = fvfBytes(d.fvf);
    // Converts the work area's size into vertices of this format: 100 entries of 32 bytes, for
    // instance, would hold 88 vertices of 36 bytes.
    const uint32_t room = kvPrimVertexWorkCount() * kvPrimVertexStride / stride;
    dev->setVertexShader(d.fvf);
    r.forEach(src.count(), [&](int32_t length, uint32_t first) {
        // The sign of the length carries the winding and its magnitude the vertex count: -5 means
        // five vertices, three triangles, with counter-clockwise faces culled. A strip too short
        // for a triangle or too long for the work area is left out whole, not cut.
        const uint32_t n = static_cast<uint32_t>(length < 0 ? -length : length);
        if (n < 3 || n > room) return;
        bool forward = length > 0;
        if (reverseCulling) forward = !forward;
        rs(RenderState::CullMode, doubleSided ? cull::None : forward ? cull::CW : cull::CCW);
        copyStrip(r, src, first, n, d, work);
        // The next strip overwrites the same work area, which works because a user-pointer draw is
        // done with the caller's memory when it returns.
        dev->drawPrimitiveUP(PrimitiveType::TriangleStrip, n - 2, work, stride);
        ++kvDrawCallCount;
    });
}

// Drawers by vertex type; fvf 0 where the type has none.
DirectDrawer untexturedDrawer(uint32_t type) {
    switch (type) {
    case kChunkVertexD8: return {kFvfColour, VertexColour};
    case kChunkVertexVN: return {kFvfNormalColour, StripColour};
    case kChunkVertexVND8: return {kFvfNormalColour, VertexColour};
    default: return {0, StripColour};
    }
}

DirectDrawer texturedDrawer(uint32_t type) {
    switch (type) {
    case kChunkVertexD8: return {kFvfColourUv, VertexColour};
    case kChunkVertexVN: return {kFvfNormalColourUv, StripColour};
    case kChunkVertexVND8: return {kFvfNormalColourUv, VertexColour};
    default: return {0, StripColour};
    }
}

// These two ignore colours stored in the vertices, so the strip colour applies evenly. They carry
// normals because generated texture coordinates are derived from them.
constexpr DirectDrawer kNormalStripColour{kFvfNormalColour, StripColour};
constexpr DirectDrawer kNormalStripColourUv{kFvfNormalColourUv, StripColour};

// Disabling a stage's colour operation also ends texture blending there, so later stages have no
// effect.
void stageOff(uint32_t stage) { tss(stage, TextureStageState::ColorOp, top::Disable); }

// Stage 0 modulates texture and diffuse from coordinate set 0.
void kvSetTexturedStripStages() {
    tss(0, TextureStageState::ColorOp, top::Modulate);
    tss(0, TextureStageState::ColorArg1, ta::Texture);
    tss(0, TextureStageState::ColorArg2, ta::Diffuse);
    tss(0, TextureStageState::AlphaOp, top::Modulate);
    tss(0, TextureStageState::TexCoordIndex, 0);
    tss(0, TextureStageState::TextureTransformFlags, ttff::Disable);
    // Drops a shine stage left by an earlier strip. Code that wants stage 1 must therefore set it
    // up after this call.
    stageOff(1);
}

// Coordinates of a stage from camera-space normals through the 2D transform.
void cameraNormalCoords(uint32_t stage) {
    // The low bits hold the coordinate set and the flag above them asks for generated coordinates.
    // The transform applied to them is loaded by kvBeginChunkDraw.
    tss(stage, TextureStageState::TexCoordIndex, tci::CameraSpaceNormal | stage);
    tss(stage, TextureStageState::TextureTransformFlags, ttff::Count2);
}

void kvSetEnvStripStages() {
    kvSetTexturedStripStages();
    cameraNormalCoords(0);
}

// Shine added on a stage: colour = texture + current, alpha from current.
void shineStage(uint32_t stage) {
    // On stage 0 the current colour is the diffuse colour, so the shine is then added to the plain
    // strip colour. On stage 1 it is added to the textured result. Alpha passes through, so the
    // shine texture's own alpha has no influence.
    kvBindListTextureToStage(stage, kvChunkSurface.shineTexture);
    tss(stage, TextureStageState::ColorOp, top::Add);
    tss(stage, TextureStageState::ColorArg1, ta::Texture);
    tss(stage, TextureStageState::ColorArg2, ta::Current);
    tss(stage, TextureStageState::AlphaOp, top::SelectArg1);
    tss(stage, TextureStageState::AlphaArg1, ta::Current);
}

void surfaceTextureStage() {
    kvSetTexturedStripStages();
    kvBindListTextureToStage(0, kvChunkSurface.surfaceTexture);
    // Must follow kvSetTexturedStripStages, which puts stage 0 back to coordinate set 0 without a
    // transform.
    cameraNormalCoords(0);
}

// Textured strips under the override, by mode bits 0-2.
void surfaceTexturedStrips(const ChunkStripReader& r, const VertexSource& src, bool doubleSided, uint32_t mode) {
    // The mask drops kSurfaceNoMaterials, which matters to walkDirect and not to the choice of
    // stages.
    switch (mode & 7) {
    case 0:
        kvSetTexturedStripStages();
        drawDirectStrips(r, src, doubleSided, kNormalStripColourUv);
        break;
    case kSurfaceNormalMapped:
    case kSurfaceNormalMapped | kSurfacePlainColour:
        surfaceTextureStage();
        drawDirectStrips(r, src, doubleSided, kNormalStripColour);
        break;
    case kSurfaceShine | kSurfaceNormalMapped:
        // Stage 0 keeps the model's texture with the strip's own coordinates, and stage 1 adds the
        // shine by normals. Stage 2 is closed explicitly because stage 1 is now in use.
        kvSetTexturedStripStages();
        shineStage(1);
        cameraNormalCoords(1);
        stageOff(2);
        drawDirectStrips(r, src, doubleSided, kNormalStripColourUv);
        break;
    case kSurfacePlainColour:
        // With stage 0 off, the diffuse colour reaches the screen without a texture.
        stageOff(0);
        drawDirectStrips(r, src, doubleSided, kNormalStripColour);
        break;
    case kSurfacePlainColour | kSurfaceShine:
    case kSurfacePlainColour | kSurfaceShine | kSurfaceNormalMapped:
        kvSetTexturedStripStages();
        shineStage(0);
        if (mode & kSurfaceNormalMapped) cameraNormalCoords(0);
        drawDirectStrips(r, src, doubleSided, kNormalStripColour);
        break;
    default: break; // shine without the normal-mapped texture: nothing
    }
}

// What one walk needs, passed down unchanged to the strips. The mode is read only when override is
// set.
struct DirectWalk {
    std::span<const uint16_t> list;
    VertexSource src;
    uint32_t vertexType;
    bool override;
    uint32_t mode;
};

void stripChunk(const DirectWalk& w, uint32_t pos) {
    const uint16_t header = w.list[pos];
    const uint32_t type = chunkType(header);
    // Later chunk types draw nothing here; the walk still steps over them by their length.
    if (type > kChunkStripUv1024) return;
    const bool doubleSided = header & kStripDoubleSided;
    const bool env = header & kStripEnvironment;
    // Vertices with colour but no normals cannot be lit. Those with normals are lit unless the
    // strip opts out, and position-only vertices leave the lighting state as it was.
    if (w.vertexType == kChunkVertexD8)
        kvSetLighting(0);
    else if (w.vertexType == kChunkVertexVN || w.vertexType == kChunkVertexVND8)
        kvSetLighting((header & kStripNoLighting) ? 0 : 1);
    const ChunkStripReader r(w.list, pos, ChunkPath::Direct);

    if (type == kChunkStrip) {
        // Untextured strips without the environment flag look the same with or without an
        // override. Flagged ones are drawn only when there is no override.
        if (!env) {
            stageOff(0);
            const DirectDrawer d = untexturedDrawer(w.vertexType);
            if (d.fvf) drawDirectStrips(r, w.src, doubleSided, d);
        } else if (!w.override) {
            kvSetEnvStripStages();
            drawDirectStrips(r, w.src, doubleSided, kNormalStripColour);
        }
        return;
    }
    // Under the override the environment flag of a textured strip is ignored; without it, such a
    // strip is not drawn.
    if (w.override) {
        surfaceTexturedStrips(r, w.src, doubleSided, w.mode);
        return;
    }
    if (env) return;
    const DirectDrawer d = texturedDrawer(w.vertexType);
    if (!d.fvf) return;
    kvSetTexturedStripStages();
    // Translucent models show their back faces first.
    if (w.vertexType == kChunkVertexVN && kvChunkAlphaOffset < 0.0f) drawDirectStrips(r, w.src, doubleSided, d, true);
    drawDirectStrips(r, w.src, doubleSided, d);
}

void kvChunkMaterialColor(std::span<const uint16_t> list, uint32_t pos) {
    const uint32_t type = chunkType(list[pos]);
    // Bit 0 of the type marks a diffuse colour, so 17, 19, 21 and 23 pass. Other material chunks
    // leave the strip colour alone.
    if (type < 17 || type > 23 || !(type & 1)) return; // only those with a diffuse colour
    const uint32_t diffuse = kvMaterialColour(list, pos, 0);
    // With an offset of -0.5, a stored alpha of 200 becomes 72.5 and is cut to 72; red, green and
    // blue are kept.
    float alpha = static_cast<float>(diffuse >> 24) + kvChunkAlphaOffset * 255.0f;
    // The clamp must precede the cast, since converting a negative float to unsigned is undefined
    // and a value above 255 would not fit the top byte.
    alpha = alpha < 0.0f ? 0.0f : alpha > 255.0f ? 255.0f : alpha;
    kvSetStripVertexColor(static_cast<uint32_t>(alpha) << 24 | (diffuse & 0xFFFFFF));
}

// Dry run of walkDirect that draws nothing. It accepts a list only if each chunk has a nonzero
// length, the strips read through with this vertex count and an end chunk is reached before the
// list runs out.
bool checkDirectList(std::span<const uint16_t> list, uint32_t vertexCount) {
    for (uint32_t pos = 0; pos < list.size();) {
        const uint32_t words = kvPolygonChunkWords(list, pos, ChunkPath::Direct);
        // A zero length would keep the walk on the same chunk for ever.
        if (words == 0) return false;
        const uint32_t type = chunkType(list[pos]);
        if (type == kChunkEnd) return true;
        if (type >= kChunkStrip && type <= kChunkStripUv1024 &&
            !ChunkStripReader(list, pos, ChunkPath::Direct).forEach(vertexCount, [](int32_t, uint32_t) {}))
            return false;
        pos += words;
    }
    return false;
}

// Has no bounds checks of its own: it stops only at an end chunk, so checkDirectList must have
// accepted the list.
void walkDirect(const DirectWalk& w) {
    for (uint32_t pos = 0;;) {
        const uint16_t header = w.list[pos];
        const uint32_t type = chunkType(header);
        if (type == kChunkEnd) return;
        if (type >= kChunkTexture && type < kChunkMaterial) {
            if (!w.override || !(w.mode & kSurfacePlainColour)) {
                // The low 13 bits of the word after the header are the texture number; the header
                // itself carries the address mode bits.
                kvDevSelectTexture(w.list[pos + 1] & 0x1FFF);
                kvSetTextureAddressMode(header);
            }
        } else if (type >= kChunkMaterial && type < 32) {
            // Skipping materials keeps the colour loaded by kvBeginChunkDraw in force for the
            // whole model.
            if (!w.override || !(w.mode & kSurfaceNoMaterials)) kvChunkMaterialColor(w.list, pos);
        } else if (type >= kChunkStrip) {
            stripChunk(w, pos);
        }
        pos += kvPolygonChunkWords(w.list, pos, ChunkPath::Direct);
    }
}

// The polygon walk, and the same under the surface override with its mode.
void kvDrawChunkPolygons(std::span<const uint16_t> list, const VertexSource& src, uint32_t vertexType) {
    walkDirect({list, src, vertexType, false, 0});
}
void kvDrawChunkPolygonsSurface(std::span<const uint16_t> list, const VertexSource& src, uint32_t vertexType,
                                uint32_t mode) {
    walkDirect({list, src, vertexType, true, mode});
}

// Gives the draw function the signature the motion walk calls; the result is dropped, so a refused
// model does not stop the walk.
void drawNodeModel(void* model) { kvDevDrawChunkModel(static_cast<const ChunkModel*>(model)); }

void applyNodeTransform(const ObjectNode* n) {
    // The order is translation, rotation, scale, and each step has its own flag. Either of the two
    // rotation flags suppresses the rotation.
    if (!(n->flags & kNodeNoTranslate)) kvTranslateCurrentByVector(&n->position);
    if (!(n->flags & (kNodeNoRotate | kNodeNoRotation2))) {
        if (n->flags & kNodeRotateZXY)
            kvRotateZXY(nullptr, n->rotation[0], n->rotation[1], n->rotation[2]);
        else
            kvRotateXYZ(nullptr, n->rotation[0], n->rotation[1], n->rotation[2]);
    }
    if (!(n->flags & kNodeNoScale)) kvScaleCurrentByVector(&n->scale);
}

void surfaceOff() {
    // Colour and texture numbers are kept, so kvBeginChunkDraw goes on using the last colour until
    // another is set.
    kvChunkSurface.mode = 0;
    kvChunkSurface.enabled = 0;
}

const ChunkModel* rootModel(const ObjectNode* root) {
    return root ? static_cast<const ChunkModel*>(root->model) : nullptr;
}

} // namespace

void kvSetChunkBodyTexList(TexList* list) { gBodyList = list; }

void kvSetChunkVertexLayout(const uint32_t* vertexChunk) {
    // The low 16 bits are the vertex type. Offsets follow from 12-byte positions and normals: with
    // both and a 4-byte colour, the colour sits at 24 and the stride is 28.
    switch (vertexChunk[0] & 0xFFFF) {
    case kChunkVertexP: kvChunkLayout = {kChunkVertexP, 12, -1, -1}; break;
    case kChunkVertexD8: kvChunkLayout = {kChunkVertexD8, 16, -1, 12}; break;
    case kChunkVertexVN: kvChunkLayout = {kChunkVertexVN, 24, 12, -1}; break;
    case kChunkVertexVND8: kvChunkLayout = {kChunkVertexVND8, 28, 12, 24}; break;
    default: break; // the previous layout stays
    }
}

int32_t kvDevDrawChunkModel(const ChunkModel* model) {
    if (!model || !model->vertexList || !model->polygonList) return 0;
    const std::span<const uint32_t> vertices = chunkVertexList(model);
    const std::span<const uint16_t> polygons = chunkPolygonList(model);
    if (vertices.empty()) return kChunkRefused;
    // Comes before the count is taken, because src.count() divides by the stride set here.
    kvSetChunkVertexLayout(vertices.data());
    const VertexSource src = vertexSource(vertices);
    // The whole list is checked before matrices or render states are touched, so a refused model
    // is not left half drawn.
    if (kvChunkLayout.type == 0 || !checkDirectList(polygons, src.count())) return kChunkRefused;
    kvDevUpdateWorldMatrices();
    kvDevSetWorldTransform();
    if (kvChunkSurface.enabled != 0)
        kvDrawChunkPolygonsSurface(polygons, src, kvChunkLayout.type, kvChunkSurface.mode);
    else
        kvDrawChunkPolygons(polygons, src, kvChunkLayout.type);
    return 1;
}

void kvBeginChunkDraw() {
    static constexpr Matrix kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    // The identity stands in when there is no current matrix; being static, it outlives this call.
    kvDevSetWeightBase(kvMatrixStack.current ? kvMatrixStack.current : &kIdentity);
    // Stays the strip colour until a material chunk with a diffuse colour replaces it.
    kvSetStripVertexColor(kvChunkSurface.color);
    rs(RenderState::DiffuseMaterialSource, mcs::Color1);
    rs(RenderState::AlphaBlendEnable, 1);
    rs(RenderState::AlphaRef, 8);
    rs(RenderState::SrcBlend, blend::SrcAlpha);
    rs(RenderState::DestBlend, blend::InvSrcAlpha);
    if (Device* d = kvGetDevice()) {
        // Stages 0 and 1 both get the environment matrix because generated coordinates may be used
        // on either, depending on the surface mode.
        d->setTransform(TransformType::Texture0, kvToDeviceMatrix(kvDevEnvTextureMatrix));
        d->setTransform(static_cast<TransformType>(uint32_t(TransformType::Texture0) + 1),
                        kvToDeviceMatrix(kvDevEnvTextureMatrix));
    }
}

void kvEndChunkDraw() {
    kvUnbindTexture();
    if (Device* d = kvGetDevice()) d->setTexture(1, nullptr);
    // Returns stage 0 to plain coordinates, so that later draws do not inherit the generated ones.
    tss(0, TextureStageState::ColorOp, top::Modulate);
    tss(0, TextureStageState::AlphaOp, top::Modulate);
    tss(0, TextureStageState::TexCoordIndex, 0);
    tss(0, TextureStageState::TextureTransformFlags, ttff::Disable);
    stageOff(1);
    rs(RenderState::CullMode, cull::None);
    kvDevResetWorldTransform();
}

// The end call runs even when the model is refused, so the states are put back on that path too.
int32_t kvDrawChunkModel(const ChunkModel* model) {
    kvBeginChunkDraw();
    const int32_t r = kvDevDrawChunkModel(model);
    kvEndChunkDraw();
    return r;
}

// Siblings are handled by the loop and children by recursion, so stack depth follows the depth of
// the tree.
void kvWalkChunkObject(ObjectNode* node) {
    for (; node; node = node->sibling) {
        // A node shares its parent's matrix level only if the full kNodeNoTransform mask is set;
        // with part of it set, the node still gets its own.
        const bool ownLevel = (node->flags & kNodeNoTransform) != kNodeNoTransform;
        if (ownLevel) {
            kvPushMatrixDup();
            applyNodeTransform(node);
        }
        const bool hidden = node->flags & kNodeNoDraw;
        const bool drawn = !hidden && kvDevDrawChunkModel(static_cast<const ChunkModel*>(node->model)) == 1;
        // Children are skipped only for a flagged node without its own matrix level whose model
        // was drawn or is hidden. If the model is visible but null or refused, they are still
        // walked.
        const bool skip = !ownLevel && (node->flags & kNodeSkipChildrenWhenDrawn) && (drawn || hidden);
        if (!skip && !(node->flags & kNodeNoChildren)) kvWalkChunkObject(node->child);
        // Popping after the children lets them inherit this transform while the next sibling
        // starts from the parent's.
        if (ownLevel) kvPopMatrix1();
    }
}

void kvDrawChunkObject(ObjectNode* root) {
    kvBeginChunkDraw();
    kvWalkChunkObject(root);
    kvEndChunkDraw();
}

void kvDrawChunkMotion(ObjectNode* root, Motion* motion, float frame) {
    kvBeginChunkDraw();
    kvWalkMotionObject(root, motion, frame, drawNodeModel);
    kvEndChunkDraw();
}

void kvDrawChunkModelSurface(const ChunkModel* model, int32_t preset) {
    if (!model) {
        kvDrawChunkModel(model);
        return;
    }
    // Must precede kvDrawChunkModel, whose begin step reads the chosen colour. The call afterwards
    // also ends an override that was in force before.
    kvSelectChunkSurface(model, preset);
    kvDrawChunkModel(model);
    surfaceOff();
}

void kvDrawChunkObjectSurface(ObjectNode* root, int32_t preset) {
    const ChunkModel* model = rootModel(root);
    // The root's model alone supplies the texture found for the preset, and that choice serves the
    // whole tree. Without a root model the preset is ignored and the existing override stays.
    if (model) kvSelectChunkSurface(model, preset);
    kvDrawChunkObject(root);
    if (model) surfaceOff();
}

void kvDrawChunkMotionSurface(ObjectNode* root, int32_t preset, Motion* motion, float frame) {
    const ChunkModel* model = rootModel(root);
    // A root without a model falls back to its first child's, unlike kvDrawChunkObjectSurface.
    if (!model && root) model = rootModel(root->child);
    if (model) kvSelectChunkSurface(model, preset);
    kvDrawChunkMotion(root, motion, frame);
    if (model) surfaceOff();
}

void kvSelectChunkSurface(const ChunkModel* model, int32_t preset) {
    // An unknown preset leaves the previous override as it is.
    if (preset < 0 || preset >= kvChunkSurfacePresetCount) return;
    ChunkSurface& s = kvChunkSurface;
    if (preset == 0) {
        s.enabled = 0;
        return;
    }
    s.enabled = 1;
    if (preset <= 13) {
        s.mode = kSurfacePlainColour | kSurfaceNoMaterials;
        s.color = kvChunkSurfaceColors[preset];
        return;
    }
    if (preset <= 26) {
        s.mode = kSurfaceNoMaterials;
        // Presets 14 to 26 map to colours 1 to 13 and keep the model's own textures.
        s.color = kvChunkSurfaceColors[preset - 13];
        s.surfaceTexture = kvFindFirstChunkTexture(model);
        return;
    }
    if (gBodyList) kvSetTexlist(gBodyList);
    // Presets 54 to 68 take textures 18 to 32 of the list. They are handled ahead of the shine
    // presets, so the code below sees only 27 to 53.
    if (preset >= 54) {
        s.mode = kSurfaceNormalMapped;
        s.color = 0xFFFFFFFF;
        s.surfaceTexture = static_cast<uint32_t>(preset - 36);
        return;
    }
    s.surfaceTexture = kvFindFirstChunkTexture(model);
    s.shineTexture = kvChunkShineTexture;
    // Preset 27 sets no colour and leaves material chunks active, so the model keeps its own
    // colours beneath the shine.
    if (preset == 27) {
        s.mode = kSurfaceShine | kSurfaceNormalMapped;
    } else if (preset <= 40) {
        s.mode = kSurfacePlainColour | kSurfaceShine | kSurfaceNormalMapped | kSurfaceNoMaterials;
        // Presets 28 to 40 give colours 1 to 13 without the model's textures; 41 to 53 below give
        // the same colours with them.
        s.color = kvChunkSurfaceColors[preset - 27];
    } else {
        s.mode = kSurfaceShine | kSurfaceNormalMapped | kSurfaceNoMaterials;
        s.color = kvChunkSurfaceColors[preset - 40];
    }
}

// Builds an override from separate choices instead of a preset number. A null model leaves the
// current override untouched.
void kvSetChunkSurfaceOverride(int32_t surface, int32_t colour, int32_t shine, int32_t plain, const ChunkModel* model) {
    if (!model) return;
    ChunkSurface& s = kvChunkSurface;
    uint32_t mode = 0;
    // Shine takes precedence over a surface number of 1 or more.
    if (shine != 0) {
        mode = kSurfaceShine | kSurfaceNormalMapped;
        s.shineTexture = kvChunkShineTexture;
        s.surfaceTexture = kvFindFirstChunkTexture(model);
    } else if (surface >= 1) {
        mode = kSurfaceNormalMapped | kSurfaceNoMaterials;
        s.color = 0xFFFFFFFF;
        // Surface 1 gives texture 18, the same one as preset 54.
        s.surfaceTexture = static_cast<uint32_t>(surface + 17);
    }
    // Runs after the shine branch too, so the choices combine: shine, colour 3 and plain give 6 +
    // 8 + 1 = 15. Adding works like setting bits because neither bit can be set yet.
    if (surface == 0) {
        if (colour >= 1 && colour <= 13) {
            mode += kSurfaceNoMaterials;
            s.color = kvChunkSurfaceColors[colour];
        }
        if (plain != 0)
            mode += kSurfacePlainColour;
        else
            s.surfaceTexture = kvFindFirstChunkTexture(model);
    }
    s.mode = mode;
    // With nothing chosen the mode is 0 and the override is switched off.
    s.enabled = mode != 0;
}

void kvClearChunkSurfaceOverride() { surfaceOff(); }
// Stays in force for later models until set again; clearing the surface override does not reset
// it.
void kvSetChunkAlphaOffset(float offset) { kvChunkAlphaOffset = offset; }
// Changes the mode only; it has no effect on drawing until the override is enabled.
void kvSetChunkSurfaceMode(uint32_t mode) { kvChunkSurface.mode = mode; }
void kvEnableChunkSurface() { kvChunkSurface.enabled = 1; }
void kvDisableChunkSurface() { kvChunkSurface.enabled = 0; }
void kvSetChunkSurfaceTexture(uint32_t n) { kvChunkSurface.surfaceTexture = n; }
void kvSetChunkShineTexture(uint32_t n) { kvChunkSurface.shineTexture = n; }
// Takes effect at the next kvBeginChunkDraw, not in a draw already under way.
void kvSetChunkSurfaceColor(uint32_t argb) { kvChunkSurface.color = argb; }

uint32_t kvFindFirstChunkTexture(const ChunkModel* model) {
    if (!model || !model->polygonList) return 0;
    const std::span<const uint16_t> list = chunkPolygonList(model);
    // This walk runs on a list that has not been checked, hence its own tests for the list's end
    // and for a zero length.
    for (uint32_t pos = 0; pos < list.size();) {
        const uint32_t words = kvPolygonChunkWords(list, pos, ChunkPath::Direct);
        const uint32_t type = chunkType(list[pos]);
        if (words == 0 || type == kChunkEnd) return 0;
        // A result of 0 can mean texture 0 or that no texture chunk was found.
        if (type >= kChunkTexture && type < kChunkMaterial) return list[pos + 1] & 0x1FFF;
        pos += words;
    }
    return 0;
}
