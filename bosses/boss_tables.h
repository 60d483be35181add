#pragma once
// The bosses' tables that point into the model-data libraries, bound at
// start-up: the first Murko's joins, motions and node lists, and the robot
// bosses' actions.
#include "core/bind/character_tables.h"
#include "platform/kv/model.h"

extern VertexJoinEntry Murko0Joins[18];
extern MotionTableEntry Murko0MotionTable[18];
extern ObjectNode* Murko0NodeListA[7];
extern ObjectNode* Murko0NodeListB[24];
extern Action RobotBossActions[3][3];

// The action of row r of the first Murko's motion table (null past it).
Action* Murko0MotionAction(int row);
void BindMurkoModels();
void BindRobotBossActions();
// Registers the binders above with the start-up binding.
void RegisterBossTableBinding();
