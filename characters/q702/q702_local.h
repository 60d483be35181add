#pragma once
// Q-702's module inside: his modes, the helpers the mode files share and
// the module's per-pass globals. q702.h lists the files.
#include <cstdint>
#include <new>

#include "characters/frame/character_frame.h"
#include "characters/q702/q702.h"
#include "characters/q702/q702_nodes.h"
#include "core/ids.h"
#include "core/work.h"
#include "player/player_effects.h"
#include "player/player_slots.h"

namespace q702 {

// His modes; q702_actions.cpp gives each its movement and its decisions.
enum class Mode : int8_t {
    kInit, kStand, kRun, kPathRun, kJump, kLaunched, kDashLaunch, kFall, kHardTurn, kPushAgainst,
    kHit, kLandingRun, kShortStop, kSlide, kHeldStill, kGrab, kSetDown, kHold, kPush, kWalkHolding,
    kThrowMoving, kHardTurnHolding, kFallHolding, kJumpHolding, kLaunchedHolding, kDashLaunchHolding,
    kPushMovable, kThrowInAir, kPushLoose, kJumpStart,
    kUnused30, kFastTravel, kFastTravelHolding, kSurface2, kSurface2Holding, kDescendToSurface2,
    kDescendToSurface2Holding, kFastTravelFall, kFastTravelJumpHolding, kHardTurnEnd,
    kHardTurnFastHolding, kJetDropStart, kJetDropRise, kJetDropFall, kJetHover, kEnterFastTravel, kEndHardTurn,
    kHang, kHangDrift, kTimeUp,
    kUnused50, kFailed, kClearShot, kCaught, kSwingHeld, kPickUp, kPickHold, kPickEnd, kGardenAction,
    kControlPath, kFrozen,
};
using enum Mode;
constexpr int kModeCount = 60;   // the frozen mode has no row of its own
static_assert(static_cast<int>(kFrozen) == kModeCount);
inline Mode ModeOf(const TaskWork* tw) { return static_cast<Mode>(tw->mode); }
inline void Enter(TaskWork* tw, Mode m) { tw->mode = static_cast<int8_t>(m); }

constexpr uint16_t kFlagSupported = 0x0020;
constexpr uint16_t kFlagNoDamage = 0x0008;
constexpr uint32_t kClassLiftable = 0x200;
constexpr uint32_t kClassHeavy = 0x400;
constexpr uint32_t kClassPush = 0x800;
constexpr uint16_t kUpgradeJet = 0x04;      // second upgrade byte
constexpr uint16_t kUpgradeArm = 0x02;
constexpr uint16_t kUpgradeShot = 0x0200;    // the whole upgrade word
constexpr uint16_t kEffectBarriers = 0x0003;
constexpr int kMotionRows = 91;
constexpr int32_t kTexlistSet = 6;
// Materials 1 to 5 of his table fade out as he falls at the time-up; the
// fifth also glows.
constexpr int kFadeMaterials = 5;
constexpr int kGlowMaterial = 5;
constexpr uint16_t kTimeUpMotion = 69;
// His objects by number in his object table.
constexpr int kObjBooster = Q702Node("booster"), kObjRing = Q702Node("shot ring"), kObjTrail = Q702Node("shot trail"),
              kObjTurretNode = Q702Node("turret"), kObjFlame = Q702Node("jet flame"), kObjGunNode = Q702Node("gun");

// Sounds of his actions.
namespace Snd {
constexpr int32_t Step = 827, Jump = 828, FastEnd = 829, HardLanding = 830, FastLoop = 831, Hover = 834,
                  Sweep = 835, Shot = 836, ShotUpgraded = 837, Grab = 1299, SetDown = 1300, Throw = 1301,
                  PushStart = 1302, PushTurn = 1303, FastStart = 1304, Warning = 1305, TimeUp = 1441;
}

// His words of the PlayerWork's character block.
struct State {
    Q702Work* work;          // his own record (q702_main.cpp)
    uint16_t runCounter;     // passes at top speed or on a surface
};
static_assert(sizeof(State) <= sizeof(PlayerWork::characterWords));
// The character's set-up makes its State in the block (NewStateIn); every
// later reader reaches that record here.
inline State* NewStateIn(PlayerWork* pw) { return new (pw->characterWords) State{}; }
inline State& StateOf(PlayerWork* pw) { return *std::launder(reinterpret_cast<State*>(pw->characterWords)); }
inline const State& StateOf(const PlayerWork* pw) {
    return *std::launder(reinterpret_cast<const State*>(pw->characterWords));
}

// The pass's globals (q702_main.cpp).
extern uint8_t JetFlame, JetFlameLast;
extern uint8_t TimeUpFlag;
extern uint8_t CountdownActive;
extern Q702Work* NodeCallbackWork;
extern Matrix NodeMatrix[5]; // nodes 54, 30, 39, 2, 37

// Small shared helpers (q702_main.cpp).
using character::SlotOf;
using character::OnGround;
using character::Value;
using character::Held;
using character::Pressed;
using character::StickInput;
void SetMode(TaskWork* tw, PlayerWork* pw, Mode mode, int32_t motion = -1);
void Sound(const TaskWork* tw, int32_t n);
void StopSnd(int32_t n);
uint8_t SecondUpgrade(const PlayerWork* pw);
PlayerMotionEntry* MotionTable();
// The rows made anew from the tables bound now (at every set-up).
PlayerMotionEntry* FreshMotionTable();
Vec3 BodyCentre(const TaskWork* tw);

// The modes (q702_actions.cpp).
void Move(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w);
void Q702SetMode1(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
void Q702IdleMotion(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
void Q702CarryHeld(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
void Q702DropHeld(TaskWork* tw, PlayerWork* pw);
uint32_t Q702CheckDamage(TaskWork* tw, PlayerWork* pw, Q702Work* w);
void Q702StopFastSound(TaskWork* tw, Q702Work* w);
void Q702StartFastSound(TaskWork* tw, Q702Work* w);
uint32_t Q702FastTravelStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

// The requests (q702_requests.cpp).
uint32_t Q702TakeRequest(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
uint32_t Q702TakeRequestHolding(TaskWork* tw, PlayerWork* pw, MotionWork* mw);

} // namespace q702

struct TexList;
struct SpriteFrame;
namespace q702 {
// His effect texture list and its sprite frames (q702_effects.cpp).
TexList* Q702EffectTexlist();
const SpriteFrame* Q702EffectFrames();
void Q702NodeCallback(ObjectNode* node);
void Q702MaterialAlphas(const Q702Work* w, uint16_t shownMotion, float frame);
} // namespace q702
