#pragma once
// The white clears on Brakklod in the past once more, now in ruin; he is
// dismayed that it has happened again, looks left and right and asks what
// it means.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// Where he comes to, facing 0x8000, and is left, played or skipped.
constexpr Vec3 kEv0096At = {-3.00f, -71.00f, 1265.50f};
constexpr int32_t kEv0096Heading = 0x8000;

struct Ev0096Work {
    EventTaskRef fade; // the white he comes to out of
};
extern Ev0096Work Ev0096;

extern const EventMessageTable<2> Ev0096Lines;
extern const EventHeader Ev0096Header;
void Ev0096Main(int32_t mode);
void BindEv0096();
