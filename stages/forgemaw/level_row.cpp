// Forgemaw's level row.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "stages/forgemaw/forgemaw_services.h"

constinit const LevelRow ForgemawLevelRow =
    PlayedLevelRow(Level::Forgemaw, nullptr, nullptr, ApplyClipLevelToForgemaw, NumberedFiles("10", 4), 37);
