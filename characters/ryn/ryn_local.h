#pragma once
// Ryn's module inside: her modes, her own state in the PlayerWork and the
// steps the files call each other through. ryn.h lists the files.
#include <cstdint>
#include <new>

#include "characters/frame/character_frame.h"
#include "characters/ryn/ryn_bound.h"
#include "characters/ryn/ryn.h"
#include "characters/ryn/ryn_nodes.h"
#include "core/ids.h"
#include "core/work.h"
#include "player/player_slots.h"

struct ObjectNode;
struct Action;

namespace ryn {

enum class Mode : int8_t {
    kInit = 0, kStand = 1, kRun = 2, kPathLaunch = 3, kPathPush = 4, kJump = 5, kLaunched = 6,
    kDashLaunched = 7, kFall = 8, kTurn = 9, kPushWall = 10, kHurt = 11, kMode12 = 12, kPose = 13,
    kBounce = 14, kAim = 15, kBalance = 16, kTakeForm = 17, kLeaveForm = 18, kSwing = 19, kSpin = 20,
    kRunSmash = 21, kAirSwing = 22, kGrab = 23, kPutDown = 24, kHoldStand = 25, kHang = 26, kHoldWalk = 27,
    kThrowRun = 28, kHoldTurn = 29, kHoldFall = 30, kHoldJump = 31, kHoldLaunched = 32,
    kHoldDashLaunched = 33, kPull = 34, kAirThrow = 35, kPushKind7 = 36, kWind = 37, kClampHang = 38,
    kClampMove = 39, kPathHang = 40, kPathMove = 41, kPanelJump = 42, kPanelStand = 43, kCaught = 44,
    kControlPath = 45, kFloat = 46, kMiss = 47, kRest = 48, kLift = 49, kLiftHold = 50, kLiftPut = 51,
    kGardenAction = 52, kFreeMove = 53,
};
using enum Mode;
inline Mode ModeOf(const TaskWork* tw) { return static_cast<Mode>(tw->mode); }
inline void Enter(TaskWork* tw, Mode m) { tw->mode = static_cast<int8_t>(m); }

// Her own fields of the PlayerWork, in this order.
struct State {
    uint8_t spinActive;
    int8_t spinTurns;
    int8_t spinAngle;
    int8_t spinSign;
    uint8_t formState;
    uint8_t propScaleLocked;
    uint8_t frameRequests;
    uint8_t hitSoundDone;
    int16_t spinCounter;
    int16_t struggleCounter;
    int16_t tiltSpeedX;
    int16_t tiltSpeedZ;
    float formTimer;
    float propScaleTarget;
    float propScale;
};
static_assert(sizeof(State) <= sizeof(PlayerWork::characterWords));
// The character's set-up makes its State in the block (NewStateIn); every
// later reader reaches that record here.
inline State* NewStateIn(PlayerWork* pw) { return new (pw->characterWords) State{}; }
inline State& StateOf(PlayerWork* pw) { return *std::launder(reinterpret_cast<State*>(pw->characterWords)); }

// frameRequests bits.
constexpr uint8_t kTargetArmed = 0x01;
constexpr uint8_t kBalanceReached = 0x02;
constexpr uint8_t kEscapeFlag = 0x04;

constexpr uint16_t kJumpFlags = 0x0100 | 0x0400;
constexpr uint16_t kAirFlags = kJumpFlags | kPlayerRiding;
constexpr uint16_t kWeaponUpgrade = 0x0080;     // first upgrade byte, bit 7
constexpr uint16_t kAttachmentUpgrade = 0x0100; // second upgrade byte, bit 0
constexpr uint16_t kInvulnerable = 0x8000;      // effect bit
constexpr uint32_t kClassLiftable = 0x200;
constexpr uint32_t kClassHeavy = 0x400;
constexpr uint32_t kClassPull = 0x800;
constexpr int kMotionRows = 102;
constexpr float kSwingSpeedLimit = 1.2f;        // above it attack starts the running smash

using character::SlotOf;
using character::OnGround;
using character::Value;
using character::Held;
using character::Pressed;
using character::StickInput;
void SetMode(TaskWork* tw, PlayerWork* pw, Mode mode, int32_t motion);
void Sound(const TaskWork* tw, int32_t n);
void GroundAligned(TaskWork* tw, MotionWork* mw);
uint32_t SurfaceClass(TaskWork* tw);   // what she holds, else the last hit
Task* TouchedTask(const TaskWork* tw);
float FrameCountOf(const PlayerWork* pw, uint16_t motion);
// The raw stick of the slot's pad: 1 beyond the dead zone, with its angle.
bool PadStick(uint8_t slot, int32_t* angle);

// The writable motion rows (her actions rewrite the follow-up of motion 86).
PlayerMotionEntry* MotionTable();
// The rows made anew from the tables bound now (at every set-up).
PlayerMotionEntry* FreshMotionTable();

// The shared checks of her modes (ryn_actions.cpp): true when they switched
// her mode.
bool RynCheckFall(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
bool RynCheckJump(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
bool RynCheckStop(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
bool RynCheckSwing(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
bool RynCheckAirSwing(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

// Steps of her actions (ryn_moves.cpp).
void RynDropHeld(TaskWork* tw, PlayerWork* pw);
void RynCommonStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void RynActionStepG(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void RynActionStepB(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void RynActionStepC(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void RynActionStepD(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void RynActionStepE(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void RynActionStepF(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
bool RynCheckBalanceFall(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
bool RynCheckThrow(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
bool RynThrowHeld(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void RynSpinStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
extern int32_t RynSpinMissCounter;

// Display parts (ryn_display.cpp).
void RynDrawAttachment(TaskWork* tw, PlayerWork* pw);
void RynActionStepA(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void RynUpdatePropScale(TaskWork* tw, PlayerWork* pw);
void RynSetWeaponModel(PlayerWork* pw);
void CreateRynModelTasks(uint8_t slot);
void CreateRynHeadControl(uint8_t slot);
// Her model parts and the extra models of her set.
constexpr uint32_t kAttachmentNode = RynNode("attachment");
constexpr uint32_t kWeaponHandNode = RynNode("weapon hand");
constexpr uint32_t kWeaponNode = RynNode("weapon");
constexpr uint32_t kScaledPartNode = RynNode("scaled part");
constexpr uint32_t kSwayNode = RynNode("sway");
constexpr uint32_t kSkirtNode = RynNode("skirt");
constexpr uint32_t kPlainWeaponModel = 37;   // ___RYN_MODELS
constexpr uint32_t kUpgradedWeaponModel = 80;
constexpr uint32_t kAttachmentModel = 81;
constexpr uint32_t kFormEffectAction = 102;   // ___RYN_ACTIONS
constexpr uint32_t kSecondFormAction = 103;
constexpr uint32_t kFollowerAction = 104;
constexpr uint32_t kShockWaveModel = 82;      // ___RYN_MODELS
constexpr uint32_t kPickupModel = 83;

// The pickup object player 0 faces this pass (ryn_stage.cpp).
extern Task* RynPickupCandidate;

} // namespace ryn
