// What Q-702's module takes from the character library's bound tables. The
// tables' own play-mode names clash with the player framework's, so only
// this file sees them.
#include "characters/q702/q702_bound.h"

#include "core/bind/bound_tables.h"
#include "core/bind/character_tables.h"

namespace q702 {

uint32_t BoundMotionRows() { return sizeof(Q702MotionTable) / sizeof(Q702MotionTable[0]); }

BoundMotionRow BoundMotion(uint32_t row) {
    if (row >= BoundMotionRows()) return {};
    const MotionTableEntry& e = Q702MotionTable[row];
    return {e.action, e.nodeNumber, e.playMode, e.nextMotion, e.blendStep, e.frameStep};
}

Action* BoundGunAction(int32_t index) {
    if (index < 0 || index >= 6) return nullptr;
    return Q702TargetEffectActions[index];
}

} // namespace q702
