// The Coilrax fight's level row: its pit, machine and packs are the
// program's own.
#include "objects/level_rows.h"

#include "bosses/machines/coilrax/coilrax.h"
#include "core/ids.h"

constinit const LevelRow CoilraxLevelRow =
    WithLand(PlayedLevelRow(Level::Coilrax, CoilraxFightExec, CoilraxBackgroundExec,
                            BindWithoutClip<BindCoilraxStageData>, ArenaFiles({"gxm3", -1, 1}), 44),
             ProgramLand<6>());
