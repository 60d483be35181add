#pragma once
// Torvy wakes in Orlumbra after his dream: he lies asleep under the sky,
// wakes, gets up and tells himself he must finish his new plane, for which
// he needs a gem. Left standing where he got up.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the scene leaves Torvy, played or skipped.
constexpr float kEv0040EndX = 126.2f, kEv0040EndY = 72.6f, kEv0040EndZ = 272.3f;
constexpr int32_t kEv0040EndFacing = 0;

// His mouth for each line, in line order.
inline constexpr const char* kEv0040Faces[8] = {"GE", "EDE", "EH", "ONO", "FHAFF", "FDEAADEFDEAAF", "EAAFF", "FFF"};

extern const EventMessageTable<8> Ev0040Lines;
extern const EventHeader Ev0040Header;
void Ev0040Main(int32_t mode);
// Binds the scene's (empty) pack list.
void BindEv0040();
