#pragma once
// Zibex in the past: out of a white screen he finds himself in a place he
// knows, and sees that it was no dream.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the scene leaves Zibex, played or skipped.
constexpr float kEv00F6AtX = 15.1f, kEv00F6AtY = -43.46f, kEv00F6AtZ = 1447.05f;
constexpr int32_t kEv00F6Angles[3] = {0xFCA0, 0x8C00, 0xFED0};

struct Ev00F6Work {
    EventTaskRef white;
};
extern Ev00F6Work Ev00F6;

extern const EventMessageTable<2> Ev00F6Lines;
extern const EventHeader Ev00F6Header;
void Ev00F6Main(int32_t mode);
// Binds Zibex's motions of the scene.
void BindEv00F6();
