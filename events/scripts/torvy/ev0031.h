#pragma once
// Zibex finds Torvy on the beach after Tidemarl: Torvy lies by the parts of
// his plane under dark puffs, Zibex comes up beside him and Torvy stirs and
// gets up. No one speaks.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv0031ZibexSlot = 2;

struct Ev0031Work {
    EventTaskRef scatter;
    EventTaskRef puffs;
    EventTaskRef fade;
};
extern Ev0031Work Ev0031;

extern const EventHeader Ev0031Header;
void Ev0031Main(int32_t mode);
// Binds the scene's packs; after the libraries are bound.
void BindEv0031();
