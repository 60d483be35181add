// Glacimor's level row: its land of four acts, sky and stand-ins are the
// program's own; its lights have a dim back light.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/glacimor/glacimor.h"
#include "stages/glacimor/stage_data.h"

constinit const LevelRow GlacimorLevelRow = WithClearColor(
    WithLights(PlayedLevelRow(Level::Glacimor, GlacimorLevelMain, GlacimorBackground,
                              BindWithoutClip<BindGlacimorStageData>, NumberedFiles("08", 4), 40),
               {.flags = kLevelLightsBackLight}),
    0xCCCCCC, 0xDDDDDD, 0xEEEEEE);
