// The square's static pieces: the four rows keep land nodes of the arena,
// which the land draws with everything else.
#include <vector>

#include "bosses/kind_slots.h"
#include "core/bind/slot_binding.h"
#include "core/ids.h"

void RegisterMurko0KindSlots() {
    const char* const landPiece = "a piece of the square's land: the land draws it";
    static const std::vector<KindModelSlots> rows = {
        {"O GRAS0", {}, Level::Murko0, landPiece},
        {"O GRAS1", {}, Level::Murko0, landPiece},
        {"O GRAS2", {}, Level::Murko0, landPiece},
        {"O GRAS3", {}, Level::Murko0, landPiece},
    };
    RegisterKindModelSlots(rows);
}
