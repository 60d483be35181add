// The ZERO fight's level row: its arena and packs are the program's own, the
// clip level picks one set of its pieces, and its module's prologue
// (ZeroStagePrologue) installs the model-file buffer before its files load.
#include "objects/level_rows.h"

#include "bosses/robots/model_files/zero_model_file.h"
#include "bosses/robots/zero/zero.h"
#include "core/ids.h"

namespace {

void BindAtClipLevel(int32_t clipLevel) {
    BindZeroStageData();
    ApplyClipLevelToZeroArena(clipLevel);
}

} // namespace

constinit const LevelRow ZeroLevelRow = {
    .level = Level::Zero,
    .levelTask = ZeroLevelTask,
    .bgTask = ZeroBackgroundTask,
    .bindStageData = BindAtClipLevel,
    .files = ArenaFiles({"zero", -1, 1}, InstallZeroFightHooks),
};
