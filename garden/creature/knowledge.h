#pragma once
// What a creature has learnt, bit by bit: actions (the old animal flags),
// animals, drawing, dances, songs, instruments and toys. Bit n is 1 << n
// (n modulo 32 for the 32-bit sets, modulo the field's width for the rest).
#include <cstdint>

struct Task;

void AL_SetActionFlag(Task* creature, int32_t n);
void AL_ClearActionFlag(Task* creature, int32_t n);
int32_t AL_TestActionFlag(Task* creature, int32_t n);
void AL_SetAnimalFlag(Task* creature, int32_t n);
void AL_ClearAnimalFlag(Task* creature, int32_t n);
int32_t AL_TestAnimalFlag(Task* creature, int32_t n);
void AL_SetArtFlag(Task* creature, int32_t n);
void AL_ClearArtFlag(Task* creature, int32_t n);
int32_t AL_TestArtFlag(Task* creature, int32_t n);
void AL_SetDanceFlag(Task* creature, int32_t n);
void AL_ClearDanceFlag(Task* creature, int32_t n);
int32_t AL_TestDanceFlag(Task* creature, int32_t n);
void AL_SetSongFlag(Task* creature, int32_t n);
void AL_ClearSongFlag(Task* creature, int32_t n);
int32_t AL_TestSongFlag(Task* creature, int32_t n);
void AL_SetInstrumentFlag(Task* creature, int32_t n);
void AL_ClearInstrumentFlag(Task* creature, int32_t n);
int32_t AL_TestInstrumentFlag(Task* creature, int32_t n);
void AL_SetToyFlag(Task* creature, int32_t n);
void AL_ClearToyFlag(Task* creature, int32_t n);
int32_t AL_TestToyFlag(Task* creature, int32_t n);
