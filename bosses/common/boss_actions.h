#pragma once
// The action convention of the water-creature bosses: the body task's
// TaskWork mode byte is the boss's current action; everyone else asks for an
// action through these globals and the body switches at its next pass.
#include <cstdint>

struct TaskWork;
struct MotionControl;

// The boss body now in play (set by the body on its first pass, cleared by
// its destructor; null while no boss body lives).
extern TaskWork* CurrentBossWork;
extern MotionControl* CurrentBossMotionControl;
extern uint8_t BossNextAction;
extern uint8_t BossPreviousAction;
// Bit 0: a play-once motion reached its end; bit 1: the body holds its motion.
// The motion control writes these bits and the bosses read them: one byte
// (objects/motion_control.cpp).
extern uint8_t MotionControlStatus;
inline constexpr uint8_t& BossMotionStatus = MotionControlStatus;
constexpr uint8_t kBossMotionEnded = 0x01;
constexpr uint8_t kBossMotionHold = 0x02;
// The action a body queues to run after the current one.
extern uint8_t BossFollowUpAction;
// How many more times the current attack runs.
extern int8_t BossActionRepeat;
// Set by the boss-intro orbit camera once it has turned a quarter turn.
extern uint8_t BossIntroCameraDone;

// The step a scene asks the next action to start at (0: its first). A
// scene holds the body in a pose of an action this way; a plain request
// clears it.
extern uint8_t BossNextSubState;

// Asks for an action other than the current one; a request for the current
// action changes nothing. Without a boss body it does nothing.
void RequestBossAction(int32_t action);
