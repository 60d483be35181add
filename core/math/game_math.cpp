/*
 * Gives tasks stateless angle, interpolation and screen helpers, along with a few that work on
 * shared state. CalcObjectNodeMatrices walks an object tree and leaves the result in
 * ObjectNodeMatrixSlots and NodeMatrixCount, where GetObjectNodeMatrix reads it until the next
 * walk overwrites it. The mask helpers change the library's current masks by reading them,
 * altering bits and setting them again; a save has to come before its restore.
 */
#include "core/math/game_math.h"

#include <cmath>

#include "core/math/angles.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/work.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/kv/draw_state.h"
#include "core/draw/scene_state.h"

Matrix ObjectNodeMatrixSlots[kNodeMatrixSlots];
uint32_t NodeMatrixCount;

namespace {

constexpr float kTurnsPerRadian = 65536.0f / (2.0f * 3.14159265358979f);

// Wraps to -32768..32767, which turns a plain difference of two angles into the shorter way round.
int32_t signed16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

int32_t radiansToAngle(float r) { return static_cast<int32_t>(r * kTurnsPerRadian); }

// One saved value of each kind, so saves do not nest: a second save replaces the first.
uint32_t SavedAttrAnd, SavedAttrOr, SavedDrawControl;

// Depth-first: a node, its child subtree, then its siblings.
bool findNode(const ObjectNode* node, const ObjectNode* target, int32_t& index) {
    // index is shared through the whole recursion and counts the nodes passed before the target,
    // so it is the target's depth-first number.
    for (; node; node = node->sibling) {
        if (node == target) return true;
        ++index;
        if (findNode(node->child, target, index)) return true;
    }
    return false;
}

void listNodes(const ObjectNode* node, ObjectNode** out, int32_t& n) {
    for (; node; node = node->sibling) {
        // Without an output array the walk only counts, which lets a caller size the array first.
        if (out) out[n] = const_cast<ObjectNode*>(node);
        ++n;
        listNodes(node->child, out, n);
    }
}

// Numbers nodes in the same depth-first order as findNode and listNodes, but leaves out the
// siblings of the root it is given. Each child starts from its parent's finished matrix, scale
// included.
void nodeMatrices(const Matrix& parent, const ObjectNode* node, uint32_t& slot) {
    Matrix m = parent;
    kvTranslate(&m, node->position.x, node->position.y, node->position.z);
    kvRotateXYZ(&m, node->rotation[0], node->rotation[1], node->rotation[2]);
    kvScale(&m, node->scale.x, node->scale.y, node->scale.z);
    if (slot < kNodeMatrixSlots) ObjectNodeMatrixSlots[slot] = m;
    // Counts on when the slots are full, so later nodes keep their true numbers and are simply not
    // stored.
    ++slot;
    for (const ObjectNode* c = node->child; c; c = c->sibling) nodeMatrices(m, c, slot);
}

} // namespace

// ---- angles ----

uint32_t AngleApproach(int32_t from, int32_t to, int32_t step) {
    // From 0xFF00 to 0x0100 the difference wraps to +0x200, so a step of 0x80 goes forward across
    // zero to 0xFF80. Within one step the target itself is returned, which prevents overshoot.
    int32_t d = signed16(to - from);
    if (d >= -step && d <= step) return static_cast<uint32_t>(to) & 0xFFFF;
    return static_cast<uint32_t>(d < 0 ? from - step : from + step) & 0xFFFF;
}

int32_t AngleDiff(int32_t a, int32_t b) { return signed16(b - a); }

// The result lies in 0..0x8000; half a turn is -32768 before the sign is dropped and fits because
// it is held in 32 bits.
uint32_t AngleAbsDiff(int32_t a, int32_t b) {
    int32_t d = AngleDiff(a, b);
    return static_cast<uint32_t>(d < 0 ? -d : d) & 0xFFFF;
}

int32_t UnwrapAngleToward(int32_t a, int32_t b) {
    int32_t s = signed16(b) - signed16(a);
    // b is shifted by whole turns, and only when it lies behind a in the chosen direction. For a =
    // 70000 and b = 5000 the wrapped values are 4464 and 5000, so b goes up one turn to 70536. The
    // sums are 64-bit so that the difference of two distant angles cannot overflow.
    int64_t wa = a, wb = b;
    if (s > 0) {
        if (wb < wa) wb += 65536 * (static_cast<uint32_t>(wa - wb - 1) / 65536 + 1);
        return static_cast<int32_t>(wb);
    }
    if (s < 0) {
        if (wa < wb) wb -= 65536 * (static_cast<uint32_t>(wb - wa - 1) / 65536 + 1);
        return static_cast<int32_t>(wb);
    }
    return a;
}

int32_t AngleBetweenVectors(const Vec3* u, const Vec3* v, const Vec3* axis) {
    float d = u->x * v->x + u->y * v->y + u->z * v->z;
    // Rounding can push the dot product of unit vectors slightly past 1, where acos would return
    // NaN; the ends are answered directly.
    if (d <= -1.0f) return 0x8000;
    if (d >= 1.0f) return 0;
    int32_t a = radiansToAngle(std::acos(d));
    if (axis) {
        Vec3 c{u->y * v->z - u->z * v->y, u->z * v->x - u->x * v->z, u->x * v->y - u->y * v->x};
        // A cross product pointing against the axis means the turn goes the other way, so a
        // quarter turn becomes about 0xC000 instead of 0x4000.
        if (c.x * axis->x + c.y * axis->y + c.z * axis->z < 0.0f) a = 0x10000 - a;
    }
    return a;
}

void CalcLookAngles(const Vec3* dir, const Vec3* ref, int32_t out[3]) {
    // Heading 0 looks along negative z, and a direction with negative y has a positive pitch.
    // out[0] is left untouched, and the differences from ref are not wrapped.
    auto heading = [](const Vec3* v) { return radiansToAngle(std::atan2(v->x, -v->z)); };
    auto pitch = [](const Vec3* v) {
        return radiansToAngle(std::atan2(-v->y, std::sqrt(v->x * v->x + v->z * v->z)));
    };
    out[1] = heading(dir);
    out[2] = pitch(dir);
    if (ref) {
        out[1] -= heading(ref);
        out[2] -= pitch(ref);
    }
}

int32_t AngleOfAtan2(float y, float x) { return radiansToAngle(std::atan2(y, x)); }

// ---- scalars and arrays ----

float ApproachFloat(float a, float b, float step) {
    if (a < b) return a + step < b ? a + step : b;
    if (a > b) return a - step > b ? a - step : b;
    return a;
}

float WrapFloat(float a, float b) {
    if (b == 0.0f) return 0.0f;
    // floor rather than truncation keeps the result on the side of b's sign: -1 wrapped by 4 gives
    // 3.
    return a - std::floor(a / b) * b;
}

float DistanceSquared3(const Vec3* a, const Vec3* b) {
    float x = b->x - a->x, y = b->y - a->y, z = b->z - a->z;
    return x * x + y * y + z * z;
}

// n counts vectors, not floats. Each element is computed in full before it is stored, so out may
// be the same array as a or b.
void LerpFloatArray(const Vec3* a, const Vec3* b, Vec3* out, float t, uint32_t n) {
    const float s = 1.0f - t;
    for (uint32_t i = 0; i < n; ++i)
        out[i] = {a[i].x * s + b[i].x * t, a[i].y * s + b[i].y * t, a[i].z * s + b[i].z * t};
}

void LerpFloatArrayEased(const Vec3* a, const Vec3* b, Vec3* out, float t, uint32_t n) {
    // 16384 units are a quarter turn, so t = 0.5 gives a weight of about 0.71: fast at first, slow
    // at the end.
    LerpFloatArray(a, b, out, kvSin(static_cast<Angle>(t * 16384.0f)), n);
}

// ---- screen ----

bool IsPositionOnScreen(const TaskWork* w) {
    if (!w) return false;
    float screen[2];
    kvPushMatrix(nullptr);
    kvProjectToScreen(nullptr, &w->position, screen);
    kvPopMatrix1();
    // Without a camera view the distance is 0, and the position passes as on screen.
    float d = CameraView ? std::sqrt(DistanceSquared3(&CameraView->position, &w->position)) : 0.0f;
    // The margin grows without bound as the camera closes in: at the camera
    // every point passes.
    if (d == 0.0f) return true;
    // At distance 300 the margin is 10, so x may run from -10 to 650 and y from -10 to 490,
    // borders excluded.
    float m = 3000.0f / d;
    float across = (screen[0] + m) / (2.0f * m + 640.0f);
    float up = 240.0f - screen[1];
    return across > 0.0f && across < 1.0f && up * up < (m + 240.0f) * (m + 240.0f);
}

// ---- object trees ----

int32_t FindObjectNodeIndex(const ObjectNode* root, const ObjectNode* target) {
    // The siblings of root are searched too. A null or absent target gives -1.
    int32_t index = 0;
    return findNode(root, target, index) ? index : -1;
}

int32_t ListObjectNodes(const ObjectNode* root, ObjectNode** out) {
    int32_t n = 0;
    listNodes(root, out, n);
    return n;
}

// A null base means the library's current matrix, and a null root leaves a count of 0. The
// returned slot is checked against the buffer size only, so compare n with NodeMatrixCount to know
// that this walk filled it.
Matrix* CalcObjectNodeMatrices(const Matrix* base, const ObjectNode* root, uint32_t n) {
    Matrix start;
    if (base)
        start = *base;
    else
        kvGetMatrix(&start);
    uint32_t slot = 0;
    if (root) nodeMatrices(start, root, slot);
    NodeMatrixCount = slot < kNodeMatrixSlots ? slot : kNodeMatrixSlots;
    return n < kNodeMatrixSlots ? &ObjectNodeMatrixSlots[n] : nullptr;
}

void GetObjectNodeMatrix(Matrix* out, uint32_t n) {
    // Past the buffer, out keeps its old contents.
    if (n >= kNodeMatrixSlots) return;
    kvSetMatrix(out, &ObjectNodeMatrixSlots[n]);
}

void InitSprite(Sprite* s, TexList* list, const SpriteFrame* frames) {
    *s = Sprite{{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0, list, frames};
}

// ---- library masks ----

void SaveAttrMasks() {
    SavedAttrAnd = kvAttrAndMask;
    SavedAttrOr = kvAttrOrMask;
}

// Bit 0x800000 is set in the OR mask whatever was saved, as in SetAttrMaskBits; ClearAttrMaskBits
// does not add it.
void RestoreAttrMasks() { kvSetAttrMasks(SavedAttrAnd, SavedAttrOr | 0x800000); }

void SetAttrMaskBits(uint32_t andBits, uint32_t orBits) {
    kvSetAttrMasks(kvAttrAndMask | andBits, kvAttrOrMask | orBits | 0x800000);
}

void ClearAttrMaskBits(uint32_t andBits, uint32_t orBits) {
    kvSetAttrMasks(kvAttrAndMask & ~andBits, kvAttrOrMask & ~orBits);
}

void SaveDrawControl() { SavedDrawControl = kvDrawControl; }
void RestoreDrawControl() { kvSetDrawControl(SavedDrawControl); }
void SetDrawControlBits(uint32_t bits) { kvSetDrawControl(kvDrawControl | bits); }
void ClearDrawControlBits(uint32_t bits) { kvSetDrawControl(kvDrawControl & ~bits); }

void SetBitsInList(uint32_t** list, uint32_t bits) {
    for (; list && *list; ++list) **list |= bits;
}

void ClearBitsInList(uint32_t** list, uint32_t bits) {
    for (; list && *list; ++list) **list &= ~bits;
}

// ---- the title image ----

TexList* TitleTexlist;
Sprite TitleSprite;

void DrawTitleLogo() {
    if (TitleTexlist == nullptr) return;
    constexpr int32_t kTitlePieces = 6;
    constexpr float kTitleDepth = 22047.0f;
    constexpr uint32_t kTitleAttributes = 4;
    SetTexlist(TitleTexlist);
    // List, position and scale are written again on every call, so changes made to them elsewhere
    // do not last; the sprite's frames must already be set.
    TitleSprite.texlist = TitleTexlist;
    TitleSprite.position = {320.0f, 0.0f, 0.0f};
    TitleSprite.scaleX = TitleSprite.scaleY = 1.0f;
    for (int32_t frame = 0; frame < kTitlePieces; ++frame) {
        LateDrawScreenSprite(&TitleSprite, frame, kTitleDepth, kTitleAttributes, 0);
    }
}
