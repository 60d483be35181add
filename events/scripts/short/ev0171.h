#pragma once
// Gub takes the Life Belt: he names it, a belt that keeps him afloat, as
// the camera circles him and a light winds down round him, and says a jump
// while afloat dives.
#include <cstdint>

#include "events/scripts/short/upgrade_steps.h"

struct EventHeader;

struct Ev0171Work {
    EventTaskRef light;
};
extern Ev0171Work Ev0171;

extern const UpgradeSceneRow Ev0171Row;
extern const EventMessageTable<2> Ev0171Lines;
extern const EventHeader Ev0171Header;
void Ev0171Main(int32_t mode);
void BindEv0171();
