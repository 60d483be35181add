#pragma once
// The launchers on the main road: the two springs that throw a player along
// their axis, the dash panel that sets a player running and the dash ring
// that carries a player toward its target.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct ObjectNode;
struct Action;

// Common object data; null until loaded (nothing is drawn then).
extern ObjectNode* SpringBaseModel;
extern ObjectNode* SpringCoilModel;
extern ObjectNode* SpringTopModel;
extern ObjectNode* SpringBBaseModel;
extern ObjectNode* SpringBCoilModel;
extern ObjectNode* SpringBTopModel;
extern ObjectNode* DashRingModel;
extern Action* DashPanelAction;

enum SpringMode : int8_t { kSpringInit = 0, kSpringIdle = 1, kSpringLaunch = 2, kSpringRemove = 3 };

void SpringMain(Task* task);
void SpringBMain(Task* task);
void LaunchPlayerFromSpring(Task* spring, uint8_t kind);
// Where a spring throws to: its axis (rotation z, x, y) times the added
// speed + 5.
Vec3 SpringLaunchVector(const TaskWork* spring);
void SpringDisplay(Task* task);
void SpringBDisplay(Task* task);

void DashPanelMain(Task* task);
void DashPanelDisplay(Task* task);

void DashRingMain(Task* task);
int32_t InitDashRing(Task* task);
int32_t CreateDashRingRider(Task* ring, uint32_t slot, float travel);
void DashRingRiderExec(Task* rider);
int32_t DashRingRideStep(Task* rider);
float GetDashRingTravel(Task* ring);
void DashRingDisplay(Task* task);
