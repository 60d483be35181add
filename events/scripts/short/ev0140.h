#pragma once
// Inside the fortress the speakers call Q-702 to battle orders: take the
// jet booster from the ammunition room, now unlocked, and go up to the
// deck. Nothing moves on screen.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv0140Music = 31;
constexpr int32_t kEv0140Voices[3] = {1270, 1271, 1272};
constexpr int32_t kEv0140ThirdLineAfter = 70; // line 2 shown at least this long

extern const EventMessageTable<4> Ev0140Lines;
extern const EventHeader Ev0140Header;
void Ev0140Main(int32_t mode);
