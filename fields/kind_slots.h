#pragma once
// The slot rows of the fields' kinds that the fields' model binders do not
// name, for the stage start's "unbound" line; each field's rows live in its
// folder's kind_slots.cpp:
// - orlumbra: the scene changes, the updraft, the ambient sounds and the
//   placed people;
// - past: the scene change, the sounds, the fires and the smoke;
// - skarnhold: every kind of the castle's two lists, outside and in;
// - vellgrove: every kind of the city field's list, for each of its levels.
#include <vector>

#include "core/bind/slot_binding.h"

void RegisterOrlumbraKindSlots();
void RegisterPastKindSlots();
void RegisterVellgroveKindSlots();
void RegisterSkarnholdKindSlots();

// The slots of the city's and Orlumbra's placed standing people ("O PEOPLE"):
// a placed person takes one of the townspeople's models by its record, so
// its row names every one of them (the field data's).
std::vector<ModelSlot> PlacedPeopleSlots();
