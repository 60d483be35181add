#pragma once
// Further along the fortress's outside Brakklod complains that the thing
// keeps changing.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv0121Voice = 1129;

extern const EventMessageTable<1> Ev0121Lines;
extern const EventHeader Ev0121Header;
void Ev0121Main(int32_t mode);
