#pragma once
// Back before the altar of the shrine, Brakklod sets the pieces of the great
// gem he has gathered in place: a ring of pieces, a green glow and a burst
// of light. The gem is still incomplete, and a small image of Graxol's
// flying fortress rises above the altar: the rest must be there. At the
// field's edge he sees Q-702 walk by and resolves to follow it.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int32_t kEv0091Q702Slot = 2;
constexpr int32_t kEv0091AirshipSlot = 0;
// The small fortress: where it hangs before the altar, its scale, and how
// far and over how many frames it rises.
constexpr Vec3 kEv0091AirshipAt = {-2.70f, -160.60f, 2153.40f};
constexpr float kEv0091AirshipScale = 0.002f, kEv0091AirshipRise = 21.0f;
constexpr int32_t kEv0091AirshipRiseFrames = 60;
constexpr int32_t kEv0091Pieces = 12;
// Where he is left at the field's edge, played or skipped.
constexpr Vec3 kEv0091LeftAt = {-1529.97f, -401.10f, 2122.70f};
constexpr int32_t kEv0091LeftHeading = 0xBD30;
// The great gem's look: in pieces as the scene opens, partly whole once
// they are set.
constexpr uint8_t kEv0091GemInPieces = 1, kEv0091GemSet = 2;

struct Ev0091Work {
    EventTaskRef fade; // the white, later the green glow
    EventTaskRef unused;
};
extern Ev0091Work Ev0091;

extern const EventMessageTable<14> Ev0091Lines;
extern const EventHeader Ev0091Header;
void Ev0091Main(int32_t mode);
// Binds the scene's packs; after the libraries.
void BindEv0091();
