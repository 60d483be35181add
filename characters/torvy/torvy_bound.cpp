// What Torvy's module takes from the character library's bound tables. Only
// this file reads the tables themselves; the module sees its own rows.
#include "characters/torvy/torvy_bound.h"

#include "core/bind/character_tables.h"
#include "core/bind/data_modules.h"

#include <string>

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

namespace {

constexpr uint32_t kElements = 96;

// One export's elements, read again whenever another library is loaded.
struct ElementCache {
    const char* exportName;
    void* elements[kElements];
    const DataLibrary* library;

    void* get(uint32_t k) {
        const DataLibrary* lib = DataModules[static_cast<int>(DataModule::Chr)];
        if (lib == nullptr || k >= kElements) return nullptr;
        if (lib != library) {
            for (uint32_t i = 0; i < kElements; ++i) {
                std::string error;
                elements[i] = const_cast<DataLibrary*>(lib)->element(exportName, i, error);
            }
            library = lib;
        }
        return elements[k];
    }
};

ElementCache objects{"___FENNO_OBJECTS", {}, nullptr};
ElementCache models{"___FENNO_MODELS", {}, nullptr};

} // namespace

ObjectNode* BoundObject(uint32_t k) { return static_cast<ObjectNode*>(objects.get(k)); }
Model* BoundModel(uint32_t k) { return static_cast<Model*>(models.get(k)); }

} // namespace torvy
