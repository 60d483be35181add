#pragma once
// Markers: small collidable tasks with one sphere whose class tells the
// other creatures what is going on there (an instrument played, a dance, a
// song, a noise, a courtship, a seat taken). Creatures sense them through
// their collision entry 1. A marker draws nothing.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

// Marker classes.
constexpr uint8_t kMarkerInstrument = 165, kMarkerDance = 166, kMarkerSong = 167, kMarkerNoise = 168,
                  kMarkerPicture = 169, kMarkerSeat = 175, kMarkerMimicry = 151;

// A marker under the owner, remembered as the owner's marker; a lifetime of
// 0 or less never runs out.
Task* AL_CreateChildMarker(Task* owner, uint8_t classByte, const Vec3& at, float radius, int32_t lifetime);
// The same as a task of its own, owned by nobody, carrying a value.
Task* AL_CreateHitProbe(uint8_t classByte, const Vec3& at, float radius, int32_t value, int32_t lifetime);
Task* AL_CreateHitProbeAt(uint8_t classByte, const Vec3& at, float radius, int32_t lifetime);

int32_t AL_GetMarkerLife(Task* marker);
int32_t AL_GetHitProbeValue(Task* probe);
