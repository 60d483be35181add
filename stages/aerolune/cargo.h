#pragma once
// The cargo hold: "O CHAMBR" is a row of hatches that spill crates, barrels
// and other loose cargo when the deck tilts their way; the cargo slides,
// bounces and tumbles along the tilted deck, pushes the player aside and
// blows up once it has gone far enough.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct ObjectNode;
struct Task;
struct TaskWork;

constexpr float kCargoChamberRangeSq = 9060100.0f;
constexpr int kCargoKinds = 9;
constexpr int kMaxCargoHatches = 8;
constexpr int32_t kHatchWaitFrames = 60;
constexpr float kNoCargoFloor = -9999.0f;

enum CargoHatchMode : int8_t { kHatchSetUp, kHatchWaiting, kHatchReleasing, kHatchClosing };
constexpr uint8_t kHatchSpecial = 0x01;   // releases nothing
constexpr uint8_t kHatchCargoNear = 0x02; // its cargo is still near

// Filled by the stage data: where the chamber's hatches stand (from the
// chamber, turned by its yaw), their models and the cargo's.
struct CargoHatchPlace {
    Vec3 offset;
    int32_t yaw;
};
struct CargoChamberData {
    int32_t hatchCount;
    CargoHatchPlace hatches[kMaxCargoHatches];
    ObjectNode* hatch;
    ObjectNode* specialHatch;
    ObjectNode* doorUp;   // type 9
    ObjectNode* doorDown; // type 10
    ObjectNode* cargo[kCargoKinds];
    Action* cargoAction[kCargoKinds]; // null: not animated
};
extern CargoChamberData AeroluneCargo;

// The kinds' own numbers.
struct CargoKindRow {
    int32_t rotation[3];
    float floorOffset;
    float bounce;
};
extern const CargoKindRow CargoKindTable[kCargoKinds];

// What a cargo task keeps beside its work.
struct CargoRecord {
    Task* hatch;
    TaskWork* hatchWork; // to tell the hatch from a task that took its place
    Vec3 start;
    float frame;         // of an animated kind
};

void CargoChamberMain(Task* task);
void CargoHatchExec(Task* task);
void CargoHatchDoorExec(Task* task);
void CargoExec(Task* task);
// The hold's floor under a moving point: 1 when the step takes it below
// the floor (plus the margin), and the point is then put on it.
int32_t CargoFloorHeight(Vec3* position, const Vec3* step, float margin);
float CargoFloorAt(float x, float z);
// The cargo a hatch released, while it lives; null otherwise.
Task* CargoOfHatch(const Task* hatch);
