#pragma once
// Creature eggs (world kind 1): an egg lies, rolls, is carried, shaken and
// thrown by the player, and hatches into a child after its time, sooner
// when shaken enough, at once when it hits a wall hard.
#include <cstdint>

#include "core/work.h"
#include "platform/kv/math.h"

struct MopiGene;
struct MopiRecord;
struct Task;

enum EggState : int8_t {
    kEggWaiting = 0, kEggRolling = 1, kEggHeld = 2, kEggWobbling = 3, kEggHatchA = 4, kEggHatchB = 6,
    kEggBroken = 8, kEggEmpty = 9,
};

enum EggOrigin : uint32_t { kEggFromSave = 0, kEggLaid = 1, kEggRebirth = 2, kEggFromMachine = 3 };

constexpr uint32_t kEggRolls = 0x2;   // state bit: the rolling state moves it

struct EggRecord {
    uint32_t origin;          // EggOrigin
    uint32_t moving;          // a shake is in its fast half
    int32_t shakesLeft;       // 8 at first; 0: shaken enough
    uint32_t spare;
    float motionFrame;        // of the wobble or hatching
    int32_t hatchTimer;       // frames lying still before it hatches
    float scale;              // grows to 1.0
    float shape;              // squash and stretch, springs back to 1.0
    float shapeVelocity;
    int32_t collisionDelay;   // frames before it registers its collision
    uint32_t spare2;
};
static_assert(sizeof(EggRecord) == 44);

struct GardenEggWork {
    TaskWork head;            // position, yaw (rotation.y), flags (0x1000 held), counter (spareWord)
    int8_t state;
    uint8_t step;
    uint8_t wobbleCycles;
    uint32_t recordOwned;
    MopiRecord* record;
    uint32_t stateBits;       // kEggRolls
    EggRecord egg;
};

GardenEggWork* AL_GetEggWork(Task* egg);
Task* AL_CreateEgg(const MopiGene* gene, MopiRecord* record, uint32_t copy, const Vec3* position, uint32_t origin);
