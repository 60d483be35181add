#pragma once
// The Coilrax opening as the program plays it until the story's own scene
// script joins the build: the machine built far below the arena, its mouth
// opened on the figure that talks, closed, flown off and freed, and the
// player dropped into the arena; the hooks are called in the scene's order
// and at its beats. Nothing puts it into the event table yet (the fight
// treats the scene as seen); a scene issue or a test does.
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
