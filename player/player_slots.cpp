// provisional: replaced when the player framework is built.
#include "player/player_slots.h"

#include "core/task.h"

Task* PlayerTasks[kPlayerSlotCount];
TaskWork* PlayerTaskWorks[kPlayerSlotCount];
MotionWork* PlayerMotionWorks[kPlayerSlotCount];
PlayerWork* PlayerWorks[kPlayerSlotCount];

namespace {
constexpr int kMotionInputAccelerationWord = 11;
bool validSlot(int32_t slot) { return slot >= 0 && slot < kPlayerSlotCount; }
} // namespace

void ClearPlayerSlotTables() {
    for (int i = 0; i < kPlayerSlotCount; ++i) {
        PlayerTasks[i] = nullptr;
        PlayerTaskWorks[i] = nullptr;
        PlayerMotionWorks[i] = nullptr;
        PlayerWorks[i] = nullptr;
    }
}

Task* GetPlayerTask(int32_t slot) { return validSlot(slot) ? PlayerTasks[slot] : nullptr; }

PlayerWork* GetPlayerWork(int32_t slot) { return validSlot(slot) ? PlayerWorks[slot] : nullptr; }

float GetPlayerMotionSpeed(int32_t slot) {
    if (!validSlot(slot) || PlayerMotionWorks[slot] == nullptr) return 0.0f;
    return PlayerMotionWorks[slot]->floats[kMotionInputAccelerationWord];
}
