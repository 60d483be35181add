#pragma once
// Back in Orlumbra, Brakklod walks on wondering why Zibex should want the
// great gem, and resolves to find out quickly.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// His walk: from where the scene stands him to where it leaves him, played
// or skipped, turned along the walk.
constexpr Vec3 kEv0089WalkFrom = {80.38f, 10.52f, 770.86f};
constexpr Vec3 kEv0089WalkTo = {113.78f, 3.14f, 716.32f};
constexpr int32_t kEv0089StartHeading = 0xF4D2;
constexpr int32_t kEv0089EndHeading = 0x699D;
// The walk's stride and its acceleration.
constexpr float kEv0089WalkSpeed = 0.43f, kEv0089WalkAcceleration = 0.06f;

struct Ev0089Work {}; // the scene holds no task
extern Ev0089Work Ev0089;

extern const EventMessageTable<2> Ev0089Lines;
extern const EventHeader Ev0089Header;
void Ev0089Main(int32_t mode);
// Binds the scene's actions; after the libraries are bound.
void BindEv0089();
