/*
 * Gathers drawing and geometry helpers for effects: node trees with replaceable parts, number
 * sprites, lens flares, a light beam, a glowing sphere strip and a twelve-point rope. Most of the
 * drawing goes to the late-draw queue with its own depth or flags, and the drawing entry points
 * that test LogicPassesLeft do nothing until it is 0. The sphere strip is one shared static model
 * that must be built before it is shaped, faded or drawn. The rope lives in the caller's RopeWork,
 * which is reset once, stepped on each pass and then drawn as lines.
 */
#include "objects/effects/draw_helpers.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/task.h"
#include "player/camera/camera.h"
#include "platform/kv/primitives.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/land/land_math.h"

// DigitSpriteNow reads this and DigitFrames on each draw, so replacing them takes effect with the
// next number drawn.
TexList* DigitTexlist;
const SpriteFrame* DigitFrames;

namespace {

constexpr float kDigitDepths[5] = {22046.5f, 22046.498f, 22046.498f, 22046.496f, 22046.496f};
constexpr uint32_t kDigitAttributes = 0x20;
constexpr uint32_t kDigitQueueFlags = 4;

// The common digit sprites; their texture list comes with the common data.
Sprite DigitSprite = {{0, 0, 0}, 1.0f, 1.0f, 0, nullptr, nullptr};

Sprite DigitSpriteNow() {
    Sprite s = DigitSprite;
    s.texlist = DigitTexlist;
    s.frames = DigitFrames;
    return s;
}

void ApplyNodeTransform(const ObjectNode* n) {
    kvTranslate(nullptr, n->position.x, n->position.y, n->position.z);
    if (n->rotation[2]) kvRotateZ(nullptr, n->rotation[2]);
    if (n->rotation[0]) kvRotateX(nullptr, n->rotation[0]);
    if (n->rotation[1]) kvRotateY(nullptr, n->rotation[1]);
    kvScale(nullptr, n->scale.x, n->scale.y, n->scale.z);
}

const NodeHook* FindHook(const NodeHook* hooks, const ObjectNode* node) {
    // The table ends at the first row without a node, and a null table has no hooks. If a node is
    // listed twice, the first row wins.
    for (const NodeHook* h = hooks; h != nullptr && h->node != nullptr; ++h) {
        if (h->node == node) return h;
    }
    return nullptr;
}

// Walks siblings in a loop and children by recursion, inside the matrix of their parent. A hooked
// node's transform is not applied here: the hook must apply it if the children are to follow. A
// row with a null hook hides the model but still draws the children. Nodes without a model are
// never looked up, so a hook on one does not run.
void DrawHooked(ObjectNode* node, const NodeHook* hooks, bool sorted) {
    for (ObjectNode* n = node; n != nullptr; n = n->sibling) {
        kvPushMatrix(nullptr);
        if (n->model == nullptr) {
            ApplyNodeTransform(n);
        } else if (const NodeHook* h = FindHook(hooks, n)) {
            if (h->hook != nullptr) h->hook(n);
        } else {
            ApplyNodeTransform(n);
            if (sorted) {
                // The largest absolute scale of this node alone goes to the culling: 1, -2 and 0.5
                // give 2. Scales of parent nodes are not counted in.
                const float s = std::fmax(std::fabs(n->scale.x), std::fmax(std::fabs(n->scale.y), std::fabs(n->scale.z)));
                LateDrawModelCulled(static_cast<Model*>(n->model), 1, s);
            } else {
                DrawModelDirect(static_cast<Model*>(n->model));
            }
        }
        if (n->child != nullptr) {
            kvPushMatrix(nullptr);
            DrawHooked(n->child, hooks, sorted);
            kvPopMatrix1();
        }
        kvPopMatrix1();
    }
}

} // namespace

void DrawModelWithNodeHooks(ObjectNode* root, const NodeHook* hooks) {
    if (LogicPassesLeft != 0 || root == nullptr) return;
    DrawHooked(root, hooks, false);
}

// Queues the models for late drawing, where DrawModelWithNodeHooks draws them on the spot. In
// both, the siblings of the root are drawn too.
void DrawMotionModelWithNodeHooks(ObjectNode* root, const NodeHook* hooks) {
    if (LogicPassesLeft != 0 || root == nullptr) return;
    DrawHooked(root, hooks, true);
}

// Writes one sprite frame per digit, leading zeros included, into an array with room for up to
// five. A value too large for the width shows as nines: 123 in two digits gives 9, 9, while 7 in
// three digits gives 0, 0, 7. Negative values show as zero.
void NumberDigitFrames(int32_t value, int32_t digits, int32_t* frames) {
    if (digits < 1) return;
    if (digits > 5) digits = 5;
    int32_t limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    value = value < 0 ? 0 : (value > 99999 ? 99999 : value);
    if (value > limit - 1) value = limit - 1;
    // The remainder by ten yields the last digit first, so the array is filled from its end.
    for (int i = digits - 1; i >= 0; --i) {
        frames[i] = value % 10;
        value /= 10;
    }
}

void DrawNumberDigits(const NumberLayout* layout, int32_t value, int32_t digits) {
    if (LogicPassesLeft != 0 || digits < 1) return;
    if (digits > 5) digits = 5;
    int32_t frames[5];
    NumberDigitFrames(value, digits, frames);
    Sprite s = DigitSpriteNow();
    s.position = {layout->x, layout->y, 0.0f};
    s.scaleX = layout->width;
    s.scaleY = layout->height;
    for (int i = 0; i < digits; ++i) {
        // Depths are matched from the right end of the table: two digits use entries 3 and 4, five
        // digits use entries 0 to 4.
        LateDrawScreenSprite(&s, frames[i], kDigitDepths[5 - digits + i], kDigitAttributes, kDigitQueueFlags);
        s.position.x += layout->stepX;
        s.position.y += layout->stepY;
    }
}

// Lays out five places: a on the first two, the separator on the third, b on the last two. With a
// stepX of 16 the separator sits 32 from the start and b begins at 48. Values above 99 show as 99.
void DrawNumberDigitsB(const NumberLayout* layout, int32_t a, int32_t b) {
    if (LogicPassesLeft != 0) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    DrawNumberDigits(layout, a, 2);
    NumberLayout at = *layout;
    at.x += 2.0f * layout->stepX;
    at.y += 2.0f * layout->stepY;
    Sprite s = DigitSpriteNow();
    s.position = {at.x, at.y, 0.0f};
    s.scaleX = layout->width;
    s.scaleY = layout->height;
    LateDrawScreenSprite(&s, kDigitSeparatorFrame, kDigitDepths[4], kDigitAttributes, kDigitQueueFlags);
    at.x += layout->stepX;
    at.y += layout->stepY;
    DrawNumberDigits(&at, b, 2);
    ResetMaterial();
}

// Puts the rope at rest with its twelve points gathered on start. It has to run before the first
// SetItemBoxAirPose, which adds to the velocities and forces it finds.
void GetItemFloatPose(RopeWork* rope, const Vec3* start, const Vec3*) {
    for (int i = 0; i < 12; ++i) {
        rope->point[i] = *start;
        rope->velocity[i] = {};
        rope->force[i] = {};
    }
}

// Advances the rope by one pass. The end points are pinned to first and last, and the ten between
// are pulled by their neighbours and by gravity. Forces for the whole rope are summed before a
// point moves; moving points in the same loop would let later ones react to positions already
// changed.
void SetItemBoxAirPose(RopeWork* rope, const Vec3* first, const Vec3* last, int32_t taut) {
    rope->point[0] = *first;
    rope->point[11] = *last;
    const float minD = taut ? 0.0f : 10.0f, maxD = taut ? 0.0f : 20.0f;
    for (int i = 1; i <= 10; ++i) {
        for (int j : {i - 1, i + 1}) {
            const Vec3 d = {rope->point[j].x - rope->point[i].x, rope->point[j].y - rope->point[i].y,
                            rope->point[j].z - rope->point[i].z};
            const float s = d.x * d.x + d.y * d.y + d.z * d.z;
            // A slack rope ignores a neighbour up to 10 away, pulls gently up to 20 and three
            // times as hard beyond: 15 away gives a pull of 1.2, 25 away gives 6. A taut rope has
            // both limits at 0, so the strong pull acts at whatever distance.
            const float k = s > maxD * maxD ? 0.24f : (s > minD * minD ? 0.08f : 0.0f);
            rope->force[i].x += d.x * k;
            rope->force[i].y += d.y * k;
            rope->force[i].z += d.z * k;
        }
        rope->force[i].y -= 0.05f;
    }
    for (int i = 1; i <= 10; ++i) {
        Vec3& v = rope->velocity[i];
        Vec3& p = rope->point[i];
        // A set mask bit doubles the damping of its point, which then loses a fifth of its speed
        // per pass instead of a tenth.
        const float k = (rope->mask >> i & 1) != 0 ? 0.2f : 0.1f;
        v.x += rope->force[i].x;
        v.y += rope->force[i].y;
        v.z += rope->force[i].z;
        v.x -= v.x * k;
        v.y -= v.y * k;
        v.z -= v.z * k;
        p.x += v.x;
        p.y += v.y;
        p.z += v.z;
        // The force loop adds to what is there, so the sum must be emptied for the next pass.
        rope->force[i] = {};
        // The query starts 2 above the point, and the point itself is held at least 2 above the
        // ground found.
        const float ground = GetGroundHeightAt(p.x, p.y + 2.0f, p.z, nullptr);
        if (p.y < ground + 2.0f) p.y = ground + 2.0f;
    }
}

// Does not clamp t, so a value of 1.5 lands half the distance past b.
void LerpPoint(const Vec3* a, const Vec3* b, float t, Vec3* out) {
    const Vec3 d = {b->x - a->x, b->y - a->y, b->z - a->z};
    if (d.x * d.x + d.y * d.y + d.z * d.z == 0.0f) {
        *out = *a;
        return;
    }
    *out = {a->x + d.x * t, a->y + d.y * t, a->z + d.z * t};
}

int32_t SpheresOverlap(const Vec3* a, float ra, const Vec3* b, float rb) {
    const float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    const float r = ra + rb;
    // Compares squares to spare the root. Spheres that just touch do not overlap: radii 2 and 3 at
    // distance 5 give 0.
    return dx * dx + dy * dy + dz * dz < r * r ? 1 : 0;
}

// Angles run 65536 to the turn, and the mask makes the shorter way round come out right: from
// 65000 to 500 is 1036 upward. A step of 2000 lands on 500, while a step of 1000 returns 66000,
// since the result is not wrapped. Exactly half a turn goes upward.
int32_t StepAngleToward(int32_t angle, int32_t target, int32_t step) {
    const uint32_t diff = static_cast<uint32_t>(target - angle) & 0xFFFF;
    if (diff == 0) return angle;
    if (diff <= 32768) {
        return static_cast<int32_t>(diff) <= step ? target : angle + step;
    }
    return static_cast<int32_t>(65536 - diff) <= step ? target : angle - step;
}

void NormalToAngles(float a, float b, float c, int32_t* pitch, int32_t* yaw) {
    const bool small = std::fabs(a) < 0.002f && std::fabs(b) < 0.002f;
    // Close to straight along c the yaw would hang on rounding noise, so it is fixed at 0 and the
    // pitch at a quarter or three quarters of a turn. This also keeps a c slightly beyond 1 or -1
    // away from asin, which has no result there.
    if (c > 0.99996f || (small && c > 0.0f)) {
        *pitch = 16384;
        *yaw = 0;
    } else if (c < -0.99996f || (small && c < 0.0f)) {
        *pitch = 49152;
        *yaw = 0;
    } else {
        *pitch = land::RadiansToAngle(std::asin(c));
        *yaw = land::RadiansToAngle(-std::atan2(a, b));
    }
}

// ---- lens flares ----

TexList* FlareTexlist;
const SpriteFrame* FlareFrames;

namespace {

struct FlareElement {
    int32_t frame;
    // Place on the line from the light through the screen centre: 0 is on the light, 1 on the
    // centre, and larger values lie on the far side.
    float position;
    float size;
    // How strongly the element shrinks as the intensity drops; a negative value makes it grow
    // instead.
    float falloff;
    float alpha;
    float depth;
};
constexpr FlareElement kFlareElements[] = {
    {1, 0.1f, 0.8f, 0.0f, 0.7f, -1.0f},  {2, 0.4f, 0.6f, 0.5f, 0.7f, -1.1f},  {3, 0.6f, 0.8f, 0.6f, 0.7f, -1.2f},
    {1, 0.8f, 1.2f, 0.6f, 0.4f, -1.3f},  {3, 1.0f, 1.2f, -0.3f, 0.7f, -1.4f}, {4, 1.2f, 0.7f, 1.0f, 0.7f, -1.5f},
    {2, 1.4f, 1.7f, 0.0f, 0.7f, -1.6f},  {5, 1.5f, 0.6f, 1.0f, 0.7f, -1.7f},  {6, 1.8f, 1.5f, 0.0f, 0.7f, -1.8f},
    {2, 0.0f, 4.0f, 2.0f, 0.4f, -1.9f},  {-1, 0, 0, 0, 0, 0}};
constexpr int32_t kGlareFrame = 7;
// The centre in 640 by 480 screen coordinates, the point about which the elements are strung out.
constexpr float kScreenCentreX = 320.0f, kScreenCentreY = 240.0f;

Sprite FlareSprite() { return {{0, 0, 0}, 1.0f, 1.0f, 0, FlareTexlist, FlareFrames}; }

// The camera's forward vector and the unit vector from the camera to p;
// false without a camera or when p sits on it.
bool FlareGeometry(const Vec3* p, Vec3* forward, Vec3* toPoint) {
    const TaskWork* cam = CameraView;
    if (cam == nullptr) return false;
    Matrix m;
    kvLoadIdentity(&m);
    // The camera's roll is left out, because turning about the line of sight does not change the
    // forward vector.
    kvRotateY(&m, cam->rotation.y);
    kvRotateX(&m, cam->rotation.x);
    *forward = {0.0f, 0.0f, -1.0f};
    kvTransformVector(&m, forward, forward);
    Vec3 d = {p->x - cam->position.x, p->y - cam->position.y, p->z - cam->position.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len == 0.0f) return false;
    *toPoint = {d.x / len, d.y / len, d.z / len};
    return true;
}

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Projects through the matrix now on the stack, so the caller must not have an object's pose
// pushed when p is a world position.
void ScreenPosition(const Vec3* p, float* out) {
    Matrix m;
    kvGetMatrix(&m);
    kvProjectToScreen(&m, p, out);
}

void DrawFlareSprite(Sprite* s, int32_t frame, float x, float y, float scale, float alpha, float depth) {
    s->position = {x, y, 0.0f};
    s->scaleX = s->scaleY = scale;
    SetMaterial(alpha, 1.0f, 1.0f, 1.0f);
    LateDrawSpriteOnTop(s, frame, depth, kPrimSpriteAlpha);
}

void DrawGlare(Sprite* s, const float* at, float c) {
    if (c <= 0.99f) return;
    // Between the threshold and full alignment g climbs from 0.5 to 1, and squaring it sharpens
    // the burst: at 0.99 the scale is 5 and the alpha 0.225, at 1 they are 20 and 0.9.
    const float g = (c - 0.98f) * 50.0f;
    DrawFlareSprite(s, kGlareFrame, at[0], at[1], g * g * 20.0f, g * g * 0.9f, -1.0f);
}

void DrawFlareElements(Sprite* s, const float* at, float intensity) {
    for (const FlareElement* e = kFlareElements; e->frame >= 0; ++e) {
        // With the light at x 100, an element at 0.1 is drawn at 122, one at 1.0 at 320 and one at
        // 1.8 at 496.
        const float x = at[0] + (kScreenCentreX - at[0]) * e->position;
        const float y = at[1] + (kScreenCentreY - at[1]) * e->position;
        // Size 4 with falloff 2 gives scale 2 at intensity 0.75 and reaches 0 at 0.5. The lower
        // bound keeps weaker light from producing a negative scale, which would flip the sprite.
        const float scale = std::fmax(0.0f, (1.0f - (1.0f - intensity) * e->falloff) * e->size);
        DrawFlareSprite(s, e->frame, x, y, scale, intensity * e->alpha, e->depth);
    }
}

void FlareTaskExec(Task* task) {
    if (task->work != nullptr) DrawCameraFacingFlash(&task->work->position);
}

} // namespace

void DrawCameraFacingFlash(const Vec3* point) {
    if (LogicPassesLeft != 0 || point == nullptr) return;
    Vec3 f, d;
    if (!FlareGeometry(point, &f, &d)) return;
    // Both vectors have unit length, so c is the cosine of the angle off the view axis; a point
    // beside or behind the camera gives 0 or less and draws nothing.
    const float c = Dot(d, f);
    if (c <= 0.0f) return;
    float at[2];
    ScreenPosition(point, at);
    FogOff();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    // Additive blending: the flare only brightens what lies behind it.
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    Sprite s = FlareSprite();
    DrawGlare(&s, at, c);
    DrawFlareSprite(&s, 0, at[0], at[1], 1.0f, 1.0f, -1.01f);
    DrawFlareElements(&s, at, c);
    FogOn();
    ResetMaterial();
    // The blend pair is set back to ordinary alpha blending, not to whatever was in force before
    // the call.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

// Draws one flat strip turned towards the camera, 3 wide at the start and 16 at the end. Its
// colour stays the same while the alpha runs from 0x60 down to 0, so the beam fades out along its
// length.
void DrawCameraFacingBeam(const Vec3* from, const Vec3* to) {
    if (LogicPassesLeft != 0 || from == nullptr || to == nullptr || CameraView == nullptr) return;
    constexpr float kNearHalfWidth = 1.5f, kFarHalfWidth = 8.0f;
    constexpr uint32_t kNearColour = 0x60FFF8E0, kFarColour = 0x00FFF8E0;
    const Vec3 along = {to->x - from->x, to->y - from->y, to->z - from->z};
    const Vec3& eye = CameraView->position;
    const Vec3 view = {from->x - eye.x, from->y - eye.y, from->z - eye.z};
    // Across the beam and across the line of sight: the beam shows its width.
    Vec3 side = {along.y * view.z - along.z * view.y, along.z * view.x - along.x * view.z,
                 along.x * view.y - along.y * view.x};
    const float length = std::sqrt(side.x * side.x + side.y * side.y + side.z * side.z);
    // The cross product vanishes when the eye lies on the beam's line or the two ends coincide;
    // there is then no sideways direction to widen along.
    if (length == 0.0f) return;
    side = {side.x / length, side.y / length, side.z / length};
    float points[12];
    const Vec3 ends[4] = {
        {from->x - side.x * kNearHalfWidth, from->y - side.y * kNearHalfWidth, from->z - side.z * kNearHalfWidth},
        {from->x + side.x * kNearHalfWidth, from->y + side.y * kNearHalfWidth, from->z + side.z * kNearHalfWidth},
        {to->x - side.x * kFarHalfWidth, to->y - side.y * kFarHalfWidth, to->z - side.z * kFarHalfWidth},
        {to->x + side.x * kFarHalfWidth, to->y + side.y * kFarHalfWidth, to->z + side.z * kFarHalfWidth}};
    for (int i = 0; i < 4; ++i) {
        points[3 * i] = ends[i].x;
        points[3 * i + 1] = ends[i].y;
        points[3 * i + 2] = ends[i].z;
    }
    const uint32_t colours[4] = {kNearColour, kNearColour, kFarColour, kFarColour};
    const PolygonRecord quad = {points, colours, nullptr, 4};
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    LateDrawPolygon3D(&quad, 4, kPrimStrip | kPrimAlpha, kLateLightSet0);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void DrawCameraFacingFlashDirected(const Vec3* point, const Vec3* direction) {
    if (LogicPassesLeft != 0 || point == nullptr || direction == nullptr) return;
    Vec3 f, d;
    if (!FlareGeometry(point, &f, &d)) return;
    // Multiplies how squarely the camera faces the light by how squarely the light faces the
    // camera. Since d points away from the camera, a light aimed straight back at it has a dot
    // product of -1, and looking right at it gives -(1 * -1) = 1.
    const float c = -Dot(f, d) * Dot(*direction, d);
    if (c <= 0.0f) return;
    float at[2];
    ScreenPosition(point, at);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    Sprite s = FlareSprite();
    DrawGlare(&s, at, c);
    float k = 0.0f;
    if (c > 0.6f) {
        // The fourth power holds the elements back until the alignment is close: 0.6 gives 0, 0.8
        // about 0.13 and 1 about 2.07, so the intensity can exceed 1 here.
        const float q = (c - 0.6f) * 3.0f;
        k = q * q * q * q;
    }
    DrawFlareElements(&s, at, k);
    ResetMaterial();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

// Starts a task that draws the flash at its work position on each exec, so moving that position
// moves the flare. The exec never frees the task; whoever wants the flare gone must end it. The
// result can be null or a task without work.
Task* SpawnSmallEffectTask(const Vec3* point) {
    Task* t = CreateTask(kTaskWork, 4, FlareTaskExec);
    if (t == nullptr || t->work == nullptr) return t;
    if (point != nullptr) t->work->position = *point;
    return t;
}

// ---- the sphere strip ----

namespace {

constexpr int kStripBands = 8;
constexpr int kStripColumns = 8;
constexpr int kStripBandVertices = 2 * kStripColumns;       // 16
constexpr int kStripBandIndices = kStripBandVertices + 2;   // 18: the first two again close the band
// Eight bands of 4096 make 32768, the half turn from pole to pole.
constexpr int32_t kStripBandAngle = 4096;
// A glow, not a surface: it has no normals to be lit by, and its alpha
// fades it over what lies behind (source alpha, one minus source alpha).
constexpr uint32_t kStripAttributes =
    kMatTextured | kMatAlphaBlend | kMatNoLighting | 4u << kMatSrcBlendShift | 5u << kMatDstBlendShift;

// There is a single instance, so the shape, texture coordinates and alpha set by one caller stay
// until another call changes them.
struct SphereStrip {
    bool built;
    float circle[kStripColumns][2];
    Vec3 base[kStripBands * kStripBandVertices];   // the open shape
    Vec3 points[kStripBands * kStripBandVertices]; // the shape drawn
    // One record per band: the index count, then its 18 indices.
    int16_t polygons[kStripBands * (1 + kStripBandIndices)];
    int16_t uvs[kStripBands * kStripBandIndices * 2];
    ModelMaterial material;
    ModelMesh mesh;
    Model model;
};
SphereStrip Strip;

} // namespace

void InitBoltStrip() {
    // The shape is built once; later calls return here and leave the current shape, coordinates
    // and alpha alone.
    if (Strip.built) return;
    for (int k = 0; k < kStripColumns; ++k) {
        const int32_t a = k * 8192;
        Strip.circle[k][0] = kvCos(a);
        Strip.circle[k][1] = kvSin(a);
    }
    int16_t* poly = Strip.polygons;
    for (int b = 0; b < kStripBands; ++b) {
        const int32_t upper = kStripBandAngle * b, lower = kStripBandAngle * (b + 1);
        const int first = b * kStripBandVertices;
        for (int k = 0; k < kStripColumns; ++k) {
            const float c = Strip.circle[k][0], s = Strip.circle[k][1];
            // Upper and lower ring alternate, as a strip needs. Bands do not share vertices even
            // where they meet, which lets BuildBoltStripShape move a band's upper ring without
            // dragging the band above. In band 0 the whole upper ring falls on the pole at 0, 1,
            // 0.
            Strip.base[first + 2 * k] = {c * kvSin(upper), kvCos(upper), s * kvSin(upper)};
            Strip.base[first + 2 * k + 1] = {c * kvSin(lower), kvCos(lower), s * kvSin(lower)};
        }
        *poly++ = kStripBandIndices;
        // Indices 16 and 17 wrap round to the band's first two vertices and close the ring.
        for (int i = 0; i < kStripBandIndices; ++i) {
            *poly++ = static_cast<int16_t>(first + i % kStripBandVertices);
        }
    }
    std::memcpy(Strip.points, Strip.base, sizeof(Strip.base));
    Strip.material = {0xFFFFFFFF, 0, 0.0f, 0, kStripAttributes};
    Strip.mesh = {};
    // The mesh type sits in the top two bits, which leaves material index 0 below it.
    Strip.mesh.typeMaterial = static_cast<uint16_t>(kMeshStrips << 14);
    Strip.mesh.polygonCount = kStripBands;
    Strip.mesh.polygons = Strip.polygons;
    Strip.mesh.uvs = Strip.uvs;
    Strip.model = {};
    Strip.model.points = Strip.points;
    Strip.model.vertexCount = kStripBands * kStripBandVertices;
    Strip.model.meshes = &Strip.mesh;
    Strip.model.materials = &Strip.material;
    Strip.model.meshCount = 1;
    Strip.model.materialCount = 1;
    // The open shape is a unit sphere; callers size it through the matrix.
    Strip.model.radius = 1.0f;
    Strip.built = true;
    BuildBoltStripUVs(0);
}

// Coordinates belong to indices, not vertices, so the closing pair gets u 512 instead of jumping
// back to 0. Each band takes 576 in v, nine pairs of 64. With offset 0, the lower vertex of pair 2
// in band 1 gets u 128 and v 576 + 128 + 63 = 767. The highest v is offset + 4607, so an offset
// above 28160 no longer fits 16 bits.
void BuildBoltStripUVs(int32_t offset) {
    int16_t* uv = Strip.uvs;
    for (int b = 0; b < kStripBands; ++b) {
        for (int i = 0; i < kStripBandIndices; ++i) {
            const int k = i / 2;
            const int32_t v = offset + 576 * b + 64 * k + ((i & 1) != 0 ? 63 : 0);
            *uv++ = static_cast<int16_t>(64 * k);
            *uv++ = static_cast<int16_t>(v);
        }
    }
}

// Opens the bands like slats: at 1 they form the full sphere, at 0 each upper ring lies on its
// lower one and the band has no area. Only upper points are written, and they are worked out from
// the base shape, so repeated calls do not add up.
void BuildBoltStripShape(float t) {
    for (int b = 0; b < kStripBands; ++b) {
        for (int k = 0; k < kStripColumns; ++k) {
            const int i = b * kStripBandVertices + 2 * k;
            const Vec3& up = Strip.base[i];
            const Vec3& low = Strip.base[i + 1];
            Strip.points[i] = {low.x + (up.x - low.x) * t, low.y + (up.y - low.y) * t, low.z + (up.z - low.z) * t};
        }
    }
}

// Expects 0 to 1: 0.5 becomes 127 in the top byte. The mask keeps only the low eight bits, so
// larger values wrap round instead of stopping at full.
void SetBoltStripAlpha(float alpha) {
    const auto a = static_cast<uint32_t>(alpha * 255.0f) & 0xFF;
    Strip.material.diffuse = (Strip.material.diffuse & 0x00FFFFFF) | a << 24;
}

void DrawBoltStrip() {
    if (!Strip.built) return;
    LateDrawModel(&Strip.model, kLateZWrite);
}

// ---- the rope ----

void DrawItemTrail(const RopeWork* rope) {
    if (LogicPassesLeft != 0 || rope == nullptr) return;
    // Eleven segments, each queued as its own pair of points.
    float points[11 * 2 * 3];
    uint32_t colours[11 * 2];
    float pointAt[12 * 3];
    uint32_t colourAt[12];
    const TaskWork* cam = CameraView;
    for (int i = 0; i < 12; ++i) {
        const Vec3& p = rope->point[i];
        pointAt[3 * i] = p.x;
        pointAt[3 * i + 1] = p.y;
        pointAt[3 * i + 2] = p.z;
        uint32_t alpha = 128;
        if (cam != nullptr) {
            const float dx = p.x - cam->position.x, dy = p.y - cam->position.y, dz = p.z - cam->position.z;
            // Alpha falls with the squared distance to the camera: at 20 away it is 255 - 100 =
            // 155. It is held at 224 nearer than about 11 and at 64 beyond about 28, so far points
            // stay visible. Without a camera it remains 128.
            float a = 255.0f - (dx * dx + dy * dy + dz * dz) / 4.0f;
            a = a < 64.0f ? 64.0f : (a > 224.0f ? 224.0f : a);
            alpha = static_cast<uint32_t>(a);
        }
        colourAt[i] = alpha << 24 | 0x00FFFFFF;
    }
    for (int s = 0; s < 11; ++s)
        for (int end = 0; end < 2; ++end) {
            // Inner points are written twice, as the end of one segment and the start of the next:
            // point 4 goes to entries 7 and 8.
            const int from = s + end, to = 2 * s + end;
            std::memcpy(&points[3 * to], &pointAt[3 * from], 3 * sizeof(float));
            colours[to] = colourAt[from];
        }
    const PolygonRecord record = {points, colours, nullptr, 22};
    LateDrawLines3D(&record, 11, 0x42, kLateZWrite);
}
