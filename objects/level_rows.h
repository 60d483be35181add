#pragma once
// The level rows: what the core asks of each level (core/flow/level_row.h).
// Every level keeps its row beside its code, in level_row.cpp beside its
// object list; objects/level_rows.cpp gathers them in level order into
// LevelRows and, before the program starts, fills the core's level-keyed
// tables from them: the level and background tasks (LevelTaskTable,
// LevelBgTaskTable), the set and camera files (LevelFileTable) and the lights
// (LevelLightsTable and the light records), the land tables' sources
// (LevelLandTable) and each character's start positions (StartPositionTables).
#include <cstdint>
#include <span>

#include "core/flow/level_row.h"

// The rows in level order.
extern const std::span<const LevelRow* const> LevelRows;
// The row of a level; null for a number no level has.
const LevelRow* LevelRowFor(int level);
// The first row whose level is not above the one before it, or -1 when the
// rows are in order (each level once, rising). The tables are filled only
// from rows in order.
int FirstLevelRowOutOfOrder(std::span<const LevelRow* const> rows);
// Fills the core's level-keyed tables from LevelRows (done before the program
// starts; tests that change them call it to put them back).
void FillLevelTablesFromRows();
// Every row's stage data, in level order, for the clip level.
void BindLevelRowStageData(int32_t clipLevel);

//
// One file per level folder, below. A new level adds its row here and to the
// list of objects/level_rows.cpp.
//
// stages/hammer/level_row.cpp
extern const LevelRow HammerGameLevelRow;
// stages/tidemarl/level_row.cpp
extern const LevelRow TidemarlLevelRow;
// stages/gusteryn/level_row.cpp
extern const LevelRow GusterynLevelRow;
// stages/lumifair/level_row.cpp
extern const LevelRow LumifairLevelRow;
// stages/rushvane/level_row.cpp
extern const LevelRow RushvaneLevelRow;
// stages/cindrel/level_row.cpp
extern const LevelRow CindrelLevelRow;
// stages/aerolune/level_row.cpp
extern const LevelRow AeroluneLevelRow;
// stages/vinecrypt/level_row.cpp
extern const LevelRow VinecryptLevelRow;
// stages/glacimor/level_row.cpp
extern const LevelRow GlacimorLevelRow;
// stages/jackorra/level_row.cpp
extern const LevelRow JackorraLevelRow;
// stages/forgemaw/level_row.cpp
extern const LevelRow ForgemawLevelRow;
// stages/steamvault/level_row.cpp
extern const LevelRow SteamvaultLevelRow;
// bosses/murko/form0/level_row.cpp
extern const LevelRow Murko0LevelRow;
// bosses/murko/form2/level_row.cpp
extern const LevelRow Murko2LevelRow;
// bosses/murko/form4/level_row.cpp
extern const LevelRow Murko4LevelRow;
// bosses/murko/form6/level_row.cpp
extern const LevelRow Murko6LevelRow;
// bosses/murko/final/level_row.cpp
extern const LevelRow PerfectMurkoLevelRow;
// bosses/machines/stingrax/level_row.cpp
extern const LevelRow StingraxLevelRow;
// bosses/machines/stompax/level_row.cpp
extern const LevelRow StompaxLevelRow;
// bosses/machines/coilrax/level_row.cpp
extern const LevelRow CoilraxLevelRow;
// bosses/robots/zero/level_row.cpp
extern const LevelRow ZeroLevelRow;
// bosses/robots/q701/level_row.cpp
extern const LevelRow Q701LevelRow;
// bosses/robots/q701r/level_row.cpp
extern const LevelRow Q701RFightLevelRow;
// fields/vellgrove/level_row.cpp: the three parts of the city
extern const LevelRow Vellgrove26LevelRow, Vellgrove27LevelRow, Vellgrove28LevelRow;
// fields/skarnhold/level_row.cpp: the outside and the inside of the castle
extern const LevelRow SkarnholdOutLevelRow, SkarnholdInLevelRow;
// fields/orlumbra/level_row.cpp
extern const LevelRow OrlumbraLevelRow;
// fields/past/level_row.cpp
extern const LevelRow PastLevelRow;
// stages/lumitrack/level_row.cpp
extern const LevelRow LumitrackLevelRow;
// stages/nimbrel/level_row.cpp: the two flights
extern const LevelRow NimbrelALevelRow, NimbrelBLevelRow;
// stages/dunmarro/level_row.cpp
extern const LevelRow DunmarroLevelRow;
// garden/race/level_row.cpp: the three gardens and the race
extern const LevelRow Garden1LevelRow, Garden2LevelRow, Garden3LevelRow, GardenRaceLevelRow;
