#pragma once
// Zibex and Brakklod charge at each other in Orlumbra and collide; the blue
// and green gems burst out of the clash, Graxol's hover pod rises, lifts
// both in its beam and hangs them under it, Graxol mocks the two, calls the
// water creature in its second form and drops the gems into it, and it
// stands in its fourth form. Zibex is left where the scene leaves him: the
// fight with the fourth form follows at once.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv000BBrakklodSlot = 2, kEv000BTorvySlot = 3;

struct Ev000BWork {
    EventTaskRef blueGem, greenGem;
    EventTaskRef sparklesA, sparklesB;
    EventTaskRef beam;
    EventTaskRef flash;
    EventTaskRef endFade;
};
extern Ev000BWork Ev000B;

// Zibex's mouth as he asks Brakklod whether he was fooled again (line 7)
// and as he teases him (line 9), by the voices playing.
inline constexpr const char* kEv000BFooledFaceJapanese = "FCE";
inline constexpr const char* kEv000BFooledFaceEnglish = "FBBE";
inline constexpr const char* kEv000BTeaseFaceJapanese = "CECE";
inline constexpr const char* kEv000BTeaseFaceEnglish = "D";

extern const EventMessageTable<15> Ev000BLines;
extern const EventHeader Ev000BHeader;
void Ev000BMain(int32_t mode);
// Binds the scene's packs and actions; after the libraries are bound.
void BindEv000B();
