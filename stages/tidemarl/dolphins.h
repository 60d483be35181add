#pragma once
// Dolphins that wait under water until the player touches a dolphin switch
// of their group, then leap out in an arc throwing spray, and the switch.
#include <cstdint>

struct Motion;
struct ObjectNode;
struct Sprite;
struct SpriteFxParams;
struct Task;
struct TexList;

// The last switch touched: its group and how many of the group leap.
struct DolphinTrigger {
    uint8_t group;
    float count;
};
extern DolphinTrigger DolphinTriggerState;

// Stage data of the dolphins; null until bound (nothing is drawn then, and
// the trailing drops leave no spray).
struct DolphinModels {
    ObjectNode* body;
    Motion* motion[2];
    Motion* shape[2];
    TexList* dropTexlist; // "am_sea124_8"
    const SpriteFxParams* sprayDescription;
};
extern DolphinModels DolphinData;

enum : int8_t { kDolphinSetUp = 0, kDolphinWaiting = 1, kDolphinLeaping = 2, kDolphinDone = 3 };

constexpr float kDolphinRangeSq = 3240000.0f;
constexpr float kDolphinSwitchRadiusStep = 14.0f;

void DolphinMain(Task* task);
void DolphinLeapStep(Task* task);
void DrawDolphin(Task* task);
void DolphinSwitchMain(Task* task);
void SprayDropExec(Task* task);
void DrawSprayDrop(Task* task);
