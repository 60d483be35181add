#pragma once
// Zibex, character 0: his main exec and the services other parts of the game
// call. The same main plays his robot double while the select menu's
// second-form flag is set.
//
//   zibex_main.cpp      ZibexMain, set-up, the per-pass frame, destructor
//   zibex_actions.cpp   ZibexRunActions: prologue, shared checks, mode table
//   zibex_requests.cpp  ZibexHandleRequest and its carry and super tables
//   zibex_moves.cpp     standing, running, jumps, spin dash, dashes, homing, damage
//   zibex_objects.cpp   lifting and carrying, poles, bars, climbs, shaft, board,
//                       pinball, struggles, super form, scripted modes
//   zibex_display.cpp   ZibexDisplay, model swap, part variants, morph
//   zibex_tasks.cpp     child tasks, board, after-images, effect creators
#include <cstdint>

struct Task;
struct TaskWork;
struct MotionWork;
struct PlayerWork;

// The super form: bit 7 of the second upgrade byte (a scene that ends the
// last fight takes it away).
constexpr uint16_t kUpgradeSuper = 0x8000;

void ZibexMain(Task* task);
void ZibexDisplay(Task* task);
void ZibexDestructor(Task* task);
void ZibexRunActions(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
uint32_t ZibexHandleRequest(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

// Fills Zibex's row of the character table (and the motion-table rows his
// module completes) once the character library is bound.
void FillZibexMotionSlots();

uint32_t IsZibexInAction74(const TaskWork* tw);
void ZibexStopMode(TaskWork* tw, PlayerWork* pw);
void SetEventFlag89();
void CopyZibexMaterialParams();
Task* SetUpZibexBoard(Task* board);
