/*
 * Runs timed rumble requests for the controller ports as a small state machine. pdStartVibration
 * and pdVibMxStop just change a port's record; the motors are driven from
 * kvVibrationFrameCallback, which kvInitVibration registers. Start and stop therefore reach the
 * device at the next frame callback. End times come from the replaceable calendar clock, turned
 * into a local date and back into seconds.
 */
#include "platform/kv/vibration.h"

#include <ctime>

#include "platform/kv/callbacks.h"
#include "platform/kv/controller_ports.h"

VibrationRecord VibrationRecords[4];

namespace {

constexpr int32_t kStrengthStep = 1428;
constexpr int32_t kStrengthMax = 10000;

int64_t systemClock() { return static_cast<int64_t>(std::time(nullptr)); }
int64_t (*calendarClock)() = systemClock;

// The record of a port id (6n for port n), null for any other id.
VibrationRecord* recordOf(uint32_t portId) {
    for (uint32_t i = 0; i < kPortCount; ++i) {
        if (portId == 6 * i) return &VibrationRecords[i];
    }
    return nullptr;
}

uint32_t now() {
    LocalDateRecord date{};
    kvGetLocalDate(&date);
    uint32_t seconds = 0;
    kvDateToSeconds(&date, &seconds);
    return seconds;
}

} // namespace

void kvSetCalendarClock(int64_t (*clock)()) { calendarClock = clock ? clock : systemClock; }

void kvInitVibration() {
    for (VibrationRecord& r : VibrationRecords) r = VibrationRecord{};
    kvRegisterFrameCallback(kvVibrationFrameCallback);
}

void kvExitVibration() { kvUnregisterFrameCallback(kvVibrationFrameCallback); }

int32_t pdStartVibration(uint32_t portId, const VibrationRequest* request) {
    VibrationRecord* r = recordOf(portId);
    if (r == nullptr) return -1;
    // A null request on a valid port counts as success and leaves the record as it was.
    if (request == nullptr) return 0;
    // A port that is still stopping also refuses a new request, until the frame callback has
    // returned it to idle.
    if (r->state != kVibrationIdle) return -1;
    const uint32_t seconds = (request->flags & kVibrationLong) ? kVibrationLongSeconds : kVibrationShortSeconds;
    // The clock counts whole seconds, so a short request made late in second 1000 ends at 1001,
    // well under a second later.
    r->endTime = now() + seconds;
    r->request = *request;
    r->frames = 0;
    r->state = kVibrationRunning;
    return 0;
}

int32_t pdVibMxStop(uint32_t portId) {
    VibrationRecord* r = recordOf(portId);
    // An idle port is accepted as well: it passes through the stopping state, and the next
    // callback stops its motor once more.
    if (r == nullptr || r->state >= kVibrationStopping) return -1;
    r->state = kVibrationStopping;
    return 0;
}

int32_t kvVibrationStrength(int8_t strength) {
    // Widening before the negation lets -128 become 128, which int8_t cannot hold. Strength 7
    // gives 9996; 8 would give 11424 and is cut to 10000.
    const int32_t s = strength < 0 ? -static_cast<int32_t>(strength) : strength;
    return s * kStrengthStep > kStrengthMax ? kStrengthMax : s * kStrengthStep;
}

void kvVibrationFrameCallback() {
    const uint32_t time = now();
    for (int32_t i = 0; i < kPortCount; ++i) {
        VibrationRecord& r = VibrationRecords[i];
        // Expiry is checked first, so a request whose time is up is stopped in this same pass and
        // gets no further start call.
        if (r.state == kVibrationRunning && r.endTime <= time) r.state = kVibrationStopping;
        if (r.state == kVibrationRunning) {
            kvDevStartVibration(i, kvVibrationStrength(r.request.strength));
            ++r.frames;
        }
        if (r.state == kVibrationStopping) {
            kvDevStopVibration(i);
            r.state = kVibrationIdle;
        }
    }
}

int32_t kvGetLocalDate(LocalDateRecord* record) {
    // The result is 1 even when there is no record to fill.
    if (record == nullptr) return 1;
    const std::time_t t = static_cast<std::time_t>(calendarClock());
    std::tm tm{};
    localtime_r(&t, &tm);
    record->year = static_cast<uint16_t>(tm.tm_year + 1900);
    record->month = static_cast<uint8_t>(tm.tm_mon + 1);
    record->day = static_cast<uint8_t>(tm.tm_mday);
    record->hour = static_cast<uint8_t>(tm.tm_hour);
    record->minute = static_cast<uint8_t>(tm.tm_min);
    record->second = static_cast<uint8_t>(tm.tm_sec);
    record->weekday = static_cast<uint8_t>(tm.tm_wday);
    record->zero = 0;
    return 1;
}

void kvDateToSeconds(const LocalDateRecord* record, uint32_t* out) {
    if (record == nullptr || out == nullptr) return;
    std::tm tm{};
    tm.tm_year = record->year - 1900;
    tm.tm_mon = record->month - 1;
    tm.tm_mday = record->day;
    tm.tm_hour = record->hour;
    tm.tm_min = record->minute;
    tm.tm_sec = record->second;
    // A negative value lets mktime work out daylight saving itself; 0 would shift summer times by
    // the saving offset.
    tm.tm_isdst = -1;
    *out = static_cast<uint32_t>(std::mktime(&tm));
}
