#pragma once
// The stand-in for a crash movie that was never made: a notice naming the
// event, shown for 90 frames. It has no frame start and no clean-up.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv00E1NoticeFrames = 90;

extern const EventMessageTable<1> Ev00E1Notice;
extern const EventHeader Ev00E1Header;
void Ev00E1Main(int32_t mode);
