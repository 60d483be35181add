// The slots the volcano's own kinds read, for the stage start's "unbound"
// line and the drawing checks. The shapes are the program's own
// (stage_data.cpp), the pictures the volcano's object packs.
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/ids.h"
#include "stages/cindrel/breaking_steps.h"
#include "stages/cindrel/creatures.h"
#include "stages/cindrel/eruption.h"
#include "stages/cindrel/fires.h"
#include "stages/cindrel/ladders.h"
#include "stages/cindrel/lava.h"
#include "stages/cindrel/lights.h"
#include "stages/cindrel/mechanisms.h"
#include "stages/cindrel/propeller.h"
#include "stages/cindrel/rocks.h"
#include "stages/cindrel/scenery.h"
#include "stages/cindrel/swinging.h"
#include "stages/kind_slots.h"

// A rope bridge's slots: its collision shape and its planks.
#define BRIDGE_SLOTS(i)                                                                                      \
    { ZX_MODEL_SLOT(CindrelBridges[i].model), ZX_MODEL_SLOT(CindrelBridges[i].plankModel) }

// Each row gives a kind's name, the global slots its code reads, the level, and for some kinds a
// note. Every row with an empty slot list carries a note saying why there is nothing to bind, so a
// new kind without shapes needs one as well. When a kind's code starts to read another model or
// texture list, its row has to gain that slot, because nothing here derives the list from the
// code. The names are spelled with differing case, spaces and underscores, so copy a kind's name
// exactly instead of tidying it.
void RegisterCindrelKindSlots() {
    // One constant serves every row, so the whole table belongs to a single level; a kind from
    // another level does not belong in it.
    constexpr int cinder = Level::Cindrel;
    // Being static, the table is built once, on the first call, and later calls pass the same rows
    // again. Several rows may name one slot: the sea, the raft, the pool and the robot's floor all
    // list CindrelLava.texlist, and both breaking steps list BreakStepModels[0], so one unbound
    // slot can concern several kinds. Array indices follow the kind's own code, not the digit in
    // its name: "o_untei6" reads LadderModels[3] because Untei6Main passes type 3. BRIDGE_SLOTS
    // expands to a whole braced list, so the bridge rows add no braces around it.
    static const std::vector<KindModelSlots> rows = {
        {"o_honoo", {ZX_MODEL_SLOT(CindrelFires.jet)}, cinder},
        {"o_komokosu", {ZX_MODEL_SLOT(CindrelPropModels[kPropKomokosu])}, cinder},
        {"O HAKA", {ZX_MODEL_SLOT(CindrelPropModels[kPropHaka])}, cinder},
        {"O CHAIR", {ZX_MODEL_SLOT(CindrelPropModels[kPropChair])}, cinder},
        {"O PIPEI", {ZX_MODEL_SLOT(CindrelPropModels[kPropPipeI])}, cinder},
        {"O PIPEL", {ZX_MODEL_SLOT(CindrelPropModels[kPropPipeL])}, cinder},
        {"O PIPEBOX", {ZX_MODEL_SLOT(CindrelPropModels[kPropPipeBox])}, cinder},
        {"O SAKU", {ZX_MODEL_SLOT(CindrelPropModels[kPropSaku])}, cinder},
        {"O SAKU2", {ZX_MODEL_SLOT(CindrelPropModels[kPropSaku2])}, cinder},
        {"O ROUYA", {ZX_MODEL_SLOT(CindrelPropModels[kPropRouya])}, cinder},
        {"O SIGNBOARD", {ZX_MODEL_SLOT(CindrelPropModels[kPropSignboard])}, cinder},
        {"O TREE1", {ZX_MODEL_SLOT(CindrelPropModels[kPropTree1])}, cinder},
        {"O TREE2", {ZX_MODEL_SLOT(CindrelPropModels[kPropTree2])}, cinder},
        {"MT_SOTO", {ZX_MODEL_SLOT(CindrelPropModels[kPropSoto])}, cinder},
        {"MT_TBOX", {ZX_MODEL_SLOT(CindrelPropModels[kPropTbox])}, cinder},
        {"MT_TSAKU", {ZX_MODEL_SLOT(CindrelPropModels[kPropTsaku])}, cinder},
        {"o_yougan", {ZX_MODEL_SLOT(CindrelLava.sea), ZX_MODEL_SLOT(CindrelLava.texlist)}, cinder},
        {"o_untei1", {ZX_MODEL_SLOT(LadderModels[0])}, cinder},
        {"o_untei2", {ZX_MODEL_SLOT(LadderModels[1])}, cinder},
        {"o_untei3", {ZX_MODEL_SLOT(LadderModels[2])}, cinder},
        {"o_untei6", {ZX_MODEL_SLOT(LadderModels[3])}, cinder},
        {"O BONEHEAD", {ZX_MODEL_SLOT(CindrelLights.boneHead)}, cinder},
        {"O BONESTICK",
         {ZX_MODEL_SLOT(CindrelLights.boneStick), ZX_MODEL_SLOT(CindrelLights.boneHead)},
         cinder},
        {"O MASIBA", {ZX_MODEL_SLOT(CindrelLava.raft), ZX_MODEL_SLOT(CindrelLava.texlist)}, cinder},
        {"O GRAVE",
         {ZX_MODEL_SLOT(CindrelLights.grave), ZX_MODEL_SLOT(CindrelLights.graveSwing),
          ZX_MODEL_SLOT(CindrelLights.graveFlame)},
         cinder},
        {"O LIGHT", {ZX_MODEL_SLOT(CindrelLights.lightBody), ZX_MODEL_SLOT(CindrelLights.lightPart)}, cinder},
        {"O LIGHTB", {ZX_MODEL_SLOT(CindrelLights.lightB)}, cinder},
        {"O VENT", {ZX_MODEL_SLOT(CindrelLights.vent)}, cinder},
        {"O HANMA", {ZX_MODEL_SLOT(CindrelSwing.hammerBase), ZX_MODEL_SLOT(CindrelSwing.hammer)}, cinder},
        {"O HATAKI", {ZX_MODEL_SLOT(CindrelSwing.paddlePost), ZX_MODEL_SLOT(CindrelSwing.paddle)}, cinder},
        {"OGL", {ZX_MODEL_SLOT(CindrelLights.ogl)}, cinder},
        {"O GEAR", {ZX_MODEL_SLOT(CindrelLights.gear)}, cinder},
        {"Ex Rock", {}, cinder, "a place kept for a rock: it takes itself off the set at once"},
        {"O Erupt",
         {ZX_MODEL_SLOT(CindrelEruption.crater), ZX_MODEL_SLOT(CindrelEruption.rock),
          ZX_MODEL_SLOT(CindrelEruption.blob)},
         cinder},
        {"O RELAY P", {ZX_MODEL_SLOT(CindrelRelayAction)}, cinder},
        {"O PROPELLER",
         {ZX_MODEL_SLOT(CindrelPropeller.platform), ZX_MODEL_SLOT(CindrelPropeller.base),
          ZX_MODEL_SLOT(CindrelPropeller.blades), ZX_MODEL_SLOT(CindrelPropeller.baseFar),
          ZX_MODEL_SLOT(CindrelPropeller.bladesFar)},
         cinder},
        {"O BREAKSTEP", {ZX_MODEL_SLOT(BreakStepModels[0])}, cinder},
        {"O BREAKSTEP2", {ZX_MODEL_SLOT(BreakStepModels[0])}, cinder},
        {"Mtn SpiderA", {ZX_MODEL_SLOT(SpiderAction)}, cinder},
        {"Mtn SpiderB", {ZX_MODEL_SLOT(SpiderAction)}, cinder},
        {"O Futa", {ZX_MODEL_SLOT(CindrelMechanisms.lidHalf)}, cinder},
        {"MagmaCnt", {}, cinder, "an invisible trigger over the lava: it only counts who stands in it"},
        {"Syuujin b", {ZX_MODEL_SLOT(CindrelMechanisms.syuujin[kSyuujinB])}, cinder},
        {"Syuujin r", {ZX_MODEL_SLOT(CindrelMechanisms.syuujin[kSyuujinR])}, cinder},
        {"Syuujin g", {ZX_MODEL_SLOT(CindrelMechanisms.syuujin[kSyuujinG])}, cinder},
        {"O MT KUSA",
         {ZX_MODEL_SLOT(CindrelMechanisms.grass), ZX_MODEL_SLOT(CindrelMechanisms.grassAction)},
         cinder},
        {"O TURI1", BRIDGE_SLOTS(0), cinder},
        {"O TURI2", BRIDGE_SLOTS(1), cinder},
        {"O TURI3", BRIDGE_SLOTS(2), cinder},
        {"O TURI4", BRIDGE_SLOTS(3), cinder},
        {"O ASIBA1", {ZX_MODEL_SLOT(CindrelFootholdModel)}, cinder},
        {"O Bat", {ZX_MODEL_SLOT(BatAction)}, cinder},
        {"O HAGO", {ZX_MODEL_SLOT(CindrelMechanisms.hago)}, cinder},
        {"O ZAKO",
         {ZX_MODEL_SLOT(RockShapeModels[0]), ZX_MODEL_SLOT(RockShapeModels[1]),
          ZX_MODEL_SLOT(RockShapeModels[2]), ZX_MODEL_SLOT(RockShapeModels[3]),
          ZX_MODEL_SLOT(RockShapeModels[4]), ZX_MODEL_SLOT(RockShapeModels[5])},
         cinder},
        {"O ZAKO_B",
         {ZX_MODEL_SLOT(RockShapeModels[0]), ZX_MODEL_SLOT(RockShapeModels[1]),
          ZX_MODEL_SLOT(RockShapeModels[2]), ZX_MODEL_SLOT(RockShapeModels[3]),
          ZX_MODEL_SLOT(RockShapeModels[4]), ZX_MODEL_SLOT(RockShapeModels[5])},
         cinder},
        {"O BPOLE", {ZX_MODEL_SLOT(PoleShapeModels[0]), ZX_MODEL_SLOT(PoleShapeModels[1])}, cinder},
        {"O DEKA", {ZX_MODEL_SLOT(DekaAction)}, cinder},
        {"O LAMP1", {ZX_MODEL_SLOT(CindrelLights.lamp[0]), ZX_MODEL_SLOT(CindrelLights.glowTexlist)}, cinder},
        {"O LAMP2", {ZX_MODEL_SLOT(CindrelLights.lamp[1]), ZX_MODEL_SLOT(CindrelLights.glowTexlist)}, cinder},
        {"O MYOUGAN", {ZX_MODEL_SLOT(CindrelLava.pool), ZX_MODEL_SLOT(CindrelLava.texlist)}, cinder},
        {"O BLOW", {}, cinder, "an invisible blower: it only sounds and pushes in its rhythm"},
        {"O BLOW2", {}, cinder, "the blower's still partner: it only marks itself running"},
        {"O YQ702", {ZX_MODEL_SLOT(CindrelLava.robotFloor), ZX_MODEL_SLOT(CindrelLava.texlist)}, cinder},
        {"E Q_704",
         {},
         cinder,
         "the robot builds its own shapes when it spawns: start-up binds nothing for it"},
    };
    // What an unbound slot costs differs by kind, which matters when reading the result. A jet or
    // ladder without its model is not drawn but still registers its collision. A raft without its
    // model also gets no ground node, because BuildRaftNode returns before making one, so it is
    // missing as a foothold too. A null lava texture list does not stop the drawing:
    // UseLavaTexlist then leaves the current list in place, and the lava is drawn with whatever
    // was set before it.
    RegisterKindModelSlots(rows);
}

#undef BRIDGE_SLOTS
