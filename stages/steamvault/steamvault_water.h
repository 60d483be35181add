#pragma once
// The water level of the storage plant's first act, which the plant raises
// and drains; underwater objects of that act read it.
#include <cstdint>

extern float SteamvaultWaterHeight;

// At or below this level the low basin of the first act is drained.
constexpr float kSteamvaultDrainedHeight = -80.0f;

// True in the plant's first act, played by character 7, while the water is
// drained and the point (placed x and y) lies in the low basin: objects
// there wait in their set-up until water comes back.
bool IsInDrainedSteamvaultBasin(float x, float y);
