#pragma once
// Brakklod takes the Shovel Claw: he names it, a claw that digs through
// earth and rock, as the camera circles him and a light winds down round
// him, and says to press jump and action together. Its sounds' bank loads
// whenever its main is called.
#include <cstdint>

#include "events/scripts/short/upgrade_steps.h"

struct EventHeader;

struct Ev016BWork {
    EventTaskRef light;
};
extern Ev016BWork Ev016B;

constexpr int32_t kEv016BSoundBank = 78;

extern const UpgradeSceneRow Ev016BRow;
extern const EventMessageTable<2> Ev016BLines;
extern const EventHeader Ev016BHeader;
void Ev016BMain(int32_t mode);
void BindEv016B();
