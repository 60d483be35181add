#pragma once
// From where he stands back, Brakklod sees Ossra plead with her father
// against his war for the seven gems; her father will not listen, and the
// scene goes white.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv0085OssraSlot = 2;
// Where the scene puts Brakklod (he takes no further part), facing 0, and
// Ossra, facing 0xE800; her father stands this far from her.
constexpr float kEv0085BrakklodX = 0.0f, kEv0085BrakklodY = 0.0f, kEv0085BrakklodZ = 973.08f;
constexpr float kEv0085OssraX = 5.14f, kEv0085OssraY = 0.0f, kEv0085OssraZ = 1212.25f;
constexpr int32_t kEv0085OssraHeading = 0xE800, kEv0085FatherHeading = 0x3800;
constexpr float kEv0085FatherDx = -10.0f, kEv0085FatherDy = 7.0f, kEv0085FatherDz = 10.0f;

struct Ev0085Work {
    EventTaskRef father; // Ossra's father
    EventTaskRef fade;   // the closing white
};
extern Ev0085Work Ev0085;

extern const EventMessageTable<8> Ev0085Lines;
extern const EventHeader Ev0085Header;
void Ev0085Main(int32_t mode);
// Binds the scene's packs and her father's motions; after the libraries.
void BindEv0085();
