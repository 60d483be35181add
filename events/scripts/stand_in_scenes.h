#pragma once
// The scenes compiled into the program, standing in for the story's scene
// scripts the way the stand-in models stand in for missing models: they
// play with the event actors and effects and the packs the program binds.
// At start-up each goes into the event table at the numbers of the story
// steps that call it (InstallStandInScenes); the tests also put them at
// numbers of their own.
//
// The walk scene: the camera glides to a new view and watches an actor walk
// a path while a voiced line shows in the message window.
#include <cstdint>

#include "events/scripts/event_ids.h"
#include "platform/kv/math.h"

struct EventHeader;
struct Task;

constexpr int32_t kKitEventNumber = EventNumber(EventId::KitWalk);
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
constexpr int32_t kKitActorsEventNumber = EventNumber(EventId::KitActors);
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
// Binds the scene's texture packs and fills the event table
// (events/scripts/event_table.h); after the start-up has bound the models.
void InstallKitActorsEvent();

// The kit's effects scene, which a story step starts in a running field: it
// carries a model on a mover, keeps a glowing point on the player, runs the
// screen effects, circles and scatters a gem ring and shows the bolt, the
// splash and its waves, the beam under the spotlight, the clouds, the
// missile with its smoke, sparks and falling wreckage round the player, then
// a person of the past, a grabbing hand, glints, spinning bursts and a tinted
// bar beside him, the gathering's glow on him, and the city's scenery, the
// factory and the big frog where they stand; then frees them all.
constexpr int32_t kKitEffectsEventNumber = EventNumber(EventId::KitEffects);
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

void KitEffectsEventMain(int32_t mode);
// Binds the scene's texture lists and fills the event table; after the
// start-up has bound the stand-ins.
void InstallKitEffectsEvent();

// Binds the scenes' packs and fills the event table; a start-up stand-in
// binder.
void InstallStandInScenes();
// Registers InstallStandInScenes with the start-up binding.
void RegisterStandInSceneBinding();
