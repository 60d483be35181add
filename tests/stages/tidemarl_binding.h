#pragma once
// The beach's own stage data bound as the game binds it at start-up, for as
// long as the record lives; then the level slots, pack list and path lists
// it filled are as they were.
#include "core/ids.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "objects/object_system.h"
#include "player/land/land_table.h"
#include "stages/tidemarl/stage_data.h"

class TidemarlBinding {
public:
    TidemarlBinding() : savedPaths_(ActPathListTable) { BindTidemarlStageData(); }
    ~TidemarlBinding() {
        for (int act = 0; act < 3; ++act) ClearLandTableSlot(Level::Tidemarl, act);
        StageObjectTexTable[Level::Tidemarl] = nullptr;
        ActPathListTable = savedPaths_;
    }
    TidemarlBinding(const TidemarlBinding&) = delete;
    TidemarlBinding& operator=(const TidemarlBinding&) = delete;

private:
    const ActPathList* savedPaths_;
};
