// What Q-702's module takes from the character library's bound tables. Only
// this file reads the tables themselves; the module sees its own rows.
#include "characters/q702/q702_bound.h"

#include "core/bind/bound_tables.h"
#include "core/bind/character_tables.h"
#include "core/bind/data_modules.h"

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

ObjectNode* const* BoundGunNodes() { return Q702PartList; }

Q702Data BoundData;

void BindQ702Data() {
    if (!AreDataModulesLoaded()) return;
    static constexpr uint32_t kObjects[6] = {2, 4, 6, 12, 13, 28};
    for (uint32_t k : kObjects) BoundData.objects[k] = DataExport<ObjectNode>(DataModule::Chr, "___Q702_OBJECTS", k);
    for (uint32_t k = 1; k < kBoundMaterials; ++k)
        BoundData.materials[k] = DataExport<ModelMaterial>(DataModule::Chr, "___Q702_MATERIALS", k);
}

} // namespace q702
