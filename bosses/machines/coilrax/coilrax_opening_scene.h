#pragma once
// A short Coilrax opening the fight's tests play: the machine built far
// below the arena, its mouth opened on the figure that talks, closed, flown
// off and freed, and the player dropped into the arena; the hooks are
// called in the scene's order and at its beats. The story's own scene
// script holds the opening's row in the event table; a test puts this one
// there in its place.
#include <cstdint>

#include "events/scripts/event_ids.h"

struct EventHeader;

// The fight's opening scene number.
constexpr int32_t kCoilraxOpeningEvent = EventNumber(EventId::CoilraxRises);
// Where the scene builds the machine, and where it drops the player.
constexpr float kCoilraxOpeningMachineY = -49840.5f;
constexpr float kCoilraxOpeningDropY = 100.0f;

void CoilraxOpeningSceneMain(int32_t mode);
extern const EventHeader CoilraxOpeningSceneHeader;
