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

constinit const LevelRow OrlumbraLevelRow = {
    .level = Level::Orlumbra,
    .levelTask = OrlumbraLevelMain,
    .bgTask = OrlumbraBackground,
    .files = NamedFiles("OL", 0, 4, AllocateFieldMessageBuffer),
    .lights = {.pick = PickLights},
    .soundSet = 45,
};
