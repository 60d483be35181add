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

// A climb of `count` points, 3 apart from `firstHeight` above the task and
// 2.55 in front of its face, turned with it: the two blocks go to work words
// A (the points) and B (the path), and a child puts a player who comes near
// onto it. FreeTwoWorkBuffers gives the blocks back.
void BuildClimbPath(Task* task, uint16_t count, float firstHeight);

// The path a ladder hands its ride starter (in its work, with the point array).
const PathData* LadderPath(const Task* ladder);

void LadderMain(Task* task);
void LongLadderMain(Task* task);
void ParkedPlaneMain(Task* task);
