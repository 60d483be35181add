/*
 * Runs both sides of a courtship as per-frame routines, each stepping through sub-states kept in
 * the creature's behaviour state. The waiting side puts out a marker, which the visiting side
 * finds by collision. The visitor links one way to the marker's parent while it walks up, then
 * both ways on contact, and sends the partner command twice: first to start the dance, then about
 * 300 frames later to end it. The egg needs the mutual link, so the visitor lays it before cheers
 * drops that link.
 */
#include "garden/creature/courtship.h"

#include "core/math/game_math.h"
#include "core/task.h"
#include "garden/core/main_task.h"
#include "garden/core/save_file.h"
#include "garden/core/world_registry.h"
#include "garden/creature/emotions.h"
#include "garden/creature/face.h"
#include "garden/creature/genes.h"
#include "garden/creature/markers.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/motion.h"
#include "garden/creature/movement.h"
#include "garden/creature/pictures.h"
#include "garden/creature/routine_helpers.h"
#include "garden/items/eggs.h"
#include "host/trace.h"
#include "platform/sound/music.h"
#include "player/collision/collision_info.h"

namespace {

constexpr uint8_t kCourtshipClass = 171, kCreatureBodyClass = 129;
constexpr float kCourtshipRadius = 30.0f;
// The marker's life comes to 9000 - 120 = 8880, a little shorter than the wait it advertises.
constexpr int32_t kCourtshipFrames = 9000, kBreedResetAt = 4500, kMarkerLife = kCourtshipFrames - 120;
constexpr uint16_t kCommandPartner = 1, kCommandLeft = 3;
constexpr int32_t kCourtshipJingle = 123;
constexpr float kHopFrame = 20.0f;

bool onGround(Task* c) { return (c->work->flags & kWorkOnGround) != 0; }

// Needs a link that runs both ways, so the visitor's one-way link during the approach does not
// count yet. Null means there is no partner, and the callers then keep waiting, give up or skip
// the egg.
Task* partnerOf(Task* c) {
    GardenWorldEntry* e = AL_GetMutualLinkOfKind(c, kWorldKindCreature);
    return e != nullptr ? e->owner : nullptr;
}

// The little hop backward as the dance ends.
void hopBack(Task* c) {
    const int32_t yaw = c->work->rotation.y;
    if (GardenMoveWork* m = AL_GetMoveWork(c)) {
        // 16384 is a quarter turn, so the second sine is a cosine and the pair is the heading.
        // Subtracting it pushes backward: at yaw 0, x is unchanged and z loses 0.25.
        m->velocity.x -= kvSin(yaw) * 0.25f;
        m->velocity.y += 0.8f;
        m->velocity.z -= kvSin(yaw + 16384) * 0.25f;
    }
}

// The dance's end: the link is dropped and a few cheers follow; finished
// once timer B cheers have played.
int32_t cheers(Task* c, MopiBehaviorState& b, int16_t cheering) {
    // The caller passes the number of its own last sub-state, 6 for the waiting creature and 5 for
    // the visitor. A lower number means the closing motion is still playing, and the link has to
    // last until it ends.
    if (b.subState < cheering) {
        if (!AL_IsMotionEnd(c)) return kBehaviorContinue;
        AL_ClearWorldLink(c);
        AL_SetMotionBlend(c, 495, 15);
        b.timerB = MopiRandomFrames(3, 6);
        b.subState = cheering;
        return kBehaviorContinue;
    }
    // The decrement is skipped until a motion ends, so timer B counts motions, not frames: a value
    // of 3 finishes at the third end.
    if (AL_IsMotionEnd(c) && --b.timerB <= 0) return kBehaviorFinished;
    return kBehaviorContinue;
}

void layEgg(Task* c, Task* partner) {
    MopiGene gene{};
    AL_BreedGene(partner, c, &gene);
    MopiSaveRecord* record = AL_AllocMopiSaveRecord();
    if (record == nullptr) return;   // the garden is full: no egg
    const Vec3& p = c->work->position;
    const int32_t yaw = c->work->rotation.y;
    // Two units ahead of the visitor at its own height; at yaw 0 that is z + 2.
    const Vec3 at{p.x + kvSin(yaw) * 2.0f, p.y, p.z + kvSin(yaw + 16384) * 2.0f};
    if (AL_CreateEgg(&gene, record, 0, &at, kEggLaid) != nullptr) host::trace::event("garden", "egg laid");
}

} // namespace

int32_t AL_BehaviorBreedAlone(Task* c) {
    MopiBehaviorState& b = MopiRoutineState(c);
    MopiWork* w = AL_GetMopiWork(c);
    AL_KeepFlowerRing(c);
    switch (b.subState) {
    case 0:
        AL_SetCollisionEntry1Attr70(c);
        b.timerA = 0;
        AL_StartFlowerRing(c);
        w->marker = AL_CreateChildMarker(c, kCourtshipClass, c->work->position, kCourtshipRadius, kMarkerLife);
        b.subState = 1;
        return kBehaviorContinue;
    case 1:
        AL_SetMotionBlend(c, 62, 15);
        AL_SetEyesKind(c, 4);
        AL_SetExpression(c, 4, 8700);
        b.subState = 2;
        return kBehaviorContinue;
    case 2: {
        // The need is cleared once, halfway through, but the creature sits on. With no partner the
        // wait ends when the count reaches 9001.
        if (++b.timerA == kBreedResetAt) AL_SetEmotion(c, kNeedBreed, 0);
        if (b.timerA > kCourtshipFrames) return kBehaviorFinished;
        Task* partner = AL_TakeWorldCommand(c) == kCommandPartner ? partnerOf(c) : nullptr;
        if (partner == nullptr) return kBehaviorContinue;
        AL_SetMoveTarget(c, partner->work->position);
        AL_SetMotionBlend(c, 48, 15);
        // Once a partner is accepted the marker must go, or further visitors could still find it.
        // The pointer is cleared because the task it named is freed.
        if (w->marker != nullptr) FreeTask(w->marker);
        w->marker = nullptr;
        b.timerB = 0;
        b.subState = 3;
        return kBehaviorContinue;
    }
    case 3:
        if (++b.timerB > 30) AL_TurnToTarget(c, 1024);
        if (!AL_IsMotionEnd(c)) return kBehaviorContinue;
        if (partnerOf(c) == nullptr) return kBehaviorFinished;
        AL_SetMotionBlend(c, 255, 15);
        b.subState = 4;
        return kBehaviorContinue;
    case 4:
        // This is the visitor's second command, which brings both creatures into motion 471
        // together.
        if (AL_TakeWorldCommand(c) == kCommandPartner) {
            AL_SetMotionBlend(c, 471, 15);
            AL_SetEmotion(c, kNeedBreed, 0);
            b.subState = 5;
        }
        AL_SetMotionRate(c, 1.5f);
        return kBehaviorContinue;
    case 5:
        // Timer A still holds the frames waited, at least 1, so it cannot be -1 on entry. Setting
        // it to -1 keeps the hop to one, as the frame test stays true afterwards.
        if (b.timerA != -1 && AL_GetMotionFrame(c) >= kHopFrame) {
            hopBack(c);
            b.timerA = -1;
        }
        return cheers(c, b, 6);
    default: return cheers(c, b, 6);
    }
}

int32_t AL_BehaviorMate(Task* c) {
    MopiBehaviorState& b = MopiRoutineState(c);
    switch (b.subState) {
    case 0: {
        if (AL_GetHitTask(c, 1, kCourtshipClass) == nullptr) return kBehaviorFinished;
        const uint16_t posture = AL_GetMotionPosture(c);
        AL_SetMotionBlend(c, posture == kPostureSeated ? 48 : posture == kPostureLying ? 38 : 241, 15);
        b.subState = 1;
        return kBehaviorContinue;
    }
    case 1: {
        if (!AL_IsMotionEnd(c)) return kBehaviorContinue;
        Task* marker = AL_GetHitTask(c, 1, kCourtshipClass);
        // The marker is looked up again because it may have vanished while the motion played. Its
        // parent is the creature to link to.
        if (marker == nullptr || marker->parent == nullptr) return kBehaviorFinished;
        AL_SetMotionBlend(c, 123, 15);
        AL_SetEyesKind(c, 4);
        AL_SetExpression(c, 4, 400);
        AL_SetMoveTarget(c, marker->work->position);
        AL_LinkWorldEntryOneWay(c, marker->parent);
        b.subState = 2;
        return kBehaviorContinue;
    }
    case 2: {
        if (AL_TakeWorldCommand(c) == kCommandLeft) return kBehaviorFinished;
        AL_TurnToTarget(c, 512);
        if (onGround(c)) AL_SetVelocityByAngle(c, c->work->rotation.y, 0.038f);
        AL_SetMotionRate(c, 1.4f);
        GardenWorldEntry* wanted = AL_GetWorldLink(c);
        Task* met = AL_GetHitTask(c, 1, kCreatureBodyClass);
        // Touching a creature is not enough: it must be the one linked in sub-state 1, so bumping
        // into a bystander just lets the walk go on.
        if (wanted == nullptr || met == nullptr || met != wanted->owner || AL_IsLinkedElsewhere(c, met))
            return kBehaviorContinue;
        // Link first, then send: the waiting side looks for its partner in the same frame it takes
        // the command, and would drop the command if the link were not there.
        AL_LinkWorldEntries(c, met);
        AL_SendWorldCommand(c, kCommandPartner);
        PlayJingle(kCourtshipJingle);
        AL_SetMotionBlend(c, 255, 15);
        b.timerA = 0;
        b.subState = 3;
        return kBehaviorContinue;
    }
    case 3:
        AL_SetMotionRate(c, 1.5f);
        if (partnerOf(c) == nullptr) return kBehaviorFinished;
        if (++b.timerA <= 300) return kBehaviorContinue;
        AL_SendWorldCommand(c, kCommandPartner);
        AL_SetMotionBlend(c, 471, 15);
        AL_SetEmotion(c, kNeedBreed, 0);
        b.timerA = 0;
        b.subState = 4;
        return kBehaviorContinue;
    case 4:
        if (b.timerA != -1 && AL_GetMotionFrame(c) >= kHopFrame) {
            hopBack(c);
            b.timerA = -1;
            // The partner may be gone by now, in which case the hop happens without an egg.
            if (Task* partner = partnerOf(c)) layEgg(c, partner);
        }
        return cheers(c, b, 5);
    default: return cheers(c, b, 5);
    }
}
