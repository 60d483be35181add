// The event table: each scene compiled into the program puts its header at
// its number before the game starts.
#include "events/event_runtime.h"

const EventHeader* EventTable[kEventCount];
