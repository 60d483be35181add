#pragma once
// Before the sixth water fight: on the arena high over the sea Zibex meets
// Gub, who wants his frog back from the creature that holds it up high;
// Graxol hovers in his pod, boasts of his six gems and the creature's tail
// he has found and sets it on them. Zibex promises to help and Gub runs off.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the scene leaves Zibex, played or skipped, and his angles there
// (x, heading, z); the heading he has until beat 10 turns him.
constexpr float kEv001CEndX = 104.3f, kEv001CEndY = 744.0f, kEv001CEndZ = -522.0f;
constexpr int32_t kEv001CEndAngles[3] = {0xF829, 0xC2A9, 0};
constexpr int32_t kEv001CFirstHeading = 0xC6A9;
constexpr int32_t kEv001CGubSlot = 2;
// Where Gub runs off to, at the arena's far end.
constexpr float kEv001CGubRunsToX = 91.0f, kEv001CGubRunsToY = 757.0f, kEv001CGubRunsToZ = -290.0f;

struct Ev001CWork {
    EventTaskRef frog;
};
extern Ev001CWork Ev001C;

extern const EventMessageTable<16> Ev001CLines;
extern const EventHeader Ev001CHeader;
void Ev001CMain(int32_t mode);
// Binds the scene's packs.
void BindEv001C();
