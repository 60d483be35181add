#pragma once
// The white clears on Brakklod back on the deck of the flying fortress; he
// wonders whether it was a dream, more like a nightmare.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// Where he comes to, facing 0x4000, and is left, played or skipped.
constexpr Vec3 kEv0098At = {-15.89f, -67.00f, 0.0f};
constexpr int32_t kEv0098Heading = 0x4000;

struct Ev0098Work {
    EventTaskRef fade; // the white he comes to out of
};
extern Ev0098Work Ev0098;

extern const EventMessageTable<2> Ev0098Lines;
extern const EventHeader Ev0098Header;
void Ev0098Main(int32_t mode);
void BindEv0098();
