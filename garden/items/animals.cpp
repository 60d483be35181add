/*
 * Runs each small animal as a task that is free, held by the player or with a creature, and drops
 * newly collected ones into the garden. Each frame animalExec runs the handler of the current
 * state, then saves the position, steps the motion, registers collision and draws. The handlers
 * hand over through the work record's state and step; a step of 0 makes the next state do its own
 * set-up, so whoever changes the state must clear it. The display has a say too: it marks a
 * used-up animal for freeing once it has been out of view long enough. Bodies, motions and texture
 * lists are shared by all animals of a kind.
 */
#include "garden/items/animals.h"

#include <cmath>
#include <deque>
#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "garden/core/main_task.h"
#include "garden/core/save_file.h"
#include "garden/core/world_registry.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/movement.h"
#include "garden/items/fruit_hats.h"
#include "host/trace.h"
#include "objects/common/pickup_queue.h"
#include "objects/common_routines.h"
#include "objects/effects/effect_tasks.h"
#include "objects/object_movement.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

constexpr uint8_t kAnimalCollisionKind = 5;
constexpr int32_t kAnimalTaskLevel = 2;
// Indices into kAnimalShapes, so the order of that table and these numbers must change together.
constexpr int32_t kEntryBody = 0, kEntryTouch = 1, kEntryInHand = 2;
constexpr uint16_t kAnimalOnGround = 0x0001;
constexpr uint16_t kPresetFlags = 0x0040 | 0x0200;
constexpr float kTopSpeed = 0.15f;
// Angles count 65536 to a full circle: 546 is about 3 degrees a frame, 512 about 2.8.
constexpr int32_t kTurnStep = 546, kFaceStep = 512;

// The position in this list is the animal's kind, which also picks its texture list, body size and
// voice and is written to its saved entry. Reordering the names would therefore give animals
// already saved another look.
const char* const kPackNames[kAnimalKinds] = {"GOMA", "PEN", "RAKO", "KUJA", "TUBA", "OUM", "BANB", "USA",
                                              "WARA", "GORI", "LION", "ZOU", "MOGU", "KOAR", "SUKA"};
TexList AnimalTexLists[kAnimalKinds];

// Entry 2 stands out from the hand while the player holds the animal: a
// creature's touch looks for it to take the animal.
const CollisionEntry kAnimalShapes[3] = {
    {0, kShapeUprightCylinder, 0x70, 0x00, 0xA400, {0, 1.5f, 0}, 4.0f, 3.0f, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x06, 0x0C, 0x8000, {0, 1.2f, 0}, 2.0f, 0, 0, 0, {0, 0, 0}},
    {kAnimalHeldClass, kShapeUprightCylinder, 0x70, 0x0C, 0x8000, {0, -4.0f, 0}, 4.2f, 8.0f, 0, 0, {0, 0, 0}},
};

// The rows of an animal's motion table: standing, walking (turning and
// swimming too), being held, and a fourth some kinds have.
enum AnimalRow : uint32_t { kRowStand = 0, kRowWalk = 1, kRowHeld = 2 };
// The motion pointers stay null here because the table is shared; AL_CreateAnimal copies the rows
// into the animal's own record and puts in the motions of its kind. The rows must keep the order
// of AnimalRow.
const GardenMotionEntry kAnimalTemplate[4] = {
    {nullptr, 0, 0, kNoMotionRow, 10, 0.0f, 4.0f, 0.1f},
    {nullptr, 1, 0, kNoMotionRow, 10, 0.0f, 15.0f, 0.4f},
    {nullptr, 1, 0, kNoMotionRow, 10, 0.0f, 14.0f, 0.25f},
    {nullptr, 1, 0, kNoMotionRow, 10, 0.0f, 16.0f, 0.4f},
};

// ---- the stand-in bodies ----
//
// Each kind a small four-legged body: a trunk showing the first picture of
// the kind's pack, a head before it and two leg pairs that swing, over
// motions of 17 frames.

constexpr int32_t kAnimalNodes = 4;   // trunk, head, front legs, hind legs

// The tree and motions of one kind. The pointers lead into AnimalStore, which owns what they point
// to; a null root means the kind has not been built yet.
struct AnimalBody {
    ObjectNode* root = nullptr;
    Motion* motions[4] = {};
};

// Owns everything the bodies point to. Deques are needed because adding at the end leaves earlier
// elements where they are; in a plain vector, growth would move the nodes and motions and leave
// the stored pointers dangling. Nothing is removed, so the pointers hold for the whole run.
struct AnimalStore {
    std::deque<ObjectNode> nodes;
    std::deque<std::vector<MotionKeyEntry>> records;
    std::deque<std::vector<MotionKeyRotation>> keys;
    std::deque<Motion> motions;
    AnimalBody bodies[kAnimalKinds];
};

AnimalStore& animalStore() {
    static AnimalStore s;
    return s;
}

// A motion over the four nodes: node n swings by x[n] about x at the middle
// key and back.
Motion* swingMotion(const int32_t (&x)[kAnimalNodes]) {
    AnimalStore& s = animalStore();
    constexpr uint32_t kFrames = 17;
    // Two entries for each node: the key list at 2n and its number of keys at 2n + 1. The hind
    // legs, node 3, thus use entries 6 and 7.
    auto& record = s.records.emplace_back(2 * kAnimalNodes);
    for (int n = 0; n < kAnimalNodes; ++n) {
        // Three keys, at frames 0, 8 and 16. First and last are both zero, so the motion can
        // repeat without a jerk.
        auto& k = s.keys.emplace_back(
            std::vector<MotionKeyRotation>{{0, 0, 0, 0}, {kFrames / 2, x[n], 0, 0}, {kFrames - 1, 0, 0, 0}});
        record[static_cast<size_t>(2 * n)].list = k.data();
        record[static_cast<size_t>(2 * n + 1)].count = k.size();
    }
    return &s.motions.emplace_back(Motion{record.data(), kFrames, kKeyAngles, 1});
}

// Builds a kind's body at its first use and returns the same one afterwards, so it is never
// altered for a single animal.
const AnimalBody& animalBody(int32_t kind) {
    AnimalStore& s = animalStore();
    AnimalBody& b = s.bodies[kind];
    if (b.root != nullptr) return b;
    // Higher kinds are slightly bigger: kind 0 gets 0.7, kind 14 gets 1.12. All measures below
    // scale with it.
    const float size = 0.7f + 0.03f * static_cast<float>(kind);
    auto node = [&s](Vec3 at, Model* model) {
        ObjectNode n{};
        n.flags = kNodeNoScale;
        n.scale = {1, 1, 1};
        n.position = at;
        n.model = model;
        return &s.nodes.emplace_back(n);
    };
    ObjectNode* trunk = node({0, 0.9f * size, 0}, stand_in::TexturedBox({{0, 0, 0}, {0.6f * size, 0.5f * size,
                                                                                     0.9f * size}}, 0, 2));
    ObjectNode* head = node({0, 0.5f * size, 1.0f * size},
                            stand_in::TexturedBox({{0, 0.2f * size, 0.3f * size}, {0.45f * size, 0.45f * size,
                                                                                  0.45f * size}}, 0, 2));
    const Model* leg = stand_in::Box({{0, -0.45f * size, 0}, {0.5f * size, 0.45f * size, 0.15f * size}},
                                     0xFF604030, 2);
    ObjectNode* front = node({0, -0.3f * size, 0.6f * size}, const_cast<Model*>(leg));
    ObjectNode* hind = node({0, -0.3f * size, -0.6f * size}, const_cast<Model*>(leg));
    // Head and legs hang under the trunk as one chain of siblings, so their positions are relative
    // to it. Walking the tree gives trunk, head, front, hind, the order in which swingMotion
    // numbers its nodes; relinking them would swing the wrong parts.
    trunk->child = head;
    head->sibling = front;
    front->sibling = hind;
    b.root = trunk;
    b.motions[0] = swingMotion({0, 900, 0, 0});             // standing: a nod
    b.motions[1] = swingMotion({0, 600, 6000, -6000});      // walking: the legs swing
    b.motions[2] = swingMotion({-1500, 0, 9000, 9000});     // held: the legs dangle
    b.motions[3] = swingMotion({1200, -1200, 3000, 3000});  // a kind's own fourth
    return b;
}

// ---- the animal ----

float length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Both ends are included as long as Random01 stays below 1. For 30 and 60 there are 31 values: a
// draw of 0.5 gives 30 + 15 = 45, and 0.99 gives 60.
int32_t randomBetween(int32_t a, int32_t b) {
    return a + static_cast<int32_t>(Random01() * static_cast<float>(b - a + 1));
}

// Sets all three shapes at once, so a state never inherits one left on by the state before.
void entries(GardenAnimalWork* w, bool body, bool touch, bool inHand) {
    TaskWork* h = &w->head;
    (body ? EnableCollisionEntry : DisableCollisionEntry)(h, kEntryBody);
    (touch ? EnableCollisionEntry : DisableCollisionEntry)(h, kEntryTouch);
    (inHand ? EnableCollisionEntry : DisableCollisionEntry)(h, kEntryInHand);
}

void setRow(GardenAnimalWork* w, uint32_t row) { AL_MotionCtrlSetBlend(&w->motion, row, 15); }

// Yaw 0 points along +z and 16384, a quarter turn, along +x; the sine taken a quarter turn on
// serves as the cosine.
void advance(Task* animal, float by) {
    TaskWork* h = animal->work;
    h->position.x += by * kvSin(h->rotation.y);
    h->position.z += by * kvSin(h->rotation.y + 16384);
}

// Callers shift the body with advance first, then call this, and read the wall and ground bits of
// the move state afterwards.
void moveOn(Task* animal) {
    AL_MoveStep(animal);
    AL_ResetMoveState(animal);
}

float waterSurface() { return AL_WaterLevelForStage(AL_GetCurrentStage()); }

// A jump out of the water or at a wall; sound -1 plays none.
void jump(Task* animal, GardenAnimalWork* w, int32_t sound) {
    // The jump steps don't count this down. It is kept for the landing, where kAnimalWalk takes it
    // as the number of frames to walk on.
    w->counter = static_cast<uint16_t>(randomBetween(30, 60));
    AL_SetMoveVelocity(animal, {0, 1.0f, 0});
    const Vec3& p = w->head.position;
    if (sound >= 0) PlaySoundAtPos(sound, animal, 0, 0, p.x, p.y, p.z);
    w->step = kAnimalJumpUp;
}

void standFor(GardenAnimalWork* w) {
    w->counter = static_cast<uint16_t>(randomBetween(60, 360));
    setRow(w, kRowStand);
    w->step = kAnimalStand;
}

// Leaves the counter to the caller: it is the length of the turn, and with 0 the animal would go
// straight on to walking.
void startTurn(GardenAnimalWork* w) {
    w->step = Random01() < 0.5f ? kAnimalTurnLeft : kAnimalTurnRight;
}

void walkFrame(Task* animal, GardenAnimalWork* w) {
    // From rest, top speed is reached after 15 frames.
    w->speed = std::min(w->speed + 0.01f, kTopSpeed);
    if (w->counter == 0) {
        w->step = kAnimalStop;
        return;
    }
    advance(animal, w->speed);
    moveOn(animal);
    --w->counter;
    const GardenMoveWork* m = AL_GetMoveWork(animal);
    const bool facingWall = (m->state & kMoveFacingWall) != 0;
    const float surface = waterSurface();
    if (facingWall && w->head.position.y < surface) return jump(animal, w, 1132);
    const int32_t yaw = w->head.rotation.y;
    // Looks 10 units ahead, some 66 frames of walking at top speed, so the animal turns away well
    // before it gets there.
    const Vec3 ahead{w->head.position.x + 10.0f * kvSin(yaw), w->head.position.y,
                     w->head.position.z + 10.0f * kvSin(yaw + 16384)};
    const int32_t cell = AL_GetGroundCellAttr(&ahead);
    if (facingWall || cell == 9 || (cell == 8 && w->head.position.y > surface)) {
        w->counter = static_cast<uint16_t>(randomBetween(30, 60));
        startTurn(w);
    }
}

// Steers towards the move target and keeps the animal afloat. When the counter runs out it either
// leaves the water, if the ground cell below it is of kind 1, or picks another target.
void swimFrame(Task* animal, GardenAnimalWork* w) {
    AL_TurnToTarget(animal, kFaceStep);
    const Vec3& p = w->head.position;
    PlaySoundAt(631, animal, 0, 0, 2, p.x, p.y, p.z);
    GardenMoveWork* m = AL_GetMoveWork(animal);
    const float surface = waterSurface();
    const float pull = std::fabs(m->gravity);
    // The lift equals gravity at 2 below the surface, which is where the animal comes to float.
    // With the surface at 0, a height of -2 gives 1 x pull, -1 gives none and -3 gives 2 x pull;
    // deeper down it stays at 2 x pull, so a deep animal isn't shot upwards.
    if (surface - 2.0f >= p.y + 1.0f) m->acceleration.y += 2.0f * pull;
    else m->acceleration.y += pull * (surface - 1.0f - p.y);
    // Loses a tenth of the velocity each frame; without this the lift would keep the animal
    // bobbing up and down.
    m->velocity = {m->velocity.x * 0.9f, m->velocity.y * 0.9f, m->velocity.z * 0.9f};
    w->speed = std::min(w->speed + 0.01f, kTopSpeed);
    if (w->counter > 0) --w->counter;
    if (w->counter > 0) {
        advance(animal, w->speed);
        moveOn(animal);
    } else if (AL_GetGroundCellAttr(&w->head.position) == 1) {
        jump(animal, w, -1);
        // Raised clear of the water, so that the leap starts above the surface even from a deep
        // place.
        if (w->head.position.y < surface) w->head.position.y = surface + 1.0f;
        return;
    } else {
        w->counter = static_cast<uint16_t>(randomBetween(1200, 1700));
        Vec3 target{};
        // When no point is found the old target stays, and the animal swims on towards it for
        // another full count.
        if (AL_RandomPointInArea(8, &target)) AL_SetMoveTarget(animal, target);
    }
    if (m->state & kMoveFacingWall) jump(animal, w, 616);
}

// A frame of the wander steps; the common rules after it.
void wanderStep(Task* animal, GardenAnimalWork* w) {
    const GardenMoveWork* m = AL_GetMoveWork(animal);
    switch (w->step) {
    case kAnimalSetUp:
        // A used-up animal keeps its body shape off but can still be touched. This set-up also
        // runs after every release, since it has to undo the shapes of the held states.
        entries(w, !w->usedUp, true, false);
        AL_MotionCtrlSet(&w->motion, kRowStand);
        w->sparkleClock = 0;
        w->step = kAnimalSettle;
        [[fallthrough]];
    case kAnimalSettle:
        moveOn(animal);
        // Being on the ground isn't enough: a bouncing animal touches it too, so it must also have
        // slowed to below 0.05.
        if ((w->head.flags & kAnimalOnGround) && length(m->velocity) < 0.05f) standFor(w);
        break;
    case kAnimalWalk: walkFrame(animal, w); break;
    case kAnimalStop:
        // Slows down from top speed in about ten frames.
        w->speed -= 0.015f;
        if (w->speed <= 0.0f) {
            w->speed = 0.0f;
            standFor(w);
        }
        advance(animal, w->speed);
        moveOn(animal);
        break;
    case kAnimalStand:
        if (w->counter > 0) --w->counter;
        if (w->counter == 0) {
            // A turn of 15 to 25 frames at 546 each, which is about 45 to 75 degrees.
            w->counter = static_cast<uint16_t>(randomBetween(15, 25));
            setRow(w, kRowWalk);
            startTurn(w);
        }
        break;
    case kAnimalSwim: swimFrame(animal, w); break;
    case kAnimalJumpUp:
        // Takes off part of the gravity of -0.05 set at creation, making the leap longer and
        // higher. The climb ends once the upward speed falls below 0.2.
        AL_GetMoveWork(animal)->acceleration.y += 0.015f;
        advance(animal, 0.2f);
        moveOn(animal);
        if (m->velocity.y < 0.2f) w->step = kAnimalJumpForward;
        break;
    case kAnimalJumpForward:
        advance(animal, 0.25f);
        AL_GetMoveWork(animal)->acceleration.y += 0.015f;
        moveOn(animal);
        if (m->state & kMoveOnGround) w->step = kAnimalWalk;
        break;
    case kAnimalTurnLeft:
    case kAnimalTurnRight:
        if (w->counter > 0) {
            --w->counter;
            w->head.rotation.y += w->step == kAnimalTurnLeft ? kTurnStep : -kTurnStep;
        }
        if (w->counter == 0) {
            w->counter = static_cast<uint16_t>(randomBetween(120, 300));
            setRow(w, kRowWalk);
            w->step = kAnimalWalk;
        }
        break;
    default: break;
    }
}

// Draws once every 120 free frames with a chance of 0.15, so a call comes about every 800 frames
// on average. The clock stands still while the animal is held or with a creature.
void call(Task* animal, GardenAnimalWork* w) {
    const bool now = w->voiceClock % 120 == 0;
    ++w->voiceClock;
    if (!now || !(Random01() < 0.15f)) return;
    const bool other = Random01() < 0.5f;
    int32_t sound = -1;
    switch (w->kind) {
    case 0: case 1: case 2: sound = other ? 653 : 646; break;
    case 3: sound = 654; break;
    case 4: sound = 655; break;
    case 5: sound = 656; break;
    case 6: sound = 657; break;
    case 9: sound = other ? 658 : 645; break;
    case 10: sound = other ? 659 : 644; break;
    case 11: sound = 660; break;
    default: return;   // the others are silent
    }
    const Vec3& p = w->head.position;
    PlaySoundAtPos(sound, animal, 0, 0, p.x, p.y, p.z);
}

// Tells whether the body has shifted since animalExec last saved its position. Standing and
// turning don't run the movement, so an animal moved from outside would stay hanging where it was
// put; freeFrame sends it back to settling instead.
bool pushed(Task* animal) {
    const GardenMoveWork* m = AL_GetMoveWork(animal);
    const Vec3& p = animal->work->position;
    const Vec3 d{p.x - m->savedPosition.x, p.y - m->savedPosition.y, p.z - m->savedPosition.z};
    return length(d) > 0.02f;
}

void freeFrame(Task* animal, GardenAnimalWork* w) {
    wanderStep(animal, w);
    call(animal, w);
    const uint8_t step = w->step;
    // The margin of 1 keeps an animal in shallow water walking: with the surface at 10 it starts
    // to swim only below 9. The climb of a jump is left out because it may begin under water, but
    // the forward part isn't, so a leap that falls short ends in swimming again.
    if (step != kAnimalSwim && step != kAnimalJumpUp && w->head.position.y + 1.0f < waterSurface()) {
        w->counter = static_cast<uint16_t>(randomBetween(1200, 1700));
        Vec3 target{};
        if (AL_RandomPointInArea(AL_GetCurrentStage() == kStageGarden1 ? 1 : 8, &target))
            AL_SetMoveTarget(animal, target);
        setRow(w, kRowWalk);
        const Vec3& p = w->head.position;
        PlaySoundAtPos(632, animal, 0, 0, p.x, p.y, p.z);
        w->step = kAnimalSwim;
    }
    if ((step == kAnimalStand || step == kAnimalTurnLeft || step == kAnimalTurnRight) && pushed(animal))
        w->step = kAnimalSettle;
    // Tested last, so that being picked up overrides whatever step was chosen above.
    if (w->head.flags & kItemHeldFlag) {
        w->state = kAnimalHeldByPlayer;
        w->step = 0;
    }
}

// Follows the player's facing while the held flag is set. When the flag goes, the kind of release
// decides: over to a creature, put down without any speed, or thrown.
void heldFrame(Task* animal, GardenAnimalWork* w) {
    if (w->step == 0) {
        w->step = 1;
        entries(w, false, false, true);
        AL_UnlinkWorldEntry(animal);
        setRow(w, kRowHeld);
    }
    if (w->head.flags & kItemHeldFlag) {
        if (PlayerTasks[0] != nullptr) w->head.rotation.y = 16384 - PlayerTasks[0]->work->rotation.y;
    } else {
        const GardenRelease how = AL_ClassifyRelease(animal);
        if (how == kReleasedToCreature) {
            w->state = kAnimalWithCreature;
        } else {
            if (how == kReleasedPutDown) {
                AL_ClearMoveVelocity(animal);
                AL_ClearMoveAccel(animal);
            } else {
                AL_ThrowFromPlayer(animal);
            }
            w->state = kAnimalFree;
        }
        // Step 0 is the first-frame mark of the creature state and kAnimalSetUp of the free state,
        // so one reset serves both.
        w->step = 0;
    }
    AL_ResetMoveState(animal);
}

// Keeps the animal with its holder and turns it to face the creature by at most 512 a frame, for
// as long as AL_FollowHolder reports that it is held.
void withCreatureFrame(Task* animal, GardenAnimalWork* w) {
    AL_TakeWorldCommand(animal);
    GardenWorldEntry* e = animal->worldEntry;
    if (w->step == 0) {
        w->step = 1;
        entries(w, false, false, false);
        w->counter = 0;
        setRow(w, kRowHeld);
        if (e != nullptr) e->watched = AL_GetMutualLinkOfKind(animal, kWorldKindCreature);
    }
    if (e != nullptr && e->watched != nullptr && e->watched->owner != nullptr) {
        const int32_t yaw = AL_YawToward(w->head.position, e->watched->owner->work->position);
        w->head.rotation.y = static_cast<Angle>(AngleApproach(w->head.rotation.y, yaw, kFaceStep));
    }
    if (AL_FollowHolder(animal)) return;
    // Let go: the creature has kept its part; the animal is used up.
    w->usedUp = 1;
    // The record has to be reset before the pointer is cleared, as the pointer is the only way to
    // it here. From then on the animal no longer takes up a saved place.
    AL_InitHeldItemRecord(AL_GetEntryPointer8(animal));
    AL_ClearEntryPointer8(animal);
    w->head.flags &= static_cast<uint16_t>(~kPresetFlags);
    DisableCollisionEntry(&w->head, kEntryBody);
    DisableCollisionEntry(&w->head, kEntryInHand);
    w->state = kAnimalFree;
    w->step = kAnimalSetUp;
}

// animalDisplay lowers viewTimer only for a used-up animal, and such a one doesn't sparkle. For
// the others the first sparkle comes at clock 1, then every 32 frames: 33, 65 and so on.
void sparkle(GardenAnimalWork* w) {
    if (w->viewTimer < 198) return;
    ++w->sparkleClock;
    if (w->usedUp || (w->sparkleClock & 31) != 1) return;
    const Vec3& p = w->head.position;
    const Vec3 at{p.x + (Random01() - 0.5f) * 4.0f, p.y + 0.2f + 2.0f * Random01(), p.z + (Random01() - 0.5f) * 4.0f};
    SpawnSparkle(&at, 0.2f, 0.6f);
}

void animalExec(Task* animal) {
    GardenAnimalWork* w = AL_GetAnimalWork(animal);
    switch (w->state) {
    case kAnimalFree: freeFrame(animal, w); break;
    case kAnimalHeldByPlayer: heldFrame(animal, w); break;
    case kAnimalWithCreature: withCreatureFrame(animal, w); break;
    default: break;
    }
    sparkle(w);
    // Must follow the state handlers: pushed compares the next frame's position with this one, so
    // that only later shifts count.
    AL_SaveMovePosition(animal);
    AL_MotionCtrlStep(&w->motion);
    // The display runs inside this routine and can only mark the animal; the freeing waits for the
    // next frame and comes before collision and drawing, which must not see a freed task.
    if (w->state == kAnimalToBeFreed) {
        FreeTask(animal);
        return;
    }
    // With a creature no shape is active, so hits left from earlier frames are dropped instead of
    // new ones being gathered.
    if (w->state == kAnimalWithCreature) ClearCollisionHits(&w->head);
    else RegisterTaskCollision(animal);
    if (animal->display != nullptr) animal->display(animal);
}

void drawNode(Model* model, uint32_t, float) { DrawModelDirect(model); }

void drawPosed(GardenAnimalWork* w) {
    const AnimalBody& body = animalBody(w->kind);
    const GardenMotionCtrl& c = w->motion;
    // A blend needs both motions; without a target the current one is drawn alone. With no motion
    // at all the body is skipped and only the shadow appears.
    if ((c.flags & kMotionCtrlBlending) && c.targetMotion != nullptr && c.motion != nullptr) {
        MotionBlend blend{c.motion, c.targetMotion, c.frame, c.targetFrame};
        DrawObjectMotionBlendWith(body.root, &blend, c.blendProgress, 0, 0.0f, drawNode);
    } else if (c.motion != nullptr) {
        DrawMotion(body.root, c.motion, c.frame);
    }
}

void animalDisplay(Task* animal) {
    GardenAnimalWork* w = AL_GetAnimalWork(animal);
    if (!AL_IsMopiVisibleR(animal, 3.0f, 2.0f)) {
        // Only a used-up animal runs out of time: 200 displays in a row out of view, since one
        // display in view sets the timer back to 200.
        if (w->usedUp && --w->viewTimer <= 0) w->state = kAnimalToBeFreed;
        return;
    }
    w->viewTimer = kAnimalInView;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
    SetTexlist(&AnimalTexLists[w->kind]);
    const Vec3& p = w->head.position;
    kvPushMatrixDup();
    kvTranslate(nullptr, p.x, p.y - (w->state == kAnimalHeldByPlayer ? 1.2f : 1.0f), p.z);
    kvRotateY(nullptr, w->head.rotation.y);
    if (AL_GetHitTask(animal, kEntryTouch, kTouchedByTreeClass) != nullptr) kvDrawControl |= 0x2400;
    drawPosed(w);
    // Cleared whether or not they were set above, so that the bits don't carry over to the next
    // model drawn.
    kvDrawControl &= ~0x2400u;
    kvPopMatrix1();
    AL_DrawTaskShadow(animal, 0.24f, 1.2f, 0.5f);
}

void animalDestructor(Task* animal) {
    AL_RemoveWorldEntry(animal);
    AL_FreeMoveWork(animal);
}

// ---- the pickup receiver ----

void pickupReceiverExec(Task* task) {
    TaskWork* t = task->work;
    const bool acts = t->spareWord == 16;
    t->spareWord = acts ? 0 : static_cast<uint16_t>(t->spareWord + 1);
    if (!acts) return;
    TaskWork* player = PlayerTasks[0] != nullptr ? PlayerTasks[0]->work : nullptr;
    // Upward speed lies between 0.8 and 1.12, outward speed between 0.36 and 0.76, and the
    // direction within about 30 degrees either side of the player's facing.
    const float up = ((0.5f - Random01()) * 0.2f + 0.6f) * 1.6f;
    const float out = ((0.5f - Random01()) * 0.25f + 0.35f) * 1.6f;
    const int32_t facing = (player != nullptr ? player->rotation.y : 0) +
                           static_cast<int32_t>((Random01() - 0.5f) * 2.0f * 5461.0f);
    const int32_t icon = PopPickupIcon();
    if (icon < 0) {
        // A negative icon means the queue is empty. The task isn't freed in the middle of its own
        // routine; its next call does that.
        task->exec = FreeTaskThunk;
        return;
    }
    // Icons past the last kind are not animals: they are taken off the queue and dropped, and the
    // receiver carries on.
    if (icon >= kAnimalKinds) return;
    // The vector turned about y to his facing: x east, z ahead.
    const Vec3 velocity{out * kvSin(facing), up, out * kvSin(facing + 16384)};
    Vec3 at = player != nullptr ? player->position : Vec3{0, 0, 0};
    at.y += 4.5f;
    AL_CreateAnimal(icon, &at, player != nullptr ? player->rotation.y : 0, &velocity,
                    AL_FindFreeSavedItemSlot(kWorldAnimal));
}

} // namespace

// Nothing checks that the task really is an animal, so pass only tasks made by AL_CreateAnimal.
GardenAnimalWork* AL_GetAnimalWork(Task* animal) {
    // The head is the record's first member: the task's work is the record.
    return animal != nullptr && animal->work != nullptr ? reinterpret_cast<GardenAnimalWork*>(animal->work) : nullptr;
}

const char* AL_AnimalPackName(int32_t kind) { return kind >= 0 && kind < kAnimalKinds ? kPackNames[kind] : nullptr; }

TexList* AL_GetAnimalTexList(int32_t kind) {
    return kind >= 0 && kind < kAnimalKinds ? &AnimalTexLists[kind] : nullptr;
}

void AL_LoadAnimalTextures() {
    for (int32_t k = 0; k < kAnimalKinds; ++k) LoadPvm(kPackNames[k], &AnimalTexLists[k]);
}

void AL_ReleaseAnimalTextures() {
    for (TexList& list : AnimalTexLists) ReleaseTexlistSafe(&list);
}

// Returns null for a kind outside the table or when memory runs out. position and velocity are
// read unchecked and must be given; saved may be null, and the animal then has no saved entry.
Task* AL_CreateAnimal(int32_t kind, const Vec3* position, int32_t yaw, const Vec3* velocity, SavedItemEntry* saved) {
    if (kind < 0 || kind >= kAnimalKinds) return nullptr;
    Task* task = CreateTask(0, kAnimalTaskLevel, animalExec);
    if (task == nullptr) return nullptr;
    auto* w = static_cast<GardenAnimalWork*>(AllocMemoryZero(1, sizeof(GardenAnimalWork)));
    if (w == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    task->work = &w->head;
    task->display = animalDisplay;
    task->destructor = animalDestructor;
    w->head.scale = {1, 1, 1};
    const AnimalBody& body = animalBody(kind);
    for (int r = 0; r < 4; ++r) {
        w->motions[r] = kAnimalTemplate[r];
        // Only kinds 3, 4 and 5 have a fourth motion.
        w->motions[r].motion = r < 3 || (kind >= 3 && kind <= 5) ? body.motions[r] : nullptr;
    }
    AL_MotionCtrlInit(&w->motion, w->motions, 4);
    AL_MotionCtrlSet(&w->motion, kRowWalk);
    if (AL_AllocMoveWork(task) == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    w->head.position = *position;
    w->head.rotation.y = yaw;
    AL_SetMoveVelocity(task, *velocity);
    w->kind = static_cast<uint8_t>(kind);
    w->viewTimer = kAnimalInView;
    InitCollision(task, kAnimalShapes, 3, kAnimalCollisionKind);
    MotionWork scratch{};
    SetCollisionPreset(&w->head, &scratch, 4);
    w->state = kAnimalFree;
    w->step = kAnimalSetUp;
    // swimFrame derives its lift from the size of this value, so the floating depth stays the same
    // if it is changed; the leaps, which add a fixed 0.015, would change.
    AL_SetMoveGravity(task, -0.05f);
    GardenMoveWork* m = AL_GetMoveWork(task);
    m->probeHeight = 0.5f;
    m->spareHeight = 1.5f;
    m->footOffset = -1.5f;
    m->groundRestitution = 0.65f;
    m->groundFriction = 0.85f;
    AL_SaveMovePosition(task);
    // Written before the animal is registered with this entry, so the entry already names its kind
    // by then.
    if (saved != nullptr) saved->kind = static_cast<int16_t>(kind);
    AL_RegisterWorldEntry(kWorldKindAnimal, task, static_cast<uint16_t>(kind), saved);
    AL_SetWorldHoldDrop(task, -0.5f);
    AL_SetWorldHoldDistance(task, 1.3f);
    if (host::trace::enabled()) host::trace::event("garden", "animal " + std::to_string(kind));
    return task;
}

Task* AL_CreatePickupReceiverTask() {
    Task* task = CreateTask(kTaskWork, kAnimalTaskLevel, pickupReceiverExec);
    return task;
}
