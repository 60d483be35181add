// Vinecrypt's level row: its land, sky and water are the program's own.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/vinecrypt/stage_data.h"
#include "stages/vinecrypt/vinecrypt.h"

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kVinecryptStarts[] = {
    // Vinecrypt: each act at the head of its road, facing down it: act 0
    // before the bend that brings its road past the snake's pool; acts 1
    // and 2 on the line the camera looks along when the act before ends
    // (stages/vinecrypt/stage_data.cpp).
    {Character::Zibex, 0, 5336.8f, -2464.0f, 2787.3f, 0xA000},
    {Character::Zibex, 1, 6277.8f, -2405.0f, 1274.1f, 0xE779},
    {Character::Zibex, 2, 6564.6f, -2405.0f, 1077.1f, 0xE71F},
    // Brakklod hunts in the ruin's act 1, on the floor by the dark room.
    {Character::Brakklod, 1, 0.0f, 16.0f, 0.0f, 0x4000},
};

constinit const LevelRow VinecryptLevelRow =
    WithStarts(PlayedLevelRow(Level::Vinecrypt, VinecryptLevelMain, VinecryptBackground,
                              BindWithoutClip<BindVinecryptStageData>, NumberedFiles("07", 3), 41),
               kVinecryptStarts);
