#pragma once
// The act-1 path rides: the slide the player steps into and steers down, the
// ride that carries whoever touches it along its path and throws him off at
// the end, and the boulder that rolls after the player, knocks him and
// throws dust and rubble. The act's path list starts each on its own path.
//
// Slide (TaskWork): objectFloat and workFloatB the player's x and z for the
// next pass (the slide follows VinecryptSlidePath, not workPtrB, once it
// runs), rotation.y the path's yaw, position the point on the path, scale
// (distance, speed, side offset), spareWord the drop angle.
// Carried ride: scale (distance, end distance), rotation the path's angles
// and yaw, position the point on the path; workPtrB its path.
// Boulder: flags bits 8 (chasing) and 9 (dust thrown), spareByteB the next
// distance trigger, objectInt the spin speed, scale (speed, distance,
// rubble size), rotation.z the roll; workPtrB its path.
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct PathData;
struct Task;

// Player 0 steps onto the slide inside this box, below kSlideBoxTop.
constexpr float kSlideBoxMinX = 270.0f, kSlideBoxMaxX = 480.0f, kSlideBoxMinZ = 1660.0f, kSlideBoxMaxZ = 1725.0f,
                kSlideBoxTop = 140.0f;
constexpr float kSlideTopSpeed = 6.0f, kSlideSpeedStep = 0.1f, kSlideSpeedFrom = 100.0f;
constexpr float kSlideEnd = 2521.0f, kSlideCameraBack = 40.0f, kSlideCameraRise = 6.0f;
constexpr float kSlideSideStep = 0.5f, kSlideSideMax = 15.0f;
constexpr int32_t kSlideStickDead = 3072;
constexpr uint16_t kSlideDropStart = 18204, kSlideDropStep = 256, kSlideDropEnd = 257;
constexpr float kSlideDropSpeed = 5.0f;
constexpr int32_t kSlideSound = 198, kSlideCameraMode = 62, kSlideCameraAdjust = 16;

constexpr float kCarryStep = 15.0f, kCarryEndShort = 10.0f, kCarryRadius = 20.0f;

constexpr float kBoulderRadius = 43.0f, kBoulderEnd = 5755.0f, kBoulderLead = 200.0f;
constexpr float kBoulderSpeedUp = 0.15f, kBoulderSlowDown = 0.3f, kBoulderSlowest = 1.5f;
constexpr int32_t kBoulderSpinUp = 24, kBoulderSpinDown = 48;
constexpr float kBoulderDustAt = 150.0f;
constexpr int32_t kBoulderSound = 199;
constexpr uint16_t kBoulderChasing = 0x0100, kBoulderDustThrown = 0x0200;
constexpr int kBoulderTriggerCount = 8;
extern const int32_t BoulderTriggers[kBoulderTriggerCount];

// The slide's own path (the slide addresses it directly) and the boulder's
// model; set when the stage's data is bound.
extern const PathData* VinecryptSlidePath;
extern Model* VinecryptBoulderModel;

void SlideRideMain(Task* task);
void WaitForSlide(Task* task);
void SlideAlongPath(Task* task);
void SlideDrop(Task* task);

void CarryRideMain(Task* task);
void PlaceOnCarryPath(Task* task, float distance);
void CarryPlayer(Task* task);

void RollingBoulderMain(Task* task);
void RollBoulder(Task* task);
void DrawBoulder(Task* task);
void ReleaseBoulder(Task* task);
void SpawnBoulderDust(const Task* boulder, float zOffset, int32_t angle);
void BoulderDustEmitter(Task* task);
void BoulderRubbleEmitter(Task* task);

// Named by a path record no act list starts: counts two passes, then frees
// itself (at once outside its level and act).
void IdlePathRoutine(Task* task);
