#pragma once
// Torvy, character 2: the flyer on two rotors. The same main runs him as the
// player, as Zibex's computer-driven partner in slot 1 and as the second
// player who takes that slot over.
//
//   torvy_main.cpp      TorvyMain, set-up, the per-pass frame, the movement of
//                       each mode, collision shapes, damage, destructor
//   torvy_actions.cpp   TorvyActions and the ground, air and flight modes
//   torvy_objects.cpp   carrying, pushing, climbing, riding, scripted modes
//   torvy_requests.cpp  the two request tables and the control-path hand-over
//   torvy_board.cpp    the board modes and the board task
//   torvy_display.cpp   TorvyDisplay, rotor bend, head tasks
//   torvy_model.cpp     rotor wave, reshape and spin, upgrade parts, the
//                       swaying part and the hands' helper task
//   torvy_finish.cpp    TorvyStageFinish and DelayedVoiceTask
//   partner.cpp         the computer-driven partner and the vector utilities
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct MotionWork;
struct PlayerWork;

void TorvyMain(Task* task);
void TorvyDisplay(Task* task);
void TorvyDestructor(Task* task);
void TorvyLookTask(Task* task);
void TorvyActions(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
uint32_t TorvyCheckDamage(TaskWork* tw, PlayerWork* pw);
void TorvyToStand(TaskWork* tw, PlayerWork* pw);
// Every sound of his actions: silent while he is the partner in slot 1.
void TorvyPlaySound(int32_t sound);
void TorvyPushSound(TaskWork* tw);
uint32_t IsTorvyInAction66(const TaskWork* tw);
uint32_t IsTorvyInAction22(const TaskWork* tw);
uint32_t IsTorvyInAction34(const TaskWork* tw);
uint32_t TorvyCheckRequest(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
uint32_t TorvyCheckRequestHolding(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
void TorvyFlightControl(MotionWork* mw);

// The rotor bend: the source vertices rolled into two half-circles whose
// joint travels along the rotor with the phase p (amplitude t).
void TorvyBendVertices(const Vec3* source, uint32_t count, Vec3* output, int32_t p, float t);
float TorvyNormalizeOrUp(Vec3* v);

// The board task the board levels create (task list 2).
void InitTorvyBoardTask(Task* task);

// Stage finish.
void TorvyStageFinish();
Task* StartDelayedVoice(int32_t voice);
void DelayedVoiceTask(Task* task);

// His flight state, the four bytes of work word A: other subsystems read
// whether he flies and end the flight or ask for event poses.
constexpr uint8_t kTorvyFlying = 0x01;
constexpr uint8_t kTorvySpinActive = 0x02;
constexpr uint8_t kTorvyEndFlight = 0x01;
constexpr uint8_t kTorvyFlightCamera = 0x02;
constexpr uint8_t kTorvyEventRotors = 0x04;
constexpr uint8_t kTorvyNoCollision = 0x08;
constexpr uint8_t kTorvyEventNoMorph = 0x10;
constexpr uint8_t kTorvyEventPose = 0x20;
uint8_t& TorvyRotorPhase(TaskWork* tw);
int8_t& TorvyFlapDirection(TaskWork* tw);
uint8_t& TorvyFlightBits(TaskWork* tw);
uint8_t& TorvyControlBits(TaskWork* tw);
