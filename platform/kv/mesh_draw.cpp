/*
 * Draws models mesh by mesh, sending a mesh's material to the device only when its index differs
 * from the previous mesh's. A prepared mesh is drawn from its own vertex buffer; others are
 * expanded into shared polygon buffers, as is every mesh while a constant colour is in force.
 * kvBeginModelDraw sets up the render states and constant colour flags in kvModelDraw,
 * kvDrawModelCore reads them, and kvEndModelDraw clears them, so the calls belong in that order.
 * The vertex writers here also fill the prepared buffers, which keeps both routes on one
 * expansion.
 */
#include "platform/kv/mesh_draw.h"

#include <cstring>

#include "host/gfx/device.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_count.h"
#include "platform/kv/mesh_buffers.h"
#include "platform/kv/object_walk.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/texture_manager.h"

using namespace host::gfx;

ModelDrawState kvModelDraw{};

namespace {

// Texture coordinates are stored as integers in steps of 1/255: 255 becomes 1.0 and 510 becomes
// 2.0, one repeat further.
constexpr float kUvScale = 1.0f / 255.0f;
// Starting value for the previous material index. A first mesh that carries this very index
// therefore changes no material.
constexpr uint32_t kNoMaterial = 0x3FFF;

// Blend factors of the material attribute bits.
constexpr uint32_t kMaterialBlend[8] = {blend::Zero,     blend::One,         blend::SrcColor,  blend::InvSrcColor,
                                        blend::SrcAlpha, blend::InvSrcAlpha, blend::DestAlpha, blend::InvDestAlpha};

// Clamp wins when both bits are set; with neither, the texture repeats.
uint32_t addressMode(uint32_t attributes, uint32_t clampBit, uint32_t mirrorBit) {
    if (attributes & clampBit) return taddress::Clamp;
    if (attributes & mirrorBit) return taddress::Mirror;
    return taddress::Wrap;
}

// Clamps before scaling, so sums outside 0 to 1 saturate instead of wrapping. The fraction is cut
// off: 0.5 gives 127.
uint8_t toByte(float v) {
    if (v < 0.0f) v = 0.0f;
    if (v > 1.0f) v = 1.0f;
    return static_cast<uint8_t>(v * 255.0f);
}

// Writes position, normal, colour and texture coordinates in that order, which the vertex formats
// rely on, and returns the place for the next vertex. The size is 16 to 36 bytes depending on the
// template flags.
template <bool Normal, bool Uv>
uint8_t* putVertex(uint8_t* p, const Vec3* points, const Vec3* normals, int16_t index, uint32_t color,
                   const int16_t* uv) {
    std::memcpy(p, &points[index], 12);
    p += 12;
    if constexpr (Normal) {
        std::memcpy(p, &normals[index], 12);
        p += 12;
    }
    std::memcpy(p, &color, 4);
    p += 4;
    if constexpr (Uv) {
        float t[2] = {uv[0] * kUvScale, uv[1] * kUvScale};
        std::memcpy(p, t, 8);
        p += 8;
    }
    return p;
}

// Expands a mesh into triangle-list or strip vertices. Each vertex takes the
// mesh's own colour (adjusted by the added constant colour when asked) or the
// given colour.
template <bool Normal, bool Uv>
void writeVertices(const ModelMesh* mesh, const Vec3* points, const Vec3* normals, uint8_t* out, bool own,
                   bool addConstant, uint32_t color) {
    const int16_t* idx = mesh->polygons;
    const uint32_t* colors = mesh->colors;
    const int16_t* uvs = mesh->uvs;
    // Points and normals are looked up by the polygon's index, but colours and texture coordinates
    // by corner number. Two polygons sharing a point can thus give it different colours.
    auto put = [&](int16_t index, uint32_t corner) {
        uint32_t c = color;
        if (own) c = addConstant ? kvAddConstantColor(&colors[corner]) : colors[corner];
        out = putVertex<Normal, Uv>(out, points, normals, index, c, Uv ? uvs + 2 * corner : nullptr);
    };
    switch (meshPolygonType(mesh)) {
    case kMeshTriangles:
        for (uint32_t i = 0; i < 3u * mesh->polygonCount; ++i) put(idx[i], i);
        break;
    case kMeshQuads: {
        // Splits a quad stored in zigzag order into triangles 0-1-2 and 1-2-3; the second quad
        // uses entries 4 to 7. The two triangles wind opposite ways, so this relies on culling
        // being off.
        static constexpr uint32_t kCorners[6] = {0, 1, 2, 1, 2, 3};
        for (uint32_t q = 0; q < mesh->polygonCount; ++q)
            for (uint32_t c : kCorners) put(idx[4 * q + c], 4 * q + c);
        break;
    }
    case kMeshStrips: {
        // Strips join through degenerate triangles: first and last vertex doubled.
        uint32_t corner = 0;
        // Each strip is a length word followed by its indices. The length word has no colour or
        // texture entry, which is why corner is counted apart from idx. Strips a b c d and e f g
        // come out as a a b c d d e e f g g, 11 vertices in all.
        for (uint32_t s = 0; s < mesh->polygonCount; ++s) {
            uint32_t n = static_cast<uint16_t>(*idx++) & kStripLengthMask;
            if (n == 0) continue;
            put(idx[0], corner);
            for (uint32_t i = 0; i < n; ++i) put(idx[i], corner + i);
            put(idx[n - 1], corner + n - 1);
            idx += n;
            corner += n;
        }
        break;
    }
    default: break;
    }
}

// Drops the vertex colour bit: every format has a colour field, whether the mesh or the material
// fills it.
constexpr uint32_t rowBuffer(uint32_t row) {
    switch (row & 5) {
    case 0: return kvPolyBuffCS_D8;
    case 1: return kvPolyBuffCS_UVN_D8;
    case 4: return kvPolyBuffCS_N_D8;
    default: return kvPolyBuffCS_UVN_N_D8;
    }
}

// Which drawers give each vertex the mesh's own colour.
constexpr bool ownColors(uint32_t row, uint32_t type) {
    if (row == 3) return type != kMeshNone;
    return (row == 2 || row == 6 || row == 7) && type == kMeshQuads;
}

template <uint32_t Row, uint32_t Type>
void drawMesh(const ModelMesh* mesh, const Vec3* points, const Vec3* normals) {
    if constexpr (Type == kMeshNone) {
        (void)mesh, (void)points, (void)normals;
    } else {
        PolyBuff* pb = &kvPolyBuffs[rowBuffer(Row)];
        MeshExpansion e = kvMeshExpansion(mesh);
        // Leaves before the shared buffer is bound when there is nothing to draw.
        if (e.vertices == 0) return;
        kvPolyBuffBind(pb);
        void* out = Type == kMeshStrips ? kvPolyBuffAppendStrip(pb, e.vertices, cull::None)
                                        : kvPolyBuffAppendList(pb, e.vertices, cull::None);
        if (out)
            writeVertices<(Row & 4) != 0, (Row & 1) != 0>(mesh, points, normals, static_cast<uint8_t*>(out),
                                                          ownColors(Row, Type),
                                                          (kvModelDraw.flags & kModelDrawConstAdd) != 0,
                                                          kvModelDraw.materialColor);
        // The vertices have to be unlocked before the device draws from them.
        kvPolyBuffUnlock(pb);
        if constexpr (Type == kMeshStrips)
            kvPolyBuffDrawStrips(pb);
        else
            kvPolyBuffDrawLists(pb);
    }
}

void setWorldFromCurrent() {
    kvDevUpdateWorldMatrices();
    kvDevSetWorldTransform();
}

// Applies the material of a mesh when it differs from the previous mesh's.
void changeMaterial(const Model* model, const ModelMesh* mesh, uint32_t* previous) {
    uint32_t index = meshMaterialIndex(mesh);
    // The callback further down runs once per change of index, after the material is applied, and
    // also when the index has no material in this model.
    if (index == *previous) return;
    *previous = index;
    if (model->materials && index < model->materialCount) kvSetModelMaterial(&model->materials[index]);
    if (kvModelDraw.meshCallback) kvModelDraw.meshCallback();
}

// Rows: texture coordinates 1 + vertex colours 2 + normals 4; columns: polygon type.
const MeshDrawer MeshDrawerTable[8][4] = {
    {drawMesh<0, 0>, drawMesh<0, 1>, drawMesh<0, 2>, drawMesh<0, 3>},
    {drawMesh<1, 0>, drawMesh<1, 1>, drawMesh<1, 2>, drawMesh<1, 3>},
    {drawMesh<2, 0>, drawMesh<2, 1>, drawMesh<2, 2>, drawMesh<2, 3>},
    {drawMesh<3, 0>, drawMesh<3, 1>, drawMesh<3, 2>, drawMesh<3, 3>},
    {drawMesh<4, 0>, drawMesh<4, 1>, drawMesh<4, 2>, drawMesh<4, 3>},
    {drawMesh<5, 0>, drawMesh<5, 1>, drawMesh<5, 2>, drawMesh<5, 3>},
    {drawMesh<6, 0>, drawMesh<6, 1>, drawMesh<6, 2>, drawMesh<6, 3>},
    {drawMesh<7, 0>, drawMesh<7, 1>, drawMesh<7, 2>, drawMesh<7, 3>},
};

// The row and polygon type select a drawer compiled for that combination, so the vertex loop need
// not test for normals or texture coordinates.
void drawFromPolygonBuffers(const Model* model, const ModelMesh* mesh) {
    MeshDrawerTable[kvMeshDrawerRow(model, mesh)][meshPolygonType(mesh)](mesh, model->points, model->normals);
}

void drawNodeModel(void* model) { kvDrawModelCore(static_cast<Model*>(model)); }

} // namespace

// Unlike drawMesh, this uses the mesh's own colours whenever it has them and never adds the
// constant colour, since the result is kept across draws. color serves only meshes without
// colours. The buffer must hold the vertex count from kvMeshExpansion.
void kvWriteMeshVertices(const ModelMesh* mesh, const Vec3* points, const Vec3* normals, void* out,
                         uint32_t layout, uint32_t color) {
    auto* p = static_cast<uint8_t*>(out);
    bool own = mesh->colors != nullptr;
    switch (layout & 5) {
    case 0: writeVertices<false, false>(mesh, points, normals, p, own, false, color); break;
    case 1: writeVertices<false, true>(mesh, points, normals, p, own, false, color); break;
    case 4: writeVertices<true, false>(mesh, points, normals, p, own, false, color); break;
    default: writeVertices<true, true>(mesh, points, normals, p, own, false, color); break;
    }
}

// A mesh with texture coordinates and no colours, in a model with normals, gives 1 + 4 = 5.
uint32_t kvMeshDrawerRow(const Model* model, const ModelMesh* mesh) {
    return (mesh->uvs ? 1u : 0u) + (mesh->colors ? 2u : 0u) + (model->normals ? 4u : 0u);
}

// Buffers are sized from these counts, so they must agree with what writeVertices emits. Strips of
// 4 and 3 indices give 6 + 5 = 11 vertices and 9 triangles, counting the degenerate ones that join
// them. Empty strips add nothing in either place.
MeshExpansion kvMeshExpansion(const ModelMesh* mesh) {
    uint32_t n = mesh->polygonCount;
    switch (meshPolygonType(mesh)) {
    case kMeshTriangles: return {3 * n, n};
    case kMeshQuads: return {6 * n, 2 * n};
    case kMeshStrips: {
        uint32_t total = 0;
        const int16_t* p = mesh->polygons;
        for (uint32_t s = 0; s < n; ++s) {
            uint32_t len = static_cast<uint16_t>(*p) & kStripLengthMask;
            if (len) total += len + 2;
            p += len + 1;
        }
        return {total, total >= 2 ? total - 2 : 0};
    }
    default: return {0, 0};
    }
}

void kvBeginModelDraw() {
    setWorldFromCurrent();
    kvDevChangeRenderState(RenderState::CullMode, cull::None);
    // In Direct3D terms, Color1 makes lighting take the diffuse and ambient colours from the
    // vertex instead of the material, so the colours written per vertex also show on lit meshes.
    kvDevChangeRenderState(RenderState::DiffuseMaterialSource, mcs::Color1);
    kvDevChangeRenderState(RenderState::AmbientMaterialSource, mcs::Color1);
    const ColorF& c = kvMaterialColor;
    // Replacing wins over adding. An added colour of all zeros sets no flag, so kvDrawModelCore
    // can still use the prepared buffers.
    if (kvDrawControl & kDrawControlConstReplace) {
        kvModelDraw.flags |= kModelDrawConstReplace;
        kvModelDraw.constantColor = kvPackColorF(c.a, c.r, c.g, c.b);
    } else if ((kvDrawControl & kDrawControlConstAdd) && (c.a != 0.0f || c.r != 0.0f || c.g != 0.0f || c.b != 0.0f)) {
        kvModelDraw.flags |= kModelDrawConstAdd;
    }
}

void kvEndModelDraw() {
    // The environment transform stays on between meshes that use it, so the last one may leave it
    // enabled; it is switched off here before anything else draws.
    if (kvModelDraw.flags & kModelDrawEnvironment) {
        kvDevDisableEnvTransform();
        kvModelDraw.flags &= ~(kModelDrawEnvironment | kModelDrawConstReplace | kModelDrawConstAdd);
    } else {
        kvModelDraw.flags &= ~(kModelDrawConstReplace | kModelDrawConstAdd);
    }
}

// Always expands, even for prepared meshes, because their buffers hold colours fixed at conversion
// and a constant colour has to be worked into the vertices. It sets no flags itself and relies on
// kvBeginModelDraw.
void kvDrawModelMeshes(Model* model) {
    if (!model) return;
    setWorldFromCurrent();
    uint32_t previous = kNoMaterial;
    for (uint32_t i = 0; i < model->meshCount; ++i) {
        const ModelMesh* mesh = &model->meshes[i];
        changeMaterial(model, mesh, &previous);
        drawFromPolygonBuffers(model, mesh);
    }
    kvDevResetWorldTransform();
}

// Does not clamp, unlike toByte, so channels should lie within 0 to 1: 2.0 becomes 510, of which
// only the low byte, 254, is kept.
uint32_t kvPackColorF(float a, float r, float g, float b) {
    auto byte = [](float v) { return static_cast<uint32_t>(static_cast<int32_t>(v * 255.0f)) & 0xFF; };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Adds kvMaterialColor as it is at the time of the call. A channel of 128 with 0.25 added gives
// 191; 200 with 0.5 added saturates at 255. Negative components darken.
uint32_t kvAddConstantColor(const uint32_t* color) {
    uint32_t c = *color;
    const ColorF& k = kvMaterialColor;
    uint32_t a = toByte(((c >> 24) & 0xFF) / 255.0f + k.a);
    uint32_t r = toByte(((c >> 16) & 0xFF) / 255.0f + k.r);
    uint32_t g = toByte(((c >> 8) & 0xFF) / 255.0f + k.g);
    uint32_t b = toByte((c & 0xFF) / 255.0f + k.b);
    return a << 24 | r << 16 | g << 8 | b;
}

void kvSetModelMaterial(const ModelMaterial* material) {
    auto& s = kvModelDraw;
    if (s.flags & kModelDrawConstReplace)
        s.materialColor = s.constantColor;
    else if (s.flags & kModelDrawConstAdd)
        s.materialColor = kvAddConstantColor(&material->diffuse);
    else
        s.materialColor = material->diffuse;
    // Kept free of any constant colour, because kvPrepareMeshBuffers and convertMesh use this
    // field for colours that outlast the draw.
    s.rawDiffuse = material->diffuse;

    // Neighbouring meshes mostly share their states: only what differs from
    // what the device holds is sent.
    if (kvGetDevice()) {
        // Channels go over as 0-255, as the game always gave them.
        auto channels = [](uint32_t c) {
            return ColorValue{static_cast<float>((c >> 16) & 0xFF), static_cast<float>((c >> 8) & 0xFF),
                              static_cast<float>(c & 0xFF), static_cast<float>(c >> 24)};
        };
        Material m;
        m.diffuse = m.ambient = channels(s.materialColor);
        m.specular = channels(material->specular);
        m.emissive = ColorValue{};
        m.power = material->exponent;
        kvDevChangeMaterial(m);
    }

    uint32_t attributes = material->attributes;
    // The OR mask is applied last, so a bit named in both masks ends up set.
    if (kvDrawControl & kDrawControlAttrMasks) attributes = (attributes & kvAttrAndMask) | kvAttrOrMask;

    // Untextured materials leave the address modes and blend factors as the previous material set
    // them.
    if (attributes & kMatTextured) {
        kvDevChangeStageState(0, TextureStageState::AddressU, addressMode(attributes, kMatClampU, kMatMirrorU));
        kvDevChangeStageState(0, TextureStageState::AddressV, addressMode(attributes, kMatClampV, kMatMirrorV));
        kvDevChangeRenderState(RenderState::SrcBlend, kMaterialBlend[(attributes >> kMatSrcBlendShift) & 7]);
        kvDevChangeRenderState(RenderState::DestBlend, kMaterialBlend[(attributes >> kMatDstBlendShift) & 7]);
        kvSelectTexture(material->texture & 0xFFFF);
    } else {
        kvUnbindTexture();
    }

    kvDevChangeRenderState(RenderState::Lighting, (attributes & kMatNoLighting) ? 0 : 1);

    // The flag mirrors whether the transform is on, so it is switched only on a change, and
    // kvEndModelDraw knows whether to undo it.
    if (attributes & kMatEnvironment) {
        if (!(s.flags & kModelDrawEnvironment)) {
            kvDevEnableEnvTransform();
            s.flags |= kModelDrawEnvironment;
        }
    } else if (s.flags & kModelDrawEnvironment) {
        kvDevDisableEnvTransform();
        s.flags &= ~kModelDrawEnvironment;
    }

    kvSetAlphaMode((attributes & kMatAlphaBlend) ? 2 : 0);
}

// Null turns the callback off. It stays in place across draws until it is set again.
void kvSetMeshDrawCallback(void (*fn)()) { kvModelDraw.meshCallback = fn; }
void kvSetNodeDrawCallback(void (*fn)(ObjectNode*)) { kvModelDraw.nodeCallback = fn; }

void kvDrawModelCore(Model* model) {
    if (!model) return;
    if (kvModelDrawnHook != nullptr) kvModelDrawnHook(model);
    // Prepared buffers cannot show a constant colour, so these draws take the expanding route.
    if (kvModelDraw.flags & (kModelDrawConstReplace | kModelDrawConstAdd)) {
        kvDrawModelMeshes(model);
        return;
    }
    setWorldFromCurrent();
    Device* d = kvGetDevice();
    uint32_t previous = kNoMaterial;
    for (uint32_t i = 0; i < model->meshCount; ++i) {
        const ModelMesh* mesh = &model->meshes[i];
        changeMaterial(model, mesh, &previous);
        const MeshBufferRecord* r = mesh->buffers;
        // A format of 0 marks a mesh that had no converter. The skip comes after the material
        // change, so the next mesh still compares against this one's index.
        if (r && r->vertexFormat == 0) continue;
        // A mesh whose buffer could not be made is expanded as usual.
        if (r && r->vertexBuffer && d) {
            d->setVertexShader(r->vertexFormat);
            d->setStreamSource(0, r->vertexBuffer, r->stride);
            if (r->indexBuffer) {
                d->setIndices(r->indexBuffer, 0);
                d->drawIndexedPrimitive(static_cast<PrimitiveType>(r->primitiveType), r->startVertex, r->vertexCount,
                                        r->startIndex, r->primitiveCount);
            } else {
                d->drawPrimitive(static_cast<PrimitiveType>(r->primitiveType), r->startVertex, r->primitiveCount);
            }
            ++kvDrawCallCount;
        } else {
            drawFromPolygonBuffers(model, mesh);
        }
    }
    kvDevResetWorldTransform();
    // Unbinds the last mesh's buffers, so that the device is not left drawing from one that
    // kvReleaseMeshBuffers later releases.
    if (d) {
        d->setStreamSource(0, nullptr, 0);
        d->setIndices(nullptr, 0);
    }
}

void kvDrawModel(Model* model) {
    kvBeginModelDraw();
    kvDrawModelCore(model);
    kvEndModelDraw();
}

// One begin and end pair spans the whole tree, so the constant colour flags hold for all its
// nodes. The world transform and the previous material index are set afresh for each model by
// kvDrawModelCore.
void kvDrawObject(ObjectNode* root) {
    kvBeginModelDraw();
    kvWalkObjectTree(root, drawNodeModel);
    kvEndModelDraw();
}
