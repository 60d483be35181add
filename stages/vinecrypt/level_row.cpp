// Vinecrypt's level row: its land, sky and water are the program's own.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/vinecrypt/stage_data.h"
#include "stages/vinecrypt/vinecrypt.h"

constinit const LevelRow VinecryptLevelRow = {
    .level = Level::Vinecrypt,
    .levelTask = VinecryptLevelMain,
    .bgTask = VinecryptBackground,
    .bindStageData = BindWithoutClip<BindVinecryptStageData>,
    .files = NumberedFiles("07", 3),
    .soundSet = 41,
};
