#pragma once
// The objects the race course's set file places: the course's decoration
// (palms, coconuts, flags, flowers, the start mark, the small screen, the
// islet, the butterflies), the spectator creatures, the three race toys a
// racing creature takes up on its lane, the zone and the entry button. The
// crackers are in crackers.cpp; the list that names them all, by the index
// the set file uses, is garden/race/object_list.cpp.
//
//   race_set_objects.cpp  every routine and work record below
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct CollisionInfo;
struct ObjectNode;

// The list's main routines.
void EntryButtonMain(Task* task);
void ZoneMain(Task* task);
void PalmMain(Task* task);
void CoconutMain(Task* task);
void FlagMain(Task* task);
void WhiteFlowerMain(Task* task);
void PurpleFlowerMain(Task* task);
void StartMarkMain(Task* task);
void WateringCanMain(Task* task);
void BugleMain(Task* task);
void ScoopMain(Task* task);
void SmallScreenMain(Task* task);
void IsletMain(Task* task);
void CheerMopiMain(Task* task);
void BowMopiMain(Task* task);
// A field's butterflies have a routine of this name too.
namespace race_course {
void ButterflyMain(Task* task);
}

// A race toy's states.
enum RaceToyState : uint8_t {
    kToyUnregistered = 0,
    kToyWaiting = 1,  // on its lane, for its creature to touch it
    kToyHeld = 2,
    kToyInUse = 3,
    kToyUsed = 4,
};

struct RaceToyWork {
    uint8_t state;     // RaceToyState
    uint8_t kind;      // 3 watering can, 4 bugle, 5 scoop
    int8_t lane;       // -1 until the race gives it one
    ObjectNode* model;
    CollisionInfo* collision;
    Task* holder;      // the creature that has it, or null
};

// What the race asks of a toy its creature holds: (toy, creature, event) ->
// 1 taken, 0 refused. Event 0 lets go; the toy's start and end events are
// 7 and 8 (watering can), 9 and 10 (bugle), 11 and 12 (scoop).
int32_t WateringCanEvent(Task* toy, Task* creature, int32_t event);
int32_t BugleEvent(Task* toy, Task* creature, int32_t event);
int32_t ScoopEvent(Task* toy, Task* creature, int32_t event);

struct EntryButtonWork {
    uint8_t state;       // 0 up, 1 going down, 2 down, 3 lit, waiting for the player
    uint8_t lit;
    float restHeight;
    float pressedHeight;
    float height;
    float nearRange;
    ObjectNode* node;    // the top's dynamic collision node
    ObjectNode* top;
    ObjectNode* base;
};

struct ButterflyWork {
    Vec3 offset;         // the wander offset from the placement
    int32_t zeroed[3];
    uint32_t flapAngle;
    uint32_t bobPhase;
    int32_t headingA, headingB;
    int32_t headingSpeedA, headingSpeedB;
};

struct CoconutWork {
    uint8_t state;       // 0 moving, 1 resting
    ObjectNode* model;
    CollisionInfo* collision;
    Vec3 velocity;
    Task* toucher;       // the creature that last touched it
    int32_t touchAngle;  // a random angle taken at that touch
};

// The course kinds' slot rows, for the stage start's "unbound" line.
void RegisterRaceCourseKindSlots();
