// The past's level row.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "fields/field_control.h"

constinit const LevelRow PastLevelRow = {
    .level = Level::Past,
    .levelTask = PastLevelTask,
    .bgTask = PastBackground,
    .files = NamedFiles("Past", 0, 3, AllocateFieldMessageBuffer),
    .soundSet = 45,
};
