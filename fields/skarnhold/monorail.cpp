/*
 * Steps a train's door ramp through its states and looks up event flags in three parallel
 * per-character tables. OpenMonorailDoors and CloseMonorailDoors restart the ramp, and repeated
 * StepMonorailRamp calls then carry it until it rests at exactly 1 or 0. A character beyond the
 * tables, or one whose entry is -1, reads as 0.
 */
#include "fields/skarnhold/monorail.h"

#include "core/flow/game_state.h"

namespace {

// One row of eight characters; 1 and 4 never ride.
constexpr int16_t kStationFlags[8] = {143, -1, 206, 266, -1, 328, 390, 455};
constexpr int16_t kLiftFlags[8] = {144, -1, 207, 267, -1, 329, 391, 456};
constexpr int16_t kDestinationFlags[8] = {145, -1, 208, 268, -1, 330, 392, 457};

int32_t Of(const int16_t (&table)[8], uint32_t character) { return character < 8 ? table[character] : -1; }

// The negative entry is caught here so that -1 is not passed on as a flag number.
int32_t FlagByteOfCurrent(const int16_t (&table)[8]) {
    const int32_t flag = Of(table, GetCurrentCharacter());
    return flag < 0 ? 0 : GetEventFlagByte(flag);
}

constexpr float kOpeningFast = 0.035f, kOpeningSlow = 0.015f, kClosingFast = 0.03f, kClosingSlow = 0.01f;
constexpr float kRampKnee = 0.2f;
constexpr uint16_t kOpeningFastFrames = 20;

} // namespace

void StepMonorailRamp(MonorailRamp* ramp) {
    if (ramp == nullptr) return;
    switch (ramp->state) {
    case RampState::Open: ramp->factor = 1.0f; break;
    case RampState::Closed: ramp->factor = 0.0f; break;
    case RampState::Opening:
        // From 0 the factor reaches the 0.2 knee on the sixth step and holds there until the 21st,
        // when the counter test passes; the slow stretch then needs 54 steps.
        ramp->factor += kOpeningFast;
        if (ramp->factor >= kRampKnee) ramp->factor = kRampKnee;
        if (ramp->counter++ == kOpeningFastFrames) ramp->state = RampState::OpeningSlow;
        break;
    case RampState::OpeningSlow:
        ramp->factor += kOpeningSlow;
        if (ramp->factor >= 1.0f) {
            ramp->factor = 1.0f;
            ramp->state = RampState::Open;
        }
        break;
    case RampState::Closing:
        // From 1.0 it takes 27 steps down to the knee, then about 20 slow ones to 0.
        ramp->factor -= kClosingFast;
        if (ramp->factor <= kRampKnee) {
            ramp->factor = kRampKnee;
            ramp->state = RampState::ClosingSlow;
        }
        break;
    case RampState::ClosingSlow:
        ramp->factor -= kClosingSlow;
        if (ramp->factor <= 0.0f) {
            ramp->state = RampState::Closed;
            ramp->factor = 0.0f;
        }
        break;
    default: break;
    }
}

void OpenMonorailDoors(MonorailRamp* ramp) { *ramp = {RampState::Opening, 0, 0.0f}; }
void CloseMonorailDoors(MonorailRamp* ramp) { *ramp = {RampState::Closing, 0, 1.0f}; }

int32_t StationFlagOf(uint32_t character) { return Of(kStationFlags, character); }
int32_t LiftFlagOf(uint32_t character) { return Of(kLiftFlags, character); }
int32_t DestinationFlagOf(uint32_t character) { return Of(kDestinationFlags, character); }

int32_t GetStationFlagByCharacter() {
    const int32_t flag = StationFlagOf(GetCurrentCharacter());
    return flag < 0 ? 0 : GetEventFlag(flag);
}
int32_t GetLiftFlagByCharacter() { return FlagByteOfCurrent(kLiftFlags); }
int32_t GetLiftDestinationFlagByCharacter() { return FlagByteOfCurrent(kDestinationFlags); }
