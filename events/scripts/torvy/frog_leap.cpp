// The frog's leap over Gub.
#include "events/scripts/torvy/frog_leap.h"

#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/effects/movers.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/kv/math.h"

namespace {

// Carries a frog through three moves that share their end points, so one leg starts exactly where
// the last was aimed. The function blocks in EV_Wait between them and takes firstHop + 78 frames
// in all, 108 for a firstHop of 30.
constexpr int32_t kLeapSound = 1336, kHopSound = 1337;
constexpr Vec3 kOutOfTheArms = {28.6f, 72.0f, 172.3f}, kUp = {27.9f, 74.0f, 177.3f}, kOver = {24.9f, 84.7f, 196.3f};
constexpr float kBeyondX = 12.5f, kBeyondZ = 243.9f;

void Mover(Task* task, Vec3 from, Vec3 to, int32_t frames) {
    EV_SetMoveObj(task, from.x, from.y, from.z, to.x, to.y, to.z, frames);
}

} // namespace

void FrogLeapsOverGub(Task* frog, TexList* list, Task* gub, const FrogLeapOverGub& leap) {
    PlayEventSoundOneShot(kLeapSound, 0, 0, 0);
    EV_ClearMotionQueue(frog);
    Mover(frog, kOutOfTheArms, kUp, 30);
    EV_QueueAction(frog, RecordOf(GubFrogSceneRecords.tailedFrog, 'B'), list, 1.0f, kControlMotionLoop, 0);
    EV_Wait(leap.firstHop);
    Mover(frog, kUp, kOver, 24);
    EV_Wait(26);
    PlayEventSoundOneShot(kHopSound, 0, 0, 0);
    const Vec3 gubAt = {kFrogLeapGubX, kFrogLeapGubY, kFrogLeapGubZ};
    // Gub rises from y 72 to 74 in a single frame.
    Mover(gub, gubAt, {gubAt.x, gubAt.y + 2.0f, gubAt.z}, 1);
    EV_Wait(2);
    Mover(frog, kOver, {kBeyondX, leap.landingY, kBeyondZ}, 48);
    // One frame longer than the 48-frame move, so the frog has come down before its ground flags
    // are cleared.
    EV_Wait(49);
    EV_SetGroundFlags(frog, 0);
    EV_Wait(1);
}
