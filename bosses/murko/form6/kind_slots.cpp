// The smoke sources of the water fight's pool.
#include <vector>

#include "bosses/kind_slots.h"
#include "core/bind/slot_binding.h"
#include "core/ids.h"

void RegisterMurko6KindSlots() {
    static const std::vector<KindModelSlots> rows = {
        {"SMOKE__", {}, Level::Murko6, "a smoke source: its puffs are sprites of the shared effect groups"},
    };
    RegisterKindModelSlots(rows);
}
