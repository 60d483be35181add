/*
 * Runs the level geometry: it picks the land table of a level and act, loads and releases its
 * textures and mesh buffers, and draws its pieces. A manager task drives everything by a mode:
 * init and reload look the table up and load it, and each later pass lists the pieces near the
 * camera, draws them and moves the animated ones on. LandManager holds the shared state, and its
 * level and act name the slot to release, so a release must come before either changes. Other code
 * changes the table by setting the reload mode, which the task serves on its next run.
 */
#include "player/land/land_table.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/flow/main_loop.h"
#include "core/math/game_math.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_buffers.h"
#include "player/camera/camera.h"
#include "player/land/ground_cache.h"
#include "player/land/land_math.h"
#include "player/land/probes.h"
#include "player/player_slots.h"

LandManagerState LandManager = {nullptr, 0, 0, nullptr, 1, 1, 0.0f, 0, 0, 0.0f, 200.0f};
// With no bit set here, only pieces whose own groupBits are 0 are listed for drawing.
uint32_t LandGroupMask = 0;
LandDrawList LandDrawEntries;
// Loading and releasing go through these pointers, so whatever is put here must keep load and
// release matched.
LandTextureServices LandTextures = {LoadTexlist, LoadPvm, ReleaseTexlistSafe};

namespace {

enum : int8_t { kManagerInit = 0, kManagerDraw = 1, kManagerReload = 2 };

constexpr float kDefaultMinimumDistance = 200.0f;
constexpr float kNearDirectDistanceSq = 14400.0f; // 120 units

// Slots lie level by level, kLandActCount to a level. Null means either an index out of range or
// an empty slot, and callers treat both as a level without land.
LandTable* slotTable(int32_t level, int32_t act) {
    if (level < 0 || level >= kLandLevelCount || act < 0 || act >= kLandActCount) return nullptr;
    return LandTableSlots[level * kLandActCount + act];
}

bool gameStateActive() {
    return GameState == PlayState::Restart || GameState == PlayState::FadeInPlay || GameState == PlayState::Play;
}

// Player 0's character number, 0 while the slot is empty.
int32_t playerZeroCharacter() {
    // The character number is the second byte of the object word: 0x0305 gives 3.
    const TaskWork* tw = PlayerTaskWorks[0];
    return tw ? static_cast<int32_t>((tw->objectWord >> 8) & 0xFF) : 0;
}

bool tableSetsTexlist(const LandTable* t) { return (t->tableFlags & (kLandTableTexlist | kLandTablePack)) != 0; }

// Whether this level draws at the full far distance every frame (false:
// the distance adapts to the frame rate); may raise the minimum distance.
bool fixedDistanceLevel(int32_t level, int32_t act, int32_t character, float& minimum) {
    switch (level) {
    case Level::Tidemarl:
    case Level::Cindrel:
        // Only act 0 adapts here, and never below 800 units; the other acts hold the full
        // distance.
        if (act == 0) {
            minimum = 800.0f;
            return false;
        }
        return true;
    case Level::Vinecrypt: {
        const bool fogPass = (FogEmulationFlags & kFogEmulationArmed) != 0;
        return fogPass || character == Character::Brakklod || act == 2;
    }
    case Level::Murko4:
        return character == Character::Brakklod || act == 2;
    case Level::Glacimor: return act == 2 || act == 3;
    case Level::Jackorra:
        return character == Character::Brakklod || act == 0 || act == 2 || act == 3;
    case Level::Forgemaw:
        // Only this one character gets an adapting distance, and only outside act 0; act 2 stops
        // shrinking at 400, the remaining acts at the default 200.
        if (character != Character::Zibex) return true;
        if (act == 0) return true;
        if (act == 2) minimum = 400.0f;
        return false;
    case Level::Murko6:
        return character == Character::Gub;
    case Level::Gusteryn:
    case Level::Lumifair:
    case Level::Rushvane:
    case Level::Aerolune:
    case Level::Steamvault:
    case Level::PerfectMurko:
    case Level::Stingrax:
    case Level::Stompax:
        return true;
    default:
        return level >= Level::Q701R && level <= Level::Lumitrack;
    }
}

// One walk serves both directions, so that preparing and releasing choose pieces by the same
// tests. A change to a test here changes both.
void prepareTableBuffers(LandTable* t, bool release) {
    for (int i = 0; i < t->entryCount; ++i) {
        LandEntry& e = t->entries[i];
        if ((e.flags & kLandDrawable) && !(e.flags & kLandNoBuffers) && e.object) {
            if (release) kvReleaseObjectBuffers(e.object);
            else kvPrepareObjectBuffers(e.object);
        }
    }
    if (GetClipLevelSetting() < 2 && t->animEntries) {
        for (int i = 0; i < t->animCount; ++i) {
            ObjectNode* o = t->animEntries[i].object;
            if (!o) continue;
            if (release) kvReleaseObjectBuffers(o);
            else kvPrepareObjectBuffers(o);
        }
    }
}

void forEachAnimTexlist(LandTable* t, void (*fn)(TexList*)) {
    if (!t->animEntries) return;
    for (int i = 0; i < t->animCount; ++i) {
        if (t->animEntries[i].texlist) fn(t->animEntries[i].texlist);
    }
}

// The task's own drawing waits for the camera's first full pass (before it
// the view is not placed yet); the display function draws regardless.
void drawLand(bool advance, bool waitForCamera) {
    ResetMaterial();
    SaveAttrMasks();
    // Nothing is listed, drawn or advanced while logic passes remain, so animations step at most
    // once per drawn frame, not once per logic pass.
    if (LandManager.drawSwitch == 1 && LogicPassesLeft == 0) {
        if (!waitForCamera || CameraCtrl.started) {
            ListGroundForDrawing();
            SetDefaultZCompare(3);
            RestoreZCompare();
            DrawLandList();
            const int32_t clip = GetClipLevelSetting();
            // The display function passes advance as false, so drawing again through it shows the
            // same animation frame.
            if (advance && clip == 0) AdvanceAnimatedLand();
            if (clip < 2 || (clip == 2 && CurrentLevel == Level::Orlumbra && CurrentAct == 3))
                DrawAnimatedLand();
            SetDefaultZCompare(1);
            RestoreZCompare();
        } else if (advance && GetClipLevelSetting() == 0) {
            // Animations keep running while the camera has yet to start, though nothing is drawn.
            AdvanceAnimatedLand();
        }
    }
    RestoreAttrMasks();
    ResetMaterial();
}

} // namespace

// Only the pointer is dropped. ReleaseLandTable finds a table through its slot, so a loaded table
// has to be released before this call.
void ClearLandTableSlot(int32_t level, int32_t act) {
    if (level < 0 || level >= kLandLevelCount || act < 0 || act >= kLandActCount) return;
    LandTableSlots[level * kLandActCount + act] = nullptr;
}

// The table's flags are tried in order and the first that fits decides how textures load. Texlist
// and pack tables are counted: the first load brings the textures in, a second only raises the
// count from 1 to 2, and the release that takes it back to 0 frees them. Buffers and the texlists
// of animated entries are not counted and are handled on every call.
void LoadLandTable(int32_t level, int32_t act) {
    LandTable* t = slotTable(level, act);
    if (!t) return;
    prepareTableBuffers(t, false);
    if (t->tableFlags & kLandTableTexlist) {
        if ((t->loadCount & kLandLoadCountMask) == 0) LandTextures.loadTexlist(t->texlist);
        ++t->loadCount;
    } else if (t->tableFlags & kLandTablePack) {
        if (t->texPackName) {
            if ((t->loadCount & kLandLoadCountMask) == 0) LandTextures.loadPvm(t->texPackName, t->texlist);
            ++t->loadCount;
        }
    } else if (t->tableFlags & kLandTableAnimated) {
        if (t->animEntries) {
            for (int i = 0; i < t->animCount; ++i) {
                if (t->animEntries[i].texlist) LandTextures.loadTexlist(t->animEntries[i].texlist);
            }
        }
    }
}

void ReleaseLandTable(int32_t level, int32_t act) {
    if (LandTable* t = slotTable(level, act)) {
        prepareTableBuffers(t, true);
        // Must match the cases in which LoadLandTable raises the count. A pack without a name
        // loaded nothing, so it is neither counted down nor released.
        const bool counted = (t->tableFlags & kLandTableTexlist) || ((t->tableFlags & kLandTablePack) && t->texPackName);
        if (counted) {
            // A release without a load stops here, which keeps the count from running below zero
            // into the bits outside the mask.
            if ((t->loadCount & kLandLoadCountMask) != 0) {
                --t->loadCount;
                if ((t->loadCount & kLandLoadCountMask) == 0) LandTextures.releaseTexlist(t->texlist);
            }
        } else if (!(t->tableFlags & kLandTablePack) && (t->tableFlags & kLandTableAnimated)) {
            forEachAnimTexlist(t, LandTextures.releaseTexlist);
        }
    }
    SuspendLateDraw();
}

// Releases nothing itself. It zeroes the level and act that name the loaded table, so a table
// still in use must be released first.
void ResetLandState() {
    GroundList.count = 0;
    LandManager.level = 0;
    LandManager.act = 0;
    LandManager.current = nullptr;
    LandManager.managerWork = nullptr;
    LandManager.drawSwitch = 1;
    LandManager.collisionSwitch = 1;
    DynamicCollisionList.count = 0;
    LandDrawEntries.count = 0;
    ClearGroundCandidates();
    ForgetPlacedRootModels();
}

void ReloadLandTable() {
    // Level and act follow the current stage only during init. On a reload they stay as they are,
    // so that an act chosen by ChangeLandAct is not overwritten.
    if (LandManager.managerWork && LandManager.managerWork->mode == kManagerInit) {
        LandManager.level = static_cast<int8_t>(CurrentLevel & 0xFF);
        LandManager.act = static_cast<int8_t>(CurrentAct & 0xFF);
    }
    LandManager.drawSwitch = 1;
    LandManager.collisionSwitch = 1;
    LandManager.current = slotTable(LandManager.level, LandManager.act);
    if (LandManager.current) {
        LoadLandTable(LandManager.level, LandManager.act);
    } else {
        // A level without a table turns drawing and collision off; the next reload that finds one
        // turns them on again, since both are set to 1 above.
        LandManager.drawSwitch = 0;
        LandManager.collisionSwitch = 0;
    }
}

// The old table is released while act still names it; the new one loads when the manager next
// runs. With act 1 and a delta of 1, act 1 is released now and act 2 is loaded then.
void ChangeLandAct(int8_t delta) {
    if (!gameStateActive()) return;
    ReleaseLandTable(LandManager.level, LandManager.act);
    if (LandManager.managerWork) LandManager.managerWork->mode = kManagerReload;
    LandManager.act = static_cast<int8_t>(LandManager.act + delta);
}

void SetCurrentLandTable(LandTable* table) {
    // Without a manager nothing would load the table: refuse it.
    if (!LandManager.managerWork) return;
    const int32_t level = LandManager.level, act = LandManager.act;
    if (level < 0 || level >= kLandLevelCount || act < 0 || act >= kLandActCount) return;
    LandTableSlots[level * kLandActCount + act] = table;
    LandManager.managerWork->mode = kManagerReload;
    ClearGroundCandidates();
}

// Lists the pieces inside a sphere that reaches from the camera to the draw distance, then adjusts
// that distance for the next call. On levels that adapt, a high frame debt shrinks it and a long
// run of low debt lets it grow back to the far plane.
void ListGroundForDrawing() {
    LandManagerState& s = LandManager;
    const float far = kvFarDistance();
    const int32_t debt = FrameTickDebt;
    if (IsEventRunning()) s.adapting = 0;
    // A new far plane makes the adapted distance meaningless, so it starts again from the full
    // one.
    if (far != s.lastFarDistance) {
        s.adapting = 0;
        s.frameCounter = 0;
    }
    s.minimumDistance = kDefaultMinimumDistance;
    const bool fixed = fixedDistanceLevel(CurrentLevel, CurrentAct, playerZeroCharacter(), s.minimumDistance);
    if (fixed) {
        s.adapting = 0;
        s.drawDistance = far;
    } else if (s.adapting == 0) {
        s.drawDistance = far;
    }

    // The sphere's centre lies half the distance ahead along the view and its radius is that same
    // half. At a distance of 1000 the centre is 500 ahead, and a piece of radius 50 is kept up to
    // 550 from it.
    const float half = s.drawDistance * 0.5f;
    Vec3 centre{0.0f, 0.0f, 0.0f};
    if (CameraView) {
        Matrix m;
        kvLoadIdentity(&m);
        kvRotateY(&m, CameraView->rotation.y);
        kvRotateX(&m, CameraView->rotation.x);
        centre = land::Add(CameraView->position, land::TransformVector(m, {0.0f, 0.0f, -half}));
    }

    LandDrawEntries.count = 0;
    if (LandTable* t = s.current) {
        for (int i = 0; i < t->entryCount; ++i) {
            LandEntry* e = &t->entries[i];
            // A piece without group bits belongs to every group; others need one bit in common
            // with the mask.
            if (e->groupBits != 0 && (e->groupBits & LandGroupMask) == 0) continue;
            if (!(e->flags & kLandDrawable)) continue;
            if (!(e->flags & kLandFarClip)) {
                const float dx = centre.x - e->x, dy = centre.y - e->y, dz = centre.z - e->z;
                const float reach = half + e->radius;
                if (dx * dx + dy * dy + dz * dz > reach * reach) continue;
            }
            LandDrawEntries.entries[LandDrawEntries.count++] = e;
            // The test follows the insertion, so the last slot is filled but never passed. Once
            // the list is full, the later entries of the table are not drawn.
            if (LandDrawEntries.count >= kLandDrawListSize) break; // "ListGroundForDrawing(): LIST OVER"
        }
    }

    if (debt > 2) {
        // Each such frame takes off a tenth, 1000 to 900 to 810, down to the level's minimum. This
        // frame's list is already made, so the next one shows the change.
        s.drawDistance = std::fmax(s.drawDistance * 0.9f, s.minimumDistance);
        s.adapting = 1;
        s.frameCounter = 0;
    } else if (debt < 2) {
        // The counter is not reset after growing: from the 61st light frame on, each one adds 5
        // percent. A debt of exactly 2 changes neither the distance nor the counter.
        if (++s.frameCounter > 60) {
            s.drawDistance *= 1.05f;
            if (s.drawDistance >= far) s.adapting = 0;
        }
    }
    s.lastFarDistance = far;
}

// DrawLandList moves the current matrix to the piece before calling this. Pieces without a queue
// bit are drawn at once, the others mostly go to the late queue.
void DrawLandEntryModel(const LandEntry* entry) {
    if (!entry->object || !entry->object->model) return;
    Model* model = static_cast<Model*>(entry->object->model);
    if (!CheckObjectVisible(&model->center, model->radius)) return;
    const uint32_t f = entry->flags;
    if (!(f & kLandQueuedMask)) {
        DrawModelBySize(model);
        return;
    }
    // The deferred queue's depth bias: -38000 for deep pieces, -18000 for water.
    if (f & kLandDeepBias) {
        SetLateDepthBias(-38000.0f);
    } else if ((f & kLandWater) && !(f & kLandQueuedTop)) {
        SetLateDepthBias(-18000.0f);
    }
    const bool flag4 = (f & (kLandQueueFlag4 | kLandQueuedTop)) != 0;
    const uint32_t queueFlag = flag4 ? 4 : 1;
    if (f & kLandNearDirect) {
        const Vec3 v = CameraView ? CameraView->position : Vec3{0.0f, 0.0f, 0.0f};
        const Vec3 d = land::Sub(v, entry->object->position);
        // Measured from the camera to the piece's position, not its surface, and compared squared:
        // 120 * 120 = 14400. Nearer pieces skip the queue.
        if (land::LengthSq(d) < kNearDirectDistanceSq) {
            DrawModelCulledMesh(model, flag4 ? 0 : 1, 1.0f);
        } else {
            LateDrawModelCulled(model, queueFlag, 1.0f);
        }
    } else if (f & kLandWater) {
        // Only the fogged water of level 7 act 1 keeps its queue flag.
        const bool fogWater = CurrentLevel == Level::Vinecrypt && CurrentAct == 1 &&
                              (FogEmulationFlags & kFogEmulationActive) == kFogEmulationActive;
        LateDrawModelCulled(model, fogWater ? queueFlag : 0, 1.0f);
    } else {
        LateDrawModelCulled(model, queueFlag, 1.0f);
    }
    // The bias is shared state and would otherwise carry over to whatever is queued next. The
    // returns above all come before it is set.
    SetLateDepthBias(0.0f);
}

// The stage's clip pairs: the normal one and the far one (the emulation's
// pair, for pieces seen from anywhere). A pair the stage never set (far 0)
// leaves the planes as they are rather than closing the view.
static void SetLandClipPair(const float pair[2]) {
    if (pair[1] != 0.0f) SetNearFarPlanes(pair[0], pair[1]);
}

void DrawLandList() {
    LandTable* t = LandManager.current;
    if (!t) return;
    Matrix saved;
    kvGetMatrix(&saved);
    ResetLightPalette();
    const bool forward = tableSetsTexlist(t);
    if (forward) SetTexlist(t->texlist);
    const int n = LandDrawEntries.count;
    for (int k = 0; k < n; ++k) {
        // Tables that set their own texlist are drawn in list order, the others from the last
        // entry to the first.
        const LandEntry* e = LandDrawEntries.entries[forward ? k : n - 1 - k];
        SetLandClipPair((e->flags & kLandFarClip) ? FogEmulationRangeB : FogEmulationRangeA);
        if (!e->object) continue;
        const ObjectNode* root = e->object;
        kvTranslate(nullptr, root->position.x, root->position.y, root->position.z);
        kvRotateXYZ(nullptr, root->rotation[0], root->rotation[1], root->rotation[2]);
        DrawLandEntryModel(e);
        // Placements are not relative to one another, so each piece must start again from the
        // matrix saved on entry.
        kvSetMatrix(nullptr, &saved);
    }
    // The last piece may have used the far pair, which later drawing must not inherit.
    SetLandClipPair(FogEmulationRangeA);
}

void AdvanceAnimatedLand() {
    LandTable* t = LandManager.current;
    if (!t || !(t->tableFlags & kLandTableAnimated) || !t->animEntries) return;
    for (int i = 0; i < t->animCount; ++i) {
        LandAnimEntry& a = t->animEntries[i];
        a.frame += a.frameStep;
        // The frame wraps one step and one frame before the end. With 30 frames and a step of 1
        // the limit is 28, so 27 is the last frame shown. The negated test also sends a frame that
        // is not a number back to 0.
        if (!(a.frame < a.frameCount - a.frameStep - 1.0f)) a.frame = 0.0f;
    }
}

void DrawAnimatedLand() {
    LandTable* t = LandManager.current;
    if (!t || LogicPassesLeft != 0 || !(t->tableFlags & kLandTableAnimated) || !t->animEntries || t->animCount <= 0) return;
    // One texlist is set for all the animated entries: the first entry's, or the table's when that
    // has none.
    SetTexlist(t->animEntries[0].texlist ? t->animEntries[0].texlist : t->texlist);
    for (int i = 0; i < t->animCount; ++i) {
        // Clip level 0 plays the action at its frame, higher levels draw it still.
        const LandAnimEntry& a = t->animEntries[i];
        if (!a.action) continue;
        if (Settings.clipLevel == 0) {
            DrawActionSorted(a.action, a.frame, 0);
        } else if (a.action->object) {
            DrawObjectCulledSorted(a.action->object, 0, 1.0f);
        }
    }
}

void DrawLandTables() { drawLand(true, true); }

void LandManagerDisplay(Task*) { drawLand(false, false); }

void LandManagerDestructor(Task*) {
    // The release has to come first, because the reset clears the level and act it looks the table
    // up by.
    ReleaseLandTable(LandManager.level, LandManager.act);
    ResetLandState();
}

void LandManagerTask(Task* task) {
    TaskWork* tw = task->work;
    if (!tw) return;
    switch (tw->mode) {
    case kManagerInit:
        // The order matters: the reset clears managerWork, so that is set after it, and
        // ReloadLandTable must still see the init mode to take the level and act from the current
        // stage. The mode moves on only then.
        ResetLandState();
        LandManager.managerWork = tw;
        FreeAllDynamicObjects();
        task->display = LandManagerDisplay;
        task->destructor = LandManagerDestructor;
        ResetGroundGatherRadius();
        StageFogActive = 0;
        ReloadLandTable();
        tw->mode = kManagerDraw;
        break;
    case kManagerDraw:
        break;
    case kManagerReload:
        ReloadLandTable();
        tw->mode = kManagerDraw;
        break;
    default:
        // An unknown mode starts over from init on the next run and draws nothing in this one.
        tw->mode = kManagerInit;
        return;
    }
    DrawLandTables();
}

// The caller has to pop the matrix pushed here. The result is always 0.
int32_t PushIdentityMatrix() {
    kvPushMatrix(nullptr);
    kvLoadIdentity(nullptr);
    return 0;
}
