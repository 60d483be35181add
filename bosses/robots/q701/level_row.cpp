// The first Q-701 fight's level row: its arena, body and packs are the
// program's own; it has no background task.
#include "objects/level_rows.h"

#include "bosses/robots/q701/q701.h"
#include "core/ids.h"

constinit const LevelRow Q701LevelRow = {
    .level = Level::Q701,
    .levelTask = Q701LevelTask,
    .bindStageData = BindWithoutClip<BindQ701StageData>,
    .files = ArenaFiles({"q701", -1, 1}),
    .soundSet = 34,
};
