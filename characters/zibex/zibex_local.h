#pragma once
// Zibex's module inside: his modes, his own state in the PlayerWork, the
// shared checks and the steps the mode files call each other through.
// zibex.h lists which file implements each group.
#include <cstdint>

#include "characters/frame/character_frame.h"
#include "characters/zibex/zibex.h"
#include "characters/zibex/zibex_nodes.h"
#include "core/ids.h"
#include "core/work.h"
#include "player/player_slots.h"

struct Model;
struct ObjectNode;
struct TexList;
struct MotionTransition;

namespace zibex {

// Modes of the mode byte.
enum class Mode : int8_t {
    kInit = 0, kStand = 1, kRun = 2, kPathRun = 3, kCharge = 4, kRoll = 5, kStraightDash = 6, kPathRoll = 7,
    kBallJump = 8, kLaunched = 9, kDashed = 10, kThrown = 11, kFall = 12, kSkid = 13, kHoming = 14,
    kPushWall = 15, kHurt = 16, kRecover = 17, kCrash = 18, kSlide = 19, kHeld = 20, kLift = 21,
    kPutDown = 22, kHold = 23, kGrip = 24, kCarryRun = 25, kThrow = 26, kCarrySkid = 27, kCarryFall = 28,
    kCarryJump = 29, kCarryLaunched = 30, kCarryDashed = 31, kShove = 32, kAirThrow = 33, kPushBlock = 34,
    kTurnObject = 35, kClimbA = 36, kClimbAMove = 37, kClimbB = 38, kClimbBMove = 39, kPanelFlight = 40,
    kOnPanel = 41, kCaught = 42, kTrapped = 43, kLightDash = 44, kLauncher = 45, kShaftRun = 46,
    kShaftRoll = 47, kShaftFall = 48, kShaftJump = 49, kShaftCrash = 50, kPoleHang = 51, kPoleSlide = 52,
    kPoleLeft = 53, kPoleRight = 54, kBarHang = 55, kBarFidget = 56, kBarLeft = 57, kBarRight = 58,
    kBarJump = 59, kBarPull = 60, kBarFlight = 61, kBoardRun = 62, kBoardTurn = 64, kBoardFall = 65,
    kBoardJump = 66, kBoardTrick = 67, kBoardCrash = 68, kPinball = 69, kPinballAir = 70, kPickUp = 71,
    kGarden72 = 72, kGarden73 = 73, kGarden74 = 74, kSuperHover = 75, kSuperFly = 76, kSuperPathFly = 77,
    kSuperFall = 78, kSuperLaunchA = 79, kSuperLaunchB = 80, kSuperHoming = 81, kSuperJump = 82,
    kPosed = 83, kControlPath = 84, kOutOfAir = 85, kMiss = 86, kFreeMove = 87,
};
using enum Mode;
inline Mode ModeOf(const TaskWork* tw) { return static_cast<Mode>(tw->mode); }
inline void Enter(TaskWork* tw, Mode m) { tw->mode = static_cast<int8_t>(m); }

// His own state, kept in the PlayerWork's character words.
struct State {
    int16_t attackCounter;   // passes with the attack bit (the charge time)
    int16_t dashCounter;     // homing and dash counter
    int16_t actionTimer;     // passes in the current timed action
    int16_t idle16;          // the frame's idle counter copy, unused
    float frameCounter;      // frame of his own animated actions
    float climbPhase;
    float chargeSpeed;
    float morphWeights[2];   // the top-run morph
    int32_t sameTargetPasses;
    uint8_t spinHistory;     // bit 0: this pass showed the spin effect
    uint8_t loopSoundOn;
    uint8_t superByte;       // upgrade bit 7 of the second byte: the super form
    uint8_t bodyless;
    Task* dashTarget;        // the light dash's remembered target
    ObjectNode* facePart;    // the face part last seen on node 6
};
static_assert(sizeof(State) <= sizeof(PlayerWork::characterWords));
inline State& StateOf(PlayerWork* pw) { return CharacterState<State>(pw); }

constexpr uint16_t kUpgradeLightDashA = 0x01;
constexpr uint16_t kUpgradeLightDashB = 0x02;
constexpr uint16_t kUpgradeLightDashTarget = 0x04;

// Surface classes of touched objects.
constexpr uint32_t kClassLiftable = 0x200;
constexpr uint32_t kClassGrippable = 0x400;
constexpr uint32_t kClassPushable = 0x800;

// Object-table nodes the module drives.
constexpr int kNodeCount = 74;

bool IsMetal();
bool InSuperForm(const PlayerWork* pw);
uint8_t SlotOf(const TaskWork* tw);
// Sound n, or its replacement as the robot double (0: none).
void Sound(TaskWork* tw, int32_t n, int32_t metal = -1);
void SetMotion(PlayerWork* pw, int32_t m);
uint16_t RequestedMotion(const PlayerWork* pw);
void Stop(TaskWork* tw, MotionWork* mw, PlayerWork* pw);  // level and still
void Halt(MotionWork* mw, PlayerWork* pw);                // still
void SetMode(TaskWork* tw, Mode mode, int32_t motion);

// Pads.
uint32_t Held(const TaskWork* tw, int role);
uint32_t Pressed(const TaskWork* tw, int role);
bool StickInput(const TaskWork* tw);

// Thresholds of his physics row.
float WalkThreshold(const PlayerWork* pw);
float JogThreshold(const PlayerWork* pw);
float RunThreshold(const PlayerWork* pw);
float TopRunThreshold(const PlayerWork* pw);
float JumpSpeed(const PlayerWork* pw);
float JumpHoldBoost(const PlayerWork* pw);
float SlideThreshold(const PlayerWork* pw);

// Shared checks (true when they changed the mode).
bool DashCheck(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
bool FallCheck(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
bool JumpCheck(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
bool GrabCheck(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
bool SpinDashCheck(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
bool StopCheck(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
bool Landing(TaskWork* tw, MotionWork* mw, PlayerWork* pw, bool carrying);
bool Request(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void ZibexToStand(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void ClearCarryLink(TaskWork* tw, PlayerWork* pw);

// Running, jumping and attacks.
void ZibexStandStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void ZibexRunMotionBySpeed(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void ChargeStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void RollStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void BallJumpStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void ZibexDashStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void StraightDashAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
uint32_t ZibexLightDashStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void LightDashAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
Task* FindLightDashTarget(TaskWork* tw);
void ZibexStartHoming(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void ZibexHomingStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void HomingAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Counts the homing time; true after 360 passes or a strike on an enemy.
bool HomingEnded(TaskWork* tw, PlayerWork* pw);
bool ZibexCheckDamage(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void HurtAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void CrashStart(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void LightDashWatchTask(Task* task);
void LightDashWatchDestructor(Task* task);

// Objects, paths, board, super form, scripted modes: the action step of
// each of these modes; false when the mode is not one of them.
bool ObjectModeAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Their movement; false when the mode is not one of them.
bool ObjectModeMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void CarryStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void ShaftPushOff(TaskWork* tw, PlayerWork* pw);
bool CarryButtonCheck(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void ZibexFreeMoveStep(TaskWork* tw);
void StartSuperForm(TaskWork* tw, PlayerWork* pw);
void SuperParamTask(Task* task);
void SuperParamDestructor(Task* task);
uint32_t ZibexHandleCarryRequest(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
uint32_t ZibexHandleSuperRequest(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

// Display and model.
void SetZibexPartVariants(PlayerWork* pw);
void ZibexLegMorph(PlayerWork* pw, bool restore);
void SetLightDashCamera();
void RestoreLightDashCamera();
// models: first source, second source, the mesh the blend is written into.
void ShowMorphedMesh(ObjectNode* node, Model* const* models, float weight);
void ZibexLoopSound(TaskWork* tw, PlayerWork* pw);
void DrawZibexModel(const void* action, float frame);
void DrawZibexModelBlend(const MotionTransition* transition, float frame);
ObjectNode* Node(int index);
TexList* NormalTexlist();

// Child and effect tasks.
void CreateZibexAuxTasks(uint8_t slot);
void StartAfterImages(int32_t count);
void SpawnZibexSpinEffect(TaskWork* tw);
void SpawnZibexSuperSpinEffect(TaskWork* tw);
// The super form's aura (made when the form starts) and the spark of its homing start.
void SpawnZibexSuperAura(TaskWork* tw);
void SpawnZibexSuperSpark(TaskWork* tw);
// The glow ahead of him while he flies at speed in the super form.
void SpawnZibexSuperGlow(TaskWork* tw);
void SpawnZibexTrailEffect(TaskWork* tw);
void SpawnChargeFlash(TaskWork* tw);
void SpawnHomingFlash(TaskWork* tw);
void SpawnChargeLightBalls(TaskWork* tw);

} // namespace zibex
