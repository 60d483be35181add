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

constinit const LevelRow GusterynLevelRow =
    WithLights(PlayedLevelRow(Level::Gusteryn, GusterynLevelTask, GusterynBgTaskInit,
                              BindWithoutClip<BindGusterynStageData>, NumberedFiles("02", 3), 56),
               {.slots = kSlots, .sets = kSets});
