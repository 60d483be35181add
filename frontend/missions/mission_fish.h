#pragma once
// The mission fish: a spawner placement that keeps one mechanical fish in
// the water near it for Gub to catch; landing it completes the mission.
#include <cstdint>

struct Task;

// Shared by the spawner and its fish.
struct MissionFishState {
    uint16_t weight;
    uint8_t putBack;        // the spawner puts its fish back at its position
    uint16_t swimStuck, followStuck;
    uint16_t pullCounter;
};

// Exported for tests.
extern MissionFishState MissionFish;
extern int32_t MissionFishCount; // fish tasks alive

namespace MissionFishMode {
enum : int8_t { Start = 0, Swim = 1, Return = 2, Turn = 3, AtLure = 4, Bitten = 5, Fight = 6, Struggle = 7,
                PulledIn = 8, Landed = 9 };
}

void InitMissionFishSpawner(Task* task);
void MissionFishSpawnerExec(Task* task);
void MissionFishSpawnerEnd(Task* task);
Task* CreateMissionFish(Task* spawner);
void MissionFishInit(Task* fish);
void MissionFishExec(Task* fish);
void FishLineRumble(const Task* fish);
