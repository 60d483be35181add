// Lumitrack's level row: the level task through its descriptor.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/lumitrack/lumitrack.h"

constinit const LevelRow LumitrackLevelRow = {
    .level = Level::Lumitrack,
    .levelTask = CartRaceLevelEntry,
    .bgTask = CartRaceBgEntry,
    .bindStageData = BindWithoutClip<BindLumitrackStageData>,
    .files = NamedFiles("MCart", 0, 6),
    .soundSet = 23,
};
