// Lumifair's level row: the park's land and packs are bound, then its
// attractions' models.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/lumifair/attractions/attractions.h"
#include "stages/lumifair/lumifair.h"
#include "stages/lumifair/stage_data.h"

constinit const LevelRow LumifairLevelRow =
    PlayedLevelRow(Level::Lumifair, LumifairLevelTask, LumifairBgTask,
                   BindBoth<BindLumifairStageData, BindLumifairAttractionModels>, NumberedFiles("03", 3), 55);
