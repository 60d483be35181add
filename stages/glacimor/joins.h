#pragma once
// The two pieces of land that join neighbouring acts of the ice stage: the
// act-0/1 join and the act-1/2 join. Each is a tree of the stage that is
// drawn and stood on through a dynamic land entry; the level task lays them
// when an act starts, and a set file may place them too.
struct Task;
struct ObjectNode;

// Each join's tree; its root carries the join's place. Null until bound.
struct GlacimorJoinModels {
    ObjectNode* act12;
    ObjectNode* act23;
};
extern GlacimorJoinModels GlacimorJoins;

constexpr unsigned kJoinPlayerNear = 0x0100;

void Act12JoinMain(Task* task);
void Act23JoinMain(Task* task);
void JoinExec(Task* task);
void DrawJoin(Task* task);
