#pragma once
// Stage object framework services used by the game core.
// provisional: replaced when the stage object framework is built.

void ClearPickupQueue();
void ResetSpawnIndexCounter();
