// The level rows of all levels, in level order. Each level's row is its own
// (objects/level_rows.h names the files).
#include "objects/level_rows.h"

#include "core/flow/stage.h"
#include "core/level_state.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The order matters: level numbers must rise from row to row, or CheckOrder stops the program.
// Numbers may be skipped; such levels get null entries.
constexpr const LevelRow* kRows[] = {
    &HammerGameLevelRow, &TidemarlLevelRow, &GusterynLevelRow, &LumifairLevelRow, &RushvaneLevelRow,
    &CindrelLevelRow, &AeroluneLevelRow, &VinecryptLevelRow, &GlacimorLevelRow, &JackorraLevelRow,
    &ForgemawLevelRow, &SteamvaultLevelRow,
    &Murko0LevelRow, &Murko2LevelRow, &Murko4LevelRow, &Murko6LevelRow, &PerfectMurkoLevelRow,
    &StingraxLevelRow, &StompaxLevelRow, &CoilraxLevelRow, &ZeroLevelRow, &Q701LevelRow, &Q701RFightLevelRow,
    &Vellgrove26LevelRow, &Vellgrove27LevelRow, &Vellgrove28LevelRow, &SkarnholdOutLevelRow, &SkarnholdInLevelRow,
    &OrlumbraLevelRow, &PastLevelRow,
    &LumitrackLevelRow, &NimbrelALevelRow, &NimbrelBLevelRow, &DunmarroLevelRow,
    &Garden1LevelRow, &Garden2LevelRow, &Garden3LevelRow, &GardenRaceLevelRow,
};

std::array<const LevelRow*, kLevelCount> RowByLevel;
// Each character's start positions, gathered from the rows' start points.
std::array<std::vector<StartPositionRecord>, kCharacterCount> StartsByCharacter;

// Rebuilds the lists from nothing, so a second fill does not double the entries.
// StartPositionTables points straight into these vectors, so they must not grow afterwards without
// the pointers being set again.
void GatherStarts() {
    for (std::vector<StartPositionRecord>& starts : StartsByCharacter) starts.clear();
    for (const LevelRow* row : LevelRows) {
        for (const LevelStart& s : row->starts) {
            // The character is used as an array index just below, so a wrong one stops the program
            // with the level named.
            if (s.character >= kCharacterCount) {
                std::fprintf(stderr, "level rows: level %d has a start for character %d\n", row->level, s.character);
                std::abort();
            }
            StartsByCharacter[s.character].push_back(
                {static_cast<uint16_t>(row->level), s.act, s.x, s.y, s.z, s.yaw});
        }
    }
    for (size_t c = 0; c < StartsByCharacter.size(); ++c) {
        std::vector<StartPositionRecord>& starts = StartsByCharacter[c];
        // The end mark is added after the last start and before data() is taken, since adding may
        // move the storage. A character without starts gets null, not a list holding only the
        // mark.
        if (!starts.empty()) starts.push_back({kLevelListEnd, 0, 0.0f, 0.0f, 0.0f, 0});
        StartPositionTables[c] = starts.empty() ? nullptr : starts.data();
    }
}

void CheckOrder() {
    const int bad = FirstLevelRowOutOfOrder(LevelRows);
    if (bad < 0) return;
    std::fprintf(stderr, "level rows: row %d (level %d) is out of order or out of range\n", bad, LevelRows[bad]->level);
    std::abort();
}

} // namespace

// Initialised at compile time, so it is already usable by code that runs during static
// initialisation, such as the fill at the end of the file.
constinit const std::span<const LevelRow* const> LevelRows = kRows;

int FirstLevelRowOutOfOrder(std::span<const LevelRow* const> rows) {
    // Starting at -1 lets level 0 pass and refuses negative numbers. Levels 0, 2, 2 give 2, the
    // index of the repeated one.
    int previous = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int level = rows[i]->level;
        if (level <= previous || level >= kLevelCount) return static_cast<int>(i);
        previous = level;
    }
    return -1;
}

const LevelRow* LevelRowFor(int level) {
    return level >= 0 && level < kLevelCount ? RowByLevel[static_cast<size_t>(level)] : nullptr;
}

void FillLevelTablesFromRows() {
    CheckOrder();
    // Everything is cleared first, so a level without a row reads null even when the tables held
    // something else before.
    RowByLevel.fill(nullptr);
    for (TaskFunc& f : LevelTaskTable) f = nullptr;
    for (TaskFunc& f : LevelBgTaskTable) f = nullptr;
    for (const LevelFiles*& f : LevelFileTable) f = nullptr;
    for (const LevelLights*& l : LevelLightsTable) l = nullptr;
    for (const LevelLand*& l : LevelLandTable) l = nullptr;
    std::array<const LevelLights*, std::size(kRows)> lights{};
    for (size_t i = 0; i < LevelRows.size(); ++i) {
        const LevelRow& row = *LevelRows[i];
        RowByLevel[static_cast<size_t>(row.level)] = &row;
        LevelTaskTable[row.level] = row.levelTask;
        LevelBgTaskTable[row.level] = row.bgTask;
        LevelFileTable[row.level] = &row.files;
        LevelLightsTable[row.level] = &row.lights;
        LevelLandTable[row.level] = &row.land;
        // Indexed by row and not by level number, so the light records have no gaps where level
        // numbers are skipped.
        lights[i] = &row.lights;
    }
    SetGameLightRecords(lights.data(), static_cast<int32_t>(lights.size()));
    GatherStarts();
}

// Each row that has a hook is called, whichever level clipLevel names; choosing by level is left
// to the hook.
void BindLevelRowStageData(int32_t clipLevel) {
    for (const LevelRow* row : LevelRows) {
        if (row->bindStageData != nullptr) row->bindStageData(clipLevel);
    }
}

// Before the program starts, as objects/object_lists.cpp fills its table.
static const bool kLevelTablesFilled = [] {
    // The statics defined above are ready by now, but the order between source files is not fixed:
    // a table filled here must not have a run-time initialiser of its own, which could run later
    // and wipe it.
    FillLevelTablesFromRows();
    return true;
}();
