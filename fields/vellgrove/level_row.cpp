// Vellgrove's level rows, one for each of its three parts; the first picks
// its acts' lights by the time of day and the side the player came in by.
#include "objects/level_rows.h"

#include "core/flow/story/story.h"
#include "core/ids.h"
#include "fields/field_control.h"

namespace {

// Act 2 keeps its own; act 5, and act 4 entered from inside, take act 0's;
// the others take act 0's by day, 1's in the evening and 3's at night.
void PickLights(int32_t&, int32_t& act) {
    if (act == 2) return;
    if (act == 5 || (act == 4 && GetVellgroveEntrySide() == 2)) {
        act = 0;
        return;
    }
    const int32_t t = GetFieldTimeOfDay();
    act = t == 1 ? 1 : t == 2 ? 3 : 0;
}

constexpr LevelRow Part(int level, LevelLights lights) {
    return FieldLevelRow(level, VellgroveLevelMain, VellgroveBackground, "VG", 0, 6, 54,
                         LibraryLand(DataModule::Dad00, "___LANDTABLEVG", 6), lights);
}

} // namespace

constinit const LevelRow Vellgrove26LevelRow = Part(Level::VellgroveFirst, {.pick = PickLights});
constinit const LevelRow Vellgrove27LevelRow = Part(Level::VellgroveFirst + 1, {});
constinit const LevelRow Vellgrove28LevelRow = Part(Level::VellgroveLast, {});
