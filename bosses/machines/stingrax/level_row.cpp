// The Stingrax fight's level row: its floor, machine and packs are the
// program's own.
#include "objects/level_rows.h"

#include "bosses/machines/stingrax/stingrax.h"
#include "core/ids.h"

constinit const LevelRow StingraxLevelRow = {
    .level = Level::Stingrax,
    .levelTask = StingraxLevelTask,
    .bgTask = StingraxBgTask,
    .bindStageData = BindWithoutClip<BindStingraxStageData>,
    .files = ArenaFiles({"gxm1", -1, 1}),
    .soundSet = 42,
};
