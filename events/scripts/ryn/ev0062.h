#pragma once
// Ryn finds Zibex in Vellgrove: she walks along with the bird at her
// shoulder, spots him far up the street, runs up calling him her hero; he
// backs away, she shows him the bird and asks him to guard it, he refuses
// and runs off, and she runs after him.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct PadInputList;

constexpr int32_t kEv0062ZibexSlot = 2;
// Where the scene leaves Ryn, played or skipped.
constexpr float kEv0062EndX = -537.54f, kEv0062EndY = 0.0f, kEv0062EndZ = 1127.25f;
constexpr int32_t kEv0062EndHeading = 0x81BE;

struct Ev0062Work {
    EventTaskRef bird; // the bird, a joined actor
};
extern Ev0062Work Ev0062;

// Zibex's run off: 231 recorded passes of the stick, no button.
extern const PadInputList Ev0062ZibexRunsOff;
extern const EventMessageTable<12> Ev0062Lines;
extern const EventHeader Ev0062Header;
void Ev0062Main(int32_t mode);
// Binds the scene's packs; after the libraries are bound.
void BindEv0062();
