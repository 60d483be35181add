// Gusteryn's level row.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/gusteryn/gusteryn.h"
#include "stages/gusteryn/stage_data.h"

namespace {

constexpr LightSlotRecord kSlots[] = {
    {Level::Gusteryn, 0, 0, kLightOn, {0.0f, -1.0f, 0.0f}, 0.8f, 1.0f, {1, 1, 1}, {0.6f, 0.6f, 0.6f}},
    {Level::Gusteryn, 0, 1, kLightOn, {0.0f, 1.0f, 0.0f}, 0.5f, 0.3f, {1, 1, 1}, {0.6f, 0.6f, 0.6f}},
    {Level::Gusteryn, 1, 0, kLightOn, {0.5f, -0.707f, 0.5f}, 0.8f, 0.9f, {1.0f, 0.9f, 0.8f}, {0.45f, 0.45f, 0.5f}},
    {Level::Gusteryn, 1, 1, kLightOn, {-0.5f, 0.707f, -0.5f}, 0.5f, 0.2f, {0.8f, 0.8f, 1.0f}, {0.45f, 0.45f, 0.5f}},
};
constexpr LightSetRecord kSets[] = {
    MakeLightSet(Level::Gusteryn, 0, 0, 1, {0.0f, 0.0f, 0.0f}, 1.0f, 0.502f, 1.9f, 0.518f),
};

} // namespace

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kGusterynStarts[] = {
    {Character::Zibex, 0, 3754.0f, -405.0f, -1165.0f, 0xA000},
    {Character::Zibex, 1, 3254.0f, -414.0f, -1665.0f, 0xA000},
    {Character::Zibex, 2, 3254.0f, 2316.0f, -1665.0f, 0x4000},
    // The valley's act 0: in the pit of the robot Q-703's landing spots, on
    // the far side from the whirlwind's path, 90 from its middle spot, facing it.
    {Character::Q702, 0, 3043.0f, -523.0f, -1370.0f, 0xC000},
};

constinit const LevelRow GusterynLevelRow =
    WithStarts(WithLights(PlayedLevelRow(Level::Gusteryn, GusterynLevelTask, GusterynBgTaskInit,
                                         BindWithoutClip<BindGusterynStageData>, NumberedFiles("02", 3), 56),
                          {.slots = kSlots, .sets = kSets}),
               kGusterynStarts);
