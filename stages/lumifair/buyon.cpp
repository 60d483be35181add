/*
 * Drives one enemy through a mode machine: after a set-up pass, hop and turn lead to inflate,
 * chase, deflate and back to hop, and an attack from any of these leads to destroyed. Each pass of
 * BuyonMain moves the blob, steps its physics, tests for hits, saves the position, registers
 * collision, then runs and draws the child tasks. The children copy the blob's place and mode,
 * advance their own motion and write the frame back into the blob's work. hopMove reads that frame
 * on the next pass, so the animation times the take-offs, the landings and the hop sounds. Timers,
 * speeds and phases sit in general-purpose fields of TaskWork and EnemyWork, reached through small
 * accessors.
 */
#include "stages/lumifair/buyon.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "frontend/hud/counters.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/effect_tasks.h"
#include "objects/ground_query.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

BuyonModelSet BuyonModels;

namespace {

constexpr float kRangeSq = 1000.0f * 1000.0f;
constexpr float kSmallRadius = 30.0f;
constexpr float kInflatedRadius = 50.0f;
constexpr int kInflateFrames = 50;
constexpr int kChaseFrames = 600;
constexpr int kDeflateFrames = 30;
// A full turn is 0x10000, so this is just under 30 degrees to either side.
constexpr int32_t kOnCourse = 0x1554;
constexpr float kBodyHeight = 32.8415f;
constexpr float kDentRadius = 5.0f;
// Must match the largest radius in BuyonRestBody's ring table, since shapeJelly uses it to decide
// whether the player is over the body.
constexpr float kWidestRing = 10.61f;
enum SoundId : int32_t { kSoundInflate = 78, kSoundDeflate = 79, kSoundHop = 80, kSoundPush = 81 };

constexpr uint32_t kEntryFlags = 0x400;
// The index of an entry matters: startInflating and startDeflating switch entries 2 and 3 by
// number, and pushPlayers asks for hits on the same two. Both start disabled, so the small blob
// does not shove.
const CollisionEntry kBuyonShapes[4] = {
    {0, kShapeCapsule, 0x97, 0x28, kEntryFlags | kEntryDisabled, {0, 4.77f, 0}, 4.0f, 0, 0, 0, {0, 0, 0}},
    {0, kShapeCapsule, 0x97, 0x20, kEntryFlags, {0, 0, 0}, 4.0f, 0, 0, 0, {0, 0, 0}},
    {0, kShapeCapsule, 0x97, 0x29, kEntryFlags | kEntryDisabled, {0, 9.0f, 0}, 3.0f, 4.0f, 0, 0, {0, 0, 0}},
    {0, kShapeCapsule, 0x97, 0x29, kEntryFlags | kEntryDisabled, {0, 7.0f, 0}, 2.0f, 4.0f, 0, 0, {0, 0, 0}},
};

EnemyWork* workOf(Task* t) { return t != nullptr ? HungRecord<EnemyWork>(t->motionWork) : nullptr; }
int16_t& timer(TaskWork* tw) { return tw->spareHalf; }
// Holds the mode the blob was struck in, for destroyed. In the child tasks the same field is the
// part number instead.
uint8_t& prevMode(TaskWork* tw) { return tw->subMode; }
uint8_t& hopPhase(TaskWork* tw) { return tw->spareByteB; }
// Written by the children in BuyonPartMain, not by the blob itself.
float& animFrame(TaskWork* tw) { return tw->workFloatA; }
// Motion frames per pass, which the children read from the parent; scale.x is therefore not a
// drawing scale here.
float& animSpeed(TaskWork* tw) { return tw->scale.x; }
float& speed(EnemyWork* ew) { return ew->kindWord0.f; }

// The heading the blob moves along: x grows by its sine, z falls by its cosine.
int32_t headingTo(const Vec3& from, const Vec3& to) {
    // A target straight toward -z gives 0, one toward +x gives 0x4000, and one toward -x gives
    // -0x4000, which the mask turns into 0xC000.
    const float a = std::atan2(to.x - from.x, -(to.z - from.z));
    return static_cast<int32_t>(a * (65536.0f / 6.2831855f)) & 0xFFFF;
}

bool onCourse(int32_t heading, int32_t wanted) { return AngleAbsDiff(heading, wanted) <= kOnCourse; }

// footOffset is the negative of queryOffset.y and the two must change together. ledgeDrop is set
// only here, so the inflated shape keeps this value.
void smallShape(EnemyWork* ew) {
    ew->queryOffset = {0.0f, 4.7656f, 0.0f};
    ew->bodyHeight = 10.0f;
    ew->wallRadius = 5.0f;
    ew->footOffset = -4.7656f;
    ew->ledgeDrop = 31.84f;
}

void inflatedShape(EnemyWork* ew) {
    ew->queryOffset = {0.0f, 7.57f, 0.0f};
    ew->bodyHeight = 37.0f;
    ew->wallRadius = 10.61f;
    ew->footOffset = -7.57f;
}

// Picks a point up to 10 from home on x and on z, at the blob's present height. homePos must be
// set first. Plain hopping never steers, so the new wantedAngle takes effect only in kBuyonTurn.
void newHopTarget(TaskWork* tw, EnemyWork* ew) {
    ew->targetPos = {ew->homePos.x + 20.0f * (Random01() - 0.5f), tw->position.y,
                     ew->homePos.z + 20.0f * (Random01() - 0.5f)};
    ew->wantedAngle = headingTo(tw->position, ew->targetPos);
}

bool lastHitWasKind(const TaskWork* tw, uint16_t kind) {
    const CollisionInfo* c = tw->collision;
    return c != nullptr && (c->flags & kCollisionHit) && c->lastOther != nullptr && c->lastOther->kind == kind;
}

void setUp(Task* task, TaskWork* tw) {
    InitCollision(task, kBuyonShapes, 4, 3);
    EnemyWork* ew = AllocEnemyWork(task, tw);
    if (ew == nullptr) return;
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, kSmallRadius);
    tw->mode = kBuyonHop;
    animSpeed(tw) = 1.0f;
    animFrame(tw) = 0.0f;
    timer(tw) = 0;
    hopPhase(tw) = 0;
    task->display = BuyonDisplay;
    task->destructor = DestroyChildTasks;
    for (int k = 0; k < kBuyonParts; ++k) {
        Task* part = CreateChildTask(kTaskWork, BuyonPartMain, task);
        if (part == nullptr) continue;
        // subMode picks the part's motion in partAction. The child's mode is left alone, and
        // BuyonBodyDisplay draws nothing while it is 0, that is until BuyonPartMain has run once.
        part->work->subMode = static_cast<uint8_t>(k);
        part->work->position = tw->position;
        part->work->rotation = tw->rotation;
        part->display = BuyonBodyDisplay;
    }
    ew->viewAngle = 0x1555;
    ew->searchRangeSq = 10000.0f;
    ew->nearRangeSq = 2500.0f;
    ew->turnSpeed = 182;
    EnemySetHome(tw, ew);
    // Gives the bounce back from a wall a valid place to return to, even on the first pass of
    // hopping.
    ew->savedPos = tw->position;
    ew->flags |= kEnemyShadow;
    ew->shadowSize = 1.0f;
    ew->shadowDepth = 0.8f;
    ew->wallBounce = 0.5f;
    ew->floorBounce = 0.8f;
    smallShape(ew);
    speed(ew) = 0.0f;
    newHopTarget(tw, ew);
}

// The height test comes first, so a player 30 or more above or below never wakes the blob. With
// the ranges from setUp, 10000 and 2500 are squares of 100 and 50, so the larger one decides.
bool playerNear(TaskWork* tw, EnemyWork* ew) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr || std::fabs(p->position.y - tw->position.y) >= 30.0f) return false;
    const float d2 = EnemyDistSqToPlayer(tw, 0);
    return d2 < ew->searchRangeSq || d2 < ew->nearRangeSq;
}

// The bigger shape, the wider collision radius and the two shoving entries go on together;
// startDeflating must undo the same set.
void startInflating(TaskWork* tw, EnemyWork* ew) {
    tw->mode = kBuyonInflate;
    timer(tw) = 0;
    EnableCollisionEntry(tw, 2);
    EnableCollisionEntry(tw, 3);
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, kInflatedRadius);
    inflatedShape(ew);
    ew->shadowSize = 1.0f;
}

void startDeflating(TaskWork* tw, EnemyWork* ew) {
    tw->mode = kBuyonDeflate;
    // The chase ran its motion at 1.5; without this the deflating and hopping motions would run
    // fast and the take-off frames would fall differently.
    animSpeed(tw) = 1.0f;
    timer(tw) = 0;
    speed(ew) = 0.0f;
    DisableCollisionEntry(tw, 2);
    DisableCollisionEntry(tw, 3);
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, kSmallRadius);
    smallShape(ew);
}

void hopMove(TaskWork* tw, EnemyWork* ew) {
    const float f = animFrame(tw);
    // At one frame per pass this holds on frames 13, 14 and 15, so the launch speeds are set three
    // times over. The window is wide enough that a fractional frame cannot step past it.
    const bool takeOff = std::fabs(f - 14.0f) <= 1.0f;
    const bool airborne = f >= 14.0f && f <= 30.0f;
    int32_t& heading = tw->rotation.y;
    switch (tw->mode) {
    case kBuyonHop:
        if (takeOff) {
            speed(ew) = 1.6f;
            ew->velocity.y = 2.0f;
        }
        // The glide loses 0.1 a pass from 1.6, counting from frame 14. After frame 15 it stands at
        // 1.5 and it runs out at about frame 30; anything that would fall below 0.1 becomes 0.
        if (airborne) speed(ew) = speed(ew) - 0.1f < 0.1f ? 0.0f : speed(ew) - 0.1f;
        break;
    case kBuyonTurn:
        if (takeOff) ew->velocity.y = 2.0f;
        // Turning happens only in the air. At 182 units, about one degree, over frames 14 to 30,
        // one hop turns the blob some 17 degrees, so a large turn takes several hops.
        if (airborne) heading = static_cast<int32_t>(AngleApproach(heading, ew->wantedAngle, ew->turnSpeed));
        // Close enough is within kOnCourse, so the blob leaves the turn up to 30 degrees off its
        // target.
        if (onCourse(heading, ew->wantedAngle)) {
            tw->mode = kBuyonHop;
            speed(ew) = 0.0f;
        }
        break;
    case kBuyonChase: {
        if (const TaskWork* p = PlayerTaskWorks[0]) {
            ew->targetPos = p->position;
            ew->wantedAngle = headingTo(tw->position, p->position);
        }
        heading = static_cast<int32_t>(AngleApproach(heading, ew->wantedAngle, ew->turnSpeed));
        // The blob brakes when it faces away from the player and in two spans of the motion.
        // Braking is sharp and speeding up is slow: from 0.21 two slow passes bring it to 0, while
        // getting back to 0.21 takes about 11 passes.
        const bool slow = !onCourse(heading, ew->wantedAngle) || (f >= 9.0f && f <= 15.0f) || (f >= 39.0f && f <= 45.0f);
        if (slow) speed(ew) = speed(ew) - 0.2f < 0.0f ? 0.0f : speed(ew) - 0.2f;
        else speed(ew) = speed(ew) + 0.02f > 0.21f ? 0.21f : speed(ew) + 0.02f;
        const uint8_t phase = f >= 39.0f ? 2 : (f >= 9.0f ? 1 : 0);
        // The sound plays only when the phase rises, so once at frame 9 and once at 39. When the
        // motion wraps, the phase falls back to 0 without a sound and both can play again.
        if (phase > hopPhase(tw)) PlaySoundEx(kSoundHop, nullptr, 0, 0, 120, tw);
        hopPhase(tw) = phase;
        break;
    }
    default:
        break;
    }
    tw->position.x += kvSin(heading) * speed(ew);
    tw->position.z -= kvCos(heading) * speed(ew);
    // Gravity is taken off before the move, so a launch at 2.0 lifts the blob by 1.7 in its first
    // pass.
    ew->velocity.y -= 0.3f;
    tw->position.y += ew->velocity.y;
}

// A shove for the player touched by the inflated body's entries 2 and 3.
void pushPlayers(TaskWork* tw, EnemyWork* ew) {
    if (tw->collision == nullptr || (tw->collision->flags & kCollisionHit) == 0) return;
    for (int32_t entry = 2; entry <= 3; ++entry) {
        // The cursor is reset on both sides of the query, so neither an earlier query nor this one
        // affects the next.
        ResetCollisionQueryCursor();
        TaskWork* p = GetHitWorkByKind(tw, entry);
        ResetCollisionQueryCursor();
        if (p == nullptr) continue;
        const Vec3& o = tw->collision->entries[entry].centre;
        const Vec3 c{tw->position.x + o.x, tw->position.y + o.y, tw->position.z + o.z};
        Vec3 d{c.x - p->position.x, c.y - p->position.y, c.z - p->position.z};
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // At zero distance there is no direction; d stays zero and only the blob's own motion is
        // passed on.
        if (len > 0.0f) d = {d.x / len, d.y / len, d.z / len};
        const float ex = kvSin(tw->rotation.y) * speed(ew), ez = kvCos(tw->rotation.y) * speed(ew);
        const uint8_t slot = PlayerSlotOf(p);
        // d points from the player to the entry's centre, so -2d pushes away. A player level with
        // it on the +x side has d.x = -1 and gets an x velocity of 4 plus twice the blob's own.
        // The upward part uses fabs and is never downward; z subtracts ez because the blob moves
        // along -cos.
        SetPlayerVelocity(slot, 2.0f * (-2.0f * d.x + ex), 2.0f * std::fabs(2.0f * d.y), 2.0f * (-2.0f * d.z - ez));
        PlaySoundEx(kSoundPush, nullptr, 0, 0, 120, tw);
        StartRumbleTimed(slot, 7);
        // One shove per pass is enough: a player touching both entries is not pushed twice.
        return;
    }
}

// An attack of a player (a kind-0 hit) bounces that player up and bursts the blob.
bool struck(TaskWork* tw) {
    if ((tw->flags & kWorkDamaged) == 0) return false;
    ResetCollisionQueryCursor();
    TaskWork* p = GetHitPlayerWork(tw);
    ResetCollisionQueryCursor();
    if (p == nullptr) return false;
    SetPlayerVelocity(PlayerSlotOf(p), 0.0f, 2.0f, 0.0f);
    // Saved before the mode is overwritten, because destroyed needs to know whether the blob was
    // inflated.
    prevMode(tw) = static_cast<uint8_t>(tw->mode);
    tw->mode = kBuyonDestroyed;
    return true;
}

// Runs on the pass after the hit. An inflated blob gets a second explosion 30 up and lets its
// creature out there; a small one lets it out 15 up.
void destroyed(Task* task, TaskWork* tw) {
    const Vec3 p = tw->position;
    if (prevMode(tw) >= kBuyonInflate && prevMode(tw) <= kBuyonDeflate) {
        CreateExplosionEffect(p.x, p.y + 30.0f, p.z, 1.4f);
        SpawnEnemyCreature(p.x, p.y + 30.0f, p.z);
    } else {
        SpawnEnemyCreature(p.x, p.y + 15.0f, p.z);
    }
    CreateExplosionEffect(p.x, p.y + 5.0f, p.z, 1.4f);
    SpawnEnemyPieces(tw, 8);
    AddEnemyBonus(100);
    DestroyChildTasks(task);
    KillObjectAndForget(task);
}

} // namespace

// The rings stand a fifth of the body height apart, about 6.57. Vertex 7 is ring 1, place 1: 60
// degrees round at radius 10.61, so x is about 5.3 and z about -9.2. BuyonDentBody relies on this
// ring-times-six-plus-place order.
void BuyonRestBody(Vec3 (&verts)[kBuyonBodyVerts]) {
    static constexpr float kRingRadius[kBuyonRings] = {9.0f, 10.61f, 10.0f, 8.0f, 5.0f, 1.0f};
    for (int r = 0; r < kBuyonRings; ++r) {
        const float y = kBodyHeight * static_cast<float>(r) / (kBuyonRings - 1);
        for (int k = 0; k < kBuyonRingSize; ++k) {
            const int32_t a = k * 0x10000 / kBuyonRingSize;
            verts[r * kBuyonRingSize + k] = {kRingRadius[r] * kvCos(a), y, -kRingRadius[r] * kvSin(a)};
        }
    }
}

// Works in place and in index order, so a vertex is tested after earlier ones may already have
// pulled it. One at distance 2 is scaled by 2.5 and lands at 5; one exactly at the feet has no
// direction and stays.
void BuyonDentBody(Vec3 (&verts)[kBuyonBodyVerts], const Vec3& feet) {
    for (int v = 0; v < kBuyonBodyVerts; ++v) {
        Vec3 d{verts[v].x - feet.x, verts[v].y - feet.y, verts[v].z - feet.z};
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (len >= kDentRadius || len <= 0.0f) continue;
        const float k = kDentRadius / len;
        verts[v] = {feet.x + d.x * k, feet.y + d.y * k, feet.z + d.z * k};
        const int ring = v / kBuyonRingSize, at = v % kBuyonRingSize;
        // Places wrap round a ring but rings do not wrap: vertex 6 has neighbours 11, 7, 0 and 12,
        // while vertex 0 has -6 below it, which the loop skips.
        int neighbours[4] = {ring * kBuyonRingSize + (at + kBuyonRingSize - 1) % kBuyonRingSize,
                             ring * kBuyonRingSize + (at + 1) % kBuyonRingSize, v - kBuyonRingSize,
                             v + kBuyonRingSize};
        for (const int n : neighbours) {
            if (n < 0 || n >= kBuyonBodyVerts) continue;
            Vec3& q = verts[n];
            q = {verts[v].x + (q.x - verts[v].x) * 0.85f, verts[v].y + (q.y - verts[v].y) * 0.85f,
                 verts[v].z + (q.z - verts[v].z) * 0.85f};
        }
    }
}

void BuyonMain(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == kBuyonSetUp) {
        setUp(task, tw);
        return;
    }
    EnemyWork* ew = workOf(task);
    if (ew == nullptr) return;
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    if (GetGlobalStopFlags() != 0) {
        // Stopped, it still shows its body and eyes.
        DisplayChildTasks(task);
        return;
    }
    switch (tw->mode) {
    case kBuyonHop:
    case kBuyonTurn:
        // Both flags tell of the previous pass, so the blob first goes back to the saved position.
        // hopMove then already runs the turn in this same pass.
        if (tw->mode == kBuyonHop && (lastHitWasKind(tw, 1) || (ew->flags & kEnemyWall))) {
            tw->position = ew->savedPos;
            newHopTarget(tw, ew);
            speed(ew) = 0.0f;
            tw->mode = kBuyonTurn;
        }
        hopMove(tw, ew);
        EnemyPhysicsStep(tw, ew);
        // struck comes first, and a hit skips the rest; otherwise startInflating would overwrite
        // kBuyonDestroyed.
        if (!struck(tw) && playerNear(tw, ew)) startInflating(tw, ew);
        break;
    case kBuyonInflate:
        EnemyPhysicsStep(tw, ew);
        pushPlayers(tw, ew);
        if (++timer(tw) >= kInflateFrames) {
            tw->mode = kBuyonChase;
            timer(tw) = 0;
            animSpeed(tw) = 1.5f;
        }
        PlaySoundAtTask(kSoundInflate, task, 1, 0, 2, tw);
        break;
    case kBuyonChase:
        hopMove(tw, ew);
        EnemyPhysicsStep(tw, ew);
        pushPlayers(tw, ew);
        if (++timer(tw) >= kChaseFrames) startDeflating(tw, ew);
        break;
    case kBuyonDeflate:
        EnemyPhysicsStep(tw, ew);
        pushPlayers(tw, ew);
        if (++timer(tw) >= kDeflateFrames) {
            tw->mode = kBuyonHop;
            newHopTarget(tw, ew);
        }
        PlaySoundAtTask(kSoundDeflate, task, 1, 0, 2, tw);
        break;
    case kBuyonDestroyed:
        destroyed(task, tw);
        // The task has just been killed, so the common tail below must not run on it.
        return;
    default:
        break;
    }
    // Hopping and turning have made this test in their own case; the inflated modes make it here,
    // after any change of mode by their timers.
    if (tw->mode >= kBuyonInflate && tw->mode <= kBuyonDeflate) struck(tw);
    EnemySavePosition(tw, ew);
    RegisterCollision(tw);
    // The children run after all movement, so they copy this pass's final position.
    RunChildTasks(task);
    // The task lists draw only while the game is paused: in play the blob
    // draws its shadow and its parts itself, every pass.
    BuyonDisplay(task);
    DisplayChildTasks(task);
}

void BuyonDisplay(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = workOf(task);
    if (ew == nullptr || tw->mode == kBuyonSetUp || LogicPassesLeft != 0) return;
    if (GameState == PlayState::Pause) return;
    DrawDropShadow(tw, ew->shadowSize * ew->shadowDepth);
}

namespace {

// Hop and turn share group 0, so changing between them does not restart the motion that times the
// take-off.
int groupOf(int8_t mode) {
    switch (mode) {
    case kBuyonInflate: return 1;
    case kBuyonChase: return 2;
    case kBuyonDeflate: return 3;
    default: return 0;
    }
}

const Action* partAction(const TaskWork* part, int group) {
    return BuyonModels.parts[part->subMode % kBuyonParts][group];
}

} // namespace

void BuyonPartMain(Task* task) {
    TaskWork* tw = task->work;
    Task* parent = task->parent;
    if (parent == nullptr || parent->work == nullptr) return;
    TaskWork* pw = parent->work;
    tw->position = pw->position;
    tw->rotation = pw->rotation;
    const int group = groupOf(pw->mode);
    // The mode stores the group plus one, so a new child with mode 0 never matches and always
    // starts its motion afresh.
    if (tw->mode != group + 1) {  // a new motion starts at its first frame
        tw->mode = static_cast<int8_t>(group + 1);
        tw->workFloatA = 0.0f;
    }
    const Action* a = partAction(tw, group);
    const float length = a != nullptr && a->motion != nullptr && a->motion->frameCount > 0
                             ? static_cast<float>(a->motion->frameCount)
                             : kBuyonStandInLength;
    tw->workFloatA += animSpeed(pw);
    // Keeps the remainder: with a length of 60 and a speed of 1.5, frame 59 becomes 60.5 and then
    // 0.5.
    if (tw->workFloatA >= length) tw->workFloatA -= length;
    // Only parts 0 and 1 feed hopMove's timing; the one that runs later leaves the final value.
    if (tw->subMode < 2) animFrame(pw) = tw->workFloatA;
}

namespace {

// The body child, the one that draws the jelly while the blob is inflated.
constexpr uint8_t kBodyPart = 0;

// The jelly at rest, dented where player 0 stands on it: when the player is
// above the blob by more than -1 and less than its body's height and within
// its widest ring's radius across, the feet (the player's position raised by
// its body height) in the blob's frame.
void shapeJelly(const TaskWork* blob, Model* jelly) {
    Vec3 verts[kBuyonBodyVerts];
    BuyonRestBody(verts);
    const TaskWork* p = PlayerTaskWorks[0];
    if (p != nullptr) {
        const float dx = p->position.x - blob->position.x, dz = p->position.z - blob->position.z;
        const float dy = p->position.y - blob->position.y;
        if (dy > -1.0f && dy < kBodyHeight && dx * dx + dz * dz < kWidestRing * kWidestRing) {
            const float raise = PlayerWorks[0] != nullptr ? PlayerWorks[0]->physics[PhysParam::BodyHeight] : 0.0f;
            // The blob draws turned by -yaw: its frame is the world turned back by +yaw.
            Matrix toBlob;
            kvLoadIdentity(&toBlob);
            kvRotateY(&toBlob, blob->rotation.y);
            const Vec3 offset{dx, dy + raise, dz};
            Vec3 feet;
            kvTransformPoint(&toBlob, &offset, &feet);
            BuyonDentBody(verts, feet);
        }
    }
    // Every pass begins from the rest shape, so dents do not add up. The caller has checked that
    // the model has exactly this many vertices.
    std::copy(std::begin(verts), std::end(verts), jelly->points);
}

} // namespace

void BuyonBodyDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || tw->mode == 0) return;
    const int group = tw->mode - 1;
    Model* jelly = BuyonModels.jelly;
    // Without a jelly model of the right size, part 0 falls back to its ordinary motion.
    const bool drawJelly = tw->subMode == kBodyPart && group != 0 && jelly != nullptr &&
                           jelly->vertexCount == static_cast<uint32_t>(kBuyonBodyVerts) && task->parent != nullptr;
    const Action* a = partAction(tw, group);
    if (a == nullptr && !drawJelly) return;
    DrawTexlist = BuyonModels.texlist;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Must stay the opposite of the turn in shapeJelly, or the dent would appear away from the
    // player's feet.
    if (tw->rotation.y) kvRotateY(nullptr, -tw->rotation.y);
    if (drawJelly) {
        // Drawn at once rather than late: every blob shapes the one model.
        shapeJelly(task->parent->work, jelly);
        DrawModelDirect(jelly);
    } else {
        DrawAction(a, tw->workFloatA);
    }
    kvPopMatrix1();
}
