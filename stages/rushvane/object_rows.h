#pragma once
// Rows of street furniture placed as one object: a row makes truncate(count)
// + 1 copies of its member along its own z axis (offsets 0, +s, -s, +2s,
// -2s, ...) and goes, members and all, when one member goes.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;

// The offset along the row of member i at spacing s.
float ObjectRowOffset(int i, float spacing);

void InitGFence(Task* task);
void InitGCurb(Task* task);
void InitGFence02(Task* task);
void InitGPinPin(Task* task);
void InitGFF(Task* task);
void InitGRaftA(Task* task);
void InitGRaftC(Task* task);
void InitGGrenA(Task* task);
void InitGGrenB(Task* task);
void InitGGrenD(Task* task);
void InitGCLight(Task* task);
void ObjectRowMain(Task* task);

// The members that only rows make.
struct RowMemberModels {
    ObjectNode* curb;
    ObjectNode* raft;
};
extern RowMemberModels RushvaneRowModels;
void RowCurbMain(Task* task);
void DrawRowCurb(Task* task);
void RowRaftMain(Task* task);
void DrawRowRaft(Task* task);
void InitRowRaftCollision(Task* task);
void UpdateRowRaftCollision(Task* task);

// Draws the common ring tree at a position, turned about z, x and y (zero
// turns skipped); the ring rows place their rings with it.
void DrawObjectPosRotZXY(const Vec3* position, int32_t rotationX, int32_t rotationY, int32_t rotationZ);
