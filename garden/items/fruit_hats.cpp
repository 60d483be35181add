/*
 * Runs fruits and hats as one sort of task, told apart by isHat, and carries the hold protocol
 * between objects and creatures. itemExec steps an object through falling in, moving, resting,
 * being in the player's hand and being with a creature, then saves its position, registers its
 * collision and draws it. A creature that holds something has to renew the hold with
 * AL_SetHoldPoint, which raises the taken flag and places the hold point; the object's
 * AL_FollowHolder moves towards that point and clears the flag. When the flag is not renewed, the
 * object goes back to moving by itself.
 */
#include "garden/items/fruit_hats.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "garden/core/save_file.h"
#include "host/trace.h"
#include "garden/core/world_registry.h"
#include "garden/creature/emotions.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/movement.h"
#include "garden/creature/stand_ins.h"
#include "objects/object_movement.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

constexpr uint8_t kItemCollisionKind = 5;
constexpr int32_t kItemTaskLevel = 4;
// These are positions in the shape tables below, so both tables must keep the same order.
constexpr int32_t kEntryBody = 0, kEntryTouch = 1, kEntryInHand = 2;

// Entry 2 stands out from the hand while the player holds the object: it is
// what a creature's touch looks for to take it.
const CollisionEntry kFruitShapes[3] = {
    {0, kShapeUprightCylinder, 0x70, 0x00, 0x2400, {0, 1.5f, 0}, 4.0f, 3.0f, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x06, 0x0C, 0, {0, 1.2f, 0}, 2.0f, 0, 0, 0, {0, 0, 0}},
    {kFruitHeldClass, kShapeUprightCylinder, 0x70, 0x0C, 0, {0, -4.0f, 0}, 4.2f, 8.0f, 0, 0, {0, 0, 0}},
};
const CollisionEntry kHatShapes[3] = {
    {0, kShapeUprightCylinder, 0x70, 0x00, 0x2400, {0, 1.5f, 0}, 4.0f, 3.0f, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x06, 0x0C, 0, {0, 1.2f, 0}, 2.0f, 0, 0, 0, {0, 0, 0}},
    {kHatHeldClass, kShapeUprightCylinder, 0x70, 0x0C, 0, {0, -2.0f, 0}, 4.2f, 5.0f, 0, 0, {0, 0, 0}},
};

// Each character's put-down action (its mode); -1: it never puts down.
constexpr int8_t kPutDownMode[8] = {22, -1, 22, 28, -1, 24, 16, 16};

void setState(GardenItemWork* w, int8_t state) {
    w->state = state;
    w->step = 0;
}

// Clears the counter along with marking the step, so each state starts counting from zero without
// doing it itself.
bool firstFrame(GardenItemWork* w) {
    if (w->step != 0) return false;
    w->step = 1;
    w->counter = 0;
    return true;
}

void entries(GardenItemWork* w, bool body, bool touch, bool inHand) {
    TaskWork* h = &w->head;
    (body ? EnableCollisionEntry : DisableCollisionEntry)(h, kEntryBody);
    (touch ? EnableCollisionEntry : DisableCollisionEntry)(h, kEntryTouch);
    (inHand ? EnableCollisionEntry : DisableCollisionEntry)(h, kEntryInHand);
}

bool heldByPlayer(const GardenItemWork* w) { return (w->head.flags & kItemHeldFlag) != 0; }

// The flag speaks of a hold just renewed, not of a lasting one: AL_FollowHolder clears it each
// time it has used it.
bool takenByCreature(Task* item) { return AL_IsWorldTakenFlag(item) != 0; }

TaskWork* playerWork() { return PlayerTasks[0] != nullptr ? PlayerTasks[0]->work : nullptr; }

// Chooses the next state once the player's hand is off the object. A creature's take leaves link
// and flag in place, so the object can follow its new holder from the next frame.
void release(Task* item, GardenItemWork* w) {
    const GardenRelease how = AL_ClassifyRelease(item);
    if (how == kReleasedToCreature) {
        GardenWorldEntry* link = AL_GetWorldLink(item);
        if (!w->isHat && w->bites == kFruitWhole && link != nullptr && link->kind == kWorldKindCreature &&
            link->owner != nullptr) {
            // Given whole from the hand, the fruit pleases its taker.
            AL_ChangeAffection(link->owner, 1, 0);
        }
        setState(w, kItemWithCreature);
        return;
    }
    if (how == kReleasedPutDown) {
        AL_ClearMoveVelocity(item);
        AL_ClearMoveAccel(item);
    } else {
        AL_ThrowFromPlayer(item);
    }
    setState(w, kItemMoving);
}

void heldFrame(Task* item, GardenItemWork* w) {
    TaskWork* player = playerWork();
    if (firstFrame(w)) {
        entries(w, false, false, true);
        // Keeps the angle between the object and the player at the moment of the grab, so a fruit
        // turns with him without snapping to his facing.
        if (player != nullptr) w->heldYaw = w->head.rotation.y - player->rotation.y;
        // Being in the player's hand ends an earlier link; a creature that takes the object from
        // him links to it anew.
        AL_UnlinkWorldEntry(item);
    }
    // Also reached on the first frame, so an object let go at once is released without a frame's
    // delay.
    if (!heldByPlayer(w)) return release(item, w);
    if (player != nullptr) {
        // A hat faces the way he faces; a fruit keeps its turn against his.
        w->head.rotation.y = w->isHat ? player->rotation.y : player->rotation.y + w->heldYaw;
    }
    AL_UpdateLandContact(item);
}

// The tests of a lying object: the player's hand, a push, a creature.
bool leaveRest(Task* item, GardenItemWork* w) {
    // The player's hand is tested first, so it wins when a creature's flag is up on the same
    // frame. True tells the caller that the state has changed and it should stop.
    if (heldByPlayer(w)) {
        setState(w, kItemHeldByPlayer);
        return true;
    }
    if (takenByCreature(item)) {
        setState(w, kItemWithCreature);
        return true;
    }
    return false;
}

void movingFrame(Task* item, GardenItemWork* w) {
    if (firstFrame(w)) entries(w, true, true, false);
    if (leaveRest(item, w)) return;
    AL_FloatInWater(item, w->isHat ? 1.5f : 2.5f);
    if (w->head.flags & kWorkOnGround) {
        const GardenMoveWork* m = AL_GetMoveWork(item);
        const float speed = m != nullptr ? std::sqrt(m->velocity.x * m->velocity.x + m->velocity.z * m->velocity.z) : 0;
        // A fruit must stay slow 30 frames in a row; a hat 10 in all.
        if (speed < 0.01f) ++w->counter;
        else if (!w->isHat) w->counter = 0;
        // The count must pass the limit, so a fruit settles on its 31st slow frame and a hat on
        // its 11th. A hat keeps its count through faster frames, so one that rocks still comes to
        // rest.
        if (w->counter > (w->isHat ? 10 : 30)) {
            // A hat keeps the little speed it has left, which carries on if a push sets it moving
            // again.
            if (!w->isHat) {
                AL_ClearMoveVelocity(item);
                AL_ClearMoveAccel(item);
            }
            setState(w, kItemAtRest);
            return;
        }
    }
    AL_MoveStep(item);
    AL_UpdateLandContact(item);
}

// Takes one bite off: the eater gains first, then the fruit gets smaller to touch and is held
// closer. The last bite adds the effects of special kinds and ends the fruit.
void biteFruit(Task* item, GardenItemWork* w) {
    --w->bites;
    GardenWorldEntry* link = AL_GetWorldLink(item);
    // Without a linked creature the bite is still used up, but it feeds no one.
    Task* eater = link != nullptr && link->kind == kWorldKindCreature ? link->owner : nullptr;
    if (eater != nullptr) AL_EatFruitBite(eater, w->kind, w->bites <= 0);
    // Touch size and hold distance both follow the bites left, at 0.5 for each: 3 left give 1.5,
    // and 1 left gives 0.5.
    if (w->head.collision != nullptr) {
        if (CollisionEntry* touch = GetCollisionEntry(&w->head, kEntryTouch)) touch->a = 0.5f * w->bites;
    }
    AL_SetWorldHoldDistance(item, 0.5f * static_cast<float>(w->bites));
    if (host::trace::enabled()) {
        const int32_t slot = eater != nullptr && eater->worldEntry != nullptr ? eater->worldEntry->slot : -1;
        host::trace::event("garden", "eat " + std::to_string(slot) + " " + std::to_string(w->kind) + " " +
                                         std::to_string(w->bites));
    }
    if (w->bites > 0) return;
    if (eater != nullptr) {
        // These effects come only with the last bite, so a fruit left half eaten gives its eater
        // none of them.
        if (w->kind == 5) AL_AddAlignment(eater, 0.15f);
        if (w->kind == 6) AL_AddAlignment(eater, -0.15f);
        if (w->kind == 10) AL_AddEmotion(eater, kNeedBreed, 10000);
    }
    // Sent while the object still has its world entry, which goes away when the item is destroyed.
    AL_SendWorldCommand(item, kCommandEaten);
    AL_InitHeldItemRecord(AL_GetEntryPointer8(item));
    AL_ClearEntryPointer8(item);
    FreeTask(item);
}

// With a creature: carried by the hold protocol, and a fruit eaten a bite
// every three seconds while its eater eats. True once the last bite has
// freed it.
bool withCreatureFrame(Task* item, GardenItemWork* w) {
    if (firstFrame(w)) entries(w, true, false, false);
    if (heldByPlayer(w)) {
        // The command goes out before the link is cut on the next line, while the creature is
        // still the object's partner.
        if (!w->isHat) AL_SendWorldCommand(item, kCommandTakenByPlayer);
        AL_UnlinkWorldEntry(item);
        // A hat goes straight into the held state. A fruit passes through moving, where leaveRest
        // finds the held flag on the next frame.
        setState(w, w->isHat ? kItemHeldByPlayer : kItemMoving);
        return false;
    }
    // Only frames on which the eating command is found are counted, and a pause keeps the count;
    // the 181st brings the bite. The hat test stands first, so a hat never takes a command here.
    if (!w->isHat && AL_TakeWorldCommand(item) == kCommandEating && ++w->counter > 180) {
        w->counter = 0;
        biteFruit(item, w);
        if (w->bites <= 0) return true;
    }
    // Zero means that the creature did not renew its hold or is no longer linked, so the object
    // drops.
    if (!AL_FollowHolder(item)) setState(w, kItemMoving);
    return false;
}

void itemExec(Task* item) {
    GardenItemWork* w = AL_GetItemWork(item);
    switch (w->state) {
    case kItemFallingIn:
        // A new object has no collision entry on while it falls in: a hat for 11 frames, a fruit
        // for 21.
        if (firstFrame(w)) entries(w, false, false, false);
        AL_MoveStep(item);
        AL_UpdateLandContact(item);
        if (++w->counter > (w->isHat ? 10 : 20)) setState(w, kItemMoving);
        break;
    case kItemAtRest:
        if (firstFrame(w)) entries(w, true, true, false);
        if (leaveRest(item, w)) break;
        // Only a resting object needs this test, since a push does no more than set it moving
        // again.
        if (w->head.collision != nullptr && (w->head.collision->flags & kCollisionPushed)) setState(w, kItemMoving);
        break;
    case kItemMoving: movingFrame(item, w); break;
    case kItemHeldByPlayer: heldFrame(item, w); break;
    case kItemWithCreature:
        // The fruit's task has been freed, so the saving, collision and drawing below must not
        // run.
        if (withCreatureFrame(item, w)) return;   // eaten
        break;
    default: break;
    }
    AL_SaveMovePosition(item);
    RegisterTaskCollision(item);
    if (item->display != nullptr) item->display(item);
}

void drawShadowAndBegin(Task* item, float shadow) {
    AL_DrawTaskShadow(item, shadow, 1.0f, 0.5f);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
}

bool touchedByTree(Task* item) { return AL_GetHitTask(item, kEntryTouch, kTouchedByTreeClass) != nullptr; }

void fruitDisplay(Task* item) {
    GardenItemWork* w = AL_GetItemWork(item);
    if (!AL_IsMopiVisibleR(item, 2.5f, 2.0f)) return;
    Model* model = AL_GetFruitModel(w->kind);
    // Fruit 0, 1, 2, 22 and 23 have no model: nothing to draw.
    if (model == nullptr) return;
    drawShadowAndBegin(item, 0.3f);
    // The size follows the bites left: 3 give 0.96, 2 give 0.72 and 1 gives 0.48.
    float s = static_cast<float>(w->bites + 1) * 0.3f * 0.8f;
    if (w->kind == 9) s *= 0.8f;
    const Vec3& p = w->head.position;
    kvPushMatrixDup();
    // On the ground the lift shrinks with the fruit, from 1.33 at size 0.96 to 1.06 at size 0.48,
    // so a bitten one sits lower.
    kvTranslate(nullptr, p.x, p.y + (heldByPlayer(w) ? 0.4f : 0.55f * s + 0.8f), p.z);
    if (w->bites > 0) {
        kvRotateY(nullptr, w->head.rotation.y);
        kvScale(nullptr, s, s, s);
        if (touchedByTree(item)) kvDrawControl |= 0x2400;
        DrawModelDirect(model);
        kvDrawControl &= ~0x2400u;
    }
    kvPopMatrix1();
}

void hatDisplay(Task* item) {
    GardenItemWork* w = AL_GetItemWork(item);
    if (!AL_IsMopiVisibleR(item, 2.5f, 2.0f)) return;
    // Kinds above the fixed hats are egg shells. They share one model and differ only in the
    // surface drawn on it.
    const bool shell = w->kind > kMopiFixedHats;
    Model* model = shell ? AL_GetMopiShell().model : AL_GetMopiHatModel(w->kind);
    // Hat 0 is no hat: nothing to draw.
    if (model == nullptr) return;
    drawShadowAndBegin(item, 0.4f);
    const Vec3& p = w->head.position;
    kvPushMatrixDup();
    kvTranslate(nullptr, p.x, p.y - (heldByPlayer(w) ? 0.35f : 0.0f), p.z);
    kvRotateY(nullptr, w->head.rotation.y);
    if (touchedByTree(item)) kvDrawControl |= 0x2400;
    if (shell) {
        kvTranslate(nullptr, 0.0f, 0.4f, 0.0f);
        // Undoes the sum made when the egg dropped its shell: creation code 5 became
        // kMopiFixedHats + 6, and gives surface 5 again.
        AL_DrawEggSurface(model, w->kind - (kMopiFixedHats + 1));
    } else if (w->kind >= 12 && w->kind <= 14) {
        // These three kinds are drawn with another depth comparison, which has to be restored so
        // that later drawing is not affected.
        SetDefaultZCompare(3);
        DrawModelDirect(model);
        RestoreZCompare();
    } else {
        DrawModelDirect(model);
    }
    // Takes back the bits set for a touch by the tree class, so they do not carry over to whatever
    // is drawn next.
    kvDrawControl &= ~0x2400u;
    kvPopMatrix1();
}

void itemDestructor(Task* item) {
    AL_RemoveWorldEntry(item);
    AL_FreeMoveWork(item);
}

// Builds either sort of object and returns null if the task, its work or its move work cannot be
// had. Position, velocity and saved may be null; without saved a fruit simply starts whole.
Task* createItem(bool hat, int32_t kind, const Vec3* position, int32_t yaw, const Vec3* velocity,
                 SavedItemEntry* saved) {
    Task* task = CreateTask(0, kItemTaskLevel, itemExec);
    if (task == nullptr) return nullptr;
    auto* w = static_cast<GardenItemWork*>(AllocMemoryZero(1, sizeof(GardenItemWork)));
    if (w == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    task->work = &w->head;
    task->display = hat ? hatDisplay : fruitDisplay;
    task->destructor = itemDestructor;
    w->head.scale = {1, 1, 1};
    w->isHat = hat;
    InitCollision(task, hat ? kHatShapes : kFruitShapes, 3, kItemCollisionKind);
    if (AL_AllocMoveWork(task) == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    MotionWork scratch{};
    SetCollisionPreset(&w->head, &scratch, 4);
    if (position != nullptr) w->head.position = *position;
    w->head.rotation.y = yaw;
    if (velocity != nullptr) AL_SetMoveVelocity(task, *velocity);
    w->kind = kind;
    AL_SetMoveGravity(task, -0.05f);
    GardenMoveWork* m = AL_GetMoveWork(task);
    m->probeHeight = 3.0f;
    m->groundRestitution = hat ? 0.8f : 0.65f;
    m->groundFriction = 0.7f;
    setState(w, kItemFallingIn);
    w->bites = kFruitWhole;
    if (saved != nullptr) {
        // A kind of -1 marks a slot not yet in use, so it must be read before the next line
        // overwrites it. A new fruit starts whole, while one from a used slot keeps the bites it
        // had left.
        if (!hat && saved->kind == -1) saved->bites = kFruitWhole;
        saved->kind = static_cast<int16_t>(kind);
        if (!hat) w->bites = saved->bites;
    }
    AL_RegisterWorldEntry(hat ? kWorldKindHat : kWorldKindFruit, task, static_cast<uint16_t>(hat ? 0 : kind), saved);
    AL_SetWorldHoldDrop(task, hat ? 0.0f : 1.0f);
    // Starting values for AL_SetHoldPoint: a fruit is held further out than a hat and 1.0 lower.
    // biteFruit later shortens the fruit's distance.
    AL_SetWorldHoldDistance(task, hat ? 1.4f : 2.0f);
    AL_SaveMovePosition(task);
    return task;
}

} // namespace

// The player's hold code just let go of it: a creature took it out of his
// hand, he set it down, or he threw it along his facing.
GardenRelease AL_ClassifyRelease(Task* item) {
    // Tested first, so a creature's take counts as such even while the player is in his put-down
    // mode.
    if (takenByCreature(item)) return kReleasedToCreature;
    TaskWork* player = playerWork();
    const uint32_t character = GetCurrentCharacter();
    // A character number beyond the table is treated like -1, which makes each release a throw.
    const int8_t putDown = character < 8 ? kPutDownMode[character] : -1;
    if (player != nullptr && putDown >= 0 && player->mode == putDown) return kReleasedPutDown;
    return kReleasedThrown;
}

// Needs an item with its work in place. With a player yaw of 0, or no player, the yaw is 16384, so
// the object flies 1.2 along x, 0 along z and 0.87 upward.
void AL_ThrowFromPlayer(Task* item) {
    TaskWork* player = playerWork();
    const int32_t yaw = 16384 - (player != nullptr ? player->rotation.y : 0);
    item->work->rotation.y = yaw;
    item->work->position.y += 1.0f;
    AL_SetMoveVelocity(item, {1.2f * kvSin(yaw), 0.87f, 1.2f * kvSin(yaw + 16384)});
    AL_ClearMoveAccel(item);
    AL_SaveMovePosition(item);
}

GardenItemWork* AL_GetItemWork(Task* item) {
    // The head is the record's first member: the task's work is the record.
    return item != nullptr && item->work != nullptr ? reinterpret_cast<GardenItemWork*>(item->work) : nullptr;
}

// Gives -1 for an item without work, which keeps that case apart from kind 0.
int32_t AL_GetItemKind(Task* item) {
    const GardenItemWork* w = AL_GetItemWork(item);
    return w != nullptr ? w->kind : -1;
}

Task* AL_CreateItemKind3(int32_t kind, const Vec3* position, int32_t yaw, const Vec3* velocity,
                         SavedItemEntry* saved) {
    return createItem(false, kind, position, yaw, velocity, saved);
}

Task* AL_CreateItemKind9(int32_t kind, const Vec3* position, int32_t yaw, const Vec3* velocity,
                         SavedItemEntry* saved) {
    return createItem(true, kind, position, yaw, velocity, saved);
}

// ---- the hold protocol ----

void AL_GrabItem(Task* creature, Task* object) {
    // If the two cannot be linked, nothing else changes: no flag is raised and no hand is marked
    // as holding.
    if (AL_LinkWorldEntries(creature, object) == 0) return;
    if (object->worldEntry != nullptr) AL_SetWorldTakenFlag(object->worldEntry);
    AL_SetHoldPoint(creature);
    if (MopiWork* w = AL_GetMopiWork(creature)) w->flags |= kHoldFirstHand | kHoldSecondHand;
}

// Renews a creature's hold on its object and works out where the object should be. Returns 0, with
// nothing touched, when there is no mutual link or no creature work.
int32_t AL_SetHoldPoint(Task* creature) {
    GardenWorldEntry* object = AL_GetMutualLink(creature);
    MopiWork* w = AL_GetMopiWork(creature);
    if (object == nullptr || w == nullptr) return 0;
    // This is what keeps the object from dropping, as AL_FollowHolder clears the flag after every
    // use.
    AL_SetWorldTakenFlag(object);
    const int32_t yaw = w->head.rotation.y;
    object->holdYaw = yaw;
    const bool first = (w->flags & kHoldFirstHand) != 0, second = (w->flags & kHoldSecondHand) != 0;
    if (!first && !second) {
        object->holdPoint.y -= object->holdDrop;
        return 1;
    }
    const Vec3& a = w->points.hands[0];
    const Vec3& b = w->points.hands[1];
    // Half the vector from one hand to the other, so h2 is the squared distance from either hand
    // to the middle.
    const float hx = (a.x - b.x) * 0.5f, hy = (a.y - b.y) * 0.5f, hz = (a.z - b.z) * 0.5f;
    const float h2 = hx * hx + hy * hy + hz * hz;
    // The reach grows with the gap between the hands. Hands 2 apart give h2 = 1, and with a hold
    // distance of 2 the reach is the root of 5, about 2.24.
    const float r = std::sqrt(h2 + object->holdDistance * object->holdDistance);
    // With both hands the reach starts at the middle between them, with one hand at that hand.
    const Vec3 from = first && second ? Vec3{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f}
                                      : (second ? b : a);
    // The reach runs level along the creature's yaw, and holdDrop then lowers the point.
    object->holdPoint = {from.x + r * kvSin(yaw), from.y - object->holdDrop, from.z + r * kvSin(yaw + 16384)};
    return 1;
}

int32_t AL_FollowHolder(Task* object) {
    GardenWorldEntry* e = object != nullptr ? object->worldEntry : nullptr;
    // No flag means no hold since the last call, and the caller then lets the object go.
    if (e == nullptr || !(e->flags & kWorldTakenFlag)) return 0;
    GardenWorldEntry* holder = AL_GetMutualLinkOfKind(object, kWorldKindCreature);
    if (holder == nullptr) return 0;
    Vec3& p = object->work->position;
    // Covers 30 percent of the way on each call, so the object glides into place: a gap of 1.0
    // becomes 0.7, then 0.49, then 0.34.
    p = {p.x + (e->holdPoint.x - p.x) * 0.3f, p.y + (e->holdPoint.y - p.y) * 0.3f,
         p.z + (e->holdPoint.z - p.z) * 0.3f};
    // The hold is used up here. If AL_SetHoldPoint does not raise the flag again before the next
    // call, that call returns 0.
    AL_ClearWorldTakenFlag(e);
    return 1;
}

void AL_EatFruitBite(Task* creature, int32_t kind, int32_t lastBite) {
    if (AL_GetMopiRecord(creature) == nullptr) return;
    // Type 2 is what hatching gives a child. It grows four times as much per bite as the others,
    // 0.005 against 0.00125, and only its life limit rises too.
    if (AL_GetMopiRecord(creature)->type == 2) {
        AL_AddGrowth(creature, 0.005f);
        AL_AddLife(creature, 3);
        AL_AddLifeMax(creature, 5);
    } else {
        AL_AddGrowth(creature, 0.00125f);
        AL_AddLife(creature, 3);
    }
    AL_ApplyParamGains(creature, 3, kind, lastBite);
}
