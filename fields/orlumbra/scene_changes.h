#pragma once
// Orlumbra's invisible ways out: the coded stage entrances ("O SCENECHG"),
// the updraft tunnels between acts 1 and 0 ("O CHG CAVE", "O CHG CAVE2") and
// the whirlwind that opens into Gusteryn ("O CHG GUSTERYN"), with the
// leaves, debris and sprites the wind throws.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

// Requests the level change of an entrance code (0-8) for the current
// character when its condition holds; 1 when it did, 0 otherwise.
int32_t TryStageEntrance(int32_t code);

constexpr float kTunnelRadius = 30.0f, kTunnelHalfHeight = 100.0f, kWhirlHalfHeight = 10.0f;
constexpr float kTunnelLift = 0.7f;
// The frames inside a tunnel before it takes the player.
constexpr uint16_t kTunnelFrames = 20;

// The work of the tunnels and the whirlwind.
float& TunnelLift(TaskWork* tw);
uint16_t& TunnelCount(TaskWork* tw);
uint32_t& WindFrame(TaskWork* tw);

void SceneChangeMain(Task* task);
void UpdraftToAct1Main(Task* task);
void UpdraftToAct0Main(Task* task);
void WhirlwindEntranceMain(Task* task);
// The whirlwind that is up now; null when none.
extern Task* ActiveWindEntrance;

void SpawnWindLeaf(float x, float y, float z, float spread);
void SpawnWindDebris(float x, float y, float z, float spread);
void SpawnWindSprite(const TaskWork* caller, float spread);
void WhirlLeafExec(Task* task);
void WindPieceExec(Task* task);
