#pragma once
// The clip level (0 most detail .. 2 least) decides how the four
// half-transparent pieces of the Murko 6 arena (level 18) draw. Each of the
// arena's two land tables holds the pieces twice, first and last: the
// start-up keeps one copy. A keeps act 1's table, B act 0's.
#include <cstdint>

struct LandTable;

// Below clip level 2 the first copy goes, and the pieces draw after all
// else, blended; at 2 the last copy goes and the pieces lose their blending.
// The start-up calls each once; the tables are changed for the run, so a
// second call does nothing.
void ApplyClipLevelA(int32_t clipLevel);
void ApplyClipLevelB(int32_t clipLevel);

// One table's edit: false (and nothing changed) when the table is absent or
// too short to hold both copies.
// Exported for tests.
bool TrimArenaLandTable(LandTable* table, int32_t clipLevel);
