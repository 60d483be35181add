#pragma once
// Ryn cannot believe it, once the fortress's mole-hammer game is cleared.
// Her line stays up until the event's end closes it.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv0131Voice = 1710;

extern const EventMessageTable<1> Ev0131Lines;
extern const EventHeader Ev0131Header;
void Ev0131Main(int32_t mode);
