// Jackorra's level row: a level task and no background task (the hall's fog
// is the level task's); its land is the program's own; its globals are reset
// as its files load. Its sound
// banks are chosen in core/flow/sound_sets.cpp.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/jackorra/jackorra.h"
#include "stages/jackorra/stage_data.h"

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kJackorraStarts[] = {
    // Jackorra: the hall's first entry, the lower area's road and the two
    // tables, each facing along its floor (stages/jackorra/stage_data.cpp).
    {Character::Zibex, 0, 75.0f, -201.0f, 270.0f, 0},
    {Character::Zibex, 1, 19.0f, -1694.87f, 2849.74f, 0},
    {Character::Zibex, 2, 137.0f, 25.0f, 64.0f, 0},
    {Character::Zibex, 3, -430.0f, -235.0f, 100.0f, 0},
    // Torvy races in the hall's lower area from its road's head.
    {Character::Torvy, 1, 19.0f, -1694.87f, 2849.74f, 0},
    // Brakklod hunts in the hall from its first entry.
    {Character::Brakklod, 0, 75.0f, -201.0f, 270.0f, 0},
};

constinit const LevelRow JackorraLevelRow = {
    .level = Level::Jackorra,
    .levelTask = JackorraStageExec,
    .bindStageData = BindWithoutClip<BindJackorraStageData>,
    .files = NumberedFiles("09", 4, ResetJackorraStageState),
    .lights = {.flags = kLevelLightsTurning},
    .starts = kJackorraStarts,
};
