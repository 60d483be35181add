#pragma once
// The floating arena the ZERO and Q701R fights share as the program's own
// land: 50 entries, the four pieces round the arena at 681.5 (entries 0-3,
// and again 46-49 with the flags of the second set, as the clip level picks
// one set) and a floor of 6 x 7 tiles.
#include <cstdint>
#include <vector>

#include "core/bind/land_records.h"
#include "stages/common/quad_models.h"

constexpr int kFloatingArenaEntries = 50;

// How far the floor reaches: inside a fence, 232 round the middle; open,
// as far as the pieces do, so that a player thrown back from the edge of
// the fight still stands on it.
enum class FloatingArenaFloor { Fenced, Open };

// Lays the 50 entries into `entries` (models kept in `store`): the floor at
// `floorY` reaching as `floor` says, its tiles showing pictures
// `firstFloorPicture` to + 3 of the arena's list, the pieces pictures 4-7.
void BuildFloatingArenaEntries(QuadModelStore& store, std::vector<LandEntry>& entries, float floorY,
                               uint32_t firstFloorPicture, FloatingArenaFloor floor);

// The clip level's pick on a table over those entries (`all`, the first):
// below 2 entries 4-49, else 0-45 with the pieces' alpha blending cleared.
void ApplyClipLevelToFloatingArena(LandTable& table, LandEntry* all, int32_t clipLevel);
