// Cindrel's level row: its land is the program's own, bound before its clip
// edit.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/cindrel/cindrel.h"
#include "stages/cindrel/stage_data.h"

constinit const LevelRow CindrelLevelRow =
    PlayedLevelRow(Level::Cindrel, CindrelLevelTask, CindrelBgTask,
                   BindThenClip<BindCindrelStageData, ApplyClipLevelToCindrel>, NumberedFiles("05", 3));
