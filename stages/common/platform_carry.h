#pragma once
// Moving ground: an object a player can stand on publishes how it moved
// this pass in the carry records of its TaskExtWork, the same move for
// player slot 0 and for the other slots.
#include "core/work.h"

struct Task;

// Writes the move (and a turn about y) into both carry records; nothing
// when the task has no ext block.
void PublishPlatformMove(Task* task, const Vec3& move, int32_t yawStep = 0);

// The slot of the player standing on the object this pass: the player its
// collision touched, on the ground; -1 when none.
int32_t StandingPlayerSlot(const TaskWork* tw);
