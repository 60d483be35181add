#pragma once
// The chains of physics steps that the characters' modes run each pass, in
// the fixed order attitude, steering, speed step, integrator, move and
// collide, local speed. Every character picks one of these for a mode
// instead of writing the steps out again; a mode that needs a step of its
// own between two links calls the links it keeps around it.
#include <cstdint>

struct TaskWork;
struct MotionWork;
struct PlayerWork;

using PlayerChain = void (*)(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

// player_chains.cpp
// The end of nearly every chain: integrate, move and collide against the
// land and the objects hit last pass, and read the local speed back.
// Returns the contact result of the move (kMoveStopped when a wall stopped
// it).
int32_t PlayerChainFinish(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Move and collide, then read the local speed back (after a mode's own
// integration).
int32_t PlayerChainCollide(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

// The end of a chain that a wall may stop: false, with the local speed not
// read back, when the move was stopped.
bool PlayerChainFinishUnlessStopped(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Running, as far as a wall lets him: false when one stopped the move.
bool PlayerChainRunUnlessStopped(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

// Standing or walking without drive.
void PlayerChainStand(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Turning toward the stick and running.
void PlayerChainSteerRun(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Running without turning first.
void PlayerChainRun(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Tilting back upright while running on (knocked back, hurt).
void PlayerChainTiltRun(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Turning toward the stick while braking (a roll).
void PlayerChainSteerBrake(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// The steering of a jump: onto a landing point when one is near, else the
// air step.
void PlayerChainAirSteer(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// A jump or fall: tilt back upright, steer, then the end.
void PlayerChainAir(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Flying with the air step and no tilt.
void PlayerChainFly(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Tilting back upright while flying with the air step.
void PlayerChainTiltFly(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Launched along a set direction.
void PlayerChainDirected(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Thrown by a dash panel.
void PlayerChainDashLaunched(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Slowing down by drag alone.
void PlayerChainDrag(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Turning toward the stick while slowing down by drag.
void PlayerChainSteerDrag(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Turning toward the landing points while slowing down by drag.
void PlayerChainPointsDrag(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Tilting back upright, turning toward the landing points and slowing down
// by drag (a throw in the air).
void PlayerChainTiltPointsDrag(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Tilting back upright while standing.
void PlayerChainTiltStand(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Tilting back upright while braking.
void PlayerChainTiltBrake(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Pushing the object he faces.
void PlayerChainPush(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Pushing the object he faces along, by the second entry of the push
// integrator.
void PlayerChainPushSideways(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Running along a path under gravity.
void PlayerChainPathRun(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// Braking along a path.
void PlayerChainPathBrake(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
