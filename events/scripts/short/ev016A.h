#pragma once
// Brakklod takes the Fighting Gloves: he names them as the camera circles
// him, a light winds down round him, and in three more lines he tells how
// to charge the punch they give.
#include <cstdint>

#include "events/scripts/short/upgrade_steps.h"

struct EventHeader;

struct Ev016AWork {
    EventTaskRef light;
};
extern Ev016AWork Ev016A;

extern const UpgradeSceneRow Ev016ARow;
extern const EventMessageTable<4> Ev016ALines;
extern const EventHeader Ev016AHeader;
void Ev016AMain(int32_t mode);
void BindEv016A();
