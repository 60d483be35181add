// Steamvault's level row.
#include "objects/level_rows.h"

#include "bosses/robots/q705/q705.h"
#include "core/ids.h"
#include "stages/steamvault/stage_data.h"

namespace {

// Steamvault's act 2 has no land of its own yet: the Q-705 arena stands in.
void BindStageData() {
    BindSteamvaultAct2Arena();
    BindSteamvaultStageData();
}

} // namespace

constinit const LevelRow SteamvaultLevelRow = {
    .level = Level::Steamvault,
    .bindStageData = BindWithoutClip<BindStageData>,
    .files = NumberedFiles("12", 4), // pending: ResetSteamvaultState()
    .soundSet = 39,
};
