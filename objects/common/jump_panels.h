#pragma once
// Numbered jump pads placed in a chain. The pads only register, keep their
// state and draw; the characters ask the chain functions below when the
// player may jump, which pad is next and how the flight to it goes.
#include <cstdint>

struct Task;
struct TaskWork;
struct MotionWork;
struct PlayerWork;
struct ObjectNode;
struct TexList;

constexpr int kJumpPanelCount = 10;
// Spare byte A of a pad: what the contact tests look for on a touched task.
constexpr uint8_t kJumpPanelClass = 8;
// The player has this many passes on pads 2-9 before the chain breaks.
constexpr int32_t kJumpPanelStandLimit = 30;

// The mode byte of a pad.
enum JumpPanelState : int8_t { kJumpPanelIdle = 0, kJumpPanelUsed = 1, kJumpPanelLit = 2 };

// The last registered pad of each number; null where none is placed.
// Exported for tests.
extern Task* JumpPanelTable[kJumpPanelCount];

// The pad, its number plate with one texture list per number, and the
// landing flash's five frames; bound at start-up (null: nothing drawn).
extern ObjectNode* JumpPanelBodyModel;
extern ObjectNode* JumpPanelPlateModel;
extern TexList* JumpPanelNumberTexlists[kJumpPanelCount];
extern TexList* JumpLandFlashTexlists[5];

// Object side.
void InitJumpPanel(Task* task);
void JumpPanelExec(Task* task);
void JumpPanelDisplay(Task* task);
void JumpPanelDestructor(Task* task);
void ResetJumpPanelTable();
// The pad number a placement's first parameter gives: 0 outside 0..9.
uint16_t JumpPanelNumber(float parameter);

// Character side.
// 1: the player stands on a pad's inner ring in time to jump on; -1: it
// reached the chain's end pad; 0 otherwise (the chain is broken).
int32_t CheckJumpPanelContact(TaskWork* player);
void LightNextJumpPanel(TaskWork* player);
// The remaining distance / 9 while flying to the lit pad; 0 with no lit pad
// or on arrival.
int32_t JumpPanelJump(TaskWork* player, MotionWork* motion, PlayerWork* pw);
uint32_t IsOnJumpPanelStart(TaskWork* player);
int32_t GetLitJumpPanelIndex();
void ResetJumpPanelStates();

// The flash a landing leaves on the pad.
void JumpLandFlashStart(Task* task);
void JumpLandFlashExec(Task* task);
void JumpLandFlashDisplay(Task* task);
