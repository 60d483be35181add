#pragma once
// Cindrel's small mechanisms: the scalable foothold ("O ASIBA1"), the two
// sound sources ("O BLOW", which roars every 318 passes, and the silent
// "O BLOW2"), the rocking bridge ("O HAGO"), the lid whose halves slide
// open ("O Futa"), the pulsing decorations ("Syuujin b", "Syuujin r",
// "Syuujin g"), the grass of act 2 ("O MT KUSA") and the four suspension
// bridges ("O TURI1" .. "O TURI4"), which the shared floating piece runs.
#include <cstdint>

#include "objects/common/rope_bridge.h"

struct Action;
struct Model;
struct ObjectNode;
struct Task;

// The foothold's model; null until bound.
extern Model* CindrelFootholdModel;

constexpr int32_t kBlowSound = 128;
constexpr float kBlowStep = 0.5f, kBlowWrap = 159.0f;

// The foothold's collision class by its size (m + 1) x 36.
uint32_t FootholdLandFlags(float size);

void FootholdMain(Task* task);
void DrawFoothold(Task* task);
void BlowMain(Task* task);
void Blow2Main(Task* task);

enum SyuujinKind : uint8_t { kSyuujinB, kSyuujinR, kSyuujinG, kSyuujinCount };

struct CindrelMechanismModels {
    ObjectNode* hago;      // the base; its child the rocking part on its node
    Model* lidHalf;
    Action* syuujin[kSyuujinCount];
    Model* grass;          // the still grass, seen from afar
    Action* grassAction;   // its sway, 15 frames
};
extern CindrelMechanismModels CindrelMechanisms;

void HagoMain(Task* task);
void LidMain(Task* task);
template <int Which>
void SyuujinMain(Task* task);
void MountainGrassMain(Task* task);

// The bridges: their length, sag depth and mesh points (four a cross-row).
struct CindrelBridgeRow {
    float length, sag;
    int points;
};
constexpr int kCindrelBridges = 4;
extern const CindrelBridgeRow CindrelBridgeRows[kCindrelBridges];
extern const BridgeParams CindrelBridgeTuning;
// The floating piece's record of each bridge: the stage data fills in its
// texture list and models, FillCindrelBridge the rest.
extern BridgeData CindrelBridges[kCindrelBridges];
void FillCindrelBridge(BridgeData& record, const CindrelBridgeRow& row);
template <int Which>
void SuspensionBridgeMain(Task* task);
