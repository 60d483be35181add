// The sixth water fight's level row.
#include "objects/level_rows.h"

#include "bosses/murko/form6/murko6_level.h"
#include "core/ids.h"
#include "fields/clip_level.h"

namespace {

// The fight's land, sky and packs are the program's own: bound before the
// clip level trims its two land tables.
void BindAtClipLevel(int32_t clipLevel) {
    BindMurko6StageData();
    ApplyClipLevelB(clipLevel);
    ApplyClipLevelA(clipLevel);
}

} // namespace

constinit const LevelRow Murko6LevelRow =
    WithLand(PlayedLevelRow(Level::Murko6, MurkoForm6LevelMain, MurkoForm6Background, BindAtClipLevel,
                            ArenaFiles({"18", 0, 2}), 30),
             ProgramLand<2, 10>());
