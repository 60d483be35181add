#pragma once
// Q-702 takes the Laser Blaster where it stands: it turns, the camera
// circles it and stays where the circle ends, a light winds down round it,
// and it names the blaster and its wide shot.
#include <cstdint>

#include "events/scripts/short/upgrade_steps.h"

struct EventHeader;

struct Ev016EWork {
    EventTaskRef light;
};
extern Ev016EWork Ev016E;

extern const UpgradeSceneRow Ev016ERow;
extern const EventMessageTable<2> Ev016ELines;
extern const EventHeader Ev016EHeader;
void Ev016EMain(int32_t mode);
void BindEv016E();
