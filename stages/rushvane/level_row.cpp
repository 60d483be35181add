// Rushvane's level row.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/rushvane/rushvane.h"
#include "stages/rushvane/stage_data.h"

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kRushvaneStarts[] = {
    // Rushvane: act 0 at the head of its street, facing down it to the exit
    // point; act 1 on the tower's ledge, where the descent begins at once.
    {Character::Zibex, 0, 5840.4776f, -1484.0f, 6588.4776f, 0xA000},
    {Character::Zibex, 1, 600.0f, 116.0f, 0.0f, 0},
    {Character::Zibex, 2, 1250.0f, 16.0f, 400.0f, 0x4000},
    // Torvy races in the city from the first character's act 0 start, at the head of the street.
    {Character::Torvy, 0, 5840.4776f, -1484.0f, 6588.4776f, 0xA000},
};

constinit const LevelRow RushvaneLevelRow = WithStarts(
    WithClearColor(PlayedLevelRow(Level::Rushvane, RushvaneLevelTask, RushvaneBgTaskInit,
                                  BindWithoutClip<BindRushvaneStageData>, NumberedFiles("04", 3), 38),
                   0x1040, 0x401074, 0x807474),
    kRushvaneStarts);
