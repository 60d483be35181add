// The Q701R fight's level row: its arena is the program's own, bound before
// its clip edit (Q701RFixModels, the routine the start-up calls for that area);
// its module's prologue runs before its files load.
#include "objects/level_rows.h"

#include "bosses/robots/q701r/q701r.h"
#include "core/ids.h"

namespace {

void BindAtClipLevel(int32_t clipLevel) {
    BindQ701RStageData();
    ApplyClipLevelToQ701R(clipLevel);
}

} // namespace

constinit const LevelRow Q701RFightLevelRow = {
    .level = Level::Q701R,
    .levelTask = Q701RLevelTask,
    .bgTask = Q701RBgTask,
    .bindStageData = BindAtClipLevel,
    .files = ArenaFiles({"q701r", -1, 1}, Q701RModulePrologue),
    .soundSet = 35,
};
