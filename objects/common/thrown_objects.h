#pragma once
// The shared table of thrown objects in flight. A liftable object that a
// player throws keeps itself here while it flies (byte B holds
// kThrownFlying); the fortress's large guns watch the table, and a gun that
// turns an object away spends it (kThrownSpent), which ends its flight.
// The crate of the fortress and the mission's carried traveller use it.
#include <cstdint>

struct Task;
struct TaskWork;

constexpr int kThrownObjectSlots = 10;
extern TaskWork* ThrownObjects[kThrownObjectSlots];
constexpr uint8_t kThrownFlying = 0x20, kThrownSpent = 0x08;
// Slower than this across the ground, a released object was put down or let
// fall (a dropped load gets a small toss of 1), not thrown.
constexpr float kThrowSpeed = 1.5f;

// The first free slot takes the object (false when all are taken); a slot
// is given back when the object stops flying or is freed.
bool EnterThrownObject(TaskWork* thrown);
void LeaveThrownObject(const TaskWork* thrown);

// Before the object's move: let go this pass (held on the last) at a
// throw's speed, it starts flying and enters the table when a slot is free.
bool ThrownFlightStarts(Task* task, bool heldLastPass);
// Before the move of a flying object: caught again, or spent by a gun (and
// then turned back at half its speed), its flight ends; true when it did.
bool ThrownFlightEnds(Task* task);
// Out of the table, its flight flags cleared (it landed, or it goes).
void EndThrownFlight(TaskWork* thrown);
