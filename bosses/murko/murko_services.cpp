/*
 * Holds two plain values and the setters that overwrite them.
 */
#include "bosses/murko/murko_services.h"

int32_t MurkoAppearFlagB = 0;
uint32_t MurkoEventWord = 0;

void SetMurkoAppearFlagB() { MurkoAppearFlagB = 1; }
void SetMurkoEventWord(uint32_t value) { MurkoEventWord = value; }
