#pragma once
// Things only Brakklod breaks, each in three of his hits: the poster board
// on its frame (cracked, its top pieces loosened, then falling, then the
// board flying off), and the tank in three sizes that may hide one of his
// hunt targets (the first two hits shake it, the first dents it, its side
// panel giving way to four dent pieces facing him; the third blows it apart).
#include <cstdint>

struct Model;
struct ObjectNode;
struct Task;
struct TaskWork;
struct TexList;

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

struct SignBoardModels {
    ObjectNode* board;
    ObjectNode* cracked;
    ObjectNode* piece;
    TexList* pictures[5]; // "post01", "post07", "poster2", "poster3", "poster4" (each with "ref_red", "tokei3")
};
extern SignBoardModels RushvaneSignBoard;
enum SignMode : int8_t { kSignStart = 0, kSignStanding = 1, kSignShaking = 2, kSignBroken = 5 };
constexpr uint16_t kSignShake = 0x0100, kSignHit1 = 0x0200, kSignHit2 = 0x0400, kSignHit3 = 0x0800;
constexpr int32_t kSignHitSound = 113, kSignBreakSound = 114;
// The picture a first parameter picks (0-4).
int SignPictureIndex(float parameter);
void SignBoardMain(Task* task);
void SelectSignTexlist(Task* task);
void SignBoardExec(Task* task);
void SignChipExec(Task* task);
void DrawSignPiece(Task* task);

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
