// The first water fight's level row.
#include "objects/level_rows.h"

#include "bosses/murko/form0/murko0_level.h"
#include "core/ids.h"

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kMurko0Starts[] = {
    // The first water fight: on the square's far side, facing the creature.
    {Character::Zibex, 0, 270.0f, 3.0f, 390.0f, 0xC000},
};

constinit const LevelRow Murko0LevelRow =
    WithStarts(WithLand(PlayedLevelRow(Level::Murko0, Murko0LevelTask, Murko0BgTask, nullptr,
                                       ArenaFiles({"15", 0, 1}), 27),
                        LibraryLand(DataModule::BossMurko0, "___LANDTABLEBOSSMURKO0", 1)),
               kMurko0Starts);
