// Glacimor's level row: its land of four acts, sky and stand-ins are the
// program's own; its lights have a dim back light.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/glacimor/glacimor.h"
#include "stages/glacimor/stage_data.h"

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kGlacimorStarts[] = {
    // Glacimor: act 0 at the head of its road, facing its exit spot; act 1
    // on the join; act 2 on the pad of the board's kick above the hand-over
    // ground, facing down the avalanche's line; act 3 at the cave's mouth
    // (stages/glacimor/stage_data.cpp).
    {Character::Zibex, 0, 1749.1f, 352.0f, 1038.1f, 0xA000},
    {Character::Zibex, 1, 1075.0f, 352.0f, 364.0f, 0xA000},
    {Character::Zibex, 2, 132.0f, 391.0f, -42.0f, 0x8EEF},
    {Character::Zibex, 3, 1909.3f, 16.0f, 259.3f, 0xA000},
    // The ice stage's story entrance brings Torvy to the board run.
    {Character::Torvy, 2, 132.0f, 391.0f, -42.0f, 0x8EEF},
    // The ice stage's story entrance brings Gub to the cave.
    {Character::Gub, 3, 1909.3f, 16.0f, 259.3f, 0xA000},
};

constinit const LevelRow GlacimorLevelRow = WithStarts(
    WithClearColor(
        WithLights(PlayedLevelRow(Level::Glacimor, GlacimorLevelMain, GlacimorBackground,
                                  BindWithoutClip<BindGlacimorStageData>, NumberedFiles("08", 4), 40),
                   {.flags = kLevelLightsBackLight}),
        0xCCCCCC, 0xDDDDDD, 0xEEEEEE),
    kGlacimorStarts);
