#pragma once
// Ossra's saying: in the past Torvy meets Ossra, who recites a saying about
// the seven emeralds and gives her name; the scene ends in a white flash
// that takes him back to Orlumbra.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int32_t kEv0045OssraSlot = 2;
// Where Torvy walks up from, and where she stands.
constexpr Vec3 kEv0045TorvyAt = {-51.4f, 0.0f, 528.2f};
constexpr Vec3 kEv0045OssraAt = {17.7f, 0.0f, 480.9f};

// The saying's voice (lines 0 and 6-8) centres each line by itself; the
// others centre their block.
constexpr char kEv0045RecitedLine = '\t';

extern const EventMessageTable<15> Ev0045Lines;
extern const EventHeader Ev0045Header;
void Ev0045Main(int32_t mode);
// Binds the scene's pack.
void BindEv0045();
