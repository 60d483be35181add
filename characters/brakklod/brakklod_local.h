#pragma once
// Brakklod's module inside: his modes, his own words of the PlayerWork and
// the steps the files call each other through. brakklod.h lists the files.
#include <cstdint>

#include "characters/brakklod/brakklod.h"
#include "characters/brakklod/brakklod_nodes.h"
#include "characters/frame/character_frame.h"
#include "core/ids.h"
#include "core/work.h"
#include "player/player_slots.h"

struct Model;

namespace brakklod {

enum class Mode : int8_t {
    kInit = 0, kStand = 1, kRun = 2, kPathRun = 3, kRoll = 4, kJump = 6, kLaunched = 7, kDashLaunched = 8,
    kFall = 9, kSkid = 10, kGlide = 11, kTurnBack = 12, kPush = 13, kKnockedBack = 14, kPosed = 16,
    kBounce = 17, kDash = 18, kDigDown = 19, kDigUp = 20, kDigExit = 21, kDigFail = 22, kDigFailBack = 23,
    kClimb = 24, kClimbOver = 25, kPunch = 26, kLift = 27, kThrow = 28, kHold = 29, kGrab = 30,
    kCarryWalk = 31, kRunThrow = 32, kCarrySkid = 33, kCarryFall = 34, kCarryJump = 35, kCarryLaunched = 36,
    kCarryDashLaunched = 37, kDrag = 38, kAirThrow = 39, kShove = 40, kHeavyDrag = 41, kBar = 42,
    kBarMove = 43, kPole = 44, kPanelJump = 46, kOnPanel = 47, kStunned = 48, kControlPath = 49, kRise = 50,
    kMiss = 51, kScripted = 52, kBend = 53, kPick = 54, kPickEnd = 55, kAction = 56, kFreeMove = 57,
};
using enum Mode;
inline Mode ModeOf(const TaskWork* tw) { return static_cast<Mode>(tw->mode); }
inline void Enter(TaskWork* tw, Mode m) { tw->mode = static_cast<int8_t>(m); }

// His own words of the PlayerWork.
struct State {
    int16_t gripWord;       // climb grip; also the glide bank and the wall-grab tilt
    int16_t blurCount;
    int16_t chargeCount;    // -1 none, 0..120
    int16_t stunTimer;
    int16_t modeCounter;    // per-mode frame counter
    int16_t dashCounter;    // dash passes left
    int8_t glideBumps;      // wall bumps of a glide in a hub field
    uint8_t unused;
    float digDepth;         // 0 at the surface, negative below
};
static_assert(sizeof(State) <= sizeof(PlayerWork::characterWords));
inline State& StateOf(PlayerWork* pw) { return CharacterState<State>(pw); }

constexpr uint32_t kClassLiftable = 0x200;
constexpr uint32_t kClassGrabbable = 0x400;
constexpr uint32_t kClassPushedByContact = 0x800;
constexpr uint16_t kUpgradeCharge = 0x20;
constexpr uint16_t kUpgradeDig = 0x40;
constexpr int kMotionRows = 115;
constexpr int16_t kFullCharge = 120;

constexpr int AttackButtons = ButtonRole::Attack;
constexpr int JumpButtons = ButtonRole::Jump;
constexpr int ActionButton = ButtonRole::Action;

using character::SlotOf;
using character::OnGround;
using character::Value;
using character::Held;
using character::Pressed;
using character::StickInput;
void SetMode(TaskWork* tw, PlayerWork* pw, Mode mode, int32_t motion);
uint16_t Requested(const PlayerWork* pw);
bool StickReversed(const TaskWork* tw);
void Sound(const TaskWork* tw, int32_t n);
void StopSoundNumber(int32_t n);
void Stop(TaskWork* tw, MotionWork* mw, PlayerWork* pw);  // rotation x/z, velocity and speed cleared
void Tail(TaskWork* tw);                                    // clear the posture and path flags
void ClearPosture(TaskWork* tw);                            // 0x0100 and 0x0400
void CopyGroundAngles(TaskWork* tw, MotionWork* mw);
uint32_t HeldClass(TaskWork* tw, const PlayerWork* pw);
uint32_t TouchedClass(TaskWork* tw);
Task* TouchedTask(const TaskWork* tw);
bool HeldLost(const PlayerWork* pw);
void ClearCarryLink(TaskWork* tw, PlayerWork* pw);
bool ActionStage();
void RestoreCamera();
void Rumble(const TaskWork* tw);
// The body shape's centre (the display keeps it current).
Vec3 BodyCentre(const TaskWork* tw);
// v turned by the character's rotation (z, x, then y by 0x8000 - yaw).
Vec3 TurnByRotation(const TaskWork* tw, Vec3 v);
// The models of his effects (brakklod_effect_models.cpp).
Model* DashRingModel();
Model* ChargeGlowModel();
// The dash ring's material alpha at a frame of the dash motion.
float DashRingAlpha(float frame);

// Shared checks (true when they changed the mode).
bool BrakklodTakeRequest(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
bool BrakklodTakeRequestHolding(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
bool TakeRequest(TaskWork* tw, MotionWork* mw, PlayerWork* pw);  // by the holding state
bool BrakklodCheckFall(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
bool BrakklodTryJump(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
bool BrakklodCheckStop(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void BrakklodReturnToIdle(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void IdleMotionChoice(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void RunMotionChoice(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Landing from a jump or fall: the skid, the stop or the run.
void Landing(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void DamageStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void BarStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw, bool moved);
void PoleStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw, bool moved);
void StunnedMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void RiseMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

// Attacks (brakklod_attacks.cpp).
bool BrakklodTryPunch(TaskWork* tw, PlayerWork* pw);
bool BrakklodTryRollAttack(TaskWork* tw, PlayerWork* pw);
void BrakklodUpdateCharge(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
TaskWork* BrakklodDashTarget(TaskWork* tw);
void PunchAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PunchMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void RollAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void DashAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void DashMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
struct PunchRow {
    uint16_t point;
    uint16_t wave;
    float glowFrom, glowTo, hitFrom, hitTo, waveAt;
};
// The punch row of motion 54, 55 or 56; null for another motion.
const PunchRow* PunchRowOf(uint16_t motion);

// Objects (brakklod_objects.cpp).
bool BrakklodTryGrab(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
bool BrakklodTryThrow(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
bool PushStart(TaskWork* tw, PlayerWork* pw);
void BrakklodCarryStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PushMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// The decisions of modes 13, 27-41 and 53-56; false for another mode.
bool ObjectModeAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

// Gliding and climbing (brakklod_glide.cpp).
void BrakklodStartGlide(TaskWork* tw, PlayerWork* pw);
// Flat bumps of the glide probe in a row.
extern uint8_t BrakklodProbeRetries;
bool BrakklodTryWallJump(TaskWork* tw, PlayerWork* pw, const Vec3& n);
int32_t BrakklodGlideProbe(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void BrakklodStartClimb(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
uint32_t BrakklodClimbProbe(TaskWork* tw, PlayerWork* pw);
void BrakklodTurnFromWall(TaskWork* tw, PlayerWork* pw, const Vec3& n);
void GlideAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void GlideMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void TurnBackAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void TurnBackMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void ClimbAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void ClimbMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Gliding into a wall: 1 when the climb started.
bool FallOntoWall(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// 1 when no zone meant for him holds the point (0 without a zone list).
uint32_t BrakklodOutsideZones(const Vec3& position);
void BrakklodZonePushBack(TaskWork* tw);

// Digging (brakklod_dig.cpp).
void DigDownAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void DigUpAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void DigFailAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void DigFailMove(TaskWork* tw, PlayerWork* pw);

PlayerMotionEntry* MotionTable();

// His model parts (brakklod_model.cpp). The upgrades hang models of his
// model list on two ranges of eight nodes (the claws of each hand) and
// recolour the eight shell meshes; the sway bends a copy of one mesh.
constexpr int kClawRanges[2] = {BrakklodNode("claws"), BrakklodNode("second claws")}; // first node of each
constexpr int kShellNodes = BrakklodNode("shell"); // first of the eight shell meshes
constexpr int kShellMaterialModels[2] = {BrakklodModel("shell material"), BrakklodModel("dug shell material")};
constexpr int kSwayNodes[2] = {BrakklodNode("sway"), BrakklodNode("sway tip")};
// The helper's anchor (the claw before the last), the part it shows by
// default and the posed part.
constexpr int kHelperNodes[3] = {BrakklodNode("helper anchor"), BrakklodNode("helper part"),
                                 BrakklodNode("helper posed part")};
void BrakklodHelperTaskInit(Task* task);
// The model of his list that position i (0 to 7) of a claw range shows.
int UpgradeModelFor(uint16_t upgradeBits, int i);
void BrakklodUpgradeParts(PlayerWork* pw);
// One pass of the sway: amplitude and phase follow the speed; returns the
// bend angle.
int32_t BrakklodSwayStep(float* amplitude, int32_t* phase, float speed);
// Bends count vertices of source into output by the angle about the pivot;
// vertices outside the bending bands keep their last output value.
void BrakklodSwayVertices(const Vec3* source, uint32_t count, Vec3* output, int32_t angle);
void BrakklodSwayTask(Task* task);
void BrakklodSwayDestructor(Task* task);
// A countdown that plays a sound when it runs out (the dig finds and the
// hunt's finds); not the stage's own delayed sound.
void DelayedSoundTask(Task* task);
Task* StartDelayedSound(int32_t sound, uint16_t passes, int32_t list);
// Random draws, rand / 32768.
float Rand01();

} // namespace brakklod
