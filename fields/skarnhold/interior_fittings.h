#pragma once
// Smaller pieces of the castle interior: the reservoir's water (act 4), the
// ring of pulsing lamps (act 1), the black ball the player can carry, the
// villain's warp pad to the creature garden and Q-702's booster.
#include <cstdint>

struct Task;

void ObjReservoirMain(Task* task); // "O RESERVOIR"
void ObjKurotamaMain(Task* task);  // "O KUROTAMA"
void ObjGraxWarpMain(Task* task);  // "O GRAXWARP"
void ObjBoosterMain(Task* task);   // "O BOOSTER"

// The field's level task starts these set pieces: the lamps in act 1, the
// reservoir in act 4.
void CreateSkarnholdLamps();
void CreateSkarnholdReservoir();

constexpr int32_t kSkarnholdLampCount = 34;
constexpr int32_t kReservoirFlag = 392, kBoosterFlag = 393, kBallStillFlag = 81;
// Frames a carried-then-dropped ball lies before it goes.
constexpr int32_t kBallLieFrames = 1800;
// Frames of contact before the warp pad takes the player.
constexpr int32_t kWarpContactFrames = 51;
