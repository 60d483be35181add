#pragma once
// Brakklod rests by the great gem, whole again, and muses on his life as
// its guardian and on what he does not know; a light glints in the sky and
// a spark falls; he is at peace. His story ends with it: the controls stay
// with the story's end.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int16_t kEv009FGlintSlot = 0;
constexpr int32_t kEv009FGlintFrames = 8;
// Where he rests, facing 0.
constexpr Vec3 kEv009FAt = {-3.00f, -157.083f, 2251.00f};
// The great gem's look: whole.
constexpr uint8_t kEv009FGemWhole = 3;

// The falling spark: where it starts and how it moves, written just before
// it is made.
struct Ev009FSpark {
    Vec3 position;
    Vec3 velocity;
};
extern Ev009FSpark Ev009FSparkAt;

extern const EventMessageTable<5> Ev009FLines;
extern const EventHeader Ev009FHeader;
void Ev009FMain(int32_t mode);
// Binds his list; after the libraries.
void BindEv009F();
