#include "garden/creature/touch.h"

#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "garden/core/save_file.h"
#include "garden/core/world_registry.h"
#include "garden/creature/eating.h"
#include "garden/creature/face.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/motion.h"
#include "garden/creature/movement.h"
#include "garden/creature/skill_gauge.h"
#include "garden/items/fruit_hats.h"
#include "platform/sound/sound_effects.h"
#include "player/player_requests.h"

namespace {

constexpr int32_t kFruitClass = 131, kHatClass = 147;
constexpr uint32_t kHatAnimalFlag = 1u << 13;

MopiBehaviorState& state(Task* c) { return AL_GetMopiWork(c)->behaviour; }

void sound(Task* c, int32_t number) {
    const Vec3& p = c->work->position;
    PlaySoundAtPos(number, nullptr, 0, 120, p.x, p.y, p.z);
}

// The object the creature holds, of the world kind.
Task* heldOfKind(Task* c, int32_t kind) {
    GardenWorldEntry* e = AL_GetMutualLinkOfKind(c, kind);
    return e != nullptr ? e->owner : nullptr;
}

// Turned toward what it bumped into, the creature takes it out of the
// player's hands; `took` says what follows. Without a touch it gives up
// after 60 frames.
int32_t approach(Task* c, int32_t classByte, void (*took)(Task*, Task*), void (*gaveUp)(Task*)) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotionBlend(c, 205, 15);
        b.timerA = 60;
        b.subState = 1;
    }
    if (AL_TurnToTarget(c, 1536) >= 182) return kBehaviorContinue;
    Task* object = AL_GetHitTask(c, 1, classByte);
    if (object != nullptr && !AL_IsWorldTakenFlag(object)) {
        ReleasePlayerHeldObject(0);
        AL_GrabItem(c, object);
        took(c, object);
        return kBehaviorContinue;
    }
    if (b.timerA-- > 0) return kBehaviorContinue;
    if (gaveUp != nullptr) gaveUp(c);
    return kBehaviorFinished;
}

void tookFruit(Task* c, Task*) {
    sound(c, 603);
    AL_SetBehavior(c, AL_BehaviorEat);
    AL_OpenSkillGauge(c);
    sound(c, Random01() >= 0.5f ? 1158 : 1181);
}

void noFruit(Task* c) { sound(c, Random01() < 0.5f ? 1186 : 1160); }

void tookHat(Task* c, Task*) {
    const MopiRecord* r = AL_GetMopiRecord(c);
    AL_SetBehavior(c, AL_BehaviorHoldHat);
    const bool wears = (r->animalFlags & kHatAnimalFlag) != 0 && r->wornHat == 0;
    AL_PushBehavior(c, wears ? AL_BehaviorWearHat : AL_BehaviorDropHat);
}

} // namespace

int32_t AL_BehaviorApproachFruit(Task* c) { return approach(c, kFruitClass, tookFruit, noFruit); }
int32_t AL_BehaviorApproachHat(Task* c) { return approach(c, kHatClass, tookHat, nullptr); }

int32_t AL_BehaviorHoldHat(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotionBlend(c, 193, 35);
        AL_SetExpression(c, 3, 120);
        b.timerA = 120 + static_cast<int32_t>(Random01() * 121.0f);
        b.subState = 1;
    }
    if (!AL_SetHoldPoint(c)) return kBehaviorFinished;
    return b.timerA-- < 1 ? kBehaviorFinished : kBehaviorContinue;
}

int32_t AL_BehaviorWearHat(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotionBlend(c, 202, 35);
        AL_SetExpression(c, 1, 120);
        b.subState = 1;
    }
    if (b.subState == 1) {
        Task* hat = heldOfKind(c, kWorldKindHat);
        if (hat == nullptr || !AL_SetHoldPoint(c)) return kBehaviorFinished;
        if (!AL_IsMotionHold(c)) return kBehaviorContinue;
        AL_GetMopiRecord(c)->wornHat = static_cast<uint8_t>(AL_GetItemKind(hat));
        if (SavedItemEntry* saved = AL_GetEntryPointer8(hat)) AL_InitHeldItemRecord(saved);
        AL_ClearEntryPointer8(hat);
        AL_UnlinkWorldEntry(c);
        FreeTask(hat);
        AL_SetMotionBlend(c, 203, 35);
        b.subState = 2;
        return kBehaviorContinue;
    }
    return AL_IsMotionHold(c) ? kBehaviorFinished : kBehaviorContinue;
}

int32_t AL_BehaviorDropHat(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotionBlend(c, 204, 35);
        b.subState = 1;
    }
    if (!AL_SetHoldPoint(c)) return kBehaviorFinished;
    if (!AL_IsMotionEnd(c)) return kBehaviorContinue;
    if (Task* hat = heldOfKind(c, kWorldKindHat)) {
        const int32_t h = c->work->rotation.y;
        AL_SetMoveVelocity(hat, {kvSin(h) * 0.3f, 0.7f, kvSin(h + 16384) * 0.3f});
    }
    AL_UnlinkWorldEntry(c);
    return kBehaviorFinished;
}
