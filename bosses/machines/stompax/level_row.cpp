// The Stompax fight's level row.
#include "objects/level_rows.h"

#include "bosses/machines/stompax/stompax.h"
#include "core/ids.h"

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kStompaxStarts[] = {
    // The Stompax fight: on the floor 280 before the machine, facing it.
    {Character::Torvy, 0, -443.0f, 0.0f, 1100.0f, 0x4000},
};

constinit const LevelRow StompaxLevelRow = WithStarts(
    WithLand(PlayedLevelRow(Level::Stompax, StompaxLevelTask, StompaxBgTask,
                            BindWithoutClip<BindStompaxStageData>, ArenaFiles({"gxm2", -1, 1}), 43),
             ProgramLand<5>()),
    kStompaxStarts);
