#pragma once
// Movers: small tasks that carry another task for a number of frames, in a
// straight line, turning, at an offset from a target task, or at a body
// point of a player. Ten run at once; the scene's clean-up clears them all.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

constexpr int kMoverSlotCount = 10;
// Kinds 1-5 and 7; kind k runs through the states 3k - 2 (start), 3k - 1
// (run) and 3k (end).
namespace MoverKind {
enum : int32_t { Line = 1, LineTurn = 2, Follow = 3, FollowTurnBy = 4, FollowTurnWith = 5, OnPlayer = 7 };
}
constexpr int32_t kMoverEndless = -1; // kind 3 only: follows until cleared

struct EventMoverRecord {
    Task* moved;
    Task* target;
    // The work blocks the two tasks had at set-up: a task whose pool entry
    // now holds another task no longer has them.
    TaskWork* movedWork;
    TaskWork* targetWork;
    Vec3 start;
    Vec3 end;
    Vec3 step;
    Vec3 offset;
    int32_t rotationA[3];   // the moved task's rotation at set-up, or the start rotation
    int32_t rotationB[3];   // the end rotation
    int32_t rotationStep[3]; // or, kind 5, the angle offsets
    uint8_t playerSlot;
    int32_t frames;
    int32_t counter;
    int32_t slot;
};

extern Task* MoverSlots[kMoverSlotCount];

void EV_SetMoveObj(Task* task, float x0, float y0, float z0, float x1, float y1, float z1, int32_t frames);
void EV_SetMoveObjRot(Task* task, float x0, float y0, float z0, float x1, float y1, float z1, int32_t rx0,
                      int32_t ry0, int32_t rz0, int32_t rx1, int32_t ry1, int32_t rz1, int32_t frames);
void EV_SetMoveObjRotDeg(Task* task, float x0, float y0, float z0, float x1, float y1, float z1, float rx0,
                         float ry0, float rz0, float rx1, float ry1, float rz1, int32_t frames);
void EV_SetMoveObjFollow(Task* task, float dx, float dy, float dz, int32_t frames, Task* target);
void EV_SetMoveObjFollowRot(Task* task, float dx, float dy, float dz, int32_t rx, int32_t ry, int32_t rz,
                            int32_t frames, Task* target);
void EV_SetMoveObjFollowTurn(Task* task, float dx, float dy, float dz, int32_t frames, Task* target);
void EV_SetMoveObjOnPlayer(Task* task, uint8_t playerSlot, float dx, float dy, float dz, int32_t frames);
void EV_ClearMoveObj(Task* task);
void EV_ClearMoveObjAll();

void EV_MoveObjSetup(Task* mover);

// A task's work block is being freed: the movers that carry or follow it
// end on their next pass, even once the block's memory holds a new task's.
void ForgetMoverWork(const TaskWork* work);
void EV_MoveObjExec(Task* mover);
