#pragma once
// Back in Orlumbra after the fight with Graxol's flying machine: puffs rise
// from his hover pod, its claw snatches the purple gem from Torvy and
// Graxol feeds it to the water creature's small form, which swells into
// its second; he boasts of his plan and leaves with it in a flash, and
// Torvy and Zibex resolve to find the emeralds first.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the scene leaves Torvy, played or skipped: where he stands for its
// last lines, as Orlumbra goes on after it.
constexpr float kEv0034EndX = 1013.0f, kEv0034EndY = 126.6f, kEv0034EndZ = 862.5f;
constexpr int32_t kEv0034EndFacing = 0xFD00;
constexpr int32_t kEv0034ZibexSlot = 2;

struct Ev0034Work {
    EventTaskRef gem;
    EventTaskRef flash;
    EventTaskRef bigPuffs, greyPuffs;
    EventTaskRef hand1, hand2, hand3;
    EventTaskRef topBand, bottomBand;
};
extern Ev0034Work Ev0034;

// Torvy's mouth for his wondering "monster" (line 6) and for his last line
// (line 20), by the voices playing.
inline constexpr const char* kEv0034WonderFaceJapanese = "BBABB";
inline constexpr const char* kEv0034WonderFaceEnglish = "CCCCC";
inline constexpr const char* kEv0034LastFaceJapanese = "DEEDCDCCCDE";
inline constexpr const char* kEv0034LastFaceEnglish = "DEDDE";

// 22 lines; slot 0 holds lines 7-8, 14-15 and 20-21 whole in the first of
// each and leaves the second null, so the window keeps the first.
extern const EventMessageTable<22> Ev0034Lines;
extern const EventHeader Ev0034Header;
void Ev0034Main(int32_t mode);
// Binds the scene's packs and actions; after the libraries are bound.
void BindEv0034();
