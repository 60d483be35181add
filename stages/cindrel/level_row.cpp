// Cindrel's level row.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/cindrel/cindrel.h"
#include "stages/cindrel/stage_data.h"

namespace {

// Cindrel's land is the program's own: bound before its clip edit.
void BindAtClipLevel(int32_t clipLevel) {
    BindCindrelStageData();
    ApplyClipLevelToCindrel(clipLevel);
}

} // namespace

constinit const LevelRow CindrelLevelRow = {
    .level = Level::Cindrel,
    .levelTask = CindrelLevelTask,
    .bgTask = CindrelBgTask,
    .bindStageData = BindAtClipLevel,
    .files = NumberedFiles("05", 3),
};
