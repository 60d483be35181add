// The ZERO fight's level row: its arena and packs are the program's own, the
// clip level picks one set of its pieces, and its module's prologue
// (ZeroStagePrologue) installs the model-file buffer before its files load.
#include "objects/level_rows.h"

#include "bosses/robots/model_files/zero_model_file.h"
#include "bosses/robots/zero/zero.h"
#include "core/ids.h"

constinit const LevelRow ZeroLevelRow =
    WithLand(PlayedLevelRow(Level::Zero, ZeroLevelTask, ZeroBackgroundTask,
                            BindThenClip<BindZeroStageData, ApplyClipLevelToZeroArena>,
                            ArenaFiles({"zero", -1, 1}, InstallZeroFightHooks)),
             ProgramLand<7>());
