// Dunmarro's level row.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/dunmarro/dunmarro.h"
#include "stages/dunmarro/stage_data.h"

constinit const LevelRow DunmarroLevelRow = {
    .level = Level::Dunmarro,
    .levelTask = DunmarroLevelTask,
    .bgTask = DunmarroBgTask,
    .bindStageData = BindWithoutClip<BindDunmarroStageData>,
    .files = NamedFiles("SBoard", 0, 2),
    .soundSet = 50,
};
