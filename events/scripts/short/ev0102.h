#pragma once
// The fortress has changed its shape: Torvy points it out, Zibex wonders how
// they will reach the bridge now, Graxol mocks them over a long sweep of the
// ship and says the only way to him leads through Aerolune, and Zibex takes
// up the challenge. Zibex's story and Torvy's each play it under their own
// number, the other character made beside the player.
#include <array>
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "events/scripts/short/skarnhold_pair.h"
#include "platform/kv/math.h"

struct EventHeader;

// A camera move of both channels to a point and angles.
struct ChangeShot {
    Vec3 to;
    std::array<int32_t, 3> angles;
    int32_t frames;
};

// What the two numbers do not share.
struct SkarnholdChangeRow {
    PairStory story;
    int32_t firstVoice; // line k's, one each but for a claim split over two lines
    const char* (*line)(std::size_t k);
    const char* torvyFirstFaceEnglish;
    // Graxol's claim: one line shown 90 frames, or two lines under the same
    // voice shown 40 and 30.
    bool claimSplit;
    ChangeShot last;
    bool lastShotBeforeVoiceEnds; // and Zibex's queue cleared once it has
    int32_t finalWait;
};

// Where each stands, whoever is the player.
constexpr Vec3 kEv0102ZibexAt = {6.56f, 659.17f, 40.52f};
constexpr Vec3 kEv0102TorvyAt = {-3.11f, 659.2f, 29.84f};
// What Zibex looks up at.
constexpr Vec3 kEv0102Up = {6.56f, 700.17f, 50.52f};
constexpr int32_t kEv0102Music = 31;
// Frames the game camera runs on before the scene takes it.
constexpr int32_t kEv0102OpeningWait = 4;

extern const EventMessageTable<8> Ev0102Lines;
extern const EventMessageTable<9> Ev0112Lines;
extern const SkarnholdChangeRow kEv0102Row, kEv0112Row;
extern const EventHeader Ev0102Header;
extern const EventHeader Ev0112Header;
void Ev0102Main(int32_t mode);
void Ev0112Main(int32_t mode);
