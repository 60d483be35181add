#pragma once
// The action convention of the water-creature bosses: the body task's
// TaskWork mode byte is the boss's current action; everyone else asks for an
// action through these globals and the body switches at its next pass.
#include <cstdint>

struct TaskWork;
struct MotionControl;

// The boss body now in play (set by the body on its first pass; null before
// any boss has run).
extern TaskWork* CurrentBossWork;
extern MotionControl* CurrentBossMotionControl;
extern uint8_t BossNextAction;
extern uint8_t BossPreviousAction;
// Bit 0: a play-once motion reached its end; bit 1: the body holds its motion.
extern uint8_t BossMotionStatus;
constexpr uint8_t kBossMotionEnded = 0x01;
constexpr uint8_t kBossMotionHold = 0x02;

// Asks for an action other than the current one; a request for the current
// action changes nothing. Without a boss body it does nothing.
void RequestBossAction(int32_t action);
