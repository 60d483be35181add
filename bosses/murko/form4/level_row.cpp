// The fourth water fight's level row: its pond, body and packs are the
// program's own.
#include "objects/level_rows.h"

#include "bosses/murko/form4/murko4.h"
#include "core/ids.h"

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kMurko4Starts[] = {
    // The fourth water fight: on the pad nearest the pond's centre (spot 8),
    // facing the middle of the pond where the creature comes down.
    {Character::Zibex, 0, 30.7546f, 32.0f, 68.2962f, 0x8000},
    // Torvy's fourth water fight starts, where the first character starts it.
    {Character::Torvy, 0, 30.7546f, 32.0f, 68.2962f, 0x8000},
    // Brakklod fights the fourth form, on the first character's pad.
    {Character::Brakklod, 0, 30.7546f, 32.0f, 68.2962f, 0x8000},
};

constinit const LevelRow Murko4LevelRow = WithStarts(
    WithLand(PlayedLevelRow(Level::Murko4, MurkoForm4LevelMain, MurkoForm4Background,
                            BindWithoutClip<BindMurkoForm4StageData>, ArenaFiles({"17", 0, 1}), 29),
             ProgramLand<1>()),
    kMurko4Starts);
