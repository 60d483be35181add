#pragma once
// Graxol leaves Orlumbra for his flying fortress: from his hover pod over
// Torvy, Zibex and Brakklod he shows off the Skarnhold far up in the sky,
// bids them farewell and rises along his beam while the fortress flies
// off; Torvy and Zibex will take the Vortalk from the workshop, and
// Brakklod runs off on business of his own. Orlumbra's fog is its first
// area's while it plays and the current area's after.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the scene leaves Torvy, played or skipped.
constexpr float kEv003AEndX = 37.3f, kEv003AEndY = 72.0f, kEv003AEndZ = 213.3f;
constexpr int32_t kEv003AEndFacing = 0x1500;
constexpr int32_t kEv003ABrakklodSlot = 2, kEv003AZibexSlot = 3, kEv003AFortressSlot = 0;

struct Ev003AWork {
    EventTaskRef beam;
};
extern Ev003AWork Ev003A;

// Zibex's mouth for line 10, by the voices playing.
inline constexpr const char* kEv003AZibexFaceJapanese = "CDFEFE";
inline constexpr const char* kEv003AZibexFaceEnglish = "CDF";

// Twelve lines; Graxol's laugh (line 3) has no voice of its own.
extern const EventMessageTable<12> Ev003ALines;
extern const EventHeader Ev003AHeader;
void Ev003AMain(int32_t mode);
// Binds the scene's packs and actions; after the libraries are bound.
void BindEv003A();
