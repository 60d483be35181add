#pragma once
// "O CRATE": a loose crate on the deck that a player lifts, carries and
// throws. While it flies it keeps itself in the shared table of thrown
// objects, which the two large guns watch: one thrown down a barrel from
// afar destroys the gun. A gun that turns it away (or a broken gun) spends
// it: it drops out of its flight and out of the table.
#include <cstdint>

struct ObjectNode;
struct Task;
struct TaskWork;

enum CrateMode : int8_t { kCrateSetUp, kCrateResting, kCrateFlying };
constexpr float kCrateRangeSq = 1440000.0f;
// Slower than this across the deck, a released crate was put down or let
// fall (a dropped load gets a small toss of 1), not thrown.
constexpr float kCrateThrowSpeed = 1.5f;

// Filled by the stage data; a null model is not drawn.
extern ObjectNode* CrateObject;

// The shared table of flying thrown objects: the first free slot takes the
// object (false when all are taken); a slot is given back when the object
// stops flying or is freed.
bool EnterThrownObject(TaskWork* thrown);
void LeaveThrownObject(const TaskWork* thrown);

void CrateMain(Task* task);
