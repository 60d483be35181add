// Ryn carried by Torvy.
#include "events/scripts/ryn/carry_link.h"

#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"

namespace {

// Ties one task to another by copying the carrier's place and heading, plus an offset, on each
// pass. MakeCarryLink stores the offsets in the link's block, and the task's own function is
// expected to call CarryOnTorvy, which reads them back.
constexpr int32_t kLinkTaskList = 5;

CarryLinkWork* BlockOf(Task* task) {
    return task && task->work ? static_cast<CarryLinkWork*>(task->work->workPtrB) : nullptr;
}

} // namespace

Task* MakeCarryLink(void (*exec)(Task*), const CarryLinkWork& start) {
    Task* t = CreateTask(kTaskWork, kLinkTaskList, exec);
    if (!t) return nullptr;
    t->work->workPtrB = AllocMemoryZero(1, sizeof(CarryLinkWork));
    t->destructor = EV_FreeTaskWorkBlock;
    // If the block is missing the link is still returned, and CarryOnTorvy then does nothing.
    if (CarryLinkWork* w = BlockOf(t)) *w = start;
    return t;
}

const CarryLinkWork* CarryLinkOf(const Task* task) {
    return task && task->work ? static_cast<const CarryLinkWork*>(task->work->workPtrB) : nullptr;
}

void CarryOnTorvy(Task* link, bool settles) { CarryOnTorvy(link, EV_GetPlayer(0), settles, kCarryLinkFirstDrop); }

void CarryOnTorvy(Task* link, Task* carried, bool settles, float firstDrop) {
    CarryLinkWork* w = BlockOf(link);
    Task* carrier = EV_GetPlayer(kCarryLinkCarrierSlot);
    if (!w || !carrier || !carrier->work || !carried || !carried->work) return;
    const TaskWork& c = *carrier->work;
    TaskWork& d = *carried->work;
    // The mask keeps the sum within one turn: 0x6000 + 0xC000 is 0x12000, which becomes 0x2000.
    d.rotation.y = (w->headingOffset + c.rotation.y) & 0xFFFF;
    d.position.x = w->offset.x + c.position.x;
    d.position.z = w->offset.z + c.position.z;
    // Counts 0 and 1 use the drop; from the third pass the stored height offset applies.
    if (settles && w->frameCounter < kCarryLinkSettleFrames) {
        d.position.y = c.position.y - firstDrop;
        ++w->frameCounter;
    } else {
        d.position.y = w->offset.y + c.position.y;
    }
}
