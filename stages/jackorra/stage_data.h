#pragma once
// The gambling hall's own stage data, built into the program: the land of
// its four acts (the hall's three roads from its three entry points, the
// pool, the lower area's road, the first table and the second table's two
// decks), the first table's blinking lamps, and the texture lists the land
// draws with. BindJackorraStageData puts them where the game looks for them.
#include <cstdint>

#include "platform/kv/math.h"
#include "stages/glacimor/goal_gem.h"

// One flat floor of an act: x and z from min to max at height y.
struct JackorraFloor {
    int8_t act;
    float minX, minZ, maxX, maxZ;
    float y;
};
extern const JackorraFloor JackorraFloors[];
extern const int JackorraFloorCount;

// The first table's lamps: the six blink groups' sizes, 59 in all.
constexpr uint32_t kBlinkGroupSizes[6] = {3, 1, 1, 46, 1, 7};
constexpr uint32_t kBlinkLampCount = 59;
// The first table's lamps stand a little above it, in rows across it.
constexpr float kLampHeight = 0.5f, kLampSize = 6.0f;

// The goal gem's three colours, stand-ins drawn with the hall's list.
extern GoalGemModelSet JackorraGemModels;

// The height of the act's highest floor under the point (x, y, z), not above
// y: what something falling from there lands on; `fallback` when none.
float JackorraFloorHeight(int act, const Vec3& at, float fallback);

void BindJackorraStageData();
// kind_slots.cpp: the slot rows of the hall's own kinds.
void RegisterJackorraKindSlots();
