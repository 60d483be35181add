#pragma once
// Act 0's water tanks: the side tank that drains into the lower one when the
// drain switch comes on, the upper tank whose plug Gub pulls with his lure,
// the lower tank that fills from both, and the floats riding on it. The act
// set-up creates them; they keep the act's stamp and end with the act.
void CreateSteamvaultTankTasks();
