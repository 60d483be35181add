#pragma once
// What every character module shares: the table the select screen and the
// stage start take the mains from, the collision strength of the body, the
// placing of the body shape, the automatic-move and free-move steps, the two
// helpers the board and pole modes of several characters share, and the
// head-control child task that turns a character's head and eyes toward what
// it looks at.
#include <cstdint>

#include "core/task.h"
#include "player/player_motion.h"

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
extern TaskWork* LastPlayerTaskWork;
extern PlayerWork* LastPlayerWork;
extern uint8_t SuperFormLightFlag;

// Player TaskWork flags the character modules set.
constexpr uint16_t kPlayerAttack = 0x0100;
constexpr uint16_t kPlayerLightDashArmed = 0x0200;
constexpr uint16_t kPlayerJumpBall = 0x0400;
constexpr uint16_t kPlayerRiding = 0x2000;
constexpr uint16_t kPlayerDamageTaken = 0x8000;
constexpr uint16_t kPlayerObjectSupport = 0x0020;

// The blink (invulnerability) timer: the 16-bit word after the flags.
inline uint16_t& PlayerBlinkTimer(TaskWork* tw) { return tw->spareWord; }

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

uint32_t CheckPlayerAutoMove(TaskWork* tw);
void DebugFreeMove(TaskWork* tw);
// The free-move step with the stick of `port`.
void FreeMoveWithPad(TaskWork* tw, int32_t port);

// Head control.
struct HeadControlWork {
    PlayerLookRecord look;   // targets, current angles, limits and the three nodes
    int32_t savedHead[3];
    int32_t savedEyeA[3];
    int32_t savedEyeB[3];
};

// Limits of one member of the head-control family.
struct HeadControlLimits {
    int32_t headYawMax, headYawMin, headPitchMax, headPitchMin;
    int32_t eyeAYawMax, eyeAYawMin, eyeBYawMax, eyeBYawMin;
    int32_t eyePitchMax, eyePitchMin;
};
extern const HeadControlLimits ZibexHeadLimits;

// Creates the head-control task of the slot (list 2): 1, or 0 when the task
// or its work cannot be had.
uint32_t CreateZibexHeadControl(uint8_t slot, ObjectNode* const nodes[3]);
void ZibexHeadControlTask(Task* task);
void RestoreHeadNodes(Task* task);
// Zibex's alternate model head that follows the first for slot 0.
extern ObjectNode* ZibexSecondHeadNode;
