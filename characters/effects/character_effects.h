#pragma once
// Effect tasks several characters, stage objects and event scripts share:
// the bubble task every player slot gets, the shell that breaks when the
// player moves on, the flash emitters, light balls and trails of the
// characters' moves, and the event effects (fading flash, falling spark,
// circling sparkle).
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

// ---- the per-player bubble task ----

struct Bubble {
    float surfaceHeight;
    Vec3 position;
    Vec3 velocity;
    int16_t angle, angleStep;
    float scale, scaleStep;
    float size, maxSize;
    Bubble* previous;
    Bubble* next;
};

// One emission record of a character's bubble row.
struct BubbleParams {
    int32_t character;
    Vec3 offset;
    float pointScale;
    float speedScale;
    int32_t sourceKind;      // 0 first tagged point, 1 second, 2 the raised offset
    float sizeMax, sizeMin, sizeSpread;
    float velocityKeep;
    float rise;
    float positionSpread;
    float emissionChance;
    int32_t count;
    float shrink;
    float wobbleChance;
    float wobbleAmount;
};
constexpr int kBubbleRows = 5;
extern const BubbleParams BubbleParamTable[kBubbleRows][3];

// The bubble task's state, in its TaskWork's work words.
struct BubbleTaskState {
    uint8_t state;           // 0 idle, 1 bursting
    uint8_t record;
    uint16_t burstTimer;
    const BubbleParams* row;
    Bubble* head;
};

void InitPlayerAuxTask(Task* task);
void PlayerBubbleTask(Task* task);
void PlayerBubbleDisplay(Task* task);
void PlayerBubbleDestructor(Task* task);
BubbleTaskState* BubbleStateOf(Task* task);

// ---- shell ----

void SpawnPlayerShell(uint8_t slot);

// ---- the characters' flash, trail and light effects ----

void FlashEmitterTaskA(Task* task);  // the spin-dash charge
void FlashEmitterTaskB(Task* task);  // fast rolls and dashes
void FlashEmitterTaskC(Task* task);  // the homing start
void LightBallTask(Task* task);
void PolygonTrailTask(Task* task);
void LastingModelEffectTask(Task* task);
// Frees a chain of heap blocks, each starting with its link to the next.
void FreeWorkBufferChain(void* head);
// The glow around a character whose light dash is armed.
void DrawLightDashAura(TaskWork* player);

// ---- event effects ----

extern int32_t EffectDrawMode;
void SetEffectDrawMode(int32_t mode);
Task* AttachChildEffectTask(Task* parent, void* keep, const Vec3* follow);
void SetEffectTaskTimer(Task* task, float size, float value);
Task* SpawnEffectFromTask(Task* task);
void ScaleVectorInMatrixSpace(Vec3* point, Vec3* vector, float factor);
void FadingFlashTask(Task* task);
void FallingSparkTask(Task* task);
void CirclingSparkleTask(Task* task);
