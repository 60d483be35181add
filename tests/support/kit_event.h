#pragma once
// The data kit's own scene, started from the kit's test stage: the camera
// glides to a new view and watches an actor walk a path while a voiced line
// shows in the message window. Not part of the game: the tests and the kit's
// stage runner put its header into the event table at kKitEventNumber.
#include <cstdint>

#include "platform/kv/math.h"

struct EventHeader;
struct Task;

constexpr int32_t kKitEventNumber = 0x1FF;
constexpr int32_t kKitEventVoice = 12;
extern const char* const KitEventText;
extern const EventHeader KitEventHeader;

// What the scene keeps between its calls (its clean-up frees the actor).
struct KitEventWork {
    Task* actor;
};
extern KitEventWork KitEvent;

void KitEventMain(int32_t mode);

// The kit's actors scene, which a story step starts in a running field: it
// makes every event model and actor around the player, moves each of them,
// turns the player's head toward the hover pod and frees them all again.
constexpr int32_t kKitActorsEventNumber = 0x1FE;
extern const EventHeader KitActorsEventHeader;

// The robots and figures the scene holds (the models keep their own slots).
struct KitActorsEventWork {
    Task* robots[4];
    Task* pursuer;
    Task* head;
    Vec3 podAt; // where the player's head looks
};
extern KitActorsEventWork KitActorsEvent;

void KitActorsEventMain(int32_t mode);
// Puts the scene and its texture packs into the event table (after the
// start-up has bound the models).
void InstallKitActorsEvent();

// The kit's effects scene, which a story step starts in a running field: it
// carries a model on a mover, keeps a glowing point on the player, runs the
// screen effects, circles and scatters a gem ring and shows the bolt, the
// splash and its waves, the beam under the spotlight, the clouds, the
// missile with its smoke, sparks and falling wreckage round the player, then
// a person of the past, a grabbing hand, glints, spinning bursts and a tinted
// bar beside him, the gathering's glow on him, and the city's scenery, the
// factory and the big frog where they stand; then frees them all.
constexpr int32_t kKitEffectsEventNumber = 0x1FD;
extern const EventHeader KitEffectsEventHeader;

// What the scene holds that no slot or global keeps.
struct KitEffectsEventWork {
    Task* point;
    Task* bolt;
    Task* beam;
    Task* spotlight;
    Task* missile;
    Task* spawner;
    Task* fade;
    Task* person;
    Task* hand;
    Task* bar;
};
extern KitEffectsEventWork KitEffectsEvent;

void KitEffectsEventMain(int32_t mode);
// Puts the scene and its texture lists into the event table (after the
// start-up has bound the stand-ins).
void InstallKitEffectsEvent();
