#pragma once
// The flying fortress crosses the sky above the volcano as Zibex enters it:
// the camera rises slowly past him while the ship drifts on far off, its
// hum held under the scene; he is left at the foot of the climb.
#include <cstdint>

#include "platform/kv/math.h"

struct EventHeader;

constexpr int32_t kEv0180FortressSlot = 0;
constexpr int32_t kEv0180FortressFrames = 500; // the mover's whole line
constexpr int32_t kEv0180Hold = 420;
// Where the ship's line runs, and where Zibex watches and is left.
extern const Vec3 kEv0180FortressFrom, kEv0180FortressTo, kEv0180Watch, kEv0180Left;

extern const EventHeader Ev0180Header;
void Ev0180Main(int32_t mode);
