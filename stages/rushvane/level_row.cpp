// Rushvane's level row.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/rushvane/rushvane.h"
#include "stages/rushvane/stage_data.h"

constinit const LevelRow RushvaneLevelRow =
    WithClearColor(PlayedLevelRow(Level::Rushvane, RushvaneLevelTask, RushvaneBgTaskInit,
                                  BindWithoutClip<BindRushvaneStageData>, NumberedFiles("04", 3), 38),
                   0x1040, 0x401074, 0x807474);
