// What Brakklod's module takes from the character library's bound tables.
// Only this file reads the tables themselves; the module sees its own rows.
#include "characters/brakklod/brakklod_bound.h"

#include "core/bind/character_tables.h"
#include "core/bind/data_modules.h"

#include <string>

namespace brakklod {

BoundMotionRow BoundMotion(uint32_t row) {
    if (row >= sizeof(BrakklodMotionTable) / sizeof(BrakklodMotionTable[0])) return {};
    const MotionTableEntry& e = BrakklodMotionTable[row];
    return {e.action, e.nodeNumber, e.playMode, e.blendStep};
}

ObjectNode* const* BoundHeadNodes() { return BrakklodNodeTriple.nodes; }

Action* BoundModuleAction(uint32_t k) {
    if (!AreDataModulesLoaded()) return nullptr;
    return DataExport<Action>(DataModule::Chr, "___BRAKKLOD_ACTIONS", 39 + (k & 1));
}

namespace {

// An element the library lacks is null here, not a stop: the model parts
// are looked up every pass and simply stay as they are without it.
void* element(const char* exportName, uint32_t k) {
    DataLibrary* lib = DataModules[static_cast<int>(DataModule::Chr)];
    if (lib == nullptr) return nullptr;
    std::string error;
    return lib->element(exportName, k, error);
}

} // namespace

ObjectNode* BoundObject(uint32_t k) { return static_cast<ObjectNode*>(element("___BRAKKLOD_OBJECTS", k)); }
Model* BoundModel(uint32_t k) { return static_cast<Model*>(element("___BRAKKLOD_MODELS", k)); }

Model* BoundSwayModel(uint32_t k) { return k < 3 ? BrakklodModelList[k] : nullptr; }

} // namespace brakklod
