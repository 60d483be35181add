/*
 * Runs three field objects: stones that stay put, a pillar that an event flag raises while it
 * sheds steam and rocks, and a sand entry that a flag opens. Each Main function sets the place
 * first, since land nodes and frames are built from it, then installs the callbacks. For the
 * pillar, the flag moves the state, the state runs a counter, and the counter gives the height
 * that the land node, the model and the rock bounces all read. Rocks sit in one pool owned by the
 * task and are kept in the pillar's local frame.
 */
#include "fields/orlumbra/rising_pillar.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/orlumbra/orlumbra_models.h"
#include "fields/orlumbra/story_flags.h"
#include "fields/orlumbra/treasure_ways.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"

// These accessors give per-object meanings to general work fields. The pillar's height and the
// sand's frame are the same float, so neither may be used on the other's task.
uint8_t& PillarStateOf(TaskWork* tw) { return tw->spareByteA; }
float& PillarHeight(TaskWork* tw) { return tw->workFloatA; }
RockParticlePool* RockPoolOf(TaskWork* tw) { return static_cast<RockParticlePool*>(tw->workPtrB); }
float& SandEntryFrame(TaskWork* tw) { return tw->workFloatA; }

namespace {

constexpr float kGravityStep = 0.027222222f;

// A land node of the object at its own offset from the place, turned with the
// task's yaw, at unit scale.
ObjectNode* PlaceNode(Task* task, const ObjectNode* object, uint32_t flags, bool offset) {
    if (object == nullptr) return nullptr;
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr) return nullptr;
    const Vec3& at = task->work->position;
    // The offset is added along the world axes as it stands; the yaw goes into the node's own
    // angles.
    const Vec3 pos = offset ? Vec3{at.x + object->position.x, at.y + object->position.y, at.z + object->position.z} : at;
    *node = {object->flags, object->model, pos, {0, task->work->rotation.y, 0}, {1, 1, 1}, nullptr, nullptr};
    RegisterDynamicCollision(flags, task, node);
    return node;
}

// ---- the stepping stones ----

constexpr Vec3 kStonesPlace = {-1507.74f, -411.085f, 2120.7f};

void DrawStones(Task* task) {
    ObjectNode* stones = Orlumbra.objects[45];
    if (stones == nullptr) return;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, task->work->position.x, task->work->position.y, task->work->position.z);
    DrawObject(stones);
    kvPopMatrix1();
}

void StonesExec(Task* task) {
    SetSolidNearPlayer(task->work, 1500.0f);
    DrawStones(task);
}

// ---- the rising pillar ----

constexpr int kPillarModel = 5, kRockModel = 7, kPillarTexlist = 2, kPillarGround = 46;
// Yaws at 65536 to a turn: ahead and a quarter turn to either side. The half turn, 32768, is
// absent, so Bounce tests no face there.
constexpr int32_t kFaces[3] = {0, 16384, 49152};
constexpr SpriteFxParams kSteam = {2.0f, 0.04f, 0.04f, 0.2f, 0.03f, {}, {}, 1.0f, 1.0f, 1.0f, 1.0f};
constexpr SpriteFxParams kDust = {0.8f, 0.04f, 0.08f, 0.05f, 0.04f, {}, {}, 0.4f, 1.0f, 1.0f, 1.0f};
// Slant distance from the apex down the middle of a face to its base edge. Bounce measures along
// the tilted face, so it needs this and not the upright height.
const float kFaceLength = std::sqrt(kPyramidHeight * kPyramidHeight + kPyramidFaceHalfWidth * kPyramidFaceHalfWidth);

uint16_t& PillarCounter(TaskWork* tw) { return tw->spareWord; }

// Records and list heads are one allocation, so this single free takes back all rocks, flying or
// not.
void FreePillar(Task* task) {
    ReleaseDynamicObjectClear(task);
    if (task->work->workPtrB != nullptr) FreeMemory(task->work->workPtrB);
    task->work->workPtrB = nullptr;
}

// Local to world for the pillar's base. The current height is left out on purpose of the rocks:
// they keep their own positions while the pillar moves beneath them, and height is passed
// separately where it matters.
Matrix PillarFrame(const TaskWork* tw) {
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(&m, tw->rotation.y);
    return m;
}

// Place and velocity come in the pillar's frame. The place is turned and moved, the velocity just
// turned; the size replaces the one in the look.
void Throw(const Matrix& frame, const SpriteFxParams& look, Vec3 at, Vec3 velocity, float size) {
    SpriteFxParams fx = look;
    fx.size = size;
    kvTransformPoint(&frame, &at, &fx.position);
    kvTransformVector(&frame, &velocity, &fx.velocity);
    SpawnSpriteFxSpinFromDesc(&fx);
}

float R() { return Random01(); }
// Spreads the random number evenly about zero: 0.25 gives -0.5 and 0.75 gives 0.5.
float S() { return 2.0f * Random01() - 1.0f; }

// Makes three separate 17% rolls a step: steam on the negative x side, steam on the positive z
// side, and a rock. An empty pool skips the rock but not the steam.
void ThrowFromPillar(TaskWork* tw, RockParticlePool* pool) {
    const Matrix frame = PillarFrame(tw);
    if (R() < 0.17f) Throw(frame, kSteam, {-130.0f, 40.0f, 140.0f * S()}, {-3.5f, 0.0f, 0.0f}, kSteam.size);
    if (R() < 0.17f) Throw(frame, kSteam, {140.0f * S(), 40.0f, 135.0f}, {0.0f, 0.0f, 3.5f}, kSteam.size);
    if (R() >= 0.17f) return;
    RockParticle* p = TakeRockParticle(pool);
    if (p == nullptr) return;
    const Vec3 v = {1.5f * S(), 0.3f, 1.5f * S()};
    // The share of the way down the face, from 0.3 to 0.7. The square root evens out the spread by
    // area, since the face widens downwards; b then picks a point across the width at that depth.
    // With a = 0.5 and b = 0.25 the rock starts at x = 0, y = 152 plus the height, z = 85, before
    // the velocity is added.
    const float a = std::sqrt(0.4f * R() + 0.09f);
    const float b = R() * a;
    p->velocity = v;
    p->position = {-170.0f * a + 340.0f * b + v.x, -300.0f * a + PillarHeight(tw) + 302.0f, 170.0f * a + v.z};
    for (int32_t& angle : p->angle) angle = static_cast<int32_t>(65536.0f * S());
    for (int32_t& spin : p->spin) spin = static_cast<int32_t>(16384.0f * S());
    p->scale = 1.8f * R() + 0.4f;
    // In steps. At a 17% chance a step, this bounds the average number alive at about 34.
    p->life = 200;
}

// The face's frame: its apex at the origin, the face the plane z = 0 with
// the outside at positive z.
Matrix FaceFrame(int32_t faceAngle, float height) {
    Matrix m;
    kvLoadIdentity(&m);
    // The last call acts on a point first: the raised apex is moved to the origin, then the face
    // is yawed, then tilted upright into the plane z = 0.
    kvRotateX(&m, kPyramidSlope);
    if (faceAngle != 0) kvRotateY(&m, faceAngle);
    kvTranslate(&m, 0.0f, -(kPyramidHeight + height), 0.0f);
    return m;
}

// Bounces the rock off the first face its step crosses; the new position
// and velocity are written back in the pillar's frame.
void Bounce(RockParticle& p, Vec3& next, float height) {
    // Expects next to be the position plus the velocity, as the step share below relies on it.
    // Faces are tried in list order and the first hit ends the search, so a step bounces at most
    // once.
    for (int32_t face : kFaces) {
        Matrix m = FaceFrame(face, height);
        Vec3 pp, np, vp;
        kvTransformPoint(&m, &p.position, &pp);
        kvTransformPoint(&m, &next, &np);
        kvTransformVector(&m, &p.velocity, &vp);
        // Counts just a passage from outside to inside; a rock already behind the plane, or
        // leaving it, is let through.
        if (!(pp.z >= 0.0f && np.z <= 0.0f)) continue;
        // Share of the step spent before contact: 1 unit out at speed -4 gives 0.25. A nearly
        // parallel step takes 0.5 instead, which avoids dividing by almost zero.
        const float t = vp.z <= -0.001f ? -pp.z / vp.z : 0.5f;
        const float x = pp.x + t * vp.x, y = pp.y + t * vp.y;
        // Keeps the hit inside the triangle. The apex is y = 0, and halfway down the face x may
        // reach half of the half width.
        if (!(-kFaceLength <= y && y <= -std::fabs(x) * kFaceLength / kPyramidFaceHalfWidth)) continue;
        vp.z *= -0.9f;
        vp.x *= 0.8f;
        vp.y *= 0.8f;
        for (int32_t& s : p.spin) s = static_cast<int32_t>(static_cast<float>(s) * 0.9f);
        // Spends the rest of the step at the new speed. In the example above, -4 becomes 3.6 and
        // the rock ends 0.75 * 3.6 = 2.7 outside the face.
        np = {x + (1.0f - t) * vp.x, y + (1.0f - t) * vp.y, (1.0f - t) * vp.z};
        Matrix back = m;
        kvInvertMatrix(&back);
        kvTransformPoint(&back, &np, &next);
        kvTransformVector(&back, &vp, &p.velocity);
        return;
    }
}

void DrawPillar(Task* task) {
    TaskWork* tw = task->work;
    if (FindPlayerInSphere(&tw->position, 3000.0f) == 0) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    if (Model* pillar = Orlumbra.models[kPillarModel]) {
        SetTexlist(Orlumbra.texlists[kPillarTexlist]);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, 0.0f, PillarHeight(tw), 0.0f);
        DrawModel(pillar);
        kvPopMatrix1();
    }
    // Drawn after the height translation is popped, because rock positions already contain the
    // height they were thrown from.
    Model* rock = Orlumbra.models[kRockModel];
    const RockParticlePool* pool = RockPoolOf(tw);
    for (const RockParticle* p = pool != nullptr ? pool->active : nullptr; rock != nullptr && p != nullptr; p = p->next) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, p->position.x, p->position.y, p->position.z);
        kvRotateXYZ(nullptr, p->angle[0], p->angle[1], p->angle[2]);
        kvScale(nullptr, p->scale, p->scale, p->scale);
        DrawModel(rock);
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

void PillarExec(Task* task) {
    TaskWork* tw = task->work;
    // With no player in range the whole step is skipped, so a rise halts at its counter and rocks
    // hang until someone returns.
    if (FindPlayerInSphere(&tw->position, 3000.0f) == 0) return;
    SetSolidNearPlayer(tw, 390.0f);
    const int32_t flag = PillarFlag();
    const bool set = flag >= 0 && GetEventFlag(flag) != 0;
    uint8_t& state = PillarStateOf(tw);
    float& height = PillarHeight(tw);
    // A cleared flag drops the pillar at once, without a descent. During a rise the flag is not
    // consulted; the rise finishes first and the drop comes a step later.
    if (state == kPillarUp && !set) {
        height = 0.0f;
        state = kPillarDown;
    } else if (state == kPillarDown && set) {
        PillarCounter(tw) = 0;
        state = kPillarRising;
    }
    if (state == kPillarRising) {
        const int32_t c = PillarCounter(tw);
        // A steady climb of 0.04 a step with a shake on top. The three waves advance 3/16, 4/16
        // and 5/16 of a turn a step, so the shake repeats every 16 steps: at c = 16 it is zero and
        // the height is 0.64.
        height = static_cast<float>(c) * 0.04f + 0.23f * kvSin(c * 12288) + 0.18f * kvSin(c * 16384) + 0.1f * kvSin(c * 20480);
        if (RockParticlePool* pool = RockPoolOf(tw)) ThrowFromPillar(tw, pool);
        // The rise takes 1000 steps; the last computed height is replaced by the exact resting
        // one.
        if (++PillarCounter(tw) > 999) {
            height = kPillarRisen;
            state = kPillarUp;
        }
    }
    // Must follow the height update, or the ground players stand on would lag behind the drawn
    // pillar.
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) node->position.y = tw->position.y + height;
    // Runs in every state, so rocks still in the air when the rise ends go on falling.
    if (RockParticlePool* pool = RockPoolOf(tw)) MoveRockParticles(tw, pool, height);
    DrawPillar(task);
}

// ---- the sand entry ----

constexpr Vec3 kSandPlace = {-1583.5f, 59.61f, -65.08f};
constexpr int32_t kSandAngleZ = -12933;
constexpr int kSandObject = 113, kSandMotion = 1;
// Indexed by the current character; -1 means the sand does not open for that one.
constexpr int16_t kSandFlags[8] = {158, -1, 218, -1, -1, -1, -1, -1};
constexpr CollisionEntry kSandRow = {0, kShapeBox, 0x27, 0xE0, 0x2020, {-1581.0f, 67.0f, -66.0f}, 22.0f, 30.0f, 50.0f, 0, {0, 0, 0}};
constexpr SpriteFxParams kSand = {0.5f, 0.038f, 0.19f, 0.06f, -0.01f, {}, {}, 1.0f, 1.0f, 1.0f, 1.0f};

bool SandFlagSet() {
    const uint32_t c = GetCurrentCharacter();
    return c < 8 && kSandFlags[c] >= 0 && GetEventFlag(kSandFlags[c]) != 0;
}

void DrawSandEntry(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* sand = Orlumbra.objects[kSandObject];
    Motion* shape = Orlumbra.motions[kSandMotion];
    if (sand == nullptr || shape == nullptr || FindPlayerInSphere(&tw->position, 500.0f) == 0) return;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZ(nullptr, tw->rotation.z);
    DrawShapeMotion(sand, shape, shape, SandEntryFrame(tw));
    kvPopMatrix1();
}

void SandEntryExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kSandClosed:
        RegisterCollision(tw);
        if (SandFlagSet()) {
            tw->scale = tw->position;
            tw->mode = kSandOpening;
        }
        break;
    case kSandOpening: {
        SandEntryFrame(tw) += 0.1f;
        if (SandEntryFrame(tw) > kSandOpenFrame) {
            // Clamps to the last shape and leaves before RegisterCollision, so the box stops
            // blocking from this step on. Nothing in the open mode looks at the flag again.
            SandEntryFrame(tw) = kSandOpenFrame;
            DisableCollisionEntry(tw, 0);
            tw->mode = kSandOpen;
            break;
        }
        RegisterCollision(tw);
        const float r = Random01();
        SpriteFxParams fx = kSand;
        // Half to full size; the place below varies by up to 20 units in height and 25 in z around
        // the sand object's own offset.
        fx.size = (r + 1.0f) * 0.5f;
        const ObjectNode* sand = Orlumbra.objects[kSandObject];
        const Vec3 first = sand != nullptr ? sand->position : Vec3{0.0f, 0.0f, 0.0f};
        fx.position = {tw->position.x + first.x, tw->position.y + first.y + (Random01() - 0.5f) * 40.0f,
                       tw->position.z + first.z + (Random01() - 0.5f) * 50.0f};
        SpawnSpriteFxSpinFromDesc(&fx);
        break;
    }
    default: break;
    }
    DrawSandEntry(task);
}

} // namespace

// The flag that holds the pillar up, or -1 for characters who never raise it. Once flag 174 is set
// the watched flag becomes 175, so a pillar raised by the earlier flag drops until 175 is set as
// well.
int32_t PillarFlag() {
    if (GetCurrentCharacter() != Character::Zibex) return -1;
    return GetEventFlag(174) != 0 ? 175 : kStatueFlag;
}

RockParticle* TakeRockParticle(RockParticlePool* pool) {
    RockParticle* p = pool->free;
    if (p == nullptr) return nullptr;
    // The free list must move on before the record is cleared, since clearing wipes its next
    // pointer.
    pool->free = p->next;
    *p = {};
    p->next = pool->active;
    pool->active = p;
    return p;
}

void MoveRockParticles(const TaskWork* pillar, RockParticlePool* pool, float height) {
    const Matrix frame = PillarFrame(pillar);
    // Points at the link that leads to the current rock, so removal needs no previous record or
    // special case for the head. After a removal it stays put, as it already leads to the next
    // rock.
    RockParticle** link = &pool->active;
    while (RockParticle* p = *link) {
        if (p->life == 0 || p->position.y <= -5.0f) {
            *link = p->next;
            p->next = pool->free;
            pool->free = p;
            continue;
        }
        Vec3 next = {p->position.x + p->velocity.x, p->position.y + p->velocity.y, p->position.z + p->velocity.z};
        // Comes before drag and gravity, which would break the match between velocity and next
        // that the bounce needs.
        Bounce(*p, next, height);
        p->velocity.x *= 0.99f;
        p->velocity.z *= 0.99f;
        // Drag and gravity balance at a fall of about 2.72 units a step.
        p->velocity.y = p->velocity.y * 0.99f - kGravityStep;
        p->position = next;
        for (int k = 0; k < 3; ++k) {
            p->angle[k] += p->spin[k];
            // The cast drops the fraction, so small spins reach zero: 50 becomes 49, and 1 becomes
            // 0.
            p->spin[k] = static_cast<int32_t>(static_cast<float>(p->spin[k]) * 0.99f);
        }
        // A rock starting at 200 puffs first at 195 and last at 15, if it stays up that long.
        if (p->life % 15 == 0) Throw(frame, kDust, p->position, p->velocity, kDust.size * p->scale);
        --p->life;
        link = &p->next;
    }
}

void SteppingStonesMain(Task* task) {
    TaskWork* tw = task->work;
    tw->position = kStonesPlace;
    if (task->extWork != nullptr) *task->extWork = TaskExtWork{};
    tw->objectPtr = PlaceNode(task, Orlumbra.objects[22], 0x20000000, true);
    // The second node has its own field, and the destructor below releases both.
    tw->workPtrA = PlaceNode(task, Orlumbra.objects[21], 0x20001000, true);
    task->destructor = ReleaseTwoDynamicObjects;
    task->display = DrawStones;
    task->exec = StonesExec;
    tw->mode = 1;
}

void RisingPillarMain(Task* task) {
    TaskWork* tw = task->work;
    tw->position = kPillarPlace;
    tw->rotation.y = 0;
    auto* pool = static_cast<RockParticlePool*>(AllocMemoryZero(1, sizeof(RockParticlePool)));
    if (pool != nullptr) {
        // Chains the records into the free list. The zeroed allocation already leaves the active
        // list empty; without a pool the pillar still works, but sheds nothing.
        for (int k = 0; k < kRockParticleCount; ++k) pool->records[k].next = k + 1 < kRockParticleCount ? &pool->records[k + 1] : nullptr;
        pool->free = &pool->records[0];
    }
    tw->workPtrB = pool;
    if (task->extWork != nullptr) *task->extWork = TaskExtWork{};
    const uint32_t registration = GetCurrentCharacter() == Character::Zibex ? 0x8000001u : 1u;
    tw->objectPtr = PlaceNode(task, Orlumbra.objects[kPillarGround], registration, false);
    // A flag already set at start puts the pillar straight at the top, with no rise or debris.
    const int32_t flag = PillarFlag();
    const bool up = flag >= 0 && GetEventFlag(flag) != 0;
    PillarHeight(tw) = up ? kPillarRisen : 0.0f;
    PillarStateOf(tw) = up ? kPillarUp : kPillarDown;
    // PlaceNode put the ground at the base, so a raised start has to lift it here.
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) node->position.y = tw->position.y + PillarHeight(tw);
    task->destructor = FreePillar;
    task->display = DrawPillar;
    task->exec = PillarExec;
    tw->mode = 1;
}

void SandEntryMain(Task* task) {
    TaskWork* tw = task->work;
    tw->position = kSandPlace;
    tw->rotation.z = kSandAngleZ;
    InitCollision(task, &kSandRow, 1, 4);
    task->destructor = static_cast<void (*)(Task*)>(NullFunction);
    task->display = DrawSandEntry;
    task->exec = SandEntryExec;
    // Starting open skips the animation, and the box set up above is never registered by the exec
    // in that mode.
    if (SandFlagSet()) {
        SandEntryFrame(tw) = kSandOpenFrame;
        tw->mode = kSandOpen;
    } else {
        SandEntryFrame(tw) = 0.0f;
        tw->mode = kSandClosed;
    }
}
