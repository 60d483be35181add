#pragma once
// Zibex's opening in Vellgrove: the town's streets and its people, the
// patrol cars and the helicopter at their stand, the helicopter and a
// light flying off, the title picture, then Zibex high over the street on
// floors of his own, his first words as the cars drive off, a jump and a
// run of his own under recorded input while the screen goes black.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct PadInputList;

// The flag the scene holds at 1 while the town is shown.
constexpr int32_t kEv0001TownFlag = 1;

constexpr int kEv0001Cars = 4;
constexpr int kEv0001People = 9;

struct Ev0001Work {
    EventTaskRef cars[kEv0001Cars];
    EventTaskRef helicopter;
    EventTaskRef people[kEv0001People];
    EventTaskRef light;   // the point task flying its path
    EventTaskRef picture; // the full-screen picture
    EventTaskRef floors[2];
    EventTaskRef fade;
};
extern Ev0001Work Ev0001;

// The two recorded inputs: the jumps on his floor, the run off.
extern const PadInputList Ev0001Jumps;
extern const PadInputList Ev0001RunOff;
extern const EventMessageTable<2> Ev0001Lines;
extern const EventHeader Ev0001Header;
void Ev0001Main(int32_t mode);
// Binds the scene's packs, the vehicles' stand-ins and the townspeople's
// models; after the libraries are bound.
void BindEv0001();
