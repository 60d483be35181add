// The aircraft's weapons: the reticle, the lock-on sweep with its markers,
// the homing shots fired on release and the five-shot straight bursts.
#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "stages/common/address_word.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/nimbrel/nimbrel.h"
#include "stages/nimbrel/stage_models.h"

namespace {

// The hold counter has to exceed this value, so NimbrelLockHold returns 0 for the first 31 held
// frames and 1 from the 32nd. NimbrelLockRelease tests the same counter, so a change here moves
// both the sweep and the release.
constexpr int32_t kLockHoldFrames = 30;
constexpr float kAimRange2 = 9000000.0f;   // 3000 units
constexpr float kLockRange2 = 25000000.0f; // 5000 units
constexpr float kScreenReach2 = 1024.0f;   // 32 screen units
// Stored in spareByteB where a homing shot keeps its slot number, so it must stay outside the
// range of lock slots.
constexpr uint8_t kStraightShot = 0xFF;
constexpr int16_t kShotLife = 180;
constexpr float kShotSpeed = 40.0f;
// With 0x10000 to a full turn this is about 30 degrees, used once when a straight shot starts. The
// homing limit of 0x888 is about 12 degrees and is used on each flight frame with a locked target.
constexpr int32_t kStraightTurnLimit = 0x1555;
constexpr int32_t kHomingTurnLimit = 0x888;
constexpr int32_t kMarkerLife = 600;

namespace ShotMode {
enum : int8_t { Start = 0, Homing = 1, Straight = 2, End = 3 };
}

// Lock markers by slot, beside the targets the slots hold.
struct LockMarker {
    Task* marker;
    // The target's exec at the moment of locking. NimbrelLockMarker drops the lock once the target
    // runs a different one.
    TaskFunc targetExec;
    // The destructor that LockedTargetDestructor replaced. It is kept here until it is put back or
    // called, otherwise the target's own cleanup would be lost.
    TaskFunc targetDestructor;
};
LockMarker Markers[kNimbrelLockSlots];

uint32_t FireMask() { return ButtonRoleMasks[ButtonRole::Jump] | ButtonRoleMasks[ButtonRole::Action]; }

// Markers and shots both count their remaining frames in this 16-bit field, so kMarkerLife and
// kShotLife must fit a signed 16-bit value.
int16_t& Countdown(TaskWork* tw) { return tw->spareHalf; }

Vec3 ToView(const Vec3& p) {
    Vec3 q;
    kvTransformPoint(&kvSavedViewMatrix, &p, &q);
    return q;
}

// The view looks down +z.
bool InFrontOfCamera(const Vec3& p) { return ToView(p).z >= 0.0f; }

// The owner's projected point lies in front and within reach of the reticle.
bool PassesScreenTest(const TaskWork* owner) {
    // Points behind the camera go first, since a perspective projection can mirror them onto the
    // screen, where they could pass the distance test.
    if (!InFrontOfCamera(owner->position)) return false;
    float screen[2];
    kvProjectToScreen(&kvSavedViewMatrix, &owner->position, screen);
    const float dx = screen[0] - NimbrelStage.reticle.x, dy = screen[1] - NimbrelStage.reticle.y;
    // Squared distances save a square root: offsets of 20 and 20 give 800 and pass, while 25 and
    // 20 give 1025 and fail.
    return dx * dx + dy * dy < kScreenReach2;
}

// Gathers up to six candidates of kinds 2 and 3 within range of player 0.
int GatherCandidates(float range2) {
    int n = 0;
    const TaskWork* p0 = PlayerTaskWorks[0];
    // Returning 0 without a player lets NimbrelPickAimTarget read p0 inside its loop without a
    // test of its own.
    if (p0 == nullptr) return 0;
    for (int kind : {2, 3}) {
        for (uint16_t i = 0; i < CollisionKindCounts[kind]; ++i) {
            TaskWork* w = CollisionKindLists[kind][i];
            if (w == nullptr || w->collision == nullptr) continue;
            if (DistanceSquared3(&w->position, &p0->position) >= range2) continue;
            if (!PassesScreenTest(w)) continue;
            // The test precedes the write, so the list holds at most kNimbrelLockSlots entries.
            // Kind 2 is walked first and so takes the places before kind 3. Each call refills the
            // list from index 0, and entries at or beyond the returned count are stale.
            if (n == kNimbrelLockSlots) return n;
            NimbrelStage.lockCandidates[n++] = w->collision;
        }
    }
    return n;
}

// Free slots hold null, so a null target is refused rather than matched to the first free slot.
int SlotOf(const Task* target) {
    for (int i = 0; i < kNimbrelLockSlots; ++i)
        if (target != nullptr && NimbrelStage.lockSlots[i] == target) return i;
    return -1;
}

// ---- lock markers ----

// The target's destructor while it carries a marker: the marker goes first.
void LockedTargetDestructor(Task* target) {
    const int slot = SlotOf(target);
    TaskFunc own = nullptr;
    if (slot >= 0) {
        // Copied out before the marker is destroyed, because LockMarkerDestructor clears this
        // Markers entry.
        own = Markers[slot].targetDestructor;
        if (Markers[slot].marker) DestroyTask(Markers[slot].marker);
    }
    if (own) own(target);
}

int MarkerSlot(const Task* marker) {
    for (int i = 0; i < kNimbrelLockSlots; ++i)
        if (Markers[i].marker == marker) return i;
    return -1;
}

void LockMarkerDestructor(Task* marker) {
    const int slot = MarkerSlot(marker);
    if (slot < 0) return;
    Task* target = NimbrelStage.lockSlots[slot];
    if (target && target->destructor == LockedTargetDestructor) target->destructor = Markers[slot].targetDestructor;
    NimbrelStage.lockSlots[slot] = nullptr;
    Markers[slot] = {};
}

void DrawLockMarker(Task* marker) {
    if (LogicPassesLeft != 0 || NimbrelModels.reticle == nullptr) return;
    const int slot = MarkerSlot(marker);
    if (slot < 0 || NimbrelStage.lockSlots[slot] == nullptr) return;
    float screen[2];
    kvProjectToScreen(&kvSavedViewMatrix, &NimbrelStage.lockSlots[slot]->work->position, screen);
    Sprite sp{};
    sp.position = {screen[0], screen[1], 0.0f};
    sp.scaleX = 1.0f;
    sp.scaleY = marker->work->workFloatA;
    sp.texlist = NimbrelModels.reticle;
    sp.frames = NimbrelModels.reticleFrames;
    SetBlendMode(BlendSlot::Source, BlendFactor::One);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    LateDrawSpriteOnTop(&sp, 2, 1000.0f, 0x22);
    ResetMaterial();
    // The additive blend is undone here because later draws would otherwise inherit it.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

// Work A: size; work B: grow speed; spareWord: lifetime.
void NimbrelLockMarker(Task* marker) {
    TaskWork* tw = marker->work;
    const int slot = MarkerSlot(marker);
    Task* target = slot >= 0 ? NimbrelStage.lockSlots[slot] : nullptr;
    if (target == nullptr) {
        DestroyTask(marker);
        return;
    }
    tw->position = target->work->position;
    if (tw->mode == 2) {
        // The size grows by the square of a shrinking speed: from 0 and 0.5 it becomes 0.25 after
        // the first step and about 0.43 after the second.
        tw->workFloatA += tw->workFloatB * tw->workFloatB;
        tw->workFloatB *= 0.85f;
        if (tw->workFloatA >= 1.0f) {
            tw->workFloatA = 1.0f;
            tw->mode = 1;
        }
    }
    // The lifetime is counted down only while the target is in front of the camera, since the
    // first test ends the condition otherwise. Destroying the marker also frees the slot through
    // LockMarkerDestructor.
    if (!InFrontOfCamera(target->work->position) || --Countdown(tw) <= 0 ||
        target->exec != Markers[slot].targetExec) {
        tw->mode = 4;
        DestroyTask(marker);
        return;
    }
    // The marker shows at its target in play as while paused.
    DrawLockMarker(marker);
}

void CreateLockMarker(int slot, Task* target) {
    Task* m = CreateTask(kTaskWork, 3, NimbrelLockMarker);
    if (m == nullptr) {
        NimbrelStage.lockSlots[slot] = nullptr;
        return;
    }
    // The target's destructor must be saved before the next line replaces it. A target may be
    // locked only once for the same reason: a second save would store LockedTargetDestructor and
    // lose the real one.
    Markers[slot] = {m, target->exec, target->destructor};
    target->destructor = LockedTargetDestructor;
    m->destructor = LockMarkerDestructor;
    m->display = DrawLockMarker;
    m->work->position = target->work->position;
    Countdown(m->work) = kMarkerLife;
    m->work->workFloatB = 0.5f;
    m->work->workFloatA = 0.0f;
    m->work->mode = 2;
}

// ---- shots ----

void TurnToward(TaskWork* tw, const Vec3& to, int32_t limit) {
    int32_t rx = 0, ry = 0;
    NimbrelAnglesToward({to.x - tw->position.x, to.y - tw->position.y, to.z - tw->position.z}, &rx, &ry);
    // The mask keeps the angle within one turn, so -0x100 becomes 0xFF00.
    tw->rotation.x = static_cast<int32_t>(AngleApproach(tw->rotation.x, rx, limit)) & 0xFFFF;
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, ry, limit)) & 0xFFFF;
}

// The scale fields hold the shot's velocity per frame. It follows the rotation only when this is
// called, so each turn needs a call after it.
void SetShotVelocity(TaskWork* tw) { tw->scale = NimbrelTurn({0.0f, 0.0f, tw->workFloatA}, tw->rotation.x, tw->rotation.y, 0); }

AddressWord<Task> ShotTarget(TaskWork* tw) { return AddressWord<Task>(tw->workPtrB); }

void NimbrelShotDestructor(Task* t) {
    if (t->work) ShotTarget(t->work) = nullptr;
}

void DrawShot(Task* t) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = t->work;
    const bool homing = tw->spareByteB != kStraightShot;
    ObjectNode* model = homing ? NimbrelModels.homingShot : NimbrelModels.straightShot;
    // A straight shot stays hidden until its countdown has dropped below the starting value, so it
    // does not show at its starting point inside the aircraft. A homing shot is drawn at once.
    if (model == nullptr || (!homing && Countdown(const_cast<TaskWork*>(tw)) >= kShotLife)) return;
    SetTexlist(NimbrelModels.texlists[0]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateXYZ(nullptr, tw->rotation.x, tw->rotation.y, 0);
    DrawObjectCulled(model, homing ? 2.0f : 1.0f);
    kvPopMatrix1();
}

// A trail piece between two points of a homing shot; 10 frames.
void NimbrelShotTrail(Task* t) {
    TaskWork* tw = t->work;
    if (++tw->workWordA >= 10) FreeTask(t);
}

bool ShotHit(const TaskWork* tw) { return tw->collision && (tw->collision->flags & kCollisionHit); }

Task* CreateShot(Task* aircraft, uint8_t slot, Task* target) {
    Task* s = CreateChildTask(kTaskWork, NimbrelShotMain, aircraft);
    if (s == nullptr) return nullptr;
    // The slot and target have to be in place before NimbrelShotMain first runs, because its Start
    // step chooses the flight mode from spareByteB.
    s->work->spareByteB = slot;
    ShotTarget(s->work) = target;
    return s;
}

} // namespace

// ---- reticle ----

namespace {

void QueueReticle(Task*) {
    // After the stage the exec queues no reticle; a paused frame queues none either.
    if (NimbrelModels.reticle == nullptr || LogicPassesLeft != 0 || IsNimbrelStageOver()) return;
    const NimbrelStageState& s = NimbrelStage;
    bool full = true;
    for (Task* l : s.lockSlots) full = full && l != nullptr;
    static int32_t spin = 0;
    spin = (spin + 0x200) & 0xFFFF;
    Sprite sp{};
    sp.position = {s.reticle.x, s.reticle.y, 0.0f};
    sp.scaleX = sp.scaleY = 1.0f;
    // With every slot taken the reticle stands still at 0x2000, an eighth of a turn. Otherwise it
    // turns 0x200 a call, a full turn in 128 calls.
    sp.angle = full ? 0x2000 : spin;
    sp.texlist = NimbrelModels.reticle;
    sp.frames = NimbrelModels.reticleFrames;
    SetBlendMode(BlendSlot::Source, BlendFactor::One);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    LateDrawScreenSprite(&sp, full ? 1 : 0, -150.0f, 0x23, 4);
    ResetMaterial();
}

// The world point 1000 units in front of the camera under the reticle.
void NimbrelAimPoint(Task* t) {
    Matrix inverse = kvSavedViewMatrix;
    kvInvertMatrix(&inverse);
    const float depth = 1000.0f;
    const float scale = kvProjection.scale != 0.0f ? kvProjection.scale : 1.0f;
    // This reverses the projection: the offset from the screen centre times depth over scale. With
    // a scale of 500, a reticle 80 right of centre gives a view x of 160, which the inverted view
    // matrix then takes to world space.
    const Vec3 q = {(NimbrelStage.reticle.x - kvProjection.centreX) * depth / scale,
                    (NimbrelStage.reticle.y - kvProjection.centreY) * depth / scale, depth};
    kvTransformPoint(&inverse, &q, &t->work->position);
}

} // namespace

void NimbrelTargetMain(Task* t) {
    TaskWork* tw = t->work;
    NimbrelStageState& s = NimbrelStage;
    if (IsNimbrelStageOver()) return;
    switch (tw->mode) {
    case 0:
        s.reticle = {kvProjection.centreX, kvProjection.centreY, -1000.0f};
        s.reticleSpeed = ScreenScaleX * 0.00031f;
        t->display = QueueReticle;
        t->destructor = nullptr;
        // This child stands in as the aim target whenever no candidate lies under the reticle.
        CreateChildTask(kTaskWork, NimbrelAimPoint, t);
        tw->mode = 1;
        break;
    case 1: {
        QueueReticle(t);
        // The step is proportional to the stick: an x1 of 100 gives 25600 * 0.00031, about 7.9
        // units at a screen scale of 1.
        s.reticle.x += static_cast<float>(PlayerPads[0].x1 * 256) * s.reticleSpeed;
        s.reticle.x = std::clamp(s.reticle.x, 80.0f * ScreenScaleX, 560.0f * ScreenScaleY);
        s.reticle.y += static_cast<float>(PlayerPads[0].y1 * 256) * s.reticleSpeed;
        s.reticle.y = std::clamp(s.reticle.y, 80.0f * ScreenScaleX, 400.0f * ScreenScaleY);
        if (NimbrelLockHold() == 1) NimbrelLockOnStep();
        Task* aim = NimbrelPickAimTarget();
        s.aimTarget = aim ? aim : t->firstChild;
        // QueueReticle leaves additive blending set, so alpha blending is restored before the
        // children run.
        SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
        SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
        RunChildTasks(t);
        break;
    }
    case 4:
        DestroyTask(t);
        break;
    default:
        break;
    }
}

Task* NimbrelPickAimTarget() {
    const TaskWork* p0 = PlayerTaskWorks[0];
    const int n = GatherCandidates(kAimRange2);
    Task* best = nullptr;
    float bestD = 0.0f;
    for (int i = 0; i < n; ++i) {
        Task* owner = NimbrelStage.lockCandidates[i]->owner;
        if (owner == nullptr || owner->work == nullptr) continue;
        const float d = DistanceSquared3(&owner->work->position, &p0->position);
        // The nearest to the player wins, not the nearest to the reticle. On equal distances the
        // earlier candidate stays.
        if (best == nullptr || d < bestD) {
            best = owner;
            bestD = d;
        }
    }
    return best;
}

// Takes at most one new target per call, in the first free slot, so several targets under the
// reticle are locked over successive frames.
void NimbrelLockOnStep() {
    const int n = GatherCandidates(kLockRange2);
    for (int i = 0; i < n; ++i) {
        Task* owner = NimbrelStage.lockCandidates[i]->owner;
        if (owner == nullptr || owner->work == nullptr || IsNimbrelLocked(owner)) continue;
        for (int slot = 0; slot < kNimbrelLockSlots; ++slot) {
            if (NimbrelStage.lockSlots[slot] != nullptr) continue;
            NimbrelStage.lockSlots[slot] = owner;
            CreateLockMarker(slot, owner);
            PlaySound(722, nullptr, 0, 0);
            return;
        }
        // Reached when no slot is free; further candidates would find none either.
        return;
    }
}

int32_t NimbrelLockHold() {
    if (!(PlayerPads[0].held & FireMask())) return 0;
    const int32_t held = NimbrelStage.lockHoldCounter++;
    return held > kLockHoldFrames ? 1 : 0;
}

void NimbrelLockRelease(Task* aircraft) {
    NimbrelStageState& s = NimbrelStage;
    const uint32_t mask = FireMask();
    // Either button still held keeps the charge going, so the volley waits until both are up.
    if ((PlayerPads[0].held & mask) || !(PlayerPads[0].released & mask)) return;
    if (s.lockHoldCounter > kLockHoldFrames) {
        bool any = false;
        for (int slot = 0; slot < kNimbrelLockSlots; ++slot) {
            if (s.lockSlots[slot] == nullptr) continue;
            // CreateShot stands left of the || so that it runs for every locked slot, even after
            // one shot has succeeded. The locks themselves stay, as the shots home on them.
            any = CreateShot(aircraft, static_cast<uint8_t>(slot), s.lockSlots[slot]) != nullptr || any;
        }
        if (any) PlaySoundEx(710, nullptr, 0, 0, 120, aircraft->work);
        StartRumbleTimed(0, 0);
    }
    // Short presses reset the counter too, otherwise several taps would add up to a full hold.
    s.lockHoldCounter = 0;
}

void NimbrelRapidFire(Task* aircraft) {
    NimbrelStageState& s = NimbrelStage;
    // A new press sets the burst back to five and does not add to what is left.
    if (PlayerPads[0].pressed & FireMask()) s.burstCount = 5;
    if (s.rapidFirePhase == 0 && s.burstCount > 0) {
        CreateShot(aircraft, kStraightShot, nullptr);
        --s.burstCount;
        // Every second shot sounds, and the toggle carries over between bursts: if one burst
        // sounds on shots 1, 3 and 5, the next sounds on 2 and 4.
        if (s.shotSoundToggle == 0) PlaySound(712, nullptr, 0, 0);
        s.shotSoundToggle ^= 1;
    }
    // The phase also advances while idle, so a press may wait up to three calls for its first
    // shot. From then on a shot leaves every fourth call, the fifth coming 16 calls after the
    // first.
    s.rapidFirePhase = (s.rapidFirePhase + 1) % 4;
}

void NimbrelShotMain(Task* t) {
    TaskWork* tw = t->work;
    switch (tw->mode) {
    case ShotMode::Start: {
        const TaskWork* from = t->parent ? t->parent->work : nullptr;
        if (from) {
            tw->position = from->position;
            tw->rotation.x = from->rotation.x;
            tw->rotation.y = from->rotation.y;
        }
        tw->rotation.z = 0;
        tw->workFloatA = kShotSpeed;
        CollisionEntry sphere{};
        sphere.shape = kShapeSphere;
        sphere.damage = 0x40 | 1;
        sphere.a = 20.0f;
        InitCollision(t, &sphere, 1, 1);
        SetShotVelocity(tw);
        Countdown(tw) = kShotLife;
        t->display = DrawShot;
        t->destructor = NimbrelShotDestructor;
        if (tw->spareByteB != kStraightShot) {
            tw->mode = ShotMode::Homing;
        } else {
            if (Task* aim = NimbrelStage.aimTarget; aim && aim->work) {
                // A straight shot is turned once toward the aim target here and then keeps its
                // course.
                TurnToward(tw, aim->work->position, kStraightTurnLimit);
                SetShotVelocity(tw);
            }
            tw->mode = ShotMode::Straight;
        }
        break;
    }
    case ShotMode::Homing:
        DrawShot(t);
        if (Task* trail = CreateChildTask(kTaskWork, NimbrelShotTrail, t)) trail->work->position = tw->position;
        RunChildTasks(t);
        if (!ShotHit(tw)) {
            tw->position = {tw->position.x + tw->scale.x, tw->position.y + tw->scale.y, tw->position.z + tw->scale.z};
            Task* target = ShotTarget(tw);
            // The lock is looked up by address before the target is read, because a destroyed
            // target has already left its slot. Once the lock is gone the shot flies on in its
            // last direction.
            if (target && IsNimbrelLocked(target)) {
                TurnToward(tw, target->work->position, kHomingTurnLimit);
                SetShotVelocity(tw);
            } else {
                ShotTarget(tw) = nullptr;
            }
            --Countdown(tw);
        }
        // The shot still registers its collision on this frame; the default case frees it on the
        // next run.
        if (ShotHit(tw) || Countdown(tw) <= 0) tw->mode = ShotMode::End;
        RegisterCollision(tw);
        break;
    case ShotMode::Straight:
        DrawShot(t);
        if (!ShotHit(tw)) {
            tw->position = {tw->position.x + tw->scale.x, tw->position.y + tw->scale.y, tw->position.z + tw->scale.z};
            --Countdown(tw);
        }
        if (ShotHit(tw) || Countdown(tw) <= 0) tw->mode = ShotMode::End;
        RegisterCollision(tw);
        break;
    default:
        FreeTask(t);
        break;
    }
}

int32_t IsNimbrelLocked(const Task* t) { return SlotOf(t) >= 0 ? 1 : 0; }

void NimbrelReleaseLock(Task* target) {
    const int slot = SlotOf(target);
    if (slot < 0 || Markers[slot].marker == nullptr) return;
    // Putting the destructor back first makes the check in LockMarkerDestructor fail, so that
    // function just clears the slot and the entry.
    target->destructor = Markers[slot].targetDestructor;
    DestroyTask(Markers[slot].marker);
}

void NimbrelClearLocks() {
    // This forgets the locks without destroying markers or restoring destructors, so it suits a
    // start with no targets locked. A marker still alive would find no slot and destroy itself on
    // its next run.
    for (Task*& l : NimbrelStage.lockSlots) l = nullptr;
    for (LockMarker& m : Markers) m = {};
}

bool NimbrelHitByShot(const TaskWork* target) {
    // Looks at the last thing the target touched; homing and straight shots share NimbrelShotMain,
    // so both count. A missing link in the chain gives false.
    const CollisionInfo* c = target && target->collision ? target->collision->lastOther : nullptr;
    return c && c->owner && c->owner->exec == NimbrelShotMain;
}
