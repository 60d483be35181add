#pragma once
// The movement record of everything that moves on its own in a garden
// (creatures, eggs, small animals, thrown items): a velocity with an
// acceleration and gravity, a point to walk to, six axis probes of the land
// around the body and what they found (ground, walls, water, at rest).
#include <cstdint>

#include "platform/kv/math.h"
#include "player/land/probes.h"

struct Task;

// State bits.
constexpr uint16_t kMoveSlopeBounce = 0x0004;
constexpr uint16_t kMoveStopWhenSlow = 0x0008;
constexpr uint16_t kMoveAtRest = 0x0010;
constexpr uint16_t kMoveOnGround = 0x0400;
constexpr uint16_t kMoveTouchingWall = 0x0800;
constexpr uint16_t kMoveOverWater = 0x2000;
constexpr uint16_t kMoveFacingWall = 0x4000;

struct GardenMoveWork {
    Vec3 velocity;
    Vec3 acceleration;
    int32_t aimYaw;
    uint32_t word;            // 256; not read by the movement code
    uint16_t state;
    uint16_t contact;         // cleared at every land query
    float gravity;
    Vec3 target;
    Vec3 savedPosition;
    Vec3 wallPoint;
    Vec3 wallNormal;
    float probeHeight;
    float spareHeight;        // creatures set 1.5
    float wallRadius;
    float footOffset;
    float spareDistance;
    float wallRestitution;
    float groundRestitution;
    float spareFactor;
    float groundFriction;
    float waterLevel;
    Vec3 probeOrigin;
    AxisProbe probes;         // -x, +x, ground, ceiling, -z, +z
    int32_t holdHeading;      // a carried creature's heading relative to the player's
    int32_t holdSide;         // what the hold heading turns toward: 16384 or 49152
};

// The water surface of a garden stage: 4 -0.6, 5 and 6 0.0, else -10000.
float AL_WaterLevelForStage(int32_t stage);

GardenMoveWork* AL_GetMoveWork(Task* task);
GardenMoveWork* AL_AllocMoveWork(Task* task);
void AL_FreeMoveWork(Task* task);
void AL_MoveStep(Task* task);
void AL_UpdateLandContact(Task* task);
void AL_ResetMoveState(Task* task);
void AL_UpdateMopiGround(Task* creature);
void AL_SetMoveVelocity(Task* task, const Vec3& v);
void AL_ClearMoveVelocity(Task* task);
void AL_ClearMoveAccel(Task* task);
void AL_SetMoveGravity(Task* task, float value);
void AL_SaveMovePosition(Task* task);
void AL_SetMoveTarget(Task* task, const Vec3& point);
float AL_GetTargetDistance(Task* task);
float AL_GetTargetDistanceSq(Task* task);
// The yaw toward the target point as a 16-bit angle, x east of z.
int32_t AL_YawToward(const Vec3& from, const Vec3& to);
uint32_t AL_TurnToTarget(Task* task, int32_t step);
float AL_GetPlayerDistanceSq(Task* task, int32_t slot);
int32_t AL_GetPlayerYaw(Task* task, int32_t slot);
uint32_t AL_TurnToPlayer(Task* task, int32_t slot, int32_t step);
void AL_DrawShadow(const Vec3& position, int32_t ax, int32_t ay, int32_t az, float size, float ratio, float alpha);
void AL_DrawTaskShadow(Task* task, float size, float ratio, float alpha);
