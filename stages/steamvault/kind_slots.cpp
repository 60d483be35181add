// The slots the factory's placed kinds read, for the stage start's
// "unbound" line and the drawing checks.
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/ids.h"
#include "stages/kind_slots.h"

void RegisterSteamvaultKindSlots() {
    static const std::vector<KindModelSlots> rows = {
        {"E Q705",
         {},
         Level::Steamvault,
         "the machine builds its own shapes when it spawns: start-up binds nothing for it"},
    };
    RegisterKindModelSlots(rows);
}
