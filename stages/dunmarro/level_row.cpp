// Dunmarro's level row.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/dunmarro/dunmarro.h"
#include "stages/dunmarro/stage_data.h"

constinit const LevelRow DunmarroLevelRow =
    WithLand(PlayedLevelRow(Level::Dunmarro, DunmarroLevelTask, DunmarroBgTask,
                            BindWithoutClip<BindDunmarroStageData>, NamedFiles("SBoard", 0, 2), 50),
             ProgramLand<17, 17>());
