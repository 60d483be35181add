/*
 * Runs the pier that the sea creature smashes, plus two plain props, KasaMain and BedMain.
 * PierMain sets up the walkable land and the side boxes; PierExec then measures the distance to
 * the creature's head on each run and calls BreakPier when it is close. BreakPier works out a
 * fling direction, stores it in the pier's scale.x and scale.z, and creates one child task per
 * plank, which reads it back through its parent. The planks wait, rise, fall, sink and vanish by
 * their own modes, while the pier keeps running them until their time is up.
 */
#include "stages/tidemarl/pier.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/gusteryn/breakaways.h"
#include "stages/tidemarl/sea_creature.h"

PierModels PierData;
int32_t PierCrashSoundCounter;

namespace {

// Both limits are squared distances: 500 units for removing the pier and 75 for the creature's
// head breaking it. Comparing squares saves a square root per run.
constexpr float kPierRangeSq = 250000.0f;
constexpr float kPierBreakSq = 5625.0f;
constexpr float kPierSolidRadius = 50.0f;
constexpr uint16_t kSolidFlag = 0x0100;
constexpr uint32_t kDynamicFlags = 0x68000001u;
constexpr uint8_t kPropCollisionKind = 4;
constexpr int32_t kCrashSound = 42;
constexpr float kSurface = -1.5f;

const CollisionEntry kPierShapes[2][2] = {
    {{0, kShapeBox, 0x77, 0, 0, {23.5f, 5.5f, 0}, 1.0f, 4.0f, 25.0f, 0, {0, 0, 0}},
     {0, kShapeBox, 0x77, 0, 0, {-23.5f, 5.5f, 0}, 1.0f, 4.0f, 25.0f, 0, {0, 0, 0}}},
    {{0, kShapeBox, 0x77, 0, 0, {0, 5.5f, -23.5f}, 25.0f, 4.0f, 1.0f, 0, {0, 0, 0}},
     {0, kShapeBox, 0x77, 0, 0, {-23.5f, 5.5f, 0}, 1.0f, 4.0f, 25.0f, 0, {0, 0, 0}}},
};
const CollisionEntry kKasaShapes[2] = {
    {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 11.0f, 0}, 1.0f, 11.0f, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0, 0, {0, 23.0f, 0}, 10.0f, 0, 0, 0, {0, 0, 0}},
};
const CollisionEntry kBedShapes[2] = {
    {0, kShapeBox, 0x77, 0, 0, {4.5f, 2.0f, 0}, 7.0f, 2.0f, 5.0f, 0, {0, 0, 0}},
    {0, kShapeRolledBlock, 0x77, 0, 0, {-6.5f, 7.0f, 0}, 3.5f, 2.0f, 5.0f, 0, {0, 0, 0}},
};

uint8_t& Kind(TaskWork* tw) { return tw->subMode; }
uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }
// The scale is not used as a size here. scale.y carries the kind at start, and x and z are
// overwritten with the fling when the pier breaks.
float& FlingX(TaskWork* tw) { return tw->scale.x; }
float& FlingZ(TaskWork* tw) { return tw->scale.z; }
// Pieces keep their object in word A.
ObjectNode* PieceObject(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }

struct PieceMotion {
    Vec3 velocity;
    int32_t spinX, spinY;
};
PieceMotion* MotionOf(Task* t) { return t->motionWork->As<PieceMotion>(); }

// A zero-length input gives a zero vector instead of a division by zero, for instance when the
// creature isn't moving.
Vec3 Normalised(float x, float z) {
    const float l = std::sqrt(x * x + z * z);
    return l > 0.0f ? Vec3{x / l, 0.0f, z / l} : Vec3{0.0f, 0.0f, 0.0f};
}

// Set as the pier's destructor, so the land object and any planks still flying are given up
// however the pier ends.
void ReleasePier(Task* task) {
    ReleaseDynamicObject(task);
    DestroyChildTasks(task);
}

// Pushes along the pier's yaw axis, turned round if that would go against the creature's movement.
// At yaw 0 with the creature moving toward -z, the axis (0, 1) flips and the player gets (0, 2,
// -8).
void ThrowPlayerOff(const TaskWork* tw) {
    const Vec3 v = SeaCreature.velocity;
    float dx = kvSin(tw->rotation.y), dz = kvCos(tw->rotation.y);
    if (v.x * dx + v.z * dz < 0.0f) {
        dx = -dx;
        dz = -dz;
    }
    SetPlayerVelocity(0, 8.0f * dx, 2.0f, 8.0f * dz);
}

void BreakPier(Task* task) {
    TaskWork* tw = task->work;
    const Vec3 v = SeaCreature.velocity;
    const float ax = tw->position.x - SeaCreature.head.x, az = tw->position.z - SeaCreature.head.z;
    // The sign of the cross product tells which side of the creature's path the pier is on, and s
    // points to that side. With the creature moving along +z and the pier straight out at +x, s
    // and a are both (1, 0), so the fling is 2.9 + 1.2 = 4.1 in x and 0 in z.
    const Vec3 s = ax * v.z - az * v.x < 0.0f ? Normalised(-v.z, v.x) : Normalised(v.z, -v.x);
    const Vec3 a = Normalised(ax, az);
    FlingX(tw) = 2.9f * s.x + 1.2f * a.x;
    FlingZ(tw) = 2.9f * s.z + 1.2f * a.z;
    tw->flags &= static_cast<uint16_t>(~kSolidFlag);
    tw->mode = kPierBroken;
    Counter(tw) = 0;
    // DrawPier returns early on a null display, so the whole deck disappears as the planks take
    // over.
    task->display = nullptr;
    if (IsPlayerOnObject(0, task)) ThrowPlayerOff(tw);
    // The list holds the planks only (the whole deck is kept apart), so
    // every one of them flies.
    ObjectNode* const* list = PierData.pieces[Kind(tw) & 1];
    for (int i = 0; i < 25 && list[i] != nullptr; ++i) {
        Task* c = CreateChildTask(kTaskMotionWork | kTaskWork, PierPieceExec, task);
        if (c == nullptr || c->work == nullptr || c->motionWork == nullptr) continue;
        c->work->objectPtr = list[i];
        c->work->position = {tw->position.x + list[i]->position.x, tw->position.y + list[i]->position.y,
                             tw->position.z + list[i]->position.z};
        c->work->rotation.y = tw->rotation.y;
    }
    // Shared by all piers, so that a row of them breaking together doesn't play the sound each
    // time: one break plays it and sets 2, the next two stay silent and count down, and the fourth
    // plays again.
    if (PierCrashSoundCounter != 0) {
        --PierCrashSoundCounter;
    } else {
        PlaySound(kCrashSound, nullptr, 0, 0);
        PierCrashSoundCounter = 2;
    }
}

void SetUpPiece(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* pier = task->parent != nullptr ? task->parent->work : nullptr;
    const float fx = pier != nullptr ? pier->scale.x : 0.0f, fz = pier != nullptr ? pier->scale.z : 0.0f;
    PieceMotion* m = MotionOf(task);
    const float r = Random01();
    // Staggers the planks: 60% rise at once, 15% wait 2 runs, 20% wait 3 and 5% wait 5.
    if (r <= 0.6f) {
        tw->mode = kPlankRising;
    } else {
        tw->mode = kPlankWaiting;
        Counter(tw) = r <= 0.75f ? 2 : (r <= 0.95f ? 3 : 5);
    }
    // Random01 isn't centred here, so planks keep the sign of the fling and go from 0 to 1.8 times
    // its size; a fling of 4.1 gives up to 7.38.
    m->velocity.x = Random01() * fx * 1.8f;
    m->velocity.y = Random01() * 1.5f + 2.5f;
    m->velocity.z = Random01() * fz * 1.8f;
    m->spinY = static_cast<int32_t>((Random01() - 0.5f) * 1800.0f);
    m->spinX = static_cast<int32_t>((Random01() - 0.5f) * 3000.0f);
    task->display = DrawGusterynPart;
    task->destructor = NullFunction;
}

void Fly(TaskWork* tw, PieceMotion* m) {
    tw->position.x += m->velocity.x;
    tw->position.y += m->velocity.y;
    tw->position.z += m->velocity.z;
    tw->rotation.y += m->spinY;
    tw->rotation.x += m->spinX;
    m->velocity.y -= 0.1f;
}

// The flag chooses the draw call as well as the rotations: without it, x and z turns are ignored
// and the sorted drawer is used.
void DrawProp(const TaskWork* tw, ObjectNode* object, bool allRotations) {
    if (LogicPassesLeft != 0 || object == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (allRotations) {
        if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
        if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    }
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (allRotations) DrawObjectCulled(object, 1.0f);
    else DrawObjectCulledSorted(object, 1, 1.0f);
    kvPopMatrix1();
}

} // namespace

void PierMain(Task* task) {
    TaskWork* tw = task->work;
    // Bit 0 of the truncated value, so odd numbers give kind 1: 3.7 becomes 3, then 1.
    Kind(tw) = static_cast<uint8_t>(static_cast<int32_t>(tw->scale.y) & 1);
    tw->mode = kPierStanding;
    Counter(tw) = 0;
    // If the land model is unbound or no dynamic object is free, the pier still runs with its two
    // side boxes alone.
    if (PierData.land != nullptr) {
        if (ObjectNode* node = AllocDynamicObject()) {
            node->flags = 16;
            node->scale = {1.0f, 1.0f, 1.0f};
            node->rotation[0] = node->rotation[2] = 0;
            node->rotation[1] = tw->rotation.y;
            node->position = tw->position;
            node->model = PierData.land->model;
            tw->objectPtr = node;
            RegisterDynamicCollision(kDynamicFlags, task, node);
        }
    }
    tw->flags |= kSolidFlag;
    InitCollision(task, kPierShapes[Kind(tw)], 2, kPropCollisionKind);
    task->exec = PierExec;
    task->display = DrawPier;
    task->destructor = ReleasePier;
}

void PierExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kPierRangeSq)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kPierStanding: {
        // The solid flag is refreshed on each run and is on only while a player is within 50
        // units.
        if (FindPlayerInSphere(&tw->position, kPierSolidRadius)) tw->flags |= kSolidFlag;
        else tw->flags &= static_cast<uint16_t>(~kSolidFlag);
        const float dx = SeaCreature.head.x - tw->position.x, dy = SeaCreature.head.y - tw->position.y,
                    dz = SeaCreature.head.z - tw->position.z;
        // The task check matters because the head position means nothing when no creature exists.
        if (SeaCreature.task != nullptr && dx * dx + dy * dy + dz * dz < kPierBreakSq) {
            BreakPier(task);
            break;
        }
        if (tw->collision != nullptr) RegisterCollision(tw);
        DrawPier(task);
        break;
    }
    case kPierBroken:
        if (++Counter(tw) <= kPierPiecesLife) {
            RunChildTasks(task);
        } else {
            tw->mode = kPierGone;
            DestroyChildTasks(task);
        }
        break;
    default: break;
    }
}

void DrawPier(Task* task) {
    if (task->display == nullptr) return;
    DrawProp(task->work, PierData.whole[Kind(task->work) & 1], true);
}

void PierPieceExec(Task* task) {
    TaskWork* tw = task->work;
    PieceMotion* m = MotionOf(task);
    // A null destructor marks a plank that hasn't been set up; SetUpPiece fills it in, so this
    // happens once, on the first run.
    if (task->destructor == nullptr) SetUpPiece(task);
    switch (tw->mode) {
    case kPlankWaiting:
        if (--Counter(tw) == 0) tw->mode = kPlankRising;
        break;
    case kPlankRising:
        Fly(tw, m);
        if (m->velocity.y < 0.0f) tw->mode = kPlankFalling;
        break;
    case kPlankFalling:
        Fly(tw, m);
        // Below the surface the plank stops spinning and goes down at a steady 0.7 per run, while
        // its sideways drift shrinks by 7% a run. If the pier keeps running it, it sinks for 121
        // runs, about 85 units, and is then hidden.
        if (tw->position.y < kSurface) {
            tw->mode = kPlankSinking;
            Counter(tw) = 0;
            m->velocity.y = -0.7f;
        }
        break;
    case kPlankSinking:
        if (++Counter(tw) > 120) tw->mode = kPlankHidden;
        tw->position.x += m->velocity.x;
        tw->position.y += m->velocity.y;
        tw->position.z += m->velocity.z;
        m->velocity.x *= 0.93f;
        m->velocity.z *= 0.93f;
        break;
    default: task->display = nullptr; return;
    }
    if (PieceObject(tw) != nullptr) DrawProp(tw, PieceObject(tw), true);
}

void KasaMain(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitCollision(task, kKasaShapes, 2, kPropCollisionKind);
        // Cleared because DrawProp is told to ignore these turns for this prop, which keeps the
        // collision upright like the picture.
        tw->rotation.x = tw->rotation.z = 0;
        task->destructor = NullFunction;
        tw->mode = 1;
    }
    if (KillIfOutOfRangeCapped(task)) return;
    if (tw->collision != nullptr) RegisterCollision(tw);
    DrawProp(tw, PierData.kasa, false);
}

void BedMain(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitCollision(task, kBedShapes, 2, kPropCollisionKind);
        task->destructor = NullFunction;
        tw->mode = 1;
    }
    // Setup comes before the range check, and the return matters: after a kill the work must not
    // be used for collision or drawing.
    if (KillIfOutOfRangeCapped(task)) return;
    if (tw->collision != nullptr) RegisterCollision(tw);
    DrawProp(tw, PierData.bed, true);
}
