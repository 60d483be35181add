#pragma once
// Act 0's water tanks: the side tank that drains into the lower one when the
// drain switch comes on, the upper tank that drains too once its plug is
// out, and the lower tank that fills from both. The act set-up creates them;
// they keep the act's stamp and end with the act.
#include <cstdint>

struct ObjectNode;
struct Task;

// The surfaces' stand-ins; null until the stage data binds them. Each draws
// its first material's picture as the water's frame.
struct SteamvaultTankModels {
    ObjectNode* lowerSurface;
    ObjectNode* sideSurface;
    ObjectNode* upperSurface;
    ObjectNode* plug;
    ObjectNode* plugCover;       // whole, over the hole
    ObjectNode* plugCoverPieces; // the first of its pieces; the others are its siblings
    ObjectNode* sideSheet;       // the side tank's falling sheet (two scrolled meshes)
    ObjectNode* longColumn;      // the upper pour while it falls (two scrolled meshes)
    ObjectNode* shortColumn;     // and once it reaches the water (one)
    ObjectNode* splashRing;
    ObjectNode* foam;
    ObjectNode* column;          // the hall's column of water
    ObjectNode* tankFloat;
};
extern SteamvaultTankModels SteamvaultTanks;

constexpr float kSideTankStart = 75.0f, kSideTankFull = 65.0f, kSideTankDrain = 0.15f;
constexpr float kUpperTankFull = 155.0f, kUpperTankEmpty = 82.5f, kUpperTankDrain = 0.15f;
constexpr float kLowerFromSide = 0.16130769f, kLowerFromUpper = 0.12848276f;
constexpr float kLowerTankReady = -10.1f;
constexpr int32_t kTankPourSound = 315;
constexpr uint16_t kWaterBodyLive = 0x0100;

// The side tank's modes.
constexpr int8_t kSideWaiting = 0, kSideDelay = 1, kSideDraining = 2, kSideFilling = 3, kSideSettling = 4,
                 kSideRising = 5, kSideIdle = 6;

void CreateSteamvaultTankTasks();
void SideTankTask(Task* task);
void SideTankPour(Task* task);
void UpperTankTask(Task* task);
void LowerTankTask(Task* task);
