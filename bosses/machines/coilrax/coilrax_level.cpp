// Level 22's level and background tasks, the arena's fog, the sixteen floor
// panels with their queries and falling pieces, the arena controller with
// the energy sea, and the node-matrix walk the head and the panels share.
#include "bosses/machines/coilrax/coilrax.h"
#include "bosses/machines/coilrax/coilrax_opening_scene.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "objects/common/save_point.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/small_work_block.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/land/ground_cache.h"
#include "player/player_effects.h"
#include "player/player_slots.h"

// Steps the boss stage from bare arena to running fight and keeps its floor and sea. The fight
// task creates the panels, runs the opening event unless it was seen, then creates the machine and
// starts the music. Floor queries read a presence table; breaking a panel clears its entry at once
// and leaves a request that the panel's own task acts on later, filling the shared node matrices
// before it creates the four pieces that read them. The arena controller scrolls the sea by
// rewriting the model's texture words, so its destructor has to put the kept ones back.
static uint8_t CoilraxPanelPresent[kCoilraxPanels];
int32_t CoilraxLastPanelRow;
int32_t CoilraxLastPanelColumn;
static Task* CoilraxPanelTasks[kCoilraxPanels];
// One buffer serves every panel. The pieces read it in their first pass, not when they are
// created.
static Matrix CoilraxBrokenPanelMatrices[8];

namespace {

enum FightMode : int8_t {
    kFightStart = 0, kFightPanels = 1, kFightEvent = 2, kFightEventRuns = 4, kFightAfterEvent = 5,
    kFightParts = 6, kFightMusic = 7, kFightIdle = 8, kFightEnd = 9,
};
constexpr int32_t kOpeningEvent = kCoilraxOpeningEvent;
constexpr int32_t kFightTrack = 34;
constexpr int32_t kBreakSound = 502;
constexpr int32_t kBurstSound = 505;
constexpr float kMissHeight = -200.0f;
constexpr float kWalkwayX = 260.0f;
constexpr float kPanelLength = 120.0f;
constexpr float kPitStart = -480.0f;
constexpr uint16_t kRequestBreak = 2;

// The arena's one act, one row per clip level (all alike).
struct CoilraxFogRow {
    StageFog fog;
    float skyNear, skyFar, stageNear, stageFar;
};
constexpr CoilraxFogRow kFogRows[3] = {
    {{-330.0f, 3500.0f, 0xFF000000, 1}, -1.0f, -3000.0f, -1.0f, -4000.0f},
    {{-330.0f, 3500.0f, 0xFF000000, 1}, -1.0f, -3000.0f, -1.0f, -4000.0f},
    {{-330.0f, 3500.0f, 0xFF000000, 1}, -1.0f, -3000.0f, -1.0f, -4000.0f},
};

// The pieces a broken panel falls apart into.
constexpr int kPieceNodes[4] = {1, 2, 3, 4};
constexpr Vec3 kPieceVelocity[4] = {{2.0f, 4.0f, 1.0f}, {2.0f, 4.0f, -1.0f}, {-2.0f, 4.0f, 1.0f}, {-2.0f, 4.0f, -1.0f}};
constexpr int32_t kPieceSpin[4][3] = {{1024, 512, 2368}, {-1472, 1536, 320}, {-2048, 1024, -1152}, {384, -448, -640}};

// The arena controller's record.
struct SeaWork {
    int16_t CoilraxSeaUv[kCoilraxSeaUvWords]; // the sea's own texture words, kept
    int16_t scroll[2];
    int32_t glowAlpha;
    int32_t glowStep;
    int32_t passes;
};
SeaWork* SeaOf(Task* task) { return SmallWorkRecord<SeaWork>(task); }

CoilraxPanelWork* PanelOf(Task* task) { return SmallWorkRecord<CoilraxPanelWork>(task); }
CoilraxDebrisWork* DebrisOf(Task* task) { return SmallWorkRecord<CoilraxDebrisWork>(task); }

// The request byte of a panel's TaskWork.
uint8_t& RequestOf(TaskWork* tw) { return tw->spareByteB; }

constexpr double kTurn = 6.283185307179586;

// A full turn is 65536 units, so pi / 2 gives 16384. Negative angles stay negative, and fractions
// are cut towards zero.
int32_t ToAngle(double radians) { return static_cast<int32_t>(std::trunc(radians * 65536.0 / kTurn)); }

void CreateDebrisPiece(const Task* panel, uint32_t variant, int piece) {
    Task* t = CreateTask(kTaskWork | kTaskSmallWork, 3, CoilraxPanelDebrisExec);
    if (t == nullptr) return;
    auto* w = static_cast<CoilraxDebrisWork*>(AllocMemoryZero(1, sizeof(CoilraxDebrisWork)));
    if (w == nullptr) {
        FreeTask(t);
        return;
    }
    SetSmallWorkRecord(t, w);
    // Bits 0 and 1 hold the piece, bit 4 the variant: variant 1, piece 2 packs to 18.
    w->pieceCode = variant * 16 + static_cast<uint32_t>(piece);
    t->work->position = panel->work->position;
}

void BreakPanel(Task* task) {
    TaskWork* tw = task->work;
    CoilraxPanelWork* w = PanelOf(task);
    const uint32_t variant = w != nullptr ? w->variant : 0;
    kvPushMatrix(nullptr);
    // Starting from identity puts the matrices in world space, so a piece can take its position
    // and turns straight from them.
    kvLoadIdentity(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z != 0) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
    ComputeObjectNodeMatrices(CoilraxData.brokenPanels[variant & 1], CoilraxBrokenPanelMatrices, 8);
    kvPopMatrix1();
    for (int piece = 0; piece < 4; ++piece) CreateDebrisPiece(task, variant, piece);
    PlaySound(kBreakSound, nullptr, 0, 0);
    FreeTask(task);
}

void SpawnSparkAround(const Vec3& centre) {
    // (0, 0, 50) turned by a random pitch, then a random yaw.
    const int32_t pitch = static_cast<int32_t>(Random01() * 65536.0f);
    const int32_t yaw = static_cast<int32_t>(Random01() * 65536.0f);
    const float c = kvCos(pitch) * 50.0f;
    const Vec3 at{centre.x + kvSin(yaw) * c, centre.y - kvSin(pitch) * 50.0f, centre.z + kvCos(yaw) * c};
    SpawnSpriteFxStatic(&at, 1.0f);
}

// Folds once only, so v must lie within -511 to 511 to end up in -255 to 255; 256 becomes 0.
int16_t WrapScroll(int v) {
    if (v > 255) v -= 256;
    if (v < -255) v += 256;
    return static_cast<int16_t>(v);
}

int16_t* SeaUvs() {
    Model* sea = CoilraxData.seaModel;
    return sea != nullptr && sea->meshCount > 0 ? sea->meshes[0].uvs : nullptr;
}

} // namespace

// ---- the level ----

void CoilraxFightExec(Task* task) {
    TaskWork* tw = task->work;
    SetCameraFlag4(0);
    switch (tw->mode) {
    case kFightStart: tw->mode = kFightPanels; break;
    case kFightPanels:
        FogOff();
        CreateCoilraxArenaPanels();
        tw->mode = GetEventSeenFlag(kOpeningEvent) ? kFightAfterEvent : kFightEvent;
        break;
    case kFightEvent:
        // The opening scene; a program without it refuses the load and the
        // scene counts as over at once.
        EV_LoadEvent(kOpeningEvent);
        EV_StartEvent();
        tw->mode = kFightEventRuns;
        break;
    case kFightEventRuns:
        // Parts and music wait until the scene is over, so the fight's machine is not created
        // beside the scene's own.
        if (IsEventRunning() == 0) tw->mode = kFightAfterEvent;
        break;
    case kFightAfterEvent: tw->mode = kFightParts; break;
    case kFightParts:
        CreateCoilraxParts();
        tw->mode = kFightMusic;
        break;
    case kFightMusic:
        SetMusic(kFightTrack);
        tw->mode = kFightIdle;
        break;
    case kFightEnd:
        DestroyMusicTask();
        FogOff();
        break;
    default: break;
    }
}

void CoilraxBackgroundExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        SetCoilraxArenaFog();
        SetClearColor(0, 0, 0);
        tw->mode = 1;
        break;
    // Asks for the set-up again: this pass returns to 0 and the next one sets the fog and the
    // clear colour.
    case 2: tw->mode = 0; break;
    default: break;
    }
    SetViewNearFar(FogEmulationRangeB[0], FogEmulationRangeB[1]);
}

void SetCoilraxArenaFog() {
    const CoilraxFogRow& r = kFogRows[std::clamp(static_cast<int>(GetClipLevelSetting()), 0, 2)];
    CurrentStageFog = r.fog;
    FogEmulationRangeB[0] = r.skyNear;
    FogEmulationRangeB[1] = r.skyFar - 1000.0f;
    FogEmulationRangeA[0] = r.stageNear;
    FogEmulationRangeA[1] = r.stageFar;
    for (float& scale : StageColourScale) scale = 1.0f;
}

// ---- the panels ----

void CreateCoilraxArenaPanels() {
    for (int i = 0; i < kCoilraxPanels; ++i) {
        // Index 0 to 7 is the row at negative x, 8 to 15 the one at positive x; i = 11 is row 1, k
        // = 3, centred at z = -60.
        const int row = i / 8, k = i % 8;
        const uint32_t variant = (k == 0 || k == 7) ? 1u : 0u;
        CoilraxPanelTasks[i] = nullptr;
        CoilraxPanelPresent[i] = 1;
        Task* t = CreateTask(kTaskWork | kTaskExtWork | kTaskSmallWork, 3, CoilraxPanelExec);
        if (t == nullptr) continue;
        CoilraxPanelTasks[i] = t;
        TaskWork* tw = t->work;
        tw->position = {row == 0 ? -kWalkwayX : kWalkwayX, 0.0f, -420.0f + kPanelLength * static_cast<float>(k)};
        // Both ends use variant 1; half a turn at k = 0 makes it point the opposite way from the
        // one at k = 7.
        tw->rotation.y = k == 0 ? 0x8000 : 0;
        auto* w = static_cast<CoilraxPanelWork*>(AllocMemoryZero(1, sizeof(CoilraxPanelWork)));
        SetSmallWorkRecord(t, w);
        if (w == nullptr) continue;
        w->variant = variant;
        w->object = CoilraxData.panels[variant];
        // The collision node copies the panel's position and rotation, so both have to be set
        // before this call.
        w->collision = CreatePanelCollisionNode(t, CoilraxData.panelCollision[variant]);
    }
}

// The panel owns the returned node through its record, and CoilraxPanelDestructor unregisters and
// frees it. Null means that no node was to be had, and the panel then runs without collision.
ObjectNode* CreatePanelCollisionNode(Task* panel, Model* model) {
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr) return nullptr;
    const TaskWork* tw = panel->work;
    *node = ObjectNode{0x14, model, tw->position, {tw->rotation.x, tw->rotation.y, tw->rotation.z}, {1, 1, 1},
                       nullptr, nullptr};
    RegisterDynamicCollision(0x28000001u, panel, node);
    return node;
}

// The point x = 260, z = -100 gives (-100 + 480) / 120 = 3.17, so column 3 of row 1, entry 11. The
// x limits are strict: 200 and 320 themselves are off the walkway.
int32_t IsCoilraxPanelAt(float x, float z) {
    const int k = static_cast<int>(std::trunc((z + 480.0f) * (1.0f / kPanelLength)));
    if (k < 0 || k >= 8) return 0;
    int row;
    if (x > -320.0f && x < -200.0f) row = 0;
    else if (x > 200.0f && x < 320.0f) row = 1;
    else return 0;
    CoilraxLastPanelRow = row;
    CoilraxLastPanelColumn = k;
    return CoilraxPanelPresent[row * 8 + k];
}

// Scans from both ends to the outermost panels still standing; gaps between them do not matter.
// The low scan steps through panel edges and the high one through panel centres, so a complete row
// gives (-480 + 420) / 2 = -30. An x off both walkways, or a row with no panel left, gives
// kCoilraxNoPanel.
float FindCoilraxPanelMidZ(float x) {
    float low = kPitStart;
    while (IsCoilraxPanelAt(x, low) == 0) {
        low += kPanelLength;
        if (low > 480.0f) return kCoilraxNoPanel;
    }
    float high = 420.0f;
    while (IsCoilraxPanelAt(x, high) == 0) {
        high -= kPanelLength;
        if (high < kPitStart) return kCoilraxNoPanel;
    }
    return (low + high) * 0.5f;
}

void BreakCoilraxPanelAt(float x, float z) {
    // This query also sets the last row and column used below, so no other query may come between.
    if (IsCoilraxPanelAt(x, z) == 0) return;
    const int i = CoilraxLastPanelRow * 8 + CoilraxLastPanelColumn;
    // Cleared now rather than when the panel goes, so queries see the gap at once and a second
    // call for the same spot stops at the test above.
    CoilraxPanelPresent[i] = 0;
    if (Task* t = CoilraxPanelTasks[i]; t != nullptr && t->work != nullptr) RequestOf(t->work) = kRequestBreak;
}

void CoilraxPanelExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        task->destructor = CoilraxPanelDestructor;
        task->display = CoilraxPanelDisplay;
        RequestOf(tw) = 0;
        tw->mode = 1;
        break;
    case 1: {
        const CoilraxPanelWork* w = PanelOf(task);
        const Model* m = w != nullptr && w->collision != nullptr ? static_cast<const Model*>(w->collision->model) : nullptr;
        const float radius = (m != nullptr ? m->radius : 0.0f) + 16.0f;
        // The panel carries the dynamic collision flag only while a player is within its model's
        // radius plus 16.
        if (FindPlayerInSphere(&tw->position, radius) != 0) tw->flags |= kTaskDynamicCollision;
        else tw->flags &= static_cast<uint16_t>(~kTaskDynamicCollision);
        if (RequestOf(tw) == kRequestBreak) {
            RequestOf(tw) = 0;
            tw->mode = 3;
        }
        break;
    }
    case 3: BreakPanel(task); return;
    default: break;
    }
    CoilraxPanelDisplay(task);
}

void CoilraxPanelDestructor(Task* task) {
    CoilraxPanelWork* w = PanelOf(task);
    if (w != nullptr && w->collision != nullptr) {
        // Unregister first: the collision list must not be left holding a node that has been
        // freed.
        UnregisterDynamicCollision(task, w->collision);
        FreeDynamicObject(w->collision);
        w->collision = nullptr;
    }
    // Clears the slot so that BreakCoilraxPanelAt cannot write a request into a freed task.
    for (Task*& t : CoilraxPanelTasks)
        if (t == task) t = nullptr;
    FreeSmallWorkBuffer(task);
}

void CoilraxPanelDisplay(Task* task) {
    const CoilraxPanelWork* w = PanelOf(task);
    if (LogicPassesLeft != 0 || w == nullptr || w->object == nullptr) return;
    const TaskWork* tw = task->work;
    SaveAttrMasks();
    SaveDrawControl();
    SetTexlist(CoilraxData.panelTexlists[w->variant & 1]);
    SetDrawControlBits(0x10);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(w->object, 1.0f);
    kvPopMatrix1();
    RestoreAttrMasks();
    RestoreDrawControl();
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
}

// The turns of a node matrix built z, then y, then x (the order the piece
// is drawn in): z from the first row, y from its third element, x from the
// second and third rows' last turned elements.
void CoilraxMatrixAngles(const Matrix& m, int32_t angles[3]) {
    angles[0] = ToAngle(std::atan2(static_cast<double>(m.m[6]), static_cast<double>(m.m[10])));
    // Rounding can push the element slightly past 1, where asin gives NaN, hence the clamp. An
    // element of -1 gives 16384, a quarter turn. The result is right only for nodes with a scale
    // of 1, since a scaled row changes this element.
    angles[1] = -ToAngle(std::asin(std::clamp(static_cast<double>(m.m[2]), -1.0, 1.0)));
    angles[2] = ToAngle(std::atan2(static_cast<double>(m.m[1]), static_cast<double>(m.m[0])));
}

void CoilraxPanelDebrisExec(Task* task) {
    TaskWork* tw = task->work;
    CoilraxDebrisWork* w = DebrisOf(task);
    if (w == nullptr) {
        FreeTask(task);
        return;
    }
    const int piece = static_cast<int>(w->pieceCode & 3);
    switch (tw->mode) {
    case 0: {
        task->destructor = FreeSmallWorkBuffer;
        task->display = CoilraxPanelDebrisDisplay;
        const Matrix& m = CoilraxBrokenPanelMatrices[kPieceNodes[piece]];
        tw->position = {m.m[12], m.m[13], m.m[14]};
        int32_t angles[3];
        CoilraxMatrixAngles(m, angles);
        tw->rotation.x = angles[0];
        tw->rotation.y = angles[1];
        tw->rotation.z = angles[2];
        const Vec3& v = kPieceVelocity[piece];
        // Each component is scaled on its own by 1 to 1.5, so an upward 4 becomes 4 to 6 and the
        // pieces do not fly alike.
        w->velocity = {v.x * (1.0f + 0.5f * Random01()), v.y * (1.0f + 0.5f * Random01()),
                       v.z * (1.0f + 0.5f * Random01())};
        for (int a = 0; a < 3; ++a)
            w->spin[a] = kPieceSpin[piece][a] + static_cast<int32_t>(std::trunc(1024.0f * Random01()));
        w->passes = 0;
        tw->mode = 1;
        break;
    }
    case 1:
        w->velocity.y -= kCoilraxGravity;
        tw->position.x += w->velocity.x;
        tw->position.y += w->velocity.y;
        tw->position.z += w->velocity.z;
        // The mask keeps angles in 0 to 65535 for negative spins too: 0 - 640 becomes 64896.
        tw->rotation.x = (tw->rotation.x + w->spin[0]) & 0xFFFF;
        tw->rotation.y = (tw->rotation.y + w->spin[1]) & 0xFFFF;
        tw->rotation.z = (tw->rotation.z + w->spin[2]) & 0xFFFF;
        if (++w->passes % 4 == 0) {
            const Vec3 still{0.0f, 0.0f, 0.0f};
            SpawnSpriteFxSpin(&tw->position, &still, 10.0f);
        }
        // The piece is still drawn in this pass; mode 2 reaches the default case in the next and
        // frees it.
        if (tw->position.y < kMissHeight) tw->mode = 2;
        break;
    default: FreeTask(task); return;
    }
    CoilraxPanelDebrisDisplay(task);
}

void CoilraxPanelDebrisDisplay(Task* task) {
    const CoilraxDebrisWork* w = DebrisOf(task);
    if (LogicPassesLeft != 0 || w == nullptr) return;
    const uint32_t variant = (w->pieceCode >> 4) & 1;
    Model* model = CoilraxData.pieces[variant][w->pieceCode & 3];
    if (model == nullptr) return;
    const TaskWork* tw = task->work;
    SetTexlist(CoilraxData.panelTexlists[variant]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Same z, y, x order that CoilraxMatrixAngles assumes; another order would make the piece jump
    // when it breaks off.
    kvRotateZ(nullptr, tw->rotation.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvRotateX(nullptr, tw->rotation.x);
    DrawModelCulled(model, 1.0f);
    kvPopMatrix1();
}

// ---- the node matrices ----

namespace {

// Writes parents before children and children before siblings, with n shared by all levels. A root
// with child A, A's child B and A's sibling C fills 0 root, 1 A, 2 B, 3 C; kPieceNodes relies on
// this numbering.
void WalkNodes(const ObjectNode* node, Matrix* out, int32_t limit, int32_t& n) {
    for (; node != nullptr && n < limit; node = node->sibling) {
        kvPushMatrixDup();
        kvTranslate(nullptr, node->position.x, node->position.y, node->position.z);
        if (node->rotation[2] != 0) kvRotateZ(nullptr, node->rotation[2]);
        if (node->rotation[1] != 0) kvRotateY(nullptr, node->rotation[1]);
        if (node->rotation[0] != 0) kvRotateX(nullptr, node->rotation[0]);
        kvScale(nullptr, node->scale.x, node->scale.y, node->scale.z);
        kvGetMatrix(&out[n++]);
        WalkNodes(node->child, out, limit, n);
        kvPopMatrix1();
    }
}

} // namespace

// The result starts from whatever matrix is current, so the caller chooses the space. The walk
// stops at limit and the number written is returned, 0 for a null tree.
int32_t ComputeObjectNodeMatrices(const ObjectNode* tree, Matrix* out, int32_t limit) {
    int32_t n = 0;
    WalkNodes(tree, out, limit, n);
    return n;
}

// ---- the arena controller and the sea ----

void CoilraxArenaExec(Task* task) {
    TaskWork* tw = task->work;
    SeaWork* s = SeaOf(task);
    if (tw->mode == 0) {
        if (s == nullptr) {
            s = static_cast<SeaWork*>(AllocMemoryZero(1, sizeof(SeaWork)));
            // The mode stays 0, so the allocation is tried again on the next pass.
            if (s == nullptr) return;
            SetSmallWorkRecord(task, s);
        }
        task->destructor = CoilraxSeaRestore;
        task->display = CoilraxSeaDisplay;
        // The copy must be taken before the first display call below, which overwrites the model's
        // words.
        if (const int16_t* uv = SeaUvs()) std::copy(uv, uv + kCoilraxSeaUvWords, s->CoilraxSeaUv);
        s->scroll[0] = s->scroll[1] = 0;
        s->glowStep = 16;
        tw->mode = 1;
    }
    if (s == nullptr) return;
    const TaskWork* p = PlayerTaskWorks[0];
    // The mode climbs from 1 to 3 while the player is below the limit, so the miss is started in
    // two passes at most.
    if ((tw->mode == 1 || tw->mode == 2) && p != nullptr && p->position.y < kMissHeight) {
        StartPlayerMiss(0);
        ++tw->mode;
    }
    if (CoilraxHitPause > 0) --CoilraxHitPause;
    s->glowAlpha += s->glowStep;
    // From 0 in steps of 16 the sixteenth pass reaches 256, is cut to 255 and turns back; the way
    // down turns at 0.
    if (s->glowAlpha >= 255 || s->glowAlpha <= 0) {
        s->glowAlpha = std::clamp(s->glowAlpha, 0, 255);
        s->glowStep = -s->glowStep;
    }
    const TaskWork* head = CoilraxHeadTask != nullptr ? CoilraxHeadTask->work : nullptr;
    const CoilraxWork* hw = CoilraxWorkOf(CoilraxHeadTask);
    ++s->passes;
    // While the hit points are 0 and the final flash flag is not set, one spark appears every
    // sixth pass.
    if (head != nullptr && hw != nullptr && CoilraxHitPoints == 0 && !(hw->flags & kCoilraxFinalFlash) &&
        s->passes % 6 == 0) {
        SpawnSparkAround(head->position);
        PlaySound(kBurstSound, nullptr, 0, 0);
    }
    if (CoilraxDamageBurst != 0) {
        CoilraxDamageBurst = 0;
        if (head != nullptr) {
            for (int i = 0; i < 15; ++i) SpawnSparkAround(head->position);
            PlaySound(kBurstSound, nullptr, 0, 0);
        }
    }
    s->scroll[0] = WrapScroll(s->scroll[0] + 1);
    s->scroll[1] = WrapScroll(s->scroll[1] + 1);
    CoilraxSeaDisplay(task);
}

void CoilraxSeaDisplay(Task* task) {
    const SeaWork* s = SeaOf(task);
    int16_t* uv = SeaUvs();
    if (LogicPassesLeft != 0 || s == nullptr || CoilraxData.sea == nullptr) return;
    SaveAttrMasks();
    FogOff();
    SetTexlist(CoilraxData.seaTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, 0.0f, -170.0f, 0.0f);
    for (int layer = 0; layer < 2; ++layer) {
        // Counted from the kept words every time, so the scroll never adds up: a kept 40 with
        // scroll 255 gives 295, and after the wrap 40 again.
        if (uv != nullptr)
            for (int i = 0; i < kCoilraxSeaUvWords; ++i) uv[i] = static_cast<int16_t>(s->CoilraxSeaUv[i] + s->scroll[layer]);
        // Translations add up: the first layer lies at y = -170, the second at -160.
        kvTranslate(nullptr, 0.0f, 10.0f * static_cast<float>(layer), 0.0f);
        DrawObjectCulled(CoilraxData.sea, 1.0f);
    }
    kvPopMatrix1();
    FogOn();
    RestoreAttrMasks();
}

void CoilraxSeaRestore(Task* task) {
    const SeaWork* s = SeaOf(task);
    // Restores before the record is freed, as the copy lives in it. Without this the next
    // controller would take scrolled words for the originals.
    if (int16_t* uv = SeaUvs(); uv != nullptr && s != nullptr) std::copy(s->CoilraxSeaUv, s->CoilraxSeaUv + kCoilraxSeaUvWords, uv);
    FreeSmallWorkBuffer(task);
}
