// The event table: each scene compiled into the program puts its header at
// its number before the game starts.
#include "events/event_runtime.h"
#include "events/scripts/kit_event.h"

const EventHeader* EventTable[kEventCount];

namespace {

struct EventTableFill {
    EventTableFill() { EventTable[kKitEventNumber] = &KitEventHeader; }
};
const EventTableFill Fill;

} // namespace
