#pragma once
// The storm over the castle's outside deck ("O LIGHTNING"): forked bolts that
// grow down from the sky segment by segment, and flashes that light patches
// of cloud. Everything comes from the game's shared random source, so a
// scripted run replays the same storm.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

constexpr int kBoltSegments = 50;
constexpr int kSkyFlashes = 15;
// Frames a strike's bolt stays up.
constexpr uint16_t kBoltFrames = 14;

struct BoltSegment {
    Vec3 start, end;
    float startWidth, endWidth;
    uint16_t delay; // frames until it is drawn
    BoltSegment* next;
};

struct SkyFlash {
    Vec3 position;
    int32_t angles[3];
    uint16_t delay; // frames until shown
    uint16_t life;  // frames shown
    SkyFlash* next;
};

// One game-heap block: the two pools, each with its active and free lists.
struct LightningWork {
    BoltSegment* activeSegments;
    BoltSegment* freeSegments;
    BoltSegment segments[kBoltSegments];
    SkyFlash flashes[kSkyFlashes];
    SkyFlash* activeFlashes;
    SkyFlash* freeFlashes;
};

namespace Storm {
enum : uint8_t { Quiet = 0, Bolt = 1, Pause = 2 };
}

void ObjLightningMain(Task* task);

// The pieces, for the storm's tests.
LightningWork* LightningOf(Task* task);
void LightningStrike(LightningWork* work);
