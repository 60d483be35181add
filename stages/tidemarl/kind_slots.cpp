// The slots the beach's own kinds read, for the stage start's "unbound"
// line and the drawing checks. The shapes are the program's own
// (stage_data.cpp), the pictures the beach's object packs.
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/ids.h"
#include "stages/kind_slots.h"
#include "stages/tidemarl/band_launcher.h"
#include "stages/tidemarl/beach_rocks.h"
#include "stages/tidemarl/clear_target.h"
#include "stages/tidemarl/dolphins.h"
#include "stages/tidemarl/drop_press.h"
#include "stages/tidemarl/fish_school.h"
#include "stages/tidemarl/footprints.h"
#include "stages/tidemarl/gulls.h"
#include "stages/tidemarl/parasol.h"
#include "stages/tidemarl/pier.h"
#include "stages/tidemarl/plants.h"
#include "stages/tidemarl/scenery.h"
#include "stages/tidemarl/sea_creature.h"
#include "stages/tidemarl/sea_rocks.h"

// Ties the beach's object kinds, by name, to the stage-data pointers that are checked for them,
// and hands the finished table to RegisterKindModelSlots. A row gives the name, the list of slots,
// the level and, for a kind that draws nothing, a sentence saying why its slot list is empty. The
// names are written without the padding used in object_list.cpp ("O KAMOME" here, "O KAMOME   "
// there), so a search for the exact padded string misses its row here. The two summoner rows share
// one slot list, so a change to the creature's slots reaches both.
void RegisterTidemarlKindSlots() {
    constexpr int beach = Level::Tidemarl;
    // The summoners place the sea creature; it is theirs to draw.
    const std::vector<ModelSlot> creature = {ZX_MODEL_SLOT(SeaCreatureData.body),
                                             ZX_MODEL_SLOT(SeaCreatureData.motion[0]),
                                             ZX_MODEL_SLOT(SeaCreatureData.motion[1])};
    // Being static, the table is built on the first call and kept until the program ends, so a
    // reference to it stays valid after this function returns; the creature list above is rebuilt
    // on each call but read just that first time. Some rows name a sample of a kind's models
    // rather than the full set: "O PARASOL" lists entry 0 of its five kinds, the whole object, and
    // not the pieces behind it, and "O PIER" lists both decks and the land model but not the
    // planks. A null piece therefore does not show up through these rows.
    static const std::vector<KindModelSlots> rows = {
        {"YASI0", {ZX_MODEL_SLOT(TidemarlPalmModels[0])}, beach},
        {"YASI1", {ZX_MODEL_SLOT(TidemarlPalmModels[1])}, beach},
        {"YASI2", {ZX_MODEL_SLOT(TidemarlPalmModels[2])}, beach},
        {"YASI3", {ZX_MODEL_SLOT(TidemarlPalmModels[3])}, beach},
        {"O BFLOOT", {ZX_MODEL_SLOT(TidemarlSceneryModels[kSceneryBFloot])}, beach},
        {"O BUNGA", {ZX_MODEL_SLOT(TidemarlSceneryModels[kSceneryBunga])}, beach},
        {"O IWAPO", {ZX_MODEL_SLOT(TidemarlSceneryModels[kSceneryIwapo])}, beach},
        {"O ROCK", {ZX_MODEL_SLOT(TidemarlSceneryModels[kSceneryRock])}, beach},
        {"O FENA", {ZX_MODEL_SLOT(TidemarlSceneryModels[kSceneryFenA])}, beach},
        {"O FENB", {ZX_MODEL_SLOT(TidemarlSceneryModels[kSceneryFenB])}, beach},
        {"O FENC", {ZX_MODEL_SLOT(TidemarlSceneryModels[kSceneryFenC])}, beach},
        {"O FEND", {ZX_MODEL_SLOT(TidemarlSceneryModels[kSceneryFenD])}, beach},
        {"O CORA", {ZX_MODEL_SLOT(TidemarlSceneryModels[kSceneryCorA])}, beach},
        {"O CORB", {ZX_MODEL_SLOT(TidemarlSceneryModels[kSceneryCorB])}, beach},
        {"O GRASA", {ZX_MODEL_SLOT(TidemarlSceneryModels[kSceneryGrasA])}, beach},
        {"O GRASB", {ZX_MODEL_SLOT(TidemarlSceneryModels[kSceneryGrasB])}, beach},
        {"O GRASC", {ZX_MODEL_SLOT(TidemarlSceneryModels[kSceneryGrasC])}, beach},
        {"O GRASD", {ZX_MODEL_SLOT(TidemarlSceneryModels[kSceneryGrasD])}, beach},
        {"O SEKITYU", {ZX_MODEL_SLOT(TidemarlSceneryModels[kScenerySekityu])}, beach},
        {"O KOMOMO", {ZX_MODEL_SLOT(TidemarlSceneryModels[kSceneryKomomo])}, beach},
        {"O Rock2", {ZX_MODEL_SLOT(TidemarlSceneryModels[kSceneryRock2])}, beach},
        {"O BGIRO",
         {ZX_MODEL_SLOT(DropPressData.frame), ZX_MODEL_SLOT(DropPressData.crossbar),
          ZX_MODEL_SLOT(DropPressData.shadow)},
         beach},
        {"O IWA", {ZX_MODEL_SLOT(BeachRockData.floatRock)}, beach},
        {"O JUMP", {ZX_MODEL_SLOT(BeachRockData.jumpRock)}, beach},
        {"O DOLPHIN",
         {ZX_MODEL_SLOT(DolphinData.body), ZX_MODEL_SLOT(DolphinData.motion[0]),
          ZX_MODEL_SLOT(DolphinData.motion[1]), ZX_MODEL_SLOT(DolphinData.dropTexlist)},
         beach},
        {"O DOLSW", {}, beach, "an invisible switch: touched, it sends the dolphins"},
        {"O KAMOME", {ZX_MODEL_SLOT(GullData.gull)}, beach},
        {"O KAMOMEL",
         {ZX_MODEL_SLOT(GullData.body), ZX_MODEL_SLOT(GullData.wings[0]), ZX_MODEL_SLOT(GullData.wings[1])},
         beach},
        {"O TAKI", {ZX_MODEL_SLOT(GullData.waterfall)}, beach},
        {"O BEWIND", {}, beach, "an invisible updraft box: it only lifts the players"},
        {"O PARASOL",
         {ZX_MODEL_SLOT(ParasolData.objects[0][0]), ZX_MODEL_SLOT(ParasolData.objects[1][0]),
          ZX_MODEL_SLOT(ParasolData.objects[2][0]), ZX_MODEL_SLOT(ParasolData.objects[3][0]),
          ZX_MODEL_SLOT(ParasolData.objects[4][0])},
         beach},
        {"O PIER",
         {ZX_MODEL_SLOT(PierData.whole[0]), ZX_MODEL_SLOT(PierData.whole[1]), ZX_MODEL_SLOT(PierData.land)},
         beach},
        {"O KASA", {ZX_MODEL_SLOT(PierData.kasa)}, beach},
        {"O BED", {ZX_MODEL_SLOT(PierData.bed)}, beach},
        {"O GOMBAN",
         {ZX_MODEL_SLOT(BandData.posts), ZX_MODEL_SLOT(BandData.band), ZX_MODEL_SLOT(BandData.stretched)},
         beach},
        {"O ASIATO",
         {ZX_MODEL_SLOT(FootprintKinds[0].prints[0]), ZX_MODEL_SLOT(FootprintKinds[0].prints[1]),
          ZX_MODEL_SLOT(FootprintKinds[1].prints[0]), ZX_MODEL_SLOT(FootprintKinds[1].prints[1]),
          ZX_MODEL_SLOT(FootprintKinds[2].prints[0]), ZX_MODEL_SLOT(FootprintKinds[2].prints[1])},
         beach},
        {"O BKUSA",
         {ZX_MODEL_SLOT(PlantData.bkusaA), ZX_MODEL_SLOT(PlantData.bkusaB), ZX_MODEL_SLOT(PlantData.bkusaC)},
         beach},
        {"O MKUSA", {ZX_MODEL_SLOT(PlantData.mkusa)}, beach},
        {"O K2", {ZX_MODEL_SLOT(PlantData.bush), ZX_MODEL_SLOT(PlantData.leaf)}, beach},
        {"O SAKANA8K",
         {ZX_MODEL_SLOT(FishModels[0]), ZX_MODEL_SLOT(FishModels[1]), ZX_MODEL_SLOT(FishModels[2])},
         beach},
        {"O BIGROCK", {ZX_MODEL_SLOT(SeaRockData.whole[0]), ZX_MODEL_SLOT(SeaRockData.whole[1])}, beach},
        {"O ARCHROCK", {ZX_MODEL_SLOT(SeaRockData.archTop), ZX_MODEL_SLOT(SeaRockData.archPieces[0])}, beach},
        {"O AO SUMMON", creature, beach},
        {"O PO SUMMON", creature, beach},
        {"O AO KILL", {}, beach, "a sensor: the player reaching it sends the sea creature away"},
        {"O FROG",
         {ZX_MODEL_SLOT(ClearTargetData.frog), ZX_MODEL_SLOT(ClearTargetData.frogTexlist),
          ZX_MODEL_SLOT(ClearTargetData.frogParts[0])},
         beach},
        {"O BZ",
         {ZX_MODEL_SLOT(ClearTargetData.character), ZX_MODEL_SLOT(ClearTargetData.characterTexlist),
          ZX_MODEL_SLOT(ClearTargetData.companion), ZX_MODEL_SLOT(ClearTargetData.shell),
          ZX_MODEL_SLOT(ClearTargetData.shellTexlist), ZX_MODEL_SLOT(ClearTargetData.marker)},
         beach},
    };
    // The rows do not follow the order of the object list: "O IWAPO" comes right after "O BUNGA"
    // here, while "O BGIRO", "O IWA" and "O JUMP" stand between them there. A row's position is
    // thus no index into that list, and the name is what links the two. Kinds that the beach lists
    // but whose models are not its own, such as "E SARU  " or "S BASS ", have no row here. When a
    // beach kind gains or loses a model pointer, its row has to be changed by hand, since nothing
    // in this function derives the slots from the drawing code.
    RegisterKindModelSlots(rows);
}
