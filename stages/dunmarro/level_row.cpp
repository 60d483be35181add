// Dunmarro's level row.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/dunmarro/dunmarro.h"
#include "stages/dunmarro/stage_data.h"

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kDunmarroStarts[] = {
    {Character::Zibex, 0, 200.0f, -60.0f, 0.0f, 0},
};

// Built from the inside out: tasks, stage data and files first, then the land, then the start
// table. constinit has it ready before any run-time initialiser can read it.
constinit const LevelRow DunmarroLevelRow = WithStarts(
    WithLand(PlayedLevelRow(Level::Dunmarro, DunmarroLevelTask, DunmarroBgTask,
                            BindWithoutClip<BindDunmarroStageData>, NamedFiles("SBoard", 0, 2), 50),
             ProgramLand<17, 17>()),
    kDunmarroStarts);
