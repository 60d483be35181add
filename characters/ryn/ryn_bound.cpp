// What Ryn's module takes from the character library's bound tables. Only
// this file reads the tables themselves; the module sees its own rows.
#include <string>

#include "characters/ryn/ryn_bound.h"
#include "core/bind/character_tables.h"
#include "core/bind/data_modules.h"

namespace ryn {

namespace {

constexpr uint32_t kObjects = 78;
ObjectNode* objectCache[kObjects];
const DataLibrary* cachedLibrary;

} // namespace

uint32_t BoundMotionRows() { return sizeof(RynMotionTable) / sizeof(RynMotionTable[0]); }

BoundMotionRow BoundMotion(uint32_t row) {
    if (row >= BoundMotionRows()) return {};
    const MotionTableEntry& e = RynMotionTable[row];
    return {e.action, e.nodeNumber, e.playMode, e.nextMotion, e.blendStep, e.frameStep};
}

ObjectNode* const* RynHeadNodes() { return RynNodeTriple.nodes; }

// Her object table, looked up once per loaded library; an element the
// library lacks is null (that part is then left alone).
ObjectNode* RynObject(uint32_t k) {
    const DataLibrary* lib = DataModules[static_cast<int>(DataModule::Chr)];
    if (lib == nullptr || k >= kObjects) return nullptr;
    if (lib != cachedLibrary) {
        for (uint32_t i = 0; i < kObjects; ++i) {
            std::string error;
            objectCache[i] =
                static_cast<ObjectNode*>(const_cast<DataLibrary*>(lib)->element("___RYN_OBJECTS", i, error));
        }
        cachedLibrary = lib;
    }
    return objectCache[k];
}

void* RynElement(const char* exportName, uint32_t k) {
    const DataLibrary* lib = DataModules[static_cast<int>(DataModule::Chr)];
    if (lib == nullptr) return nullptr;
    std::string error;
    return const_cast<DataLibrary*>(lib)->element(exportName, k, error);
}

} // namespace ryn
