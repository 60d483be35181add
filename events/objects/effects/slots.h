#pragma once
// Numbered slots a scene places props and glows in: model slots (a model at
// a placement, playing motions and walking paths), point tasks (a path point
// carrying a glow) and two tables of additive sprites, at a point or riding
// a task at a turned offset. A slot number outside its table is ignored.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct ObjectNode;
struct Task;
struct TexList;

constexpr int kModelSlotCount = 10;
constexpr int kSpriteSlotCountA = 20;
constexpr int kSpriteSlotCountB = 16;
constexpr int kModelSlotMotions = 10;

namespace ModelSlotMode {
enum : int8_t { Still = 0, Playing = 1 };
}

struct EventModelSlotRecord {
    ObjectNode* object;       // drawn while no motion is selected
    Action* motions[kModelSlotMotions];
    uint32_t zero;
    TexList* texlist;
    float motionSpeed;        // frames added per logic frame
    int32_t slot;
    int32_t selected;         // -1: none
    uint32_t trailing;
};

struct EventSpriteFollowRecord {
    Task* carrier;
    float a, r, g, b;
    int32_t spinSpeed;
    float growthX, growthY;
    float animSpeed;          // table A only
    float animAccumulator;    // table A only
    Vec3 offset;
};

extern Task* ModelSlots[kModelSlotCount];
extern Task* SpriteSlotsA[kSpriteSlotCountA];
extern Task* SpriteSlotsB[kSpriteSlotCountB];

// Model slots.
void EV_CreateModelSlot(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, float sx, float sy, float sz,
                        ObjectNode* object, TexList* texlist, int32_t slot);
void EV_CreateModelSlotB(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, float sx, float sy, float sz,
                         ObjectNode* object, TexList* texlist, int32_t slot);
void EV_SetModelSlotParam(int32_t slot, Action* action, int32_t k);
void EV_SetModelSlotMotion(int32_t slot, int32_t k, float speed, int32_t plays);
void EV_StopModelSlotMotion(int32_t slot);
Task* EV_GetModelSlot(int32_t slot);
void EV_DeleteModelSlot(int32_t slot);

// Point tasks.
Task* EV_CreatePointTask(float x, float y, float z);

// Sprite slots, table A.
void EV_CreateSpriteAt(Task* task, int16_t slot, float dx, float dy, float dz, TexList* texlist);
void EV_CreateSpriteOnTask(Task* task, int16_t slot, float dx, float dy, float dz, TexList* texlist);
void EV_SetSpriteSlotSize(int16_t slot, float a, float b);
void EV_SetSpriteSlotColor(int16_t slot, float a, float r, float g, float b);
void EV_SetSpriteSlotGrowth(int16_t slot, float gx, float gy);
void EV_SetSpriteSlotAnimSpeed(int16_t slot, float speed);
void EV_DeleteSpriteSlot(int16_t slot);

// Sprite slots, table B.
void EV_CreateSpriteOnTaskB(Task* task, int16_t slot, float dx, float dy, float dz, TexList* texlist, uint16_t frame);
void EV_SetSpriteSlotBSize(int16_t slot, float a, float b);
void EV_SetSpriteSlotBColor(int16_t slot, float a, float r, float g, float b);
void EV_SetSpriteSlotBGrowth(int16_t slot, float gx, float gy);
void EV_SetSpriteSlotBSpin(int16_t slot, int32_t angle, int32_t speed);
void EV_DeleteSpriteSlotB(int16_t slot);

// A point turned by a task's rotation (about Z, then X, then minus Y, each
// only when nonzero) and put at its position; the point itself without a
// task.
Vec3 TurnedAtTask(const Task* task, Vec3 offset);
