// The slots the fair's attractions read, for the stage start's "unbound"
// line and the drawing checks. The shapes are the program's own
// (attractions/models.cpp), the pictures the fair's object packs; the cart,
// the jelly and the space tunnel have theirs in lumifair_models.cpp.
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/ids.h"
#include "objects/common/rings.h"
#include "stages/kind_slots.h"
#include "stages/lumifair/attractions/attractions.h"
#include "stages/lumifair/coaster.h"

void RegisterLumifairKindSlots() {
    constexpr int fair = Level::Lumifair;
    // The glow at each arm, and the flames' pictures from act 2's own pack
    // ("EFF_CANDLE").
    const std::vector<ModelSlot> candle = {ZX_MODEL_SLOT(LumifairAttractionModels.candleGlow),
                                           ZX_MODEL_SLOT(LumifairAttractionModels.candleFlames)};
    static const std::vector<KindModelSlots> rows = {
        {"O MONITOR", {ZX_MODEL_SLOT(LumifairAttractionModels.monitor)}, fair},
        {"O SHUTTER", {ZX_MODEL_SLOT(LumifairAttractionModels.shutter)}, fair},
        {"O BALL", {ZX_MODEL_SLOT(LumifairAttractionModels.ball)}, fair},
        {"O BARREL",
         {ZX_MODEL_SLOT(LumifairAttractionModels.barrel), ZX_MODEL_SLOT(LumifairAttractionModels.debris[0])},
         fair},
        {"O BOW WINDOW", {ZX_MODEL_SLOT(LumifairAttractionModels.bowWindow)}, fair},
        {"O BOWLING",
         {ZX_MODEL_SLOT(LumifairAttractionModels.pin), ZX_MODEL_SLOT(LumifairAttractionModels.gate),
          ZX_MODEL_SLOT(LumifairAttractionModels.board)},
         fair},
        {"O CANDLE 1", {ZX_MODEL_SLOT(LumifairAttractionModels.candles[0]), candle[0], candle[1]}, fair},
        {"O CANDLE 2", {ZX_MODEL_SLOT(LumifairAttractionModels.candles[1]), candle[0], candle[1]}, fair},
        {"O CATAPULT", {ZX_MODEL_SLOT(LumifairAttractionModels.catapult)}, fair},
        {"O COASTER", {ZX_MODEL_SLOT(CoasterData.car), ZX_MODEL_SLOT(CoasterData.path)}, fair},
        {"O DOOR", {ZX_MODEL_SLOT(LumifairAttractionModels.doorSlats[0])}, fair},
        {"O DOOR B", {ZX_MODEL_SLOT(LumifairAttractionModels.doorSlats[1])}, fair},
        {"O DOOR MIRROR", {ZX_MODEL_SLOT(LumifairAttractionModels.doorSlats[1])}, fair},
        {"O DOUBLE DOOR", {ZX_MODEL_SLOT(LumifairAttractionModels.doubleDoor)}, fair},
        {"O FENCE 1", {ZX_MODEL_SLOT(LumifairAttractionModels.plants[0])}, fair},
        {"O FENCE 2", {ZX_MODEL_SLOT(LumifairAttractionModels.plants[1])}, fair},
        {"O PLANT 1", {ZX_MODEL_SLOT(LumifairAttractionModels.plants[2])}, fair},
        {"O PLANT 2", {ZX_MODEL_SLOT(LumifairAttractionModels.plants[3])}, fair},
        {"O PLANT 3", {ZX_MODEL_SLOT(LumifairAttractionModels.plants[4])}, fair},
        {"O PLANT 4", {ZX_MODEL_SLOT(LumifairAttractionModels.plants[5])}, fair},
        {"O PLANT 5", {ZX_MODEL_SLOT(LumifairAttractionModels.plants[6])}, fair},
        {"O PLANT 6", {ZX_MODEL_SLOT(LumifairAttractionModels.plants[7])}, fair},
        // A flag's shape motion is its own choice: without one it waves by
        // its motion alone.
        {"O FLAG 1", {ZX_MODEL_SLOT(LumifairAttractionModels.flags[0])}, fair},
        {"O FLAG 2", {ZX_MODEL_SLOT(LumifairAttractionModels.flags[1])}, fair},
        {"O FLAG W LAMP",
         {ZX_MODEL_SLOT(LumifairAttractionModels.flags[2]), ZX_MODEL_SLOT(LumifairAttractionModels.flagLamp)},
         fair},
        {"O FLOAT", {ZX_MODEL_SLOT(LumifairAttractionModels.floatBody)}, fair},
        {"O FLYER", {ZX_MODEL_SLOT(LumifairAttractionModels.flyer)}, fair},
        {"O FOOTHOLD", {ZX_MODEL_SLOT(LumifairAttractionModels.foothold)}, fair},
        {"O GO ROUND",
         {ZX_MODEL_SLOT(LumifairAttractionModels.carouselPlatform),
          ZX_MODEL_SLOT(LumifairAttractionModels.carouselColumn),
          ZX_MODEL_SLOT(LumifairAttractionModels.carouselHorse)},
         fair},
        {"O GIRDER", {ZX_MODEL_SLOT(LumifairAttractionModels.girder)}, fair},
        {"O LAMP",
         {ZX_MODEL_SLOT(LumifairAttractionModels.lamp), ZX_MODEL_SLOT(LumifairAttractionModels.lampGlow)},
         fair},
        {"O PIRATES", {ZX_MODEL_SLOT(LumifairAttractionModels.pirateShip)}, fair},
        {"O PIT",
         {ZX_MODEL_SLOT(LumifairAttractionModels.pitFrame), ZX_MODEL_SLOT(LumifairAttractionModels.pitLid)},
         fair},
        {"O ROOF", {ZX_MODEL_SLOT(LumifairAttractionModels.roof)}, fair},
        // The floor's rings are the common ring, laid flat.
        {"O TP RING", {ZX_LIBRARY_SLOT(RingModel), ZX_LIBRARY_SLOT(RingSparkleTexlist)}, fair},
    };
    RegisterKindModelSlots(rows);
}
