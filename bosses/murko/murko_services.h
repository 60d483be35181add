#pragma once
// Provisional: the least the event scenes need of the water creature until
// its boss code is built: the appearance flag B and the word the final
// events read are kept here and nothing else happens. Replaced by the
// water creature's own code.
#include <cstdint>

// Set by SetMurkoAppearFlagB; cleared only by the water creature's own code.
extern int32_t MurkoAppearFlagB;
// The word stored by SetMurkoEventWord.
extern uint32_t MurkoEventWord;

void SetMurkoAppearFlagB();
void SetMurkoEventWord(uint32_t value);
