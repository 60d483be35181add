/*
 * Queues draw calls during a frame and replays them sorted by depth. A producer takes a block from
 * one bump buffer, LateAllocEntry records the current drawing state in it, and LateLinkEntry files
 * it in a depth bucket. FlushLateDraw then walks the buckets from far to near and restores the
 * state it changed. ResetLateDraw must run before the next round of queueing: it empties buffer
 * and buckets and lifts the suspension a flush leaves behind. When no entry can be had, producers
 * draw at once between LateDrawNowBegin and LateDrawNowEnd.
 */
#include "core/draw/late_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/draw/scene_state.h"
#include "core/load/texture_packs.h"
#include "core/frame.h"
#include "core/message/message_window.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/texture_manager.h"

static float lateDrawDepthBias = 0.0f;
// Readers see the bias through a const reference; changes go through SetLateDepthBias.
const float& LateDrawDepthBias = lateDrawDepthBias;
uint8_t LateDrawSwitch = 0;
// Nonzero only while queueWithDepthOffset is queueing a sprite; the value waiting for that call is
// in PendingSpriteDepthOffset.
static float SpriteDepthOffset = 0.0f;
static float PendingSpriteDepthOffset = 0.0f;
// 0 lets entries be queued. 1 makes producers draw at once. 2 does the same and also asks the next
// flush for a black screen in place of the queue. ResetLateDraw returns it to 0.
int32_t LateSuspend = 0;
float DepthClamp[3] = {-3000.0f, -1200.0f, -1200.0f};
float PresetClamp[3] = {-3200.0f, -1600.0f, -1600.0f};
static int32_t ClampPresetMode = 0;
uint8_t PresetBiasOn = 0;
uint8_t PresetMeshMode = 0;
uint32_t PresetQueueFlags = 0;
uint8_t PresetResetBias = 0;
LateDepthHook PresetDepthHook = nullptr;
LateDepthHook LateActiveDepthHook = nullptr;
float DefaultCullScale = 0.0f;
uint8_t LateOverflowReported = 0;

void SetLateDepthBias(float bias) { lateDrawDepthBias = bias; }

namespace {

constexpr float kDefaultClamp[3] = {-3000.0f, -1200.0f, -1200.0f};
// Moves entries behind the ordinary scene: a depth of -100 without Z write gives 2048 - 27952 -
// 100 + 8 = -25996, which LateLinkEntry puts in bucket 2, flushed before the scene's buckets from
// 4 up.
constexpr float kEarlyBias = -27952.0f;
// Lifts screen depths past the 10000 limit of LateLinkEntry: -1 becomes 12047, and adding 2048
// gives 14095, the last bucket.
constexpr float kScreenShift = 12048.0f;
// Larger than kScreenShift so that these sprites sort after ordinary screen sprites in the same
// bucket: depth 0 becomes 22048 instead of 12048.
constexpr float kOnTopShift = 22048.0f;
constexpr int32_t kScreenAngle = 12743; // 70 degrees

// Z compare modes of the library's table.
constexpr uint32_t kZLess = 1, kZLessEqual = 3, kZAlways = 7;

// A singly linked list in drawing order. The tail pointer makes the common append quick and means
// nothing while first is null.
struct Bucket {
    LateDrawEntry* first;
    LateDrawEntry* last;
};

uint8_t* Buffer;   // as taken from the library heap
uint8_t* Base;     // rounded up to 32
// The next free byte. Null when there is no buffer, which makes late_alloca fail and sends
// producers to drawing at once.
uint8_t* Bump;
uint8_t* End;
uint8_t* Touched;  // past the last byte handed out since the buffer was cleared
Bucket Buckets[kLateBucketCount];

// The sprite record is copied, so the caller may reuse its own after queueing. The texture list it
// points to is shared and is checked again at the flush.
struct LateSpriteEntry : LateDrawEntry {
    Sprite sprite;
    uint32_t attributes;
    float screenDepth;
    Matrix matrix;
};

struct LateListEntry : LateDrawEntry {
    PolygonRecord record; // arrays copied into the buffer
    int32_t count;
    Matrix matrix;
    uint32_t attributes;
    uint32_t texture;
    float screenDepth;
};

struct LateRectEntry : LateDrawEntry {
    float x0, y0, x1, y1;
    float screenDepth;
    uint32_t argb;
};

struct LateCallbackEntry : LateDrawEntry {
    Matrix matrix;
    void (*fn)(uint32_t);
    uint32_t argument;
};

// For example 33 becomes 64. A size close to the 32-bit limit wraps to a small number, which
// late_alloca detects.
uint32_t roundUp32(uint32_t size) { return (size + 31u) & ~31u; }

bool skipDrawing() { return LogicPassesLeft != 0; }

// Depth of the current matrix's origin, negative in front of the camera: a translation z of 500
// gives -500. Callers check haveMatrix first.
float currentDepth() { return -kvMatrixStack.current->m[14]; }

bool haveMatrix() { return kvMatrixStack.current != nullptr; }

// Depths from -2 up to 10000 are screen layers and move to the top range. Lower ones such as -500
// keep their place among the world's depths, and those from 10000 up are already there.
float shiftedScreenDepth(float d) { return (d >= -2.0f && d < 10000.0f) ? d + kScreenShift : d; }

// Truncation toward zero, kept inside the integer range.
int32_t truncated(double v) {
    // Only a NaN differs from itself. It has to go before the clamp, since converting it or an
    // out-of-range value to an integer is undefined.
    if (!(v == v)) return 0;
    v = std::clamp(v, -2.0e9, 2.0e9);
    return static_cast<int32_t>(v);
}

const ColorF& flagColor(uint32_t flags) { return (flags & kLateAltColor) ? AltMaterialColor : CurrentMaterialColor; }

template <class T>
T* allocEntry(uint8_t kind, uint32_t flags, uint32_t v) {
    return static_cast<T*>(LateAllocEntry(sizeof(T), kind, flags, v));
}

// Copies count elements of each array of a record into the buffer; a null
// array stays null. False when the buffer is full.
bool copyRecord(const PolygonRecord* in, int32_t points, uint32_t pointSize, PolygonRecord* out) {
    *out = {nullptr, nullptr, nullptr, in->count};
    // A negative count would turn into a huge unsigned size; false makes the caller draw at once
    // instead.
    if (points < 0) return false;
    const uint32_t n = static_cast<uint32_t>(points);
    auto copy = [n](const void* src, uint32_t size) -> void* {
        void* dst = late_alloca(n * size);
        if (dst) std::memcpy(dst, src, n * size);
        return dst;
    };
    if (in->points && !(out->points = static_cast<const float*>(copy(in->points, pointSize)))) return false;
    if (in->colors && !(out->colors = static_cast<const uint32_t*>(copy(in->colors, 4)))) return false;
    if (in->uvs && !(out->uvs = static_cast<const int16_t*>(copy(in->uvs, 4)))) return false;
    return true;
}

// Calls the library only when the angle changes, and directly, so that GetPerspective still
// reports the game's own angle during a flush.
void setPerspective(int32_t& applied, int32_t angle) {
    if (applied == angle) return;
    kvSetPerspectiveDirect(angle);
    applied = angle;
}

// Tracked fog state during a flush: -1 not known yet, 0 off, 1 on.
void switchFog(int32_t& state, bool on) {
    if (on) {
        if (state != 1) FogOn();
        state = 1;
    } else {
        if (state != 0) FogOff();
        state = 0;
    }
}

bool isScreenKind(uint32_t kind) {
    return kind == kLateScreenSprite || kind == kLatePolygon2D || kind == kLateRect2D;
}

void drawEntry(LateDrawEntry* e, bool usableList, int32_t& applied, int32_t worldAngle) {
    const uint32_t kind = e->kind & kLateKindMask;
    // Screen kinds are drawn at one fixed angle, whatever angle the game uses for its world.
    setPerspective(applied, isScreenKind(kind) ? kScreenAngle : worldAngle);
    // Sorting depths of screen layers are large positive numbers such as 12047. They become -1 for
    // drawing, while a depth of -500 stays as it is.
    const float screenDepth = std::min(e->depth, -1.0f);
    switch (kind) {
    case kLateModel: {
        auto* m = static_cast<LateModelEntry*>(e);
        kvSetMatrix(nullptr, &m->matrix);
        // The model pointer was queued, not its data, so the model must live until the flush. It
        // is skipped if its texture list is missing or has been released since.
        if (usableList && m->model) kvDrawModel(m->model);
        break;
    }
    case kLateScreenSprite:
    case kLateWorldSprite: {
        auto* s = static_cast<LateSpriteEntry*>(e);
        kvSetMatrix(nullptr, &s->matrix);
        // Tested again because the textures may have been released between queueing and flushing.
        if (IsTexlistNotLoaded(s->sprite.texlist)) break;
        const int32_t frame = e->countOrFrame & 0x7FFF;
        if (kind == kLateScreenSprite)
            kvDrawScreenSprite(&s->sprite, frame, screenDepth, s->attributes);
        else
            kvDrawWorldSprite(&s->sprite, frame, s->attributes);
        break;
    }
    case kLateLines3D:
    case kLatePolygon3D:
    case kLateFan3D:
    case kLatePolygon2D: {
        auto* l = static_cast<LateListEntry*>(e);
        kvSetMatrix(nullptr, &l->matrix);
        if ((l->attributes & kPrimTextured) && e->texlist) kvSelectTexture(l->texture);
        if (kind == kLateLines3D) kvDrawLines3D(&l->record, l->count, l->attributes);
        else if (kind == kLatePolygon3D) kvDrawPolygon3D(&l->record, l->count, l->attributes);
        else if (kind == kLateFan3D) kvDrawTriangleFan3D(&l->record, l->count, l->attributes);
        else DrawPolygon2D(&l->record, l->count, screenDepth, l->attributes);
        break;
    }
    case kLateRect2D: {
        auto* r = static_cast<LateRectEntry*>(e);
        DrawRect2D(r->x0, r->y0, r->x1, r->y1, e->depth, r->argb);
        break;
    }
    case kLateCallback: {
        auto* c = static_cast<LateCallbackEntry*>(e);
        kvSetMatrix(nullptr, &c->matrix);
        // The callback starts from the plain depth state, overriding what flushPass chose from the
        // entry's flags.
        if (c->fn) {
            kvSetZCompare(kZLess);
            kvSetZWrite(1);
            c->fn(c->argument);
        }
        break;
    }
    default:
        break;
    }
}

// One flush pass over every bucket. fogPass: 0 single pass, 1 fogged
// entries only, 2 the others only.
void flushPass(int32_t fogPass, int32_t& fogState, int32_t& applied, int32_t worldAngle) {
    for (int32_t b = 0; b < kLateBucketCount; ++b) {
        // Low buckets hold the farthest depths and each list ascends, so nearer entries blend over
        // farther ones.
        for (LateDrawEntry* e = Buckets[b].first; e; e = e->next) {
            const bool lightSet0 = (e->countOrFrame & kLateCountLightSet0) != 0;
            // An entry marked for light set 0 is never fogged, even if fog was on when it was
            // queued. In two-pass mode it therefore belongs to the second pass.
            const bool fogged = (e->kind & kLateKindFogged) && !lightSet0;
            if ((fogPass == 1 && !fogged) || (fogPass == 2 && fogged)) continue;

            uint32_t orMask = e->attrOr | 0x800000;
            switchFog(fogState, fogged);
            if (lightSet0) {
                LightSetWord = 0;
                orMask |= 0x2080000;
            } else {
                LightSetWord = e->kind >> kLateKindLightShift;
            }
            kvSetDrawControl(e->drawControl);
            kvSetAttrMasks(e->attrAnd, orMask);

            // Assigned directly, not through SetTexlist, so the selected texture number is kept.
            // The library gets the list only when it is fully loaded.
            DrawTexlist = e->texlist;
            const bool usableList = e->texlist && !IsTexlistNotLoaded(e->texlist);
            if (usableList) kvSetTexlist(e->texlist);

            // In the screen bucket list order alone decides what covers what, so depth is neither
            // tested nor written. Elsewhere the entry is tested against the scene and writes depth
            // only if it was queued with that flag.
            if (b == kLateScreenBucket) {
                kvSetZCompare(kZAlways);
                kvSetZWrite(0);
            } else {
                kvSetZCompare(kZLessEqual);
                kvSetZWrite((e->kind & kLateKindZWrite) ? 1 : 0);
            }
            kvSetMaterialColor(&e->color);
            SetBlendMode(BlendSlot::Source, BlendFactorNumbered(e->blend & 0x0F));
            SetBlendMode(BlendSlot::Destination, BlendFactorNumbered(e->blend >> 4));

            // Restored after each entry, so nothing the entry's drawing changes here carries over
            // to the next one.
            const uint32_t savedEmulation = FogEmulationFlags;
            if (fogPass) FogEmulationFlags &= ~kFogEmulationArmed;
            drawEntry(e, usableList, applied, worldAngle);
            FogEmulationFlags = savedEmulation;
        }
    }
}

void blackOutScreen() {
    kvSetZCompare(kZAlways);
    DrawRect2D(0.0f, 0.0f, 640.0f * ScreenScaleX, 480.0f * ScreenScaleY, -1.0f, 0xFF000000);
    RestoreZCompare();
}

} // namespace

// ---- queue management ----

void InitLateDraw() {
    kvFree(Buffer);
    Buffer = static_cast<uint8_t*>(kvMalloc(kLateDrawBufferSize));
    if (Buffer) {
        // Blocks start on 32-byte boundaries. Rounding up can cost at most 31 bytes at the front,
        // while End stays at the true end of the allocation.
        Base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(Buffer) + 31u) & ~uintptr_t{31});
        End = Buffer + kLateDrawBufferSize;
    } else {
        // Without memory the queue still works in a reduced way: each allocation fails and
        // producers draw at once.
        Base = End = nullptr;
    }
    Touched = End; // fresh memory: all of it is cleared once
    for (int i = 0; i < 3; ++i) PresetClamp[i] = i == 0 ? -3200.0f : -1600.0f;
    // Releasing the stage-object textures must not leave entries that use them.
    TexPackHooks.suspendLateDraw = SuspendLateDraw;
    ResetLateDraw();
}

void ReleaseLateDraw() {
    kvFree(Buffer);
    Buffer = Base = Bump = End = Touched = nullptr;
    // The entries lived in the freed buffer, so the lists must not keep pointing at them.
    for (Bucket& b : Buckets) b = {nullptr, nullptr};
}

void ResetLateDraw() {
    Bump = Base;
    // Blocks are handed out zeroed: only what the last frame used is cleared.
    if (Buffer && Touched > Buffer) std::memset(Buffer, 0, static_cast<size_t>(Touched - Buffer));
    // Moved back only after the clearing above, which needs the old high mark. That mark is used
    // instead of Bump because LateUnalloc can lower Bump below bytes already written.
    Touched = Base;
    LateOverflowReported = 0;
    ResetMaterial();
    RestoreZCompare();
    kvSetZWrite(1);
    kvSetAlphaBlendEnable(1);
    LightSetWord = 0;
    for (Bucket& b : Buckets) b = {nullptr, nullptr};
    ResetDepthClamp();
    kvSetMaterialColor(&CurrentMaterialColor);
    LateSuspend = 0;
    // Opens drawing for the new round: skipDrawing is true while passes remain.
    LogicPassesLeft = 0;
}

void* late_alloca(uint32_t size) {
    const uint32_t rounded = roundUp32(size);
    // Catches a missing buffer, a size that wrapped in rounding, and too little room. A request of
    // 100 bytes takes 128; one of 0 succeeds and takes nothing.
    if (!Bump || rounded < size || static_cast<size_t>(End - Bump) < rounded) {
        // Reported once until the next reset, so a full buffer does not flood the log.
        if (!LateOverflowReported) {
            DebugPrint("late_alloca() : not enough memory!\n");
            LateOverflowReported = 1;
        }
        return nullptr;
    }
    void* p = Bump;
    Bump += rounded;
    Touched = std::max(Touched, Bump);
    return p;
}

// Triangles and quads have a fixed number of corners each, so 10 quads give 40 pairs. Other
// polygon types give 0, and LateShiftedModelCopy then leaves their coordinates unshifted.
uint32_t MeshUvPairs(const ModelMesh* mesh) {
    switch (meshPolygonType(mesh)) {
    case kMeshTriangles: return 3u * mesh->polygonCount;
    case kMeshQuads: return 4u * mesh->polygonCount;
    default: return 0;
    }
}

// Makes a copy whose texture v coordinates are lowered by shift, leaving the source model
// untouched: v = 200 with a shift of 30 becomes 170. The copy lives in the queue's buffer and is
// valid until the next ResetLateDraw. Arrays other than the shifted ones are still shared with the
// source.
Model* LateShiftedModelCopy(const Model* model, int32_t shift, uint16_t meshes) {
    if (model == nullptr || model->meshes == nullptr) return nullptr;
    // Clamped so that the loop never reads past the model's own meshes.
    meshes = std::min(meshes, model->meshCount);
    auto* copy = static_cast<Model*>(late_alloca(sizeof(Model)));
    auto* copied = static_cast<ModelMesh*>(late_alloca(sizeof(ModelMesh) * meshes));
    if (copy == nullptr || copied == nullptr) return nullptr;
    *copy = *model;
    for (uint16_t m = 0; m < meshes; ++m) {
        const ModelMesh& mesh = model->meshes[m];
        copied[m] = mesh;
        copied[m].buffers = nullptr; // its pictures move: drawn as it stands
        const uint32_t pairs = MeshUvPairs(&mesh);
        // Nothing to shift: the copied mesh goes on using the source's array.
        if (mesh.uvs == nullptr || pairs == 0) continue;
        auto* uvs = static_cast<int16_t*>(late_alloca(pairs * 2 * sizeof(int16_t)));
        if (uvs == nullptr) return nullptr;
        for (uint32_t i = 0; i < pairs; ++i) {
            uvs[2 * i] = mesh.uvs[2 * i];
            uvs[2 * i + 1] = static_cast<int16_t>(mesh.uvs[2 * i + 1] - shift);
        }
        copied[m].uvs = uvs;
    }
    copy->meshes = copied;
    copy->meshCount = meshes;
    return copy;
}

// Gives back the latest block, so size must be the one it was requested with; releases go in
// reverse order of allocation. An oversized release stops at Base.
void LateUnalloc(uint32_t size) {
    const size_t rounded = roundUp32(size);
    if (!Bump) return;
    Bump = static_cast<size_t>(Bump - Base) < rounded ? Base : Bump - rounded;
}

const void* LateQueueTop() { return Bump; }

int32_t LateBytesLeft(const void* address) {
    return static_cast<int32_t>(End - static_cast<const uint8_t*>(address));
}

LateDrawEntry* LateAllocEntry(uint32_t size, uint8_t kind, uint32_t flags, uint32_t countOrFrame) {
    // A null result tells the caller to draw now, for a closed queue, for kLateDrawNow or for a
    // full buffer alike.
    if (LateSuspend != 0 || (flags & kLateDrawNow)) return nullptr;
    auto* e = static_cast<LateDrawEntry*>(late_alloca(size));
    if (!e) return nullptr;
    e->next = nullptr;
    e->depth = 0.0f;
    // Packs the kind, the Z write flag, the fog state and the light set into one byte, as
    // flushPass unpacks them.
    e->kind = static_cast<uint8_t>(kind | ((flags & kLateZWrite) ? kLateKindZWrite : 0) |
                                   (StageFogActive ? kLateKindFogged : 0) | (LightSetWord << kLateKindLightShift));
    e->blend = DrawBlendByte;
    // Only 15 bits are left beside the light flag, which is why list entries also store their full
    // count.
    e->countOrFrame = static_cast<uint16_t>((countOrFrame & 0x7FFF) | ((flags & kLateLightSet0) ? kLateCountLightSet0 : 0));
    e->texlist = DrawTexlist;
    e->color = flagColor(flags);
    // The library's control words are taken now, because other drawing may change them before the
    // flush.
    e->drawControl = kvDrawControl;
    e->attrAnd = kvAttrAndMask;
    e->attrOr = kvAttrOrMask;
    return e;
}

void LateLinkEntry(LateDrawEntry* entry, float depth, int32_t mode) {
    entry->depth = depth;
    // One bucket per unit of depth: with no bias, -500 lands in 1548.
    int32_t b = truncated(2048.0 + static_cast<double>(LateDrawDepthBias + depth));
    // Entries that write no depth move 8 buckets nearer, so they are drawn after depth-writing
    // ones at about the same distance.
    if (!(entry->kind & kLateKindZWrite)) b += 8;
    int32_t bucket = b;
    if (b > 2046) {
        entry->depth = LateDrawDepthBias + depth;
        // Mode 1 is for screen layers and callbacks. Only they can reach the last bucket; mode 0
        // stops at 2046 however near it is.
        bucket = (mode == 1 && b >= 10000) ? 2047 : 2046;
    } else if (b < 5) {
        entry->depth = LateDrawDepthBias + depth;
        // Depths beyond the fine range share five coarse buckets: -3000 gives -952 and goes to 4,
        // while a b of -20000 goes to 2. The biased depth stored above orders entries within them.
        bucket = b > -8000 ? 4 : b > -18000 ? 3 : b > -28000 ? 2 : b > -38000 ? 1 : 0;
    }
    // Ascending depth; an equal depth goes after those already there.
    Bucket& head = Buckets[bucket];
    entry->next = nullptr;
    if (!head.first) {
        head.first = head.last = entry;
    } else if (head.last->depth <= entry->depth) {
        head.last->next = entry;
        head.last = entry;
    } else if (entry->depth < head.first->depth) {
        entry->next = head.first;
        head.first = entry;
    } else {
        // Here the depth lies between the first and last entries, so the search stops before the
        // tail and last stays correct.
        LateDrawEntry* p = head.first;
        while (p->next && p->next->depth <= entry->depth) p = p->next;
        entry->next = p->next;
        p->next = entry;
    }
}

const LateDrawEntry* LateBucketFirst(int32_t bucket) {
    return bucket >= 0 && bucket < kLateBucketCount ? Buckets[bucket].first : nullptr;
}

void FlushLateDraw() {
    const uint32_t savedControl = kvDrawControl, savedAnd = kvAttrAndMask, savedOr = kvAttrOrMask;
    const uint8_t fogWasOn = StageFogActive;
    const int32_t savedAngle = GetPerspective();
    const uint32_t savedEmulation = FogEmulationFlags;
    ResetMaterial();

    // The queue is dropped, not drawn, in a skipped pass or while suspended. A second flush
    // without a reset also ends here, so entries are not drawn twice.
    if (skipDrawing() || LateSuspend != 0) {
        if (LateSuspend == 2) blackOutScreen();
        LateSuspend = 1;
        return;
    }
    // Closed before the walk: a callback that calls a LateDraw function then draws at once instead
    // of linking into the lists being walked.
    LateSuspend = 1;
    if (LightSetWord != 0) LightSetWord = 0;
    Matrix savedMatrix{};
    if (haveMatrix()) kvGetMatrix(&savedMatrix);

    // With fog emulation active, the fogged entries of all buckets are drawn first and the rest on
    // top, so depth order holds only within each pass.
    const bool twoPasses = (savedEmulation & kFogEmulationActive) == kFogEmulationActive;
    int32_t fogState = -1;
    int32_t applied = savedAngle;
    if (twoPasses) {
        flushPass(1, fogState, applied, savedAngle);
        flushPass(2, fogState, applied, savedAngle);
    } else {
        flushPass(0, fogState, applied, savedAngle);
    }

    if (haveMatrix()) kvSetMatrix(nullptr, &savedMatrix);
    // No list is current after a flush; code that draws textured primitives next has to call
    // SetTexlist.
    DrawTexlist = nullptr;
    // The entries sent their colours straight to the library, so the tracked colour is sent again
    // to bring the two back in step.
    kvSetMaterialColor(&CurrentMaterialColor);
    kvSetZCompare(kZLess);
    kvSetZWrite(1);
    kvSetDrawControl(savedControl);
    kvSetAttrMasks(savedAnd, savedOr);
    if (applied != savedAngle) kvSetPerspectiveDirect(savedAngle);
    if (fogWasOn) {
        FogOn();
    } else {
        FogOff();
    }
}

// Unlike SuspendLateDrawAlt, this makes the next flush paint the screen black.
void SuspendLateDraw() { LateSuspend = 2; }
void SuspendLateDrawAlt() { LateSuspend = 1; }

void ReleaseAllTexturesSafe() {
    kvReleaseTextureReferences();
    // Queued entries may still name the released textures, so the next flush must not draw them.
    LateSuspend = 2;
    // The closed windows' textures went with the rest: their pending
    // releases would free slots that other textures may take next.
    ResetMessageCloseQueue();
}

void SetDepthClamp(float farDraw, float sortedDraw, float perMesh) {
    const float v[3] = {farDraw, sortedDraw, perMesh};
    // A limit of zero or more means the default for that slot: (-5000, 0, -800) gives -5000, -1200
    // and -800.
    for (int i = 0; i < 3; ++i) DepthClamp[i] = v[i] >= 0.0f ? kDefaultClamp[i] : v[i];
}

void ResetDepthClamp() {
    for (int i = 0; i < 3; ++i) DepthClamp[i] = kDefaultClamp[i];
}

void SetClampPreset(int32_t mode) {
    ClampPresetMode = mode;
    if (mode == 7) {
        PresetClamp[0] = -40000.0f;
        PresetClamp[1] = PresetClamp[2] = -32000.0f;
    } else {
        PresetClamp[0] = -3200.0f;
        PresetClamp[1] = PresetClamp[2] = -1600.0f;
    }
    // Everything a previous mode set is cleared first, so only modes 4 and 7 leave extras on. This
    // includes the mesh mode, so SetClampPresetMeshMode has to be called after this function.
    PresetDepthHook = nullptr;
    PresetResetBias = 0;
    PresetBiasOn = 0;
    PresetQueueFlags = 0;
    PresetMeshMode = 0;
    if (mode == 4) {
        PresetResetBias = 1;
        PresetBiasOn = 1;
        PresetQueueFlags = kLateZWrite;
    } else if (mode == 7) {
        PresetResetBias = 1;
        PresetDepthHook = ClampPresetDepthHook7;
    }
}

void SetClampPresetMeshMode(uint8_t mode) { PresetMeshMode = mode; }
// Only stored here; it takes effect in the LateDrawWorldSpriteOffset calls and stays for later
// ones.
void SetSpriteDepthOffset(float offset) { PendingSpriteDepthOffset = offset; }

// ---- drawing at once ----

void LateDrawNowBegin(uint32_t flags, bool screenSpace, float screenDepth) {
    if (screenSpace) {
        // A shifted depth from 10000 up is a screen layer, which covers the scene just as the
        // screen bucket does in a flush.
        if (screenDepth >= 10000.0f || (flags & kLateOnTop)) {
            kvSetZCompare(kZAlways);
            kvSetZWrite(0);
        } else {
            kvSetZCompare(kZLessEqual);
            kvSetZWrite((flags & kLateZWrite) ? 1 : 0);
        }
    } else {
        // World drawing with kLateZWrite and without kLateOnTop keeps the depth state already in
        // force.
        if (!(flags & kLateZWrite)) {
            kvSetZCompare(kZLessEqual);
            kvSetZWrite(0);
        }
        if (flags & kLateOnTop) {
            kvSetZCompare(kZAlways);
            kvSetZWrite(0);
        }
    }
    kvSetMaterialColor(&flagColor(flags));
}

void LateDrawNowEnd() {
    // Goes back to the defaults, not to the state before LateDrawNowBegin, so a caller with its
    // own material must set it again.
    RestoreZCompare();
    kvSetZWrite(1);
    ResetMaterial();
}

// ---- producers ----

void LateDrawModel(Model* model, uint32_t flags) {
    if (!haveMatrix()) return;
    auto* e = allocEntry<LateModelEntry>(kLateModel, flags, 0);
    const float depth = currentDepth();
    // A far model that writes depth gains nothing from sorting and is drawn now; by default this
    // starts at -3000. An entry already taken for it is never linked, so the flush does not see
    // it.
    if (!e || (depth <= DepthClamp[0] && (flags & kLateZWrite))) {
        LateDrawNowBegin(flags, false, 0.0f);
        DrawModel(model);
        LateDrawNowEnd();
        return;
    }
    e->model = model;
    kvGetMatrix(&e->matrix);
    LateLinkEntry(e, depth, 0);
}

const Sprite* LateEntrySprite(const LateDrawEntry* entry) {
    if (!entry) return nullptr;
    const uint8_t kind = entry->kind & kLateKindMask;
    if (kind != kLateScreenSprite && kind != kLateWorldSprite) return nullptr;
    return &static_cast<const LateSpriteEntry*>(entry)->sprite;
}

const Matrix* LateEntryMatrix(const LateDrawEntry* entry) {
    if (!entry) return nullptr;
    switch (entry->kind & kLateKindMask) {
    case kLateModel: return &static_cast<const LateModelEntry*>(entry)->matrix;
    case kLateScreenSprite:
    case kLateWorldSprite: return &static_cast<const LateSpriteEntry*>(entry)->matrix;
    default: return nullptr;
    }
}

static void queueScreenSprite(const Sprite* sprite, int32_t frame, float shifted, uint32_t attributes,
                              uint32_t flags) {
    auto* e = allocEntry<LateSpriteEntry>(kLateScreenSprite, flags, static_cast<uint32_t>(frame));
    if (!e) {
        LateDrawNowBegin(flags, true, shifted);
        // Drawn with the same limit of -1 that drawEntry applies, so both routes give the sprite
        // the same depth.
        kvDrawScreenSprite(sprite, frame, std::min(shifted, -1.0f), attributes);
        LateDrawNowEnd();
        return;
    }
    e->sprite = *sprite;
    e->attributes = attributes;
    e->screenDepth = shifted;
    if (haveMatrix()) kvGetMatrix(&e->matrix);
    LateLinkEntry(e, shifted, 1);
}

void LateDrawScreenSprite(const Sprite* sprite, int32_t frame, float depth, uint32_t attributes, uint32_t flags) {
    if (skipDrawing() || !sprite || IsTexlistNotLoaded(sprite->texlist)) return;
    queueScreenSprite(sprite, frame, shiftedScreenDepth(depth), attributes, flags);
}

void LateDrawSpriteOnTop(const Sprite* sprite, int32_t frame, float depth, uint32_t attributes) {
    if (skipDrawing() || !sprite || IsTexlistNotLoaded(sprite->texlist)) return;
    // Raises depths from -3 up past the normal screen layers; the result is above 10000, so
    // shiftedScreenDepth leaves it alone.
    if (depth >= -3.0f && depth < 12048.0f) depth += kOnTopShift;
    queueScreenSprite(sprite, frame, shiftedScreenDepth(depth), attributes, kLateLightSet0);
}

// The sprite at `offset` in the current matrix.
static void queueWorldSprite(const Sprite* sprite, const Vec3& offset, int32_t frame, uint32_t attributes,
                             uint32_t flags) {
    if (skipDrawing() || !sprite || IsTexlistNotLoaded(sprite->texlist) || !haveMatrix()) return;
    // The position is replaced in a copy, so the caller's sprite stays unchanged.
    Sprite placed = *sprite;
    placed.position = offset;
    auto* e = allocEntry<LateSpriteEntry>(kLateWorldSprite, flags, static_cast<uint32_t>(frame));
    if (!e) {
        LateDrawNowBegin(flags, false, 0.0f);
        kvDrawWorldSprite(&placed, frame, attributes);
        LateDrawNowEnd();
        return;
    }
    e->sprite = placed;
    e->attributes = attributes;
    kvGetMatrix(&e->matrix);
    Vec3 view;
    kvTransformPoint(nullptr, &placed.position, &view);
    // Sorted by the sprite's own place, not the matrix origin. A positive offset brings it nearer:
    // view z 300 with an offset of 50 sorts at -250.
    LateLinkEntry(e, -view.z + SpriteDepthOffset, 0);
}

static const Matrix* SpriteWorldFrame = nullptr;

// Keeps the pointer, so the matrix must outlive its use. Null goes back to the camera's view.
void SetSpriteWorldFrame(const Matrix* frame) { SpriteWorldFrame = frame; }

// The world frame is the bottom of the matrix stack, where the camera puts its
// view (kvApplyCameraRecord).
void PushSpriteWorldFrame() {
    // The saved view matrix stands in until the stack has a buffer.
    const Matrix* view = kvMatrixStack.buffer != nullptr ? kvMatrixStack.buffer : &kvSavedViewMatrix;
    kvPushMatrix(SpriteWorldFrame != nullptr ? SpriteWorldFrame : view);
}

void LateDrawWorldSprite(const Sprite* sprite, SpriteInModel at, int32_t frame, uint32_t attributes, uint32_t flags) {
    queueWorldSprite(sprite, at.offset, frame, attributes, flags);
}

void LateDrawWorldSprite(const Sprite* sprite, SpriteAtWorld at, int32_t frame, uint32_t attributes, uint32_t flags) {
    // Tested before the push, so each push is matched by the pop below.
    if (skipDrawing() || !haveMatrix()) return;
    PushSpriteWorldFrame();
    queueWorldSprite(sprite, at.point, frame, attributes, flags);
    kvPopMatrix1();
}

// The points a list entry's draw reads, and so what its copy holds: lines
// two per line, polygons and fans their count. A 3D polygon draws its count
// of points: copying two more would read past the caller's array.
static int32_t listPointCount(uint8_t kind, int32_t count) { return kind == kLateLines3D ? 2 * count : count; }

static void queueList(uint8_t kind, const PolygonRecord* record, int32_t count, float depth, uint32_t attributes,
                      uint32_t flags) {
    if (skipDrawing() || !record || !haveMatrix()) return;
    if ((attributes & kPrimTextured) && IsTexlistNotLoaded(DrawTexlist)) return;
    const bool screen = kind == kLatePolygon2D;
    // 3D lists sort by the matrix origin and ignore the depth argument; only 2D polygons use it.
    const float shifted = screen ? shiftedScreenDepth(depth) : currentDepth();
    const int32_t points = listPointCount(kind, count);
    auto* e = allocEntry<LateListEntry>(kind, flags, static_cast<uint32_t>(count));
    // 2D points are two floats, 3D points three. The arrays are copied because the caller's may be
    // gone by the flush.
    if (e && copyRecord(record, points, screen ? 8 : 12, &e->record)) {
        e->count = count;
        kvGetMatrix(&e->matrix);
        e->attributes = attributes;
        e->texture = DrawTextureNumber;
        e->screenDepth = shifted;
        LateLinkEntry(e, shifted, screen ? 1 : 0);
        return;
    }
    // Full: drawn now (an entry whose copy failed stays unlinked).
    LateDrawNowBegin(flags, screen, shifted);
    if (kind == kLateLines3D) kvDrawLines3D(record, count, attributes);
    else if (kind == kLatePolygon3D) kvDrawPolygon3D(record, count, attributes);
    else if (kind == kLateFan3D) kvDrawTriangleFan3D(record, count, attributes);
    else DrawPolygon2D(record, count, std::min(shifted, -1.0f), attributes);
    LateDrawNowEnd();
}

void LateDrawLines3D(const PolygonRecord* record, int32_t count, uint32_t attributes, uint32_t flags) {
    queueList(kLateLines3D, record, count, 0.0f, attributes, flags);
}
void LateDrawPolygon3D(const PolygonRecord* record, int32_t count, uint32_t attributes, uint32_t flags) {
    queueList(kLatePolygon3D, record, count, 0.0f, attributes, flags);
}
void LateDrawPolygon2D(const PolygonRecord* record, int32_t count, float depth, uint32_t attributes, uint32_t flags) {
    queueList(kLatePolygon2D, record, count, depth, attributes, flags);
}
void LateDrawTriangleFan3D(const PolygonRecord* record, int32_t count, uint32_t attributes, uint32_t flags) {
    queueList(kLateFan3D, record, count, 0.0f, attributes, flags);
}

void LateDrawRect2D(float x0, float y0, float x1, float y1, float depth, uint32_t color, uint32_t flags) {
    if (skipDrawing()) return;
    const float shifted = shiftedScreenDepth(depth);
    auto* e = allocEntry<LateRectEntry>(kLateRect2D, flags, 0);
    if (!e) {
        LateDrawNowBegin(flags, true, shifted);
        DrawRect2D(x0, y0, x1, y1, shifted, color);
        LateDrawNowEnd();
        return;
    }
    // A rectangle uses no texture, so it must not depend on the list that happened to be current.
    e->texlist = nullptr;
    e->x0 = x0, e->y0 = y0, e->x1 = x1, e->y1 = y1;
    e->screenDepth = shifted;
    e->argb = color;
    LateLinkEntry(e, shifted, 1);
}

void LateDrawCallback(void (*fn)(uint32_t), uint32_t argument, float depth, uint32_t flags) {
    if (skipDrawing() || !fn || !haveMatrix()) return;
    // The special value asks for the matrix origin's depth. With mode 1 and no bias, an explicit
    // depth from 7952 up reaches 10000 and joins the screen bucket.
    if (depth == kLateDepthFromMatrix) depth = currentDepth();
    auto* e = allocEntry<LateCallbackEntry>(kLateCallback, flags, 0);
    if (!e) {
        LateDrawNowBegin(flags, false, 0.0f);
        fn(argument);
        LateDrawNowEnd();
        return;
    }
    kvGetMatrix(&e->matrix);
    e->fn = fn;
    e->argument = argument;
    LateLinkEntry(e, depth, 1);
}

static uint32_t autoSpriteFlags(uint32_t attributes) {
    // Alpha sprites test depth without writing it, so they do not hide what is drawn behind them
    // later; opaque ones write it.
    return (attributes & kPrimSpriteAlpha) ? kLateLightSet0 : kLateZWrite;
}

void LateDrawWorldSpriteAuto(const Sprite* sprite, SpriteAtWorld at, int32_t frame, uint32_t attributes) {
    LateDrawWorldSprite(sprite, at, frame, attributes, autoSpriteFlags(attributes));
}

void LateDrawWorldSpriteAuto(const Sprite* sprite, SpriteInModel at, int32_t frame, uint32_t attributes) {
    LateDrawWorldSprite(sprite, at, frame, attributes, autoSpriteFlags(attributes));
}

template <class Place>
static void queueWithDepthOffset(const Sprite* sprite, Place at, int32_t frame, uint32_t attributes) {
    // Set only around this call because queueWorldSprite reads it, and other world sprites must
    // sort without it.
    SpriteDepthOffset = PendingSpriteDepthOffset;
    LateDrawWorldSprite(sprite, at, frame, attributes, 0);
    SpriteDepthOffset = 0.0f;
}

void LateDrawWorldSpriteOffset(const Sprite* sprite, SpriteAtWorld at, int32_t frame, uint32_t attributes) {
    queueWithDepthOffset(sprite, at, frame, attributes);
}

void LateDrawWorldSpriteOffset(const Sprite* sprite, SpriteInModel at, int32_t frame, uint32_t attributes) {
    queueWithDepthOffset(sprite, at, frame, attributes);
}

static void lateModelDrawer(Model* model, uint32_t flags, float) { LateDrawModel(model, flags); }

void LateDrawModelCulled(Model* model, uint32_t flags, float scale) {
    if (skipDrawing() || !model) return;
    if (ModelPassesCulling(model, scale)) LateDrawModel(model, flags);
}

void LateDrawModelCulledDefault(Model* model, uint32_t flags) { LateDrawModelCulled(model, flags, DefaultCullScale); }

void LateDrawObjectCulled(ObjectNode* object, uint32_t flags, float scale) {
    if (skipDrawing() || !object) return;
    WalkObjectCulled(object, flags, scale, lateModelDrawer);
}

void LateDrawObjectCulledDefault(ObjectNode* object, uint32_t flags) {
    LateDrawObjectCulled(object, flags, DefaultCullScale);
}

void LateDrawModelEarly(Model* model, float scale) {
    // A copy of the value, not another reference, so the caller's bias can be put back.
    // LateDrawModelCulled files the entry before it returns, so the bias need not last until the
    // flush.
    const float saved = LateDrawDepthBias;
    SetLateDepthBias(kEarlyBias);
    LateDrawModelCulled(model, kLateAltColor | kLateLightSet0, scale);
    SetLateDepthBias(saved);
}

void LateDrawObjectEarly(ObjectNode* object, float scale) {
    const float saved = LateDrawDepthBias;
    SetLateDepthBias(kEarlyBias);
    LateDrawObjectCulled(object, kLateAltColor | kLateLightSet0, scale);
    SetLateDepthBias(saved);
}

void DrawRect2D(float x0, float y0, float x1, float y1, float depth, uint32_t color) {
    if (skipDrawing()) return;
    FogEmulationCopy([&] { LateDrawRect2D(x0, y0, x1, y1, depth, color, kLateZWrite); });
    struct RectRecord {
        float points[8];
        uint32_t colors[4];
    };
    // The corners come from the queue's buffer even during a flush, since late_alloca ignores
    // LateSuspend. When the buffer is full, no rectangle is drawn here.
    auto* r = static_cast<RectRecord*>(late_alloca(sizeof(RectRecord)));
    if (!r) return;
    *r = {{x0, y0, x0, y1, x1, y0, x1, y1}, {color, color, color, color}};
    const PolygonRecord record{r->points, r->colors, nullptr, 4};
    // Corners run in strip order, so 4 points make two triangles. Full alpha selects 0x22 and less
    // adds the 0x40 bit; both pass the attribute mask in DrawPolygon2D.
    DrawPolygon2D(&record, 4, std::min(depth, -1.0f), (color >> 24) == 0xFF ? 0x22 : 0x62);
}
