#pragma once
// Brakklod arrives in Vellgrove after the gem broke: alone on the square he
// resolves to find its pieces, looks the row before him over and sets off.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the scene places Brakklod and the clean-up leaves him, facing 0.
constexpr float kEv0082AtX = 63.29f, kEv0082AtY = 0.05f, kEv0082AtZ = 1495.52f;

// The points he looks along in his search, left to right.
constexpr int kEv0082SearchPoints = 7;
extern const Vec3 Ev0082SearchRow[kEv0082SearchPoints];
// The search's 30 looks: the point (0-6), its height and the frames after it.
struct Ev0082Look {
    int8_t point;
    float y;
    int8_t frames;
};
constexpr int kEv0082Looks = 30;
extern const Ev0082Look Ev0082Looks[kEv0082Looks];

extern const EventMessageTable<5> Ev0082Lines;
extern const EventHeader Ev0082Header;
void Ev0082Main(int32_t mode);
// Binds the scene's actions; after the libraries are bound.
void BindEv0082();
