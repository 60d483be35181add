#pragma once
// Stage object services the game core calls at a stage's start.
#include "objects/common/rings.h"

// provisional: replaced when the pickup queue is built.
void ClearPickupQueue();
