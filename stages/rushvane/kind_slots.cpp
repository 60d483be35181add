// The slots the city's own kinds read, for the stage start's "unbound" line
// and the drawing checks. The shapes are the program's own (stage_data.cpp),
// the pictures the city's object packs.
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/ids.h"
#include "stages/rushvane/fountain.h"
#include "stages/rushvane/stage_data.h"

void RegisterRushvaneKindSlots() {
    // The fountain's water material belongs to the land the stage loads, not
    // to a slot start-up binds: it is not in the row.
    static const std::vector<KindModelSlots> rows = {
        {"O FOUNT",
         {ZX_MODEL_SLOT(RushvaneFountain.jet), ZX_MODEL_SLOT(RushvaneFountain.wobble), ZX_MODEL_SLOT(RushvaneFountain.pulse),
          ZX_MODEL_SLOT(RushvaneFountain.texlists[0]), ZX_MODEL_SLOT(RushvaneFountain.texlists[1]),
          ZX_MODEL_SLOT(RushvaneFountain.texlists[2]), ZX_MODEL_SLOT(RushvaneFountain.texlists[3])},
         Level::Rushvane},
    };
    RegisterKindModelSlots(rows);
}
