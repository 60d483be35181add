#pragma once
// Zibex takes the Crystal Ring in Vellgrove: he strikes his poses on the
// ring's spot while the camera circles him, names the ring, and a light
// winds down round him as he says what it does for his light-speed dash.
#include <cstdint>

#include "events/scripts/short/upgrade_steps.h"

struct EventHeader;

struct Ev0165Work {
    EventTaskRef light;
};
extern Ev0165Work Ev0165;

extern const UpgradeSceneRow Ev0165Row;
extern const EventMessageTable<2> Ev0165Lines;
extern const EventHeader Ev0165Header;
void Ev0165Main(int32_t mode);
// Binds the scene's poses; after the libraries are bound.
void BindEv0165();
