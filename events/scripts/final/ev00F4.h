#pragma once
// Zibex idles by the sea in Orlumbra, yawning and musing aloud, when Torvy
// comes down to him: Serapholm is falling again, and they must hurry.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv00F4TorvySlot = 2;
// Where Zibex lounges, on a floor of the scene's own at his height.
constexpr float kEv00F4AtX = -53.8f, kEv00F4AtY = 36.4f, kEv00F4AtZ = 545.83f;

struct Ev00F4Work {
    EventTaskRef floor; // the collision under Zibex
};
extern Ev00F4Work Ev00F4;

extern const EventMessageTable<10> Ev00F4Lines;
extern const EventHeader Ev00F4Header;
void Ev00F4Main(int32_t mode);
// Binds the scene's pack and Zibex's and Torvy's motions of the scene.
void BindEv00F4();
