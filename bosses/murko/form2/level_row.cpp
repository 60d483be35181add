// The second water fight's level row: its hall, body and packs are the
// program's own.
#include "objects/level_rows.h"

#include "bosses/murko/form2/murko2_level.h"
#include "core/ids.h"

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kMurko2Starts[] = {
    // The second water fight: in the hall, 45 from its centre, facing it.
    {Character::Zibex, 0, 0.0f, 3.0f, 45.0f, 0xC000},
    // Brakklod's second water fight, where the first character starts it.
    {Character::Brakklod, 0, 0.0f, 3.0f, 45.0f, 0xC000},
};

constinit const LevelRow Murko2LevelRow =
    WithStarts(WithLand(PlayedLevelRow(Level::Murko2, Murko2LevelTask, Murko2Background,
                                       BindWithoutClip<BindMurko2StageData>, ArenaFiles({"16", 0, 1}), 28),
                        ProgramLand<0>()),
               kMurko2Starts);
