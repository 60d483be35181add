#pragma once
// Controller vibration: one record per controller port. A request runs the
// port's rumble motor every frame at its strength until its time, whole
// seconds of calendar time, has passed, or until it is stopped.
#include <cstdint>

// The caller's request record.
struct VibrationRequest {
    uint8_t unit;
    uint8_t flags;    // bit 0: the long duration
    int8_t strength;  // sign ignored; 7 is about full force
    uint8_t rest[5];  // carried along
};
static_assert(sizeof(VibrationRequest) == 8);
constexpr uint8_t kVibrationLong = 0x1;
constexpr uint32_t kVibrationLongSeconds = 100;
constexpr uint32_t kVibrationShortSeconds = 1;

enum VibrationStateId : uint32_t {
    kVibrationIdle = 0,
    kVibrationRunning = 1,
    kVibrationStopping = 3,
};

struct VibrationRecord {
    uint32_t state;
    VibrationRequest request;
    uint32_t endTime;  // seconds of calendar time
    uint32_t frames;   // frames spent running
};

// Exported for tests.
extern VibrationRecord VibrationRecords[4];

// Calendar date and time of the local clock.
struct LocalDateRecord {
    uint16_t year;
    uint8_t month; // 1-12
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t weekday;
    uint8_t zero;
};

void kvInitVibration();
void kvExitVibration();
// Both answer -1 for a port id that names no controller port.
int32_t pdStartVibration(uint32_t portId, const VibrationRequest* request);
int32_t pdVibMxStop(uint32_t portId);
void kvVibrationFrameCallback();
// The motor strength of a request: |strength| x 1428, at most 10000.
int32_t kvVibrationStrength(int8_t strength);

int32_t kvGetLocalDate(LocalDateRecord* record);
void kvDateToSeconds(const LocalDateRecord* record, uint32_t* out);

// Replaces the calendar clock (seconds since the epoch); null restores the
// system's. Tests drive request durations with it.
void kvSetCalendarClock(int64_t (*now)());
