#pragma once
// The beach's life: gulls wandering in curves around their perch point, the
// waterfall whose water slides down its rock, and the invisible updraft box
// that lifts the players inside it.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct Model;
struct ObjectNode;
struct Task;

// Stage data; null until bound (nothing drawn).
struct GullModels {
    Action* gull;             // "O KAMOME": the animated gull
    Model* body;              // "O KAMOMEL": its body and two wings
    ObjectNode* wings[2];
    Model* waterfall;         // three meshes of 50 texture-coordinate pairs
};
extern GullModels GullData;

constexpr float kGullRing = 80.0f;
constexpr float kGullFlapStart = 2.0f;
constexpr float kGullFlapRest = 0.5f;
constexpr int kWaterfallMeshes = 3;
constexpr int kWaterfallUvPairs = 50;

void GullExec(Task* task);        // "O KAMOME"
void WingedGullExec(Task* task);  // "O KAMOMEL"
void GullFly(Task* task);
void GullAim(Task* task);
// Picks a new target on the ring around the home point; Gusteryn's eagle
// flies on the same work.
void ObjectScatterRandom(Task* task);
void DrawGull(Task* task);
void DrawWingedGull(Task* task);

void WaterfallInit(Task* task);   // "O TAKI"
void WaterfallExec(Task* task);
void DrawWaterfall(Task* task);

void BeachWindBoxExec(Task* task); // "O BEWIND"

// The gull's work, read by its tests and by the eagle.
struct GullState {
    float flapSpeed;
    float home[3];
    float target[3];
};
GullState* GullStateOf(Task* task);
// A gull's small work: the waypoint it flies to.
struct GullWaypointWork {
    Vec3 waypoint;
};
// The updraft box's frames inside, for player slots 0 and 1.
uint8_t WindBoxCounter(const Task* task, int slot);
