#pragma once
// The robot flies off over the city with Ryn and the bird in its grip; she
// calls for Zibex, who turns in the street, sees it and runs after it, and
// the picture goes black.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int32_t kEv0075ZibexSlot = 2;
// Ryn's own task, out of the way while the robot carries her figure.
constexpr Vec3 kEv0075RynAside = {-588.0f, 0.0f, 1110.0f};
// The robot's long move over the street: from, to, frames.
constexpr Vec3 kEv0075PassFrom = {-330.0f, 182.0f, 1245.8f}, kEv0075PassTo = {-740.0f, 181.0f, 1248.0f};
constexpr int32_t kEv0075PassFrames = 290;
// The closing black's step: opaque 40 frames into the last wait.
constexpr float kEv0075BlackStep = 0.025f;

struct Ev0075Work {
    EventTaskRef fade;  // the closing black
    EventTaskRef robot; // the robot with Ryn and the bird in its grip
};
extern Ev0075Work Ev0075;

extern const EventMessageTable<1> Ev0075Lines;
extern const EventHeader Ev0075Header;
void Ev0075Main(int32_t mode);
// Binds the scene's pack; after the libraries.
void BindEv0075();
