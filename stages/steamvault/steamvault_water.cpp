/*
 * Holds the shared water height and tests whether a placed point lies in the first act's drained
 * basin, which counts only when Gub plays.
 */
#include "stages/steamvault/steamvault_water.h"

#include "core/flow/game_state.h"
#include "core/ids.h"

float SteamvaultWaterHeight;

namespace {
constexpr float kBasinTop = -49.0f;
constexpr float kBasinLeastX = 500.0f;
} // namespace

bool IsInDrainedSteamvaultBasin(float x, float y) {
    return CurrentLevel == Level::Steamvault && CurrentAct == 0 && GetCurrentCharacter() == Character::Gub &&
           SteamvaultWaterHeight <= kSteamvaultDrainedHeight && y < kBasinTop && x > kBasinLeastX;
}
