/*
 * Fills the boss tables with pointers into loaded data modules, which can't be written as
 * constants. RegisterBossTableBinding hands the two binders over, each wrapped to wait for the
 * data modules; until a binder has run, its tables hold no usable pointers. The binders write
 * fixed-size global arrays in place, so code may keep the address of a table across the binding.
 */
#include "bosses/boss_tables.h"

#include "core/bind/bound_exports.h"
#include "core/bind/slot_binding.h"

VertexJoinEntry Murko0Joins[18];
MotionTableEntry Murko0MotionTable[18];
ObjectNode* Murko0NodeListA[7];
ObjectNode* Murko0NodeListB[24];
Action RobotBossActions[3][3];

namespace {

constexpr DataModule kChr = DataModule::Chr;
constexpr DataModule kMurko = DataModule::BossMurko0;

} // namespace

// The first Murko's module: its join list, motion table and node lists.
void BindMurkoModels() {
    const char* murkoObjects = "___BOSSMURKO0_OBJECTS";
    ObjectNode* murkoBase = BoundExport<ObjectNode>(kMurko, murkoObjects, 33);
    for (int j = 0; j < 17; ++j) {
        // Joins neighbours in a chain: j = 0 takes objects 1 and 2, j = 16 takes 17 and 18. The
        // pair lists repeat after six joins.
        Murko0Joins[j] = {murkoBase, BoundExport<ObjectNode>(kMurko, murkoObjects, 1 + j), BoundExport<ObjectNode>(kMurko, murkoObjects, 2 + j),
                          JoinPairCounts[j % 6], kJoinMidpoint, 0, 0, nullptr, JoinPairArrays[j % 6]};
    }
    Murko0Joins[17] = {};
    const int murkoActions[18] = {15, 13, 16, 0, 1, 2, 6, 7, 8, 9, 12, 3, 10, 11, 4, 5, 14, 4};
    for (int r = 0; r < 18; ++r) {
        // The row number is the table's own order, not the module's: row 0 takes action 15, and
        // rows 14 and 17 both take action 4.
        Murko0MotionTable[r] = {BoundExport<Action>(kMurko, "___BOSSMURKO0_ACTIONS", murkoActions[r]), 40, kMotionLoop,
                                static_cast<uint16_t>(r), 0.25f, 1.0f};
    }
    BindExportList(Murko0NodeListA, kMurko, murkoObjects, {20, 21, 22, 23, 25, 34, kNoElement});
    // 23 nodes and the closing kNoElement fill the 24 places exactly; a longer list needs a larger
    // array here and in the header.
    BindExportList(Murko0NodeListB, kMurko, murkoObjects,
             {7, 6, 20, 21, 22, 23, 25, 8, 9, 10, 11, 13, 5, 28, 29, 30, 31, 32, 15, 16, 17, 18, 19, kNoElement});
}

// The three robot bosses: the program's trees with the Q-702's motions.
void BindRobotBossActions() {
    const int robotMotions[3][3] = {{2, 0, 3}, {0, 3, 2}, {3, 0, 2}};
    for (int b = 0; b < 3; ++b) {
        for (int m = 0; m < 3; ++m)
            RobotBossActions[b][m] = {ProgramTree(b + 1), BoundExport<Motion>(kChr, "___Q702_MOTIONS", robotMotions[b][m])};
    }
}

Action* Murko0MotionAction(int row) { return row >= 0 && row < 18 ? Murko0MotionTable[row].action : nullptr; }

// The first fight's own models (bosses/murko/form0/murko0_models.cpp).
void RegisterMurko0ModelBinding();

void RegisterBossTableBinding() {
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindMurkoModels>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindRobotBossActions>);
    RegisterMurko0ModelBinding();
}
