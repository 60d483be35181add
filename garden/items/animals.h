#pragma once
// The small animals the player brings into a garden (world kind 2): they pop
// out of him one by one, wander, turn, swim and jump out of the water, call
// and sparkle, are carried and thrown like any garden item, and a creature
// may take one and keep its part.
#include <cstdint>

#include "core/work.h"
#include "garden/creature/motion.h"
#include "platform/kv/math.h"

struct SavedItemEntry;
struct Task;
struct TexList;

constexpr int32_t kAnimalKinds = 15;

// Animal states.
enum GardenAnimalState : int8_t {
    kAnimalFree = 0, kAnimalHeldByPlayer = 1, kAnimalWithCreature = 2, kAnimalToBeFreed = 3,
};

// Wander steps of a free animal.
enum GardenAnimalStep : uint8_t {
    kAnimalSetUp = 0, kAnimalSettle = 1, kAnimalWalk = 2, kAnimalStop = 3, kAnimalStand = 4, kAnimalSwim = 5,
    kAnimalJumpUp = 6, kAnimalJumpForward = 7, kAnimalTurnLeft = 8, kAnimalTurnRight = 9,
};

constexpr int32_t kAnimalInView = 200;

struct GardenAnimalWork {
    TaskWork head;            // position, yaw (rotation.y), flags, collision
    int8_t state;             // GardenAnimalState
    uint8_t step;             // the wander step; 0 on entering states 1 and 2
    uint16_t counter;         // the step's frames left
    uint8_t kind;             // 0-14
    int32_t voiceClock;
    float speed;              // walking or swimming, 0-0.15
    int32_t sparkleClock;     // counts while in view
    int32_t viewTimer;        // 200 in view; used up: counts down out of view
    GardenMotionCtrl motion;
    GardenMotionEntry motions[4];
    uint32_t usedUp;          // let go by a creature
};

GardenAnimalWork* AL_GetAnimalWork(Task* animal);

Task* AL_CreateAnimal(int32_t kind, const Vec3* position, int32_t yaw, const Vec3* velocity, SavedItemEntry* saved);
Task* AL_CreatePickupReceiverTask();
void AL_LoadAnimalTextures();
void AL_ReleaseAnimalTextures();
TexList* AL_GetAnimalTexList(int32_t kind);
// The texture pack of a kind (null outside 0-14).
const char* AL_AnimalPackName(int32_t kind);
