#pragma once
// The fortress falls: before the last fight Zibex stands among the seven
// gems, Graxol sets his new fortress on the creature and it is shot down.
// Then Ossra comes down as a small light to warn Zibex: the creature has
// drunk the gems' power, and it must be sealed again.
#include <cstdint>

#include "events/player_control.h"
#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv00FDOssraSlot = 2, kEv00FDFortressSlot = 0;
constexpr int kEv00FDGems = 7;
// The fortress's hit: sprite slots 10-15; the black gem's flare: slot 16.
constexpr int16_t kEv00FDFirstHitSprite = 10, kEv00FDLastHitSprite = 15, kEv00FDFlareSprite = 16;
// Where Zibex stands among the gems, played or skipped.
constexpr float kEv00FDAtX = 806.63f, kEv00FDAtY = 150.0f, kEv00FDAtZ = -251.4f;
constexpr int32_t kEv00FDHeading = 0xD265;
// The bolt's frames once it starts.
constexpr uint16_t kEv00FDBoltFrames = 200;
// Ossra's light comes down along its own points, in world coordinates.
constexpr int32_t kEv00FDLightPoints = 15;
extern const ActorPath OssraLightPath;

struct Ev00FDWork {
    EventTaskRef gems[kEv00FDGems];
    EventTaskRef zibexFloor;
    EventTaskRef ossraFloor;
    EventTaskRef light;
    EventTaskRef bolt;
    EventTaskRef fade;
};
extern Ev00FDWork Ev00FD;

extern const EventMessageTable<21> Ev00FDLines;
extern const EventHeader Ev00FDHeader;
void Ev00FDMain(int32_t mode);
// Binds the scene's packs.
void BindEv00FD();
