// The fourth water fight's level row: its pond, body and packs are the
// program's own.
#include "objects/level_rows.h"

#include "bosses/murko/form4/murko4.h"
#include "core/ids.h"

constinit const LevelRow Murko4LevelRow =
    WithLand(PlayedLevelRow(Level::Murko4, MurkoForm4LevelMain, MurkoForm4Background,
                            BindWithoutClip<BindMurkoForm4StageData>, ArenaFiles({"17", 0, 1}), 29),
             ProgramLand<1>());
