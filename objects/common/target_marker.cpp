/*
 * Runs the lock-on marker that sits on a target: two counter-turning rings and, for some targets,
 * a number. CreateTargetMarker hangs a MarkerRecord on a new task, whose first pass links it into
 * the target's EnemyWork block and whose later passes follow the target, list the marker with the
 * shooter and draw it. Target, marker, shot and shooter point at one another and can end in any
 * order, so links are tested before use. DetachLinkedObject cuts the marker loose from the
 * target's side, and ReleaseTargetMarker undoes the remaining links when the marker ends.
 */
#include "objects/common/target_marker.h"

#include "characters/q702/q702.h"

#include "objects/small_work_block.h"
#include "core/draw/late_draw.h"
#include "core/heap.h"
#include "core/heap_blocks.h"
#include "core/frame.h"
#include "core/flow/story/story_state.h"
#include "core/task.h"
#include "enemies/base/enemy_work.h"
#include "objects/effects/draw_helpers.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

enum MarkerMode : int8_t { kMarkerSetUp = 0, kMarkerFollow = 1 };

// The scale grows by this much a pass, so the rings take about ten passes to reach full size; a
// radius of 10 is then drawn at 1.5.
constexpr float kScaleStep = 0.015f;
constexpr float kScaleFull = 0.15f;
constexpr float kDefaultReticle = 10.0f;
constexpr int32_t kSpinStepA = 512, kSpinStepB = 768;
constexpr float kLockFull = 60.0f;
constexpr uint32_t kNoLockNumber = 0x800000;   // first-shape flag: the target shows no number
constexpr int32_t kLockLabelFrame = 12;
constexpr uint32_t kLockNumberAttributes = 0x22;
constexpr uint32_t kMarkerLineFlags = 64;
constexpr int kMarkerTableSize = 32;

EnemyWork* LinkBlock(const Task* object) { return LinkedObjectBlock(object); }

void ClearLink(const Task* object) {
    if (EnemyWork* ew = LinkBlock(object)) ew->markerLink = nullptr;
}

bool HasLiveWork(const Task* t) { return t != nullptr && IsTaskLive(const_cast<Task*>(t)) && t->work != nullptr; }

// Clamps each channel to 0..1 and drops the fraction, so 0.5 becomes 127.
uint32_t Argb(float a, float r, float g, float b) {
    auto c = [](float v) { return static_cast<uint32_t>((v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v)) * 255.0f); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// Blue while the lock builds, yellow once it is full: t 1 blue, 0 yellow.
void ColourRings(Q702Work* w, float t, int32_t outerCount) {
    // Green stays 0 in stripA, so it ends red while stripB ends yellow: at t 0.25 they get
    // 0xFFBF003F and 0xFFBFBF3F. The colours live in the shooter's block, which his markers share,
    // so callers colour right before they draw.
    Q702LineRecord& a = w->stripA;
    Q702LineRecord& b = w->stripB;
    if (a.builtColours != nullptr) {
        for (int i = 0; i < outerCount && i < a.vertexCount; ++i) a.builtColours[i] = Argb(1.0f, 1.0f - t, 0.0f, t);
    }
    if (b.builtColours != nullptr) {
        for (int i = 0; i < 16 && i < b.vertexCount; ++i) b.builtColours[i] = Argb(1.0f, 1.0f - t, 1.0f - t, t);
    }
}

// The stored pointer may be stale, so it is only compared with the blocks the eight player slots
// hold now and not read before a match.
Q702Work* WorkOf(const MarkerRecord* r) {
    if (r == nullptr || r->work == nullptr) return nullptr;
    // The shooter's block goes with him; a marker that outlives him draws nothing.
    for (int s = 0; s < 8; ++s) {
        if (PlayerWorks[s] != nullptr && Q702WorkOf(PlayerWorks[s]) == r->work) return r->work;
    }
    return nullptr;
}

void DrawReticle(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    const MarkerRecord* b = GetTargetMarkerBlock(task);
    Q702Work* w = WorkOf(b);
    if (b == nullptr || w == nullptr) return;
    const float s = b->radius * tw->workFloatB;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvScale(nullptr, s, s, s);
    // Each strip has its own push and pop, so both share position and scale but not rotation. The
    // second swaps and negates the angles, which makes the rings turn against each other.
    kvPushMatrix(nullptr);
    kvRotateZ(nullptr, b->spinZ);
    kvRotateY(nullptr, b->spinY);
    DrawRecordLines3D(&w->stripA, kMarkerLineFlags);
    kvPopMatrix1();
    kvPushMatrix(nullptr);
    kvRotateZ(nullptr, -b->spinY);
    kvRotateY(nullptr, -b->spinZ);
    DrawRecordLines3D(&w->stripB, kMarkerLineFlags);
    kvPopMatrix1();
    kvPopMatrix1();
}

void Spin(Task* task) {
    if (MarkerRecord* b = GetTargetMarkerBlock(task)) {
        b->spinY += kSpinStepA;
        b->spinZ += kSpinStepB;
    }
}

// Runs on each follow pass, so targetCount has to go back to 0 between passes or one marker would
// fill the table. Markers past the 32nd are left out.
void ListOnRecord(Task* task) {
    Q702Work* w = WorkOf(GetTargetMarkerBlock(task));
    if (w == nullptr) return;
    if (w->targetCount >= 0 && w->targetCount < kMarkerTableSize) w->targetTable[w->targetCount++] = task;
}

// Returns without drawing or running the child, because the marker's position is first worked out
// in the follow pass.
void SetUp(Task* task) {
    TaskWork* tw = task->work;
    task->destructor = ReleaseTargetMarker;
    MarkerRecord* b = GetTargetMarkerBlock(task);
    Task* target = b != nullptr ? b->target : nullptr;
    if (!HasLiveWork(target)) {
        FreeTask(task);
        return;
    }
    tw->workFloatB = 0.0f;
    const CollisionInfo* c = target->work->collision;
    const CollisionEntry* first = c != nullptr && c->entryCount > 0 ? c->entries : nullptr;
    b->radius = first != nullptr ? first->a : kDefaultReticle;
    // Gives a target without any motion work a record to hold the link. If it has a shorter block
    // instead, SetLinkedMarker stores nothing and DetachLinkedObject will not find this marker.
    if (target->motionWork == nullptr) {
        target->motionWork = HangRecord(static_cast<EnemyWork*>(AllocMemoryZero(1, sizeof(EnemyWork))));
    }
    SetLinkedMarker(target, task);
    if (first != nullptr && (first->flags & kNoLockNumber) == 0) {
        if (Task* n = CreateChildTask(kTaskWork, LockNumberExec, task)) {
            n->work->objectWord = b->comboIndex;
            // Points at the marker's own position instead of copying it, so the number moves
            // along; the child must not outlive the marker.
            n->work->workPtrA = &tw->position;
        }
    }
    PlaySound(kLockSound, nullptr, 0, 0);
    task->display = DrawTargetMarker;
    tw->mode = kMarkerFollow;
}

} // namespace

// Link reads and writes go through here, so an object without a full record simply counts as
// having no marker.
EnemyWork* LinkedObjectBlock(const Task* object) {
    if (object == nullptr || object->motionWork == nullptr) return nullptr;
    // A plain MotionWork is shorter than the record: it holds no link.
    if (GameHeapBlockCapacity(object->motionWork) < sizeof(EnemyWork)) return nullptr;
    return HungRecord<EnemyWork>(object->motionWork);
}

Task* GetLinkedMarker(const Task* object) {
    const EnemyWork* ew = LinkBlock(object);
    return ew != nullptr ? ew->markerLink : nullptr;
}

void SetLinkedMarker(Task* object, Task* marker) {
    if (EnemyWork* ew = LinkBlock(object)) ew->markerLink = marker;
}

MarkerRecord* GetTargetMarkerBlock(Task* marker) {
    return SmallWorkRecord<MarkerRecord>(marker);
}

// Does not destroy the marker on the spot but swaps its exec, so it ends or fades when its task
// next runs. Does nothing if no marker is linked, so repeated calls are harmless to the object.
void DetachLinkedObject(Task* object) {
    if (object == nullptr || object->motionWork == nullptr) return;
    Task* marker = GetLinkedMarker(object);
    if (marker == nullptr) return;
    // Cleared first, so the object no longer leads to a marker that is on its way out.
    ClearLink(object);
    if (marker->work == nullptr) return;
    if ((marker->work->flags & kMarkerKeepFading) == 0) {
        marker->exec = DestroyTask;
    } else {
        marker->exec = MarkerFadeExec;
        marker->work->workWordA = 0;
    }
    MarkerRecord* b = GetTargetMarkerBlock(marker);
    if (b == nullptr) return;
    // Stops ReleaseTargetMarker from reaching back to the object, which may be gone by the end of
    // a fade.
    b->target = nullptr;
    // For a marker with this bit the object is marked dead at once and the flag is passed on to
    // the shot's own work.
    if ((b->upgradeWord & kMarkerCarries) != 0) {
        if (EnemyWork* ew = LinkBlock(object)) ew->flags |= kEnemyDead;
        if (b->shot != nullptr && IsTaskLive(b->shot) && b->shot->work != nullptr) b->shot->work->flags |= kMarkerDropped;
    }
}

void DetachLinkedObjectDropped(Task* object) {
    if (object == nullptr) return;
    Task* marker = GetLinkedMarker(object);
    // Must be set before the detach, which clears the link needed to find the marker. It makes
    // ReleaseTargetMarker launch the shot instead of just unlinking it.
    if (marker != nullptr && marker->work != nullptr) marker->work->flags |= kMarkerDropped;
    DetachLinkedObject(object);
}

// Gives the shot tied to this marker, or null when the marker has no record.
Task* GetTaskFreeWorkWord5(Task* task) {
    const MarkerRecord* b = GetTargetMarkerBlock(task);
    return b != nullptr ? b->shot : nullptr;
}

// For a shot this is the link word that ReleaseTargetMarker clears.
Task* GetTaskUserWord2(const Task* task) {
    return task != nullptr && task->work != nullptr ? static_cast<Task*>(task->work->workPtrB) : nullptr;
}

// A result of 0 can also mean that there is no task or no work.
uint32_t GetTaskWorkWordB(Task* task) {
    return task != nullptr && task->work != nullptr ? task->work->workWordB : 0;
}

// The position is updated before drawing, and the children run last so that the number uses this
// pass's position. A target that is no longer live ends the marker.
void Q702TargetMarkerExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) {
        FreeTask(task);
        return;
    }
    if (tw->mode == kMarkerSetUp) {
        SetUp(task);
        return;
    }
    if (tw->mode == kMarkerFollow) {
        if (tw->workFloatB < kScaleFull) tw->workFloatB += kScaleStep;
        const MarkerRecord* b = GetTargetMarkerBlock(task);
        Task* target = b != nullptr ? b->target : nullptr;
        if (!HasLiveWork(target)) {
            FreeTask(task);
            return;
        }
        const CollisionInfo* c = target->work->collision;
        // A target without collision shapes leaves the marker where it was.
        if (c != nullptr && c->entryCount > 0) tw->position = CollisionEntryWorldCentre(target->work, c->entries);
    }
    Spin(task);
    ListOnRecord(task);
    DrawTargetMarker(task);
    RunChildTasks(task);
}

// Counts passes in workWordA, which DetachLinkedObject has set to 0, and frees the task at
// kMarkerFadePasses. A fading marker still spins but no longer lists itself as a target.
void MarkerFadeExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr || ++tw->workWordA >= static_cast<uint32_t>(kMarkerFadePasses)) {
        FreeTask(task);
        return;
    }
    Spin(task);
    if (Q702Work* w = WorkOf(GetTargetMarkerBlock(task))) {
        const float t = (kMarkerFadePasses - static_cast<float>(tw->workWordA)) / kMarkerFadePasses;
        // The fade runs the other way: toward blue.
        ColourRings(w, 1.0f - t, 16);
    }
    DrawReticle(task);
}

void DrawTargetMarker(Task* task) {
    MarkerRecord* b = GetTargetMarkerBlock(task);
    if (b == nullptr) return;
    if (Q702Work* w = WorkOf(b)) {
        // The lock is full at 60: counterA 45 leaves 15 and t 0.25, and anything above 60 is held
        // at t 0.
        const float left = kLockFull - w->counterA;
        const float t = (left > 0.0f ? left : 0.0f) / kLockFull;
        ColourRings(w, t, 24);
    }
    DrawReticle(task);
}

// Returns early without a record, and the record pointer is nulled at the end, so a second run
// does nothing.
void ReleaseTargetMarker(Task* task) {
    MarkerRecord* b = GetTargetMarkerBlock(task);
    if (b == nullptr) return;
    // Resets the shooter's tracking only if it is still on this marker, not on another one.
    if (Q702Work* w = WorkOf(b); w != nullptr && w->trackTarget == task) {
        w->trackTarget = nullptr;
        w->trackFrames = 0;
    }
    if (Task* shot = b->shot; shot != nullptr && IsTaskLive(shot) && shot->work != nullptr) {
        if (task->work != nullptr && (task->work->flags & kMarkerDropped) != 0) {
            LaunchObjectWithVelocity(shot, nullptr);
        } else {
            shot->work->workPtrB = nullptr; // the whole link word
        }
    }
    // The link lives in the target's block, which goes with the target.
    if (b->target != nullptr && IsTaskLive(b->target) && GetLinkedMarker(b->target) == task) ClearLink(b->target);
    FreeMemory(b);
    SetSmallWorkRecord(task, nullptr);
}

void LockNumberExec(Task* task) { DrawLockNumber(task); }

void DrawLockNumber(Task* task) {
    if (LogicPassesLeft != 0 || task->work == nullptr || task->work->workPtrA == nullptr) return;
    const Vec3* at = static_cast<const Vec3*>(task->work->workPtrA);
    const uint32_t number = task->work->objectWord;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at->x, at->y, at->z);
    if (const TaskWork* cam = CameraView) {
        // Takes on the camera's turn so the sprites face the view; the shift that follows is
        // therefore along the view's axes.
        kvRotateY(nullptr, cam->rotation.y);
        if (cam->rotation.x != -32768) kvRotateX(nullptr, cam->rotation.x);
    }
    // During a scene's character sequence the number sits 5 lower.
    kvTranslate(nullptr, 0.0f, SceneSequenceSet != -1 ? -5.0f : 0.0f, -10.0f);
    Sprite s = {{0, 0, 0}, 1.0f, 1.0f, 0, DigitTexlist, DigitFrames};
    Vec3 offset{};
    LateDrawWorldSpriteAuto(&s, SpriteInModel{offset}, kLockLabelFrame, kLockNumberAttributes);
    // Digits follow the label in steps of 8: 7 puts one at 8, 23 puts 2 at 8 and 3 at 16. Only the
    // last two digits are shown, so 105 reads 05.
    if (number >= 10) {
        offset.x += 8.0f;
        LateDrawWorldSpriteAuto(&s, SpriteInModel{offset}, static_cast<int32_t>(number / 10 % 10), kLockNumberAttributes);
    }
    offset.x += 8.0f;
    LateDrawWorldSpriteAuto(&s, SpriteInModel{offset}, static_cast<int32_t>(number % 10), kLockNumberAttributes);
    kvPopMatrix1();
}

// The target has no link to the marker until the marker's first pass, so GetLinkedMarker does not
// return it yet. Gives null, with nothing left behind, if the task or its record cannot be had.
Task* CreateTargetMarker(Task* target, uint8_t lockNumber, Q702Work* work) {
    Task* t = CreateTask(kTaskWork | kTaskSmallWork, 5, Q702TargetMarkerExec);
    if (t == nullptr) return nullptr;
    auto* b = static_cast<MarkerRecord*>(AllocMemoryZero(1, sizeof(MarkerRecord)));
    if (b == nullptr || t->smallWork == nullptr) {
        FreeMemory(b);
        DestroyTask(t);
        return nullptr;
    }
    b->target = target;
    b->comboIndex = lockNumber;
    b->work = work;
    SetSmallWorkRecord(t, b);
    // Set here already, so a marker that ends before its first pass still frees its record.
    t->destructor = ReleaseTargetMarker;
    return t;
}
