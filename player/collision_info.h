#pragma once
// The collision record a task keeps in its TaskWork.
// provisional: replaced when the player framework is built.
struct TaskWork;
struct CollisionInfo;

// Frees the task's collision record and clears the pointer; nothing when there is none.
void FreeCollision(TaskWork* tw);
