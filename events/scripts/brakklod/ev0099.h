#pragma once
// On the arena of the water creature's sixth form Brakklod finds Zibex and
// Graxol, beaten again, in his pod; Graxol swears to return and flies off,
// Zibex runs after him, and as Brakklod means to go home the creature rises
// in front of him. The fight follows.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int32_t kEv0099ZibexSlot = 2;
// The fight's start spot, facing 0, where he is left played or skipped.
constexpr Vec3 kEv0099FightStart = {0.0f, 744.00f, -568.00f};
// Where the creature waits under the water during the scene.
constexpr Vec3 kEv0099CreatureBelow = {16.00f, 560.00f, -30.00f};

struct Ev0099Work {}; // the pod and the creature's pose keep slots of their own
extern Ev0099Work Ev0099;

extern const EventMessageTable<11> Ev0099Lines;
extern const EventHeader Ev0099Header;
void Ev0099Main(int32_t mode);
// Binds the scene's packs; after the libraries.
void BindEv0099();
