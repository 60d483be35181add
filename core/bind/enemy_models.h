#pragma once
// The enemies' models, motions, actions and texture lists. The game's data
// gives none of them, so start-up binds a stand-in (core/draw/
// stand_in_models.h) into every slot the enemy kinds leave to the data;
// a slot already filled keeps what it holds.
//
// Beside the binding, the table of which slots each placed kind reads, one
// row per object-list name: a stage start traces the slots of its object
// list's kinds that are still empty ("<frame> unbound <slot>..."). A kind
// that reads a model, motion, action or texture-list slot gets a row here
// (its name as the lists write it, without trailing blanks, and each slot as
// its code names it); a kind that draws nothing has no row. Whatever fills a
// slot, a stand-in here or a library export elsewhere, the row stays.
#include <span>
#include <string>
#include <string_view>
#include <vector>

void BindEnemyStandIns();

// One slot a kind reads: its name as the code writes it and whether it holds
// something now.
struct ModelSlot {
    const char* name;
    bool (*bound)();
};
// The slots each kind reads, by the kind's object-list name (without the
// trailing blanks some lists write).
struct KindModelSlots {
    const char* kind;
    std::vector<ModelSlot> slots;
};
const std::vector<KindModelSlots>& KindModelSlotTable();

// The empty slots read by the named kinds, each once, in table order. Names
// the table does not know read no slot; trailing blanks are ignored.
std::vector<std::string> UnboundModelSlots(std::span<const std::string_view> kinds);
// The text of a stage start's trace line: the empty slots, blank-separated.
std::string UnboundModelSlotText(std::span<const std::string_view> kinds);
