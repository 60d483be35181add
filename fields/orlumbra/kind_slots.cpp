// The Orlumbra kinds that draw nothing of their own, and its placed people.
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/ids.h"
#include "fields/kind_slots.h"

void RegisterOrlumbraKindSlots() {
    static const std::vector<KindModelSlots> rows = {
        {"O CHG CAVE2", {}, Level::Orlumbra, "an updraft into the cave: it carries the player, nothing drawn"},
        {"O SCENECHG", {}, Level::Orlumbra, "a scene change: a place that starts another act"},
        {"O SE", {}, Level::Orlumbra, "an ambient sound source"},
        {"O PEOPLE", PlacedPeopleSlots(), Level::Orlumbra},
    };
    RegisterKindModelSlots(rows);
}
