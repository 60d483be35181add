// Lumitrack's level row: the level task through its descriptor.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/lumitrack/lumitrack.h"

constinit const LevelRow LumitrackLevelRow =
    WithLand(PlayedLevelRow(Level::Lumitrack, CartRaceLevelEntry, CreateCartRaceBgTask,
                            BindWithoutClip<BindLumitrackStageData>, NamedFiles("MCart", 0, 6), 23),
             ProgramLand<11, 12, 13, 14, 15, 16>());
