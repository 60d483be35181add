#pragma once
// The shape-pair tests the check pass dispatches to. Each takes the first
// object and its entry, then the second; a test that finds contact records
// the hit in both records, applies the damage rule and moves whichever
// object the push rule lets it move.
#include <cstdint>

struct TaskWork;
struct CollisionEntry;

using ShapePairTest = void (*)(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb);

// shape_tests.cpp
// Spheres, cylinders, capsules and boxes.
void TestSphereSphere(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb);
void TestBodyBody(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb);
void TestSphereCylinder(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb);
void TestSphereOrientedCylinder(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb);
void TestSphereCapsule(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb);
void TestSphereBox(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb);
void TestCylinderCylinder(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb);
void TestCylinderBox(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb);
void TestSweptSphere(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb);

// body_tests.cpp
// A player's body column against solids, walls and rings.
void TestBodySolidCylinder(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb);
void TestBodyOrientedCylinder(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb);
void TestBodyBox(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb);
void TestBodyRolledBlock(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb);
void TestBodyAxisBox(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb);
void TestBodyWall(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb);
void TestBodyKeepInsideRing(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb);

// shape_tests.cpp
// The face of a rectangle of half extents x, z nearest to the local point p,
// judged by its diagonals: 0 the -X face, 1 +X, 2 -Z, 3 +Z.
int32_t ChooseBoxSide(float px, float pz, float x, float z);

// Most sweep points a body test visits in one pass.
constexpr int32_t kMaxBodySweepPoints = 64;
