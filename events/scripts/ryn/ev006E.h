#pragma once
// In Orlumbra Ryn and the bird come upon a bridge she does not remember;
// it looks suspicious, and after a silence she asks the bird whether they
// should go on.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// Where the scene leaves Ryn, played or skipped: the end of her first walk.
constexpr Vec3 kEv006EEnd = {72.8f, -0.41f, -1636.2f};
constexpr int32_t kEv006EEndHeading = 0x85BE;

struct Ev006EWork {
    EventTaskRef bird; // a joined actor
};
extern Ev006EWork Ev006E;

extern const EventMessageTable<4> Ev006ELines;
extern const EventHeader Ev006EHeader;
void Ev006EMain(int32_t mode);
// Binds the scene's pack; after the libraries.
void BindEv006E();
