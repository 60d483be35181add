#pragma once
// The snow a player throws up while running or sliding fast on the ground of
// the snow stage: short-lived flakes that fly off, fall and spin.
#include <cstdint>

struct Task;
struct TexList;
struct ObjectNode;

// The flake's texture list and model; the flakes draw nothing while unset.
extern TexList* SnowSprayTexlist;
extern ObjectNode* SnowSprayObject;

constexpr int32_t kSnowSprayFlakes = 17;
constexpr float kSnowSprayMinSpeed = 4.0f;
constexpr uint8_t kSnowSprayLife = 180;
constexpr float kSnowSprayFall = 0.04f;
constexpr int32_t kSnowSpraySpin = 1024;

// Throws a burst of flakes around the player in the slot when that player is
// on the ground and moving forward faster than the least spray speed.
void CreateSnowSpray(uint8_t slot);

// A flake: ages, falls and spins, and ends after its life.
void SnowSprayExec(Task* task);
void DrawSnowSpray(Task* task);
