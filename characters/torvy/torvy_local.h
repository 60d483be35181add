#pragma once
// Torvy's module inside: his modes, his own state in the PlayerWork and the
// steps the mode files call each other through. torvy.h lists the files.
#include <cstddef>
#include <cstdint>

#include "characters/frame/character_frame.h"
#include "characters/torvy/torvy.h"
#include "characters/torvy/torvy_nodes.h"
#include "core/ids.h"
#include "core/work.h"

struct ObjectNode;
#include "player/player_slots.h"
#include "player/player_speed_steps.h"

namespace torvy {

enum class Mode : int8_t {
    kInit = 0, kStand = 1, kRun = 2, kPathRun = 3, kRoll = 4, kPathRoll = 5, kJump = 6, kLaunched = 7,
    kDashLaunch = 8, kDirectedLaunch = 9, kFall = 10, kBrake = 11, kPushWall = 12, kHurt = 13, kMode14 = 14,
    kFlight = 15, kBonk = 16, kSlide = 17, kPose = 18, kTiredFall = 19, kSpin = 20, kLift = 21,
    kStandThrow = 22, kCarryStand = 23, kPush = 24, kCarryWalk = 25, kRunThrow = 26, kCarryBrake = 27,
    kCarryFall = 28, kCarryJump = 29, kCarryLaunch = 30, kCarryDashLaunch = 31, kPushSideways = 32,
    kAirThrow = 33, kPull = 34, kCarryPush = 35, kClimbHold = 36, kClimb = 37, kHangMove = 38, kHang39 = 39,
    kPanelJump = 40, kMode41 = 41, kStruggle = 42, kHeld = 43, kRideHang = 44, kRideSlide = 45,
    kRideSwingA = 46, kRideSwingB = 47, kBoardFirst = 48, kBoardCarve = 50, kBoardFall = 51, kBoardJump = 52,
    kBoardRamp = 53, kBoardTumble = 54, kBoardScripted = 55,
    kBoardLast = 56, kScripted = 57, kControlPath = 58, kMode59 = 59, kMiss = 60, kHover = 61,
    kClearPose = 62, kPickUp = 63, kPickHold = 64, kPickEnd = 65, kActionPose = 66,
};
using enum Mode;
inline Mode ModeOf(const TaskWork* tw) { return static_cast<Mode>(tw->mode); }
inline void Enter(TaskWork* tw, Mode m) { tw->mode = static_cast<int8_t>(m); }

// His own words of the PlayerWork.
struct State {
    StoredBoardTilt boardTilt; // the board's on the ground; his board falls turn by it
    Vec3 spinTip[2];         // the rotor tips of the last spin-trail pass
    float rotorMorph;        // 0..1
    float flightTimer;       // 0..1, the climb used up in this flight
};
static_assert(sizeof(State) <= sizeof(PlayerWork::characterWords));
static_assert(offsetof(State, boardTilt) == 0, "the board's tilt heads his block, where the board falls read it");
inline State& StateOf(PlayerWork* pw) { return CharacterState<State>(pw); }

constexpr uint32_t kClassLiftable = 0x200;
constexpr uint32_t kClassHeavy = 0x400;
constexpr uint32_t kClassPull = 0x800;
constexpr uint16_t kAirFlags = kPlayerAttack | kPlayerJumpBall | kPlayerRiding;
constexpr uint16_t kUpgradeSpinChain = 0x10;
constexpr int kMotionRows = 136;
// The rotors' wave, shared by every Torvy task.
extern uint32_t TorvyRotorWavePhase;
extern float TorvyRotorWaveAmplitude;

// The button-mask table entries he tests (ButtonRoleMasks).
constexpr int AttackButtons = ButtonRole::Attack;
constexpr int JumpButtons = ButtonRole::Jump;
constexpr int GrabButtons = ButtonRole::Grab;
constexpr int ActionButton = ButtonRole::Action;

using character::SlotOf;
using character::OnGround;
using character::Value;
using character::Held;
using character::Pressed;
using character::StickInput;
void SetMode(TaskWork* tw, PlayerWork* pw, Mode mode, int32_t motion);
uint16_t Requested(const PlayerWork* pw);
bool MotionPlays(const PlayerWork* pw, uint16_t m);   // requested or current
bool MotionEnded(const PlayerWork* pw, uint16_t m);
void Sound(const TaskWork* tw, int32_t n);            // TorvyPlaySound for this task's slot
void GroundAligned(TaskWork* tw, MotionWork* mw);
void Reset(TaskWork* tw, PlayerWork* pw, MotionWork* mw);  // rotations x, z 0 and still
uint32_t HeldClass(TaskWork* tw, const PlayerWork* pw);
bool HoldingLiftable(TaskWork* tw, const PlayerWork* pw);
Task* TouchedTask(const TaskWork* tw);

// Shared checks (true when they changed the mode).
bool TorvyCheckFall(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
bool TorvyCheckJump(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
bool TorvyCheckStop(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
bool TorvyCheckSpin(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
bool TorvyLanding(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
void TorvyStartFlight(TaskWork* tw, PlayerWork* pw, bool camera);
void TorvyEndFlightCamera(TaskWork* tw);
void TorvySelectRunMotion(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
void TorvySelectIdleMotion(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
void TorvySpinChain(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
void TorvySpinTrail(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
void TorvyCancelJumpBall(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
bool TorvyRollStop(TaskWork* tw, PlayerWork* pw);
bool Request(TaskWork* tw, PlayerWork* pw, MotionWork* mw);  // by the holding state

// Objects, paths, rides and scripted modes (torvy_objects.cpp).
void TorvyReleaseHeld(TaskWork* tw, PlayerWork* pw);
bool TorvyTryGrab(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
void TorvyPushStep(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
void TorvyCheckThrow(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
void TorvyThrowRelease(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
uint32_t TorvyPushObjectCheck(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
void TorvyCarryUpdate(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
uint32_t TorvyGardenInteractTest(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
void TorvyClimbStep(TaskWork* tw, PlayerWork* pw, MotionWork* mw, bool moved);
void TorvyHangStep(TaskWork* tw, PlayerWork* pw, MotionWork* mw, bool moved);
void TorvyPlaceOnRide(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
// The decisions of modes 21-47, 57-59 and 63-66; false for another mode.
bool ObjectModeAction(TaskWork* tw, PlayerWork* pw, MotionWork* mw);

// His model's parts (torvy_model.cpp): numbers in his library's object and
// model tables. Each rotor has its rest, reshaped, bend and blend models.
constexpr int kRotorMeshNode[2] = {TorvyNode("first rotor"), TorvyNode("second rotor")};
constexpr int kGroundRotorNode[2] = {TorvyNode("first ground rotor"), TorvyNode("second ground rotor")};
constexpr int kFlightRotorNode[2] = {TorvyNode("first flight rotor"), TorvyNode("second flight rotor")};
enum RotorModel { kRotorRest, kRotorReshaped, kRotorBend, kRotorBlend };
constexpr int kRotorModels[2][4] = {
    {kRotorMeshNode[0], TorvyModel("first rotor reshaped"), TorvyModel("first rotor bend"),
     TorvyModel("first rotor blend")},
    {kRotorMeshNode[1], TorvyModel("second rotor reshaped"), TorvyModel("second rotor bend"),
     TorvyModel("second rotor blend")}};
constexpr uint16_t kUpgradeParts = 0x08;
constexpr int kFirstPart = TorvyNode("upgrade parts"), kFirstUpgradedPart = TorvyModel("upgraded parts");
// The parts' normal models share their numbers.
constexpr int kPartNodes[4] = {kFirstPart, kFirstPart + 1, kFirstPart + 2, kFirstPart + 3};
constexpr int kPartUpgradedModels[4] = {kFirstUpgradedPart, kFirstUpgradedPart + 1, kFirstUpgradedPart + 2,
                                        kFirstUpgradedPart + 3};
constexpr int kPartMeshNodes[2] = {TorvyNode("upgrade meshes"), TorvyNode("upgrade meshes") + 1};
constexpr int kPartMeshUpgradedModels[2] = {TorvyModel("upgraded meshes"), TorvyModel("upgraded meshes") + 1};
// The swaying parts, and the source model of each variant.
constexpr int kSwayNodes[2] = {TorvyNode("sway"), TorvyNode("second sway")};
constexpr int kSwayOutputModel = TorvyModel("sway output");
struct HelperPair {
    int anchor, posed;        // nodes
    int swapNode, swapModel;  // the hand that shows its alternate model
};
constexpr HelperPair kHelperPairs[2] = {
    {TorvyNode("left forearm"), TorvyNode("left posed hand"), TorvyNode("left hand"),
     TorvyModel("left hand alternate")},
    {TorvyNode("right forearm"), TorvyNode("right posed hand"), TorvyNode("right hand"),
     TorvyModel("right hand alternate")}};

void TorvyFlightRotorAnim(const PlayerWork* pw, const TaskWork* tw);
// One flight pass of the two flight turn nodes: turned by step, scaled by
// the flap direction.
void TorvySpinFlightRotors(ObjectNode* first, ObjectNode* second, int32_t step, int8_t flap);
void TorvyRotorMorph();
void TorvyRotorsToRest();
void TorvyRestoreRotors();          // rest rotations and unmorphed meshes
void TorvyRotorStep(TaskWork* tw, PlayerWork* pw, uint16_t requested);
// The turn between two rotor after-images, and the two nodes it turns.
int32_t TorvyAfterImageStep(const TaskWork* tw, const PlayerWork* pw, uint16_t requested, int* nodes);
void TorvyRotorAfterImages(const TaskWork* tw, const PlayerWork* pw, uint16_t requested, void (*draw)(const void*),
                           const void* context);
void TorvyUpgradeParts(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void TorvySwayVertices(const Vec3* source, uint32_t count, Vec3* output, int32_t angle);
int32_t TorvySwayStep(float* amplitude, int32_t* phase, float speed);
void TorvySwayTask(Task* task);
void TorvySwayDestructor(Task* task);
void TorvyHelperTask(Task* task);
void TorvyHelperTaskInit(Task* task);

// The board (torvy_board.cpp).
uint32_t TorvyAddTrialPoints(uint32_t points);
uint32_t TorvyBoardRequests(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
void TorvyBoardLeanMotion(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
void BoardMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void BoardAction(TaskWork* tw, PlayerWork* pw, MotionWork* mw);

// The motion rows (their next-motion field is rewritten by the spin chain).
PlayerMotionEntry* MotionTable();
void CreateTorvyHeadControl(uint8_t slot);
void CreateTorvyLookTask(uint8_t slot);

} // namespace torvy
