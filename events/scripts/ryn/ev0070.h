#pragma once
// Out of the villain's base in Orlumbra: the bird flutters down to Ryn; she
// is glad they got away but found no sign of its family; it makes her see
// it escaped from Skarnhold, where its family may still be held, and she
// proposes they go and look.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// Where the scene leaves Ryn, played or skipped: the end of her walk.
constexpr Vec3 kEv0070End = {6.83f, 0.21f, -165.26f};
constexpr int32_t kEv0070EndHeading = 0x0035;

struct Ev0070Work {
    EventTaskRef bird; // a joined actor
};
extern Ev0070Work Ev0070;

extern const EventMessageTable<5> Ev0070Lines;
extern const EventHeader Ev0070Header;
void Ev0070Main(int32_t mode);
// Binds the scene's pack; after the libraries.
void BindEv0070();
