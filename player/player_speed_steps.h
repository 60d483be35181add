#pragma once
// The physics steps a character's main chains each frame: the speed steps
// build the frame acceleration in the player's own frame (x forward, y up,
// z sideways) from gravity, the frame's force, drag, the stick and friction;
// the integrators add it to the local speed and turn that into the world
// velocity; the move steps decide where the player faces and turn it there
// with one of three turn routines.
#include <cstdint>

struct TaskWork;
struct MotionWork;
struct PlayerWork;

// player_speed_steps.cpp
// Speed steps.
void PlayerMoveAndCollide(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerSpeedStepGravity(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerFaceHitAndAccelerate(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerSpeedStepE(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerSpeedStepDrag(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerSpeedStepB(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerSpeedStepF(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerSpeedStepG(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerSpeedStepD(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerSpeedStepH(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

// Integrators.
void PlayerSpeedStepAccel(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerSpeedStepC(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerSpeedStepSurface(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerRunStepAlias(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void BrakklodSpeedFromStick(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void BrakklodAddStickAccel(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

// player_turn_steps.cpp
// Turn routines: each turns the yaw toward the target and carries the local
// speed through the turn with its own share of inertia.
void PlayerTurnToward(TaskWork* tw, MotionWork* mw, PlayerWork* pw, int32_t target);
void PlayerTurnQuick(TaskWork* tw, MotionWork* mw, PlayerWork* pw, int32_t target);
void PlayerTurnWithInertia(TaskWork* tw, MotionWork* mw, PlayerWork* pw, int32_t target);

// Move steps.
void PlayerMoveStepE(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerMoveStepF(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Thrown by a dash panel: step F while rising slower than the drag speed,
// then the drag step.
void PlayerMoveStepDashLaunched(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerMoveStepG(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerTurnDownhill(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerTurnDownhillQuick(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerAutoMoveStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerAutoMoveAirStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

// player_speed_steps.cpp
void PlayerSurfaceFrameStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerStickySurfaceStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

// player_turn_steps.cpp
// 1 when it steered the jump onto a landing point, else 0.
uint32_t PlayerFollowPoints(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerMoveStepOnPoints(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void TorvySpeedStepFromStick(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void BrakklodSpeedStepFromStick(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerMoveStepTorvyA(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void PlayerMoveStepTorvyB(TaskWork* tw, MotionWork* mw, PlayerWork* pw, float threshold);
void PlayerMoveStepTorvyC(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// The tilt a board rider keeps at the head of his character block: the
// board's z and x angles on the ground, which PlayerMoveStepTorvyC turns
// him toward in the air. A rider's own state record begins with it.
struct StoredBoardTilt {
    int32_t z;
    int32_t x;
};
StoredBoardTilt& BoardTiltOf(PlayerWork* pw);
void PlayerMoveStepTorvyD(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
