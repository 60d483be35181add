/*
 * Draws the sea as sheets of repeated strips and keeps the ripples that disturb act 0's water.
 * SetupSeaSheets fills the chain slots for the current act; after that a task queues DrawSeaSheet
 * for each sheet as a late-draw callback. Act 0 uses the water task, which ages the ripples and
 * moves slot 0's height, while the other acts use the sea task. The ripple count lives in the
 * water task's work, so adding ripples and asking for the water height both depend on
 * CurrentWaterTask.
 */
#include "stages/tidemarl/sea.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/task.h"
#include "objects/effects/strips_beams.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "player/camera/camera.h"

// Only the first entries, up to the water task's count, are live. Removal reorders them, so an
// index must not be kept between frames.
WaterRipple WaterRipples[kMaxWaterRipples];
SeaSheetFrame SeaSheetFrames[2];
Task* TidemarlSeaTask;
Task* CurrentWaterTask;
Model* TidemarlSeaQuadModel;
TexList* TidemarlSeaTexlist;

namespace {

struct SeaFrame {
    uint8_t texture, duration;
};
constexpr uint8_t kSeaFrameEnd = 0xFF;
// A duration is the value loaded into a timer that is also drawn at 0, so 4 lasts five draws. One
// loop takes 8 * 5 + 4 + 6 * 3 = 62 draws. The end marker must stay last, because it is what sends
// the index back to 0.
constexpr SeaFrame kSeaFrames[] = {{0, 4}, {1, 4}, {2, 4},  {3, 4},  {4, 4},  {5, 4},  {6, 4},  {7, 4},
                                   {8, 3}, {9, 2}, {10, 2}, {11, 2}, {12, 2}, {13, 2}, {14, 2}, {kSeaFrameEnd, 0}};
constexpr uint32_t kSecondLayerTexture = 15; // + slot

struct SheetSetUp {
    int8_t act, slot;
    float x, y, z;
    uint8_t strips, quads;
    float size, amplitude;
};
// Several rows may share an act, one for each slot. Act 0 has no row for slot 1, so set-up leaves
// that slot as it was. In the first row, 90 strips spaced 128 apart cover 11520 along x.
constexpr SheetSetUp kSheets[] = {
    {0, 0, -3000.0f, kCalmWaterLevel, -1000.0f, 90, 35, 128.0f, 40.0f},
    {1, 0, 700.0f, -1.5f, -4850.0f, 60, 35, 128.0f, 40.0f},
    {1, 1, -630.0f, 540.0f, -2160.0f, 27, 23, 64.0f, 10.0f},
    {2, 0, 3500.0f, -1.5f, -500.0f, 30, 30, 128.0f, 20.0f},
    {2, 1, 5845.0f, -105.0f, 2050.0f, 10, 10, 64.0f, 5.0f},
};

constexpr float kSheetDepthAct0And1 = -17952.0f;
constexpr float kSheetDepthAct2 = -37952.0f;
constexpr float kSlot1DrawDistanceSq = 9000000.0f;
constexpr float kRippleScale = 436.90668f; // 65536 / 150: a width of 1.0 holds one whole wave
constexpr float kRippleLife = 200.0f;

bool Paused() { return GameState == PlayState::Pause; }

// Does not check the task or its work; callers must do so first.
int32_t& RippleCount() { return CurrentWaterTask->work->workIntA; }

// Draws one strip over and over, moving the current matrix along x each time. The matrix is left
// displaced, so the caller has to push before and pop after.
void DrawStrips(int slot) {
    const SegmentChainSlot& s = SegmentChainSlots[slot];
    // The clamp keeps the copy below inside strip, which has room for four vertices per quad up to
    // the maximum.
    const int quads = s.quadsPerStrip < kSegmentChainMaxQuads ? s.quadsPerStrip : kSegmentChainMaxQuads;
    const StripVertex* v = SegmentChainVertices[s.block < kSegmentChainSlots ? s.block : 0];
    // The chain keeps its vertices in its own record; the library takes its own.
    StripVertex3D strip[kSegmentChainMaxQuads * 4];
    for (int k = 0; k < 4 * quads; ++k) strip[k] = {v[k].x, v[k].y, v[k].z, v[k].u, v[k].v, v[k].colour};
    for (int i = 0; i < s.strips; ++i) {
        kvDrawStrip3DVertices(strip, 4 * quads);
        kvTranslate(nullptr, s.quadSize, 0.0f, 0.0f);
    }
}

void AdvanceSeaFrame(SeaSheetFrame& f) {
    if (f.timer == 0) {
        ++f.index;
        if (kSeaFrames[f.index].texture == kSeaFrameEnd) f.index = 0;
        f.timer = kSeaFrames[f.index].duration;
    } else {
        --f.timer;
    }
}

} // namespace
static_assert(sizeof(StripVertex) == sizeof(StripVertex3D), "the sheet vertices are the library's strip vertices");

void SetupSeaSheets() {
    for (const SheetSetUp& d : kSheets) {
        if (d.act != CurrentAct) continue;
        SegmentChainSlot& s = SegmentChainSlots[d.slot];
        s.origin = {d.x, d.y, d.z};
        s.strips = d.strips;
        s.quadsPerStrip = d.quads;
        s.quadSize = d.size;
        s.waveAmplitude = d.amplitude;
        SeaSheetFrames[d.slot] = {0, 4};
        ResetSegmentChain(d.slot);
    }
}

void DrawSeaSheet(uint32_t slotNumber) {
    // This runs later than the call that queued it, so the level and slot are checked here again.
    if (CurrentLevel != Level::Tidemarl || slotNumber >= kSegmentChainSlots) return;
    const int slot = static_cast<int>(slotNumber);
    const SegmentChainSlot& s = SegmentChainSlots[slot];
    kvSetZCompare(3);
    kvSetZWrite(0);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    if (TidemarlSeaTexlist != nullptr) SetTexlist(TidemarlSeaTexlist);
    kvBegin3DStrips(1);
    kvPushMatrix(nullptr);
    // The animation advances as part of drawing, so a sheet that is not drawn holds its frame;
    // slot 1 stops while the camera is far away.
    if (!Paused()) AdvanceSeaFrame(SeaSheetFrames[slot]);
    // A full sway takes 65536 / 64 = 1024 frames. At frame 256 the angle is 16384 and the sine 1,
    // so an amplitude of 40 moves the sheet by 40 on both x and z.
    const float sway = kvSin(static_cast<Angle>(FrameCount * 64u)) * s.waveAmplitude;
    kvTranslate(nullptr, s.origin.x + sway, s.origin.y, s.origin.z + sway);
    kvPushMatrix(nullptr);
    // The animated layer lies 1 lower and sways half as far again as the second: 60 against 40 at
    // that peak. The inner push and pop keep this offset, and the steps made by DrawStrips, away
    // from the second layer.
    kvTranslate(nullptr, sway * 0.5f, -1.0f, sway * 0.5f);
    kvSelectTexture(kSeaFrames[SeaSheetFrames[slot].index].texture);
    DrawStrips(slot);
    kvPopMatrix1();
    kvPushMatrix(nullptr);
    kvSelectTexture(kSecondLayerTexture + slotNumber);
    DrawStrips(slot);
    kvPopMatrix1();
    kvPopMatrix1();
    kvEnd3DStrips();
    RestoreZCompare();
    kvSetZWrite(1);
}

// ---- act-1 and act-2 sea ----

void CreateTidemarlSeaTask(int32_t kind) {
    if (kind != kSeaTaskAct1 && kind != kSeaTaskAct2) return;
    Task* t = CreateTask(kind == kSeaTaskAct1 ? kTaskWork | kTaskExtWork : kTaskWork, 6, TidemarlSeaTaskExec);
    // Replaces the pointer without freeing an earlier task, so FreeTidemarlSeaTask must come
    // before a second creation.
    TidemarlSeaTask = t;
    if (t == nullptr || t->work == nullptr) return;
    t->work->mode = static_cast<int8_t>(kind);
    t->work->position.y = kCalmWaterLevel;
    t->display = TidemarlSeaTaskDisplay;
}

void FreeTidemarlSeaTask() {
    if (TidemarlSeaTask != nullptr) FreeTask(TidemarlSeaTask);
    TidemarlSeaTask = nullptr;
}

void TidemarlSeaTaskExec(Task* task) {
    TaskWork* tw = task->work;
    // Texture step in the sub-mode byte, frame counter in the word after the flags.
    if (++tw->spareWord > 4) {
        // Reached on every fifth call. The step is written before it advances, so textures 0 to 9
        // take 50 calls to repeat; it advances even when no model is bound.
        tw->spareWord = 0;
        if (TidemarlSeaQuadModel != nullptr && TidemarlSeaQuadModel->materials != nullptr &&
            TidemarlSeaQuadModel->materialCount > 0)
            TidemarlSeaQuadModel->materials[0].texture = tw->subMode;
        tw->subMode = static_cast<uint8_t>((tw->subMode + 1) % 10);
    }
    TidemarlSeaTaskDisplay(task);
}

void TidemarlSeaTaskDisplay(Task*) {
    if (TidemarlSeaTexlist != nullptr) SetTexlist(TidemarlSeaTexlist);
    const float depth = CurrentAct == 1 ? kSheetDepthAct0And1 : kSheetDepthAct2;
    LateDrawCallback(DrawSeaSheet, 0, depth, 0);
    const Vec3& o = SegmentChainSlots[1].origin;
    const float dx = o.x - CameraData.position.x, dy = o.y - CameraData.position.y, dz = o.z - CameraData.position.z;
    // The limit is 3000 units, measured to the sheet's origin and not to its nearest edge.
    if (dx * dx + dy * dy + dz * dz < kSlot1DrawDistanceSq) LateDrawCallback(DrawSeaSheet, 1, depth, 0);
}

// ---- act-0 water ----

Task* CreateTidemarlWaterTask() {
    Task* t = CreateTask(kTaskWork | kTaskExtWork, 6, TidemarlWaterTask);
    CurrentWaterTask = t;
    return t;
}

int32_t WaterRippleCount() {
    return CurrentWaterTask != nullptr && CurrentWaterTask->work != nullptr ? RippleCount() : 0;
}

// The water task also ends with the stage, when every task goes at once;
// the water height and the ripples must not go on reading (or writing) the
// task record, which the next task created may take over.
static void TidemarlWaterDestroy(Task* task) {
    // Compared first, so that ending an old task cannot clear the pointer to a newer one.
    if (CurrentWaterTask == task) CurrentWaterTask = nullptr;
}

// Serves as the first call only: it hands over to TidemarlWaterExec for the following ones. The
// count is zeroed here, so a ripple added between creation and this call is lost.
void TidemarlWaterTask(Task* task) {
    TaskWork* tw = task->work;
    tw->position.y = kCalmWaterLevel;
    tw->rotation = {0, 0, 0};
    tw->workWordA = 0; // ripple count
    task->exec = TidemarlWaterExec;
    task->display = TidemarlWaterDisplay;
    task->destructor = TidemarlWaterDestroy;
    SegmentChainSlots[0].origin.y = kCalmWaterLevel;
}

void TidemarlWaterExec(Task* task) {
    if (CurrentAct != 0) {
        // The global is cleared before the task is freed, so that ripple and height requests stop
        // using its work.
        if (CurrentWaterTask == task) CurrentWaterTask = nullptr;
        FreeTask(task);
        return;
    }
    int32_t& count = task->work->workIntA;
    for (int i = 0; i < count; ++i) {
        WaterRipple& r = WaterRipples[i];
        r.radius += 8.0f;
        // Over its 200 updates a ripple spreads by 1600 and fades to about a twentieth of its
        // amplitude, since 0.985 to the power 200 is roughly 0.049.
        r.amplitude *= 0.985f;
        r.life -= 1.0f;
    }
    for (int i = 0; i < count;) {
        if (WaterRipples[i].life <= 0.0f) {
            // The last ripple fills the gap, and i stays put so that the moved one is tested too.
            // With three ripples and the first expired, entry 2 moves to 0, the count becomes 2
            // and entry 0 is checked again.
            WaterRipples[i] = WaterRipples[--count];
        } else {
            ++i;
        }
    }
    TidemarlWaterDisplay(task);
}

void TidemarlWaterDisplay(Task* task) {
    if (TidemarlSeaTexlist != nullptr) SetTexlist(TidemarlSeaTexlist);
    float& level = SegmentChainSlots[0].origin.y;
    if (static_cast<int32_t>(task->work->workWordA) > 0) {
        // While any ripple lives, the drawn sheet bobs between -0.5 and 5.5 once every 32 frames.
        // Afterwards it sinks by 0.1 per call until it is no longer above the calm level.
        level = kvSin(static_cast<Angle>(FrameCount * 2048u)) * 3.0f + 2.5f;
    } else if (level > kCalmWaterLevel) {
        level -= 0.1f;
    }
    task->work->position.y = level;
    LateDrawCallback(DrawSeaSheet, 0, kSheetDepthAct0And1, 0);
}

// The result is 1 even when the ripple is dropped because the array is full or there is no water
// task, so it says nothing about success.
int32_t AddWaterRipple(float x, float z, float radius, float width, float amplitude) {
    if (CurrentWaterTask == nullptr || CurrentWaterTask->work == nullptr) return 1;
    int32_t& count = RippleCount();
    if (count >= kMaxWaterRipples) return 1;
    WaterRipples[count++] = {x, z, amplitude, radius * kRippleScale, width * kRippleScale, kRippleLife};
    return 1;
}

// Adds up all ripples over the calm level. The bobbing of the drawn sheet is not included, and
// without a water task the answer is 0, not the calm level.
float GetWaterHeight(float x, float z) {
    if (CurrentWaterTask == nullptr || CurrentWaterTask->work == nullptr) return 0.0f;
    float h = kCalmWaterLevel;
    const int32_t count = RippleCount();
    for (int i = 0; i < count; ++i) {
        const WaterRipple& r = WaterRipples[i];
        const float dx = x - r.x, dz = z - r.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        const float inner = r.radius >= r.width ? r.radius - r.width : 0.0f;
        // The wave fills the ring behind the leading edge, where its phase is 0. A point about 109
        // units inside has a phase near -16384, a quarter wave back, so the water there is lowered
        // by almost twice the amplitude. With a width of 1.0 the phase at the inner edge is a full
        // wave, so the height meets the calm water without a step.
        if (inner < d && d < r.radius)
            h += 2.0f * r.amplitude * kvSin(static_cast<Angle>(static_cast<int32_t>((d - r.radius) * 150.0f)));
    }
    return h;
}
