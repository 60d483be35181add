#pragma once
// Underwater bubbles: the emitter that lets a stream of small bubbles rise
// from the floor to the surface around its point, and the spawner that
// releases a large air bubble every 601 passes for a player to breathe from;
// an untouched air bubble leaves two ripples on the surface.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TexList;
struct SpriteFrame;
struct Model;

struct BubbleNode {
    float x, y, z;
    float size;
    float surface;
    int32_t life;          // passes
    float centreX, centreZ; // of the wobble
    float wobbleRadius;
    float rise;             // per pass
    int32_t wobbleAngle;
    BubbleNode* previous;
    BubbleNode* next;
};

constexpr int32_t kBubbleLife = 1200;
constexpr uint16_t kNoBubblePool = 0xFFFF; // the emitter's live count without a pool
constexpr uint16_t kAirBubbleInterval = 600;

// Bits of FindCeilingAndFloor's answer.
constexpr uint32_t kSurfaceAboveFound = 0x02;
constexpr uint32_t kFloorBelowFound = 0x04;

// Sprite and ripple data: stage data (null: nothing drawn).
extern TexList* BubbleTexlist;
extern const SpriteFrame* BubbleSpriteFrames;
extern Model* BubbleRippleModel;

// The nearest surface above and below (x, y, z) among the collision pieces
// within 20 units; either out pointer may be null.
uint32_t FindCeilingAndFloor(float* above, float* below, float x, float y, float z);

// Emitter: range in scale x, bubbles per pass in scale y, pool size in scale z.
void BubbleEmitterMain(Task* task);
void BubbleEmitterExec(Task* task);
BubbleNode* FirstLiveBubble(Task* emitter);

// Air bubbles: the set-up of the spawner, searching for the surface from
// scale y above its point, then its exec.
void OBubbleSetup(Task* task);
void InitCollisionSearchObject(Task* task);
void AirBubbleInit(Task* task);
void AirBubbleExec(Task* task);
