/*
 * Carries tasks through a scene with small helper tasks. A setter has a record made, fills it with
 * a step or an offset and parks the mover in MoverSlots; EV_MoveObjExec then writes the moved
 * task's position once a pass, and its rotation too unless the mover keeps to a player. The
 * mover's mode holds both its kind and its phase (start, run or end). Before a step the exec
 * compares the work blocks saved at set-up with the tasks' present ones, so a mover whose task is
 * gone ends instead of writing to a stranger.
 */
#include "events/objects/effects/movers.h"

#include <cmath>

#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/objects/effects/effect_records.h"
#include "platform/kv/matrix_stack.h"
#include "player/land/land_math.h"
#include "player/player_slots.h"

// Null marks a free slot. NewMover fills slots; the end state, the destructor and the clearing
// functions empty them.
Task* MoverSlots[kMoverSlotCount] = {};

namespace {

constexpr int32_t kMoverTaskList = 5;
// A full turn is 65536 units, so 90 degrees are 16384.
constexpr double kAnglesPerDegree = 65536.0 / 360.0;
constexpr double kAnglesPerRadian = 65536.0 / (2.0 * 3.14159265358979323846);

// A null task, or one without a work block, gives null, so loops over MoverSlots can pass empty
// slots straight in.
EventMoverRecord* RecordOf(Task* mover) {
    return mover != nullptr && mover->work != nullptr ? static_cast<EventMoverRecord*>(mover->work->workPtrB)
                                                       : nullptr;
}

// Kind 4 runs through 10, 11 and 12, and KindOf brings each back to 4: 12 / 3, 13 / 3 and 14 / 3
// in whole numbers. Kind 7 ends at 21, which still fits the int8_t mode.
int32_t StartState(int32_t kind) { return 3 * kind - 2; }
int32_t RunState(int32_t kind) { return 3 * kind - 1; }
bool IsEndState(int32_t mode) { return mode % 3 == 0; }
int32_t KindOf(int32_t mode) { return (mode + 2) / 3; }

// A divisor of no frames would throw the moved task off to infinity: one
// frame is the least a move takes.
using effects::AtLeastOne;

// The task still holds the work block it had at set-up (it was neither
// destroyed nor replaced by a new task in its pool entry).
bool StillThere(Task* t, const TaskWork* work) {
    // Liveness is asked before t->work is read. A null saved block, as ForgetMoverWork leaves it,
    // counts as gone.
    return t != nullptr && work != nullptr && IsTaskLive(t) && t->work == work;
}

void CopyRotation(int32_t out[3], const TaskWork* tw) {
    out[0] = tw->rotation.x;
    out[1] = tw->rotation.y;
    out[2] = tw->rotation.z;
}

void SetRotation(TaskWork* tw, const int32_t r[3]) { tw->rotation = {r[0], r[1], r[2]}; }

// A new mover in the lowest free slot, its record zeroed; null when all
// ten are busy or nothing could be made.
EventMoverRecord* NewMover(Task* moved, int32_t kind, int32_t frames) {
    if (moved == nullptr || moved->work == nullptr) return nullptr;
    int slot = 0;
    while (slot < kMoverSlotCount && MoverSlots[slot] != nullptr) ++slot;
    if (slot == kMoverSlotCount) return nullptr;
    Task* mover = CreateTask(kTaskWork, kMoverTaskList, EV_MoveObjSetup);
    if (mover == nullptr) return nullptr;
    auto* r = static_cast<EventMoverRecord*>(AllocMemoryZero(1, sizeof(EventMoverRecord)));
    if (r == nullptr) {
        FreeTask(mover);
        return nullptr;
    }
    // The slot is claimed only once both the task and the record exist, so a failure above leaves
    // the table as it was.
    MoverSlots[slot] = mover;
    mover->work->workPtrB = r;
    mover->work->mode = static_cast<int8_t>(StartState(kind));
    r->moved = moved;
    r->movedWork = moved->work;
    r->frames = frames;
    r->counter = 0;
    r->slot = slot;
    return r;
}

// Reads the mover back through its slot, so it holds only while that slot is still filled, as it
// is right after NewMover.
TaskWork* MoverWork(const EventMoverRecord* r) { return MoverSlots[r->slot]->work; }

// A record's slot is cleared by the one that ends it.
void ClearSlotOf(Task* mover) {
    for (Task*& slot : MoverSlots) {
        if (slot == mover) slot = nullptr;
    }
}

// The mover's destructor frees its record; a skipped scene deletes the
// mover without its end state, so the slot is let go here too.
void MoverDestructor(Task* mover) {
    ClearSlotOf(mover);
    if (EventMoverRecord* r = RecordOf(mover)) {
        FreeMemory(r);
        // With the pointer nulled, RecordOf can no longer hand out the freed record.
        mover->work->workPtrB = nullptr;
    }
}

// The player's first body point, turned with the player, at his display
// height.
Vec3 OnPlayerPosition(const EventMoverRecord* r) {
    Task* player = GetPlayerTask(r->playerSlot);
    const PlayerWork* pw = GetPlayerWork(r->playerSlot);
    const TaskWork* tw = player->work;
    const Vec3 p = pw != nullptr ? pw->pointPositions[0] : Vec3{0.0f, 0.0f, 0.0f};
    const float h = pw != nullptr ? pw->physics[PhysParam::DisplayHeightOffset] : 0.0f;
    // The body point's x goes in negated, y and z as they are. The turn about y is 0x8000 less the
    // player's yaw, so a player at yaw 0x8000 needs none.
    const Vec3 local = {r->offset.x - p.x, p.y + r->offset.y, p.z + r->offset.z};
    Matrix m;
    kvLoadIdentity(&m);
    if (tw->rotation.z) kvRotateZ(&m, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(&m, tw->rotation.x);
    if (0x8000 - tw->rotation.y) kvRotateY(&m, 0x8000 - tw->rotation.y);
    const Vec3 v = land::TransformVector(m, local);
    return {tw->position.x + v.x, tw->position.y + h + v.y, tw->position.z + v.z};
}

// The mover goes to `at` and turns by its step; the moved task takes both.
void CarryTurning(TaskWork* mw, TaskWork* moved, Vec3 at, const int32_t step[3]) {
    mw->position = at;
    // The sum builds up in the mover, not in the moved task: a rotation written to the moved task
    // by others is lost at the next step.
    mw->rotation.x += step[0];
    mw->rotation.y += step[1];
    mw->rotation.z += step[2];
    moved->position = mw->position;
    moved->rotation = mw->rotation;
}

// Takes one step and counts it. The follow kinds read the target without a check, relying on
// EV_MoveObjExec having tested it just before.
void RunStep(Task* mover, EventMoverRecord* r) {
    TaskWork* mw = mover->work;
    TaskWork* moved = r->moved->work;
    const TaskWork* target = r->target != nullptr ? r->target->work : nullptr;
    switch (KindOf(mw->mode)) {
    case MoverKind::Line:
        mw->position = land::Add(mw->position, r->step);
        moved->position = mw->position;
        // The rotation saved at set-up is written back on every step, which holds the task's
        // facing still while it is carried.
        SetRotation(moved, r->rotationA);
        break;
    case MoverKind::LineTurn:
        CarryTurning(mw, moved, land::Add(mw->position, r->step), r->rotationStep);
        break;
    case MoverKind::Follow:
        // The offset lies along the world's axes: a turning target does not swing its follower
        // around.
        mw->position = land::Add(target->position, r->offset);
        moved->position = mw->position;
        SetRotation(moved, r->rotationA);
        break;
    case MoverKind::FollowTurnBy:
        CarryTurning(mw, moved, land::Add(target->position, r->offset), r->rotationStep);
        break;
    case MoverKind::FollowTurnWith:
        mw->position = land::Add(target->position, r->offset);
        // Rebuilt from the target's rotation each time instead of added up, so the angle between
        // the two stays fixed.
        mw->rotation = {target->rotation.x + r->rotationStep[0], target->rotation.y + r->rotationStep[1],
                        target->rotation.z + r->rotationStep[2]};
        moved->position = mw->position;
        moved->rotation = mw->rotation;
        break;
    case MoverKind::OnPlayer:
        // Without a player the mover has nothing to keep to.
        if (GetPlayerTask(r->playerSlot) == nullptr || GetPlayerTask(r->playerSlot)->work == nullptr) {
            // Only the end state is set here; the next pass frees the mover.
            mw->mode = static_cast<int8_t>(3 * MoverKind::OnPlayer);
            return;
        }
        mw->position = OnPlayerPosition(r);
        moved->position = mw->position;
        break;
    default:
        break;
    }
    // Endless is -1, and the count below would reach it at once (1 >= -1), so this kind has to
    // leave before it.
    if (KindOf(mw->mode) == MoverKind::Follow && r->frames == kMoverEndless) return;
    // With 30 frames, the 30th step brings the counter to 30 and sets the end state; the mover
    // itself goes on the following pass.
    if (++r->counter >= r->frames) mw->mode = static_cast<int8_t>(3 * KindOf(mw->mode));
}

// Just the run states are listed, since the start pass does not touch the target.
bool FollowsTarget(int32_t mode) {
    return mode == RunState(MoverKind::Follow) || mode == RunState(MoverKind::FollowTurnBy) ||
           mode == RunState(MoverKind::FollowTurnWith);
}

// The mover's own placement and the target it keeps to.
EventMoverRecord* NewFollower(Task* task, int32_t kind, float dx, float dy, float dz, int32_t frames,
                              Task* target) {
    // The target is checked first so that a refusal takes no slot.
    if (target == nullptr || target->work == nullptr) return nullptr;
    EventMoverRecord* r = NewMover(task, kind, frames);
    if (r == nullptr) return nullptr;
    TaskWork* mw = MoverWork(r);
    mw->position = task->work->position;
    mw->rotation = task->work->rotation;
    r->offset = {dx, dy, dz};
    r->target = target;
    r->targetWork = target->work;
    CopyRotation(r->rotationA, task->work);
    return r;
}

int32_t TruncAngle(double a) { return static_cast<int32_t>(a); }

// A straight-line mover from `from` to `to`, the step worked out in double
// precision; the moved task keeps its rotation of now.
EventMoverRecord* NewLine(Task* task, int32_t kind, Vec3 from, Vec3 to, int32_t frames) {
    // Clamped before the division below and stored in the record, which is why the turning setters
    // read r->frames back instead of their own argument.
    frames = AtLeastOne(frames);
    EventMoverRecord* r = NewMover(task, kind, frames);
    if (r == nullptr) return nullptr;
    MoverWork(r)->position = from;
    r->start = from;
    r->end = to;
    const double n = frames;
    // From 0 to 90 in 30 frames the step is 3: the first step puts the task at 3, not at 0, and
    // the 30th at 90. The steps are summed in float and not snapped to `end`.
    r->step = {static_cast<float>((static_cast<double>(to.x) - from.x) / n),
               static_cast<float>((static_cast<double>(to.y) - from.y) / n),
               static_cast<float>((static_cast<double>(to.z) - from.z) / n)};
    CopyRotation(r->rotationA, task->work);
    return r;
}

} // namespace

// Checks that the tasks still exist, then handles the end state, then the start state, and only
// then steps. This order keeps RunStep away from tasks that are gone.
void EV_MoveObjExec(Task* mover) {
    TaskWork* mw = mover->work;
    EventMoverRecord* r = RecordOf(mover);
    if (r == nullptr || !StillThere(r->moved, r->movedWork)) {
        // Any multiple of 3 is an end state whatever the mover's kind, so 3 serves for all of
        // them.
        mw->mode = 3;
    } else if (FollowsTarget(mw->mode) && !StillThere(r->target, r->targetWork)) {
        mw->mode = 3;
    }
    if (IsEndState(mw->mode)) {
        ClearSlotOf(mover);
        FreeTask(mover);
        return;
    }
    if (mw->mode == StartState(KindOf(mw->mode))) {
        // The start pass moves nothing; it only switches to running.
        mw->mode = static_cast<int8_t>(RunState(KindOf(mw->mode)));
        return;
    }
    RunStep(mover, r);
}

// Its first pass only installs the exec, which takes the start state on the
// second: the first step lands on the third pass.
void EV_MoveObjSetup(Task* mover) {
    mover->exec = EV_MoveObjExec;
    mover->display = NullFunction;
    mover->destructor = MoverDestructor;
}

void EV_SetMoveObj(Task* task, float x0, float y0, float z0, float x1, float y1, float z1, int32_t frames) {
    NewLine(task, MoverKind::Line, {x0, y0, z0}, {x1, y1, z1}, frames);
}

void EV_SetMoveObjRot(Task* task, float x0, float y0, float z0, float x1, float y1, float z1, int32_t rx0,
                      int32_t ry0, int32_t rz0, int32_t rx1, int32_t ry1, int32_t rz1, int32_t frames) {
    EventMoverRecord* r = NewLine(task, MoverKind::LineTurn, {x0, y0, z0}, {x1, y1, z1}, frames);
    if (r == nullptr) return;
    // The division below drops fractions: from 0 to 16384 over 30 frames the step is 546.
    const float n = static_cast<float>(r->frames);
    const int32_t from[3] = {rx0, ry0, rz0}, to[3] = {rx1, ry1, rz1};
    for (int i = 0; i < 3; ++i) {
        r->rotationA[i] = from[i];
        r->rotationB[i] = to[i];
        // The plain difference: a turn may go the long way round.
        r->rotationStep[i] = static_cast<int32_t>(static_cast<float>(to[i] - from[i]) / n);
    }
    // The mover starts from the given rotation, not the task's own; the task takes it with the
    // first step already added.
    MoverWork(r)->rotation = {rx0, ry0, rz0};
}

void EV_SetMoveObjRotDeg(Task* task, float x0, float y0, float z0, float x1, float y1, float z1, float rx0,
                         float ry0, float rz0, float rx1, float ry1, float rz1, int32_t frames) {
    // Adding 0.5 before the cut rounds positive angles to the nearest unit. A step of 3 degrees is
    // 546.13 units, so 546.63 is cut to 546.
    auto angle = [](double degrees) { return TruncAngle(degrees * kAnglesPerDegree + 0.5); };
    EventMoverRecord* r = NewLine(task, MoverKind::LineTurn, {x0, y0, z0}, {x1, y1, z1}, frames);
    if (r == nullptr) return;
    const float from[3] = {rx0, ry0, rz0}, to[3] = {rx1, ry1, rz1};
    for (int i = 0; i < 3; ++i) {
        r->rotationA[i] = angle(from[i]);
        r->rotationB[i] = angle(to[i]);
        r->rotationStep[i] = angle((static_cast<double>(to[i]) - from[i]) / r->frames);
    }
    MoverWork(r)->rotation = {r->rotationA[0], r->rotationA[1], r->rotationA[2]};
}

void EV_SetMoveObjFollow(Task* task, float dx, float dy, float dz, int32_t frames, Task* target) {
    // The endless mark must pass unclamped: raised to 1, it would end the mover after a single
    // step.
    if (frames != kMoverEndless) frames = AtLeastOne(frames);
    NewFollower(task, MoverKind::Follow, dx, dy, dz, frames, target);
}

void EV_SetMoveObjFollowRot(Task* task, float dx, float dy, float dz, int32_t rx, int32_t ry, int32_t rz,
                            int32_t frames, Task* target) {
    frames = AtLeastOne(frames);
    EventMoverRecord* r = NewFollower(task, MoverKind::FollowTurnBy, dx, dy, dz, frames, target);
    if (r == nullptr) return;
    const TaskWork* tw = task->work;
    // The target angles are absolute, so the step is what remains from the task's present
    // rotation. From 0 to 3000 over 30 frames it is 100.
    r->rotationStep[0] = (rx - tw->rotation.x) / frames;
    r->rotationStep[1] = (ry - tw->rotation.y) / frames;
    r->rotationStep[2] = (rz - tw->rotation.z) / frames;
}

void EV_SetMoveObjFollowTurn(Task* task, float dx, float dy, float dz, int32_t frames, Task* target) {
    frames = AtLeastOne(frames);
    EventMoverRecord* r = NewFollower(task, MoverKind::FollowTurnWith, dx, dy, dz, frames, target);
    if (r == nullptr) return;
    const TaskWork* t = target->work;
    // Stores the offset's direction less the target's rotation of now. RunStep adds the target's
    // rotation back, so the task first faces along the offset and then turns with the target. With
    // dx 0, dz 1 and a target yaw of 1000, the yaw offset is about 16384 - 1000 = 15384.
    r->rotationStep[0] = TruncAngle(std::atan2(static_cast<double>(dy), dz) * kAnglesPerRadian) - t->rotation.x;
    r->rotationStep[1] = TruncAngle(std::atan2(static_cast<double>(dz), dx) * kAnglesPerRadian) - t->rotation.y;
    r->rotationStep[2] = TruncAngle(std::atan2(static_cast<double>(dy), dx) * kAnglesPerRadian) - t->rotation.z;
}

// Keeps the player's slot number, not his task: he is looked up again on each step, so no target
// check is needed.
void EV_SetMoveObjOnPlayer(Task* task, uint8_t playerSlot, float dx, float dy, float dz, int32_t frames) {
    frames = AtLeastOne(frames);
    EventMoverRecord* r = NewMover(task, MoverKind::OnPlayer, frames);
    if (r == nullptr) return;
    MoverWork(r)->position = task->work->position;
    r->offset = {dx, dy, dz};
    r->playerSlot = playerSlot;
}

// Nothing stops two movers from carrying one task, so the loop goes on after the first match.
void EV_ClearMoveObj(Task* task) {
    if (task == nullptr) return;
    for (Task*& slot : MoverSlots) {
        EventMoverRecord* r = RecordOf(slot);
        if (r == nullptr || r->moved != task) continue;
        Task* mover = slot;
        // Emptied before the mover is destroyed; its destructor then finds no slot left to clear.
        slot = nullptr;
        DestroyTask(mover);
    }
}

void EV_ClearMoveObjAll() {
    for (Task*& slot : MoverSlots) {
        Task* mover = slot;
        slot = nullptr;
        if (mover != nullptr) DestroyTask(mover);
    }
}

void ForgetMoverWork(const TaskWork* work) {
    for (Task* mover : MoverSlots) {
        EventMoverRecord* r = RecordOf(mover);
        if (r == nullptr) continue;
        // Moved and target blocks are tested separately, since one block may be carried by one
        // mover and followed by another.
        if (r->movedWork == work) r->movedWork = nullptr;
        if (r->targetWork == work) r->targetWork = nullptr;
    }
}
