#pragma once
// Ryn comes to herself on Skarnhold after her vision of the past: out of a
// white screen she wonders what happened and whether she is dreaming, and
// resolves to get away from this place.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the scene leaves Ryn, played or skipped: where play goes on.
constexpr float kEv006CEndX = 295.24f, kEv006CEndY = 10.0f, kEv006CEndZ = 0.0f;
constexpr int32_t kEv006CEndHeading = 0xC000;

struct Ev006CWork {
    EventTaskRef fade; // the white she comes out of
};
extern Ev006CWork Ev006C;

extern const EventMessageTable<3> Ev006CLines;
extern const EventHeader Ev006CHeader;
void Ev006CMain(int32_t mode);
