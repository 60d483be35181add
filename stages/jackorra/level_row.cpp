// Jackorra's level row: a level task and no background task (the hall's fog
// is the level task's); its land is the program's own; its globals are reset
// as its files load. Its sound
// banks are chosen in core/flow/sound_sets.cpp.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/jackorra/jackorra.h"
#include "stages/jackorra/stage_data.h"

constinit const LevelRow JackorraLevelRow = {
    .level = Level::Jackorra,
    .levelTask = JackorraStageExec,
    .bindStageData = BindWithoutClip<BindJackorraStageData>,
    .files = NumberedFiles("09", 4, ResetJackorraStageState),
    .lights = {.flags = kLevelLightsTurning},
};
