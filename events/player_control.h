#pragma once
// The control record of players and event actors, freed with their task.
// provisional: replaced when the event system is built.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

struct PlayerControlWork {
    uint8_t lookMode;        // 0 none, 1 point, 2 direction, 3 task
    Vec3 lookPoint;
    Vec3 lookDirection;      // or offset
    Task* lookTarget;
    uint8_t autoMoveMode;    // 0 off, 1 stand, 2 to a point, 3 along a vector, 4 push along a vector
    float moveTargetX, moveTargetZ;
    float speedLimit;        // 0: parameter 10
    float accelerationLimit; // 0: parameter 15
    int8_t faceCommand;
    int8_t nextFaceCommand;
    int16_t faceDuration;
    int16_t faceCounter;
};

// Gives the TaskWork a zeroed control record unless it has one.
void AllocPlayerControlWork(TaskWork* tw);
// Frees the control record when set and clears the pointer.
void FreePlayerControlWork(TaskWork* tw);
