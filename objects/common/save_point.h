#pragma once
// The restart record (where player 0 comes back after a miss in the same act)
// and the save point that stores it: it spins when touched, shows the saved
// time and stays passed for the rest of the stage, over restarts too.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct ObjectNode;

struct RestartRecord {
    uint16_t stageAct;
    uint8_t minutes, seconds, frames;
    uint32_t available;
    Vec3 position;
    int32_t angles[3];
};

extern RestartRecord Restart;
extern ObjectNode* SavePointModel; // common object data; null until loaded
// The two post nodes of the model, drawn by SavePointNodeHook.
extern ObjectNode* SavePointPostNodes[2];

void SetRestartPoint(const Vec3* position, const int32_t* angles);
uint32_t GetRestartPointIfSameAct();
void GetRestartPoint(Vec3* position, int32_t* angles);
void ClearRestartPoint();
uint32_t IsUnlockAnnouncementShown();

void SavePointMain(Task* task);
void SavePointDisplay(Task* task);
void FreeSmallWorkBuffer(Task* task);
void SavePointNodeHook(ObjectNode* node);
