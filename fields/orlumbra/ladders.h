#pragma once
// Orlumbra's ladders ("O LADDER", "O LONG LADDER"), climbed by riding an
// upright path that each builds up its face, and the parked aeroplane
// ("O VORTALK2"), shown in act 2 only.
#include <cstdint>

struct PathData;
struct Task;

// Points of each ladder's path, 3 apart from 6 above its base.
constexpr uint16_t kLadderPoints = 33, kLongLadderPoints = 79;
constexpr float kLadderStep = 3.0f;

// The path a ladder hands its ride starter (in its work, with the point array).
const PathData* LadderPath(const Task* ladder);

void LadderMain(Task* task);
void LongLadderMain(Task* task);
void ParkedPlaneMain(Task* task);
