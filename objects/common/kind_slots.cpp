#include "objects/common/kind_slots.h"

#include <vector>

#include "core/bind/slot_binding.h"
#include "objects/common/common_object_models.h"
#include "objects/common/item_boxes.h"
#include "objects/common/iron_balls.h"
#include "objects/common/rings.h"
#include "objects/common/save_point.h"
#include "objects/common/spring_h.h"
#include "objects/common/springs.h"
#include "objects/effects/effect_tasks.h"

void RegisterCommonKindSlots() {
    // A ring and its sparkle; a group of rings draws each as one.
    const std::vector<ModelSlot> ring = {ZX_LIBRARY_SLOT(RingModel), ZX_LIBRARY_SLOT(RingShadowModel),
                                         ZX_LIBRARY_SLOT(RingSparkleTexlist), ZX_LIBRARY_SLOT(RingSparkleFrames)};
    const char* const collider = "an invisible collider: collision only";
    static const std::vector<KindModelSlots> rows = {
        {"RING", ring},
        {"RING___", ring},
        {"O_GRING", ring},
        {"O GRING", ring},
        {"O RING", ring},
        {"O GROUP RING", ring},
        {"O LINE RING", ring},
        {"O LINE RING V", ring},
        {"SPRING", {ZX_LIBRARY_SLOT(SpringBaseModel), ZX_LIBRARY_SLOT(SpringCoilModel), ZX_LIBRARY_SLOT(SpringTopModel)}},
        {"O SPRING", {ZX_LIBRARY_SLOT(SpringBaseModel), ZX_LIBRARY_SLOT(SpringCoilModel), ZX_LIBRARY_SLOT(SpringTopModel)}},
        {"O SPRING B",
         {ZX_LIBRARY_SLOT(SpringBBaseModel), ZX_LIBRARY_SLOT(SpringBCoilModel), ZX_LIBRARY_SLOT(SpringBTopModel)}},
        {"SPRINGB",
         {ZX_LIBRARY_SLOT(SpringBBaseModel), ZX_LIBRARY_SLOT(SpringBCoilModel), ZX_LIBRARY_SLOT(SpringBTopModel)}},
        // The flat spring: its base and the plate that throws.
        {"O SPRING H", {ZX_LIBRARY_SLOT(SpringHBaseModel), ZX_LIBRARY_SLOT(SpringHPlateModel)}},
        {"SPRINGH", {ZX_LIBRARY_SLOT(SpringHBaseModel), ZX_LIBRARY_SLOT(SpringHPlateModel)}},
        {"CMN_DRING", {ZX_LIBRARY_SLOT(DashRingModel)}},
        // The bobbing ball is the swinging one's ball, without pivot or chain.
        {"O FeBJG", {ZX_MODEL_SLOT(IronBallModel)}},
        {"O IRON BALL JG", {ZX_MODEL_SLOT(IronBallModel)}},
        {"O BALOON",
         {ZX_LIBRARY_SLOT(BalloonModel), ZX_LIBRARY_SLOT(BalloonBasketModel), ZX_LIBRARY_SLOT(BalloonRopeModel)}},
        {"O ITEMBOX",
         {ZX_LIBRARY_SLOT(ItemBoxBodyModels[0]), ZX_LIBRARY_SLOT(ItemBoxBodyModels[1]),
          ZX_LIBRARY_SLOT(ItemBoxBodyModels[2]), ZX_LIBRARY_SLOT(ItemBoxIconModel)}},
        {"O Save Point", {ZX_LIBRARY_SLOT(SavePointModel)}},
        {"O SAVE POINT", {ZX_LIBRARY_SLOT(SavePointModel)}},
        // The hint orb is a glow: the sparkle sprite, grown and faded.
        {"O OSSRA", {ZX_LIBRARY_SLOT(SparkleTexlist), ZX_LIBRARY_SLOT(SparkleFrames)}},
        // The fields' emblem is the program's own coin, built in with its
        // drawing (frontend/progress/emblem_displays.cpp): nothing to bind.
        {"O EMBLEM", {}, KindModelSlots::kEveryLevel, "the program's own coin, built in: no slot"},
        {"C SPHERE", {}, KindModelSlots::kEveryLevel, collider},
        {"C CYLINDER", {}, KindModelSlots::kEveryLevel, collider},
        {"C CUBE", {}, KindModelSlots::kEveryLevel, collider},
        {"C WALL", {}, KindModelSlots::kEveryLevel, collider},
        {"C NOT UNDER WATER", {}, KindModelSlots::kEveryLevel, "an invisible box: inside it the players are out of the water"},
        {"OTTOTTO", {}, KindModelSlots::kEveryLevel, "a ledge sensor: it only tells the players they teeter"},
        {"C OTTOTTO", {}, KindModelSlots::kEveryLevel, "a ledge sensor: it only tells the players they teeter"},
    };
    RegisterKindModelSlots(rows);
}
