#pragma once
// Back in Orlumbra: out of the white Torvy wakes Zibex, who had blacked
// out; Brakklod has gone on, and the last gem should still be aboard the
// aeroplane. Zibex tells him to lead the way.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv00F9TorvySlot = 2;
// Where Zibex lies and is left, played or skipped, and Torvy's place.
constexpr float kEv00F9ZibexX = -47.2327f, kEv00F9ZibexY = -263.3f, kEv00F9ZibexZ = 2626.66f;
constexpr int32_t kEv00F9ZibexAngles[3] = {0x0800, 0x0D00, 0};
constexpr float kEv00F9TorvyX = -45.228f, kEv00F9TorvyY = -263.168f, kEv00F9TorvyZ = 2639.07f;
constexpr int32_t kEv00F9TorvyAngles[3] = {0x0884, 0x8600, 0x0044};

struct Ev00F9Work {
    EventTaskRef white;  // the white he wakes out of
    EventTaskRef flash;
};
extern Ev00F9Work Ev00F9;

extern const EventMessageTable<8> Ev00F9Lines;
extern const EventHeader Ev00F9Header;
void Ev00F9Main(int32_t mode);
// Binds the scene's pack.
void BindEv00F9();
