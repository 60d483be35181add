// The Stingrax fight's level row: its floor, machine and packs are the
// program's own.
#include "objects/level_rows.h"

#include "bosses/machines/stingrax/stingrax.h"
#include "core/ids.h"

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kStingraxStarts[] = {
    // The Stingrax fight: where Torvy starts it, before the machine.
    {Character::Zibex, 0, 863.0f, 100.0f, 760.0f, 0x0000},
    // The Stingrax fight: on the floor in the middle region, before the
    // machine, facing it.
    {Character::Torvy, 0, 863.0f, 100.0f, 760.0f, 0x0000},
};

constinit const LevelRow StingraxLevelRow = WithStarts(
    WithLand(PlayedLevelRow(Level::Stingrax, StingraxLevelTask, StingraxBgTask,
                            BindWithoutClip<BindStingraxStageData>, ArenaFiles({"gxm1", -1, 1}), 42),
             ProgramLand<4>()),
    kStingraxStarts);
