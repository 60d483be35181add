// The first Q-701 fight's level row: its arena, body and packs are the
// program's own; it has no background task.
#include "objects/level_rows.h"

#include "bosses/robots/q701/q701.h"
#include "core/ids.h"

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kQ701Starts[] = {
    // The first Q-701 fight: 80 before the robot's start, facing it.
    {Character::Q702, 0, 0.0f, 10.0f, 80.0f, 0xC000},
};

constinit const LevelRow Q701LevelRow =
    WithStarts(WithLand(PlayedLevelRow(Level::Q701, Q701LevelTask, nullptr,
                                       BindWithoutClip<BindQ701StageData>, ArenaFiles({"q701", -1, 1}), 34),
                        ProgramLand<8>()),
               kQ701Starts);
