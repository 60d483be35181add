// The slots the storage plant's placed kinds read, for the stage start's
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
        {"C SCENECHANGER", {}, Level::Steamvault, "an invisible box: it asks for the act or stage change of its code"},
        {"C SWITCH", {}, Level::Steamvault, "an invisible box: touched, it turns its switch flag on"},
        {"NO WATER", {}, Level::Steamvault, "a zone without water: no collision record and no model"},
        {"GUBWJUMP", {}, Level::Steamvault, "a sensor box Gub knows by its class: collision only, no model"},
    };
    RegisterKindModelSlots(rows);
}
