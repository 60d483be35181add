// The second water fight's level row: its hall, body and packs are the
// program's own.
#include "objects/level_rows.h"

#include "bosses/murko/form2/murko2_level.h"
#include "core/ids.h"

constinit const LevelRow Murko2LevelRow =
    WithLand(PlayedLevelRow(Level::Murko2, Murko2LevelTask, Murko2Background,
                            BindWithoutClip<BindMurko2StageData>, ArenaFiles({"16", 0, 1}), 28),
             ProgramLand<0>());
