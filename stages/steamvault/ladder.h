#pragma once
// The plant's ladders ("O HASIGO"): a player who comes to one climbs it on
// a path of rungs 3 apart that always ends 105 up it; the placement leaves
// out rungs at its bottom. And the swinging door ("O TOILE_DOOR"), which a
// hit swings a quarter turn open for good.
#include <cstdint>

struct ObjectNode;
struct PathData;
struct Task;

struct SteamvaultLadderModels {
    ObjectNode* ladder;
    ObjectNode* door;
};
extern SteamvaultLadderModels SteamvaultLadders;

constexpr int32_t kLadderMaxPoints = 33, kLadderMaxLeftOut = 31;
constexpr float kLadderStep = 3.0f, kLadderStandOff = -3.2f;

constexpr int32_t kDoorSwingPasses = 16, kDoorSwingStep = 1024, kDoorSwingSound = 27;
constexpr int8_t kDoorShut = 1, kDoorSwinging = 2, kDoorOpen = 3;

void SteamvaultLadderMain(Task* task);
void SteamvaultLadderExec(Task* task);
// The ladder's path; null until it is set up or where the heap had no room.
const PathData* SteamvaultLadderPath(const Task* ladder);

void SwingDoorMain(Task* task);
