#pragma once
// Runtime status of one placement record, hung on the task it spawned.
// provisional: replaced when the stage object framework is built.
#include <cstdint>

struct Task;
struct SetFileEntry;

constexpr uint16_t kSetStatusAlive = 0x0001;

struct SetStatusEntry {
    uint8_t spawnCount;
    uint8_t userByte;
    uint16_t flags;
    Task* task;                 // the task last created for the record
    SetFileEntry* record;
    union {
        float rangeSq;          // squared range of the range-out test
        void* overrideBlock;    // while flag 0x0002 is set
    };
};
