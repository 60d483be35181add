// The final fight's level row: its city, body and packs are the program's
// own; its slot lights are specular and light set 6 leaves them as they are.
#include "objects/level_rows.h"

#include "bosses/murko/final/perfect_murko.h"
#include "core/ids.h"

constinit const LevelRow PerfectMurkoLevelRow = {
    .level = Level::PerfectMurko,
    .levelTask = PerfectMurkoLevelTask,
    .bgTask = PerfectMurkoBgTask,
    .bindStageData = BindWithoutClip<BindPerfectMurkoStageData>,
    .files = NumberedFiles("19", 1),
    .lights = {.flags = kLevelLightsSpecular | kLevelLightsKeepAtSet6},
    .soundSet = 32,
};
