#pragma once
// The second water fight's entries of the level tables and its stage data's
// binding (murko2_level.cpp, murko2_data.cpp); the rest of the fight is in
// murko2.h.
struct Task;

void Murko2LevelTask(Task* task);
void Murko2Background(Task* task);
void BindMurko2StageData();
