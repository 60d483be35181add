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

constinit const LevelRow SkarnholdOutLevelRow = {
    .level = Level::SkarnholdOut,
    .levelTask = SkarnholdLevelMain,
    .bgTask = SkarnholdBackground,
    .files = NamedFiles("SK", 0, 6, AllocateFieldMessageBuffer),
    .lights = {.pick = PickLights},
    .soundSet = 36,
};
constinit const LevelRow SkarnholdInLevelRow = {
    .level = Level::SkarnholdIn,
    .levelTask = SkarnholdInLevelTask,
    .bgTask = SkarnholdInBgTask,
    .files = NamedFiles("SK", 30, 6, AllocateFieldMessageBuffer),
    .soundSet = 36,
};
