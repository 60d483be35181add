// What Gub's module takes from the character library's bound tables. Only
// this file reads the tables themselves; the module sees its own rows.
#include "characters/gub/gub_bound.h"

#include "core/bind/character_tables.h"
#include "core/bind/data_modules.h"

namespace gub {

uint32_t BoundMotionRows() { return sizeof(GubMotionTable) / sizeof(GubMotionTable[0]); }

BoundMotionRow BoundMotion(uint32_t row) {
    if (row >= BoundMotionRows()) return {};
    const MotionTableEntry& e = GubMotionTable[row];
    return {e.action, e.nodeNumber, e.playMode, e.nextMotion, e.blendStep, e.frameStep};
}

ObjectNode* const* BoundHeadNodes() { return GubNodeTriple.nodes; }

ObjectNode* BoundLureTree(int32_t upgrades) { return GubLureTrees[upgrades < 0 ? 0 : upgrades > 4 ? 4 : upgrades]; }

ObjectNode* BoundObjectNode(uint32_t k) {
    return AreDataModulesLoaded() ? DataExport<ObjectNode>(DataModule::Chr, "___GUB_OBJECTS", k) : nullptr;
}

void FillBoundMotionSlots() {
    if (!AreDataModulesLoaded()) return;
    static const uint32_t kElements[5] = {4, 4, 29, 30, 30};
    for (int i = 0; i < 5; ++i)
        GubMotionTable[50 + i].action = DataExport<Action>(DataModule::Chr, "___GUB_ACTIONS", kElements[i]);
}

} // namespace gub
