// The hall's table and chandelier: the program's own shapes (murko2_data.cpp)
// under the hall's pictures.
#include <vector>

#include "bosses/kind_slots.h"
#include "bosses/murko/form2/murko2.h"
#include "core/bind/slot_binding.h"
#include "core/ids.h"

void RegisterMurko2KindSlots() {
    static const std::vector<KindModelSlots> rows = {
        {"TABLE__", {ZX_MODEL_SLOT(Murko2Data.table), ZX_MODEL_SLOT(Murko2Data.tableTop), ZX_MODEL_SLOT(Murko2Data.hallTexlist)},
         Level::Murko2},
        {"CHAND__",
         {ZX_MODEL_SLOT(Murko2Data.chandelier), ZX_MODEL_SLOT(Murko2Data.glow), ZX_MODEL_SLOT(Murko2Data.hallTexlist),
          ZX_MODEL_SLOT(Murko2Data.effectTexlist)},
         Level::Murko2},
    };
    RegisterKindModelSlots(rows);
}
