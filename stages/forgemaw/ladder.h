#pragma once
// The factory's ladder ("O HASIGO"): at its start it lays a climbing path
// of points 3 apart in front of it, always ending 153 up it, and hands it
// to the path rider that lets the player climb; the placement's scale y
// leaves out points at its bottom.
#include <cstdint>

struct ObjectNode;
struct PathData;
struct Task;

constexpr int32_t kFactoryLadderPoints = 49;
// Never so many left out that fewer than two points are left: a scale y of
// 48 or more would leave one point or none, a path no one can climb.
constexpr int32_t kFactoryLadderMaxLeftOut = kFactoryLadderPoints - 2;
constexpr float kFactoryLadderStep = 3.0f, kFactoryLadderFront = -21.4f;

extern ObjectNode* FactoryLadderModel;

void FactoryLadderMain(Task* task);
// The ladder's path; null until it is set up or where the heap had no room.
const PathData* FactoryLadderPath(const Task* ladder);

void BuildFactoryLadderModel();
