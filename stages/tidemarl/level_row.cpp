// Tidemarl's level row: the beach's land, sky and object models are the
// program's own, bound, then fitted to the clip level.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/tidemarl/stage_data.h"
#include "stages/tidemarl/tidemarl.h"

namespace {

constexpr LightSlotRecord kSlots[] = {
    {Level::Tidemarl, 0, 0, kLightOn, {0.546f, -0.635f, -0.546f}, 0.8f, 0.5f, {1, 1, 1}, {0.48f, 0.48f, 0.48f}},
    {Level::Tidemarl, 0, 1, kLightOn, {0.546f, -0.635f, -0.546f}, 0.8f, 0.0f, {1, 1, 1}, {0.665f, 0.665f, 0.665f}},
};
constexpr LightSetRecord kSets[] = {
    MakeLightSet(Level::Tidemarl, 0, 0, 3, {0.0f, -1.0f, -0.033f}, 1.0f, 0.75f, 5.0f, 0.805f),
};

} // namespace

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kTidemarlStarts[] = {
    {Character::Zibex, 0, -9.0f, 16.0f, 4.0f, 0x6000},
    {Character::Zibex, 1, -986.5f, 1145.0f, -2856.0f, 0x4000},
    {Character::Zibex, 2, 0.0f, 16.0f, 0.0f, 0x4000},
};

constinit const LevelRow TidemarlLevelRow =
    WithStarts(WithLights(PlayedLevelRow(Level::Tidemarl, TidemarlLevelTask, TidemarlBgTask,
                                         BindThenClip<BindTidemarlStageData, TidemarlFixModels>,
                                         NumberedFiles("01", 3), 0),
                          {.slots = kSlots, .sets = kSets}),
               kTidemarlStarts);
