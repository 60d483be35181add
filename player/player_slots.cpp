// provisional: replaced when the player framework is built.
#include "player/player_slots.h"

#include "core/task.h"
#include "core/work.h"

Task* PlayerTasks[kPlayerSlotCount];
TaskWork* PlayerTaskWorks[kPlayerSlotCount];
MotionWork* PlayerMotionWorks[kPlayerSlotCount];
PlayerWork* PlayerWorks[kPlayerSlotCount];

namespace {
constexpr int kMotionInputAccelerationWord = 11;

// Entry-major rings: entry e of slot s is element s + 8 e.
Vec3 HistoryPositions[kPlayerSlotCount * kPlayerHistoryLength];
int32_t HistoryRotations[kPlayerSlotCount * kPlayerHistoryLength][3];
uint8_t HistoryIndex[kPlayerSlotCount];

int historyElement(int32_t slot, uint8_t framesAgo) {
    const uint8_t entry = static_cast<uint8_t>(HistoryIndex[slot] - framesAgo);
    return slot + kPlayerSlotCount * entry;
}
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

uint32_t GetPlayerHistory(int32_t slot, uint8_t framesAgo, Vec3* outPos, int32_t (*outRot)[3]) {
    if (!validSlot(slot) || !PlayerTaskWorks[slot]) return 0;
    const int e = historyElement(slot, framesAgo);
    if (outPos) *outPos = HistoryPositions[e];
    if (outRot) for (int i = 0; i < 3; ++i) (*outRot)[i] = HistoryRotations[e][i];
    return 1;
}

uint32_t SetPlayerHistory(int32_t slot, uint8_t framesAgo, const Vec3* pos, const int32_t (*rot)[3]) {
    if (!validSlot(slot) || !PlayerTaskWorks[slot]) return 0;
    const int e = historyElement(slot, framesAgo);
    if (pos) HistoryPositions[e] = *pos;
    if (rot) for (int i = 0; i < 3; ++i) HistoryRotations[e][i] = (*rot)[i];
    return 1;
}

void RecordPlayerHistory(int32_t slot) {
    if (!validSlot(slot) || !PlayerTaskWorks[slot]) return;
    ++HistoryIndex[slot];
    const TaskWork* w = PlayerTaskWorks[slot];
    const int32_t rot[3] = {w->rotation.x, w->rotation.y, w->rotation.z};
    SetPlayerHistory(slot, 0, &w->position, &rot);
}
