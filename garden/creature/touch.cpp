/*
 * Frame-by-frame behaviours that let a creature take a fruit, hat or small animal it bumps into
 * and then eat, wear, throw or absorb it. An approach behaviour turns to the object, grabs it and
 * sets the behaviour that uses it; from there progress is kept in subState, with 0 marking the
 * entry work. The grabbed object isn't stored in that state: the hat and animal steps look it up
 * again through the creature's world link, so the link has to last until the object has been
 * consumed or thrown. Absorbing an animal also starts a child task for the sparkles and rewrites
 * parts of the creature's record.
 */
#include "garden/creature/touch.h"

#include <cmath>
#include <string>

#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "garden/core/save_file.h"
#include "garden/core/world_registry.h"
#include "garden/creature/body.h"
#include "garden/creature/eating.h"
#include "garden/creature/emotions.h"
#include "garden/creature/face.h"
#include "garden/creature/knowledge.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/motion.h"
#include "garden/creature/movement.h"
#include "garden/creature/skill_gauge.h"
#include "garden/items/animals.h"
#include "garden/items/fruit_hats.h"
#include "core/heap.h"
#include "objects/effects/effect_tasks.h"
#include "platform/sound/sound_effects.h"
#include "host/trace.h"
#include "player/player_requests.h"
#include "garden/creature/routine_helpers.h"

namespace {

constexpr int32_t kFruitClass = 131, kHatClass = 147, kAnimalClass = 135;
constexpr uint32_t kHatAnimalFlag = 1u << 13;
constexpr int32_t kHatActionFlag = 16;  // learnt to wear hats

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
    // Angles run 65536 to a turn, so 182 is about one degree. The timer below doesn't count while
    // the creature is still turning.
    if (AL_TurnToTarget(c, 1536) >= 182) return kBehaviorContinue;
    Task* object = AL_GetHitTask(c, 1, classByte);
    // An object already marked as taken counts as no touch, so the creature keeps waiting instead
    // of grabbing it.
    if (object != nullptr && !AL_IsWorldTakenFlag(object)) {
        ReleasePlayerHeldObject(0);
        AL_GrabItem(c, object);
        took(c, object);
        // The callback has already set the next behaviour, so the result is continue, not
        // finished.
        return kBehaviorContinue;
    }
    // Starting from 60, sixty checks without a usable object pass and the next one gives up.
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
    // Wearing needs the animal flag or the learnt action, and a bare head. A creature that knows
    // hats but already wears one drops the new one.
    const bool wears = ((r->animalFlags & kHatAnimalFlag) != 0 || AL_TestActionFlag(c, kHatActionFlag) != 0) &&
                       r->wornHat == 0;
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
        // Holds for roughly 120 to 240 frames; a roll of 0.5 gives 120 + 60 = 180.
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
        // The hat is looked up anew on each frame of this phase, so losing it before the motion
        // reaches its hold ends the behaviour with the record unchanged.
        Task* hat = heldOfKind(c, kWorldKindHat);
        if (hat == nullptr || !AL_SetHoldPoint(c)) return kBehaviorFinished;
        if (!AL_IsMotionHold(c)) return kBehaviorContinue;
        AL_GetMopiRecord(c)->wornHat = static_cast<uint8_t>(AL_GetItemKind(hat));
        // The saved entry is reset while the hat still points to it; clearing the pointer first
        // would leave no way to reach it.
        if (SavedItemEntry* saved = AL_GetEntryPointer8(hat)) AL_InitHeldItemRecord(saved);
        AL_ClearEntryPointer8(hat);
        // The link goes before the task, so the creature isn't left linked to a freed hat.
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
        // The quarter turn of 16384 makes the second sine a cosine, so the hat flies the way the
        // creature faces: heading 0 gives (0, 0.7, 0.3).
        AL_SetMoveVelocity(hat, {kvSin(h) * 0.3f, 0.7f, kvSin(h + 16384) * 0.3f});
    }
    // Must follow the lookup above, which finds the hat through this link.
    AL_UnlinkWorldEntry(c);
    return kBehaviorFinished;
}

// ---- small animals ----

namespace {

constexpr int32_t kLegPart = 4;

struct SparkleWork {
    // Has to stay the first member, because the task's work pointer is cast back to the whole
    // struct.
    TaskWork head;
    int32_t angle;
    float height;
    int32_t frames;
};

void sparkleExec(Task* t) {
    auto* w = reinterpret_cast<SparkleWork*>(t->work);
    // Stops after 80 frames of sparkles, or sooner if the creature's task or its work is gone,
    // since the position below is read from it.
    if (w == nullptr || t->parent == nullptr || t->parent->work == nullptr || ++w->frames > 80) {
        FreeTask(t);
        return;
    }
    const Vec3& p = t->parent->work->position;
    const Vec3 at{p.x + kvSin(w->angle) * 2.3f, p.y + w->height, p.z + kvSin(w->angle + 16384) * 2.3f};
    SpawnSparkle(&at, 0.2f, 0.4f);
    SpawnSparkle(&at, 0.4f, 0.4f);
    // A twelfth of a turn per frame; 80 frames make about 6.7 turns while the spiral climbs 4.8.
    w->angle += 5461;
    w->height += 0.06f;
}

void tookAnimal(Task* c, Task*) { AL_SetBehavior(c, AL_BehaviorAbsorbAnimal); }

// The body's shift by the animal's kind: swimmers and fliers move the
// swim-fly axis, runners and the strong the run-power axis; the last three
// kinds any of the four ways.
void shiftBody(Task* c, int32_t kind) {
    const float s = AL_GetMopiRecord(c)->type == 2 ? 0.1f : 0.05f;
    // Kind 7 gives way 2, lowering the run-power axis by 0.05, or by 0.1 for type 2. Kinds 12-14
    // give 4, which is rolled again with even chances.
    int32_t way = kind / 3;
    if (way == 4) {
        const float r = Random01();
        way = r < 0.25f ? 3 : r < 0.5f ? 2 : r < 0.75f ? 1 : 0;
    }
    switch (way) {
    case 0: AL_AddSwimFlyAxis(c, -s); break;
    case 1: AL_AddSwimFlyAxis(c, s); break;
    case 2: AL_AddRunPowerAxis(c, -s); break;
    default: AL_AddRunPowerAxis(c, s); break;
    }
}

void flingAway(Task* c, Task* animal) {
    if (GardenAnimalWork* a = AL_GetAnimalWork(animal)) a->usedUp = 1;
    const Vec3& from = c->work->position;
    const Vec3& to = animal->work->position;
    float dx = to.x - from.x, dz = to.z - from.z;
    const float len = std::hypot(dx, dz);
    // If both stand at the same x and z there is no direction to scale; dx and dz stay zero and
    // the animal goes straight up.
    if (len > 0.0f) {
        dx /= len;
        dz /= len;
    }
    AL_SetMoveVelocity(animal, {dx * 0.4f, 0.85f, dz * 0.4f});
}

} // namespace

void AL_AbsorbAnimalKind(Task* c, int32_t k) {
    MopiRecord* r = AL_GetMopiRecord(c);
    // A kind out of range skips the flag, the parts and the shift, but the ball roll, the
    // affection and the stat gains below still run.
    if (k >= 0 && k < kAnimalKinds) {
        AL_SetAnimalFlag(c, k);
        const bool child = r->type == 2;
        for (int32_t part = 0; part < kMopiBodyParts; ++part) {
            // Where this animal has a model for the part, the creature takes it half the time;
            // where it has none, the creature's own part is cleared one time in five.
            if (AL_AnimalPartModelExists(k, part, child)) {
                if (MopiChance(0.5f)) AL_SetAnimalPart(c, part, k);
            } else if (MopiChance(0.2f)) {
                AL_ClearAnimalPart(c, part);
                if (part == kLegPart) r->oldParts[kLegPart] = kNoPart;
            }
        }
    }
    if (MopiChance(0.2f)) r->ballKind = 0;
    AL_ChangeAffection(c, 1, 0);
    if (k >= 0 && k < kAnimalKinds) shiftBody(c, k);
    AL_ApplyParamGains(c, kGainAnimals, k, 0);
}

Task* AL_AbsorbSparkle(Task* c) {
    Task* t = CreateChildTask(0, sparkleExec, c);
    if (t == nullptr) return nullptr;
    // Zeroed memory starts angle, height and frame count at 0. If the allocation fails, the new
    // task is freed and the caller gets null.
    auto* w = static_cast<SparkleWork*>(AllocMemoryZero(1, sizeof(SparkleWork)));
    if (w == nullptr) {
        FreeTask(t);
        return nullptr;
    }
    t->work = &w->head;
    return t;
}

int32_t AL_BehaviorApproachAnimal(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotionBlend(c, 205, 15);
        b.subState = 1;
    }
    // About ten degrees is close enough here, and there is no waiting time: the first frame facing
    // the target without a free animal in touch ends the behaviour.
    if (AL_TurnToTarget(c, 1536) > 1819) return kBehaviorContinue;
    Task* animal = AL_GetHitTask(c, 1, kAnimalClass);
    if (animal == nullptr || AL_IsWorldTakenFlag(animal)) return kBehaviorFinished;
    ReleasePlayerHeldObject(0);
    AL_GrabItem(c, animal);
    tookAnimal(c, animal);
    return kBehaviorContinue;
}

int32_t AL_BehaviorAbsorbAnimal(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotion(c, 206);
        b.timerB = 90 + static_cast<int32_t>(Random01() * 200.0f);
        sound(c, 604);
        AL_AbsorbSparkle(c);
        AL_OpenSkillGauge(c);
        b.subState = 1;
        return kBehaviorContinue;
    }
    if (b.subState == 1) {
        // The hold point is renewed every frame until motion 206 ends; if that fails, the
        // behaviour stops before anything is absorbed.
        if (!AL_SetHoldPoint(c)) return kBehaviorFinished;
        if (!AL_IsMotionEnd(c)) return kBehaviorContinue;
        AL_SetMotion(c, 207);
        sound(c, 605);
        if (Task* animal = heldOfKind(c, kWorldKindAnimal)) {
            // Without animal work the kind becomes kAnimalKinds, just past the valid range, so
            // AL_AbsorbAnimalKind skips its kind-specific changes.
            const int32_t kind = AL_GetAnimalWork(animal) != nullptr ? AL_GetAnimalWork(animal)->kind : kAnimalKinds;
            flingAway(c, animal);
            AL_AbsorbAnimalKind(c, kind);
            const int32_t slot = c->worldEntry != nullptr ? c->worldEntry->slot : -1;
            host::trace::event("garden", "absorb " + std::to_string(slot) + " " + std::to_string(kind));
        }
        AL_KeepSkillGauge(c);
        // Unlinking waits until the animal has been found, thrown and absorbed, as the lookup
        // depends on the link.
        AL_UnlinkWorldEntry(c);
        b.subState = 2;
        return kBehaviorContinue;
    }
    return AL_IsMotionHold(c) ? kBehaviorFinished : kBehaviorContinue;
}
