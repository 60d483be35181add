#pragma once
// The slot rows of the fields' kinds that the fields' model binders do not
// name, for the stage start's "unbound" line; each field's rows live in its
// folder's kind_slots.cpp:
// - orlumbra: the scene changes, the updraft and the ambient sounds;
// - past: the scene change, the sounds, the fires and the smoke;
// - skarnhold: every kind of the castle's two lists, outside and in;
// - vellgrove: every kind of the city field's list, for each of its levels.
void RegisterOrlumbraKindSlots();
void RegisterPastKindSlots();
void RegisterVellgroveKindSlots();
void RegisterSkarnholdKindSlots();
