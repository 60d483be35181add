#pragma once
// Zibex and Torvy reach the fortress: on its deck they marvel at its size,
// Torvy urges that Ryn must be found and Zibex agrees. Zibex's story and
// Torvy's each play it under their own number, the other character made
// beside the player.
#include <array>
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "events/scripts/short/ev0101.h"
#include "events/scripts/short/skarnhold_pair.h"
#include "platform/kv/math.h"

struct EventHeader;

// A camera cut to `from` then a move to `to`, both channels over `frames`:
// the boast's sweeps are of the same make.
using ArrivalShot = BoastSweep;

// What the two numbers do not share.
struct SkarnholdArrivalRow {
    PairStory story;
    std::array<int32_t, 3> voices;
    const EventMessageTable<3>* lines;
    bool musicBeforeCompanion;
    const char* firstFaceEnglish;   // Zibex's for line 0
    bool firstFaceClearedInEnglish; // after the first wait
    int32_t torvyActionFrames;      // before Torvy's queue is cleared
    ArrivalShot second;
    int32_t afterLine1;
    Vec3 thirdFrom;
    std::array<int32_t, 3> thirdFromAngles;
    int32_t thirdFrames; // of its position; its angles take 210
    bool looksAtPoints;  // at fixed points, else at each other
    const char* lastFaceEnglish;
    int32_t beforeZibexActions;
};

constexpr Vec3 kEv0100PlayerAt = {23.39f, 699.25f, -1083.27f};
constexpr Vec3 kEv0100CompanionAt = {12.8f, 699.25f, -1093.5f};
constexpr int32_t kEv0100CompanionHeading = 0xF8AA;
constexpr int32_t kEv0100Music = 31;
// The first shot, and where the third ends.
constexpr Vec3 kEv0100Opening = {29.86f, 700.06f, -1065.27f};
constexpr std::array<int32_t, 3> kEv0100OpeningAngles = {0x0B0B, 0x0F8E, 0};

extern const EventMessageTable<3> Ev0100Lines, Ev0110Lines;
extern const SkarnholdArrivalRow kEv0100Row, kEv0110Row;
extern const EventHeader Ev0100Header;
extern const EventHeader Ev0110Header;
void Ev0100Main(int32_t mode);
void Ev0110Main(int32_t mode);
