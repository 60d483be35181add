/*
 * Keeps one task that follows the racing opponent and carries a byte saying whether that opponent
 * has finished. Registering replaces the previous companion and starts the byte at 0; marking sets
 * it to 1. When the opponent goes, the task frees itself and its destructor clears the shared
 * pointer.
 */
#include "objects/common/race_companion.h"

#include "core/task.h"
#include "core/work.h"

static Task* RaceCompanionTask = nullptr;

namespace {

constexpr uint8_t kOpponentFinished = 1;

void raceCompanionGone(Task* task) {
    // Compared first so that the end of an older companion can't clear the pointer to a newer one.
    if (RaceCompanionTask == task) RaceCompanionTask = nullptr;
}

// Kept while its opponent runs; a freed opponent leaves no companion.
void raceCompanionExec(Task* task) {
    Task* opponent = static_cast<Task*>(task->work->workPtrA);
    if (opponent == nullptr || !IsTaskLive(opponent) || opponent->exec == DestroyTask) FreeTask(task);
}

} // namespace

Task* GetRaceCompanionTask() { return RaceCompanionTask; }

int32_t GetRaceCompanionTaskByte() {
    const Task* t = RaceCompanionTask;
    if (t == nullptr || t->work == nullptr) return -2;
    return t->work->spareByteB;
}

Task* RegisterRaceCompanion(Task* opponent) {
    if (opponent == nullptr) return nullptr;
    if (RaceCompanionTask != nullptr) FreeTask(RaceCompanionTask);
    Task* t = CreateTask(kTaskWork, 1, raceCompanionExec);
    if (t == nullptr) return nullptr;
    t->work->workPtrA = opponent;
    t->work->spareByteB = 0;
    t->destructor = raceCompanionGone;
    RaceCompanionTask = t;
    return t;
}

void MarkRaceCompanionFinished() {
    if (RaceCompanionTask != nullptr && RaceCompanionTask->work != nullptr) {
        RaceCompanionTask->work->spareByteB = kOpponentFinished;
    }
}
