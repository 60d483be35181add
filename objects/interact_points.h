#pragma once
// Interaction points: places the player can "use" with the action button (a
// person, a sign, a machine). One task picks the point player 0 stands at
// when the button is pressed, raises the owner's flag and takes the
// controllers away until the owner gives them back.
#include <cstdint>

struct Task;

constexpr uint32_t kInteractNeedsLevel = 0x2;  // height difference below 10 units
constexpr uint32_t kInteractNeedsFacing = 0x4; // the player faces the point

// A point's id is its owner task's address, whole: two owners never share one.
using InteractPointId = uintptr_t;
inline InteractPointId InteractId(const Task* owner) { return reinterpret_cast<uintptr_t>(owner); }

struct InteractPoint {
    InteractPoint* previous;
    InteractPoint* next;
    InteractPointId id;
    const float* position;      // null: a point without place
    const uint16_t* facing;     // null: no facing test of the owner
    uint32_t* activityFlag;
    float radius;
    uint32_t flags;
};

// Exported for tests.
extern InteractPoint* InteractPointList;
extern InteractPoint* ActiveInteractPoint;

uint32_t RegisterInteractPoint(InteractPointId id, const float* position, const uint16_t* facing, uint32_t* activityFlag,
                               uint32_t flags, float radius);
void RemoveInteractPoint(InteractPointId id);
void ActivateInteractPoint(InteractPoint* point);
void DeactivateInteractPoint();
Task* CreateInteractPointTask();
void InteractPointTaskExec(Task* task);
void FreeInteractPoints(Task* task);
