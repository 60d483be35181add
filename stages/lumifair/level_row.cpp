// Lumifair's level row: the park's land and packs are bound, then its
// attractions' models.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/lumifair/attractions/attractions.h"
#include "stages/lumifair/lumifair.h"
#include "stages/lumifair/stage_data.h"

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kLumifairStarts[] = {
    {Character::Zibex, 0, 0.0f, 16.0f, 0.0f, 0x4000},
    {Character::Zibex, 1, 520.0f, 916.0f, 1620.0f, 0x4000},
    {Character::Zibex, 2, 400.0f, 16.0f, -100.0f, 0x4000},
};

constinit const LevelRow LumifairLevelRow = WithStarts(
    PlayedLevelRow(Level::Lumifair, LumifairLevelTask, LumifairBgTask,
                   BindBoth<BindLumifairStageData, BindLumifairAttractionModels>, NumberedFiles("03", 3), 55),
    kLumifairStarts);
