#pragma once
// Invisible objects that only collide: solid spheres, cylinders and boxes,
// one-sided walls, the keep-inside ring of scripted scenes, the two sensor
// boxes players recognise by their class, and the no-water zone. Their
// sizes are the placement's three parameters (the TaskWork scale) plus 10.
#include <cstdint>

struct Task;
struct TaskWork;
struct CollisionEntry;

// Object classes players read from the sensors they touch.
constexpr uint8_t kClassOttottoSensor = 12;
constexpr uint8_t kClassGubWJumpSensor = 13;


void CollisionSphereExec(Task* task);
void CollisionCylinderExec(Task* task);
void CollisionCubeExec(Task* task);
void CollisionWallExec(Task* task);
void OttottoExec(Task* task);
void GubWJumpExec(Task* task);
void NoWaterExec(Task* task);
void EventActorObjectExec(Task* task);

// Sizes of the first entry from the scale, then the bounding radius.
void SetColliderSizeFromScale(TaskWork* work);

// The no-water zone's test for a point and an entry size a.
bool IsInsideNoWaterZone(const TaskWork* zone, const float point[3], float a);
