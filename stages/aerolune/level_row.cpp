// Aerolune's level row: the story screens' request is dropped as its files
// load.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "frontend/screens/tutorial.h"
#include "stages/aerolune/aerolune.h"
#include "stages/aerolune/stage_data.h"

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kAeroluneStarts[] = {
    // Aerolune: acts 0 and 1 at the head of their decks, facing along them;
    // act 2 past the point where the deck rolls, facing its far end.
    {Character::Zibex, 0, 2600.0f, 616.0f, 5600.0f, 0xA000},
    {Character::Zibex, 1, -300.0f, 1066.0f, 2700.0f, 0xA000},
    {Character::Zibex, 2, 600.0f, 766.0f, 0.0f, 0x8000},
    {Character::Torvy, 0, 2600.0f, 616.0f, 5600.0f, 0xA000},
    // Brakklod meets the fortress on its tilting deck.
    {Character::Brakklod, 2, 600.0f, 766.0f, 0.0f, 0x8000},
};

constinit const LevelRow AeroluneLevelRow = WithStarts(
    PlayedLevelRow(Level::Aerolune, AeroluneLevelTask, AeroluneBgTask, BindWithoutClip<BindAeroluneStageData>,
                   NumberedFiles("06", 3, ClearAdvScreenRequest), 52),
    kAeroluneStarts);
