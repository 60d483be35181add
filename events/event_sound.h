#pragma once
// Event sound slots, which hold pointers into the game heap.
// provisional: replaced when the event system is built.

// Forgets the two event sound slots (the heap they point into is being rebuilt).
void ClearEventSoundSlots();
