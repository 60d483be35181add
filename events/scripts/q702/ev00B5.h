#pragma once
// After the fight Q-701 hovers in; Graxol, laughing, owns that Q-702
// surprised him and takes it into his crew, gives in to Q-701's wish to
// join as well, and leaves; the two robots move in step as the screen goes
// black.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// Q-702's walk to its brother, where the scene leaves it.
constexpr Vec3 kEv00B5WalkFrom = {-25.78f, 0.47f, 7.28f};
constexpr Vec3 kEv00B5WalkTo = {-9.48f, 0.45f, 11.14f};

struct Ev00B5Work {
    EventTaskRef robot;
    EventTaskRef fade;  // the closing fade
};
extern Ev00B5Work Ev00B5;

extern const EventMessageTable<7> Ev00B5Lines;
extern const EventHeader Ev00B5Header;
void Ev00B5Main(int32_t mode);
// Binds the scene's pack list.
void BindEv00B5();
