#pragma once
// Zibex finds Ossra in the past, still dazed by the water: she comes to,
// looks up toward the altar of the gems, cries out and runs off, and he
// calls after her.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv00FBOssraSlot = 2;
// Where the scene leaves Zibex, played or skipped.
constexpr float kEv00FBEndX = -18.74f, kEv00FBEndY = -4.9f, kEv00FBEndZ = 437.0f;
constexpr int32_t kEv00FBEndAngles[3] = {0x04F0, 0x83C8, 0};

extern const EventMessageTable<6> Ev00FBLines;
extern const EventHeader Ev00FBHeader;
void Ev00FBMain(int32_t mode);
// Binds the scene's pack.
void BindEv00FB();
