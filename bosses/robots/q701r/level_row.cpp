// The Q701R fight's level row: its arena is the program's own, bound before
// its clip edit (Q701RFixModels, the routine the start-up calls for that area);
// its module's prologue runs before its files load.
#include "objects/level_rows.h"

#include "bosses/robots/q701r/q701r.h"
#include "core/ids.h"

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kQ701RStarts[] = {
    // The Q701R fight: 120 before the robot's start, facing it.
    {Character::Q702, 0, 0.0f, 752.09f, -265.89f, 0xC000},
};

constinit const LevelRow Q701RFightLevelRow =
    WithStarts(WithLand(PlayedLevelRow(Level::Q701R, Q701RLevelTask, Q701RBgTask,
                                       BindThenClip<BindQ701RStageData, ApplyClipLevelToQ701R>,
                                       ArenaFiles({"q701r", -1, 1}, Q701RModulePrologue), 35),
                        ProgramLand<9>()),
               kQ701RStarts);
