#pragma once
// Zibex takes the Ancient Light: sparkles gather round him as he names it
// while the camera circles him, a light winds down round him, he says to
// try the dash toward an enemy, and the sparkles give way to one that
// swells and fades as the light-speed attack becomes his.
#include <cstdint>

#include "events/scripts/short/upgrade_steps.h"

struct EventHeader;

struct Ev0167Work {
    EventTaskRef light;
};
extern Ev0167Work Ev0167;

// The sparkles' sprite slots: ten round him, the burst in slot 4.
constexpr int16_t kEv0167BurstSlot = 4;
constexpr int16_t kEv0167LastSlot = 10;

extern const UpgradeSceneRow Ev0167Row;
extern const EventMessageTable<3> Ev0167Lines;
extern const EventHeader Ev0167Header;
void Ev0167Main(int32_t mode);
void BindEv0167();
