// The Stompax fight's level row.
#include "objects/level_rows.h"

#include "bosses/machines/stompax/stompax.h"
#include "core/ids.h"

constinit const LevelRow StompaxLevelRow = {
    .level = Level::Stompax,
    .levelTask = StompaxLevelTask,
    .bgTask = StompaxBgTask,
    .bindStageData = BindWithoutClip<BindStompaxStageData>,
    .files = ArenaFiles({"gxm2", -1, 1}),
    .soundSet = 43,
};
