// Steamvault's level row: its land of four acts is the program's own.
// Loading the level's set
// file starts a new visit: the drain puzzle's saved flags are forgotten.
#include "objects/level_rows.h"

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
    BindWithoutClip<BindSteamvaultStageData>, SteamvaultFiles(), 39);
