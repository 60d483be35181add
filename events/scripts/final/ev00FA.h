#pragma once
// The wrecked aeroplane: Zibex and Torvy reach it lying in the water,
// something splashes up beside it, and the last gem is gone from it. Torvy
// asks what now while the camera rises away into black.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "events/scripts/model_link.h"

struct EventHeader;

constexpr int32_t kEv00FATorvySlot = 2;
constexpr int32_t kEv00FAWreckSlot = 0;
// Where the scene leaves Zibex, played or skipped.
constexpr float kEv00FAEndX = 1177.59f, kEv00FAEndY = 97.737f, kEv00FAEndZ = -968.79f;
constexpr int32_t kEv00FAEndAngles[3] = {0x02A7, 0x1AFA, 0xFD1A};

struct Ev00FAWork {
    EventTaskRef fade;
    // The wreck's link to the hold the gem was in, cut once it is found
    // gone and put back by the clean-up.
    ModelLinkPatch planeLink;
    bool planeCut;
};
extern Ev00FAWork Ev00FA;

extern const EventMessageTable<5> Ev00FALines;
extern const EventHeader Ev00FAHeader;
void Ev00FAMain(int32_t mode);
// Binds the scene's packs.
void BindEv00FA();
