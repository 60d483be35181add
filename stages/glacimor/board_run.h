#pragma once
// The board run's pieces: the board stand at the end of act 1, where Zibex
// takes his board (its touch lets the level task begin the hand-over); the
// pass-through gates, which score a growing combo in the trial run; and the
// combo counter on screen.
#include <cstdint>

struct Task;
struct ObjectNode;

// The stand's pieces (A-J, F the board itself) and the gate.
struct BoardRunModelSet {
    ObjectNode* pieces[10]; // A, B, C, D, E, F, G, H, I, J
    ObjectNode* gate;
};
extern BoardRunModelSet BoardRunModels;

// The combo: its count (1-50) and the frames it still shows (0-180).
extern uint8_t ComboCount;
extern uint8_t ComboTimer;
constexpr uint8_t kComboMax = 50, kComboShowFrames = 180;
constexpr uint32_t kComboPointsEach = 10;
constexpr int32_t kGateSound = 21, kBoardTakenSound = 222;
constexpr uint16_t kStandBoardTaken = 0x0100, kGatePassed = 0x0200;

void BoardStandMain(Task* task);
void BoardStandExec(Task* task);
void DrawBoardStandPiece(int32_t spin, float sink, float xOffset, float height, ObjectNode* model);
void GateMain(Task* task);
// The valley has a gate of its own under the same name.
namespace glacimor {
void GateExec(Task* task);
}
// A gate passed: the combo grows (or starts again after its time ran out)
// and scores.
// The board run played from the trial's sub-games (chosen on the menus): its
// gates count, and the score and the board result take the time's place.
bool IsBoardSubGameRun();
void ScoreGate();
void ComboCounterTask(Task* task);
void ComboCounterExec(Task* task);
void ComboCounterDisplay(Task* task);
void DrawComboCounter(uint32_t argument);
