#pragma once
// Rows of street furniture placed as one object: a row makes truncate(count)
// + 1 copies of its member along its own z axis (offsets 0, +s, -s, +2s,
// -2s, ...) and goes, members and all, when one member goes.
#include <cstdint>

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
