// The slots the gambling hall's own kinds read, for the stage start's
// "unbound" line and the drawing checks: the program's own stand-ins
// (stage_data.cpp).
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/ids.h"
#include "platform/kv/primitives.h"
#include "stages/jackorra/bumpers.h"
#include "stages/jackorra/cards.h"
#include "stages/jackorra/coin.h"
#include "stages/jackorra/counters.h"
#include "stages/jackorra/decorations.h"
#include "stages/jackorra/fan.h"
#include "stages/jackorra/flippers.h"
#include "stages/jackorra/gear.h"
#include "stages/jackorra/ladder.h"
#include "stages/jackorra/shower.h"
#include "stages/jackorra/tubes.h"
#include "stages/jackorra/gold.h"
#include "stages/jackorra/guides_lamps.h"
#include "stages/jackorra/hall_boards.h"
#include "stages/jackorra/hall_doors.h"
#include "stages/jackorra/hall_signs.h"
#include "stages/jackorra/hook.h"
#include "stages/jackorra/lanes.h"
#include "stages/jackorra/lid_arm.h"
#include "stages/jackorra/light_signs.h"
#include "stages/jackorra/lion.h"
#include "stages/jackorra/mirror_ball.h"
#include "stages/jackorra/neon_sign.h"
#include "stages/jackorra/rides.h"
#include "stages/jackorra/ring_hand.h"
#include "stages/jackorra/ring_machine.h"
#include "stages/jackorra/runners.h"
#include "stages/jackorra/shutters.h"
#include "stages/jackorra/slot_reels.h"
#include "stages/jackorra/statue.h"
#include "stages/jackorra/swarms.h"
#include "stages/jackorra/table_lamps.h"
#include "stages/jackorra/table_signs.h"
#include "stages/jackorra/targets.h"
#include "stages/jackorra/turning_decor.h"
#include "stages/jackorra/teleport_pot.h"
#include "stages/jackorra/zibex_statue.h"
#include "stages/jackorra/stage_data.h"

// A decoration's row: the model it draws.
#define ZX_DECORATION_ROW(name, d) {name, {ZX_MODEL_SLOT(HallDecorations.models[d])}, hall}

namespace {

// The pinball tables' own pieces.
void RegisterJackorraTableKindSlots() {
    // Each row below carries this value, so it has to be declared before the table. Being
    // constexpr, it is fixed at compile time, and the one-time setup of the static rows reads the
    // same value whichever call triggers it.
    constexpr int hall = Level::Jackorra;
    // A row reads as kind name, slots, level and, last, a note. The rows keep one rule: a note
    // stands exactly where the slot list is empty, and says why the kind has no model. CC3,
    // RightLane, Emergency and CardDisp are the four such rows here. A new kind without a model
    // should get its sentence too, or its empty braces would look like a forgotten slot. Left and
    // right kinds may name the same slots, as StoperL and StoperR both do with kicker[0] and
    // kicker[1], so changing one of those members touches both rows.
    static const std::vector<KindModelSlots> rows = {
        {"CC3", {}, hall, "the table camera: it moves the view to its presets and is never drawn"},
        {"Bumper1", {ZX_MODEL_SLOT(JackorraBumpers.bumper[0]), ZX_MODEL_SLOT(JackorraBumpers.bumper[1])}, hall},
        {"Bumper2", {ZX_MODEL_SLOT(JackorraBumpers.bumper[0]), ZX_MODEL_SLOT(JackorraBumpers.bumper[1])}, hall},
        {"SlingL", {ZX_MODEL_SLOT(JackorraBumpers.sling[0][0]), ZX_MODEL_SLOT(JackorraBumpers.sling[0][1])}, hall},
        {"SlingR", {ZX_MODEL_SLOT(JackorraBumpers.sling[1][0]), ZX_MODEL_SLOT(JackorraBumpers.sling[1][1])}, hall},
        {"StoperC",
         {ZX_MODEL_SLOT(JackorraBumpers.postBase[0]), ZX_MODEL_SLOT(JackorraBumpers.postBase[1]),
          ZX_MODEL_SLOT(JackorraBumpers.post[0]), ZX_MODEL_SLOT(JackorraBumpers.post[1])},
         hall},
        {"StoperL", {ZX_MODEL_SLOT(JackorraBumpers.kicker[0]), ZX_MODEL_SLOT(JackorraBumpers.kicker[1])}, hall},
        {"StoperR", {ZX_MODEL_SLOT(JackorraBumpers.kicker[0]), ZX_MODEL_SLOT(JackorraBumpers.kicker[1])}, hall},
        {"RollUpR", {ZX_MODEL_SLOT(JackorraLanes.turntable[0])}, hall},
        {"RollUpL", {ZX_MODEL_SLOT(JackorraLanes.turntable[1])}, hall},
        {"RollDownL", {ZX_MODEL_SLOT(JackorraLanes.turntable[2])}, hall},
        {"Tuuka", {ZX_MODEL_SLOT(JackorraLanes.lamp[0]), ZX_MODEL_SLOT(JackorraLanes.lamp[1])}, hall},
        {"RightLane", {}, hall, "a counting lane: an invisible box the ball rolls through"},
        {"Dtarget",
         {ZX_MODEL_SLOT(JackorraTargets.bankBase[0]), ZX_MODEL_SLOT(JackorraTargets.bankBase[1]),
          ZX_MODEL_SLOT(JackorraTargets.target)},
         hall},
        {"Dtarget2",
         {ZX_MODEL_SLOT(JackorraTargets.bankBase[0]), ZX_MODEL_SLOT(JackorraTargets.bankBase[1]),
          ZX_MODEL_SLOT(JackorraTargets.target)},
         hall},
        {"ShoogaiL", {ZX_MODEL_SLOT(JackorraTargets.gate)}, hall},
        {"ShoogaiR", {ZX_MODEL_SLOT(JackorraTargets.gate)}, hall},
        {"KuroKabe",
         {ZX_MODEL_SLOT(JackorraTargets.wallPanels[0]), ZX_MODEL_SLOT(JackorraTargets.wallPanels[1]),
          ZX_MODEL_SLOT(JackorraTargets.wallPanels[2])},
         hall},
        {"HoudaiL", {ZX_MODEL_SLOT(JackorraTargets.cannon), ZX_MODEL_SLOT(JackorraTargets.coins[0]),
                     ZX_MODEL_SLOT(JackorraTargets.coins[1])}, hall},
        {"HoudaiR", {ZX_MODEL_SLOT(JackorraTargets.cannon), ZX_MODEL_SLOT(JackorraTargets.coins[0]),
                     ZX_MODEL_SLOT(JackorraTargets.coins[1])}, hall},
        {"Roll",
         {ZX_MODEL_SLOT(JackorraSlot.reels[0]), ZX_MODEL_SLOT(JackorraSlot.reels[1]),
          ZX_MODEL_SLOT(JackorraSlot.reels[2])},
         hall},
        {"Card",
         {ZX_MODEL_SLOT(JackorraCards.faces[0]), ZX_MODEL_SLOT(JackorraCards.faces[1]),
          ZX_MODEL_SLOT(JackorraCards.faces[2]), ZX_MODEL_SLOT(JackorraCards.faces[3]),
          ZX_MODEL_SLOT(JackorraCards.faces[4]), ZX_MODEL_SLOT(JackorraCards.faces[5]),
          ZX_MODEL_SLOT(JackorraCards.faces[6]), ZX_MODEL_SLOT(JackorraCards.faces[7]),
          ZX_MODEL_SLOT(JackorraCards.faces[8])},
         hall},
        {"AkaAoMido",
         {ZX_MODEL_SLOT(JackorraTableLamps.lamps[0]), ZX_MODEL_SLOT(JackorraTableLamps.lamps[1]),
          ZX_MODEL_SLOT(JackorraTableLamps.lamps[2])},
         hall},
        {"BanjuDoor", {ZX_MODEL_SLOT(JackorraTableLamps.door)}, hall},
        {"Emergency", {}, hall, "a delayed kicker: an invisible sphere that kicks a ball held against it"},
        {"Saico", {ZX_MODEL_SLOT(JackorraTableLamps.dieFaces[0])}, hall},
        {"Idea", {ZX_MODEL_SLOT(JackorraIdeas.ideas[0]), ZX_MODEL_SLOT(JackorraIdeas.lamp)}, hall},
        {"CardDisp", {}, hall, "the hand: its cards are drawn on the screen's edge, no model"},
        {"Path", {ZX_MODEL_SLOT(JackorraRides.carriers[0]), ZX_MODEL_SLOT(JackorraRides.carriers[1])}, hall},
        {"JdaiL", {ZX_MODEL_SLOT(JackorraRides.ramps[0])}, hall},
        {"JdaiR", {ZX_MODEL_SLOT(JackorraRides.ramps[1])}, hall},
        {"Ideacap", {ZX_MODEL_SLOT(JackorraIdeas.caps[0])}, hall},
        {"Neon",
         {ZX_MODEL_SLOT(JackorraTableDecor.neon[0]), ZX_MODEL_SLOT(JackorraTableDecor.neon[1]),
          ZX_MODEL_SLOT(JackorraTableDecor.neon[2])},
         hall},
        {"PianTama", {ZX_MODEL_SLOT(JackorraHoppingEgg.base), ZX_MODEL_SLOT(JackorraHoppingEgg.egg)}, hall},
        {"Tanemono", {ZX_MODEL_SLOT(FlipPictureModels[0])}, hall},
        {"StarNeon", {ZX_MODEL_SLOT(JackorraTableSigns.star)}, hall},
        {"YajiNeon", {ZX_MODEL_SLOT(JackorraTableSigns.arrow)}, hall},
        {"Densyoku", {ZX_MODEL_SLOT(JackorraTableSigns.chain)}, hall},
        {"KazariYaji",
         {ZX_MODEL_SLOT(JackorraTableSigns.decorArrows[0]), ZX_MODEL_SLOT(JackorraTableSigns.decorArrows[1]),
          ZX_MODEL_SLOT(JackorraTableSigns.decorArrows[2]), ZX_MODEL_SLOT(JackorraTableSigns.decorArrows[3])},
         hall},
        {"BigStar", {ZX_MODEL_SLOT(BigStarSprite.frames)}, hall},
        {"Loop", {ZX_MODEL_SLOT(SparkleSprite.frames)}, hall},
        {"Neonkabe",
         {ZX_MODEL_SLOT(JackorraNeonWall.wall), ZX_MODEL_SLOT(JackorraNeonWall.panels[0]),
          ZX_MODEL_SLOT(JackorraNeonWall.panels[1]), ZX_MODEL_SLOT(JackorraNeonWall.panels[2])},
         hall},
        {"CardUV", {ZX_MODEL_SLOT(JackorraCardUv.panels[0].model)}, hall},
        {"SitaAlEgg", {ZX_MODEL_SLOT(JackorraLoopEggs.egg), ZX_MODEL_SLOT(JackorraLoopEggs.paths[0])}, hall},
        {"UeAlEgg", {ZX_MODEL_SLOT(JackorraLoopEggs.egg), ZX_MODEL_SLOT(JackorraLoopEggs.paths[1])}, hall},
        {"PianPach", {ZX_MODEL_SLOT(JackorraTableDecor.figures[0])}, hall},
        {"PianWalk", {ZX_MODEL_SLOT(JackorraTableDecor.figures[1])}, hall},
        {"PianFish", {ZX_MODEL_SLOT(JackorraTableDecor.figures[2])}, hall},
        {"PianSlee", {ZX_MODEL_SLOT(JackorraTableDecor.figures[3])}, hall},
    };
    // The rows are static, so they outlive this call, and anything that keeps a reference to them
    // or to their strings stays valid until the program ends. Slot indices are written by hand and
    // don't follow one left and right order: SlingL takes sling[0] and SlingR sling[1], but
    // RollUpR takes turntable[0] and RollUpL turntable[1], with RollDownL on turntable[2]. Check
    // the index against the piece's own arrays when a row is copied. Some rows name just the first
    // element of an array, as Saico does with dieFaces[0] and CardUV with panels[0].model, so a
    // row is not a full list of what its kind may draw.
    RegisterKindModelSlots(rows);
}

} // namespace

// Registers the kinds in two batches, the table pieces through the helper above and then the list
// built here, each handed over by its own RegisterKindModelSlots call. The helper has internal
// linkage, so this function is the way in for both batches from outside. Nothing here remembers an
// earlier call: a second one builds no new rows, since both vectors are static, but it passes both
// lists on again.
void RegisterJackorraKindSlots() {
    // The split between the two lists is not strict. The four flipper kinds and StartShot, which
    // shoots the ball up the table, have their rows in the list below and not in the helper's.
    // Search both lists before adding a table kind, so that one name does not end up with two
    // rows.
    RegisterJackorraTableKindSlots();
    // The name matters here as well as the value: ZX_DECORATION_ROW expands to text that ends in a
    // bare hall, which is looked up where the macro is used. Renaming this constant or moving it
    // below the rows would stop every decoration row from compiling.
    constexpr int hall = Level::Jackorra;
    // The initialiser runs once, on the first call, and not at program start, so whatever
    // ZX_MODEL_SLOT evaluates for a row is evaluated then. Decoration rows come from the macro:
    // ZX_DECORATION_ROW("O NEOKAB", 36) becomes the name, one slot for HallDecorations.models[36],
    // and hall. Their indices run from 0 to 36 without a gap or a repeat, one model to a kind, so
    // a model inserted in the middle of that array would shift each later row onto its neighbour's
    // model. Add new ones at the end, or renumber the rows with the array.
    static const std::vector<KindModelSlots> rows = {
        {"O MURKOE",
         {ZX_MODEL_SLOT(JackorraGemModels.gems[0]), ZX_MODEL_SLOT(JackorraGemModels.gems[1]),
          ZX_MODEL_SLOT(JackorraGemModels.gems[2])},
         hall},
        {"O KIN", {ZX_MODEL_SLOT(GoldPileModel)}, hall},
        {"O MB", {ZX_MODEL_SLOT(MirrorBallModel)}, hall},
        {"O CRYSTAL", {ZX_MODEL_SLOT(HallCrystalModel)}, hall},
        {"O KINKA", {ZX_MODEL_SLOT(HallCoinModel)}, hall},
        {"O MANF", {ZX_MODEL_SLOT(JackorraLidArm.lid), ZX_MODEL_SLOT(JackorraLidArm.lidOpening)}, hall},
        {"O SARM", {ZX_MODEL_SLOT(JackorraLidArm.arm), ZX_MODEL_SLOT(JackorraLidArm.armSwing)}, hall},
        {"O HAGURUMA", {ZX_MODEL_SLOT(HallGearModel)}, hall},
        {"O HASGO", {ZX_MODEL_SLOT(HallLadderModel)}, hall},
        {"O SHWR", {ZX_MODEL_SLOT(HallShowerModel)}, hall},
        {"O TUTUA", {ZX_MODEL_SLOT(HallTubeModels[0])}, hall},
        {"O TUTUB", {ZX_MODEL_SLOT(HallTubeModels[1])}, hall},
        {"O TUTUC", {ZX_MODEL_SLOT(HallTubeModels[2])}, hall},
        {"O SHAT1", {ZX_MODEL_SLOT(JackorraShutters[0].tree), ZX_MODEL_SLOT(JackorraShutters[0].frame)}, hall},
        {"O SHAT2", {ZX_MODEL_SLOT(JackorraShutters[1].tree), ZX_MODEL_SLOT(JackorraShutters[1].frame)}, hall},
        {"O TENSS", {ZX_MODEL_SLOT(JackorraLightSigns[0].model)}, hall},
        {"O TENSC", {ZX_MODEL_SLOT(JackorraLightSigns[1].model)}, hall},
        {"O KAZA", {ZX_MODEL_SLOT(JackorraTurningDecor.pillar)}, hall},
        {"O KAZB", {ZX_MODEL_SLOT(JackorraTurningDecor.wheels[0])}, hall},
        {"O KAZC", {ZX_MODEL_SLOT(JackorraTurningDecor.wheels[1])}, hall},
        {"O KAZD", {ZX_MODEL_SLOT(JackorraTurningDecor.wheels[2])}, hall},
        {"O KAZE", {ZX_MODEL_SLOT(JackorraTurningDecor.wheels[3])}, hall},
        {"O KAZF", {ZX_MODEL_SLOT(JackorraTurningDecor.wheels[4])}, hall},
        {"O KAZG", {ZX_MODEL_SLOT(JackorraTurningDecor.wheels[5])}, hall},
        {"O HAND", {ZX_MODEL_SLOT(JackorraHand.hand), ZX_MODEL_SLOT(JackorraHand.swing), ZX_MODEL_SLOT(JackorraHand.barrier)},
         hall},
        {"O LION", {ZX_MODEL_SLOT(JackorraLion.body), ZX_MODEL_SLOT(JackorraLion.paw), ZX_MODEL_SLOT(JackorraLion.head)}, hall},
        {"O SLOTKAN",
         {ZX_MODEL_SLOT(JackorraBoards.base[0]), ZX_MODEL_SLOT(JackorraBoards.middle[0]),
          ZX_MODEL_SLOT(JackorraBoards.top[0])},
         hall},
        {"O CARDKAN", {ZX_MODEL_SLOT(JackorraBoards.base[1]), ZX_MODEL_SLOT(JackorraBoards.top[1])}, hall},
        {"O M1FNEO", {ZX_MODEL_SLOT(JackorraBoards.base[2])}, hall},
        {"O KBS", {ZX_MODEL_SLOT(JackorraBoards.base[3])}, hall},
        {"O KBC", {ZX_MODEL_SLOT(JackorraBoards.animated)}, hall},
        {"O TSDOOR", {ZX_MODEL_SLOT(JackorraDoors.closed[0]), ZX_MODEL_SLOT(JackorraDoors.opening[0])}, hall},
        {"O SRDOOR", {ZX_MODEL_SLOT(JackorraDoors.closed[1]), ZX_MODEL_SLOT(JackorraDoors.opening[1])}, hall},
        {"O KKDOOR", {ZX_MODEL_SLOT(JackorraDoors.closed[2]), ZX_MODEL_SLOT(JackorraDoors.opening[2])}, hall},
        {"O HYOUJIKI",
         {ZX_MODEL_SLOT(JackorraCounters.board), ZX_MODEL_SLOT(JackorraCounters.digits[0]),
          ZX_MODEL_SLOT(JackorraCounters.digits[9]), ZX_MODEL_SLOT(JackorraCounters.lamp[0]),
          ZX_MODEL_SLOT(JackorraCounters.lamp[1])},
         hall},
        {"O TELEPOT", {ZX_MODEL_SLOT(JackorraTeleportPot.rings[0]), ZX_MODEL_SLOT(JackorraTeleportPot.rings[1])}, hall},
        {"O SLB", {ZX_MODEL_SLOT(SlotLampActions[0])}, hall},
        {"O SLG", {ZX_MODEL_SLOT(SlotLampActions[1])}, hall},
        {"O SLR", {ZX_MODEL_SLOT(SlotLampActions[2])}, hall},
        {"O SLY", {ZX_MODEL_SLOT(SlotLampActions[3])}, hall},
        {"O FL", {}, hall, "a particle jet: blows its particles through the effect sprites, no model"},
        {"O DMGSPHERE", {}, hall, "an invisible hurting sphere sized by its placement, no model"},
        ZX_DECORATION_ROW("O LIGHTA", 0),
        ZX_DECORATION_ROW("O LIGHTB", 1),
        ZX_DECORATION_ROW("O FKA", 2),
        ZX_DECORATION_ROW("O FKB", 3),
        ZX_DECORATION_ROW("O SLOTISU", 4),
        ZX_DECORATION_ROW("O DENTO", 5),
        ZX_DECORATION_ROW("O FLOWERA", 6),
        ZX_DECORATION_ROW("O FLOWERB", 7),
        ZX_DECORATION_ROW("O FLOWERAL", 8),
        ZX_DECORATION_ROW("O FLOWERBL", 9),
        ZX_DECORATION_ROW("O SAKU", 10),
        ZX_DECORATION_ROW("O TARU", 11),
        ZX_DECORATION_ROW("O HAKO", 12),
        ZX_DECORATION_ROW("O GBOX", 13),
        ZX_DECORATION_ROW("O GOMIB", 14),
        ZX_DECORATION_ROW("O GOMIR", 15),
        ZX_DECORATION_ROW("O RLT", 16),
        ZX_DECORATION_ROW("O YUKH", 17),
        ZX_DECORATION_ROW("O RLTI", 18),
        ZX_DECORATION_ROW("O KBB", 19),
        ZX_DECORATION_ROW("O KBR", 20),
        ZX_DECORATION_ROW("O KB1", 21),
        ZX_DECORATION_ROW("O KB2", 22),
        ZX_DECORATION_ROW("O KB3", 23),
        ZX_DECORATION_ROW("O KB4", 24),
        ZX_DECORATION_ROW("O TDENKI", 25),
        ZX_DECORATION_ROW("O SDFUTIR", 26),
        ZX_DECORATION_ROW("O SDFUTIB", 27),
        ZX_DECORATION_ROW("O MAP2F", 28),
        ZX_DECORATION_ROW("O CFO", 29),
        ZX_DECORATION_ROW("O MIZUA", 30),
        ZX_DECORATION_ROW("O MIZUB", 31),
        ZX_DECORATION_ROW("O SYA", 32),
        ZX_DECORATION_ROW("O SYB", 33),
        ZX_DECORATION_ROW("O SHWRL", 34),
        ZX_DECORATION_ROW("O SHWHD", 35),
        ZX_DECORATION_ROW("O NEOKAB", 36),
        {"O 6SLOT2", {ZX_MODEL_SLOT(JackorraRingMachine.base), ZX_MODEL_SLOT(JackorraRingMachine.top)}, hall},
        {"O ZIBZ", {ZX_MODEL_SLOT(JackorraZibexStatue.looks[1][0]), ZX_MODEL_SLOT(JackorraZibexStatue.looks[1][1]),
                    ZX_MODEL_SLOT(JackorraZibexStatue.looks[2][0]), ZX_MODEL_SLOT(JackorraZibexStatue.looks[2][1]),
                    ZX_MODEL_SLOT(JackorraZibexStatue.looks[3][0]), ZX_MODEL_SLOT(JackorraZibexStatue.looks[3][1]),
                    ZX_MODEL_SLOT(JackorraZibexStatue.looks[4][0])}, hall},
        {"O 6SLOT", {ZX_MODEL_SLOT(JackorraRingMachine.drumBase), ZX_MODEL_SLOT(JackorraRingMachine.drum)}, hall},
        {"O CCYL2", {}, hall, "an invisible collision shape sized by its placement"},
        {"O CCAP", {}, hall, "an invisible collision shape sized by its placement"},
        {"O CRECT2", {}, hall, "an invisible collision shape sized by its placement"},
        {"O KDANL", {ZX_MODEL_SLOT(JackorraRingMachine.platforms[0])}, hall},
        {"O KDANM", {ZX_MODEL_SLOT(JackorraRingMachine.platforms[1])}, hall},
        {"O LETSGO", {}, hall, "a guide point: it steers the player to the next point and is never drawn"},
        {"O LHTG", {ZX_MODEL_SLOT(HallLampModels[0])}, hall},
        {"O LHTR", {ZX_MODEL_SLOT(HallLampModels[1])}, hall},
        {"O WSR", {}, hall, "a steam emitter: it blows the stage's puff sprites and is never drawn itself"},
        {"O WSR2", {}, hall, "a dust emitter: it blows the stage's puff sprites and is never drawn itself"},
        {"O KINWALL", {}, hall, "an invisible wall: collision only, while the gold is below 400"},
        {"O HOSIN", {}, hall, "a launcher: an invisible shape that throws the player who touches it"},
        {"O MUD", {}, hall, "the mud level's keeper: it only tells when the level changed"},
        {"O MUDOUT", {}, hall, "a drain: it lowers the mud once the player steps up to it and is never drawn"},
        {"O KZIBEXZO",
         {ZX_MODEL_SLOT(JackorraStatue.statue), ZX_MODEL_SLOT(JackorraStatue.shine), ZX_MODEL_SLOT(JackorraStatue.land)},
         hall},
        {"O HAHEN1", {ZX_MODEL_SLOT(JackorraStatue.fragments[0])}, hall},
        {"O HAHEN2", {ZX_MODEL_SLOT(JackorraStatue.fragments[1])}, hall},
        {"O HAHEN3", {ZX_MODEL_SLOT(JackorraStatue.fragments[2])}, hall},
        {"O HAHEN4", {ZX_MODEL_SLOT(JackorraStatue.fragments[3])}, hall},
        {"O HAHEN5", {ZX_MODEL_SLOT(JackorraStatue.fragments[4])}, hall},
        {"O HAHEN6", {ZX_MODEL_SLOT(JackorraStatue.fragments[5])}, hall},
        {"O ZIBZCOL", {}, hall, "the broken statue's invisible box: collision only, once the statue is broken"},
        {"O FOOK", {ZX_MODEL_SLOT(HookModel)}, hall},
        {"O NEON K",
         {ZX_MODEL_SLOT(JackorraNeonSign.base), ZX_MODEL_SLOT(JackorraNeonSign.panel),
          ZX_MODEL_SLOT(JackorraNeonSign.ornaments[0]), ZX_MODEL_SLOT(JackorraNeonSign.ornaments[1])},
         hall},
        {"O TIKEIANIM", {}, hall, "the hall's land keeper: it steps the pool's pictures, which draw as its land"},
        {"O FANFAN", {ZX_MODEL_SLOT(JackorraFan.fan), ZX_MODEL_SLOT(JackorraFan.flake)}, hall},
        {"FlipperL", {ZX_MODEL_SLOT(JackorraFlippers.left)}, hall},
        {"FlipperR", {ZX_MODEL_SLOT(JackorraFlippers.right)}, hall},
        {"FlipperLx", {ZX_MODEL_SLOT(JackorraFlippers.left)}, hall},
        {"FlipperRx", {ZX_MODEL_SLOT(JackorraFlippers.right)}, hall},
        {"StartShot", {}, hall, "the plunger: an invisible box that shoots the ball up the table"},
        {"O SUITEKI", {ZX_MODEL_SLOT(TankDropSprite.frames)}, hall},
        {"O HAE", {ZX_MODEL_SLOT(FlySprite.frames)}, hall},
        {"O KAIZS", {ZX_MODEL_SLOT(JackorraRunners.bodies[0])}, hall},
        {"O KAIZC", {ZX_MODEL_SLOT(JackorraRunners.bodies[1])}, hall},
        {"O KAIZB", {ZX_MODEL_SLOT(JackorraRunners.bodies[2])}, hall},
        {"O KAIZA", {ZX_MODEL_SLOT(JackorraRunners.bodies[3])}, hall},
    };
    // Number and letter suffixes in the names sit one or more steps away from the indices: O
    // HAHEN1 takes fragments[0] and O HAHEN6 fragments[5], while O KAZA has the pillar, so O KAZB
    // starts at wheels[0] and O KAZG ends at wheels[5]. Some rows pick out part of an array. O
    // HYOUJIKI names digits[0] and digits[9] and leaves out the eight between, and O ZIBZ starts
    // at looks[1][0] and stops at looks[4][0], with no slot from looks[0]. A member missing from
    // these rows is therefore not proof that its kind doesn't use it.
    RegisterKindModelSlots(rows);
}
#undef ZX_DECORATION_ROW
