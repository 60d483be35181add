// The first water fight's level row.
#include "objects/level_rows.h"

#include "bosses/murko/form0/murko0_level.h"
#include "core/ids.h"

constinit const LevelRow Murko0LevelRow = {
    .level = Level::Murko0,
    .levelTask = Murko0LevelTask,
    .bgTask = Murko0BgTask,
    .files = ArenaFiles({"15", 0, 1}),
    .soundSet = 27,
};
