// The Stompax fight's level row.
#include "objects/level_rows.h"

#include "bosses/machines/stompax/stompax.h"
#include "core/ids.h"

constinit const LevelRow StompaxLevelRow =
    WithLand(PlayedLevelRow(Level::Stompax, StompaxLevelTask, StompaxBgTask,
                            BindWithoutClip<BindStompaxStageData>, ArenaFiles({"gxm2", -1, 1}), 43),
             ProgramLand<5>());
