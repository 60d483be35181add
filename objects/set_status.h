#pragma once
// Runtime status of one placement record of the act's set file, hung on the
// task the set manager spawned from it, and the placement record itself.
#include <cstdint>

#include "core/load/set_file.h"
#include "platform/kv/math.h"

struct Task;

// Where a spawn takes its pose from instead of the record (flag 0x0002).
struct SetOverrideBlock {
    int32_t rotation[3];
    Vec3 position;
    Vec3 scale;
};

constexpr uint16_t kSetStatusAlive = 0x0001;
constexpr uint16_t kSetStatusOverride = 0x0002;
constexpr uint16_t kSetStatusCleared = 0x0004;
constexpr uint16_t kSetStatusNoRangeOut = 0x0008;
constexpr uint16_t kSetStatusKeepOnRestart = 0x0010;
constexpr uint16_t kSetStatusPersistent = 0x4000;
constexpr uint16_t kSetStatusLoaded = 0x8000;

struct SetStatusEntry {
    uint8_t spawnCount;
    uint8_t userByte;
    uint16_t flags;
    Task* task;                 // the task last created for the record
    const SetFileEntry* record;
    float rangeSq;              // squared range of the range-out test; 0 = never out
    SetOverrideBlock* overrideBlock; // while flag 0x0002 is set
};
