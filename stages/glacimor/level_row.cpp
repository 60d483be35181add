// Glacimor's level row: its land of four acts, sky and stand-ins are the
// program's own; its lights have a dim back light.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/glacimor/glacimor.h"
#include "stages/glacimor/stage_data.h"

constinit const LevelRow GlacimorLevelRow = {
    .level = Level::Glacimor,
    .levelTask = GlacimorLevelMain,
    .bgTask = GlacimorBackground,
    .bindStageData = BindWithoutClip<BindGlacimorStageData>,
    .files = NumberedFiles("08", 4),
    .lights = {.flags = kLevelLightsBackLight},
    .soundSet = 40,
    .clearColor = {0xCCCCCC, 0xDDDDDD, 0xEEEEEE},
};
