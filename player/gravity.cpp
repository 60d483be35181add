// provisional: replaced when the player framework is built.
#include "player/gravity.h"

GravityVector Gravity = {0.0f, -1.0f, 0.0f};

void ResetGravityVector() { Gravity = {0.0f, -1.0f, 0.0f}; }
