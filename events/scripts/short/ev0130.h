#pragma once
// Inside the fortress a mocking voice over two slow views tells Ryn she
// will not get out, and dares her to clear its mole-hammer game.
#include <array>
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// A view: the camera set at `from` turned to `angles` at once, then drifting
// linearly to `to` over `frames`.
struct DareView {
    Vec3 from;
    std::array<int32_t, 3> angles;
    Vec3 to;
    int32_t frames;
};
extern const DareView kEv0130Views[2];
constexpr int32_t kEv0130Voices[2] = {1708, 1709};

extern const EventMessageTable<2> Ev0130Lines;
extern const EventHeader Ev0130Header;
void Ev0130Main(int32_t mode);
