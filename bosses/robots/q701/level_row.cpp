// The first Q-701 fight's level row: its arena, body and packs are the
// program's own; it has no background task.
#include "objects/level_rows.h"

#include "bosses/robots/q701/q701.h"
#include "core/ids.h"

constinit const LevelRow Q701LevelRow =
    WithLand(PlayedLevelRow(Level::Q701, Q701LevelTask, nullptr, BindWithoutClip<BindQ701StageData>,
                            ArenaFiles({"q701", -1, 1}), 34),
             ProgramLand<8>());
