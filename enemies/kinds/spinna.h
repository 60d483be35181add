#pragma once
// The propeller drones ("E SPINNA A/B/C", "SPINA A/B/C" in some lists): A
// patrols at a steady speed, turning to player 0 when it sees the player and
// home when it strays; B swings back and forth along a line in time with the
// global frame counter; C swings like B and crackles with lightning, a
// sphere about it hurting players for 120 frames, then rests for 180.
#include <cstdint>

struct Task;
struct Model;
struct TexList;

// The drones' models, filled by the data binding; missing ones are not drawn.
struct EnemySpinnaModelSet {
    Model* body;
    Model* propeller;
    TexList* texlist;
};
extern EnemySpinnaModelSet EnemySpinnaModels;

enum SpinnaMode : int8_t { kSpinnaSetUp, kSpinnaActive, kSpinnaReturning, kSpinnaIdle, kSpinnaExploding, kSpinnaReleased };
enum SpinnaShock : uint8_t { kSpinnaShocking, kSpinnaResting };

// Drone TaskWork flags.
constexpr uint16_t kSpinnaTooFar = 0x0100;
constexpr uint16_t kSpinnaSeesPlayer = 0x0200;

void EnemySpinnaAInit(Task* task);
void EnemySpinnaBInit(Task* task);
void EnemySpinnaCInit(Task* task);
void SpinnaDisplay(Task* task);
