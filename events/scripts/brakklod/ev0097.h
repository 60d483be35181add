#pragma once
// In the ruined past Brakklod comes up to Ossra and asks what happened; she
// could not stop them, her father came. He is shocked; the camera sweeps up
// over the place, he sees the gem, she walks off, he calls after her, and
// white light fills the screen.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int32_t kEv0097OssraSlot = 2;
constexpr Vec3 kEv0097OssraAt = {-15.80f, -4.20f, 434.39f};

struct Ev0097Work {
    EventTaskRef fade; // the closing white
};
extern Ev0097Work Ev0097;

extern const EventMessageTable<7> Ev0097Lines;
extern const EventHeader Ev0097Header;
void Ev0097Main(int32_t mode);
// Binds the scene's packs; after the libraries.
void BindEv0097();
