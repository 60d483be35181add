#pragma once
// Torvy takes the Rhythm Badge: he names it as the camera circles him, a
// light winds down round him, and he tells of the tail attacks it gives.
#include <cstdint>

#include "events/scripts/short/upgrade_steps.h"

struct EventHeader;

struct Ev0169Work {
    EventTaskRef light;
};
extern Ev0169Work Ev0169;

extern const UpgradeSceneRow Ev0169Row;
extern const EventMessageTable<2> Ev0169Lines;
extern const EventHeader Ev0169Header;
void Ev0169Main(int32_t mode);
void BindEv0169();
