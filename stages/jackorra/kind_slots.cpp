// The slots the gambling hall's own kinds read, for the stage start's
// "unbound" line and the drawing checks: the program's own stand-ins
// (stage_data.cpp).
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/ids.h"
#include "stages/jackorra/gold.h"
#include "stages/jackorra/stage_data.h"

void RegisterJackorraKindSlots() {
    constexpr int hall = Level::Jackorra;
    static const std::vector<KindModelSlots> rows = {
        {"O MURKOE",
         {ZX_MODEL_SLOT(JackorraGemModels.gems[0]), ZX_MODEL_SLOT(JackorraGemModels.gems[1]),
          ZX_MODEL_SLOT(JackorraGemModels.gems[2])},
         hall},
        {"O KIN", {ZX_MODEL_SLOT(GoldPileModel)}, hall},
        {"O KINWALL", {}, hall, "an invisible wall: collision only, while the gold is below 400"},
    };
    RegisterKindModelSlots(rows);
}
