#pragma once
// In Orlumbra's jungle Brakklod watches Q-702 walk to Graxol's base, finds
// he guessed right and goes after it; the screen fades to black.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int32_t kEv0092Q702Slot = 2;
// The robot's way into the base, which Brakklod takes after it.
constexpr Vec3 kEv0092BaseWay = {71.588f, -0.572f, -1761.81f};

struct Ev0092Work {
    EventTaskRef fade; // the closing fade to black
};
extern Ev0092Work Ev0092;

extern const EventMessageTable<2> Ev0092Lines;
extern const EventHeader Ev0092Header;
void Ev0092Main(int32_t mode);
// Binds the scene's packs; after the libraries.
void BindEv0092();
