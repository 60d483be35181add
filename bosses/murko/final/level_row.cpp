// The final fight's level row: its city, body and packs are the program's
// own; its slot lights are specular and light set 6 leaves them as they are.
#include "objects/level_rows.h"

#include "bosses/murko/final/perfect_murko.h"
#include "core/ids.h"

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kPerfectMurkoStarts[] = {
    // The final fight: on the roof of the first arena start, facing the boss.
    {Character::Zibex, 0, -16.0f, 444.0f, -667.0f, 0xC000},
};

constinit const LevelRow PerfectMurkoLevelRow = WithStarts(
    WithLand(
        WithLights(PlayedLevelRow(Level::PerfectMurko, PerfectMurkoLevelTask, PerfectMurkoBgTask,
                                  BindWithoutClip<BindPerfectMurkoStageData>, NumberedFiles("19", 1), 32),
                   {.flags = kLevelLightsSpecular | kLevelLightsKeepAtSet6}),
        ProgramLand<3>()),
    kPerfectMurkoStarts);
