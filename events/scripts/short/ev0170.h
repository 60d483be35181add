#pragma once
// Gub takes the Power Rod: he names it as the camera circles him and a
// light winds down round him, and says his line will reach farther.
#include <cstdint>

#include "events/scripts/short/upgrade_steps.h"

struct EventHeader;

struct Ev0170Work {
    EventTaskRef light;
};
extern Ev0170Work Ev0170;

extern const UpgradeSceneRow Ev0170Row;
extern const EventMessageTable<2> Ev0170Lines;
extern const EventHeader Ev0170Header;
void Ev0170Main(int32_t mode);
void BindEv0170();
