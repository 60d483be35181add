#pragma once
// The first water fight's entries of the level tables (murko0_level.cpp);
// the rest of the fight is in murko0.h.
struct Task;

void Murko0LevelTask(Task* task);
void Murko0BgTask(Task* task);
