#pragma once
// The race's own course objects and the table of race objects the course's
// set objects register, with the contact helpers the garden's objects ask.
//
//   race_objects.cpp  the object table, contact helpers, object functions
//   course_objects.cpp the course-object parent, light board, carry objects,
//                      shaking objects and their food
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct CollisionInfo;
struct ObjectDescriptor;
struct ObjectNode;

using RaceObjectCallback = void (*)(Task* task, int32_t index);

constexpr int32_t kRaceObjectSlots = 20;

struct RaceObjectEntry {
    Task* task;
    RaceObjectCallback callback;
    uint8_t byte;
};

struct RaceObjectTable {
    uint8_t state;  // 0 idle, 1 collecting, 2 ready
    int8_t count;
    uint8_t open;
    RaceObjectEntry entries[kRaceObjectSlots];
};
extern RaceObjectTable RaceObjects;

Task* AL_OpenRaceObjectTable(int32_t openFlag);
int32_t AL_RegisterRaceObject(Task* task, RaceObjectCallback callback, int32_t byte);
int32_t AL_GetRaceObjectPosition(Vec3* out, int32_t index);
int32_t AL_GetSetObjectTrigger();
Task* AL_GetHitKind9Task(const CollisionInfo* record);
int32_t AL_ClassifyPlainHitObject(const CollisionInfo* record);
int32_t AL_SetObjectHoldState(Task* task, Task* holder, int32_t mode, int32_t slot);
int32_t AL_CallObjectFunc(Task* object, Task* a, int32_t b, int32_t index);

// ---- course_objects.cpp ----
Task* AL_CreateChildFromDescriptor(const ObjectDescriptor* descriptor, void* argument);
void AL_RaceCreateCourseObjects();
void AL_RaceFreeCourseObjects();
// The parent while it lives, else null.
Task* AL_RaceCourseObjects();
// The sun's flare over the course while the parent lives, else null.
Task* AL_RaceLensFlare();
// One frame of the course's running water.
void AL_RaceScrollWater();
int32_t AL_RaceCarryObjectFunc(Task* object, Task* participant, int32_t argument);
int32_t AL_RaceShakingObjectFunc(Task* object, Task* participant, int32_t argument);
int32_t AL_RaceFoodFunc(Task* object, Task* participant, int32_t argument);
// Where the lane's food came to lie.
Vec3 AL_RaceFoodPoint(int32_t lane);

struct ShakingObjectWork {
    uint8_t state;  // 0 waiting, 1 claimed, 2 shaking, 3 swaying out, 4 still
    uint8_t lane;
    float frame;
    float frameStep;
    float frameCount;
    ObjectNode* model;
    CollisionInfo* collision;
    Task* participant;
    uint8_t dropPending;  // the food is still on it
    int16_t dropDelay;
};

struct FoodWork {
    uint8_t state;  // 0 falling, 1 lying, 2 claimed, 3 being eaten, 4 refused
    uint8_t lane;
    uint16_t fade;
    ObjectNode* model;
    CollisionInfo* collision;
    Vec3 velocity;
    Task* participant;
    int32_t spinStep;
};

struct CarryObjectWork {
    uint8_t state;  // 0 waiting, 1 claimed, 2 carried, 3 dropped
    uint8_t lane;
    ObjectNode* model;
    CollisionInfo* collision;
    Task* holder;
    Vec3 offset;
};

struct LightBoardWork {
    int16_t patternIndex;
    int16_t frames;
    int16_t banks;
    int16_t patternLength;
    int16_t framesPerStep;
    uint8_t lamps;  // bit 7 is lamp 0: the lamps lit this frame
};
