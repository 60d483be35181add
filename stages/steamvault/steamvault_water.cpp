#include "stages/steamvault/steamvault_water.h"

#include "core/game_state.h"

float SteamvaultWaterHeight;

namespace {
constexpr int16_t kSteamvaultLevel = 12;
constexpr uint32_t kBasinCharacter = 7;
constexpr float kBasinTop = -49.0f;
constexpr float kBasinLeastX = 500.0f;
} // namespace

bool IsInDrainedSteamvaultBasin(float x, float y) {
    return CurrentLevel == kSteamvaultLevel && CurrentAct == 0 && GetCurrentCharacter() == kBasinCharacter &&
           SteamvaultWaterHeight <= kSteamvaultDrainedHeight && y < kBasinTop && x > kBasinLeastX;
}
