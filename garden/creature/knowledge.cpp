/*
 * Sets, clears and tests single bits in a creature's record. Each exported function fetches the
 * record through the task, picks one flag field and hands it to a shared template, which takes its
 * bit width from the type of that field. The record is dereferenced unchecked, so the task must
 * have one.
 */
#include "garden/creature/knowledge.h"

#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"

namespace {

// Bit n of the field; a bit past its width is none of its bits (bit 9 of
// a byte sets, clears and finds nothing).
template <class Field>
Field bitOf(int32_t n) {
    constexpr int32_t width = static_cast<int32_t>(sizeof(Field) * 8);
    // The range test comes before the shift because shifting by a negative count, or by 32 or more
    // in a 32-bit field, is undefined in C++.
    if (n < 0 || n >= width) return Field{0};
    return static_cast<Field>(Field{1} << n);
}
template <class Field>
void set(Field& f, int32_t n) { f = static_cast<Field>(f | bitOf<Field>(n)); }
// For 8- and 16-bit fields ~ works on a promoted int, so the cast cuts the result back: clearing
// bit 3 of 0x0F leaves 0x07.
template <class Field>
void clear(Field& f, int32_t n) { f = static_cast<Field>(f & ~bitOf<Field>(n)); }
template <class Field>
int32_t test(Field f, int32_t n) { return (f & bitOf<Field>(n)) != 0 ? 1 : 0; }

MopiRecord& recordOf(Task* c) { return *AL_GetMopiRecord(c); }
MopiKnowledge& known(Task* c) { return recordOf(c).knowledge; }

} // namespace

void AL_SetActionFlag(Task* c, int32_t n) { set(recordOf(c).oldAnimalFlags, n); }
void AL_ClearActionFlag(Task* c, int32_t n) { clear(recordOf(c).oldAnimalFlags, n); }
int32_t AL_TestActionFlag(Task* c, int32_t n) { return test(recordOf(c).oldAnimalFlags, n); }
void AL_SetAnimalFlag(Task* c, int32_t n) { set(recordOf(c).animalFlags, n); }
void AL_ClearAnimalFlag(Task* c, int32_t n) { clear(recordOf(c).animalFlags, n); }
int32_t AL_TestAnimalFlag(Task* c, int32_t n) { return test(recordOf(c).animalFlags, n); }
void AL_SetArtFlag(Task* c, int32_t n) { set(known(c).art, n); }
void AL_ClearArtFlag(Task* c, int32_t n) { clear(known(c).art, n); }
int32_t AL_TestArtFlag(Task* c, int32_t n) { return test(known(c).art, n); }
void AL_SetDanceFlag(Task* c, int32_t n) { set(known(c).dances, n); }
void AL_ClearDanceFlag(Task* c, int32_t n) { clear(known(c).dances, n); }
int32_t AL_TestDanceFlag(Task* c, int32_t n) { return test(known(c).dances, n); }
void AL_SetSongFlag(Task* c, int32_t n) { set(known(c).songs, n); }
void AL_ClearSongFlag(Task* c, int32_t n) { clear(known(c).songs, n); }
int32_t AL_TestSongFlag(Task* c, int32_t n) { return test(known(c).songs, n); }
void AL_SetInstrumentFlag(Task* c, int32_t n) { set(known(c).instruments, n); }
void AL_ClearInstrumentFlag(Task* c, int32_t n) { clear(known(c).instruments, n); }
int32_t AL_TestInstrumentFlag(Task* c, int32_t n) { return test(known(c).instruments, n); }
// The toy field is 16 bits wide, so n up to 15 takes effect here, against 7 for the byte-sized
// fields.
void AL_SetToyFlag(Task* c, int32_t n) { set(known(c).toys, n); }
void AL_ClearToyFlag(Task* c, int32_t n) { clear(known(c).toys, n); }
int32_t AL_TestToyFlag(Task* c, int32_t n) { return test(known(c).toys, n); }
