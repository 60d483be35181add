#pragma once
// Ryn is carried off: Zibex looks about the street for Ryn and calls her;
// her cry for help comes from above as the robot chasing her flies across
// the sky with her, and Zibex resolves to cut them off in Orlumbra.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the scene leaves Zibex, played or skipped, and the way he faces.
constexpr float kEv0015EndX = -428.4f, kEv0015EndY = -2.5f, kEv0015EndZ = 1052.8f;
constexpr int32_t kEv0015EndRotationY = 0x1000;

struct Ev0015Work {
    EventTaskRef robot; // the robot carrying Ryn off
};
extern Ev0015Work Ev0015;

extern const EventMessageTable<3> Ev0015Lines;
extern const EventHeader Ev0015Header;
void Ev0015Main(int32_t mode);
// Binds the robot's pack; after the libraries are bound.
void BindEv0015();
