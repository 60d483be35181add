/*
 * Draws screen and world shapes at once: the input is converted to device vertices in one shared
 * work area, render states are set and the draw is issued from that memory. A later call therefore
 * overwrites the vertices of an earlier one. Screen shapes carry finished screen positions and get
 * their z from kvDepthToZ, which reads the device's current projection and viewport; world shapes
 * are drawn between setting and resetting the world transform. kvDrawQuad2D and
 * kvDrawStrip3DVertices set no layout themselves and rely on the matching begin call.
 */
#include "platform/kv/primitives.h"

#include <algorithm>
#include <cstring>

#include "host/gfx/device.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_count.h"
#include "platform/kv/display.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/texture_manager.h"

using namespace host::gfx;

uint32_t QuadColor = 0xFFFFFFFF;
// 1 adds the source to the picture; other values blend by source alpha.
uint32_t QuadBlend = 0;

namespace {

constexpr float kUvScale = 0.003921569f; // 1/255
constexpr float kFarInverse = 1.5259022e-05f; // 1/65535
constexpr uint32_t kFvfScreen = 0x44, kFvfScreenTex = 0x144, kFvf3D = 0x42, kFvf3DTex = 0x142;

uint32_t rectColor = 0xFFFFFFFF;

struct TlVertex {
    float x, y, z, rhw;
    uint32_t color;
};
struct TlTexVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
struct Vertex3D {
    float x, y, z;
    uint32_t color;
};
struct TexVertex3D {
    float x, y, z;
    uint32_t color;
    float u, v;
};
// sizeof becomes the stride of the draw, so padding or a new field would no longer match the
// layout codes above.
static_assert(sizeof(TlVertex) == 20 && sizeof(TlTexVertex) == 28);
static_assert(sizeof(Vertex3D) == 16 && sizeof(TexVertex3D) == 24);

// The work area as vertices of type T, or null when it cannot hold count.
template <typename T>
T* work(int32_t count) {
    // The limit counts vertices of the largest size, 36 bytes, so the 16 to 28 byte types here fit
    // under it. The same address comes back each time.
    void* p = kvPrimVertexWork();
    if (!p || count < 0 || static_cast<uint32_t>(count) > kvPrimVertexWorkCount()) return nullptr;
    return static_cast<T*>(p);
}

void setAddressClamp() {
    if (Device* d = kvGetDevice()) {
        d->setTextureStageState(0, TextureStageState::AddressU, taddress::Clamp);
        d->setTextureStageState(0, TextureStageState::AddressV, taddress::Clamp);
    }
}

void setAddressWrap() {
    if (Device* d = kvGetDevice()) {
        d->setTextureStageState(0, TextureStageState::AddressU, taddress::Wrap);
        d->setTextureStageState(0, TextureStageState::AddressV, taddress::Wrap);
    }
}

// fvf has to describe T, whose size is passed as the stride. The layout stays set afterwards and
// replaces one chosen by a begin call.
template <typename T>
void drawUP(PrimitiveType type, uint32_t fvf, uint32_t primitives, const T* vertices) {
    Device* d = kvGetDevice();
    if (!d) return;
    d->setVertexShader(fvf);
    d->drawPrimitiveUP(type, primitives, vertices, sizeof(T));
    ++kvDrawCallCount;
}

// The inverse distance the fan, line strip and polygon drawers hand over:
// never nearer than the near plane.
float polygonDepth(float depth) { return std::min(-1.0f / depth, 1.0f); }

// Shared body of the 2D polygon drawers.
void drawPolygon2D(const PolygonRecord* record, int32_t points, PrimitiveType type, uint32_t primitives,
                   float depth, uint32_t attributes) {
    PolygonRecord copy = *record;
    copy.count = points;
    if (!(attributes & kPrimTextured)) copy.uvs = nullptr;
    TlVertex* v = work<TlVertex>(points);
    // Tested before any state changes, so a refused polygon leaves the device as it was.
    if (!v || !copy.points || !copy.colors) return;
    kvSetPrimitiveAlpha(attributes & kPrimAlpha);
    kvUnbindTexture();
    kvSet2DStates();
    // A depth of -4 gives 0.25, thus distance 4; -0.5 gives 2, held to 1, thus distance 1.
    // Positive depths turn negative and land at 65535.
    float z = kvDepthToZ(polygonDepth(depth));
    for (int32_t i = 0; i < points; ++i)
        v[i] = {copy.points[2 * i] + 0.5f, copy.points[2 * i + 1] + 0.5f, z, 1.0f, copy.colors[i]};
    drawUP(type, kFvfScreen, primitives, v);
    kvResetTextureFilter();
}

void setQuadBlendFactors() {
    if (Device* d = kvGetDevice()) {
        d->setRenderState(RenderState::SrcBlend, blend::SrcAlpha);
        d->setRenderState(RenderState::DestBlend, QuadBlend == 1 ? blend::One : blend::InvSrcAlpha);
    }
}

// Four corners of an axis-aligned textured quad as one strip.
void drawTexturedRect(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, float z,
                      uint32_t color, float offset) {
    TlTexVertex* v = work<TlTexVertex>(4);
    if (!v) return;
    // The corners run in a Z so that the strip's two triangles share the diagonal from top right
    // to bottom left.
    v[0] = {x0 + offset, y0 + offset, z, 1.0f, color, u0, v0};
    v[1] = {x1 + offset, y0 + offset, z, 1.0f, color, u1, v0};
    v[2] = {x0 + offset, y1 + offset, z, 1.0f, color, u0, v1};
    v[3] = {x1 + offset, y1 + offset, z, 1.0f, color, u1, v1};
    drawUP(PrimitiveType::TriangleStrip, kFvfScreenTex, 2, v);
}

// Texture rectangle, mirroring and colour of a sprite frame.
struct SpriteLook {
    float u0, v0, u1, v1;
    uint32_t color;
};

SpriteLook spriteLook(const SpriteFrame& f, uint32_t attributes) {
    SpriteLook s{f.u0 * kUvScale, f.v0 * kUvScale, f.u1 * kUvScale, f.v1 * kUvScale, 0xFFFFFFFF};
    // Mirroring swaps the texture edges and leaves the rectangle alone: u from 0 to 1 becomes 1 to
    // 0.
    if (attributes & kPrimMirrorU) std::swap(s.u0, s.u1);
    if (attributes & kPrimMirrorV) std::swap(s.v0, s.v1);
    if (attributes & kPrimStrip) {
        const ColorF& c = kvMaterialColor;
        s.color = kvPackColorF(c.a, c.r, c.g, c.b);
    }
    return s;
}

void quadRecordStates(const QuadRecord* record) {
    kvSet2DStates();
    kvSetTexlist(record->texlist);
    if (record->texlist) kvDevSelectTexture(record->texture);
    setAddressWrap();
    kvSetPrimitiveAlpha(1);
    setQuadBlendFactors();
}

void quadRecordDraw(float left, float top, float right, float bottom, float u0, float v0, float u1, float v1,
                    float depth) {
    // depth is a negated inverse distance here: -0.5 means distance 2.
    drawTexturedRect(left, top, right, bottom, u0, v0, u1, v1, kvDepthToZ(-depth), QuadColor, 0.5f);
    kvResetTextureFilter();
}

// Fills count 3D vertices of a record; textured ones need texture coordinates.
template <typename T>
T* fill3D(int32_t count, const PolygonRecord* r) {
    T* v = work<T>(count);
    // Missing uvs are not noticed here; callers test them before asking for the textured type.
    if (!v || !r->points || !r->colors) return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const float* p = r->points + 3 * i;
        if constexpr (sizeof(T) == sizeof(TexVertex3D))
            v[i] = {p[0], p[1], p[2], r->colors[i], r->uvs[2 * i] * kUvScale, r->uvs[2 * i + 1] * kUvScale};
        else
            v[i] = {p[0], p[1], p[2], r->colors[i]};
    }
    return v;
}

void drawRecord3D(const PolygonRecord* record, int32_t count, uint32_t attributes, PrimitiveType type) {
    kvSet3DPrimitiveStates();
    kvSetAlphaMode((attributes & kPrimAlpha) ? 2 : 0);
    // Asking for texture without coordinates falls back to plain colours. No texture is chosen
    // here, so a textured draw relies on the caller's selection.
    bool textured = (attributes & kPrimTextured) && record->uvs;
    kvDevUpdateWorldMatrices();
    kvDevSetWorldTransform();
    if (textured) {
        if (TexVertex3D* v = fill3D<TexVertex3D>(count, record)) drawUP(type, kFvf3DTex, count - 2, v);
    } else {
        kvUnbindTexture();
        if (Vertex3D* v = fill3D<Vertex3D>(count, record)) drawUP(type, kFvf3D, count - 2, v);
    }
    // Reached also when the fill failed, so the world transform does not carry over into later
    // draws.
    kvDevResetWorldTransform();
}

} // namespace

float kvDepthToZ(float v) {
    // Takes an inverse distance: 0.25 becomes 4. Tiny, zero and negative values become 65535,
    // which also avoids a division by zero.
    float distance = v < kFarInverse ? 65535.0f : 1.0f / v;
    Device* d = kvGetDevice();
    if (!d) return 0.0f;
    Mat4 p = d->getTransform(TransformType::Projection);
    Viewport vp = d->getViewport();
    // (0, 0, distance, 1) through the projection: only its third and fourth columns count.
    float z = distance * p.m[10] + p.m[14];
    // For m[10] = 1, m[14] = -1, m[11] = 1 and m[15] = 0, distance 4 gives z = 3 and w = 4, so
    // 0.75 in a viewport from 0 to 1.
    float w = distance * p.m[11] + p.m[15];
    if (w == 0.0f) return vp.minZ;
    return vp.minZ + (z / w) * (vp.maxZ - vp.minZ);
}

void kvDrawColoredStrip2D(const ScreenVertex* vertices, int32_t count, uint32_t attributes) {
    if (count <= 2) return;
    TlVertex* v = work<TlVertex>(count);
    if (!v) return;
    kvSet2DStates();
    // Any attribute bit counts as alpha here. The depth below is an inverse distance per vertex,
    // without the limit that polygonDepth applies.
    kvSetPrimitiveAlpha(attributes != 0);
    kvUnbindTexture();
    for (int32_t i = 0; i < count; ++i) {
        const ScreenVertex& s = vertices[i];
        v[i] = {s.x + 0.5f, s.y + 0.5f, kvDepthToZ(s.depth), 1.0f, s.color};
    }
    drawUP(PrimitiveType::TriangleStrip, kFvfScreen, count - 2, v);
    kvResetTextureFilter();
}

void kvDrawTexturedStrip2D(const ScreenVertexTex* vertices, int32_t count, int32_t textureId, uint32_t attributes) {
    if (count <= 2) return;
    TlTexVertex* v = work<TlTexVertex>(count);
    if (!v) return;
    kvSet2DStates();
    kvBindTextureById(textureId);
    setAddressClamp();
    kvSetPrimitiveAlpha(attributes != 0);
    for (int32_t i = 0; i < count; ++i) {
        const ScreenVertexTex& s = vertices[i];
        v[i] = {s.x + 0.5f, s.y + 0.5f, kvDepthToZ(s.depth), 1.0f, s.color, s.u, s.v};
    }
    drawUP(PrimitiveType::TriangleStrip, kFvfScreenTex, count - 2, v);
    kvResetTextureFilter();
}

void kvDrawLineStrip2D(const PolygonRecord* record, int32_t count, float depth, uint32_t attributes) {
    (void)count;
    // The record's own count decides: five points make four segments.
    if (!record || record->count < 2) return;
    drawPolygon2D(record, record->count, PrimitiveType::LineStrip, record->count - 1, depth, attributes);
}

void kvDrawFan2D(const PolygonRecord* record, int32_t count, float depth, uint32_t attributes) {
    if (!record || count <= 2) return;
    drawPolygon2D(record, count, PrimitiveType::TriangleFan, count - 2, depth, attributes);
}

// n counts primitives, not points: 4 needs six points as fan or strip and twelve as separate
// triangles. The record must hold that many, because its count is not consulted. The fan bit wins
// over the strip bit.
void kvDrawPolygon2D(const PolygonRecord* record, int32_t n, float depth, uint32_t attributes) {
    if (!record || n <= 0) return;
    if (attributes & kPrimFan)
        kvDrawFan2D(record, n + 2, depth, attributes);
    else if (attributes & kPrimStrip)
        drawPolygon2D(record, n + 2, PrimitiveType::TriangleStrip, n, depth, attributes);
    else
        drawPolygon2D(record, 3 * n, PrimitiveType::TriangleList, n, depth, attributes);
}

// Prepares a run of kvDrawQuad2D calls, including the vertex layout. After a drawer that sets
// another layout, this has to be called again.
void kvBegin2DPolygons(uint32_t alpha) {
    kvSetPrimitiveAlpha(alpha);
    kvSet2DStates();
    if (Device* d = kvGetDevice()) d->setVertexShader(kFvfScreenTex);
    setAddressClamp();
}

void kvSetRectTexture(uint32_t n, uint32_t color) {
    rectColor = color; // kvSetRectColor (color)
    if (kvGetCurrentTexlist()) kvDevSelectTexture(n);
}

void kvDrawQuad2D(const ScreenQuad* q) {
    TlTexVertex* v = work<TlTexVertex>(4);
    Device* d = kvGetDevice();
    if (!v || !d) return;
    float z = kvDepthToZ(q->depth);
    // Steps a and b along the two edges, so the quad may be any parallelogram; the texture
    // coordinates follow two edges of their own. With x = 10, edge1x = 30 and no other offset,
    // corner(1, 0) lies at 40.5, the half pixel included.
    auto corner = [&](float a, float b) {
        return TlTexVertex{q->x + a * q->edge1x + b * q->edge2x + 0.5f,
                           q->y + a * q->edge1y + b * q->edge2y + 0.5f,
                           z,
                           1.0f,
                           rectColor,
                           q->u + a * q->texEdge1u + b * q->texEdge2u,
                           q->v + a * q->texEdge1v + b * q->texEdge2v};
    };
    v[0] = corner(0, 0);
    v[1] = corner(1, 0);
    v[2] = corner(0, 1);
    v[3] = corner(1, 1);
    // The layout is the one kvBegin2DPolygons set.
    d->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(TlTexVertex));
    ++kvDrawCallCount;
}

// Filled by position in ScreenQuad's field order, the unused one included. Edge one runs along x
// and edge two along y, so the cross terms are zero.
void kvDrawRect2D(const ScreenRect* r, float depth) {
    ScreenQuad q{r->x0, r->y0, depth, r->x1 - r->x0, 0.0f, 0.0f, r->y1 - r->y0, 0.0f,
                 r->u0, r->v0, r->u1 - r->u0, 0.0f, 0.0f, r->v1 - r->v0};
    kvDrawQuad2D(&q);
}

void kvEnd2DPolygons() { kvResetTextureFilter(); }

// Places the frame around its origin, turned by the sprite's angle when kPrimFan is set. frame is
// not checked against the table, so the caller keeps it in range.
void kvDrawScreenSprite(const Sprite* sprite, int32_t frame, float depth, uint32_t attributes) {
    if (!sprite || !sprite->texlist || !sprite->frames) return;
    kvSetTexlist(sprite->texlist);
    const SpriteFrame& f = sprite->frames[frame];
    SpriteLook look = spriteLook(f, attributes);
    // Edges relative to the pivot: width 32, originX 8 and scaleX 2 give -16 and 48.
    float left = -f.originX * sprite->scaleX, right = (f.width - f.originX) * sprite->scaleX;
    float top = -f.originY * sprite->scaleY, bottom = (f.height - f.originY) * sprite->scaleY;
    ScreenQuad q{};
    if (!(attributes & kPrimFan)) {
        q.x = sprite->position.x + left;
        q.y = sprite->position.y + top;
        q.edge1x = right - left;
        q.edge2y = bottom - top;
    } else {
        // A matrix of its own: the stack may be full, and its top is the caller's.
        Matrix turn;
        kvLoadIdentity(&turn);
        kvRotateZ(&turn, sprite->angle);
        // Three corners are enough, as kvDrawQuad2D derives the fourth from the two edges.
        const Vec3 c0{left, top, 0}, c1{right, top, 0}, c2{left, bottom, 0};
        Vec3 lt, rt, lb;
        kvTransformVector(&turn, &c0, &lt);
        kvTransformVector(&turn, &c1, &rt);
        kvTransformVector(&turn, &c2, &lb);
        q.x = sprite->position.x + lt.x;
        q.y = sprite->position.y + lt.y;
        q.edge1x = rt.x - lt.x;
        q.edge1y = rt.y - lt.y;
        q.edge2x = lb.x - lt.x;
        q.edge2y = lb.y - lt.y;
    }
    q.u = look.u0;
    q.v = look.v0;
    q.texEdge1u = look.u1 - look.u0;
    q.texEdge2v = look.v1 - look.v0;
    q.depth = -1.0f / depth;
    kvBegin2DPolygons(attributes & kPrimSpriteAlpha);
    // The 16-bit cast keeps a negative texture number from being extended to 32 bits: -1 arrives
    // as 65535.
    kvSetRectTexture(static_cast<uint16_t>(f.texture), look.color);
    kvDrawQuad2D(&q);
    kvResetTextureFilter();
}

void kvResetQuadBlend() { QuadBlend = 0; }
void kvResetQuadColor() { QuadColor = 0xFFFFFFFF; }
void kvSetQuadColor(float a, float r, float g, float b) { QuadColor = kvPackColorF(a, r, g, b); }

void kvDrawQuadRecord2D(const QuadRecord* record, float x, float y, float depth, float scaleX, float scaleY,
                        float unused, int16_t alignX, int16_t alignY) {
    (void)unused;
    if (!record) return;
    quadRecordStates(record);
    float w = scaleX * record->width, h = scaleY * record->height;
    float k = record->mode == 0 ? 1.0f / 256.0f : 1.0f;
    // With p = 100 and size 40, align 0 centres the quad by starting at 80, 1 starts it at 60 so
    // that it ends at 100, and other values start it at 100.
    auto start = [](float p, float size, int16_t align) {
        return align == 0 ? p - size / 2 : align == 1 ? p - size : p;
    };
    float left = start(x, w, alignX), top = start(y, h, alignY);
    quadRecordDraw(left, top, left + w, top + h, record->u0 * k, record->v0 * k, record->u1 * k,
                   record->v1 * k, depth);
}

void kvDrawQuadRecord2DAt(const QuadRecord* record, float left, float top, float right, float bottom, float depth) {
    if (!record) return;
    quadRecordStates(record);
    constexpr float k = 1.0f / 256.0f;
    quadRecordDraw(left, top, right, bottom, record->u0 * k, record->v0 * k, record->u1 * k, record->v1 * k, depth);
}

void kvDrawPrimitive2D(uint32_t color, float x0, float y0, float x1, float y1, float depth) {
    TlVertex* v = work<TlVertex>(4);
    if (!v) return;
    kvSet2DStates();
    kvUnbindTexture();
    kvSetPrimitiveAlpha((color >> 24) != 0xFF);
    setQuadBlendFactors();
    // Both branches give -1.01 at depth 0. Negative depths go on linearly, -1 giving -2.01, while
    // positive ones approach -1, depth 1 giving -1.005; the divisor is at least 1 there.
    float d = depth < 0.0f ? -1.01f + depth : (-1.01f - (-1.0f)) / (depth + 1.0f) + (-1.0f);
    float k = -d / kvProjection.scale;
    float z = kvDepthToZ(depth);
    auto corner = [&](float x, float y) {
        return TlVertex{(x - 320.0f) * k + 0.5f, (240.0f - y) * k + 0.5f, z, 1.0f, color};
    };
    v[0] = corner(x0, y0);
    v[1] = corner(x1, y0);
    v[2] = corner(x0, y1);
    v[3] = corner(x1, y1);
    drawUP(PrimitiveType::TriangleStrip, kFvfScreen, 2, v);
    kvResetTextureFilter();
}

void kvBegin3DStrips(uint32_t textured) {
    // textured only picks the alpha mode; the vertex layout carries texture coordinates either
    // way.
    kvSetAlphaMode(textured ? 2 : 0);
    kvSet3DPrimitiveStates();
    if (Device* d = kvGetDevice()) d->setVertexShader(kFvf3DTex);
    setAddressClamp();
}

void kvDrawStrip3DVertices(const StripVertex3D* vertices, int32_t count) {
    if (count < 3) return;
    TexVertex3D* v = work<TexVertex3D>(count);
    Device* d = kvGetDevice();
    if (!v || !d) return;
    for (int32_t i = 0; i < count; ++i) {
        const StripVertex3D& s = vertices[i];
        // Copied field by field, because the input keeps colour last and the device layout wants
        // it before u and v.
        v[i] = {s.x, s.y, s.z, s.color, s.u, s.v};
    }
    kvDevUpdateWorldMatrices();
    kvDevSetWorldTransform();
    d->drawPrimitiveUP(PrimitiveType::TriangleStrip, count - 2, v, sizeof(TexVertex3D));
    ++kvDrawCallCount;
    kvDevResetWorldTransform();
}

// Empty because each strip already resets its world transform; the states from kvBegin3DStrips
// remain.
void kvEnd3DStrips() {}

void kvDrawStrip3D(const StripVertex3D* vertices, int32_t count, uint32_t textured) {
    kvBegin3DStrips(textured);
    kvDrawStrip3DVertices(vertices, count);
    kvEnd3DStrips();
}

void kvDrawTriangleFan3D(const PolygonRecord* record, int32_t count, uint32_t attributes) {
    if (!record || count <= 2) return;
    drawRecord3D(record, count, attributes, PrimitiveType::TriangleFan);
}

// count is in points here, unlike n in kvDrawPolygon2D. Without the strip bit the points form a
// fan.
void kvDrawPolygon3D(const PolygonRecord* record, int32_t count, uint32_t attributes) {
    if (!record || count < 3) return;
    drawRecord3D(record, count, attributes,
                 (attributes & kPrimStrip) ? PrimitiveType::TriangleStrip : PrimitiveType::TriangleFan);
}

void kvDrawLines3D(const PolygonRecord* record, int32_t count, uint32_t attributes) {
    (void)count;
    if (!record) return;
    kvSetAlphaMode((attributes & kPrimAlpha) ? 2 : 0);
    // kvDevDrawLines3D (record): the texture manager's line-list draw.
    int32_t n = record->count;
    kvDevUpdateWorldMatrices();
    kvDevSetWorldTransform();
    if (n > 1) {
        if (Vertex3D* v = fill3D<Vertex3D>(n, record)) {
            kvUnbindTexture();
            // Points pair up into lines, so an odd last one is filled but not drawn: 5 points give
            // 2 lines.
            drawUP(PrimitiveType::LineList, kFvf3D, static_cast<uint32_t>(n / 2), v);
        }
    }
    kvDevResetWorldTransform();
}

// Leaves the vertices in the work area for the caller to draw before another drawer overwrites
// them.
bool kvFillColoredVertices3D(int32_t count, const PolygonRecord* record) {
    return fill3D<Vertex3D>(count, record) != nullptr;
}

bool kvFillTexturedVertices3D(int32_t count, const PolygonRecord* record) {
    return record->uvs && fill3D<TexVertex3D>(count, record) != nullptr;
}

void kvDrawWorldSprite(const Sprite* sprite, int32_t frame, uint32_t attributes) {
    if (!sprite || !sprite->texlist || !sprite->frames) return;
    kvSetTexlist(sprite->texlist);
    const SpriteFrame& f = sprite->frames[frame];
    kvDevSelectTexture(static_cast<uint16_t>(f.texture));
    float left = -f.originX, right = f.width - f.originX;
    float top = -f.originY, bottom = f.height - f.originY;
    float px = sprite->position.x, py = sprite->position.y, pz = 0.0f;
    bool onScreen = (attributes & kPrimOnScreen) != 0;
    if (onScreen) {
        Vec3 p;
        kvTransformPoint(nullptr, &sprite->position, &p);
        // Points at or behind the eye are dropped before the division by p.z.
        if (p.z <= 0.0f) return;
        // Perspective factor: scale 500 at distance 250 gives 2, so a frame 32 units wide covers
        // 64 pixels before the sprite's own scale.
        float k = kvProjection.scale / p.z;
        px = p.x * k + kvDisplay.halfPixelWidth;
        py = p.y * k + kvDisplay.halfPixelHeight;
        left *= k, right *= k, top *= k, bottom *= k;
        pz = p.z;
    }
    float x0 = px + left * sprite->scaleX, x1 = px + right * sprite->scaleX;
    float y0 = py + top * sprite->scaleY, y1 = py + bottom * sprite->scaleY;
    SpriteLook look = spriteLook(f, attributes);
    setAddressClamp();
    kvSet3DPrimitiveStates();
    if (onScreen) {
        kvSetPrimitiveAlpha(attributes & kPrimSpriteAlpha);
        // Distance 4 is passed as 0.25. Extremely near points skip the division, whose result
        // would be huge, and take z 0.
        float z = pz < kFarInverse ? 0.0f : kvDepthToZ(1.0f / pz);
        drawTexturedRect(x0, y0, x1, y1, look.u0, look.v0, look.u1, look.v1, z, look.color, 0.0f);
        return;
    }
    kvDevUpdateWorldMatrices();
    kvSetAlphaMode((attributes & kPrimSpriteAlpha) ? 2 : 0);
    kvDevSetWorldTransform();
    if (TexVertex3D* v = work<TexVertex3D>(4)) {
        float z = sprite->position.z;
        v[0] = {x0, y0, z, look.color, look.u0, look.v0};
        v[1] = {x1, y0, z, look.color, look.u1, look.v0};
        v[2] = {x0, y1, z, look.color, look.u0, look.v1};
        v[3] = {x1, y1, z, look.color, look.u1, look.v1};
        drawUP(PrimitiveType::TriangleStrip, kFvf3DTex, 2, v);
    }
    kvDevResetWorldTransform();
}

void kvTransformPoints(const Matrix* m, const Vec3* in, Vec3* out, int32_t count) {
    const Matrix* t = m ? m : kvMatrixStack.current;
    if (!t) return;
    for (int32_t i = 0; i < count; ++i) {
        // The copy lets in and out be the same array. Points are row vectors with the translation
        // in m[12] to m[14]; with no matrix at all, out is left untouched.
        Vec3 p = in[i];
        out[i] = {p.x * t->m[0] + p.y * t->m[4] + p.z * t->m[8] + t->m[12],
                  p.x * t->m[1] + p.y * t->m[5] + p.z * t->m[9] + t->m[13],
                  p.x * t->m[2] + p.y * t->m[6] + p.z * t->m[10] + t->m[14]};
    }
}

void kvSubtractMatrix(Matrix* destination, const Matrix* m) {
    Matrix* t = destination ? destination : kvMatrixStack.current;
    if (!t || !m) return;
    // A null destination means the top of the matrix stack is changed in place.
    for (int i = 0; i < 16; ++i) t->m[i] -= m->m[i];
}
