// What Zibex's module takes from the character library's bound tables. Only
// this file reads the tables themselves; the module sees its own rows.
#include "characters/zibex/zibex_bound.h"

#include "core/bind/character_tables.h"
#include "core/bind/data_modules.h"

#include <string>

namespace zibex {

uint32_t BoundMotionRows() { return sizeof(ZibexMotionTable) / sizeof(ZibexMotionTable[0]); }

BoundMotionRow BoundMotion(uint32_t row) {
    if (row >= BoundMotionRows()) return {};
    const MotionTableEntry& e = ZibexMotionTable[row];
    return {e.action, e.nodeNumber, e.playMode, e.nextMotion, e.blendStep, e.frameStep};
}

ObjectNode* const* BoundHeadNodes() { return ZibexNodeTriple.nodes; }

Model* const* BoundModelList(uint32_t n) {
    return n < sizeof(ZibexModelLists) / sizeof(ZibexModelLists[0]) ? ZibexModelLists[n] : nullptr;
}

Action* BoundBoardAction(uint32_t motion) {
    if (motion < 102 || motion - 102 >= sizeof(ZibexBoardActions) / sizeof(ZibexBoardActions[0])) return nullptr;
    return ZibexBoardActions[motion - 102];
}

namespace {
constexpr uint32_t kObjects = 79; // 74-78: the super form's aura and jets
ObjectNode* objectCache[kObjects];
const DataLibrary* cachedLibrary;
} // namespace

// His object table, looked up once per loaded library; an element the
// library lacks is null (he is then drawn without that part).
ObjectNode* BoundObject(uint32_t k) {
    const DataLibrary* lib = DataModules[static_cast<int>(DataModule::Chr)];
    if (lib == nullptr || k >= kObjects) return nullptr;
    if (lib != cachedLibrary) {
        for (uint32_t i = 0; i < kObjects; ++i) {
            std::string error;
            objectCache[i] = static_cast<ObjectNode*>(
                const_cast<DataLibrary*>(lib)->element("___ZIBEX_OBJECTS", i, error));
        }
        cachedLibrary = lib;
    }
    return objectCache[k];
}

} // namespace zibex
