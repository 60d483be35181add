// What Torvy's module takes from the character library's bound tables. The
// tables' own play-mode names clash with the player framework's, so only
// this file sees them.
#include "characters/torvy/torvy_bound.h"

#include "core/bind/character_tables.h"

namespace torvy {

uint32_t BoundMotionRows() { return sizeof(TorvyMotionTable) / sizeof(TorvyMotionTable[0]); }

BoundMotionRow BoundMotion(uint32_t row) {
    if (row >= BoundMotionRows()) return {};
    const MotionTableEntry& e = TorvyMotionTable[row];
    return {e.action, e.nodeNumber, e.playMode, e.nextMotion, e.blendStep, e.frameStep};
}

ObjectNode* const* BoundHeadNodes(uint32_t v) { return TorvyNodeTriples[v & 1].nodes; }

Action* BoundBoardAction(uint32_t motion) {
    if (motion < 107 || motion - 107 >= sizeof(TorvyBoardActions) / sizeof(TorvyBoardActions[0])) return nullptr;
    return TorvyBoardActions[motion - 107];
}

} // namespace torvy
