#pragma once
// Ryn takes the Long Hammer: her hammer swells as the camera circles her
// and a light winds down round her; she names it and tells of its longer
// reach, and the hammer shrinks back as the shot settles.
#include <cstdint>

#include "events/scripts/short/upgrade_steps.h"

struct EventHeader;

struct Ev016CWork {
    EventTaskRef light;
};
extern Ev016CWork Ev016C;

// The hammer's scale while she shows it off, and the slot that holds it.
constexpr int32_t kEv016CHammerSlot = 0;
constexpr float kEv016CHammerScale = 1.26f;

extern const UpgradeSceneRow Ev016CRow;
extern const EventMessageTable<2> Ev016CLines;
extern const EventHeader Ev016CHeader;
void Ev016CMain(int32_t mode);
void BindEv016C();
