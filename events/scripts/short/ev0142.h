#pragma once
// On the fortress's outside Q-702 reports the rescue of Q-705 complete and
// shows the units that remain in two full-screen pictures under scan lines,
// naming itself; then the upgraded Q-701 flies past on a long path and
// Q-702 names it. Played or skipped, Q-702 ends where it began, facing
// back along the deck.
#include <array>
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct ActorPath;
struct EventHeader;
struct TexPackTableEntry;

struct Ev0142Work {
    EventTaskRef robot;   // the upgraded Q-701
    EventTaskRef picture; // the full-screen picture of the remaining units
};
extern Ev0142Work Ev0142;

inline constexpr Vec3 kEv0142Q702At = {-2.2f, 733.5f, 1050.6f};
constexpr int32_t kEv0142Q702Yaw = 0x8000;
constexpr int32_t kEv0142SoundSet = 109, kEv0142Slots = 5, kEv0142FlyByMusic = 9;
constexpr int32_t kEv0142Voices[4] = {1311, 1312, 1313, 1314};
constexpr int32_t kEv0142Lens = 0x327D;
constexpr float kEv0142PictureDepth = -1.2f;

// The fly-by's 121 points, and the five of them it passes as told: its
// first, every 30th and its last.
constexpr int32_t kEv0142PathPoints = 121;
extern const ActorPath Ev0142FlyBy;
struct FlyByMark {
    int32_t point;
    Vec3 at;
};
inline constexpr std::array<FlyByMark, 5> kEv0142FlyByMarks = {{
    {0, {314.4f, 821.23f, 1111.05f}},
    {30, {-33.55f, 838.64f, 891.56f}},
    {60, {-181.78f, 863.92f, 551.29f}},
    {90, {-171.63f, 842.16f, 231.57f}},
    {120, {52.13f, 782.76f, -239.64f}},
}};

extern const EventMessageTable<4> Ev0142Lines;
extern const EventHeader Ev0142Header;
void Ev0142Main(int32_t mode);
// Binds the scene's packs; after the libraries.
void BindEv0142();
