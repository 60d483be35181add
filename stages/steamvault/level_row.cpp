// Steamvault's level row. Its act 2 has no land of its own yet: the Q-705
// arena stands in, bound before the stage's own.
#include "objects/level_rows.h"

#include "bosses/robots/q705/q705.h"
#include "core/ids.h"
#include "stages/steamvault/stage_data.h"

constinit const LevelRow SteamvaultLevelRow = PlayedLevelRow(
    Level::Steamvault, nullptr, nullptr, BindBoth<BindSteamvaultAct2Arena, BindSteamvaultStageData>,
    NumberedFiles("12", 4), 39); // pending: ResetSteamvaultState()
