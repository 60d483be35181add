// Forgemaw's level row: its land of acts 0-2 is the program's own, bound
// before the clip level edits act 1's.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/forgemaw/forgemaw.h"
#include "stages/forgemaw/stage_data.h"

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kForgemawStarts[] = {
    // Forgemaw: act 0 at the head of the hall, facing down it; act 1 before
    // gate G, facing through it; act 2 in the cage as it comes down
    // (stages/forgemaw/stage_data.cpp).
    {Character::Zibex, 0, 170.0f, -144.0f, 650.0f, 0xC000},
    {Character::Zibex, 1, 79.3f, -3221.86f, -150.0f, 0xC000},
    {Character::Zibex, 2, 1071.7f, 230.0f, -518.0f, 0xC000},
    // Ryn at the head of the hall, as the first character.
    {Character::Ryn, 0, 170.0f, -144.0f, 650.0f, 0xC000},
    {Character::Q702, 2, 1071.7f, 230.0f, -518.0f, 0xC000},
};

constinit const LevelRow ForgemawLevelRow = WithStarts(
    PlayedLevelRow(Level::Forgemaw, ForgemawLevelTask, ForgemawBgTask,
                   BindThenClip<BindForgemawStageData, ApplyClipLevelToForgemaw>, NumberedFiles("10", 4), 37),
    kForgemawStarts);
