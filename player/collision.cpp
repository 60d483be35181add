// provisional: replaced when the player framework is built.
#include "player/collision.h"

int8_t CollisionDebugDisplay = -1;

void RunCollisionChecks() {}
void UpdateGroundCollisionCache() {}
