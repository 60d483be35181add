// The past's fire and the kinds that draw nothing of their own.
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/ids.h"
#include "fields/kind_slots.h"
#include "fields/past/past_models.h"

// Only the fire names slots to check, and both come from functions instead of the PastObjects
// tables. The other kinds pass an empty slot list with a note saying why. Each row is tied to
// Level::Past, so it speaks for this level alone.
void RegisterPastKindSlots() {
    static const std::vector<KindModelSlots> rows = {
        {"O FIRE", {ZX_MODEL_SLOT(PastEffectTexlist()), ZX_MODEL_SLOT(PastFireFrames())}, Level::Past},
        {"C SCENECHG", {}, Level::Past, "a scene change: a place that starts another act"},
        {"O SOUND", {}, Level::Past, "a sound source: its marker shows only while play is stopped"},
        {"O SMOKE", {}, Level::Past, "a chimney: its puffs and sparks are sprites of its own group"},
        {"O BURNING", {}, Level::Past, "a burning spot: its flames are sprites of the field's smoke group"},
        {"O FIRESMOKE", {}, Level::Past, "a smoke source: its puffs are sprites of the field's smoke group"},
    };
    RegisterKindModelSlots(rows);
}
