// The fourth water fight's level row: its pond, body and packs are the
// program's own.
#include "objects/level_rows.h"

#include "bosses/murko/form4/murko4.h"
#include "core/ids.h"

constinit const LevelRow Murko4LevelRow = {
    .level = Level::Murko4,
    .levelTask = MurkoForm4LevelMain,
    .bgTask = MurkoForm4Background,
    .bindStageData = BindWithoutClip<BindMurkoForm4StageData>,
    .files = ArenaFiles({"17", 0, 1}),
    .soundSet = 29,
};
