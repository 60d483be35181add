#pragma once
// In the past Q-702 comes upon sixteen little figures singing in a half
// ring by the water; Ossra stops it, sees it is not what she feared, and
// tells it of the gentle guardian of the little ones, of her father who
// means to take their holy place, and of her hope. The screen goes white.
#include <array>
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int32_t kEv00BAOssraSlot = 2;
constexpr int kEv00BAFigures = 16;
// Where the robot's walk up to the figures ends, facing -z: where the scene
// leaves it, played or skipped.
constexpr Vec3 kEv00BAWalkEnd = {0.0f, 0.0f, 396.32f};
constexpr int32_t kEv00BAHeading = 0x8000;

// The hum of the little ones all through the scene: one-shots of the two
// songs, played one or two at a time between the scene's waits.
struct Ev00BAHum {
    int16_t sound, volume, pan;
};
constexpr int kEv00BAHums = 140;
extern const std::array<Ev00BAHum, kEv00BAHums> Ev00BAHumTable;

struct Ev00BAWork {
    EventTaskRef figures[kEv00BAFigures];
    EventTaskRef fade;
};
extern Ev00BAWork Ev00BA;

extern const EventMessageTable<10> Ev00BALines;
extern const EventHeader Ev00BAHeader;
void Ev00BAMain(int32_t mode);
// Binds the scene's pack list.
void BindEv00BA();
