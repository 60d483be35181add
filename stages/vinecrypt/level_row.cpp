// Vinecrypt's level row: its land, sky and water are the program's own.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/vinecrypt/stage_data.h"
#include "stages/vinecrypt/vinecrypt.h"

constinit const LevelRow VinecryptLevelRow =
    PlayedLevelRow(Level::Vinecrypt, VinecryptLevelMain, VinecryptBackground,
                   BindWithoutClip<BindVinecryptStageData>, NumberedFiles("07", 3), 41);
