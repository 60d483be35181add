// Nimbrel's level rows, one for each flight; both bind the stage's data.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/nimbrel/nimbrel.h"

constinit const LevelRow NimbrelALevelRow = {
    .level = Level::NimbrelA,
    .levelTask = NimbrelLevelTask,
    .bindStageData = BindWithoutClip<BindNimbrelStageData>,
    .files = NamedFiles("Sht1", -1, 1),
    .soundSet = 51,
};
constinit const LevelRow NimbrelBLevelRow = {
    .level = Level::NimbrelB,
    .levelTask = NimbrelLevel37Task,
    .files = NamedFiles("Sht2", -1, 1),
    .soundSet = 51,
};
