#pragma once
// Screen and world primitives: 2D strips, fans, lines, rectangles and
// textured quads in screen pixels, 3D strips, fans and lines in the current
// model space, and sprites on screen or in the world. All are drawn at once
// from the primitive work area.
#include <cstdint>

#include "platform/kv/math.h"

struct TexList;

// Points (2D: x, y; 3D: x, y, z), one ARGB colour per point, texture
// coordinates in 1/255 units (may be null), and the point count.
struct PolygonRecord {
    const float* points;
    const uint32_t* colors;
    const int16_t* uvs;
    int32_t count;
};

struct ScreenVertex {
    float x, y, depth;
    uint32_t color;
};
struct ScreenVertexTex {
    float x, y, depth, u, v;
    uint32_t color;
};
struct StripVertex3D {
    float x, y, z, u, v;
    uint32_t color;
};
struct ScreenRect {
    float x0, y0, x1, y1, u0, v0, u1, v1;
};
struct ScreenQuad {
    float x, y, depth;
    float edge1x, edge1y;
    float edge2x, edge2y;
    float unused;
    float u, v;
    float texEdge1u, texEdge1v;
    float texEdge2u, texEdge2v;
};
struct QuadRecord {
    uint32_t mode; // 0: texture rectangle in 1/256 units, else in texture units
    float width, height;
    float u0, v0, u1, v1;
    TexList* texlist;
    uint32_t texture;
};
struct SpriteFrame {
    int16_t width, height;
    int16_t originX, originY;
    int16_t u0, v0, u1, v1; // 1/255 units
    int16_t texture;
    int16_t unused;
};
static_assert(sizeof(ScreenVertex) == 16);
static_assert(sizeof(ScreenVertexTex) == 24);
static_assert(sizeof(StripVertex3D) == 24);
static_assert(sizeof(ScreenRect) == 32);
static_assert(sizeof(ScreenQuad) == 56);
static_assert(sizeof(SpriteFrame) == 20);

// The sprite record the library draws and the game queues.
struct Sprite {
    Vec3 position;
    float scaleX, scaleY;
    int32_t angle;
    TexList* texlist;
    const SpriteFrame* frames;
};

// Attribute bits of the primitive calls.
constexpr uint32_t kPrimFan = 0x1;          // polygons: fan; screen sprite: turn by the angle
constexpr uint32_t kPrimStrip = 0x2;        // polygons: strip; sprites: constant material colour
constexpr uint32_t kPrimMirrorU = 0x4;
constexpr uint32_t kPrimMirrorV = 0x8;
constexpr uint32_t kPrimOnScreen = 0x10;    // world sprite projected to the screen
constexpr uint32_t kPrimSpriteAlpha = 0x20;
constexpr uint32_t kPrimAlpha = 0x40;
constexpr uint32_t kPrimTextured = 0x80000000;

// Exported for tests.
extern uint32_t QuadColor;
extern uint32_t QuadBlend;

// 2D.
void kvDrawColoredStrip2D(const ScreenVertex* vertices, int32_t count, uint32_t attributes);
void kvDrawTexturedStrip2D(const ScreenVertexTex* vertices, int32_t count, int32_t textureId, uint32_t attributes);
void kvDrawLineStrip2D(const PolygonRecord* record, int32_t count, float depth, uint32_t attributes);
void kvDrawFan2D(const PolygonRecord* record, int32_t count, float depth, uint32_t attributes);
void kvDrawPolygon2D(const PolygonRecord* record, int32_t n, float depth, uint32_t attributes);
void kvBegin2DPolygons(uint32_t alpha);
void kvSetRectTexture(uint32_t n, uint32_t color);
void kvDrawQuad2D(const ScreenQuad* quad);
void kvDrawRect2D(const ScreenRect* rect, float depth);
void kvEnd2DPolygons();
void kvDrawScreenSprite(const Sprite* sprite, int32_t frame, float depth, uint32_t attributes);
void kvResetQuadBlend();
void kvResetQuadColor();
void kvSetQuadColor(float a, float r, float g, float b);
void kvDrawQuadRecord2D(const QuadRecord* record, float x, float y, float depth, float scaleX, float scaleY,
                        float unused, int16_t alignX, int16_t alignY);
void kvDrawQuadRecord2DAt(const QuadRecord* record, float left, float top, float right, float bottom, float depth);
void kvDrawPrimitive2D(uint32_t color, float x0, float y0, float x1, float y1, float depth);

// 3D.
void kvBegin3DStrips(uint32_t textured);
void kvDrawStrip3DVertices(const StripVertex3D* vertices, int32_t count);
void kvEnd3DStrips();
void kvDrawStrip3D(const StripVertex3D* vertices, int32_t count, uint32_t textured);
void kvDrawTriangleFan3D(const PolygonRecord* record, int32_t count, uint32_t attributes);
void kvDrawPolygon3D(const PolygonRecord* record, int32_t count, uint32_t attributes);
void kvDrawLines3D(const PolygonRecord* record, int32_t count, uint32_t attributes);
// Both return false when the work area cannot hold count vertices.
bool kvFillColoredVertices3D(int32_t count, const PolygonRecord* record);
bool kvFillTexturedVertices3D(int32_t count, const PolygonRecord* record);
void kvDrawWorldSprite(const Sprite* sprite, int32_t frame, uint32_t attributes);

// Helpers.
void kvTransformPoints(const Matrix* m, const Vec3* in, Vec3* out, int32_t count);
void kvSubtractMatrix(Matrix* destination, const Matrix* m);
// Device z of an inverse distance v, as the 2D primitives place their depth.
float kvDepthToZ(float v);
