#pragma once
// On the deck of Graxol's flying fortress Brakklod runs in, stops and
// senses the gem pieces somewhere on board.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// His run along the deck, and where he is left facing 0x65D0 (the run's
// end), played or skipped.
constexpr Vec3 kEv0094RunFrom = {-246.60f, 733.52f, 1145.28f};
constexpr Vec3 kEv0094RunTo = {-147.03f, 733.51f, 1012.42f};
constexpr Vec3 kEv0094LeftAt = {-146.97f, 733.52f, 1012.34f};
constexpr int32_t kEv0094LeftHeading = 0x65D0;
constexpr float kEv0094RunSpeed = 2.0f, kEv0094RunAcceleration = 0.06f;

struct Ev0094Work {};
extern Ev0094Work Ev0094;

extern const EventMessageTable<2> Ev0094Lines;
extern const EventHeader Ev0094Header;
void Ev0094Main(int32_t mode);
void BindEv0094();
