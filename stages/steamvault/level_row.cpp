// Steamvault's level row. Its act 2 has no land of its own yet: the Q-705
// arena stands in, bound before the stage's own. Loading the level's set
// file starts a new visit: the drain puzzle's saved flags are forgotten.
#include "objects/level_rows.h"

#include "bosses/robots/q705/q705.h"
#include "core/ids.h"
#include "stages/steamvault/stage_data.h"
#include "stages/steamvault/steamvault.h"

namespace {
constexpr LevelFiles SteamvaultFiles() {
    LevelFiles files = NumberedFiles("12", 4);
    files.loaded = ResetSteamvaultState;
    return files;
}
} // namespace

constinit const LevelRow SteamvaultLevelRow = PlayedLevelRow(
    Level::Steamvault, SteamvaultLevelTask, SteamvaultBgTask,
    BindBoth<BindSteamvaultAct2Arena, BindSteamvaultStageData>, SteamvaultFiles(), 39);
