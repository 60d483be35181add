// Aerolune's level row: the story screens' request is dropped as its files
// load.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "frontend/screens/tutorial.h"
#include "stages/aerolune/aerolune.h"
#include "stages/aerolune/stage_data.h"

constinit const LevelRow AeroluneLevelRow =
    PlayedLevelRow(Level::Aerolune, AeroluneLevelTask, AeroluneBgTask, BindWithoutClip<BindAeroluneStageData>,
                   NumberedFiles("06", 3, ClearAdvScreenRequest), 52);
