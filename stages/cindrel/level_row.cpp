// Cindrel's level row: its land is the program's own, bound before its clip
// edit.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/cindrel/cindrel.h"
#include "stages/cindrel/stage_data.h"

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kCindrelStarts[] = {
    // Cindrel: each act at the head of its road, facing down it: act 0 on
    // the top of the climb, act 1 on the line beyond act 0's spot (the way
    // the camera looks when the act changes), act 2 on the floor.
    {Character::Zibex, 0, -642.3f, 1150.0f, 705.7f, 0xA000},
    {Character::Zibex, 1, -4197.3f, 416.0f, -2849.3f, 0xA000},
    {Character::Zibex, 2, -35.4f, 16.0f, -35.4f, 0xA000},
    // The volcano's story entrance brings Torvy to act 1, at its road's head.
    {Character::Torvy, 1, -4197.3f, 416.0f, -2849.3f, 0xA000},
    // The volcano's story entrance brings Brakklod to act 2, at its road's head.
    {Character::Brakklod, 2, -35.4f, 16.0f, -35.4f, 0xA000},
    // The volcano's act 1: on the low ground of the robot Q-704's landing
    // spots, 90 from its middle spot across the ground's line, facing it.
    {Character::Q702, 1, -2251.7f, 48.0f, 2524.1f, 0x5717},
};

constinit const LevelRow CindrelLevelRow = WithStarts(
    PlayedLevelRow(Level::Cindrel, CindrelLevelTask, CindrelBgTask,
                   BindThenClip<BindCindrelStageData, ApplyClipLevelToCindrel>, NumberedFiles("05", 3)),
    kCindrelStarts);
