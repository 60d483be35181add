#include "objects/stage_objects.h"

// provisional: replaced when the pickup queue is built.
void ClearPickupQueue() {}
