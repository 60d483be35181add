#pragma once
// The player slots: the task, TaskWork, MotionWork and PlayerWork of each of
// the eight players (slot 0 is the player under the user's control).
// provisional: replaced when the player framework is built.
#include <cstdint>

#include "objects/ground_query.h"
#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct MotionWork;

constexpr int kPlayerSlotCount = 8;

// provisional: only the fields other subsystems read so far.
struct PlayerWork {
    Vec3 localSpeed;        // x forward, y up, z sideways
    float physics[33];      // the character's physics parameters (value 0 holds an integer)
    ShadowGroundRecord groundQuery; // aboveFlags: the current surface bits (water 0x2, 0x400000)
};

extern Task* PlayerTasks[kPlayerSlotCount];
extern TaskWork* PlayerTaskWorks[kPlayerSlotCount];
extern MotionWork* PlayerMotionWorks[kPlayerSlotCount];
extern PlayerWork* PlayerWorks[kPlayerSlotCount];

void ClearPlayerSlotTables();
// Null for an empty slot or one outside 0..7.
Task* GetPlayerTask(int32_t slot);
PlayerWork* GetPlayerWork(int32_t slot);
// The input acceleration of the frame that the player's MotionWork keeps
// (float word 11, after the PlayerWork pointer, velocity, force and tilts);
// 0 for an empty slot.
float GetPlayerMotionSpeed(int32_t slot);

// Position history: 256 entries per slot, newest at the slot's index.
constexpr int kPlayerHistoryLength = 256;
// 0 for an empty slot; framesAgo 0 is the newest entry.
uint32_t GetPlayerHistory(int32_t slot, uint8_t framesAgo, Vec3* outPos, int32_t (*outRot)[3]);
uint32_t SetPlayerHistory(int32_t slot, uint8_t framesAgo, const Vec3* pos, const int32_t (*rot)[3]);
// Advances the slot's index and stores the TaskWork's position and rotation.
void RecordPlayerHistory(int32_t slot);
