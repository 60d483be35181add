// The arena's decoration: the program's own gate and lamps (stompax_data.cpp).
#include <vector>

#include "bosses/kind_slots.h"
#include "bosses/machines/stompax/stompax.h"
#include "core/bind/slot_binding.h"
#include "core/ids.h"

void RegisterStompaxKindSlots() {
    static const std::vector<KindModelSlots> rows = {
        {"O KAZARI",
         {ZX_MODEL_SLOT(StompaxData.decoration), ZX_MODEL_SLOT(StompaxData.lampBase), ZX_MODEL_SLOT(StompaxData.lamp)},
         Level::Stompax},
    };
    RegisterKindModelSlots(rows);
}
