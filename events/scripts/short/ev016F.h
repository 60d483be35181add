#pragma once
// Q-702 takes the Jet Booster: the camera circles it as a light winds down
// round it, and it names the booster and how to hover with it.
#include <cstdint>

#include "events/scripts/short/upgrade_steps.h"

struct EventHeader;

struct Ev016FWork {
    EventTaskRef light;
};
extern Ev016FWork Ev016F;

extern const UpgradeSceneRow Ev016FRow;
extern const EventMessageTable<2> Ev016FLines;
extern const EventHeader Ev016FHeader;
void Ev016FMain(int32_t mode);
void BindEv016F();
