#pragma once
// Gub's module inside: his modes, his words and the steps the mode files
// call each other through. gub.h lists the files.
#include <cstdint>
#include <new>

#include "characters/frame/character_frame.h"
#include "characters/gub/gub.h"
#include "characters/gub/gub_nodes.h"
#include "core/ids.h"
#include "core/work.h"
#include "player/player_slots.h"

struct Model;

namespace gub {

enum class Mode : int8_t {
    kInit = 0, kStand = 1, kRun = 2, kPath = 3, kJump = 4, kSpring = 5, kSpringHigh = 6, kLaunched = 7, kFall = 8,
    kSkid = 9, kPush = 10, kHurt = 11, kBump = 12, kSlide = 13, kPosed = 14, kLift = 15, kSetDown = 16, kHold = 17,
    kGrip = 18, kCarry = 19, kThrow = 20, kCarrySkid = 21, kCarryFall = 22, kCarryJump = 23, kCarrySpring = 24,
    kCarrySpringHigh = 25, kGripTurn = 26, kAirThrow = 27, kShove = 28, kClimb = 29, kClimbStill = 30,
    kRodSwing = 31, kReady = 32, kAim = 33, kQuickSwing = 34, kWait = 35, kTwitch = 36, kShowCatch = 37,
    kRequestPose = 38, kFallIn = 39, kFloatReady = 40, kFloatAim = 41, kFloatQuickSwing = 42, kFloatWait = 43,
    kFloatTwitch = 44, kFloatShowCatch = 45, kUnderWater = 47, kSwim = 48, kRise = 49, kDrag = 50,
    kApproach = 51, kReach = 52, kReachEnd = 53, kAction = 54, kSeized = 55, kLed = 56, kLifted = 57,
    kFallen = 58,
};
using enum Mode;
inline Mode ModeOf(const TaskWork* tw) { return static_cast<Mode>(tw->mode); }
inline void Enter(TaskWork* tw, Mode m) { tw->mode = static_cast<int8_t>(m); }

// His words of the PlayerWork's character block.
struct State {
    uint32_t request;        // GubRequest bits
    float blend;             // the water-upgrade blend factor, 0..1
    int32_t pad;
    Task* rod;               // the aim marker
};
static_assert(sizeof(State) <= sizeof(PlayerWork::characterWords));
// The character's set-up makes its State in the block (NewStateIn); every
// later reader reaches that record here.
inline State* NewStateIn(PlayerWork* pw) { return new (pw->characterWords) State{}; }
inline State& StateOf(PlayerWork* pw) { return *std::launder(reinterpret_cast<State*>(pw->characterWords)); }

constexpr uint16_t kRodSwingFlag = 0x0400;   // arms the attack sphere
constexpr uint16_t kUpgradeWater = 0x1000;   // the second upgrade byte's 0x10
constexpr uint16_t kUpgradeRod = 0x0800;     // and its 0x08
constexpr uint32_t kLiftable = 0x200;
constexpr uint32_t kGripBit = 0x400;
constexpr uint32_t kPullBit = 0x800;
constexpr uint16_t kHeldFlag = 0x1000;       // an object's flag while he holds it

constexpr int RodButtons = ButtonRole::Attack;   // 0x402 (0x2 in the garden)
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
void Sound(const TaskWork* tw, int32_t n);
void GroundAligned(TaskWork* tw, MotionWork* mw);
void Zero(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
void Stand(TaskWork* tw, PlayerWork* pw);
void Release(TaskWork* tw, PlayerWork* pw);
uint32_t HeldClass(TaskWork* tw, const PlayerWork* pw);
uint8_t HeldObjectClass(const PlayerWork* pw);
Task* TouchedTask(const TaskWork* tw);
bool MotionIs(const PlayerWork* pw, uint16_t m);
Vec3 BodyCentre(const TaskWork* tw, const PlayerWork* pw);
bool InWater(const PlayerWork* pw);
float WaterSurface(const PlayerWork* pw);

// Checks (true when they switched the mode).
bool GubCheckRequest(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
bool GubCheckRequestHolding(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
bool GubCheckDamage(TaskWork* tw, PlayerWork* pw);
bool GubCheckSubmerge(TaskWork* tw, PlayerWork* pw);
bool GubCheckFall(TaskWork* tw, PlayerWork* pw);
bool GubCheckJump(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
bool GubCheckGrab(TaskWork* tw, PlayerWork* pw);
bool GubCheckRodButton(TaskWork* tw, PlayerWork* pw);
bool GubCheckStop(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
bool GubCheckHeldAction(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
bool GubCheckSurfaceDive(TaskWork* tw, PlayerWork* pw);
bool GubIsDeepInWater(const TaskWork* tw, const PlayerWork* pw);
bool GubIsHeadAboveWater(const TaskWork* tw, const PlayerWork* pw);
void GubSetIdleMotion(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
void GubSetRunMotion(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
bool GubLanding(TaskWork* tw, PlayerWork* pw, MotionWork* mw, int32_t motion, bool sound);

// The rod modes (gub_fishing.cpp); false for another mode.
bool GubFishingModeAction(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
void GubFishingCamera();
void GubRestoreFishingCamera();
void GubShowCatch(TaskWork* tw, PlayerWork* pw);
void GubCatchSound();
void GubFallIntoWater(TaskWork* tw, PlayerWork* pw);

// Objects, water, climbing (gub_objects.cpp).
void GubLiftStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void GubApproachStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void GubGripStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
uint32_t GubReleaseHeldObject(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void GubDropHeldObject(TaskWork* tw, PlayerWork* pw);
void GubCarryHeldObject(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void GubWaterLift(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void GubClimbStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// The upgrade visuals after the mode step; the blend factor's step alone.
void GubUpgradeVisuals(TaskWork* tw, PlayerWork* pw);
float GubBlendStep(float blend, bool deep);
void GubNodeHelperInit(Task* task);
void GubFlapTask(Task* task);
void GubFlapTaskDestructor(Task* task);
// One step of the flap spring: the angle for the model of node 27.
int32_t GubFlapSpring(float upwardSpeed, float* amplitude, int32_t* phase);
// The flap's working copy of a model: its points recomputed from the rest
// model's, turned about x by the angle in bands of z (those from -4 to
// below 4 left as they are).
void GubFlapDeform(const Model* rest, Model* copy, int32_t angle);

PlayerMotionEntry* MotionTable();
// The rows made anew from the tables bound now (at every set-up).
PlayerMotionEntry* FreshMotionTable();
// His model's texture list: the "GUB" entry of his texture-list set (the
// set's first entry is the fishing pack's).
TexList* GubModelTexlist();

} // namespace gub
