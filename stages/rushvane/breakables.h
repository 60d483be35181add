#pragma once
// Things only Brakklod breaks: the tank in three sizes that may hide one of
// his hunt targets. Three of his hits: the first two shake it (the first
// dents it, its side panel giving way to four dent pieces facing him), the
// third blows it apart.
#include <cstdint>

struct Model;
struct ObjectNode;
struct Task;
struct TaskWork;

struct TankModels {
    ObjectNode* body[3];
    ObjectNode* panel[3];
    ObjectNode* fittings[3]; // by the kind parameter (below 10, below 20, otherwise)
    ObjectNode* smallPart;   // kind C only
    ObjectNode* dentPieces[3][4];
};
extern TankModels RushvaneTanks;

// Tank byte 3 bits.
constexpr uint8_t kTankKindA = 0x01, kTankKindB = 0x02, kTankKindC = 0x04;
constexpr uint8_t kTankShaking = 0x08, kTankDented = 0x10, kTankSecondHit = 0x20, kTankDestroyed = 0x40;
enum TankMode : int8_t { kTankStart = 0, kTankStanding = 1, kTankShake = 2, kTankDent = 3, kTankGone = 4 };
constexpr int32_t kTankHitSound = 111;

// True when the last hit on the object was Brakklod's.
bool IsBrakklodHit(const TaskWork* tw);
// The shake's factor at shake frame n (0 at frame 8, where it ends).
float ShakeFactor(uint8_t n);
// The nearest sixth of a turn for a dent direction d (16 bits).
int32_t DentStep(uint16_t d);

void TankMain(Task* task);
void CreateTankFitting(Task* task);
void SpawnTankDentPieces(Task* task);
void TankBodyExec(Task* task);
void TankPanelExec(Task* task);
void TankFittingExec(Task* task);
void TankSmallPartExec(Task* task);
void TankDentPieceExec(Task* task);
void FlyTankPiece(Task* task);
void DrawTankPart(Task* task);
void DrawTankPartShaken(Task* task);
