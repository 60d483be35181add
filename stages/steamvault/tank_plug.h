#pragma once
// The upper tank's plug and the cover over its hole. Gub hooks the plug
// with his lure and reels it out; the plug spins away and fades. Once it is
// out and the side tank has emptied, the cover bursts into its pieces.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

// The plug's motion record: the pitch it spins by once pulled.
struct TankPlugMotion {
    int32_t spinSpeed;
};
static_assert(sizeof(TankPlugMotion) == 4);

// A cover piece's motion record.
struct PlugCoverPieceMotion {
    Vec3 velocity;
    int32_t spinX;
    int32_t spinY;
};
static_assert(sizeof(PlugCoverPieceMotion) == 20);

// The plug's modes.
constexpr int8_t kPlugShown = 0, kPlugWaiting = 1, kPlugHooked = 3, kPlugSpinning = 4, kPlugGone = 5;
constexpr float kPlugHookRange = 8.0f, kPlugTargetRange = 40.0f, kPlugHookSpeedSq = 0.035f;
constexpr int32_t kPlugHookSound = 318, kPlugOutSound = 314;
constexpr Vec3 kPlugPoint{750.0f, 82.5f, -650.0f};
constexpr int kCoverPieceCount = 14;
constexpr int32_t kCoverPiecePasses = 400;

Task* CreateTankPlug(Task* upperTank);
Task* CreatePlugCoverBurst(Task* upperTank);
void TankPlug(Task* task);
void DrawTankPlug(Task* task);
void PlugCoverBurst(Task* task);
void PlugCoverPiece(Task* task);
