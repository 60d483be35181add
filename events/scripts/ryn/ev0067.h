#pragma once
// Ryn comes to in the past: out of white she looks about, is puzzled and
// asks where she is.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the scene leaves Ryn, played or skipped: where play goes on.
constexpr float kEv0067EndX = 0.0f, kEv0067EndY = 10.0f, kEv0067EndZ = 1396.5f;
constexpr int32_t kEv0067EndHeading = 0x8000;

struct Ev0067Work {
    EventTaskRef white;  // the white screen she comes out of
    EventTaskRef target; // what her eyes follow, never drawn
};
extern Ev0067Work Ev0067;

extern const EventMessageTable<2> Ev0067Lines;
extern const EventHeader Ev0067Header;
void Ev0067Main(int32_t mode);
void BindEv0067();
