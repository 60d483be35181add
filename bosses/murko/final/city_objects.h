#pragma once
// The flooded city's placed objects (city_objects.cpp): the list rows' main
// routines, their displays and the tentacle's collision keys.
#include <cstdint>

struct CollisionEntry;
struct ObjectNode;
struct Task;
struct TaskWork;

void BuildCityModels();

void BreakableObjectExec(Task* task);
void BreakableObjectDisplay(Task* task);
void DebrisPieceExec(Task* task);
void BuildingExec(Task* task);
void BuildingDisplay(Task* task);
void BuildingEnd(Task* task);
void BuildingPieceExec(Task* task);
void RoadExec(Task* task);
void RoadDisplay(Task* task);
void RoadEnd(Task* task);
void PropExec(Task* task);
void PropDisplay(Task* task);
void FallExec(Task* task);
void FallScroll(TaskWork* tw);
void SpawnFallSplash(TaskWork* tw);
void FallDisplay(Task* task);
// This frame's copy of the waterfall (node, model and its first two meshes,
// in the late-draw buffer) with the pictures' v lowered by the scroll; null
// when the buffer is full.
ObjectNode* ScrolledFallCopy(const ObjectNode* node, int32_t scroll);
void TentacleExec(Task* task);
void TentacleDisplay(Task* task);
void AxelPanelExec(Task* task);
void AxelPanelDisplay(Task* task);

// The tentacle's two shapes at each of its 20 key steps: centre (y, z), the
// two sizes and the angle kept after them.
struct TentacleKey {
    struct Shape {
        float centre[2];
        float size[2];
        int32_t angle;
    };
    Shape first, second;
};
extern const TentacleKey TentacleCollisionKeys[20];
// Writes the key step's values into the tentacle's two collision entries.
void ApplyTentacleKey(CollisionEntry* shapes, int step);
