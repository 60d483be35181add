#pragma once
// The players as the water creature's code reads them (murko_players.cpp).
// The player slots' header cannot stand beside the motion control's, whose
// play-state names the players' motion header also uses, so the creature's
// code reaches the slots through these.
#include "platform/kv/math.h"

struct TaskWork;

// The TaskWork of the player in the slot; null for an empty slot.
TaskWork* MurkoPlayerWork(int slot);
// The player in the slot stands on the ground this pass.
bool IsMurkoPlayerOnGround(int slot);
// A player stands within the radius of the point.
bool IsMurkoPlayerInSphere(const Vec3* point, float radius);
