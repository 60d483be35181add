// The hammer game's level row: its task, its files (two set files, one camera
// file), its lights (the default light records of every level) and its clear colour.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/hammer/hammer.h"

namespace {

// The first light records are every level's default (InitLightTable).
constexpr LightSlotRecord kSlots[] = {
    {Level::HammerGame, 0, 0, kLightOn, {0.866f, -0.6f, 0.0f}, 0.8f, 1.0f, {1, 1, 1}, {0.5f, 0.5f, 0.5f}},
    {Level::HammerGame, 0, 1, 0, {-0.866f, 0.6f, 0.0f}, 0.8f, 0.0f, {1, 1, 1}, {0.5f, 0.5f, 0.5f}},
};
constexpr LightSetRecord kSets[] = {
    MakeLightSet(Level::HammerGame, 0, 0, 3, {0.0f, -1.0f, 0.0f}, 1.0f, 0.75f, 5.0f, 0.8f),
    MakeLightSet(Level::HammerGame, 1, 0, 3, {0.121f, -0.287f, -0.005f}, 2.45f, 0.699f, 6.78f, 0.67f),
};

} // namespace

constinit const LevelRow HammerGameLevelRow =
    WithClearColor(WithLights(PlayedLevelRow(Level::HammerGame, HammerMinigameLevelTask, nullptr, nullptr,
                                             {{"00", 0, 2}, {"00", 0, 1}}, 36),
                              {.slots = kSlots, .sets = kSets}),
                   0x2010, 0x103042, 0x304486);
