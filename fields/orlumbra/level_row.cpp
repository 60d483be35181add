// Orlumbra's level row: its first three acts are lit by the time of day.
#include "objects/level_rows.h"

#include "core/flow/story/story.h"
#include "core/ids.h"
#include "fields/field_control.h"

namespace {

void PickLights(int32_t&, int32_t& act) {
    if (act < 3) act = GetFieldTimeOfDay();
}

} // namespace

constinit const LevelRow OrlumbraLevelRow =
    FieldLevelRow(Level::Orlumbra, OrlumbraLevelMain, OrlumbraBackground, "OL", 0, 4, 45,
                  LibraryLand(DataModule::Doz02, "___LANDTABLEOL", 4), {.pick = PickLights});
