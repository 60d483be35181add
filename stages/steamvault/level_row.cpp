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

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kSteamvaultStarts[] = {
    // Steamvault, where the stage select brings any character: as Ryn's rows.
    {Character::Zibex, 0, 0.0f, 246.0f, 51.5f, 0xC000},
    {Character::Zibex, 1, -20.0f, 266.0f, -20.0f, 0xC000},
    {Character::Zibex, 2, -20.0f, 496.0f, 73.0f, 0xC000},
    {Character::Zibex, 3, 0.0f, 26.0f, 150.0f, 0xC000},
    // Steamvault's act 0: in the elevator cabin, facing its doors.
    {Character::Gub, 0, 0.0f, 246.0f, 51.5f, 0xC000},
    // Steamvault: acts 0, 2 and 3 in the elevator cabin, facing its doors
    // (-z); act 1 before its cabin, which stays shut.
    {Character::Ryn, 0, 0.0f, 246.0f, 51.5f, 0xC000},
    {Character::Ryn, 1, -20.0f, 266.0f, -20.0f, 0xC000},
    {Character::Ryn, 2, -20.0f, 496.0f, 73.0f, 0xC000},
    {Character::Ryn, 3, 0.0f, 26.0f, 150.0f, 0xC000}, // its cabin stands a step above the road
    // Steamvault's act 2: on the arena's floor, 150 before the robot Q-705, facing it.
    {Character::Q702, 2, 0.0f, 152.0f, -3450.0f, 0xC000},
};

constinit const LevelRow SteamvaultLevelRow =
    WithStarts(PlayedLevelRow(Level::Steamvault, SteamvaultLevelTask, SteamvaultBgTask,
                              BindWithoutClip<BindSteamvaultStageData>, SteamvaultFiles(), 39),
               kSteamvaultStarts);
