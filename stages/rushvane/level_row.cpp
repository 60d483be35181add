// Rushvane's level row.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/rushvane/rushvane.h"
#include "stages/rushvane/stage_data.h"

constinit const LevelRow RushvaneLevelRow = {
    .level = Level::Rushvane,
    .levelTask = RushvaneLevelTask,
    .bgTask = RushvaneBgTaskInit,
    .bindStageData = BindWithoutClip<BindRushvaneStageData>,
    .files = NumberedFiles("04", 3),
    .soundSet = 38,
    .clearColor = {0x1040, 0x401074, 0x807474},
};
