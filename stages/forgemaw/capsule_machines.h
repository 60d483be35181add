#pragma once
// The two machines that release the factory's capsules as their own child
// tasks: the capsule machine ("O GACHA") turns its crank and drops one
// capsule out of its chute; the capsule gun ("O GSHOOTER") fires them
// forward at three speeds in turn. Each keeps no more than its limit alive
// at once (scale y) and stops for good after its count (scale x).
#include <cstdint>

struct Task;
struct ObjectNode;
struct Model;

// A machine's small block: its float counters.
struct CapsuleMachineWork {
    float wait;       // counts to past 100 before each release
    float crankFrame; // the capsule machine's crank, 0 to 28.99
};

enum CapsuleMachineMode : int8_t {
    kMachineInit = 0,
    kMachineWaiting = 1,
    kMachineDropping = 2,
    kMachineCranking = 3,
    kMachineCrankBack = 4,
    kMachineCounting = 5,
    kMachineSpent = 6,
};
enum CapsuleGunMode : int8_t {
    kGunInit = 0,
    kGunWaiting = 1,
    kGunAiming = 2,
    kGunCounting = 3,
    kGunSpent = 4,
};

constexpr float kMachineReadyWait = 100.0f;
constexpr float kCrankEnd = 28.99f, kCrankStep = 1.5f;
constexpr int32_t kMachineReleasePass = 20, kMachineDropEnd = 40, kGunAimPasses = 60;
constexpr float kMachineRelease = 1.0f, kMachinePush = 1.4f, kMachineGroundAhead = 10.0f;
constexpr float kGunRelease = 10.0f, kGunGroundAhead = 100.0f, kGunPuffPoint = 30.0f;
constexpr float kGunPushes[3] = {5.0f, 7.5f, 10.0f};
constexpr int32_t kMachineSound = 282, kGunSound = 26;
constexpr uint16_t kMachineChuteFlag = 0x0200;

extern ObjectNode* CapsuleMachineModel;
extern ObjectNode* CapsuleGunModel;
extern Model* CapsuleMachineCrank;

void CapsuleMachineMain(Task* task);
void CapsuleGunMain(Task* task);
// Past the wait, whether the machine has fewer capsules than its limit.
bool IsReadyToRelease(Task* machine);
// One less to release; false once none is left.
bool CountDownRelease(Task* machine);

CapsuleMachineWork* CapsuleMachineWorkOf(Task* machine);
uint16_t CapsulesLeftToRelease(const Task* machine);
uint16_t CapsuleLimit(const Task* machine);

void BuildCapsuleMachineModels();
