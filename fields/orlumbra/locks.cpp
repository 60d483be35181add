/*
 * Runs three kinds of field task: locks that pull a dropped key into place, standing gems, and the
 * floating master gem. Each frame a lock checks its range and draws itself. Unless an event is
 * running, it then hands the key found in OrlumbraKeySlots to a state machine that moves the key's
 * own work. OrlumbraLockSlots holds the one active lock of a kind, and drawing, stepping and
 * cleanup all depend on that registration. The master gem takes its look from a story flag byte,
 * which UpdateMasterGemLook writes according to the current character. Placements choose a kind or
 * colour through scale.x.
 */
#include "fields/orlumbra/locks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "player/camera/camera.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "fields/orlumbra/keys.h"
#include "fields/orlumbra/orlumbra_models.h"
#include "fields/orlumbra/story_flags.h"
#include "host/trace.h"
#include "objects/range_out.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"

// Counts inert duplicates too: SetUpLock raises it before it looks for a rival, and LockEnd lowers
// it for both sorts.
int32_t LivingLocks = 0;
static int32_t LivingMurkoGems = 0;

uint8_t& LockStateOf(TaskWork* tw) { return tw->spareByteA; }
int16_t& LockCountdown(TaskWork* tw) { return tw->spareHalf; }
// Shares spareByteB with LockKind and GemColour. That works because a task is only one of lock,
// gem or master gem.
uint8_t& MasterGemLook(TaskWork* tw) { return tw->spareByteB; }

namespace {

// Squared distances: 500 units for locks and gems, 1800 for the master gem.
constexpr float kRangeSq = 250000.0f, kMasterGemRangeSq = 3240000.0f;
// Per kind, the object drawn and the one whose model is the lock's ground.
constexpr int kLockObjects[kKeyKindCount] = {86, 74, 92, 94};
constexpr uint32_t kLockNodeFlags = 0x60000000, kGemNodeFlags = 0x40000000;
constexpr int kGemColourObjects[7] = {101, 102, 106, 107, 110, 112, 111};
constexpr int kMasterGemLooks[5] = {103, 104, 105, 108, 109};
// A full turn is 65536, so 512 a frame is about 2.8 degrees, and a spin of 20 frames turns the key
// 56.25 degrees.
constexpr int16_t kKeySpin = 512;
constexpr int16_t kSpinFrames = 20;
constexpr float kLiftStep = 0.14f, kSlideStep = 0.12f, kSeatStep = 0.1f, kSeatSpinHeight = 7.0f;

uint8_t& LockKind(TaskWork* tw) { return tw->spareByteB; }
uint8_t& GemColour(TaskWork* tw) { return tw->spareByteB; }
int32_t& GemFrames(TaskWork* tw) { return tw->workIntA; }

// Tells the active lock of a kind from a duplicate, whose slot holds another task.
bool Registered(Task* task) { return OrlumbraLockSlots[LockKind(task->work)] == task; }

// Changes the current matrix, so the caller must push before and pop after.
void AtTask(const TaskWork* tw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
}

void DrawObjectAt(const TaskWork* tw, int object) {
    ObjectNode* node = Orlumbra.objects[object];
    if (node == nullptr) return;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    kvPushMatrix(nullptr);
    AtTask(tw);
    DrawObjectCulledMeshDefault(node, 1);
    kvPopMatrix1();
}

// ---- the lock ----

void LockEnd(Task* task) {
    --LivingLocks;
    // A duplicate never took the slot or attached a ground object, so it must not clear the slot
    // or release anything here.
    if (Registered(task)) {
        OrlumbraLockSlots[LockKind(task->work)] = nullptr;
        ReleaseDynamicObjectClear(task);
    }
}

void DrawLock(Task* task) {
    if (Registered(task)) DrawObjectAt(task->work, kLockObjects[LockKind(task->work)]);
}

// The key's horizontal step toward the lock; true once it is over it.
bool SlideOver(TaskWork* key, const TaskWork* lock) {
    const float dx = lock->position.x - key->position.x, dz = lock->position.z - key->position.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    // Snapping within one step prevents overshoot and also keeps d = 0 away from the division
    // below. From 0.30 away the key goes to 0.18, then 0.06, and the third call lands it and
    // returns true.
    if (d <= kSlideStep) {
        key->position.x = lock->position.x;
        key->position.z = lock->position.z;
        return true;
    }
    key->position.x += dx / d * kSlideStep;
    key->position.z += dz / d * kSlideStep;
    return false;
}

// Moves the height toward a target by a step; true once it is there.
bool SettleHeight(float& y, float target, float step) {
    const float d = y - target;
    // Works from above or below. The middle branch is reached only when the gap is at most one
    // step either way, so the height ends exactly on the target.
    if (d < -step) y += step;
    else if (d <= step) {
        y = target;
        return true;
    } else {
        y -= step;
    }
    return false;
}

// Advances the key by one frame. The state and countdown live in the lock's work, while the pose
// being changed is the key's.
void StepKey(TaskWork* tw, TaskWork* key) {
    uint8_t& state = LockStateOf(tw);
    int16_t& countdown = LockCountdown(tw);
    const int32_t kind = LockKind(tw);
    switch (state) {
    case kLockWaiting:
        if (OrlumbraKeySlots[kind].placed != 0) state = kLockLift;
        break;
    case kLockLift:
        if (SettleHeight(key->position.y, tw->position.y + kKeyLiftHeight, kLiftStep)) {
            countdown = kSpinFrames;
            state = kLockSpin;
        }
        break;
    case kLockSpin:
    case kLockSpinAgain:
        key->rotation.y += kKeySpin;
        // Both spins share this code, and the state tells them apart: the first leads to the
        // slide, the second to the seating.
        if (--countdown <= 0) state = state == kLockSpin ? kLockSlide : kLockSeat;
        break;
    case kLockSlide:
        key->rotation.y += kKeySpin;
        if (SlideOver(key, tw)) {
            countdown = kSpinFrames;
            state = kLockSpinAgain;
        }
        break;
    case kLockSeat: {
        // Higher than 7 above the lock the key spins freely; below that it keeps turning only
        // until it matches the lock's yaw.
        if (key->position.y - tw->position.y > kSeatSpinHeight) {
            key->rotation.y += kKeySpin;
        } else {
            // The cast to 16 bits wraps the difference into half a turn either way. With the lock
            // at 0 and the key at 65000, ahead is 536, so the key steps to 65512; ahead is then 24
            // and the yaw snaps to 0. The key turns forward only, so a target just behind it means
            // going round.
            const int16_t ahead = static_cast<int16_t>(tw->rotation.y - key->rotation.y);
            if (ahead >= 1 && ahead <= kKeySpin) key->rotation.y = tw->rotation.y;
            else if (ahead != 0) key->rotation.y += kKeySpin;
        }
        if (SettleHeight(key->position.y, tw->position.y, kSeatStep)) {
            // Runs once, on the frame the height settles, because the state leaves kLockSeat here.
            // The flag is what lets a later SetUpLock show the key already seated.
            SetKeyItemFlag(kind, 1);
            PlaySound(kKeySeatedSound, nullptr, 0, 0);
            state = kLockSeated;
            host::trace::event("field", "key " + std::to_string(kind) + " seated in its lock");
        }
        break;
    }
    default:
        // Once seated, the key is pinned to the lock's position and yaw on each step.
        key->position = tw->position;
        key->rotation.y = tw->rotation.y;
        break;
    }
}

void LockExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    TaskWork* tw = task->work;
    if (!Registered(task)) return;
    // Still while a scene plays, and still seen.
    DrawLock(task);
    if (IsEventRunning()) return;
    Task* key = OrlumbraKeySlots[LockKind(tw)].key;
    // The slot may be empty, as when no key of this kind exists or its task could not be created.
    if (key == nullptr || key->work == nullptr) return;
    SetSolidNearPlayer(tw, 50.0f);
    StepKey(tw, key->work);
}

void SetUpLock(Task* task) {
    TaskWork* tw = task->work;
    ++LivingLocks;
    // Set before the duplicate check so that LockEnd balances the count for inert locks as well.
    task->destructor = LockEnd;
    // The cast drops the fraction before clamping: 2.7 gives kind 2 and -1 gives kind 0. The
    // result indexes the lock and key tables, so it must stay in range.
    const int32_t kind = std::clamp(static_cast<int32_t>(tw->scale.x), 0, kKeyKindCount - 1);
    LockKind(tw) = static_cast<uint8_t>(kind);
    // One lock of a kind at a time; another stays inert and unseen.
    if (OrlumbraLockSlots[kind] != nullptr) {
        tw->mode = kLockInert;
        return;
    }
    tw->mode = 1;
    OrlumbraLockSlots[kind] = task;
    AttachObjectNode(task, Orlumbra.objects[kLockObjects[kind]], kLockNodeFlags, true);
    task->display = DrawLock;
    LockStateOf(tw) = kLockWaiting;
    if (GetKeyItemFlag(kind) == 0) return;
    // Delivered before: the key is shown seated.
    if (OrlumbraKeySlots[kind].key == nullptr) {
        // The pose and the kind go into the work before HandyKeyMain is called directly, so its
        // first run already finds them. If no task can be made, the lock still counts as seated.
        if (Task* key = CreateTask(kTaskWork | kTaskMotionWork, 3, HandyKeyMain)) {
            key->work->position = tw->position;
            key->work->rotation.y = tw->rotation.y;
            key->work->scale = {static_cast<float>(kind), 1000.0f, 0.0f};
            HandyKeyMain(key);
        }
    }
    // Starting in this state skips the whole sequence, so neither the flag nor the sound is
    // triggered again.
    LockStateOf(tw) = kLockSeated;
}

void LockRun(Task* task) {
    if (task->work->mode == kLockInert) return;
    LockExec(task);
}

// ---- the gems ----

void MurkoGemEnd(Task* task) {
    --LivingMurkoGems;
    ReleaseDynamicObjectClear(task);
}

void DrawMurkoGem(Task* task) { DrawObjectAt(task->work, kGemColourObjects[GemColour(task->work)]); }

void MurkoGemExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    DrawMurkoGem(task);
    SetSolidNearPlayer(task->work, 30.0f);
}

constexpr CollisionEntry kMasterGemRow = {0, kShapeSphere, 0x77, 0x00, 0x2000, {0, 8, 0}, 25.0f, 8.0f, 0, 0, {0, 0, 0}};

constexpr int kGlowModel = 15;

// The glow: a billboard above the gem, turned to the camera and pulled
// toward it, and a flat one lying about the gem's foot, both added onto
// what is behind them in a colour that pulses with the frame count.
void DrawMasterGemGlow(const TaskWork* tw, int32_t c) {
    Model* glow = Orlumbra.models[kGlowModel];
    if (glow == nullptr) return;
    // The sine repeats about every 218 frames. It moves the third material value between 0 and 0.6
    // and the fourth between 0.8 and 1.0.
    const float s = kvSin(c * 300);
    SetMaterial(0.25f, 1.0f, std::fabs(0.3f * s - 0.3f), std::fabs(0.1f * s - 0.9f));
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    // Uses the same c * 200 bob as DrawMasterGem, so the glow rises and falls with the gem.
    const Vec3 top = {tw->position.x, tw->position.y + kvSin(c * 200) + 23.0f, tw->position.z};
    const Vec3 to = {CameraData.position.x - top.x, CameraData.position.y - top.y, CameraData.position.z - top.z};
    const float flat = std::sqrt(to.x * to.x + to.z * to.z);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, top.x, top.y, top.z);
    // Yaw first, then pitch, so that local +z points at the camera; the 28.8 shift after them
    // therefore moves the glow toward it. Radians become 65536ths of a turn: a camera straight
    // along +x gives 16384.
    kvRotateY(nullptr, static_cast<int32_t>(std::atan2(to.x, to.z) * 65536.0f / 6.2831855f));
    kvRotateX(nullptr, static_cast<int32_t>(-std::atan2(to.y, flat) * 65536.0f / 6.2831855f));
    kvTranslate(nullptr, 0.0f, 0.0f, 28.8f);
    kvScale(nullptr, 3.3f, 3.3f, 3.3f);
    LateDrawModelCulled(glow, 0, 3.3f);
    kvPopMatrix1();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + 9.7f, tw->position.z);
    // Three quarters of a turn about x lays the billboard flat.
    kvRotateX(nullptr, 49152);
    kvScale(nullptr, 6.5f, 6.5f, 6.5f);
    LateDrawModelCulled(glow, 0, 6.5f);
    kvPopMatrix1();
    // Puts back ordinary alpha blending, so that what is drawn next is not added onto the scene.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
}

void DrawMasterGem(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* look = Orlumbra.objects[kMasterGemLooks[std::min<int>(MasterGemLook(tw), 4)]];
    if (look == nullptr) return;
    const int32_t c = GemFrames(tw);
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + kvSin(c * 200), tw->position.z);
    kvRotateY(nullptr, c * 160);
    if (EventRuntime.number == 145) DrawObjectCulledMesh(look, 1, 1.0f);
    else DrawObjectCulled(look, 1.0f);
    kvPopMatrix1();
    DrawMasterGemGlow(tw, c);
}

void MasterGemExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kMasterGemRangeSq)) return;
    TaskWork* tw = task->work;
    // 3 selects look 0, while 0 and other values leave the current look alone.
    switch (GetEventFlagByte(kMasterGemStoryFlag)) {
    case 1: MasterGemLook(tw) = 1; break;
    case 2: MasterGemLook(tw) = 2; break;
    case 3: MasterGemLook(tw) = 0; break;
    default: break;
    }
    RegisterCollision(tw);
    ++GemFrames(tw);
    DrawMasterGem(task);
}

} // namespace

void UpdateMasterGemLook() {
    uint8_t value = GetEventFlagByte(kMasterGemStoryFlag);
    switch (GetCurrentCharacter()) {
    case Character::Zibex: value = GetEventFlag(88) ? 0 : 2; break;
    case Character::Brakklod:
        // During an event Brakklod's flag byte is left as it is.
        if (IsEventRunning()) return;
        // The first match wins: flag 74, then event 145, then event 130. With both events seen and
        // flag 74 clear, the value is 2.
        value = GetEventFlag(74) ? 0 : GetEventSeenFlag(145) ? 2 : GetEventSeenFlag(130) ? 1 : 0;
        break;
    case Character::Q702: value = 2; break;
    default: return;
    }
    SetEventFlagByte(kMasterGemStoryFlag, value);
}

void LockMain(Task* task) {
    SetUpLock(task);
    task->exec = LockRun;
    LockRun(task);
}

void MurkoGemMain(Task* task) {
    TaskWork* tw = task->work;
    ++LivingMurkoGems;
    task->destructor = MurkoGemEnd;
    // Must be set before the node is attached, since it picks the object; clamping keeps it within
    // the seven colours.
    GemColour(tw) = static_cast<uint8_t>(std::clamp(static_cast<int32_t>(tw->scale.x), 0, 6));
    AttachObjectNode(task, Orlumbra.objects[kGemColourObjects[GemColour(tw)]], kGemNodeFlags, true);
    task->display = DrawMurkoGem;
    task->exec = MurkoGemExec;
    MurkoGemExec(task);
}

void MasterGemMain(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kMasterGemRow, 1, 4);
    if (tw->collision != nullptr) tw->collision->radius = 50.0f;
    // Comes before the first MasterGemExec, which reads the flag byte written here.
    UpdateMasterGemLook();
    GemFrames(tw) = 0;
    task->display = DrawMasterGem;
    task->exec = MasterGemExec;
    MasterGemExec(task);
}
