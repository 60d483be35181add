// Lumifair's level row.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/lumifair/attractions/attractions.h"
#include "stages/lumifair/lumifair.h"
#include "stages/lumifair/stage_data.h"

namespace {

// The park's land and packs, then its attractions' models.
void BindStageData() {
    BindLumifairStageData();
    BindLumifairAttractionModels();
}

} // namespace

constinit const LevelRow LumifairLevelRow = {
    .level = Level::Lumifair,
    .levelTask = LumifairLevelTask,
    .bgTask = LumifairBgTask,
    .bindStageData = BindWithoutClip<BindStageData>,
    .files = NumberedFiles("03", 3),
    .soundSet = 55,
};
