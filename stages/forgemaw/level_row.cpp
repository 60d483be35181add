// Forgemaw's level row: its land of acts 0-2 is the program's own, bound
// before the clip level edits act 1's.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/forgemaw/forgemaw.h"
#include "stages/forgemaw/stage_data.h"

constinit const LevelRow ForgemawLevelRow =
    PlayedLevelRow(Level::Forgemaw, ForgemawLevelTask, ForgemawBgTask,
                   BindThenClip<BindForgemawStageData, ApplyClipLevelToForgemaw>, NumberedFiles("10", 4), 37);
