#pragma once
// In Orlumbra Brakklod and Zibex charge at each other and collide; the blue
// and the green gem fly out, Graxol rises in his hover pod and lifts both in
// his beam, mocks the two as they blame each other, calls the water
// creature up in its second form and drops the gems into it; in a pale
// flash it takes its fourth form, Brakklod vows to beat it and the screen
// fades to black. The fight with the fourth form follows.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv008BZibexSlot = 2, kEv008BTorvySlot = 3;

struct Ev008BWork {
    EventTaskRef blueGem, greenGem;
    EventTaskRef sparklesA, sparklesB; // behind Zibex and Brakklod as they are thrown apart
    EventTaskRef beam;
    EventTaskRef flash;   // the pale flash of the change
    EventTaskRef closing; // the fade to black at the end
};
extern Ev008BWork Ev008B;

// 16 lines; line 6 is the laugh voice 1078 carries with line 5.
extern const EventMessageTable<16> Ev008BLines;
extern const EventHeader Ev008BHeader;
void Ev008BMain(int32_t mode);
// Binds the scene's packs; after the libraries are bound.
void BindEv008B();
