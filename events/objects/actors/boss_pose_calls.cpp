/*
 * Holds the current boss in a scripted position and rotation for a scene, then puts it back. Four
 * families, A to D, share the same helpers and differ in their global task pointer, the boss
 * actions they forward and the condition for raising the Murko flag on release. Creating a pose
 * saves the boss's transform in a heap record hung on a new task and moves the boss; the setters
 * then write to both task and boss, and freeing restores the saved transform before destroying the
 * task.
 */
#include "events/objects/actors/boss_pose_calls.h"

#include <bit>
#include <initializer_list>

#include "bosses/common/boss_actions.h"
#include "bosses/murko/murko_flags.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/screens/story_hooks.h"

// Null means the family holds no pose; its setters and its release then leave the boss alone.
Task* BossPoseTaskA = nullptr;
Task* BossPoseTaskB = nullptr;
Task* BossPoseTaskC = nullptr;
Task* BossPoseTaskD = nullptr;

namespace {

constexpr int32_t kPoseTaskList = 5;

// Gives null alike for no task, no work and no record, so callers need a single check.
BossPoseRecord* PoseRecordOf(Task* t) {
    return (t != nullptr && t->work != nullptr) ? static_cast<BossPoseRecord*>(t->work->workPtrB) : nullptr;
}

// The boss stays where the calls put it; the task only holds the pose.
void BossPoseExec(Task*) {}

// A skip deletes the scene's tasks: the family's global must not keep
// naming a task that is gone (a later create made the global another task's).
void BossPoseDestructor(Task* t) {
    for (Task** global : {&BossPoseTaskA, &BossPoseTaskB, &BossPoseTaskC, &BossPoseTaskD}) {
        if (*global == t) *global = nullptr;
    }
    // The record belongs to the task and is released here, so nothing may read it once the
    // destructor has run.
    if (BossPoseRecord* r = PoseRecordOf(t)) {
        FreeMemory(r);
        t->work->workPtrB = nullptr;
    }
}

void BossPoseInit(Task* t) {
    t->exec = BossPoseExec;
    t->destructor = BossPoseDestructor;
}

// Poses of different families nest, because each saves whatever transform the boss has at that
// moment. With the boss at x = 0, A at 10 and then B at 20, B saves 10: freeing B and then A gives
// 10 and then 0, while freeing A first would leave the boss at 10.
void CreatePose(Task*& global, Vec3 position, int32_t rx, int32_t ry, int32_t rz, int32_t step) {
    Task* t = CreateTask(kTaskWork, kPoseTaskList, BossPoseInit);
    if (t == nullptr) return;
    auto* r = static_cast<BossPoseRecord*>(AllocMemoryZero(1, sizeof(BossPoseRecord)));
    t->work->workPtrB = r;
    t->work->position = position;
    t->work->rotation = {rx, ry, rz};
    t->destructor = BossPoseDestructor;
    global = t;
    // If the record could not be allocated, the pose is still applied, but there is nothing to
    // restore from later.
    if (r != nullptr) r->turnStep = step;
    // In a field there is no boss: the pose is only kept on the task.
    if (TaskWork* boss = CurrentBossWork) {
        // The save has to come before the two writes below, which overwrite the boss's transform.
        if (r != nullptr) {
            r->savedPosition = boss->position;
            r->savedRotation[0] = boss->rotation.x;
            r->savedRotation[1] = boss->rotation.y;
            r->savedRotation[2] = boss->rotation.z;
        }
        boss->position = position;
        boss->rotation = {rx, ry, rz};
    }
}

// Leaves the saved transform untouched, so however often the pose is moved, freeing it returns the
// boss to where it stood at creation.
void SetPosePosition(Task* global, float x, float y, float z) {
    if (global == nullptr) return;
    global->work->position = {x, y, z};
    if (CurrentBossWork != nullptr) CurrentBossWork->position = {x, y, z};
}

void SetPoseAngle(Task* global, int32_t rx, int32_t ry, int32_t rz) {
    if (global == nullptr) return;
    global->work->rotation = {rx, ry, rz};
    if (CurrentBossWork != nullptr) CurrentBossWork->rotation = {rx, ry, rz};
}

// True when the family had a task (the boss then has its pose back).
bool FreePose(Task*& global) {
    Task* t = global;
    if (t == nullptr) return false;
    const BossPoseRecord* r = PoseRecordOf(t);
    // Copied back before DestroyTask, since the destructor frees the record. With no boss or no
    // record the restore is skipped, yet the task still goes and the result is still true.
    if (TaskWork* boss = CurrentBossWork; boss != nullptr && r != nullptr) {
        boss->position = r->savedPosition;
        boss->rotation = {r->savedRotation[0], r->savedRotation[1], r->savedRotation[2]};
    }
    DestroyTask(t);
    global = nullptr;
    return true;
}

} // namespace

void EV_CreateBossPoseA(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, int32_t parameter) {
    CreatePose(BossPoseTaskA, {x, y, z}, rx, ry, rz, parameter);
}
void EV_SetBossPoseAPos(float x, float y, float z) { SetPosePosition(BossPoseTaskA, x, y, z); }
void EV_SetBossPoseAAng(int32_t rx, int32_t ry, int32_t rz) { SetPoseAngle(BossPoseTaskA, rx, ry, rz); }
// Forwards to the boss action without looking at the pose task, so no pose need exist.
void EV_BossPoseAAction1() { SetEventAction13(); }
void EV_BossPoseAAction2(uint32_t n) { SetEventAction16(n); }
void EV_FreeBossPoseA(const void* flag) {
    FreePose(BossPoseTaskA);
    // Only whether the pointer is null matters; it is never read through. The flag is raised even
    // if no pose was held.
    if (flag != nullptr) SetMurkoAppearFlagB();
}

void EV_CreateBossPoseB(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, int32_t parameter) {
    CreatePose(BossPoseTaskB, {x, y, z}, rx, ry, rz, parameter);
}
void EV_SetBossPoseBPos(float x, float y, float z) { SetPosePosition(BossPoseTaskB, x, y, z); }
void EV_SetBossPoseBAng(int32_t rx, int32_t ry, int32_t rz) { SetPoseAngle(BossPoseTaskB, rx, ry, rz); }
void EV_BossPoseBAction1() { SetEventAction8Sub18(); }
void EV_BossPoseBAction2() { SetEventAction9Sub17(); }
void EV_FreeBossPoseB() {
    FreePose(BossPoseTaskB);
    // Raised unconditionally here, unlike C and D, which raise it only when a pose was really
    // released.
    SetMurkoAppearFlagB();
}

void EV_CreateBossPoseC(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, int32_t step) {
    CreatePose(BossPoseTaskC, {x, y, z}, rx, ry, rz, step);
}
void EV_SetBossPoseCPos(float x, float y, float z) { SetPosePosition(BossPoseTaskC, x, y, z); }
void EV_SetBossPoseCAng(int32_t rx, int32_t ry, int32_t rz) { SetPoseAngle(BossPoseTaskC, rx, ry, rz); }
void EV_FreeBossPoseC() {
    // A repeated call finds the global null, so the flag is not raised a second time.
    if (FreePose(BossPoseTaskC)) SetMurkoAppearFlagB();
}

void EV_CreateBossPoseD(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, int32_t step) {
    CreatePose(BossPoseTaskD, {x, y, z}, rx, ry, rz, step);
}
void EV_SetBossPoseDPos(float x, float y, float z) { SetPosePosition(BossPoseTaskD, x, y, z); }
void EV_SetBossPoseDAng(int32_t rx, int32_t ry, int32_t rz) { SetPoseAngle(BossPoseTaskD, rx, ry, rz); }
void EV_FreeBossPoseD() {
    if (FreePose(BossPoseTaskD)) SetMurkoAppearFlagB();
}

void EV_BossPoseCAction1() { SetEventAction8Sub19(); }
void EV_BossPoseCAction2() { SetEventAction9Sub18(); }
void EV_BossPoseCAction3(uint32_t value) { SetEventAction13NoFlag(value); }
// The script hands the boost as the bits of a float.
void EV_SetMurkoEventWordEv(uint32_t value) { SetMurkoEventWord(std::bit_cast<float>(value)); }
