#pragma once
// Fruit (world kind 3) and hats (world kind 9) lying in a garden, and the
// hold protocol shared by everything a creature carries.
#include <cstdint>

#include "core/work.h"
#include "platform/kv/math.h"

struct SavedItemEntry;
struct Task;

// Item states.
enum GardenItemState : int8_t {
    kItemFallingIn = 0, kItemAtRest = 1, kItemMoving = 2, kItemHeldByPlayer = 3, kItemWithCreature = 4,
};

// The work flag the players' hold code sets while a player holds the object.
constexpr uint16_t kItemHeldFlag = 0x1000;
// Collision classes a creature's touch looks for in the player's hand.
constexpr uint8_t kFruitHeldClass = 131;
constexpr uint8_t kHatHeldClass = 147;
constexpr uint8_t kAnimalHeldClass = 135;
constexpr uint8_t kTouchedByTreeClass = 150;

constexpr int32_t kFruitWhole = 4;          // bites of a whole fruit
constexpr int32_t kFruitOfTheTree = 24;
constexpr int32_t kFruitKinds = 25, kHatKinds = 85;

// World commands between a fruit and its eater.
constexpr uint16_t kCommandEating = 2;
constexpr uint16_t kCommandEaten = 4;
constexpr uint16_t kCommandTakenByPlayer = 6;

// The creature's hand bits (its work flags): a hold with either hand.
constexpr uint16_t kHoldFirstHand = 0x0400;
constexpr uint16_t kHoldSecondHand = 0x0800;

struct GardenItemWork {
    TaskWork head;            // position, yaw (rotation.y), flags, collision
    int8_t state;             // GardenItemState
    uint8_t step;             // 0 on entering a state, then 1
    uint16_t counter;         // frames in the state
    int32_t kind;             // fruit or hat kind
    int32_t bites;            // fruit: bites left
    int32_t heldYaw;          // fruit held by the player: its yaw against his
    bool isHat;
};

GardenItemWork* AL_GetItemWork(Task* item);
int32_t AL_GetItemKind(Task* item);

Task* AL_CreateItemKind3(int32_t kind, const Vec3* position, int32_t yaw, const Vec3* velocity,
                         SavedItemEntry* saved);
Task* AL_CreateItemKind9(int32_t kind, const Vec3* position, int32_t yaw, const Vec3* velocity,
                         SavedItemEntry* saved);

// How the player's hold code let an object go: a creature took it out of
// his hand, he set it down, or he threw it; a thrown object flies off along
// his facing.
enum GardenRelease : int32_t { kReleasedToCreature, kReleasedPutDown, kReleasedThrown };
GardenRelease AL_ClassifyRelease(Task* item);
void AL_ThrowFromPlayer(Task* item);

// The hold protocol: the creature links the object and places it before
// its hands every frame; a frame without AL_SetHoldPoint lets it go.
void AL_GrabItem(Task* creature, Task* object);
int32_t AL_SetHoldPoint(Task* creature);
int32_t AL_FollowHolder(Task* object);

// A bite's worth of a fruit for the creature eating it.
void AL_EatFruitBite(Task* creature, int32_t kind, int32_t lastBite);
