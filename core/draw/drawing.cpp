/*
 * Passes the game's drawing calls on to the kv graphics library and keeps the state that goes with
 * them: texture list, blend byte, material colour, 2D origin and view planes. Primitive, model and
 * tree calls return early while LogicPassesLeft is nonzero. Object trees are walked on the
 * library's matrix stack, with an optional sphere test against the planes that SetNearFarPlanes
 * stores. Texture list, blend and material settings last until the next change, so a caller sets
 * them before it draws.
 */
#include "core/draw/drawing.h"

#include <algorithm>
#include <cmath>

#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/work.h"
#include "host/gfx/device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/display.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/texture_manager.h"

TexList* DrawTexlist = nullptr;
uint32_t DrawTextureNumber = 0;
uint8_t DrawBlendByte = 0;
static int32_t DefaultZCompare = 1;  // 1 less, 3 less or equal, 7 always
ColorF CurrentMaterialColor{0, 0, 0, 0};
static ColorF StoredMaterialColor{0, 0, 0, 0};  // stored by SetMaterial
ColorF DefaultMaterialColor{0, 0, 0, 0};
ColorF AltMaterialColor{0, 0, 0, 0};
Draw2DParams Draw2D{};
float ScreenScaleX = 1.0f;
float ScreenScaleY = 1.0f;
float NearPlane = -1.0f;
float FarPlane = -2049.0f;
// The planes SetNearFarPlanes saw last, kept so that an unchanged pair skips the projection
// rewrite.
static float ProjectionNearCache = 0.0f;
static float ProjectionFarCache = 0.0f;
// No angle set yet.
int32_t PerspectiveAngle = -1;

namespace {

// 1/255: a stored coordinate of 255 becomes 1.0, and 510 becomes 2.0.
constexpr float kUvScale = 0.003921569f;
constexpr float kVisibleXFactor = 1.0f;
// Below 1, this shrinks the projected height in CheckObjectVisible, so a sphere somewhat past the
// top or bottom edge still counts as visible.
constexpr float kVisibleYFactor = 0.85f;

bool skipDrawing() { return LogicPassesLeft != 0; }

// Textured primitives need their texture list loaded.
bool texturesMissing(uint32_t attributes) {
    return (attributes & kPrimTextured) && IsTexlistNotLoaded(DrawTexlist);
}


// The order translate, rotate, scale matters: each step multiplies the current matrix, so the
// scale acts on the model first and never stretches the node's own position.
void applyNodeTransform(const ObjectNode* n) {
    uint32_t f = n->flags & kNodeNoTransform;
    if (!(f & kNodeNoTranslate)) kvTranslateCurrentByVector(&n->position);
    if (!(f & kNodeNoRotate)) {
        if (n->flags & kNodeRotateZXY)
            kvRotateZXY(nullptr, n->rotation[0], n->rotation[1], n->rotation[2]);
        else
            kvRotateXYZ(nullptr, n->rotation[0], n->rotation[1], n->rotation[2]);
    }
    if (!(f & kNodeNoScale)) kvScaleCurrentByVector(&n->scale);
}

// cull: false draws every model; running is the scale product so far.
void walkTree(ObjectNode* node, bool cull, float running) {
    // Siblings are looped and children recursed. The pop comes after the child call, so children
    // inherit this node's matrix while the next sibling starts again from the parent's.
    for (; node; node = node->sibling) {
        bool push = (node->flags & kNodeNoTransform) != kNodeNoTransform;
        float scale = running;
        if (push) {
            kvPushMatrixDup();
            applyNodeTransform(node);
            // The sphere grows by the largest axis: a running scale of 1 and a node scale of (2,
            // -3, 1) give 3, so a radius of 10 is tested as 30.
            if (cull && !(node->flags & kNodeNoScale)) scale *= MaxAbsComponent(&node->scale);
        }
        if (!(node->flags & kNodeNoDraw)) {
            auto* model = static_cast<Model*>(node->model);
            // A scale of 0 or a model radius of 0 switches the test off and the model is drawn. A
            // culled model does not stop its children, which are tested on their own.
            if (!cull || scale == 0.0f || !model || model->radius == 0.0f ||
                CheckObjectVisible(&model->center, scale * model->radius))
                DrawModelDirect(model);
        }
        if (!(node->flags & kNodeNoChildren)) walkTree(node->child, cull, scale);
        if (push) kvPopMatrix1();
    }
}

} // namespace

void Set2DOriginScaled(const Draw2DParams* params) {
    Draw2D = *params;
    Draw2D.x *= ScreenScaleX;
    Draw2D.y *= ScreenScaleY;
}

// Keeps the offset from the middle of a 640 by 480 layout unscaled: with ScreenScaleX 2, x = 330
// becomes 650, still 10 right of the centre at 640.
void Set2DOriginCentred(const Draw2DParams* params) {
    Draw2D = *params;
    Draw2D.x = Draw2D.x - 320.0f + 320.0f * ScreenScaleX;
    Draw2D.y = Draw2D.y - 240.0f + 240.0f * ScreenScaleY;
}

void DrawPolygon2D(const PolygonRecord* record, int32_t count, float depth, uint32_t attributes) {
    if (skipDrawing() || !record) return;
    if (!(attributes & kPrimTextured)) {
        // The library takes a triangle count, and a strip of 4 points holds 2 triangles.
        kvDrawPolygon2D(record, count - 2, depth, (attributes & 0x80000062) | 2);
        return;
    }
    // A textured polygon is the axis-aligned rectangle around its first four points.
    if (!record->points || !record->colors || !record->uvs || count < 4) return;
    const float* p = record->points;
    const int16_t* t = record->uvs;
    // Start from the first point, then widen over the next three, so the corners may come in any
    // order. Only the first colour is used, for the whole rectangle.
    ScreenRect r{p[0], p[1], p[0], p[1], t[0] * kUvScale, t[1] * kUvScale, t[0] * kUvScale, t[1] * kUvScale};
    for (int i = 1; i < 4; ++i) {
        r.x0 = std::min(r.x0, p[2 * i]);
        r.x1 = std::max(r.x1, p[2 * i]);
        r.y0 = std::min(r.y0, p[2 * i + 1]);
        r.y1 = std::max(r.y1, p[2 * i + 1]);
        r.u0 = std::min(r.u0, t[2 * i] * kUvScale);
        r.u1 = std::max(r.u1, t[2 * i] * kUvScale);
        r.v0 = std::min(r.v0, t[2 * i + 1] * kUvScale);
        r.v1 = std::max(r.v1, t[2 * i + 1] * kUvScale);
    }
    kvBegin2DPolygons(attributes & kPrimAlpha);
    kvSetRectTexture(ApplyCurrentTexlist(), record->colors[0]);
    kvDrawRect2D(&r, 1.0f);
    kvEnd2DPolygons();
}

void DrawPolygon2DOverlay(const PolygonRecord* record, int32_t count, float depth, uint32_t attributes) {
    if (skipDrawing() || texturesMissing(attributes)) return;
    // Compare mode 7 passes everywhere and writes are off, so the overlay covers the scene without
    // leaving depth behind. Afterwards the default compare mode returns, not whichever mode was
    // set before the call.
    kvSetZCompare(7);
    kvSetZWrite(0);
    DrawPolygon2D(record, count, depth, attributes);
    kvSetZWrite(1);
    kvSetZCompare(static_cast<uint32_t>(DefaultZCompare));
}

void DrawLines3D(const PolygonRecord* record, int32_t count, uint32_t attributes) {
    if (skipDrawing() || texturesMissing(attributes)) return;
    kvDrawLines3D(record, count, attributes);
}

void DrawPolygon3D(const PolygonRecord* record, int32_t count, uint32_t attributes) {
    if (skipDrawing() || texturesMissing(attributes)) return;
    kvDrawPolygon3D(record, count, attributes);
}

void DrawTriangleFan3D(const PolygonRecord* record, int32_t count, uint32_t attributes) {
    if (skipDrawing() || texturesMissing(attributes)) return;
    kvDrawTriangleFan3D(record, count, attributes);
}

void DrawLine3D(float x0, float y0, float z0, float x1, float y1, float z1) {
    const float points[6] = {x0, y0, z0, x1, y1, z1};
    const uint32_t colors[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    // The record holds 2 points, while the count passed on is 1 because DrawLines3D counts lines.
    PolygonRecord r{points, colors, nullptr, 2};
    DrawLines3D(&r, 1, 0);
}

void DrawLine3DV(const Vec3* a, const Vec3* b) { DrawLine3D(a->x, a->y, a->z, b->x, b->y, b->z); }

void DrawTextureRect(const ScreenVertexTex* vertices, int32_t count, int32_t texture, uint32_t attributes) {
    if (skipDrawing()) return;
    // Screen-space texture is never fogged.
    const bool fogged = StageFogActive != 0;
    if (fogged) FogOff();
    kvDrawTexturedStrip2D(vertices, count, texture, attributes);
    if (fogged) FogOn();
}

void SetDefaultZCompare(int32_t mode) { DefaultZCompare = mode; }
void RestoreZCompare() { kvSetZCompare(static_cast<uint32_t>(DefaultZCompare)); }

int32_t SetTexlist(TexList* list) {
    DrawTexlist = list;
    DrawTextureNumber = 0;
    return kvSetTexlist(list);
}

void SelectTexture(uint32_t n) {
    DrawTextureNumber = n;
    // The number is remembered even without a list, for a later ApplyCurrentTexlist.
    if (DrawTexlist) kvSelectTexture(n);
}

// Sends the list to the library again, in case a direct library call changed it, and unlike
// SetTexlist keeps the selected number.
uint32_t ApplyCurrentTexlist() {
    kvSetTexlist(DrawTexlist);
    return DrawTextureNumber;
}

void SetBlendMode(BlendSlot which, BlendFactor factor) {
    // Each factor owns one nibble: with the byte at 0x54, a destination factor numbered 3 gives
    // 0x34 and leaves the source 4 alone.
    const uint32_t number = BlendFactorNumber(factor) & 0x0F;
    if (which == BlendSlot::Source)
        DrawBlendByte = static_cast<uint8_t>((DrawBlendByte & 0xF0) | number);
    else
        DrawBlendByte = static_cast<uint8_t>((DrawBlendByte & 0x0F) | number << 4);
    kvSetBlendMode(which, factor);
}

void ApplyMaterialColor(const ColorF* color) {
    CurrentMaterialColor = {std::clamp(color->a, -1.0f, 1.0f), std::clamp(color->r, -1.0f, 1.0f), std::clamp(color->g, -1.0f, 1.0f),
                            std::clamp(color->b, -1.0f, 1.0f)};
    kvSetMaterialColor(&CurrentMaterialColor);
}

void SetMaterial(float a, float r, float g, float b) {
    // Stored before clamping, so ResetMaterialAlt can bring this colour back after ResetMaterial
    // or another ApplyMaterialColor has replaced it.
    StoredMaterialColor = {a, r, g, b};
    ApplyMaterialColor(&StoredMaterialColor);
}

void ResetMaterialAlt() { ApplyMaterialColor(&StoredMaterialColor); }
void ResetMaterial() { ApplyMaterialColor(&DefaultMaterialColor); }

static DrawingGameLink GameLink;

void SetDrawingGameLink(const DrawingGameLink& link) { GameLink = link; }

void HighlightWhenPlayerNear(const TaskWork* work, uint16_t characterMask) {
    const uint32_t character = GameLink.playerCharacter ? GameLink.playerCharacter(0) : 0;
    // The mask has 16 bits, so a character number from 16 up has no bit and leaves the material as
    // it was. Without a hook the number is 0, which tests bit 0.
    if (character >= 16 || !(characterMask & (1u << character))) return;
    static const ColorF kNear{0.0f, 0.5f, 0.5f, 0.5f};
    static const ColorF kFar{0.0f, 0.0f, 0.0f, 0.0f};
    const bool near = GameLink.playerInSphere && GameLink.playerInSphere(&work->position, 20.0f);
    // The colour stays applied after the return, so the caller draws next and then resets the
    // material.
    ApplyMaterialColor(near ? &kNear : &kFar);
}

void SetClearColor(uint32_t c0, uint32_t c1, uint32_t c2) {
    kvSetClearColor(c0 | 0xFF000000, c1 | 0xFF000000, c2 | 0xFF000000);
}

// Null and empty lists count as not loaded, and so does a list with a single missing texture. The
// empty test comes first because the last check reads entry 0.
int32_t IsTexlistNotLoaded(const TexList* list) {
    if (!list || list->count == 0 || !list->entries) return 1;
    for (uint32_t i = 0; i < list->count; ++i)
        if (!list->entries[i].texture) return 1;
    if (reinterpret_cast<intptr_t>(list->entries[0].name) == -1) return 1;
    return 0;
}

int32_t CheckObjectVisible(const Vec3* centre, float radius) {
    if (skipDrawing()) return 0;
    // A margin of a fifth: a radius of 10 is tested as 12.
    float r = radius * 1.2f;
    Vec3 v;
    kvTransformPoint(nullptr, centre, &v);
    // Depths are negative in front of the camera. A centre at view z 100 with r = 12 spans -88 to
    // -112, and is rejected only when all of that span lies beyond the far plane or before the
    // near one.
    if (r - v.z < FarPlane || -v.z - r > NearPlane) return 0;
    // Projects at the sphere's far side, here 1/112. The near test above keeps the divisor away
    // from zero as long as NearPlane is negative.
    float w = -1.0f / (-v.z - r);
    float p = kvProjection.scale * kVisibleXFactor;
    // Negative because screen y runs downward while view y runs upward.
    float q = -(kVisibleYFactor * kvProjection.scale);
    float cx = kvProjection.centreX, cy = kvProjection.centreY;
    if ((v.x + r) * p * w + cx < 0.0f) return 0;
    if ((v.x - r) * p * w + cx > 640.0f * ScreenScaleX) return 0;
    if ((v.y - r) * q * w + cy < 0.0f) return 0;
    if ((v.y + r) * q * w + cy > 480.0f * ScreenScaleY) return 0;
    return 1;
}

int32_t CheckPointVisible(float x, float y, float z, float radius) {
    Vec3 v{x, y, z};
    return CheckObjectVisible(&v, radius);
}

float MaxAbsComponent(const Vec3* v) { return std::max({std::fabs(v->x), std::fabs(v->y), std::fabs(v->z)}); }

float NormalizeVector(Vec3* v) {
    float length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    // A zero vector has no direction; it stays zero and the returned 0 tells the caller so.
    if (length == 0.0f) {
        *v = {0.0f, 0.0f, 0.0f};
        return 0.0f;
    }
    v->x /= length;
    v->y /= length;
    v->z /= length;
    return length;
}

// Null is the only absent model: whatever builds native records from file or
// library data turns the small values that meant "absent" there into null.
void DrawModelDirect(Model* model) {
    if (skipDrawing() || !model) return;
    kvDrawModel(model);
}

void DrawObjectTree(ObjectNode* node) {
    if (skipDrawing()) return;
    walkTree(node, false, 0.0f);
}

void DrawObjectTreeCulled(ObjectNode* node, float scale) {
    if (skipDrawing()) return;
    walkTree(node, true, scale);
}

void SetNearFarPlanes(float nearZ, float farZ) {
    kvSetNearFarPlanes(nearZ, farZ);
    // Read back from the library instead of the arguments, then negated to match the depths
    // CheckObjectVisible compares.
    NearPlane = -kvProjection.nearZ;
    FarPlane = -kvFarDistance();
    if (NearPlane == ProjectionNearCache && FarPlane == ProjectionFarCache) return;
    ProjectionNearCache = NearPlane;
    ProjectionFarCache = FarPlane;
    host::gfx::Device* d = kvGetDevice();
    float n = -NearPlane, f = -FarPlane;
    // Equal planes would divide by zero below.
    if (!d || f == n) return;
    host::gfx::Mat4 m = d->getTransform(host::gfx::TransformType::Projection);
    // Only the two depth terms change, so the perspective scale stays. They map view depth n to 0
    // and f to 1: with n = 1 and f = 2049, m[10] is 2049/2048 and m[14] is its negative.
    m.m[10] = f / (f - n);
    m.m[14] = -n * f / (f - n);
    d->setTransform(host::gfx::TransformType::Projection, m);
}

void kvSetPerspective(int32_t angle) {
    // The library's own angle decides: a direct library call (or a screen
    // projection or camera record) may have changed the scale since our last call.
    if (angle != kvProjection.angle) kvSetPerspectiveDirect(angle);
    PerspectiveAngle = angle;
}

// The angle last set through kvSetPerspective, or -1 before that. Direct library calls do not show
// here, which lets the late-draw flush switch angles and return to this one.
int32_t GetPerspective() { return PerspectiveAngle; }

void ResetLightPalette() {
    if (LightSetWord != 0) LightSetWord = 0;
}
