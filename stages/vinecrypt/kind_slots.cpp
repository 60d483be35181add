// The slots the ruin's own kinds read, for the stage start's "unbound" line
// and the drawing checks. The shapes are the program's own
// (stage_data.cpp), the pictures the ruin's object packs.
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/ids.h"
#include "stages/kind_slots.h"
#include "stages/vinecrypt/box_piles.h"
#include "stages/vinecrypt/footholds.h"
#include "stages/vinecrypt/light_puzzle.h"
#include "stages/vinecrypt/phase_panels.h"
#include "stages/vinecrypt/rising_boxes.h"
#include "stages/vinecrypt/ruin_grass.h"
#include "stages/vinecrypt/snake_statues.h"
#include "stages/vinecrypt/switches.h"
#include "stages/vinecrypt/traps.h"
#include "stages/vinecrypt/water_surface.h"
#include "stages/vinecrypt/waterfall.h"

// Builds one table that ties each object kind's name to the variables its models are read from,
// and hands it to RegisterKindModelSlots. A row holds the kind's name, its list of slots, the
// level number and, for a kind with nothing to draw, a note that gives the reason. The slots sit
// in the records of the ruin's other modules, such as LightPuzzle, RuinTraps and RuinFootholds, so
// a member renamed or moved there has to be followed here. The function itself loads and draws
// nothing; it just describes where the kinds look.
void RegisterVinecryptKindSlots() {
    // Shared by the rows so that they all carry the same level number.
    constexpr int ruin = Level::Vinecrypt;
    // The table is static, so it is built on the first call and stays alive until the program
    // ends. Several kinds may name one slot: TogedaiUD and TogedaiD share spikeStand, the three
    // HebiZou kinds share statue and base, and Hasira2 takes LightPuzzle.pillar as O HOGHASIRA
    // does, while Hasira1 has its own pillar in RuinFootholds. O Dou1 and O Dou2 have empty lists,
    // and their fourth field says why. Kind names mix spaces and underscores, as in O RMIRROR and
    // O_MRSNA, so copy a name exactly instead of tidying it.
    static const std::vector<KindModelSlots> rows = {
        {"O RMIRROR", {ZX_MODEL_SLOT(LightPuzzle.handMirror), ZX_MODEL_SLOT(LightPuzzle.mirrorGlass)}, ruin},
        {"O_MRSNA", {ZX_MODEL_SLOT(LightPuzzle.torch)}, ruin},
        {"O BIGMR", {ZX_MODEL_SLOT(LightPuzzle.bigMirror), ZX_MODEL_SLOT(LightPuzzle.glow)}, ruin},
        {"O HOGHASIRA", {ZX_MODEL_SLOT(LightPuzzle.pillar)}, ruin},
        {"O FOG_LI", {ZX_MODEL_SLOT(LightPuzzle.lightCone)}, ruin},
        {"O FOG_SW", {ZX_MODEL_SLOT(LightPuzzle.fogSwitchMarker)}, ruin},
        {"O RLIGHT", {ZX_MODEL_SLOT(LightPuzzle.ruinLight)}, ruin},
        {"AokiSwitch",
         {ZX_MODEL_SLOT(VinecryptSwitches.aokiBase), ZX_MODEL_SLOT(VinecryptSwitches.aokiButton)},
         ruin},
        {"O SW DOOR",
         {ZX_MODEL_SLOT(VinecryptSwitches.door), ZX_MODEL_SLOT(VinecryptSwitches.doorFrame),
          ZX_MODEL_SLOT(VinecryptSwitches.doorSwitchBase), ZX_MODEL_SLOT(VinecryptSwitches.doorSwitchButton)},
         ruin},
        {"O SW DOOR X",
         {ZX_MODEL_SLOT(VinecryptSwitches.door), ZX_MODEL_SLOT(VinecryptSwitches.doorFrame)},
         ruin},
        {"O Dou1", {}, ruin, "a marker: it only tells the doors where they stand"},
        {"O Dou2", {}, ruin, "a marker: it only tells the doors where they stand"},
        {"O TSWITCH",
         {ZX_MODEL_SLOT(PhasePanels.switchObject), ZX_MODEL_SLOT(PhasePanels.switchLamps)},
         ruin},
        {"O TPANEL",
         {ZX_MODEL_SLOT(PhasePanels.panel), ZX_MODEL_SLOT(PhasePanels.glow), ZX_MODEL_SLOT(PhasePanels.pulse),
          ZX_MODEL_SLOT(PhasePanels.panelLand), ZX_MODEL_SLOT(PhasePanels.panelTexlist)},
         ruin},
        {"O TAKI", {ZX_MODEL_SLOT(RuinWater.waterfall)}, ruin},
        {"O TAP", {ZX_MODEL_SLOT(RuinWater.tapBody), ZX_MODEL_SLOT(RuinWater.tapStream)}, ruin},
        {"O Suimen",
         {ZX_MODEL_SLOT(WaterSurface.water), ZX_MODEL_SLOT(WaterSurface.land),
          ZX_MODEL_SLOT(WaterSurface.floatSwitch)},
         ruin},
        {"TogedaiUD", {ZX_MODEL_SLOT(RuinTraps.spikeStand)}, ruin},
        {"TogedaiD", {ZX_MODEL_SLOT(RuinTraps.spikeStand)}, ruin},
        {"Gate", {ZX_MODEL_SLOT(RuinTraps.gate)}, ruin},
        {"Toge", {ZX_MODEL_SLOT(RuinTraps.spikes)}, ruin},
        {"BurningBow", {ZX_MODEL_SLOT(RuinTraps.bow), ZX_MODEL_SLOT(RuinTraps.arrow)}, ruin},
        {"O RNDBOX", {ZX_MODEL_SLOT(RisingBoxes.box)}, ruin},
        {"O R DBOX", {ZX_MODEL_SLOT(RisingBoxes.damageBox)}, ruin},
        {"O RRAF",
         {ZX_MODEL_SLOT(RisingBoxes.hub), ZX_MODEL_SLOT(RisingBoxes.wheel),
          ZX_MODEL_SLOT(RisingBoxes.horns[0]), ZX_MODEL_SLOT(RisingBoxes.horns[1]),
          ZX_MODEL_SLOT(RisingBoxes.drumLand)},
         ruin},
        {"O FIRE", {ZX_MODEL_SLOT(SnakeStatues.effectTexlist), ZX_MODEL_SLOT(SnakeStatues.fireFrame)}, ruin},
        {"HebiZou", {ZX_MODEL_SLOT(SnakeStatues.statue), ZX_MODEL_SLOT(SnakeStatues.base)}, ruin},
        {"HebiZouL", {ZX_MODEL_SLOT(SnakeStatues.statue), ZX_MODEL_SLOT(SnakeStatues.base)}, ruin},
        {"HebiZouR", {ZX_MODEL_SLOT(SnakeStatues.statue), ZX_MODEL_SLOT(SnakeStatues.base)}, ruin},
        {"HebiGate", {ZX_MODEL_SLOT(SnakeStatues.gate), ZX_MODEL_SLOT(SnakeStatues.gateLand)}, ruin},
        {"O BROOBJ", {ZX_MODEL_SLOT(BoxPilePartTable[0])}, ruin},
        {"HakoAF", {ZX_MODEL_SLOT(BoxPilePartTable[0])}, ruin},
        {"TurnCube", {ZX_MODEL_SLOT(TurnCubeTree)}, ruin},
        {"KusaA", {ZX_MODEL_SLOT(RuinGrass.tufts[0])}, ruin},
        {"KusaB", {ZX_MODEL_SLOT(RuinGrass.tufts[1])}, ruin},
        {"KusaC", {ZX_MODEL_SLOT(RuinGrass.tufts[2])}, ruin},
        {"Shitakusa", {ZX_MODEL_SLOT(RuinGrass.under)}, ruin},
        {"GakeKusa", {ZX_MODEL_SLOT(RuinGrass.cliff)}, ruin},
        {"Ashiba01", {ZX_MODEL_SLOT(RuinFootholds.ashiba[0])}, ruin},
        {"Ashiba02", {ZX_MODEL_SLOT(RuinFootholds.ashiba[1])}, ruin},
        {"Ashiba03", {ZX_MODEL_SLOT(RuinFootholds.ashiba[2])}, ruin},
        {"Ashikabe01", {ZX_MODEL_SLOT(RuinFootholds.ashikabe[0])}, ruin},
        {"Ashikabe02", {ZX_MODEL_SLOT(RuinFootholds.ashikabe[1])}, ruin},
        {"UkiUki", {ZX_MODEL_SLOT(RuinFootholds.ukiUki)}, ruin},
        {"VinecryptJumpdai", {ZX_MODEL_SLOT(RuinFootholds.jumpBoard)}, ruin},
        {"Hasira1", {ZX_MODEL_SLOT(RuinFootholds.pillar)}, ruin},
        {"Hasira2", {ZX_MODEL_SLOT(LightPuzzle.pillar)}, ruin},
        {"Sekicyuu", {ZX_MODEL_SLOT(RuinFootholds.stonePost)}, ruin},
        {"Terasu", {ZX_MODEL_SLOT(RuinFootholds.smallRuin)}, ruin},
    };
    // The table is built once, but this call is made each time the function runs, with the same
    // rows. A row added above needs no other change here to be handed over.
    RegisterKindModelSlots(rows);
}
