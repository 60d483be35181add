#pragma once
// Out of a white light Brakklod is in the past again: the hum fades, and he
// looks about him, wondering where he is and why it seems so strange.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// Where the scene stands him, played or skipped, and his heading.
constexpr Vec3 kEv008EAt = {0.18f, -47.05f, 1393.05f};
constexpr int32_t kEv008EHeading = 0x8917;

struct Ev008EWork {}; // the white is the API's own flash
extern Ev008EWork Ev008E;

extern const EventMessageTable<2> Ev008ELines;
extern const EventHeader Ev008EHeader;
void Ev008EMain(int32_t mode);
// Binds the scene's actions; after the libraries are bound.
void BindEv008E();
