#pragma once
// On the fortress's deck Brakklod has found every missing piece; only the
// water creature still puzzles him. He walks across the deck; two short
// white flashes startle him, he turns, asks what that is, and a blinding
// light flares far ahead: a long white flash, white sparks at its source,
// a strong light from that side and his shadow stretching far out behind
// him and shrinking back.
//
// The scene's two tasks: the light task holds light slot 2 lit from its
// first pass until it is destroyed; the long-shadow task draws his
// stretched shadow, growing to its length and shrinking back.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;
struct Task;

// The light slot the flare lights, its type and the values it is set up
// with, in tenths.
constexpr int32_t kEv009ALightSlot = 2;
constexpr uint8_t kEv009ALightType = 0x83;
constexpr int32_t kEv009ALightTenths = 121, kEv009AAmbientTenths = -69;
// Where the flare comes from, far ahead above the deck.
constexpr Vec3 kEv009AFlareAt = {-125.065f, 805.31f, 285.231f};
// The end of his walk, where he is left played or skipped.
constexpr Vec3 kEv009AWalkEnd = {-84.30f, 733.54f, 983.186f};
constexpr int32_t kEv009AWalkEndHeading = 0x9E39;
// The shadow: frames growing, frames shrinking, and its length at most.
constexpr int32_t kEv009AShadowGrowFrames = 80, kEv009AShadowShrinkFrames = 80;
constexpr float kEv009AShadowLength = 8.0f;

// The long shadow's block, on its TaskWork's parameter word.
struct LongShadowBlock {
    float growStep;
    float shrinkStep;
    float scale;  // its length now: 1 at rest
    float target; // its length at most
};
static_assert(sizeof(LongShadowBlock) == 16);
// The long shadow's modes (TaskWork's mode byte).
enum LongShadowMode : int8_t { kLongShadowResting = 0, kLongShadowGrowing = 1, kLongShadowShrinking = 2 };

struct Ev009AWork {
    EventTaskRef light;
    EventTaskRef shadow;
};
extern Ev009AWork Ev009A;
// The light's values in tenths, set at each start of the scene.
extern int32_t Ev009ALightValue, Ev009AAmbient;

void InitFlashLightTask(Task* task);
void FlashLightTaskDestruct(Task* task);
// Makes the long shadow at (x, y, z) into its word; waits a frame so that
// its first pass has made its block, then starts it growing.
void CreateLongShadowTask(float x, float y, float z, int32_t growFrames, int32_t shrinkFrames, float target);
void InitLongShadowTask(Task* task);
void LongShadowTaskExec(Task* task);
void DrawLongShadow(Task* task);
// The shadow's block; null while it has none.
const LongShadowBlock* LongShadowOf(const Task* task);
// The stretch of z the shadow's quad covers, near end first.
struct LongShadowSpan {
    float nearZ;
    float farZ;
};
LongShadowSpan LongShadowReach(const Task* task);

extern const EventMessageTable<4> Ev009ALines;
extern const EventHeader Ev009AHeader;
void Ev009AMain(int32_t mode);
// Binds his list; after the libraries.
void BindEv009A();
