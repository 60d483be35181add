// The garden's level rows: the three gardens and the race. Each runs the
// garden's main task; its module's prologue draws the loading frame first,
// and the loading font is released once the files are in. Only the race has
// placements; every garden reads the garden's camera file. Its sound banks
// are the garden's own (core/flow/sound_sets.cpp).
#include "objects/level_rows.h"

#include "core/flow/game_mode.h"
#include "core/ids.h"
#include "garden/core/main_task.h"

namespace {

void Prologue() {
    DrawNowLoadingFrame();
    MopiMainProlog();
}

constexpr LevelRow Garden(int level, StemRun set) {
    return {.level = level,
            .levelTask = MopiMainExec,
            .files = {set, {"Garden", 0, 1}, Prologue, ReleaseNowLoadingFont}};
}

} // namespace

constinit const LevelRow Garden1LevelRow = Garden(Level::GardenFirst, {});
constinit const LevelRow Garden2LevelRow = Garden(Level::GardenFirst + 1, {});
constinit const LevelRow Garden3LevelRow = Garden(Level::GardenFirst + 2, {});
constinit const LevelRow GardenRaceLevelRow = Garden(Level::GardenRace, {"42", 0, 1}); // the race course's placements
