// The second water fight's level row: its hall, body and packs are the
// program's own.
#include "objects/level_rows.h"

#include "bosses/murko/form2/murko2_level.h"
#include "core/ids.h"

constinit const LevelRow Murko2LevelRow = {
    .level = Level::Murko2,
    .levelTask = Murko2LevelTask,
    .bgTask = Murko2Background,
    .bindStageData = BindWithoutClip<BindMurko2StageData>,
    .files = ArenaFiles({"16", 0, 1}),
    .soundSet = 28,
};
