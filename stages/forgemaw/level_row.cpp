// Forgemaw's level row.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/forgemaw/forgemaw_services.h"

constinit const LevelRow ForgemawLevelRow = {
    .level = Level::Forgemaw,
    .bindStageData = ApplyClipLevelToForgemaw,
    .files = NumberedFiles("10", 4),
    .soundSet = 37,
};
