#pragma once
// Zibex and Torvy in Vellgrove after the crash: they come up together,
// Zibex asks what went wrong, Torvy shows the purple gem that drives his
// new engine and the two set off for his workshop by train.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the scene leaves Torvy, played or skipped: the end of his last walk.
constexpr float kEv0032EndX = -416.5f, kEv0032EndY = 0.01f, kEv0032EndZ = 1848.12f;
constexpr int32_t kEv0032EndFacing = 0x646D;
constexpr int32_t kEv0032ZibexSlot = 2;

struct Ev0032Work {
    EventTaskRef gem;
};
extern Ev0032Work Ev0032;

// 17 lines; slot 0 leaves lines 4, 7, 14 and 16 null, so the window keeps
// the line before for their time.
extern const EventMessageTable<17> Ev0032Lines;
extern const EventHeader Ev0032Header;
void Ev0032Main(int32_t mode);
// Binds the scene's packs and actions; after the libraries are bound.
void BindEv0032();
