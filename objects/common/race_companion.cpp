#include "objects/common/race_companion.h"

#include "core/task.h"
#include "core/work.h"

Task* RaceCompanionTask = nullptr;

Task* GetRaceCompanionTask() { return RaceCompanionTask; }

int32_t GetRaceCompanionTaskByte() {
    const Task* t = RaceCompanionTask;
    if (t == nullptr || t->work == nullptr) return -2;
    return t->work->spareByteB;
}
