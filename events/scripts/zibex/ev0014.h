#pragma once
// Zibex has lost Ryn: he comes running up and stops, realises she is gone,
// guesses the robot went after her and resolves to find her first.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the scene leaves Zibex, played or skipped.
constexpr float kEv0014EndX = 756.76f, kEv0014EndY = 50.0f, kEv0014EndZ = 1769.88f;
constexpr int32_t kEv0014EndRotationY = 0xC345;

extern const EventMessageTable<3> Ev0014Lines;
extern const EventHeader Ev0014Header;
void Ev0014Main(int32_t mode);
