#pragma once
// Torvy takes the Jet Anklet in Vellgrove: he points it out as the camera
// circles him, a light winds down round him, and he says he will fly
// faster now.
#include <cstdint>

#include "events/scripts/short/upgrade_steps.h"

struct EventHeader;

struct Ev0168Work {
    EventTaskRef light;
};
extern Ev0168Work Ev0168;

extern const UpgradeSceneRow Ev0168Row;
extern const EventMessageTable<2> Ev0168Lines;
extern const EventHeader Ev0168Header;
void Ev0168Main(int32_t mode);
void BindEv0168();
