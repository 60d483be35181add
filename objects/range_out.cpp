/*
 * Ends placed objects that have drifted away from the camera and both players, and edits the
 * status entry hung on a task. The range comes from the entry, where the set manager stores the
 * spawn range plus a margin. A kill only swaps the task's exec for DestroyTask, so callers must
 * stop their own work when the result is 1. The act functions change nothing in the table
 * themselves; they raise a request that the manager task picks up.
 */
#include "objects/range_out.h"

#include "core/flow/stage.h"
#include "core/task.h"
#include "objects/set_manager.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"

namespace {

float DistSq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

float EntryRange(const Task* task) { return task->status != nullptr ? task->status->rangeSq : kDefaultRangeOutSq; }

bool NeverOut(const Task* task) {
    return task->status != nullptr && (task->status->flags & kSetStatusNoRangeOut) != 0;
}

} // namespace

// Being near just one of camera, player 0 or player 1 keeps the object. Distances stay squared, so
// rangeSq must be squared too, and 0 means never out.
int32_t KillIfOutOfRangeSq(Task* task, float rangeSq) {
    if (task == nullptr || task->work == nullptr) return 0;
    if (NeverOut(task) || rangeSq == 0.0f) return 0;
    const Vec3& p = task->work->position;
    if (CameraView != nullptr && DistSq(CameraView->position, p) <= rangeSq) return 0;
    if (TaskWork* p0 = PlayerTaskWorks[0]; p0 != nullptr && DistSq(p0->position, p) <= rangeSq) return 0;
    // Player 1 counts only while the second byte of its object word is 0, and only within 40
    // units, whatever range was passed in.
    if (TaskWork* p1 = PlayerTaskWorks[1]; p1 != nullptr && ((p1->objectWord >> 8) & 0xFF) == 0 &&
                                           DistSq(p1->position, p) <= kPartnerSpawnRangeSq) {
        return 0;
    }
    task->exec = DestroyTask;
    return 1;
}

int32_t KillIfOutOfRange(Task* task) { return KillIfOutOfRangeSq(task, EntryRange(task)); }

int32_t KillIfOutOfRangeCapped(Task* task) {
    // The default acts as a lower bound: an entry range of 160100 is raised to 168100, while a
    // larger one is kept.
    const float r = EntryRange(task);
    return KillIfOutOfRangeSq(task, r > kDefaultRangeOutSq ? r : kDefaultRangeOutSq);
}

int32_t IsOutOfCameraRange(Task* task, float rangeSq) {
    if (task == nullptr || task->work == nullptr) return 0;
    if (NeverOut(task) || rangeSq == 0.0f) return 0;
    if (CameraView == nullptr) return 0;
    return DistSq(CameraView->position, task->work->position) > rangeSq ? 1 : 0;
}

int32_t IsOutOfCameraRangeDefault(Task* task) { return IsOutOfCameraRange(task, EntryRange(task)); }

// Only set-manager objects call these; a task without an entry is left alone.
void MarkSetEntryCleared(Task* task) {
    if (task->status != nullptr) task->status->flags |= kSetStatusCleared;
}

uint32_t IsSetEntryCleared(Task* task) {
    // The result is the flag bit itself, 4 when set, so test it against zero and not against 1.
    return task->status != nullptr ? task->status->flags & kSetStatusCleared : 0;
}

SetStatusEntry* MarkSetEntry10(Task* task) {
    if (task->status != nullptr) task->status->flags |= kSetStatusKeepOnRestart;
    return task->status;
}

void MarkSetEntryPersistent(Task* task) {
    if (task->status != nullptr) task->status->flags |= kSetStatusPersistent;
}

void ForgetSetEntry(Task* task) {
    if (task->status != nullptr) {
        // Without the loaded flag the spawn pass skips the record, so the object stays gone until
        // the entry is loaded again.
        task->status->flags &= static_cast<uint16_t>(~(kSetStatusLoaded | kSetStatusAlive));
    }
}

Task* KillObjectAndForget(Task* task) {
    ForgetSetEntry(task);
    task->exec = DestroyTask;
    return task;
}

void SetSetEntryUserByte(Task* task, uint8_t value) {
    if (task->status != nullptr) task->status->userByte = value;
}

int8_t GetSetEntryUserByte(Task* task) {
    return task->status != nullptr ? static_cast<int8_t>(task->status->userByte) : 0;
}

void RequestActAdvance(uint8_t n) {
    if (!IsGameStateActive()) return;
    // The byte is added as a signed number, so 255 steps one act back.
    SetManagerAct = static_cast<int8_t>(SetManagerAct + static_cast<int8_t>(n));
    SetActChangeRequest = 1;
}

void SetActSetFile(const SetFile* file) {
    if (SetManagerAct >= 0 && SetManagerAct < kSetManagerActSlots) ActSetFiles[SetManagerAct] = file;
    SetActChangeRequest = 1;
}
