#pragma once
// What the homing missiles of the turret Q-705 and of Q701R share: the end
// tests each pass runs, the height they climb toward, the smoke trail
// behind them and their drawing, white while they blink out.
#include <cstdint>

struct Task;
struct TaskWork;
struct TexList;
struct ObjectNode;
struct Motion;

// The end test a missile met this pass, in the order they are tried.
enum class MissileEnd {
    None,       // it flies on
    Defeat,     // the live count is below 0: the boss is beaten
    LockedShot, // hit while a lock-on marker is linked to it (the link is dropped)
    Player,     // its collision touched the player's this pass
    Life,       // its life ran out
};
MissileEnd HomingMissileEnd(Task* task, int32_t liveCount, int32_t life);

// The height a missile climbs toward: player 0's y plus the display-height
// offset of its physics; false without a player.
bool HomingMissileTargetHeight(float* height);

// One trail puff 2 behind the missile, turned by its yaw and pitch.
void SpawnHomingMissileTrail(const TaskWork* tw);

// The missile's tree at its position and angles (yaw + 16384, pitch, roll),
// posed at `frame` of its motion; flat white while `flash` is set.
void DrawHomingMissile(const TaskWork* tw, TexList* texlist, ObjectNode* tree, Motion* motion, float frame, bool flash);
