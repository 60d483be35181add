#include "stages/common/platform_carry.h"

#include "core/task.h"

void PublishPlatformMove(Task* task, const Vec3& move, int32_t yawStep) {
    if (task == nullptr || task->extWork == nullptr) return;
    for (PlayerCarryRecord& r : task->extWork->carry) r = {nullptr, {0, yawStep, 0}, move};
}
