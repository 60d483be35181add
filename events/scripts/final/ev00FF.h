#pragma once
// The gems return to Zibex: in the last fight his friends bring him the seven
// drained gems, their feelings for one another light them again, and he
// takes his super form and rises into the sky.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv00FFRynSlot = 3, kEv00FFTorvySlot = 4, kEv00FFBrakklodSlot = 5, kEv00FFGubSlot = 6;
constexpr int kEv00FFGems = 7;
// Where his rise ends, and the way he faces there: the clean-up leaves him
// so, in his super form, played or skipped.
constexpr float kEv00FFTopX = 806.63f, kEv00FFTopY = 400.0f, kEv00FFTopZ = -251.4f;
constexpr int32_t kEv00FFTopHeading = 0xD000;
constexpr uint8_t kEv00FFSuperFormRequest = 46;
// The friends' calls are heard up to 5 dB louder (to full volume at most;
// voices already at or below -5 dB are left as they are).
constexpr int32_t kEv00FFCallsVolume = -500;

struct Ev00FFWork {
    EventTaskRef bird;
    EventTaskRef gems[kEv00FFGems];
    EventTaskRef montageGem;
    EventTaskRef zibexFloor, rynFloor, torvyFloor, brakklodFloor, gubFloor;
    EventTaskRef paleFade;
    // The voices raised for the friends' calls and not yet given back.
    bool voicesAdjusted;
    // Zibex asked for his super form.
    bool superFormAsked;
};
extern Ev00FFWork Ev00FF;

extern const EventMessageTable<10> Ev00FFLines;
extern const EventHeader Ev00FFHeader;
void Ev00FFMain(int32_t mode);
// Binds the scene's packs.
void BindEv00FF();
