#pragma once
// On the fortress's outside the view jumps up and down beside Brakklod,
// and he asks what is going on.
#include <array>
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// The camera's aim heights above him through the shake, the first set as
// the camera is placed: each is held 4 frames, 20 in all.
constexpr float kEv0120FirstAimHeight = 4.0f;
inline constexpr std::array<float, 4> kEv0120ShakeHeights = {2.0f, 4.0f, 2.0f, 4.0f};
constexpr int32_t kEv0120ShakeHold = 4;
constexpr int32_t kEv0120Voice = 1128;

extern const EventMessageTable<1> Ev0120Lines;
extern const EventHeader Ev0120Header;
void Ev0120Main(int32_t mode);
