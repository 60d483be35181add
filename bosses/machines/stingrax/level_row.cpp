// The Stingrax fight's level row: its floor, machine and packs are the
// program's own.
#include "objects/level_rows.h"

#include "bosses/machines/stingrax/stingrax.h"
#include "core/ids.h"

constinit const LevelRow StingraxLevelRow =
    WithLand(PlayedLevelRow(Level::Stingrax, StingraxLevelTask, StingraxBgTask,
                            BindWithoutClip<BindStingraxStageData>, ArenaFiles({"gxm1", -1, 1}), 42),
             ProgramLand<4>());
