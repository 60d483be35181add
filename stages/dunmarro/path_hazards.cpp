/*
 * Runs two hazards that follow a list of path points, one point a frame: a head that rolls to the
 * end and rests, and a snake made of segments released one after another. A Create function hands
 * a record to a spawner task under the stage manager; the spawner waits for a player, makes the
 * moving parts as its children and runs them itself. Parts read path, scale and end index from
 * their parent's work each frame. Records are shared and writable, and their points must be bound
 * before a spawner is created.
 */
#include "stages/dunmarro/path_hazards.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/object_descriptors.h"
#include "objects/object_movement.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/player_slots.h"
#include "stages/dunmarro/course_objects.h"
#include "stages/dunmarro/dunmarro.h"

namespace {

constexpr uint32_t kPartFlags = 0x08000001;
constexpr int32_t kHeadSound = 735, kSnakeCloudSound = 731;
constexpr float kRumbleRadius = 500.0f;
// Radians to angle units, 65536 to a full turn: a quarter turn, 1.5708, becomes about 16384.
constexpr float kTurn = 65536.0f / 6.2831855f;
constexpr float kHeadSoundRadius = 2000.0f, kCloudSoundRadius = 1000.0f;

// A centre and six points around it at radius 250, 60 degrees apart (216.5 is 250 x sin 60). The
// small set below is the same shape at a quarter of the size.
const Vec3 kLargeCloudPoints[7] = {{0, 20, 0},          {250, 20, 0},      {125, 20, 216.5f}, {-125, 20, 216.5f},
                                   {-250, 20, 0},       {-125, 20, -216.5f}, {125, 20, -216.5f}};
const Vec3 kSmallCloudPoints[7] = {{0, 5, 0},          {62.5f, 5, 0},       {31.25f, 5, 54.125f}, {-31.25f, 5, 54.125f},
                                   {-62.5f, 5, 0},     {-31.25f, 5, -54.125f}, {31.25f, 5, -54.125f}};

// The spawners have no display function; what is seen comes from their parts. Their destroy
// functions give the record's instance back.
const ObjectDescriptor kHeadSpawnerDescriptor = {sizeof(RollingHeadSpawnerWork), 0, RollingHeadSpawnerInit,
                                                 RollingHeadSpawnerExec, nullptr, RollingHeadSpawnerDestroy};
const ObjectDescriptor kHeadDescriptor = {sizeof(PathPartWork), 6, RollingHeadInit, RollingHeadExec, DrawRollingHead,
                                          ReleasePathPartCollision};
const ObjectDescriptor kSnakeSpawnerDescriptor = {sizeof(SandSnakeWork), 0, SandSnakeInit, SandSnakeExec, nullptr,
                                                  SandSnakeDestroy};
const ObjectDescriptor kSegmentDescriptor = {sizeof(PathPartWork), 6, SnakeSegmentInit, SnakeSegmentExec,
                                             DrawSnakeSegment, ReleasePathPartCollision};

// The cast is unchecked: W must be the work type whose size the task's descriptor was given.
template <typename W> W* WorkOf(Task* task) { return static_cast<W*>(GetDescriptorWork(task)); }

PlayerCarryRecord* Carry(Task* task) { return task->extWork != nullptr ? &task->extWork->Carry(0) : nullptr; }

// The part moves to the point; a rider is lifted with it, never pulled down.
void MoveTo(Task* task, const Vec3& p) {
    TaskWork* tw = task->work;
    // Taken from the old position, so it must be worked out before the last line moves the part.
    // When the part goes from y 50 to y 42, riders get a y step of 0 while the part still drops by
    // 8.
    Vec3 d{p.x - tw->position.x, p.y - tw->position.y, p.z - tw->position.z};
    if (d.y < 0.0f) d.y = 0.0f;
    if (task->extWork != nullptr) {
        for (PlayerCarryRecord& r : task->extWork->Carries()) r.displacement = d;
    }
    tw->position = p;
}

// Picks the two points that give the direction of travel at an index. Inside the path these are
// its neighbours, which smooths the corners: of 5 points, index 2 uses 1 and 3. The ends have one
// neighbour, so index 0 uses 0 and 1, and index 4 uses 3 and 4.
void DirectionPoints(const Vec3* points, uint32_t count, int32_t index, Vec3* a, Vec3* b) {
    if (index <= 0) {
        *a = points[0];
        *b = points[count > 1 ? 1 : 0];
        return;
    }
    *a = points[index - 1];
    *b = static_cast<uint32_t>(index) + 1 < count ? points[index + 1] : points[index];
}

// x comes before z, so yaw 0 faces along +z and a path along +x gives about 16384.
int32_t YawOf(const Vec3& a, const Vec3& b) { return static_cast<int32_t>(std::atan2(b.x - a.x, b.z - a.z) * kTurn); }

// Tells every carry record how far the part turns about one axis this frame. Callers pass new
// minus old, so they must call this before they overwrite the task's rotation.
void SetRotationChange(Task* task, int axis, int32_t change) {
    if (task->extWork == nullptr) return;
    for (PlayerCarryRecord& r : task->extWork->Carries()) r.rotationStep[axis] = change;
}

bool PlayerWithin(const Vec3* point, float radius) { return FindPlayerInSphere(point, radius) != 0; }

// Twice the model's radius, unscaled; callers multiply by the spawner's scale. Without a template
// or a model it is 0.
float NearRadiusOf(const ObjectNode* templ) {
    const auto* m = templ != nullptr ? static_cast<const Model*>(templ->model) : nullptr;
    return 2.0f * (m != nullptr ? m->radius : 0.0f);
}

void DrawPathPart(Task* task, float scale) {
    const auto* w = WorkOf<PathPartWork>(task);
    // Drawing waits for the last logic pass, so a frame that runs several passes draws the part
    // once.
    if (w == nullptr || w->templ == nullptr || LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Only yaw and pitch are applied, as both placing functions keep the z rotation at 0. Yaw goes
    // first so that the pitch turns about the part's own side axis.
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    kvScale(nullptr, scale, scale, scale);
    SetStageObjectTexlist();
    DrawObjectCulled(w->templ, scale);
    kvPopMatrix1();
}

// The flag must match the kind of parent, since it decides which work type the parent's memory is
// read as. Without a parent or its work the part is drawn at full size.
float SpawnerScaleOf(Task* part, bool head) {
    Task* spawner = part->parent;
    if (spawner == nullptr) return 1.0f;
    if (head) {
        const auto* s = WorkOf<RollingHeadSpawnerWork>(spawner);
        return s != nullptr ? s->scale : 1.0f;
    }
    const auto* s = WorkOf<SandSnakeWork>(spawner);
    return s != nullptr ? s->scale : 1.0f;
}

// A spawner takes one of its record's instances (given back by its
// destructor); beyond them, or without a path, it frees itself.
bool TakeInstance(Task* task, uint8_t& instancesLeft, const Vec3* points, uint32_t count) {
    // The count drops even when the spawner is turned away, because the destructor adds one back
    // in either case. With 1 left, the first spawner takes it to 0; a second wraps it to 255,
    // fails the test, and its destructor brings it back to 0.
    const bool spare = instancesLeft-- > 0;
    if (spare && points != nullptr && count >= 2) return true;
    FreeTask(task);
    return false;
}

// A moving part's land node from its template; null (and the part freed)
// when the pool is spent.
ObjectNode* NewPartNode(Task* task, PathPartWork* w, ObjectNode* templ) {
    w->templ = templ;
    w->node = AllocObjectNodeFromTemplate(templ);
    // The task is already freed here, so a caller that gets null must return without touching it
    // again.
    if (w->node == nullptr) FreeTask(task);
    else w->nearRadius = NearRadiusOf(templ);
    return w->node;
}

void CreateHeadSpawner(RollingHeadRecord* r) {
    CreateDunmarroManagerChild(&kHeadSpawnerDescriptor, r);
}
void CreateSnakeSpawner(SandSnakeRecord* r) { CreateDunmarroManagerChild(&kSnakeSpawnerDescriptor, r); }

} // namespace

static const SandCloudRecord SnakeCloudLarge = {kLargeCloudPoints, 7, 10.0f};
// Used by the fourth snake, which runs at scale 0.25.
static const SandCloudRecord SnakeCloudSmall = {kSmallCloudPoints, 7, 2.5f};

// One instance each, with no path until the points are bound. The angles are a starting pitch of
// 14563 (about 80 degrees), a resting pitch of 0 and a step of 910, about 5 degrees a frame or 72
// frames a turn.
RollingHeadRecord RollingHeadRecords[3] = {
    {1, 0, 0, 14563, 0, 910, nullptr, 0, 1.0f},
    {1, 0, 0, 14563, 0, 910, nullptr, 0, 1.0f},
    {1, 0, 0, 14563, 0, 910, nullptr, 0, 1.0f},
};

namespace {
// Start frame, stop frame and path index, then the done flag and the cloud. The head moves a point
// a frame from index 0, so at frame 23 it is at point 23 and the cloud at point 53 starts 30
// frames ahead of it. In the three large sets each cloud lasts 132 frames.
SandSnakeTrigger kTriggersA[2] = {{23, 155, 53, 0, &SnakeCloudLarge}, {101, 233, 131, 0, &SnakeCloudLarge}};
SandSnakeTrigger kTriggersB[2] = {{24, 156, 54, 0, &SnakeCloudLarge}, {118, 250, 148, 0, &SnakeCloudLarge}};
SandSnakeTrigger kTriggersC[2] = {{21, 153, 51, 0, &SnakeCloudLarge}, {107, 239, 137, 0, &SnakeCloudLarge}};
// The small, short snake has tighter timing: each cloud starts 19 frames before the head arrives
// and lasts 44.
SandSnakeTrigger kTriggersD[4] = {{7, 51, 26, 0, &SnakeCloudSmall},
                                  {42, 86, 61, 0, &SnakeCloudSmall},
                                  {69, 113, 88, 0, &SnakeCloudSmall},
                                  {127, 171, 146, 0, &SnakeCloudSmall}};
} // namespace

// Five segments each, and the last number must equal the length of the trigger array beside it. A
// bound path needs more points than its highest trigger index, for example over 131 for the first
// snake.
SandSnakeRecord SandSnakeRecords[4] = {
    {1, 5, 0, 0, nullptr, 0, 1.0f, {18, 18, 18}, kTriggersA, 2},
    {1, 5, 0, 0, nullptr, 0, 1.0f, {18, 18, 18}, kTriggersB, 2},
    {1, 5, 0, 0, nullptr, 0, 1.0f, {18, 18, 18}, kTriggersC, 2},
    {1, 5, 0, 0, nullptr, 0, 0.25f, {5, 5, 5}, kTriggersD, 4},
};

// With one instance per record, a second call while the first spawner lives makes a task that
// frees itself.
void CreateRollingHeadA() { CreateHeadSpawner(&RollingHeadRecords[0]); }
void CreateRollingHeadB() { CreateHeadSpawner(&RollingHeadRecords[1]); }
void CreateRollingHeadC() { CreateHeadSpawner(&RollingHeadRecords[2]); }
void CreateSandSnakeA() { CreateSnakeSpawner(&SandSnakeRecords[0]); }
void CreateSandSnakeB() { CreateSnakeSpawner(&SandSnakeRecords[1]); }
void CreateSandSnakeC() { CreateSnakeSpawner(&SandSnakeRecords[2]); }
void CreateSandSnakeD() { CreateSnakeSpawner(&SandSnakeRecords[3]); }

// ---- placing a part ----

void PlaceRollingHead(Task* task, const Vec3* points, uint32_t count, int32_t index) {
    TaskWork* tw = task->work;
    MoveTo(task, points[index]);
    Vec3 a, b;
    DirectionPoints(points, count, index, &a, &b);
    const int32_t yaw = YawOf(a, b);
    // The pitch is left alone, because the roll belongs to RollingHeadExec, which sets it after
    // this call.
    SetRotationChange(task, 1, yaw - tw->rotation.y);
    SetRotationChange(task, 2, -tw->rotation.z);
    tw->rotation.y = yaw;
    tw->rotation.z = 0;
}

void OrientAlongPath(int32_t index, int32_t rotation[3], const Vec3* points, uint32_t count, int32_t change[3]) {
    Vec3 a, b;
    DirectionPoints(points, count, index, &a, &b);
    const float dx = b.x - a.x, dz = b.z - a.z;
    // Measured against the flat distance and negated, so a climbing path gives a negative pitch: a
    // rise of 100 over 100 flat gives about -8192, an eighth of a turn.
    const int32_t pitch = -static_cast<int32_t>(std::atan2(b.y - a.y, std::sqrt(dx * dx + dz * dz)) * kTurn);
    const int32_t yaw = YawOf(a, b);
    // The changes are taken while rotation still holds the old angles; after the writes below they
    // would all be 0.
    change[0] = pitch - rotation[0];
    change[1] = yaw - rotation[1];
    change[2] = -rotation[2];
    rotation[0] = pitch;
    rotation[1] = yaw;
    rotation[2] = 0;
}

void PlaceSnakeSegment(Task* task, const Vec3* points, uint32_t count, int32_t index) {
    TaskWork* tw = task->work;
    MoveTo(task, points[index]);
    // OrientAlongPath works on plain arrays, so the angles are copied out, updated there and
    // stored back at the end.
    int32_t rotation[3] = {tw->rotation.x, tw->rotation.y, tw->rotation.z};
    int32_t change[3];
    OrientAlongPath(index, rotation, points, count, change);
    for (int axis = 0; axis < 3; ++axis) SetRotationChange(task, axis, change[axis]);
    tw->rotation = {rotation[0], rotation[1], rotation[2]};
}

// ---- rolling heads ----

void RollingHeadSpawnerInit(Task* task, void* record) {
    auto* r = static_cast<RollingHeadRecord*>(record);
    auto* w = WorkOf<RollingHeadSpawnerWork>(task);
    if (w == nullptr || r == nullptr) return;
    // Stored before the instance is taken, because the destructor finds the count to restore
    // through it, even when the next line frees the task.
    w->record = r;
    if (!TakeInstance(task, r->instancesLeft, r->points, r->pointCount)) return;
    w->mode = kSpawnerWaiting;
    w->startIndex = r->startIndex;
    // The last index a head may reach: 100 points with an end margin of 3 give 96.
    w->lastIndex = static_cast<int16_t>(r->pointCount - r->endMargin - 1);
    w->pitchA = r->pitchA;
    w->pitchB = r->pitchB;
    w->step = r->pitchStep;
    w->points = r->points;
    w->pointCount = r->pointCount;
    w->scale = r->scale;
    // Points into the record's own array, so the path must outlive the spawner. Players are
    // watched around this end point, not around the start.
    w->lastPoint = &r->points[w->lastIndex];
}

void RollingHeadSpawnerDestroy(Task* task) {
    auto* w = WorkOf<RollingHeadSpawnerWork>(task);
    if (w != nullptr && w->record != nullptr) ++w->record->instancesLeft;
}

void RollingHeadSpawnerExec(Task* task) {
    auto* w = WorkOf<RollingHeadSpawnerWork>(task);
    if (w == nullptr || w->lastPoint == nullptr) return;
    switch (w->mode) {
    case kSpawnerWaiting:
    case kSpawnerAway:
        if (PlayerWithin(w->lastPoint, kHeadWakeRadius)) {
            // A first approach, or one after the head has vanished, starts a roll. After the
            // player has gone away the head comes back already at rest at the end, even if it was
            // still rolling when it was removed.
            uint8_t resting = w->mode == kSpawnerAway ? kHeadResting : kHeadRolling;
            // The byte is a local, so the child's init has to copy it during this call.
            CreateChildTaskFromDescriptor(task, &kHeadDescriptor, &resting);
            w->mode = kSpawnerActive;
        }
        break;
    case kSpawnerActive:
        if (!PlayerWithin(w->lastPoint, kHeadLeaveRadius)) {
            // The break below skips the child run, as there is nothing left to run once the player
            // is out of range.
            DestroyChildTasks(task);
            w->mode = kSpawnerAway;
            break;
        }
        RunChildTasks(task);
        // The head never frees itself once set up, but one that got no land node is gone; waiting
        // again makes the next frame try anew.
        if (task->firstChild == nullptr) w->mode = kSpawnerWaiting;
        break;
    default: break;
    }
}

void RollingHeadInit(Task* task, void* argument) {
    auto* w = WorkOf<PathPartWork>(task);
    const auto* s = task->parent != nullptr ? WorkOf<RollingHeadSpawnerWork>(task->parent) : nullptr;
    if (w == nullptr || s == nullptr) return;
    if (NewPartNode(task, w, DunmarroModels.rockyHead) == nullptr) return;
    w->mode = argument != nullptr ? *static_cast<const uint8_t*>(argument) : kHeadRolling;
    TaskWork* tw = task->work;
    if (w->mode == kHeadRolling) {
        w->index = s->startIndex;
        tw->rotation.x = s->pitchA;
    } else {
        w->index = s->lastIndex;
        tw->rotation.x = s->pitchB;
    }
    // Set first so that the placing call sees no distance to cover; otherwise the carry records
    // would get a jump from the old position to the path.
    tw->position = s->points[w->index];
    PlaceRollingHead(task, s->points, s->pointCount, w->index);
    // Placing the head also recorded the turn from its initial angles, which must not reach a
    // rider.
    ClearTransformRecord(Carry(task));
    // The node gets its place and scale before it is registered for collision.
    CopyTransformWithScale(w->node, tw, s->scale);
    RegisterCollisionByRange(task, w->node, kPartFlags, s->scale);
}

void RollingHeadExec(Task* task) {
    auto* w = WorkOf<PathPartWork>(task);
    const auto* s = task->parent != nullptr ? WorkOf<RollingHeadSpawnerWork>(task->parent) : nullptr;
    if (w == nullptr || s == nullptr || w->node == nullptr) return;
    TaskWork* tw = task->work;
    // Drawing and the node's transform come before the move, so both show the pose left by the
    // previous frame.
    DrawRollingHead(task);
    CopyTransformWithScale(w->node, tw, s->scale);
    UpdatePlayerNearFlag(tw, s->scale * w->nearRadius);
    if (w->mode == kHeadResting) {
        // Clears the last step of the roll, which would otherwise go on carrying riders after the
        // head has stopped.
        ClearTransformRecord(Carry(task));
        return;
    }
    const int32_t p = tw->rotation.x & 0xFFFF;
    int32_t next = p + s->step;
    if (w->index >= s->lastIndex) {
        // At the end of the path the head turns on the spot until it reaches pitchB. If p is
        // already past that, the target lies a turn further on: with pitchB 0 and p 65000, the
        // target is 65536, next is 65910, so it is cut to 65536 and the head rests.
        const int32_t target = s->pitchB + (p > s->pitchB ? 65536 : 0);
        if (next >= target) {
            next = target;
            w->mode = kHeadResting;
        }
    } else {
        ++w->index;
    }
    PlaySoundWithinRadius(kHeadSound, task, 1, 100, 120, kHeadSoundRadius, tw);
    RumbleNearCamera(&tw->position, kRumbleRadius);
    PlaceRollingHead(task, s->points, s->pointCount, w->index);
    // Uses the masked p, so the change is the true step for this frame, 910 or less on the final
    // one, and not a whole turn.
    SetRotationChange(task, 0, next - p);
    tw->rotation.x = next;
}

void DrawRollingHead(Task* task) { DrawPathPart(task, SpawnerScaleOf(task, true)); }

// ---- sand snakes ----

void SandSnakeInit(Task* task, void* record) {
    auto* r = static_cast<SandSnakeRecord*>(record);
    auto* w = WorkOf<SandSnakeWork>(task);
    if (w == nullptr || r == nullptr) return;
    w->record = r;
    if (!TakeInstance(task, r->instancesLeft, r->points, r->pointCount)) return;
    w->mode = kSpawnerWaiting;
    w->segmentCount = static_cast<int8_t>(r->segmentCount);
    w->startIndex = r->startIndex;
    w->lastIndex = static_cast<int16_t>(r->pointCount - r->endMargin - 1);
    w->points = r->points;
    w->pointCount = r->pointCount;
    w->scale = r->scale;
    w->delays = r->delays;
    // With 201 points, no margin and a start of 0 this is point 100. Both the wake and the leave
    // distance are measured from it.
    w->middle = &r->points[(r->pointCount - r->endMargin - 1 - r->startIndex) / 2];
    // Not a copy: the done flags are written in the record's own triggers, and clouds hold
    // pointers to them.
    w->triggers = r->triggers;
    w->triggerCount = static_cast<int8_t>(r->triggerCount);
}

void SandSnakeDestroy(Task* task) {
    auto* w = WorkOf<SandSnakeWork>(task);
    if (w != nullptr && w->record != nullptr) ++w->record->instancesLeft;
}

void RunSandSnakeTriggers(Task* task) {
    auto* w = WorkOf<SandSnakeWork>(task);
    if (w == nullptr) return;
    for (int i = 0; i < w->triggerCount; ++i) {
        SandSnakeTrigger& t = w->triggers[i];
        // Frames are matched exactly, so the counter must go up by one at a time; a skipped value
        // would lose a start or a stop.
        if (w->frame == t.stopFrame) {
            t.done = 1;
        } else if (w->frame == t.startFrame) {
            // Cleared before the cloud gets the flag's address, since an earlier run leaves it at
            // 1.
            t.done = 0;
            // Static because the arguments carry only its address.
            static const int32_t kNoTurn[3] = {0, 0, 0};
            const SandCloudArgs args = {&w->points[t.pathIndex], kNoTurn, t.cloud, &t.done};
            if (Task* ring = CreateSandCloud(task, &args)) {
                PlaySoundWithinRadius(kSnakeCloudSound, ring, 1, 80, 120, kCloudSoundRadius, ring->work);
            }
        }
    }
}

void SandSnakeExec(Task* task) {
    auto* w = WorkOf<SandSnakeWork>(task);
    if (w == nullptr || w->middle == nullptr) return;
    if (w->mode == kSpawnerWaiting) {
        if (!PlayerWithin(w->middle, kSnakeWakeRadius)) return;
        w->spawned = 0;
        w->delay = 0;
        // The same call goes on to release the head, so the snake appears on the frame it wakes.
        w->mode = kSpawnerActive;
        w->frame = 0;
    } else if (!PlayerWithin(w->middle, kSnakeLeaveRadius)) {
        // Leaving drops the whole snake, and the next approach starts again from the head.
        DestroyChildTasks(task);
        w->mode = kSpawnerWaiting;
        return;
    }
    if (w->spawned <= w->segmentCount - 1) {
        // A delay of 18 puts segments 19 frames apart: 18 frames count down and the next one
        // releases. The fifth segment is then 76 points behind the head.
        if (w->delay > 0) {
            --w->delay;
        } else {
            ObjectNode* model;
            if (w->spawned == 0) {
                model = DunmarroModels.snakeHead;
                w->delay = static_cast<int8_t>(w->delays[0]);
            } else if (w->spawned < w->segmentCount - 1) {
                model = DunmarroModels.snakeBody;
                // Of five segments, the second and third wait delays[1] before the next, and the
                // fourth waits delays[2] before the tail. The tail sets no delay, as nothing
                // follows it.
                w->delay = static_cast<int8_t>(w->spawned + 1 < w->segmentCount - 1 ? w->delays[1] : w->delays[2]);
            } else {
                model = DunmarroModels.snakeTail;
            }
            CreateChildTaskFromDescriptor(task, &kSegmentDescriptor, &model);
            ++w->spawned;
        }
    } else if (task->firstChild == nullptr) {
        w->spawned = 0;
        w->delay = 0;
    }
    if (task->firstChild != nullptr) {
        // Triggers run before the counter goes up, so the frame that releases the head counts as
        // frame 0.
        RunSandSnakeTriggers(task);
        ++w->frame;
        RumbleNearCamera(w->middle, kRumbleRadius);
        RunChildTasks(task);
    } else {
        // Keeps the count in step with the next head, whose triggers must start from 0 again.
        w->frame = 0;
    }
}

void SnakeSegmentInit(Task* task, void* argument) {
    auto* w = WorkOf<PathPartWork>(task);
    const auto* s = task->parent != nullptr ? WorkOf<SandSnakeWork>(task->parent) : nullptr;
    if (w == nullptr || s == nullptr) return;
    // The argument points to the spawner's local model pointer, so it is read here, during
    // creation, and not kept.
    if (NewPartNode(task, w, argument != nullptr ? *static_cast<ObjectNode* const*>(argument) : nullptr) == nullptr) {
        return;
    }
    w->mode = 0;
    w->index = s->startIndex;
    // As with the head, the position is set before placing so that no carry step is recorded.
    task->work->position = s->points[w->index];
    PlaceSnakeSegment(task, s->points, s->pointCount, w->index);
    ClearTransformRecord(Carry(task));
    CopyTransformWithScale(w->node, task->work, s->scale);
    RegisterCollisionByRange(task, w->node, kPartFlags, s->scale);
}

void SnakeSegmentExec(Task* task) {
    auto* w = WorkOf<PathPartWork>(task);
    const auto* s = task->parent != nullptr ? WorkOf<SandSnakeWork>(task->parent) : nullptr;
    if (w == nullptr || s == nullptr || w->node == nullptr) return;
    DrawSnakeSegment(task);
    CopyTransformWithScale(w->node, task->work, s->scale);
    UpdatePlayerNearFlag(task->work, s->scale * w->nearRadius);
    // A segment frees itself one frame after reaching the last point, having been drawn there.
    // Once all have gone the spawner can start over.
    if (w->index >= s->lastIndex) {
        FreeTask(task);
        return;
    }
    ++w->index;
    PlaceSnakeSegment(task, s->points, s->pointCount, w->index);
}

void DrawSnakeSegment(Task* task) { DrawPathPart(task, SpawnerScaleOf(task, false)); }

void ReleasePathPartCollision(Task* task) {
    auto* w = WorkOf<PathPartWork>(task);
    if (w == nullptr) return;
    ReleaseObjCollision(task, w->node);
    // With the node null, both exec functions return early, so the part no longer moves or
    // registers anything.
    w->node = nullptr;
}
