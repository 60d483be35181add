#pragma once
// In the past Zibex comes on Ossra among her people, some of them tilted
// over as if struck: she grieves, resolves to stop what is coming and runs
// off up the way to the altar while he watches; all goes white.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv0022OssraSlot = 2;
constexpr int kEv0022People = 10;
// Where Ossra stands among them, and where she runs off to.
constexpr float kEv0022OssraX = -15.8f, kEv0022OssraY = -4.2f, kEv0022OssraZ = 434.39f;
constexpr float kEv0022GoalX = 0.0f, kEv0022GoalY = 91.0f, kEv0022GoalZ = 46.73f;
// Zibex's watching place, some 240 off (angles as the angle call takes them).
constexpr float kEv0022WatchX = -2.772f, kEv0022WatchY = -48.864f, kEv0022WatchZ = 674.891f;
constexpr int32_t kEv0022WatchAngles[3] = {1280, 39552, 65424};

struct Ev0022Work {
    EventTaskRef people[kEv0022People];
    EventTaskRef white;
};
extern Ev0022Work Ev0022;

extern const EventMessageTable<4> Ev0022Lines;
extern const EventHeader Ev0022Header;
void Ev0022Main(int32_t mode);
// Binds the scene's packs and its people's and Ossra's actions; after the
// libraries.
void BindEv0022();
