#pragma once
// Ryn carried by Torvy: a small task, run after the players (task list 5),
// that sets player 0 on player 3 each pass from where he has just moved.
// Her flight off Skarnhold and her return to Vellgrove each start their own.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

// The block of a carry link: where the carried one sits from the carrier,
// her heading past his, and the link's frames so far (it stops at 2).
struct CarryLinkWork {
    Vec3 offset;
    int32_t headingOffset;
    int32_t frameCounter;
};
static_assert(sizeof(CarryLinkWork) == 20);
// The carried one's drop below the carrier on a settling link's first frames.
constexpr float kCarryLinkFirstDrop = 5.0f;
constexpr int32_t kCarryLinkSettleFrames = 2;
constexpr int32_t kCarryLinkCarrierSlot = 3;

// A link task running `exec` with its block set to `start`; null when the
// task pool is out.
Task* MakeCarryLink(void (*exec)(Task*), const CarryLinkWork& start);
// The link's block, or null.
const CarryLinkWork* CarryLinkOf(const Task* task);
// One pass of a link: player 0 at player 3 plus the offset, her heading his
// plus the link's; a settling link holds her kCarryLinkFirstDrop below him
// for its first frames instead. Nothing while either player is missing (a
// clean-up under way).
void CarryOnTorvy(Task* link, bool settles);
// The same pass for any carried task: `carried` instead of player 0, held
// `firstDrop` below him on a settling link's first frames.
void CarryOnTorvy(Task* link, Task* carried, bool settles, float firstDrop);
