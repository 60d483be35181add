// Skarnhold's level rows: the outside of the castle (lit as the beach's act
// 0) and its inside.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "fields/field_control.h"

namespace {

void PickLights(int32_t& level, int32_t& act) {
    level = Level::Tidemarl;
    act = 0;
}

} // namespace

constinit const LevelRow SkarnholdOutLevelRow =
    FieldLevelRow(Level::SkarnholdOut, SkarnholdLevelMain, SkarnholdBackground, "SK", 0, 6, 36,
                  // the outside has a seventh act: the ship's departure
                  LibraryLand(DataModule::Zor01, "___LANDTABLESK", 7), {.pick = PickLights});
constinit const LevelRow SkarnholdInLevelRow =
    FieldLevelRow(Level::SkarnholdIn, SkarnholdInLevelTask, SkarnholdInBgTask, "SK", 30, 6, 36,
                  LibraryLand(DataModule::Zev01O, "___LANDTABLESK", 6));
