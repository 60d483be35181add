// The first water fight's level row.
#include "objects/level_rows.h"

#include "bosses/murko/form0/murko0_level.h"
#include "core/ids.h"

constinit const LevelRow Murko0LevelRow = WithLand(
    PlayedLevelRow(Level::Murko0, Murko0LevelTask, Murko0BgTask, nullptr, ArenaFiles({"15", 0, 1}), 27),
    LibraryLand(DataModule::BossMurko0, "___LANDTABLEBOSSMURKO0", 1));
