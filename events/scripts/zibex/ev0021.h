#pragma once
// The screen comes out of white onto Zibex in the past: he looks about a
// strange place and wonders where he is, and stays there in play.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the clean-up leaves him, played or skipped (angles as the angle
// call takes them).
constexpr float kEv0021EndX = -0.885f, kEv0021EndY = -71.0f, kEv0021EndZ = 1279.62f;
constexpr int32_t kEv0021EndAngles[3] = {0, 31840, 0};
// The look round: the camera's yaw from 51200 to 14848 over 200 frames.
constexpr int32_t kEv0021LookFrom = 51200, kEv0021LookTo = 14848, kEv0021LookFrames = 200;

struct Ev0021Work {
    EventTaskRef white;
};
extern Ev0021Work Ev0021;

extern const EventMessageTable<2> Ev0021Lines;
extern const EventHeader Ev0021Header;
void Ev0021Main(int32_t mode);
