// The final fight's level row: its city, body and packs are the program's
// own; its slot lights are specular and light set 6 leaves them as they are.
#include "objects/level_rows.h"

#include "bosses/murko/final/perfect_murko.h"
#include "core/ids.h"

constinit const LevelRow PerfectMurkoLevelRow = WithLand(
    WithLights(PlayedLevelRow(Level::PerfectMurko, PerfectMurkoLevelTask, PerfectMurkoBgTask,
                              BindWithoutClip<BindPerfectMurkoStageData>, NumberedFiles("19", 1), 32),
               {.flags = kLevelLightsSpecular | kLevelLightsKeepAtSet6}),
    ProgramLand<3>());
