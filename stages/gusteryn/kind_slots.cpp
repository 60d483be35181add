// The slots the wind valley's own kinds read, for the stage start's
// "unbound" line and the drawing checks. The shapes are the program's own
// (models.cpp), the pictures the valley's object packs.
#include <vector>

#include "bosses/robots/q703/q703.h"
#include "core/bind/slot_binding.h"
#include "core/ids.h"
#include "stages/gusteryn/breakaways.h"
#include "stages/gusteryn/bridges.h"
#include "stages/gusteryn/plants.h"
#include "stages/gusteryn/props.h"
#include "stages/gusteryn/whirlwind.h"
#include "stages/gusteryn/wind.h"
#include "stages/kind_slots.h"

// Tells the stage start and the drawing checks which model and texture slots the valley's object
// kinds need. One call builds a table keyed by kind name and passes it whole to
// RegisterKindModelSlots. The slots live in shared globals such as GusterynProps, GusterynPlants
// and GusterynBridges, many of them filled by BuildGusterynObjectModels; nothing here builds or
// draws a shape. When a kind starts or stops using a slot, its row has to change with it, or the
// checks report on the wrong slots.
void RegisterGusterynKindSlots() {
    // The third field of each row, so the whole table is tied to this one level. The name alone
    // would not settle whose slots are meant: O MURKOE, for one, runs GemMain from the glacimor
    // stage's header, yet its row points at the gems in GusterynProps.
    constexpr int valley = Level::Gusteryn;
    // The B LEAF row takes these three slots as one list, so they must exist before the table's
    // initialiser runs. WC WIND needs only leaves[0] and spells out its own single entry. Unlike
    // the props and plants, the leaf shapes are not set by BuildGusterynObjectModels. The table
    // reads this list only on the first call, when the static below is initialised.
    const std::vector<ModelSlot> leaves = {ZX_MODEL_SLOT(GusterynWind.leaves[0]),
                                           ZX_MODEL_SLOT(GusterynWind.leaves[1]),
                                           ZX_MODEL_SLOT(GusterynWind.leaves[2])};
    // A row holds the kind's name, its slots, the level and, where the slot list is empty, a note
    // saying why; E Q-703, O_SETSMO and PU WIND are such rows, and a new row without slots should
    // carry a note too. Where one loop fills an array, its first element stands for the rest: O
    // SETIFF names flyingRocks[0] alone, because BuildPlants sets all of them together. Rows may
    // share a slot: O HANAB, O GRFLOWERA and O GRFLOWERB all name flowerB, since the object list
    // runs FlowerBExec for the three of them.
    static const std::vector<KindModelSlots> rows = {
        {"E Q-703",
         {},
         valley,
         "the robot builds its own shapes when it spawns: start-up binds nothing for it"},
        {"O TORBRI",
         {ZX_MODEL_SLOT(GusterynPieces.bridges[0]), ZX_MODEL_SLOT(GusterynPieces.bridges[1]),
          ZX_MODEL_SLOT(GusterynPieces.bridges[2]), ZX_MODEL_SLOT(GusterynPieces.bridges[3])},
         valley},
        {"O_SETSMO", {}, valley, "a smoke source: it only spawns puffs and debris of the common effects"},
        {"O_VCROK", {ZX_MODEL_SLOT(GusterynPieces.rocks[0]), ZX_MODEL_SLOT(GusterynPieces.rocks[1])}, valley},
        {"O_CUBES", {ZX_MODEL_SLOT(GusterynProps.statics[kPropCubeS])}, valley},
        {"O_CUBEM", {ZX_MODEL_SLOT(GusterynProps.statics[kPropCubeM])}, valley},
        {"O_CUBEL", {ZX_MODEL_SLOT(GusterynProps.statics[kPropCubeL])}, valley},
        {"O_UKISIM", {ZX_MODEL_SLOT(GusterynProps.statics[kPropFloatingIsland])}, valley},
        {"O TATES", {ZX_MODEL_SLOT(GusterynProps.statics[kPropTallRockS])}, valley},
        {"O TATEL", {ZX_MODEL_SLOT(GusterynProps.statics[kPropTallRockL])}, valley},
        {"O ISHIA", {ZX_MODEL_SLOT(GusterynProps.statics[kPropStoneA])}, valley},
        {"O ISHIB", {ZX_MODEL_SLOT(GusterynProps.statics[kPropStoneB])}, valley},
        {"O SAKUA", {ZX_MODEL_SLOT(GusterynProps.statics[kPropFenceA])}, valley},
        {"O SAKUB", {ZX_MODEL_SLOT(GusterynProps.statics[kPropFenceB])}, valley},
        {"O SAKUC", {ZX_MODEL_SLOT(GusterynProps.turning[kTurnFenceC])}, valley},
        {"O HANEA", {ZX_MODEL_SLOT(GusterynProps.turning[kTurnBladeA])}, valley},
        {"O HANEB", {ZX_MODEL_SLOT(GusterynProps.turning[kTurnBladeB])}, valley},
        {"O BIGFLO", {ZX_MODEL_SLOT(GusterynProps.turning[kTurnBigBlossom])}, valley},
        {"O BIGFLA", {ZX_MODEL_SLOT(GusterynProps.bigFlower)}, valley},
        {"O HASIE", {ZX_MODEL_SLOT(GusterynProps.postPair)}, valley},
        {"O GATE", {ZX_MODEL_SLOT(GusterynProps.gate)}, valley},
        {"O KAZAMI", {ZX_MODEL_SLOT(GusterynProps.weathervane)}, valley},
        {"O BALL", {ZX_MODEL_SLOT(GusterynProps.ball)}, valley},
        {"O WASI", {ZX_MODEL_SLOT(GusterynProps.eagle)}, valley},
        {"O MURKOE",
         {ZX_MODEL_SLOT(GusterynProps.gems[0]), ZX_MODEL_SLOT(GusterynProps.gems[1]),
          ZX_MODEL_SLOT(GusterynProps.gems[2]), ZX_MODEL_SLOT(GusterynProps.gemTexlist)},
         valley},
        {"O_TANPOPO",
         {ZX_MODEL_SLOT(GusterynPlants.dandelionStem), ZX_MODEL_SLOT(GusterynPlants.dandelionHead),
          ZX_MODEL_SLOT(GusterynPlants.fluff)},
         valley},
        {"O POPO",
         {ZX_MODEL_SLOT(GusterynPlants.pompomBase), ZX_MODEL_SLOT(GusterynPlants.pompomHeads[0]),
          ZX_MODEL_SLOT(GusterynPlants.pompomHeads[1])},
         valley},
        {"O POLINE",
         {ZX_MODEL_SLOT(GusterynPlants.flowerBase), ZX_MODEL_SLOT(GusterynPlants.springs[0]),
          ZX_MODEL_SLOT(GusterynPlants.springs[1])},
         valley},
        {"O YURE", {ZX_MODEL_SLOT(GusterynPlants.swayPlant)}, valley},
        {"O TREEM", {ZX_MODEL_SLOT(GusterynPlants.swayTree)}, valley},
        {"O HANAA", {ZX_MODEL_SLOT(GusterynPlants.flowerA)}, valley},
        {"O HANAB", {ZX_MODEL_SLOT(GusterynPlants.flowerB)}, valley},
        {"O GRFLOWERA", {ZX_MODEL_SLOT(GusterynPlants.flowerB)}, valley},
        {"O GRFLOWERB", {ZX_MODEL_SLOT(GusterynPlants.flowerB)}, valley},
        {"O SETIFF",
         {ZX_MODEL_SLOT(GusterynPlants.flyingRocks[0]), ZX_MODEL_SLOT(GusterynPlants.rockSourceMarker)},
         valley},
        {"B LEAF", leaves, valley},
        // The column shows a leaf where it blows, at the nearer detail levels.
        {"WC WIND", {ZX_MODEL_SLOT(GusterynWind.leaves[0])}, valley},
        {"PU WIND", {}, valley, "an invisible wind box: it only pushes the players"},
        {"O TURI1", {ZX_MODEL_SLOT(GusterynBridges.hanging[0])}, valley},
        {"O TURIBR",
         {ZX_MODEL_SLOT(GusterynBridges.hanging[0]), ZX_MODEL_SLOT(GusterynPieces.bridgePieces[0])},
         valley},
        {"O TURIBR2",
         {ZX_MODEL_SLOT(GusterynBridges.hanging[1]), ZX_MODEL_SLOT(GusterynPieces.bridgePieces[0])},
         valley},
        {"O Q702BR",
         {ZX_MODEL_SLOT(GusterynBridges.hanging[0]), ZX_MODEL_SLOT(GusterynBridges.target),
          ZX_MODEL_SLOT(GusterynBridges.targetTexlist)},
         valley},
        {"O STBRID", {ZX_MODEL_SLOT(GusterynBridges.stoneBridge)}, valley},
        {"O BROCU",
         {ZX_MODEL_SLOT(GusterynBridges.breakRocks[0]), ZX_MODEL_SLOT(GusterynBridges.breakRocks[1]),
          ZX_MODEL_SLOT(GusterynBridges.breakRocks[2])},
         valley},
        {"O BROOBJ", {ZX_MODEL_SLOT(GusterynBridges.rockNodes[0])}, valley},
        {"O TOROUT",
         {ZX_MODEL_SLOT(GusterynWhirlwind.layers[0]), ZX_MODEL_SLOT(GusterynWhirlwind.layers[1]),
          ZX_MODEL_SLOT(GusterynWhirlwind.layers[2]), ZX_MODEL_SLOT(GusterynWhirlwind.debris)},
         valley},
    };
    // The table is static, so it outlives this call and stays valid for as long as the program may
    // look at it. Its rows are made once, but every call reaches this line, so a second call hands
    // over the same rows again.
    RegisterKindModelSlots(rows);
}
