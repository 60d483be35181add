#pragma once
// Zibex falls out of the sky into Orlumbra's jungle, rages at Graxol,
// wonders where he is, and sees a small light rise and drift off through
// the trees as if to lead him on.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct ActorPath;

// Where the clean-up leaves Zibex, played or skipped (angles as the angle
// call takes them), and where it leaves the camera for the field.
constexpr float kEv001EEndX = -569.19f, kEv001EEndY = -0.364f, kEv001EEndZ = -592.036f;
constexpr int32_t kEv001EEndAngles[3] = {10, 0x7F00, 2};
// The flag Orlumbra's field objects read: 0 at the start, 1 after its
// first waited frame.
constexpr int32_t kEv001EFlag = 156;
constexpr int32_t kEv001EPathPoints = 95;
constexpr float kEv001ELightSpeed = 0.2f;

struct Ev001EWork {
    EventTaskRef light;
};
extern Ev001EWork Ev001E;

// The light's way through the jungle.
const ActorPath* Ev001ELightPath();

extern const EventMessageTable<5> Ev001ELines;
extern const EventHeader Ev001EHeader;
void Ev001EMain(int32_t mode);
// Lays the light's path.
void BindEv001E();
