#pragma once
// Rings: placed rings that spin and are picked up by player 0, the rings a
// hurt player scatters (they bounce, lie blinking and vanish) and the pull
// of the thunder barrier.
#include <cstdint>

struct Task;
struct TaskWork;
struct ObjectNode;
struct TexList;
struct SpriteFrame;

constexpr int32_t kRingSound = 7;
constexpr int32_t kRingLossSound = 0;
constexpr int32_t kRingLossMax = 20;
constexpr uint8_t kRingObjectClass = 11;

// Ring and shadow models of the common object data; null until loaded.
extern ObjectNode* RingModel;
extern ObjectNode* RingShadowModel;
// The ring sparkle's texture list and animation, from the common data.
extern TexList* RingSparkleTexlist;
extern const SpriteFrame* RingSparkleFrames;

void InitRingSparkle();

void RingMain(Task* task);
// A placed ring's first spare word: a ring group keeps the ring's bit in its
// low byte; the ring sets the second byte when it leaves the range, so the
// group can tell a ring ranged out from one that was taken.
uint8_t& RingGroupBit(TaskWork* ring);
uint8_t& RingOutOfRangeByte(TaskWork* ring);
void DroppedRingMain(Task* task);
// A scattered ring's small work: the ground height it bounces on and the
// passes until it looks for the ground again.
struct DroppedRingWork {
    float ground;
    float countdown;
};
void ScatterRings(float x, float y, float z, int32_t count);
void LosePlayerRings(uint8_t slot);
void ResetSpawnIndexCounter();
// Gives the ring of a touch by hitter and plays its sound; 1 when given.
uint32_t GiveRingForTouch(const TaskWork* hitter, uint32_t anyone);
uint32_t RingMagnetAttract(TaskWork* ring);
void RingDisplay(Task* task);
void RingSparkleDisplay(Task* task);
void RingSparkleDisplayTask(Task* task);
void DroppedRingDisplay(Task* task);
void DroppedRingFallDisplay(Task* task);
void DrawRingSpinning(Task* task, float ground);
