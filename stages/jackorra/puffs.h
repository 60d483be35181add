#pragma once
// The hall's soft puffs (steam, dust, the splashes of drops), the emitters
// that blow them, and the camera shake that weakens with distance.
#include <cstdint>

#include "objects/effects/sprite_spawners.h"

struct Task;

// A puff's description: the caller fills a static record before each spawn
// and the puff reads it for its life.
using PuffParams = SpriteFxParams;
static_assert(sizeof(PuffParams) == 15 * sizeof(float));

// Takes a node of the puff group; nothing when the group has none free.
void SpawnPuff(const PuffParams* params);
void UpdatePuff(SpriteNode* node, SpriteGroup* group);
void SpawnSplashSmall(float x, float y, float z, float speed);
void SpawnSplashLarge(float x, float y, float z, float speed);

// Starts a shake when player 0 is nearer the point than the radius; its
// strength falls off with the distance.
Task* StartCameraShake(const Vec3& point, float radius, float initialSpeed);
void CameraShakeExec(Task* task);

void PuffEmitterMain(Task* task);
void DustEmitterMain(Task* task);
void PuffEmitterExec(Task* task);
void DustEmitterExec(Task* task);
