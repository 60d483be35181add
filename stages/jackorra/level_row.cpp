// Jackorra's level row: its files and its turning light; its tasks and its
// sound banks (core/flow/sound_sets.cpp) are not in the game yet.
#include "objects/level_rows.h"

#include "core/ids.h"

constinit const LevelRow JackorraLevelRow = {
    .level = Level::Jackorra,
    .files = NumberedFiles("09", 4), // pending: ResetJackorraStageState()
    .lights = {.flags = kLevelLightsTurning},
};
