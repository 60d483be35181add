#pragma once
// The factory's robot arms: the side arm turns toward the nearest player
// within its sector and punches out and back, the up arm strikes upward in
// place; either breaks apart when struck. Their fixed twins stand in a set
// pose and do nothing.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct ObjectNode;

enum ArmKind : int { kSideArm, kUpArm };
enum ArmPhase : uint8_t { kArmExtending, kArmHeldOut, kArmRetracting, kArmHeldIn, kArmBroken, kArmGone };

constexpr int32_t kArmSector = 8192;  // either side of its placed yaw
constexpr int32_t kArmTurn = 128;     // a pass
constexpr int32_t kArmPieces = 4;
constexpr int32_t kArmPiecesLast = 220; // passes after the break
constexpr int32_t kArmSecondBlast = 30;
constexpr float kArmPieceFall = 0.027222222f;
constexpr int32_t kArmReadySound = 297, kArmBreakSound = 25, kArmBlastSound = 26;

// One kind's numbers.
struct ArmSpec {
    int nodes;
    float extendStep, extendEnd, retractStep;
    int32_t heldOut, heldIn;
    float collisionRadius;
    int pieceNodes[kArmPieces];
    int sphereNodes[4];
    float secondBlast;  // x the arm scale
    float smokeChance;  // per piece per pass
};
const ArmSpec& ArmSpecOf(int kind);

// A broken-off piece, flying from where its node was.
struct ArmPiece {
    Vec3 position;
    Vec3 velocity;
    int32_t rotation[3];
    int32_t spin[3];
};

// The arm's own block on the game heap, freed when the arm ends.
struct ArmBlock {
    int32_t breakCounter;
    int32_t wobble;
    float wobbleAmplitude;
    int32_t yaw;       // the side arm's current turn
    int32_t aim;       // counts up while it aims
    ArmPiece pieces[kArmPieces];
};

struct ArmModelSet {
    ObjectNode* base[2];
    ObjectNode* node[2];  // one segment, drawn at every node
    ObjectNode* hand[2];
};
extern ArmModelSet ArmModels;

ArmBlock* ArmBlockOf(const TaskWork* arm);
uint8_t ArmPhaseOf(const TaskWork* arm);
float ArmFrame(const TaskWork* arm);
float ArmScale(const TaskWork* arm);
// Where node n (1-based) of the kind's pose stands at the frame, in the
// arm's own frame before its turn and scale.
Vec3 ArmNodePoint(int kind, float frame, int node);

template <int Kind>
void ArmMain(Task* task);
template <int Kind>
void FixedArmMain(Task* task);

void BuildArmModels();
