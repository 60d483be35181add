#pragma once
// The villain's rooms outside: the floor hatch the player comes up through,
// the seat that carries him along its rail between two stops, and the
// washer that spins when touched.
#include <cstdint>

struct Task;

void ObjGraxCapMain(Task* task);  // "O GRAXCAP"
void ObjGraxSeatMain(Task* task); // "O GRAXSEAT"
void ObjWasherMain(Task* task);   // "O WASHER"
void ObjGunSightMain(Task* task); // "O GUNSIGHT"

// The gun sight's looks: swinging out, folded, moving between the two.
enum GunSightLook : uint8_t { kSightOut = 4, kSightFolded = 5, kSightMoving = 6 };
// Its modes.
enum GunSightMode : int8_t { kSightUnfolding = 0, kSightFolding = 1, kSightIdle = 2, kSightWaiting = 3 };

// The washer's states: sloshing, spinning down, stopped.
enum WasherState : uint8_t { kWasherSloshing = 0, kWasherSpinning = 1, kWasherStopped = 2 };

// The rail seat's two stops (x) and its height.
constexpr float kSeatStopA = -80.0f, kSeatStopB = 0.0f, kSeatHeight = 98.0f;
// Frames stood on the seat before it leaves: it starts on the one after.
constexpr int32_t kSeatBoardFrames = 30;
