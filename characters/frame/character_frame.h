#pragma once
// What every character module shares: the table the select screen and the
// stage start take the mains from, the collision strength of the body, the
// placing of the body shape, the automatic-move and free-move steps, the two
// helpers the board and pole modes of several characters share, and the
// head-control child task that turns a character's head and eyes toward what
// it looks at.
#include <cstdint>
#include <new>
#include <type_traits>

#include "characters/frame/join_lists.h"
#include "core/task.h"
#include "player/player_motion.h"
#include "player/player_slots.h"

struct TexList;
struct Action;
struct ObjectNode;
struct TaskWork;
struct MotionWork;
struct PlayerWork;

// One row of the character table.
struct CharacterMainRow {
    TaskFunc mainExec;
    TexList* texlist;
    Action* const* selectActions;     // null-terminated
    const uint32_t* selectBlends;     // one per select action
};
constexpr int kCharacterMainRows = 7; // six story characters, then the select screen's own
extern CharacterMainRow CharacterMainTable[kCharacterMainRows];

// The player run last (the camera and the pause menu follow it), and the
// super form's light switch for the display.
extern uint8_t SuperFormLightFlag;

// Player TaskWork flags the character modules set.
constexpr uint16_t kPlayerAttack = 0x0100;
constexpr uint16_t kPlayerLightDashArmed = 0x0200;
constexpr uint16_t kPlayerJumpBall = 0x0400;
constexpr uint16_t kPlayerRiding = 0x2000;
constexpr uint16_t kPlayerDamageTaken = 0x8000;
constexpr uint16_t kPlayerObjectSupport = 0x0020;

// A character's own state record, laid over the character words of its
// PlayerWork (one view per character, checked to fit as a work block's
// views are).
template <class State>
State& CharacterState(PlayerWork* pw) noexcept {
    static_assert(sizeof(State) <= sizeof(PlayerWork::characterWords), "the state is larger than its words");
    static_assert(alignof(State) <= alignof(void*), "the state needs more alignment than its words have");
    static_assert(std::is_trivially_copyable_v<State> && std::is_standard_layout_v<State>, "a state is a plain record");
    return *std::launder(static_cast<State*>(static_cast<void*>(pw->characterWords)));
}

// The blink (invulnerability) timer: the 16-bit word after the flags.
inline uint16_t& PlayerBlinkTimer(TaskWork* tw) { return tw->spareWord; }

// The start of a character's pass: the records of the player run last, and
// the ground bit an object he is supported by gives while he does not rise.
// Null when the task has no PlayerWork.
PlayerWork* BeginCharacterPass(TaskWork* tw, MotionWork* mw);
// A character main's first step: its character byte, then its player slot.
// Without the slot's records the player cannot run: the task is freed (the
// stage goes on without him rather than on half-built records) and null
// returned.
PlayerWork* InitCharacterSlot(Task* task, TaskWork* tw, MotionWork* mw, uint16_t character);
// The small reads every character's steps make of its own records: the
// player slot, the ground bits, a physics parameter, the buttons of a role
// held or newly pressed on the slot's pad, and whether the stick is pushed.
namespace character {
uint8_t SlotOf(const TaskWork* tw);
bool OnGround(const TaskWork* tw);
float Value(const PlayerWork* pw, int n);
uint32_t Held(const TaskWork* tw, int role);
uint32_t Pressed(const TaskWork* tw, int role);
bool StickInput(const TaskWork* tw);
} // namespace character
// Whether motion m has played to its end (or was just left after playing).
bool PlayerMotionEnded(const PlayerWork* pw, uint16_t m);

// Attack and defence level of shape entry 0 (the body); the upper nibble
// of the damage byte is kept.
void SetBodyStrength(TaskWork* tw, uint8_t attack, uint8_t defence);
// Shape entry `index` takes part in collisions only while `on`.
void SetShapeEnabled(TaskWork* tw, uint32_t index, bool on);

// The body shape's centre: the position plus the height offset turned by
// the character's rotation.
void TorvyHelperA(TaskWork* tw, PlayerWork* pw);
void TorvyHelperB(TaskWork* tw, PlayerWork* pw);
int32_t TorvyHelperC(const Task* pole, float frame);

// Held objects. A thrown, dropped or released object leaves with a velocity
// in world axes, written into its own movement record (the one the object
// physics steps); a pole or a ride describes itself in its motion record
// (HeldPoleRecord), and the player hangs at its hang radius.
void SetHeldObjectVelocity(Task* object, const Vec3& v);
void AddHeldObjectVelocity(Task* object, const Vec3& v);
float HeldObjectRadius(const Task* object);
// A pole's cylinder about the object: offset, radius and half height.
struct PoleCylinder {
    float x, y, z;
    float radius;
    float halfHeight;
};
// The motion record of a pole a player can hold: its cylinder first, and
// the radius the player hangs at.
struct HeldPoleRecord {
    const PoleCylinder* cylinder;
    float hangRadius;
};
// The nearest attackable object listed for the slot (the first of equals),
// or null; and the point an aimed throw flies at: the world centre of its
// first shape, or its position when it has none.
const TaskWork* NearestListedTarget(uint8_t slot);
Vec3 TargetAimPoint(const TaskWork* target);

// A character's node-point list, made at set-up from its bound join list:
// each entry names the tree it belongs to, so the points follow every
// motion of that tree. One store per character; the list is installed in
// the player record and seeded by the next node-point update.
constexpr int kNodePointEntries = 40;
constexpr int kNodePointTrees = 2;
struct NodePointStore {
    PlayerModelPoint points[kNodePointEntries];
    Action trees[kNodePointTrees];
    uint16_t pairs[kNodePointEntries][2 * kJoinPairsMax];
};
PlayerModelPoint* InstallNodePoints(PlayerWork* pw, NodePointStore& store, VertexJoinList joins);
// The character's own list from its bound join list (Zibex's second list
// while his second form plays), installed at set-up.
PlayerModelPoint* InstallCharacterNodePoints(PlayerWork* pw, uint16_t character, bool secondForm = false);
// A tagged point (model frame) placed in the world as the drawn model is:
// turned about z, then x, then y by 0x8000 minus the yaw.
Vec3 TurnByModelFrame(const TaskWork* tw, const Vec3& v);

uint32_t CheckPlayerAutoMove(TaskWork* tw);
// Zibex's and Torvy's: a scene's turn (move mode 5) turns them by its angle
// from their present facing; every other mode as CheckPlayerAutoMove.
uint32_t ApplyEventFacing(TaskWork* tw);
void DebugFreeMove(TaskWork* tw);
// The free-move step with the stick of `port`.
void FreeMoveWithPad(TaskWork* tw, int32_t port);
// A vector given in a jump ramp's frame, turned as the ramp lies (its
// rotations about z, y and x) and half a turn: what leaves the ramp.
Vec3 TurnOffRamp(const TaskWork* ramp, const Vec3& v);

// Head control.
struct HeadControlWork;
// The head task's motion slot holds the address of its record.
struct HeadControlSlot {
    HeadControlWork* work;
};
struct HeadControlWork {
    PlayerLookRecord look;   // targets, current angles, limits and the three nodes
    int32_t savedHead[3];
    int32_t savedEyeA[3];
    int32_t savedEyeB[3];
    Vec3 restEyeA;           // the eyes' rest positions in the position style
    Vec3 restEyeB;
};

// Limits of one member of the head-control family.
struct HeadControlLimits {
    int32_t headYawMax, headYawMin, headPitchMax, headPitchMin;
    int32_t eyeAYawMax, eyeAYawMin, eyeBYawMax, eyeBYawMin;
    int32_t eyePitchMax, eyePitchMin;
};

// Eyes that turn, or eyes that slide over the face.
enum HeadControlStyle : uint8_t { kHeadRotationStyle, kHeadPositionStyle };
// What sets a member apart.
constexpr uint8_t kHeadCopyToSecondHead = 0x01; // the alternate model's head follows (slot 0)
constexpr uint8_t kHeadLookPointOnly = 0x02;    // look modes 2 and 3 aim at a point; no reset
constexpr uint8_t kHeadKeepLastForward = 0x04;  // a lost look target keeps the last direction
constexpr uint8_t kHeadCameraOnButton = 0x08;   // looks at the camera while button 0x100 is held

struct HeadControlMember {
    HeadControlLimits limits;
    HeadControlStyle style;
    uint8_t flags;
    Vec3 eyeNormalA;         // the face planes of the position style
    Vec3 eyeNormalB;
};
extern const HeadControlMember ZibexHeadMember, TorvyHeadMember, BrakklodHeadMember, RynHeadMember, GubHeadMember,
    OssraHeadMember;

// Creates a head-control task (list 2) for the slot with the member's exec:
// 1, or 0 when the task or its work cannot be had.
uint32_t CreateHeadControl(uint8_t slot, ObjectNode* const nodes[3], TaskFunc exec);
uint32_t CreateZibexHeadControl(uint8_t slot, ObjectNode* const nodes[3]);
void HeadControlPass(Task* task, const HeadControlMember& member);
void ZibexHeadControlTask(Task* task);
void TorvyHeadControlTask(Task* task);
void BrakklodHeadControlTask(Task* task);
void RynHeadControlTask(Task* task);
void GubHeadControlTask(Task* task);
void OssraHeadControlTask(Task* task);
void RestoreHeadNodes(Task* task);
void RestoreHeadNodesByPosition(Task* task);
// Places the eyes of the position style where the line from the head's
// origin through the turned rest position meets the eye's face plane.
void PlaceEyesOnFace(HeadControlWork* w, const HeadControlMember& member);
void TorvyPlaceEyes(HeadControlWork* w);
void GubPlaceEyes(HeadControlWork* w);
// Zibex's alternate model head that follows the first for slot 0.
extern ObjectNode* ZibexSecondHeadNode;
