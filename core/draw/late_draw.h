#pragma once
// The deferred draw queue. Translucent and depth-sensitive drawing is
// recorded during the frame into a bump buffer, sorted into 2048 depth
// buckets and drawn once per frame, farthest bucket first, with the drawing
// state that was current when each entry was queued. When the queue is
// suspended, full or asked to draw at once, every producer draws straight
// away with the state the flush would have set.
#include <cstdint>

#include "platform/kv/math.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"

struct TexList;

constexpr uint32_t kLateDrawBufferSize = 0x88000;
constexpr int32_t kLateBucketCount = 2048;
constexpr int32_t kLateScreenBucket = 2047; // shifted screen-space entries, drawn last

// Queue flags, the last argument of every queuing call.
constexpr uint32_t kLateZWrite = 0x1;       // Z write on; no +8 bucket bias
constexpr uint32_t kLateAltColor = 0x2;     // the alternate (all-zero) material colour
constexpr uint32_t kLateLightSet0 = 0x4;    // light set 0, unfogged
constexpr uint32_t kLateDrawNow = 0x8;      // never queue
constexpr uint32_t kLateOnTop = 0x10;       // drawn at once: Z always passes, no Z write
constexpr uint32_t kLatePerPolygon = 0x8000; // model drawers: split every mesh per polygon

// Entry kinds (bits 0-3 of the kind byte).
enum LateKind : uint8_t {
    kLateModel = 1,
    kLateScreenSprite = 2,
    kLateWorldSprite = 3,
    kLateLines3D = 4,
    kLatePolygon3D = 5,
    kLatePolygon2D = 6,
    kLateFan3D = 7,
    kLateRect2D = 9,
    kLateCallback = 12,
};
// Kind-byte bits above the kind.
constexpr uint8_t kLateKindMask = 0x0F;
constexpr uint8_t kLateKindZWrite = 0x10;
constexpr uint8_t kLateKindFogged = 0x20;
constexpr uint8_t kLateKindLightShift = 6;
constexpr uint16_t kLateCountLightSet0 = 0x8000;

struct LateDrawEntry {
    LateDrawEntry* next;   // next in its bucket, in ascending depth
    float depth;
    uint8_t kind;          // kind, Z write, fogged, light set
    uint8_t blend;         // source factor low nibble, destination high nibble
    uint16_t countOrFrame; // bits 0-14 element count or sprite frame; bit 15 light set 0
    TexList* texlist;
    ColorF color;
    uint32_t drawControl;
    uint32_t attrAnd;
    uint32_t attrOr;
};

struct LateModelEntry : LateDrawEntry {
    Model* model;
    Matrix matrix;
};

// Optional hook of the clamp-preset draws: may move a mesh's sort depth.
using LateDepthHook = float (*)(LateDrawEntry* entry, const Model* model, float depth);

// Module state.
// Depth added to what the drawers queue next. Read anywhere; written only
// through SetLateDepthBias, by a drawer around the models it queues at a
// bias (it puts the bias back to 0 after them).
extern const float& LateDrawDepthBias;
void SetLateDepthBias(float bias);
// Set by the stages and bosses whose water is drawn late: the players then
// queue their models behind it rather than drawing them at once.
extern uint8_t LateDrawSwitch;

// Exported for tests.
extern int32_t LateSuspend;        // 0 queue; 1, 2 draw at once; 2 also blacks out the flush

extern float DepthClamp[3];        // far-draw, sorted-draw and per-mesh limits
extern float PresetClamp[3];
extern uint8_t PresetBiasOn;
extern uint8_t PresetMeshMode;
extern uint32_t PresetQueueFlags;
extern uint8_t PresetResetBias;
extern LateDepthHook PresetDepthHook;   // installed by the presets
extern LateDepthHook LateActiveDepthHook; // live only during a clamp-preset draw
extern float DefaultCullScale;

// Exported for tests.
extern uint8_t LateOverflowReported;

// Queue management.
void InitLateDraw();
void ResetLateDraw();
// Gives the queue's buffer back to the library heap; nothing is queued until
// the next InitLateDraw.
void ReleaseLateDraw();
void* late_alloca(uint32_t size);
// The texture-coordinate pairs of a mesh: one per polygon vertex (strips and
// empty meshes have none to move).
uint32_t MeshUvPairs(const ModelMesh* mesh);
// A copy of the model for this frame, in the queue's buffer, with its first
// `meshes` meshes (all by default) and their texture v moved down by
// `shift` (water that flows); null when the frame's memory has no room.
Model* LateShiftedModelCopy(const Model* model, int32_t shift, uint16_t meshes = 0xFFFF);
// Gives back the last size bytes (rounded as taken).
void LateUnalloc(uint32_t size);
int32_t LateBytesLeft(const void* address);
// The next byte the queue hands out: whatever is queued between two reads
// lies between them (a profiler's way to tell who queued an entry).
const void* LateQueueTop();
LateDrawEntry* LateAllocEntry(uint32_t size, uint8_t kind, uint32_t flags, uint32_t countOrFrame);
void LateLinkEntry(LateDrawEntry* entry, float depth, int32_t mode);
void FlushLateDraw();
void SuspendLateDraw();
void SuspendLateDrawAlt();
void ReleaseAllTexturesSafe();
void SetDepthClamp(float farDraw, float sortedDraw, float perMesh);
void ResetDepthClamp();
void SetClampPreset(int32_t mode);
void SetClampPresetMeshMode(uint8_t mode);
void SetSpriteDepthOffset(float offset);
// First entry of a bucket (for inspection); entries chain through next.
const LateDrawEntry* LateBucketFirst(int32_t bucket);
// The sprite a screen or world sprite entry holds (for inspection); null
// for other kinds.
const Sprite* LateEntrySprite(const LateDrawEntry* entry);
// The matrix a model or sprite entry is drawn under (for inspection); null
// for other kinds.
const Matrix* LateEntryMatrix(const LateDrawEntry* entry);

// The state the flush would set, for producers that must draw at once.
// screenDepth: the shifted depth of a screen-space entry, else unused.
void LateDrawNowBegin(uint32_t flags, bool screenSpace, float screenDepth);
void LateDrawNowEnd();

// Producers.
void LateDrawModel(Model* model, uint32_t flags);
void LateDrawScreenSprite(const Sprite* sprite, int32_t frame, float depth, uint32_t attributes, uint32_t flags);
void LateDrawSpriteOnTop(const Sprite* sprite, int32_t frame, float depth, uint32_t attributes);
// Where a world sprite stands. The sprite record's own position is never read,
// so no sprite is placed twice:
// - SpriteAtWorld: at a world point, queued under the camera's view alone (an
//   identity model matrix, the bottom of the matrix stack), whatever the
//   caller has pushed;
// - SpriteInModel: at an offset in the current model matrix, which the caller
//   has placed (moved to the object, turned to the camera, scaled).
struct SpriteAtWorld {
    Vec3 point;
};
struct SpriteInModel {
    Vec3 offset;
};
void LateDrawWorldSprite(const Sprite* sprite, SpriteAtWorld at, int32_t frame, uint32_t attributes, uint32_t flags);
void LateDrawWorldSprite(const Sprite* sprite, SpriteInModel at, int32_t frame, uint32_t attributes, uint32_t flags);
// The matrix sprites at world points are queued under while a mirror image is
// drawn (the camera's view reflected); null: the camera's view.
void SetSpriteWorldFrame(const Matrix* frame);
// Pushes that matrix (a drawer that places a sprite at a world point itself).
void PushSpriteWorldFrame();
void LateDrawLines3D(const PolygonRecord* record, int32_t count, uint32_t attributes, uint32_t flags);
void LateDrawPolygon3D(const PolygonRecord* record, int32_t count, uint32_t attributes, uint32_t flags);
void LateDrawPolygon2D(const PolygonRecord* record, int32_t count, float depth, uint32_t attributes, uint32_t flags);
void LateDrawTriangleFan3D(const PolygonRecord* record, int32_t count, uint32_t attributes, uint32_t flags);
void LateDrawRect2D(float x0, float y0, float x1, float y1, float depth, uint32_t color, uint32_t flags);
// depth -100000.0: the current matrix's depth.
constexpr float kLateDepthFromMatrix = -100000.0f;
void LateDrawCallback(void (*fn)(uint32_t), uint32_t argument, float depth, uint32_t flags);

void LateDrawWorldSpriteAuto(const Sprite* sprite, SpriteAtWorld at, int32_t frame, uint32_t attributes);
void LateDrawWorldSpriteAuto(const Sprite* sprite, SpriteInModel at, int32_t frame, uint32_t attributes);
void LateDrawWorldSpriteOffset(const Sprite* sprite, SpriteAtWorld at, int32_t frame, uint32_t attributes);
void LateDrawWorldSpriteOffset(const Sprite* sprite, SpriteInModel at, int32_t frame, uint32_t attributes);
void LateDrawModelCulled(Model* model, uint32_t flags, float scale);
void LateDrawModelCulledDefault(Model* model, uint32_t flags);
void LateDrawObjectCulled(ObjectNode* object, uint32_t flags, float scale);
void LateDrawObjectCulledDefault(ObjectNode* object, uint32_t flags);
void LateDrawModelEarly(Model* model, float scale);
void LateDrawObjectEarly(ObjectNode* object, float scale);

// A filled rectangle drawn at once at min(depth, -1.0).
void DrawRect2D(float x0, float y0, float x1, float y1, float depth, uint32_t color);
