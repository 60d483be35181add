#pragma once
// Ryn at the edge of the shrine in the past: four Mopi play by the pool,
// she names them, Ossra calms them and lifts one up, ripples spread on the
// water and the creature rises out of it as Ossra turns; all goes white.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv0068OssraSlot = 2;
constexpr int kEv0068Mopi = 4;

struct Ev0068Work {
    EventTaskRef mopi[kEv0068Mopi]; // M1 to M4, the past's people
    EventTaskRef white;             // the closing white fade
};
extern Ev0068Work Ev0068;

extern const EventMessageTable<2> Ev0068Lines;
// Ossra's mouth for line 1, by the voices' language.
extern const char* const kEv0068OssraMouthJapanese;
extern const char* const kEv0068OssraMouthEnglish;
extern const EventHeader Ev0068Header;
void Ev0068Main(int32_t mode);
// Binds the scene's packs and the Mopi's records; after the libraries.
void BindEv0068();
