#pragma once
// Gub finds Ossra by the water in the past; waves ripple on it; she walks
// with him up to the gems and speaks of the seven and the one that rules
// them, and the scene ends in a white light.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv00DCOssraSlot = 2;
// Ossra's mouth for the words of the one gem, by the voices playing.
constexpr const char* kEv00DCOssraFaceJapanese = "CLLCE";
constexpr const char* kEv00DCOssraFaceEnglish = "CCE";

struct Ev00DCWork {}; // the scene holds no task; Ossra and the flash are freed by their own calls
extern Ev00DCWork Ev00DC;

extern const EventMessageTable<11> Ev00DCLines;
extern const EventHeader Ev00DCHeader;
void Ev00DCMain(int32_t mode);
void BindEv00DC();
