#pragma once
// The gardens' fruit trees (world kind 5): five places a garden, each tree
// kept in an 8-byte entry of the garden file, needing water, growing up to
// three fruits and dropping them as fruit of kind 24 when shaken or
// overripe.
#include <cstdint>

#include "core/work.h"
#include "platform/kv/math.h"

struct GardenTreeRecord;
struct Task;

enum GardenTreeState : uint8_t { kTreeEmpty = 0, kTreeGrown = 3, kTreeLasting = 5 };

constexpr int32_t kTreeFruits = 3;
constexpr uint8_t kWateringClass = 173;

struct TreeFruitSlot {
    float size;
    float targetSize;
    int32_t shakesLeft;      // shakes before it drops
    Vec3 worldPosition;      // where it hangs
};

struct GardenTreeWork {
    TaskWork head;           // position, yaw (rotation.y), counter (spareWord), collision
    uint8_t kind;
    uint8_t state;
    float growth;            // 1.0 once grown
    int32_t life;            // the grown tree's budget, lowered every ageing period
    int32_t water;           // 0-10000
    TreeFruitSlot fruit[kTreeFruits];
    uint32_t thirsty;
    uint32_t watered;        // this frame
    int32_t swayAngleA;      // the branches
    float swayAmplitudeA;
    int32_t swayAngleB;      // the fruits
    float swayAmplitudeB;
    uint32_t shaking;
    uint32_t shakeEvent;     // a strong push began or ended this frame
    float pushSpeed;
    int32_t tilt;
    int32_t pushYaw;
    int32_t gardenStage;     // lasting trees: the stage they were made in
    GardenTreeRecord* saved;
    // The tree's motion work: a player pushing it (a preset-7 object) adds
    // his push to its force, which the tree reads and clears every frame.
    MotionWork* push;
};

GardenTreeWork* AL_GetTreeWork(Task* tree);
Task* AL_CreateItemKind5(const Vec3* position, GardenTreeRecord* saved);
// Writes the tree's state into its save entry (none: nothing).
void AL_SaveObjectToRecord(Task* object);
