#pragma once
// Zibex takes the Light Speed Shoes in Vellgrove: he names them as the
// camera circles him and a first light winds down round him; he tells how
// to charge and dash, a second light follows as the camera circles closer,
// and the camera draws back for his last line.
#include <cstdint>

#include "events/scripts/short/upgrade_steps.h"

struct EventHeader;

struct Ev0166Work {
    EventTaskRef firstLight;
    EventTaskRef secondLight;
};
extern Ev0166Work Ev0166;

// The shot the scene ends on, played or skipped.
constexpr Vec3 kEv0166LastAt = {495.2f, -90.9f, 812.5f};
constexpr int32_t kEv0166LastAngleX = 2769, kEv0166LastAngleY = 62232;

extern const UpgradeSceneRow Ev0166Row;
extern const EventMessageTable<6> Ev0166Lines;
extern const EventHeader Ev0166Header;
void Ev0166Main(int32_t mode);
void BindEv0166();
