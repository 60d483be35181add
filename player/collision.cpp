// provisional: replaced when the object collision is built.
#include "player/collision.h"

int8_t CollisionDebugDisplay = -1;

void RunCollisionChecks() {}
