// The Coilrax fight's level row: its pit, machine and packs are the
// program's own.
#include "objects/level_rows.h"

#include "bosses/machines/coilrax/coilrax.h"
#include "core/ids.h"

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kCoilraxStarts[] = {
    // The Coilrax fight: on the right-hand walkway's middle panel, facing the pit.
    {Character::Zibex, 0, 260.0f, 5.0f, -60.0f, 0x8000},
};

constinit const LevelRow CoilraxLevelRow = WithStarts(
    WithLand(PlayedLevelRow(Level::Coilrax, CoilraxFightExec, CoilraxBackgroundExec,
                            BindWithoutClip<BindCoilraxStageData>, ArenaFiles({"gxm3", -1, 1}), 44),
             ProgramLand<6>()),
    kCoilraxStarts);
