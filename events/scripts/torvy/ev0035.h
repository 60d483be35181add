#pragma once
// The white gem in Vellgrove: Torvy and Zibex run across the meadow to a
// white gem, Graxol swoops down in his hover pod, strikes them down with a
// flash and lifts the gem away in his capture beam; Torvy murmurs his name
// as his eyes close and the picture turns white. Torvy is left where he
// falls: the field starts anew after it.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct PadInputList;

constexpr int32_t kEv0035ZibexSlot = 2;

struct Ev0035Work {
    EventTaskRef gem;
    EventTaskRef beam;
    EventTaskRef white;
};
extern Ev0035Work Ev0035;

// Torvy's leap as the gem falls: 4 steps with nothing held, button 4 held
// for 22 with the stick at rest, then 46 with nothing held.
extern const PadInputList Ev0035TorvyJumps;

// Six lines; their voices run 668, 670, 669, 671, 672, 673.
extern const EventMessageTable<6> Ev0035Lines;
extern const EventHeader Ev0035Header;
void Ev0035Main(int32_t mode);
// Binds the scene's packs and actions; after the libraries are bound.
void BindEv0035();
