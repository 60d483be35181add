#pragma once
// Gub sees his frog rising into the air in Steamvault and resolves to help
// it.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the scene leaves Gub, played or skipped.
constexpr float kEv00D9EndX = 717.1f, kEv00D9EndY = 2.0f, kEv00D9EndZ = -648.0f;
constexpr int32_t kEv00D9EndFacing = 0x9B2E;

struct Ev00D9Work {
    EventTaskRef frog; // the rising frog
};
extern Ev00D9Work Ev00D9;

extern const EventMessageTable<2> Ev00D9Lines;
extern const EventHeader Ev00D9Header;
void Ev00D9Main(int32_t mode);
void BindEv00D9();
