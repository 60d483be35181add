// The machine of level 0: its cabinet and its three kinds of target come
// from the castle interior's model data, its pictures from the level's pack.
#include <vector>

#include "core/bind/bound_tables.h"
#include "core/bind/slot_binding.h"
#include "core/ids.h"
#include "stages/hammer/hammer.h"

void RegisterHammerKindSlots() {
    const std::vector<ModelSlot> machine = {
        ZX_LIBRARY_SLOT(HammerGameModels.third[0]), ZX_LIBRARY_SLOT(HammerGameModels.groups[0].object),
        ZX_LIBRARY_SLOT(HammerGameModels.groups[1].object), ZX_LIBRARY_SLOT(HammerGameModels.groups[2].object)};
    // The stages' unplayed acts fall back on this level's list; the castle
    // interior places the machine in its games room under the same name,
    // run as a field's kind but drawn from the same models.
    static const std::vector<KindModelSlots> rows = {
        {"Minigame Mogura", machine, Level::HammerGame}, {"Minigame Mogura", machine, Level::Tidemarl},
        {"Minigame Mogura", machine, Level::Gusteryn},   {"Minigame Mogura", machine, Level::Lumifair},
        {"Minigame Mogura", machine, Level::Rushvane},   {"Minigame Mogura", machine, Level::Cindrel},
        {"Minigame Mogura", machine, Level::Vinecrypt},  {"Minigame Mogura", machine, Level::Dunmarro},
        {"Minigame Mogura", machine, Level::SkarnholdIn},
    };
    RegisterKindModelSlots(rows);
}
