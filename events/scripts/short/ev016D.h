#pragma once
// Ryn takes the Warrior Feather: she names it and the spinning hammer
// attack it gives as the camera circles her and a light winds down round
// her, and tells how to swing it round.
#include <cstdint>

#include "events/scripts/short/upgrade_steps.h"

struct EventHeader;

struct Ev016DWork {
    EventTaskRef light;
};
extern Ev016DWork Ev016D;

extern const UpgradeSceneRow Ev016DRow;
extern const EventMessageTable<3> Ev016DLines;
extern const EventHeader Ev016DHeader;
void Ev016DMain(int32_t mode);
void BindEv016D();
