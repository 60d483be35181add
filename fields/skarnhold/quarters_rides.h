#pragma once
// The villain's rooms outside: the floor hatch the player comes up through
// and the seat that carries him along its rail between two stops.
#include <cstdint>

struct Task;

void ObjGraxCapMain(Task* task);  // "O GRAXCAP"
void ObjGraxSeatMain(Task* task); // "O GRAXSEAT"

// The rail seat's two stops (x) and its height.
constexpr float kSeatStopA = -80.0f, kSeatStopB = 0.0f, kSeatHeight = 98.0f;
// Frames stood on the seat before it leaves: it starts on the one after.
constexpr int32_t kSeatBoardFrames = 30;
