#pragma once
// The snow door held by two chains, which swings open when the giant
// icicle crashes down, and the suspension bridge that swings when struck.
#include <cstdint>

struct Task;
struct ObjectNode;
struct BridgeData;
struct Vec3;

constexpr float kSnowDoorRangeSq = 1440000.0f;
constexpr int32_t kSnowDoorOpen = 16384, kSnowDoorSpeedStep = 2;
constexpr int32_t kSnowDoorOpenSound = 220, kSnowDoorStopSound = 221;
constexpr float kChainLink = 7.6f;
constexpr int32_t kBridgeSwingFrames = 200;
constexpr int32_t kBridgeStrikeSound = 210;

enum SnowDoorMode : int8_t { kDoorShut = 0, kDoorOpening = 1, kDoorOpen = 2, kDoorDone = 3 };

struct SnowDoorModelSet {
    ObjectNode* door;
    ObjectNode* link;
    BridgeData* bridge;
};
extern SnowDoorModelSet SnowDoorModels;

int32_t IsGiantIcicleDown();
void SnowDoorMain(Task* task);
void SnowDoorExec(Task* task);
void DrawSnowDoor(Task* task);
Vec3 DoorPointToWorld(const Vec3* local, const Task* task);

void BridgeMain(Task* task);
void BridgeExec(Task* task);
