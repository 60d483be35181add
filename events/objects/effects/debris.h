#pragma once
// Wreckage raining down round a point: a spawner throws one piece every few
// frames with a random push and spin; each piece falls, bounces with
// damping, trails smoke, casts a shadow and goes after a fixed life.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

namespace DebrisFlag {
enum : uint8_t { Smoke = 0x1, Bounce = 0x2, Shadow = 0x4 };
}
namespace DebrisState {
enum : uint8_t { Bounced = 0x1, End = 0x2 };
}

struct DebrisDescription {
    uint8_t model;          // 0 to 7
    uint8_t flags;
    uint8_t smokeInterval;
    uint16_t life;          // frames
    float bounce;
    float shadowSize;
    int32_t spinLimits[3];
};
static_assert(sizeof(DebrisDescription) == 28);

// A piece's MotionWork.
struct DebrisWork {
    Vec3 velocity;
    int32_t spin[3];
    uint8_t stateBits;
};

constexpr uint16_t kDebrisLife = 170;

Task* EV_CreateRandomSpawner(float x, float y, float z, float a, float b, float c, uint16_t interval);
