#pragma once
// Brakklod senses the gem he looks for, looks aside and says it cannot be
// far. The camera stays on the game's last view, and he is not stopped
// until the scene ends.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

inline constexpr Vec3 kEv0122LookPoint = {-80.0f, -67.0f, 0.0f};
constexpr int32_t kEv0122Voices[2] = {1130, 1131};

extern const EventMessageTable<2> Ev0122Lines;
extern const EventHeader Ev0122Header;
void Ev0122Main(int32_t mode);
