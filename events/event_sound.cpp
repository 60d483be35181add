#include "events/event_sound.h"

namespace {
void* EventSoundSlots[2];
}

void ClearEventSoundSlots() {
    EventSoundSlots[0] = nullptr;
    EventSoundSlots[1] = nullptr;
}
