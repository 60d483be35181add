#pragma once
// Graxol's briefing on the Skarnhold: Q-702 and the robots and
// Q-705 stand in a row below him; the lights go down, two spotlights find
// him, and he shows them a huge spinning frog they must bring him. The
// four salute in step and march off as the screen goes black. The idle
// title's fifth demo plays it too.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int32_t kEv00B7GraxolSlot = 6;
// The flag the interior's lift reads while Q-702 plays, set while the
// scene runs, and the interior's flag the scene leaves at 2.
constexpr int32_t kEv00B7LiftFlag = 391, kEv00B7InteriorFlag = 44;
// Where Q-702 stands in the row and where its march ends, facing +z.
constexpr Vec3 kEv00B7InTheRow = {10.5f, 8.16f, -210.0f};
constexpr Vec3 kEv00B7MarchEnd = {10.0f, -5.0f, -34.0f};

struct Ev00B7Work {
    EventTaskRef spot1, spot2;
    EventTaskRef stand; // Graxol's footing up on his stage
    EventTaskRef fade;
    EventTaskRef robots[3];
};
extern Ev00B7Work Ev00B7;

extern const EventMessageTable<10> Ev00B7Lines;
extern const EventHeader Ev00B7Header;
void Ev00B7Main(int32_t mode);
// Binds the scene's pack list.
void BindEv00B7();
