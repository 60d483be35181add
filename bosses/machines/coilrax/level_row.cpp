// The Coilrax fight's level row: its pit, machine and packs are the
// program's own.
#include "objects/level_rows.h"

#include "bosses/machines/coilrax/coilrax.h"
#include "core/ids.h"

constinit const LevelRow CoilraxLevelRow = {
    .level = Level::Coilrax,
    .levelTask = CoilraxFightExec,
    .bgTask = CoilraxBackgroundExec,
    .bindStageData = BindWithoutClip<BindCoilraxStageData>,
    .files = ArenaFiles({"gxm3", -1, 1}),
    .soundSet = 44,
};
