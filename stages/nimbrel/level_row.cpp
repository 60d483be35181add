// Nimbrel's level rows, one for each flight; both bind the stage's data.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/nimbrel/nimbrel.h"

constinit const LevelRow NimbrelALevelRow =
    PlayedLevelRow(Level::NimbrelA, NimbrelLevelTask, nullptr, BindWithoutClip<BindNimbrelStageData>,
                   NamedFiles("Sht1", -1, 1), 51);
constinit const LevelRow NimbrelBLevelRow =
    PlayedLevelRow(Level::NimbrelB, NimbrelLevel37Task, nullptr, nullptr, NamedFiles("Sht2", -1, 1), 51);
