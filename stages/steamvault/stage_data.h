#pragma once

// Steamvault's level-wide pack table: the stage's objects, its enemies and
// the boss life gauge (its act-2 robot shows the gauge), bound as level 12's
// stage-object packs.
void BindSteamvaultStageData();
