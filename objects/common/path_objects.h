#pragma once
// The tasks that watch an act's paths: ride triggers that put a player who
// comes near onto the path, the path cameras that hand the camera to the
// path-follow mode while a player is near their path, and the guide that
// draws a path as moving marks. Each is the start routine of a path record
// and ends itself once the level or act differs from the one it was made in.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct PathData;

// Mode byte of a path task.
constexpr int8_t kPathTaskFirstRun = 0;
constexpr int8_t kPathTaskRunning = 1;

// Passes a player must be off a path before a ride takes him again.
constexpr uint16_t kPathRideRearm = 60;
constexpr uint16_t kPathRideStarterRearm = 30;
// Passes before a path camera may be taken (again).
constexpr uint16_t kPathCameraRearm = 60;
// The path camera's status bits (the camera view's sub-mode byte).
constexpr uint8_t kPathCameraOffPath = 0x1;
constexpr uint8_t kPathCameraBlocked = 0x2;
constexpr uint8_t kPathCameraNearEnd = 0x4;
constexpr int32_t kPathCameraVariants = 8;

// The re-arm timer of player slot 0 or 1 (the two halves of the per-object word).
uint16_t GetPathTaskTimer(const TaskWork* tw, int32_t slot);

void PathRideTrigger(Task* task);
void PathRideStarter(Task* task);
void PathRideStarterFrom(Task* task);

// The path camera starters of the object lists, one per variant (0 to 7),
// the variant kept in the task's sub-mode.
void InitPathCameraVariant(Task* task, uint8_t variant);
template <uint8_t Variant>
void InitPathCameraVariantOf(Task* task) {
    static_assert(Variant < kPathCameraVariants);
    InitPathCameraVariant(task, Variant);
}
inline constexpr void (*InitPathCameraVariant0)(Task*) = InitPathCameraVariantOf<0>;
inline constexpr void (*InitPathCameraVariant1)(Task*) = InitPathCameraVariantOf<1>;
inline constexpr void (*InitPathCameraVariant2)(Task*) = InitPathCameraVariantOf<2>;
inline constexpr void (*InitPathCameraVariant3)(Task*) = InitPathCameraVariantOf<3>;
inline constexpr void (*InitPathCameraVariant4)(Task*) = InitPathCameraVariantOf<4>;
inline constexpr void (*InitPathCameraVariant5)(Task*) = InitPathCameraVariantOf<5>;
inline constexpr void (*InitPathCameraVariant6)(Task*) = InitPathCameraVariantOf<6>;
inline constexpr void (*InitPathCameraVariant7)(Task*) = InitPathCameraVariantOf<7>;
void InitPathCameraStarter(Task* task);
void PathCameraStarter(Task* task);

void PathGuideDisplay(Task* task);
