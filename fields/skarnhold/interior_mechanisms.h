#pragma once
// The castle interior's mechanisms that the player rides, presses or walks
// through: the ridable lift, the doors with their floor switches, the switch
// only a hammer blow presses, the turntable the story turns through flag 37,
// the villain's automatic doors and the barrier that marks where Q-702 may
// pass.
#include <cstdint>

struct Task;

void ObjBLiftMain(Task* task);     // "O BLIFT"
void ObjJDoorMain(Task* task);     // "O JDOOR"
void ObjJSwitchMain(Task* task);   // "O JSWITCH"
void ObjHammerSwMain(Task* task);  // "O HAMMERSW"
void ObjRotaryMain(Task* task);    // "O ROTARY"
void ObjGraxDoorMain(Task* task);  // "O GRAXDOOR"
void ObjBattenMain(Task* task);    // "O BATTEN"

// The turntable's flag byte: bit 0 asks for a turn, bit 1 says it ended.
constexpr int32_t kRotaryFlag = 37;
constexpr uint8_t kTurnRequested = 0x01, kTurnFinished = 0x02;
// One turn of the table.
constexpr int32_t kRotaryTurn = 21845;

// Whether a villain's door of `variant` opens for the nearest player
// `nearest` (a character number) while player 0 plays `player0`.
bool GraxDoorOpens(int32_t variant, uint32_t nearest, uint32_t player0);
