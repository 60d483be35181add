#pragma once
// The slot rows of the action stages' own kinds, for the stage start's
// "unbound" line and the drawing checks; each stage's rows live in its
// folder's kind_slots.cpp beside the models they name.
void RegisterTidemarlKindSlots();
void RegisterGusterynKindSlots();
void RegisterLumifairKindSlots();
void RegisterCindrelKindSlots();
void RegisterAeroluneKindSlots();
void RegisterVinecryptKindSlots();
void RegisterGlacimorKindSlots();
void RegisterSteamvaultKindSlots();
