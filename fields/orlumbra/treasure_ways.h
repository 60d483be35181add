#pragma once
// The ways that treasure and digging open: Brakklod's statue ("O BRAKKLOD
// STUTUE"), which swings aside once its flag is set; the heap of rocks ("O
// BLOCK ENTRY"), which bursts once Brakklod's two key items are seated; and
// the two soft patches of ground ("O DIG PLACE1", "O DIG PLACE2") that give
// up a key and the kill switch when Brakklod digs into them.
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct Task;
struct TaskWork;

// The statue's steps.
enum StatueMode : int8_t { kStatueSetUp = 0, kStatueClosed = 1, kStatueOpening = 2, kStatueOpen = 3 };
constexpr int32_t kStatueFlag = 156;
constexpr float kStatueOpenFrame = 53.99f;
float& StatueFrame(TaskWork* tw);

// The rock block's pieces, from the game heap, hung on the task.
constexpr int kRockPieceCount = 18;
struct RockPiece {
    int32_t delay;
    Vec3 position;
    Vec3 velocity;
    int32_t angle[3];
    int32_t spin[3];
    Model* model;
};
struct RockPieceBlock {
    RockPiece pieces[kRockPieceCount];
    int32_t count;
    float fade;
};
enum RockBlockState : uint8_t { kRockStanding = 0, kRockGlowing = 1, kRockBursting = 2, kRockGone = 3 };
constexpr int32_t kRockBlockOpenedFlag = 279;
uint8_t& RockBlockStateOf(TaskWork* tw);
uint16_t& RockBlockCount(TaskWork* tw);
RockPieceBlock* RockPiecesOf(TaskWork* tw);

// Brakklod digs in this action class.
constexpr int32_t kDiggingClass = 3;
// The destructor of objects that own two land nodes: the per-object word's,
// then work word A's.
void ReleaseTwoDynamicObjects(Task* task);

void BrakklodStatueMain(Task* task);
void RockBlockMain(Task* task);
void DigPlace1Main(Task* task);
void DigPlace2Main(Task* task);
