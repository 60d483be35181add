// His weapon: the aim state machine and its lock-on sweep, the beam, the
// marks on the targets the beam passes over, the volley of homing shots and
// the time bonus for every marked target destroyed.
#include <cmath>

#include "characters/effects/time_bonus.h"
#include "characters/q702/q702_bound.h"
#include "characters/q702/q702_local.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "enemies/base/enemy_work.h"
#include "enemies/misc/blast_dome.h"
#include "events/event_runtime.h"
#include "objects/common/object_helpers.h"
#include "objects/common/target_marker.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/land_math.h"

namespace q702 {

namespace {

// Runs a weapon that marks targets while the button is held and fires at them on release. The aim
// step starts a lock-on task and, on each sweep pass, a short-lived beam; the lock-on task marks
// the nearest object that passes the beam test. Once the aim is idle again, the firing step
// selects the listed markers and sends a homing shot at each, nearest first. The parts share
// Q702Work, and the firing step empties the target and shot lists at its end, so code that reads
// them must run before it in a pass.
enum AimState : uint8_t { kAimReset, kAimIdle, kAimStart, kAimSweep, kAimTimedOut, kAimReleased, kAimDone };
// The states from kFireReset to kFireDraw can fall through in a single pass, so the first shot can
// leave in the pass that starts the volley.
enum FireState : uint8_t { kFireReset, kFireReady, kFireVolley, kFireNext, kFireDraw, kFireRecoil };

constexpr uint16_t kSweepPasses = 180;
constexpr int16_t kTrackPasses = 8;
// Bounds each access here to targetTable and shotTable, next to the test of their counts.
constexpr int kTableSize = 32;
constexpr float kBeamLength = 250.0f;
// A squared distance: 50 units.
constexpr float kNearRangeSq = 2500.0f;
// Angles have 0x10000 units to a turn, so this allows about 30 degrees to either side and
// kNarrowCone about 12.
constexpr int32_t kWideCone = 0x1555;
constexpr int32_t kNarrowCone = 0x888;
constexpr float kLineReach = 60.0f;
constexpr uint16_t kComboMax = 99;
constexpr uint8_t kDefenceImmune = 3;
constexpr uint32_t kNoBonusFlag = 0x800000;
// Also the size of kGlow in drawBeam; raising it without adding glow values would draw the extra
// passes black.
constexpr int kBeamPasses = 5;
constexpr int32_t kShotLifePasses = 600;
constexpr float kShotSpeed = 5.0f;
constexpr uint16_t kShotBursts = 0x0100;

// The homing shot's one sphere: it hurts whatever it meets.
const CollisionEntry kShotSphere = {0, kShapeSphere, 0xF0, 0xCF, 0x400, {0.0f, 0.0f, 0.0f}, 8.0f, 0.0f, 0.0f,
                                    0, {0, 0, 0}};

int32_t yawOf(float x, float z) { return land::RadiansToAngle(std::atan2(z, x)) & 0xFFFF; }
// The cast to 16 bits wraps the difference, so the gap is the short way round: 0x0100 against
// 0xFF00 gives 0x200, not 0xFE00.
int32_t angleGap(int32_t a, int32_t b) {
    const int32_t d = static_cast<int16_t>(a - b);
    return d < 0 ? -d : d;
}
Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Bits 2 and 3 of damage, as a value from 0 to 3: 0x0C gives 3, which is kDefenceImmune.
uint8_t defenceOf(const CollisionEntry& e) { return static_cast<uint8_t>((e.damage >> 2) & 3); }

EnemyWork* enemyWorkOf(Task* t) { return LinkedObjectBlock(t); }

Task* ownerOf(TaskWork* entry) { return entry && entry->collision ? entry->collision->owner : nullptr; }

struct LockOnBlock {
    TaskWork* shooter;
    Q702Work* work;
};

// The lock-on task's small work: its block.
struct LockOnSmallWork {
    LockOnBlock* block;
};

LockOnBlock* lockBlock(Task* t) { return t && t->smallWork ? t->smallWork->As<LockOnSmallWork>()->block : nullptr; }

// The lock-on task's destructor. It clears the pointer after freeing, so a second call finds
// nothing to free.
void freeLockBlock(Task* t) {
    if (LockOnBlock* b = lockBlock(t)) {
        FreeMemory(b);
        t->smallWork->As<LockOnSmallWork>()->block = nullptr;
    }
}

// The nearest usable candidate of one kind list; its squared distance in *best.
TaskWork* Q702FindBeamCandidate(const Q702Work* w, int kind, float* best) {
    TaskWork* found = nullptr;
    for (uint16_t i = 0; i < CollisionKindCounts[kind]; ++i) {
        TaskWork* e = CollisionKindLists[kind][i];
        const float d = Q702BeamHitTest(w, e);
        // Zero means a miss. The comparison keeps the first of two equally near candidates, and
        // *best is the limit on entry and stays unchanged when nothing qualifies.
        if (d == 0.0f || d >= *best) continue;
        Task* owner = ownerOf(e);
        EnemyWork* ew = enemyWorkOf(owner);
        // An object with a marker already linked is passed over, so the sweep moves on to the next
        // one instead of marking the nearest again.
        if (ew == nullptr || ew->markerLink != nullptr || (ew->flags & kEnemyDead)) continue;
        if (e->collision->entryCount == 0 || defenceOf(e->collision->entries[0]) == kDefenceImmune) continue;
        *best = d;
        found = e;
    }
    return found;
}

// Expects a candidate that Q702FindBeamCandidate returned, because the owner is used without a
// null test.
void createMarker(TaskWork* shooter, PlayerWork* pw, Q702Work* w, TaskWork* candidate) {
    Task* target = ownerOf(candidate);
    Task* marker = CreateTask(kTaskWork | kTaskSmallWork, 5, Q702TargetMarkerExec);
    if (marker == nullptr) return;
    auto* r = static_cast<MarkerRecord*>(AllocMemoryZero(1, sizeof(MarkerRecord)));
    // Without a record the marker is useless, so both are given up before the combo count and the
    // tracking pause change.
    if (r == nullptr || marker->smallWork == nullptr) {
        FreeMemory(r);
        DestroyTask(marker);
        return;
    }
    marker->smallWork->As<MarkerSmallWork>()->record = r;
    // Only targets worth a bonus raise the combo count. It stops at 99, so it fits the record's
    // byte.
    if (Q702TargetCounts(target) && w->counterA < kComboMax) ++w->counterA;
    w->trackTarget = marker;
    // Q702LockOnTask marks nothing more until this has fallen below 1, which spaces out the marks.
    w->trackFrames = kTrackPasses;
    marker->work->position = candidate->position;
    r->owner = shooter;
    r->comboIndex = static_cast<uint8_t>(w->counterA);
    r->target = target;
    r->work = w;
    r->shot = nullptr;
    r->targetExec = target->exec;
    // Taken at marking time; the shot reads its upgrade from the record on its first run, not from
    // the player.
    r->upgradeWord = pw ? pw->upgradeBits : 0;
}

void drawBeam(Task* task, const Q702Work* w, int pass) {
    // Drawing waits for the last logic pass, while the beam still ages on the skipped ones.
    if (LogicPassesLeft != 0) return;
    static constexpr int kGlow[kBeamPasses] = {255, 112, 96, 80, 48};
    const TaskWork* tw = task->work;
    // Over the last 60 passes of the sweep the colour moves from the component at bit 16 to the
    // lowest one. With 30 passes left f is 0.5, and the first glow of 255 gives 0xA07F007F.
    const float f = w->lockTimer < 60 ? (60.0f - w->lockTimer) / 60.0f : 0.0f;
    const float c = static_cast<float>(kGlow[pass]);
    const uint32_t colour = 0xA0u << 24 | static_cast<uint32_t>((1.0f - f) * c) << 16 | static_cast<uint32_t>(f * c);
    const Vec3 dir = {tw->scale.x, tw->scale.y, tw->scale.z};
    const float points[6] = {tw->position.x, tw->position.y, tw->position.z, tw->position.x + dir.x * kBeamLength,
                             tw->position.y + dir.y * kBeamLength, tw->position.z + dir.z * kBeamLength};
    const uint32_t colours[2] = {colour, colour};
    const PolygonRecord line = {points, colours, nullptr, 1};
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    LateDrawLines3D(&line, 1, 0, 4);
    // Puts the usual destination blend back, or later drawing would be added to the picture too.
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

// A marker's target with the exec it had when it was marked.
bool targetAlive(const MarkerRecord* r) { return r && r->target && IsTaskLive(r->target) && r->target->work; }

} // namespace

} // namespace q702

using namespace q702;

// Returns null on failure with nothing left allocated. On success the task owns its block, which
// its destructor frees.
Task* CreateQ702LockOnTask(TaskWork* shooter, Q702Work* w) {
    Task* t = CreateTask(kTaskSmallWork, 6, Q702LockOnTask);
    if (t == nullptr) return nullptr;
    auto* b = static_cast<LockOnBlock*>(AllocMemoryZero(1, sizeof(LockOnBlock)));
    if (b == nullptr || t->smallWork == nullptr) {
        FreeMemory(b);
        DestroyTask(t);
        return nullptr;
    }
    *b = {shooter, w};
    t->smallWork->As<LockOnSmallWork>()->block = b;
    // Set only once the block is in place, so the failure path above frees the block itself and
    // does not depend on the destructor.
    t->destructor = freeLockBlock;
    return t;
}

MarkerRecord* GetMarkerRecord(Task* marker) {
    return marker && marker->smallWork ? marker->smallWork->As<MarkerSmallWork>()->record : nullptr;
}

// Judged by the first collision entry alone; a task without work, collision or entries does not
// count.
uint32_t Q702TargetCounts(Task* task) {
    if (task == nullptr || task->work == nullptr) return 0;
    const CollisionInfo* c = task->work->collision;
    return c && c->entryCount > 0 && !(c->entries[0].flags & kNoBonusFlag) ? 1 : 0;
}

// Returns the squared distance to the first entry's centre, or 0 for a miss. Example: aiming along
// x, an offset of (200, 50, 0) passes, as it is 50 off the line, and gives 42500; (200, 70, 0) is
// 70 off and gives 0.
float Q702BeamHitTest(const Q702Work* w, const TaskWork* entry) {
    if (entry == nullptr || entry->collision == nullptr || entry->collision->entryCount == 0) return 0.0f;
    const Task* owner = entry->collision->owner;
    if (owner == nullptr || owner->work == nullptr) return 0.0f;
    const Vec3 centre = CollisionEntryWorldCentre(entry, entry->collision->entries);
    const Vec3 v = sub(centre, w->muzzlePos);
    const float d = dot(v, v);
    // beamRangeSq is set by a beam task on its first pass, so that has to run before this can hit.
    // A centre exactly at the muzzle has no direction and reads as a miss.
    if (d > w->beamRangeSq || d == 0.0f) return 0.0f;
    const int32_t gap = angleGap(yawOf(v.x, v.z), yawOf(w->aimDir.x, w->aimDir.z));
    // Up close only the horizontal angle matters; neither height nor distance from the aiming line
    // is tested.
    if (d <= kNearRangeSq) return gap <= kWideCone ? d : 0.0f;
    if (gap > kNarrowCone) return 0.0f;
    // Within 60 of the aiming line.
    const float along = dot(v, w->aimDir);
    const Vec3 off = {v.x - w->aimDir.x * along, v.y - w->aimDir.y * along, v.z - w->aimDir.z * along};
    return dot(off, off) <= kLineReach * kLineReach ? d : 0.0f;
}

void UpdateQ702AimState(TaskWork* tw, PlayerWork* pw, Q702Work* w) {
    const bool held = Held(tw, ButtonRole::Attack) != 0;
    const bool canAim = GetQ702TableByte(tw) == 1;
    (void)pw;
    switch (w->aimState) {
    case kAimReset:
        w->turretFrame = 0.0f;
        w->trackFrames = 0;
        w->beamLength = 0.0f;
        w->aimState = kAimIdle;
        break;
    case kAimIdle:
        // Needs a fresh press, so a button still held from before does not start a sweep.
        if (Pressed(tw, ButtonRole::Attack) && canAim) w->aimState = kAimStart;
        break;
    case kAimStart: {
        Task* t = CreateQ702LockOnTask(tw, w);
        // On failure the state stays kAimStart, so the next pass tries again.
        if (t == nullptr) break;
        w->lockTask = t;
        w->lockTimer = kSweepPasses;
        w->aimState = kAimSweep;
        Sound(tw, Snd::Sweep);
        break;
    }
    case kAimSweep:
        if (Task* beam = CreateTask(kTaskWork, 2, Q702BeamTask)) {
            beam->work->position = w->muzzlePos;
            // The beam task does not use scale as a size: drawBeam reads the aim direction from
            // it.
            beam->work->scale = w->aimDir;
            beam->work->workPtrA = w;
            beam->work->rotation.y = yawOf(w->aimDir.x, w->aimDir.z);
        }
        if (!held) {
            w->aimState = kAimReleased;
            w->counterA = 0;
        }
        // Comes after the release test and overrides it: if the button is let go on the very pass
        // the time runs out, the sweep counts as timed out. The timer starts at 180, so that is
        // the 180th pass.
        if (--w->lockTimer < 1 || !canAim) {
            w->counterA = 0;
            w->aimState = kAimTimedOut;
        }
        break;
    case kAimTimedOut:
        // Running out of time gives up the marks: each living target is detached and the firing
        // state goes back to its start. A release skips this and leaves the marks for the volley.
        for (int i = 0; i < w->targetCount && i < kTableSize; ++i) {
            if (const MarkerRecord* r = GetMarkerRecord(w->targetTable[i]); targetAlive(r)) {
                DetachLinkedObjectDropped(r->target);
            }
        }
        w->aimState = kAimDone;
        w->fireState = kFireReset;
        break;
    case kAimReleased:
    case kAimDone:
        if (w->lockTask != nullptr) {
            // The task may have ended already, so it is destroyed only while live; the pointer is
            // cleared either way.
            if (IsTaskLive(w->lockTask)) DestroyTask(w->lockTask);
            w->lockTask = nullptr;
        }
        w->aimState = kAimIdle;
        StopSnd(Snd::Sweep);
        // A press on this very pass goes straight to a new sweep instead of being lost, and
        // because the state is then not idle, no volley starts in between.
        if (Pressed(tw, ButtonRole::Attack) && canAim) w->aimState = kAimStart;
        break;
    default:
        break;
    }
    // Rises while the button is held and falls otherwise, within 0 to 19, so a full swing takes 19
    // passes and can turn back halfway.
    w->turretFrame += held ? 1.0f : -1.0f;
    w->turretFrame = w->turretFrame < 0.0f ? 0.0f : (w->turretFrame > 19.0f ? 19.0f : w->turretFrame);
}

// Uses mode as its age: it draws on passes 0 to 4 and ends on the next. The sweep creates one each
// pass, so several of different ages overlap and leave a fading trail.
void Q702BeamTask(Task* task) {
    TaskWork* tw = task->work;
    auto* w = tw ? static_cast<Q702Work*>(tw->workPtrA) : nullptr;
    if (tw == nullptr || w == nullptr || tw->mode >= kBeamPasses) {
        FreeTask(task);
        return;
    }
    if (tw->mode == 0) {
        w->beamLength = kBeamLength;
        w->beamRangeSq = kBeamLength * kBeamLength;
    }
    drawBeam(task, w, tw->mode);
    ++tw->mode;
}

void Q702LockOnTask(Task* task) {
    LockOnBlock* b = lockBlock(task);
    if (b == nullptr || b->work == nullptr) return;
    Q702Work* w = b->work;
    // The task outlives a sweep that ran out by one pass: it marks nothing
    // then, or the released marks would be fired at after all.
    if (w->aimState == kAimSweep && w->trackFrames < 1 && w->targetCount < kTableSize) {
        float best2 = 100000000.0f, best3 = 100000000.0f;
        TaskWork* c2 = Q702FindBeamCandidate(w, 2, &best2);
        TaskWork* c3 = Q702FindBeamCandidate(w, 3, &best3);
        // Compares the best of both kinds; on a tie the one of kind 2 wins.
        TaskWork* pick = c3 != nullptr && (c2 == nullptr || best3 < best2) ? c3 : c2;
        if (pick != nullptr) {
            const uint8_t slot = b->shooter ? SlotOf(b->shooter) : 0;
            createMarker(b->shooter, PlayerWorks[slot & 7], w, pick);
        }
    }
    // Runs whatever the aim state, so objects that appeared since the last pass get the hook too.
    Q702HookTargets();
}

// Puts Q702TargetDestroyedHook in front of the destructor of each object that can be hurt, and
// keeps the old one in its enemy work.
void Q702HookTargets() {
    for (int kind = 2; kind <= 3; ++kind) {
        for (uint16_t i = 0; i < CollisionKindCounts[kind]; ++i) {
            TaskWork* e = CollisionKindLists[kind][i];
            Task* owner = ownerOf(e);
            EnemyWork* ew = enemyWorkOf(owner);
            // An object that has the hook already must be skipped: saving the hook as its own
            // predecessor would make it call itself without end.
            if (ew == nullptr || owner->destructor == Q702TargetDestroyedHook) continue;
            if (e->collision->entryCount == 0 || defenceOf(e->collision->entries[0]) == kDefenceImmune) continue;
            ew->savedDestructor = owner->destructor;
            owner->destructor = Q702TargetDestroyedHook;
        }
    }
}

// Gives the time bonus only if the object is dead, still marked and worth one, so an object that
// is merely removed earns nothing. It then detaches the marker and passes on to the saved
// destructor.
void Q702TargetDestroyedHook(Task* task) {
    EnemyWork* ew = enemyWorkOf(task);
    if (ew == nullptr) return;
    // Read before anything is detached, and called last, when this function no longer needs the
    // object.
    TaskFunc saved = ew->savedDestructor;
    if ((ew->flags & kEnemyDead) && ew->markerLink != nullptr && Q702TargetCounts(task)) {
        const MarkerRecord* r = GetMarkerRecord(ew->markerLink);
        // Its pop-up, while that is still the one it was given (the task may
        // have ended and its place gone to another).
        const bool same = r && r->popup && r->popupSerial != 0 && TimeBonusPopupSerial(r->popup) == r->popupSerial;
        // When the pop-up is gone or its serial differs, the bonus is still added, but with no
        // pop-up to show it.
        AddTimerBonusUnitFor(same ? r->popup : nullptr);
    }
    DetachLinkedObject(task);
    if (saved != nullptr) saved(task);
}

// Returns the marker, not its target. With selectedOnly it looks only at targets the current
// volley has chosen.
Task* Q702NearestTarget(TaskWork* tw, Q702Work* w, bool selectedOnly) {
    Task* nearest = nullptr;
    float best = 999999.0f;
    uint8_t valid = 0;
    for (int i = 0; i < w->targetCount && i < kTableSize; ++i) {
        Task* m = w->targetTable[i];
        const MarkerRecord* r = GetMarkerRecord(m);
        // A marker with a shot on its way is skipped, which is how each call moves on to the next
        // target.
        if (r == nullptr || r->shot != nullptr || !targetAlive(r)) continue;
        if (selectedOnly && r->selected != 1) continue;
        ++valid;
        const Vec3 d = sub(r->target->work->position, tw->position);
        const float l = std::sqrt(dot(d, d));
        if (l < best) {
            best = l;
            nearest = m;
        }
    }
    // Counts what passed the filters of this call, so the number depends on which selectedOnly was
    // used last.
    w->validCount = valid;
    return nearest;
}

// Sorts the target's direction, relative to his heading, into 0 to 3 for the quarters around him
// and 4 or 5 for steep angles.
int8_t Q702AimDirectionIndex(const TaskWork* target, const TaskWork* tw) {
    if (ModeOf(tw) == kFastTravel || ModeOf(tw) == kSurface2) return 4;
    const Vec3 d = sub(target->position, tw->position);
    const int32_t h = -land::RadiansToAngle(std::atan2(d.z, d.x));
    // Adding 0x2000, an eighth of a turn, centres each quarter on its direction. Dead ahead gives
    // 0x2000 and index 0; a target at yaw 0x4000 with rotation.y 0 gives 0x6000, the second
    // quarter, and index 3.
    const int32_t r = (0x2000 - h - tw->rotation.y) & 0xFFFF;
    static constexpr int8_t kQuarter[4] = {0, 3, 1, 2}; // r & 0xC000: 0, 0x4000, 0x8000, 0xC000
    int8_t index = kQuarter[(r & 0xC000) >> 14];
    // 1 when the target is in the half behind him.
    const int b = r >= 0x6000 && r <= 0xE000 ? 1 : 0;
    const int32_t p = -land::RadiansToAngle(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)));
    // p has its sign turned, so this means more than 45 degrees up: 5 in front, 4 behind.
    // Downwards the two are swapped.
    if (p < -0x2000) index = static_cast<int8_t>(5 - b);
    if (p > 0x2000) index = static_cast<int8_t>(4 + b);
    return index;
}

namespace {

void aimAt(TaskWork* tw, Q702Work* w, Task* marker) {
    const MarkerRecord* r = GetMarkerRecord(marker);
    // Without a living target the index falls back to 0.
    w->nearestIndex = r && targetAlive(r) ? Q702AimDirectionIndex(r->target->work, tw) : 0;
    w->gunAction = BoundGunAction(w->nearestIndex);
}

// The volley starts: its pop-up, and every listed target selected.
bool startVolley(Q702Work* w) {
    // Created before any target is touched, so a failure changes nothing and the caller stays in
    // kFireVolley to try again.
    Task* popup = CreateTimeBonusPopup();
    if (popup == nullptr) return false;
    // One short of the firing frame of 15, so the draw step later in the same pass fires at once.
    w->gunFrame = 14.0f;
    int8_t counted = 0;
    for (int i = 0; i < w->targetCount && i < kTableSize; ++i) {
        MarkerRecord* r = GetMarkerRecord(w->targetTable[i]);
        if (r == nullptr || r->shot != nullptr || r->target == nullptr || !IsTaskLive(r->target)) continue;
        Task* t = r->target;
        if (t->status != nullptr || (t->parent && t->parent->status != nullptr)) {
            // A placed target does not come back.
            ForgetSetEntry(t->status != nullptr ? t : t->parent);
        }
        if (t->work != nullptr) {
            r->selected = 1;
            if (Q702TargetCounts(t)) {
                ++counted;
                r->popup = popup;
                // The serial goes with the pointer so that the destroyed hook can tell whether the
                // task is still the same pop-up.
                r->popupSerial = TimeBonusPopupSerial(popup);
            }
        }
    }
    // Tells the pop-up how many of the selected targets are worth a bonus.
    if (popup->work) popup->work->objectSignedBytes[0] = counted;
    return true;
}

} // namespace

void UpdateQ702FiringSequence(Task* task, PlayerWork* pw, Q702Work* w) {
    TaskWork* tw = task->work;
    switch (w->fireState) {
    case kFireReset:
        w->gunExtend = 0.0f;
        w->fireState = kFireReady;
        [[fallthrough]];
    case kFireReady: {
        Task* nearest = Q702NearestTarget(tw, w, false);
        aimAt(tw, w, nearest);
        // Waits for the aim to be idle, so no volley starts while a sweep is running or ending.
        if (nearest == nullptr || w->targetCount <= 0 || w->aimState != kAimIdle) break;
        w->fireState = kFireVolley;
        [[fallthrough]];
    }
    case kFireVolley:
        if (!startVolley(w)) break;
        w->fireState = kFireNext;
        [[fallthrough]];
    case kFireNext: {
        w->gunExtend = 0.0f;
        Task* nearest = Q702NearestTarget(tw, w, true);
        // No selected target is left without a shot, so the volley is over.
        if (nearest == nullptr) {
            w->fireState = kFireReset;
            break;
        }
        aimAt(tw, w, nearest);
        w->fireState = kFireDraw;
        [[fallthrough]];
    }
    case kFireDraw: {
        w->gunFrame += 1.0f;
        if (w->gunFrame < 15.0f) break;
        w->fireState = kFireRecoil;
        Task* nearest = Q702NearestTarget(tw, w, true);
        MarkerRecord* r = GetMarkerRecord(nearest);
        // The target may have gone since it was picked; then no shot is made, but the recoil still
        // runs.
        if (r != nullptr && r->target && r->target->exec != nullptr) {
            if (Task* shot = CreateTask(kTaskMotionWork | kTaskWork, 6, Q702HomingShotExec)) {
                shot->work->objectWord = SlotOf(tw);
                shot->work->position = w->beamPos;
                shot->motionWork->As<ObjectMotionWork>()->velocity = w->beamDir;
                shot->work->workPtrB = nearest;
                // Takes the target out of the search. If the shot could not be created this stays
                // null, and the same target is tried again.
                r->shot = shot;
                FireQ702Shot(task, pw, w);
            }
        }
        break;
    }
    case kFireRecoil:
        w->gunFrame += 1.0f;
        // Runs from 1 at frame 15 down to 0 at frame 30; frame 24 gives 0.4.
        w->gunExtend = 1.0f - (w->gunFrame - 15.0f) / 15.0f;
        if (Q702NearestTarget(tw, w, true) != nullptr) {
            // With targets left, the recoil is cut off at frame 24 and the count goes back to 10.
            // Nine passes of recoil and five of drawing make 14 passes between shots.
            if (w->gunFrame >= 24.0f) {
                w->gunFrame = 10.0f;
                w->fireState = kFireNext;
            }
        } else if (w->gunFrame >= 30.0f) {
            w->gunFrame = 0.0f;
            w->fireState = kFireNext;
        }
        break;
    default:
        break;
    }
    // Empties both lists for the next pass; shots in flight add themselves again each time they
    // run.
    w->targetCount = 0;
    w->shotCount = 0;
}

// Adds only the show and the rumble of a shot; the shot itself is made by the caller. pw must not
// be null, and a flash or ring that cannot be created is left out.
void FireQ702Shot(Task* task, PlayerWork* pw, Q702Work* w) {
    TaskWork* tw = task->work;
    if (Task* flash = CreateTask(kTaskWork, 3, Q702FlashExec)) {
        flash->work->position = w->beamPos;
        // The player slot is in the low half and the upgrade bits are in the high half, the same
        // layout as a shot's objectWord.
        flash->work->objectWord = SlotOf(tw) | static_cast<uint32_t>(pw->upgradeBits) << 16;
    }
    if (Task* ring = CreateTask(kTaskWork, 3, Q702RingExec)) {
        ring->work->position = w->beamPos;
        ring->work->rotation.y = 0x8000 - tw->rotation.y;
    }
    const Vec3 dir{kvCos(tw->rotation.y), 0.0f, kvSin(tw->rotation.y)};
    SpawnQ702SparkSprite(&w->sidePointL, &dir, 0.2f);
    SpawnQ702SparkSprite(&w->sidePointR, &dir, 0.2f);
    if (tw->spareByteA == 1 && !IsEventRunning()) StartRumbleTimed(0, 0);
}

namespace {

// A shot keeps its velocity where a moving object does, so that a launch
// works alike on shots and on carried objects.
Vec3& shotVelocity(Task* t) { return t->motionWork->As<ObjectMotionWork>()->velocity; }
float& turnFactor(TaskWork* tw) { return tw->workFloatA; }
uint16_t& shotPasses(TaskWork* tw) { return tw->spareWord; }
uint16_t shotUpgrade(const TaskWork* tw) { return static_cast<uint16_t>(tw->objectWord >> 16); }
// The stored task may have ended and its place gone to another, so its exec is checked before it
// is taken for a marker.
Task* shotMarker(TaskWork* tw) {
    auto* m = static_cast<Task*>(tw->workPtrB);
    return m != nullptr && IsTaskLive(m) && m->exec == Q702TargetMarkerExec ? m : nullptr;
}

Vec3 scaled(const Vec3& v, float k) { return {v.x * k, v.y * k, v.z * k}; }

void trailPiece(Task* task) {
    TaskWork* tw = task->work;
    Task* t = CreateTask(kTaskWork, 2, Q702TrailExec);
    if (t == nullptr) return;
    const Vec3& v = shotVelocity(task);
    t->work->position = tw->position;
    t->work->rotation.y = 0x8000 - land::RadiansToAngle(std::atan2(v.z, v.x));
    t->work->rotation.z = -land::RadiansToAngle(std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)));
    t->work->objectWord = tw->objectWord;
    // A shot's first run sets the turn factor to 0 and raises it only after this call, so its
    // first piece carries 1 and later ones 0.
    t->work->spareByteA = turnFactor(tw) == 0.0f ? 1 : 0;
}

} // namespace

// Mode 2 makes a homing shot fly straight on, and clearing workPtrB cuts its tie to the marker. A
// null velocity keeps the speed it has.
void LaunchObjectWithVelocity(Task* task, const Vec3* velocity) {
    if (task == nullptr || task->work == nullptr) return;
    task->work->mode = 2;
    task->work->workPtrB = nullptr;
    if (velocity != nullptr && task->motionWork != nullptr) shotVelocity(task) = *velocity;
}

void Q702HomingShotExec(Task* task) {
    TaskWork* tw = task->work;
    // The count goes up on each run, so a shot that never arrives is freed on its 601st.
    if (tw == nullptr || task->motionWork == nullptr || ++shotPasses(tw) > kShotLifePasses) {
        FreeTask(task);
        return;
    }
    Task* marker = shotMarker(tw);
    const MarkerRecord* r = GetMarkerRecord(marker);
    Vec3& vel = shotVelocity(task);
    switch (tw->mode) {
    case 0: {
        // A shot has nothing to fly to once its marker is gone, so it ends; the same test guards
        // mode 1.
        if (r == nullptr || marker->work == nullptr) {
            FreeTask(task);
            return;
        }
        tw->scale = {1.0f, 1.0f, 1.0f};
        vel = scaled(vel, kShotSpeed);
        turnFactor(tw) = 0.0f;
        InitCollision(task, &kShotSphere, 1, 1);
        tw->objectWord = (r->owner ? SlotOf(r->owner) : 0) | static_cast<uint32_t>(r->upgradeWord) << 16;
        Sound(tw, r->upgradeWord & kUpgradeShot ? Snd::ShotUpgraded : Snd::Shot);
        task->display = Q702HomingShotDisplay;
        task->destructor = Q702HomingShotDestructor;
        const Vec3 v = sub(marker->work->position, tw->position);
        const float l = std::sqrt(dot(v, v));
        // From 100 units away the starting speed is only 5 / l, 0.025 at 200 units, so it sets
        // little more than a direction. Nearer than that it is 5, and below 5 units it is the
        // remaining offset itself.
        if (l >= 100.0f) {
            vel = scaled(v, kShotSpeed / l / l);
        } else if (l >= 5.0f) {
            vel = scaled(v, kShotSpeed / l);
        } else {
            vel = v;
        }
        tw->mode = 1;
        break;
    }
    case 1: {
        if (r == nullptr || marker->work == nullptr) {
            FreeTask(task);
            return;
        }
        const Vec3 v = sub(marker->work->position, tw->position);
        const float l = std::sqrt(dot(v, v));
        // A step is 5 units long, so jumping to the marker from within 16 keeps the shot from
        // overshooting and circling it.
        if (l < 16.0f) {
            tw->position = marker->work->position;
        } else {
            // Under 100 units it heads straight for the marker; farther out it bends. With
            // velocity (5, 0, 0), the marker 200 away along z and a turn factor of 5, the sum (5,
            // 0, 5) is scaled back to speed 5, about (3.54, 0, 3.54).
            vel = l < 100.0f ? v : Vec3{vel.x + v.x * turnFactor(tw) / l, vel.y + v.y * turnFactor(tw) / l,
                                        vel.z + v.z * turnFactor(tw) / l};
            const float s = std::sqrt(dot(vel, vel));
            if (s > 0.0f) vel = scaled(vel, kShotSpeed / s);
            tw->position = {tw->position.x + vel.x, tw->position.y + vel.y, tw->position.z + vel.z};
        }
        // The firing step sets shotCount to 0 each time it runs, so a shot must list itself again
        // on every pass; beyond 32 it is left out.
        if (r->work && r->work->shotCount < kTableSize) r->work->shotTable[r->work->shotCount++] = task;
        break;
    }
    default:
        // Returns at once, because a shot that has just been ended must not be moved, drawn or
        // registered.
        if (KillIfOutOfRange(task)) return;
        tw->position = {tw->position.x + vel.x, tw->position.y + vel.y, tw->position.z + vel.z};
        break;
    }
    trailPiece(task);
    turnFactor(tw) = std::fmax(turnFactor(tw) + 0.5f, 5.0f);
    Q702HomingShotDisplay(task);
    RegisterCollision(tw);
}

void Q702HomingShotDisplay(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || tw == nullptr) return;
    const TexPackTableEntry* e = nullptr;
    (void)e;
    Sprite s = {{}, 0.5f, 0.5f, 0, Q702EffectTexlist(), Q702EffectFrames()};
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    // The upgrade bit, copied into objectWord on the first run, picks sprite frame 1 instead of 0.
    LateDrawWorldSpriteAuto(&s, SpriteAtWorld{tw->position}, shotUpgrade(tw) & kUpgradeShot ? 1 : 0, 0x32);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void Q702HomingShotDestructor(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) return;
    // Frees the marker for another shot, since Q702NearestTarget skips records that have one. The
    // comparison leaves the record alone if it already belongs to a different shot.
    if (MarkerRecord* r = GetMarkerRecord(shotMarker(tw)); r && r->shot == task) r->shot = nullptr;
    // A shot with this flag leaves an effect object where it ended; if that cannot be created,
    // nothing else is affected.
    if (tw->flags & kShotBursts) {
        if (Task* dome = CreateTask(kTaskWork, 2, Q702EffectObjectExec)) dome->work->position = tw->position;
    }
}
