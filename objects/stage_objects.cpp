// provisional: replaced when the stage object framework is built.
#include "objects/stage_objects.h"

void ClearPickupQueue() {}
void ResetSpawnIndexCounter() {}
