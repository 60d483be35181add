/*
 * Runs the hopping capsules of this stage, the shock ring and shell pieces they burst into, the
 * walls that hold them back, and the manager that ranks them. A capsule's pass goes through
 * StepCapsuleState, which picks the mode, then MoveByMode, which moves it, then GroundAndAim,
 * which measures floor and player for the next pass. Moved capsules and live walls then enter two
 * shared lists. The manager sets capsules back from walls, sorts them by distance to player 0,
 * writes rank and distance into their work and empties both lists. Those two values steer the next
 * choice of hop and attack, so they come from the manager's latest run.
 */
#include "stages/forgemaw/capsules.h"

#include <algorithm>
#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/device.h"
#include "platform/kv/primitives.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/forgemaw/drums.h"
#include "stages/forgemaw/effect_sprites.h"

// Null until BuildCapsuleModels has run; the draw code checks for that and draws nothing.
ObjectNode* CapsuleModel = nullptr;
Model* CapsuleShellModels[kCapsuleShellPieces] = {};
Model* ShockRingModel = nullptr;

// Filled afresh between two runs of the manager. A capsule that finds the list full is left out,
// so it keeps its old rank and distance and no wall holds it back until it gets in again.
CapsuleListEntry CapsuleList[kCapsuleListMax] = {};
int32_t CapsuleListCount = 0;
Task* CapsuleWallList[kCapsuleWallListMax] = {};
int32_t CapsuleWallListCount = 0;

namespace {

constexpr uint8_t kCapsuleCollisionKind = 3;
constexpr float kCapsuleCollisionRadius = 15.0f;
constexpr CollisionEntry kCapsuleShapes[2] = {
    {0, kShapeUprightCylinder, 0x02, 0, 0, {0.0f, 5.0f, 0.0f}, 10.0f, 5.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x11, 0, 0, {0.0f, 5.0f, 0.0f}, 10.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
};
// The size here is only a start: CapsuleShockRingExec rewrites it from the ring's radius before it
// registers the collision.
constexpr CollisionEntry kShockRingShape = {
    0, kShapeSphere, 0x70, 0, 0, {0.0f, 0.0f, 0.0f}, 10.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
constexpr uint8_t kShockRingKind = 4;

constexpr float kBodyMiddle = 5.0f;
// Speed settles where drag eats the gain: in a fall at 0.08 / 0.025 = 3.2 units a pass. On the
// ground both drags act on x and z, 0.275 together, so a hop step of 1.2 pushes 0.24 and tends to
// about 0.87 a pass.
constexpr float kDrag = 0.025f, kPushDrag = 0.25f, kFallGravity = 0.08f;
constexpr int32_t kTiltStep = 16, kFirstYawStep = 768;
// hopFrame runs from 0 to 16, and one hop covers half of that.
constexpr float kHopHalf = 8.0f, kHopWhole = 16.0f;
constexpr float kNoticeDistance = 200.0f, kLockOnDistance = 30.0f, kNearDistance = 100.0f;
// Angles count 65536 to a turn, so 8192 is 45 degrees to either side.
constexpr int32_t kFacingAngle = 8192, kLockOnPasses = 15;
constexpr float kBurstTouch = 20.0f, kThrowTouch = 30.0f;
constexpr int32_t kChargePasses = 40, kBurstWait = 15, kBeatenPasses = 30, kIdleWait = 30;
constexpr int kShellBounces = 4;
constexpr int32_t kShellLife = 100;

// The hop a capsule makes, by its distance and rank.
struct Hop {
    float step;
    int32_t yawStep;
    int32_t wait;
};

// The first match wins, so beyond 100 units rank does not matter. Nearer than that, the closest
// capsules hop fastest: rank 0 at 50 units gets step 1.2 and crosses its 8 frames in 7 passes,
// while rank 10 gets 0.2 and needs 40.
Hop HopByRank(float distance, int32_t rank) {
    if (distance > kNearDistance) return {0.5f, 512, 5};
    if (rank == 0) return {1.2f, 512, 0};
    if (rank == 1) return {1.0f, 592, 0};
    if (rank == 2) return {0.9f, 1024, 0};
    if (rank <= 9) return {0.5f, 1024, 5};
    return {0.2f, 512, 10};
}

// A capsule that came from a set record may come back; a thrown one not.
bool IsPlaced(const Task* task) { return task->status != nullptr; }

float CentreDistance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// hopFrame is left alone on purpose of the cycle: the new hop carries on from where the last half
// ended.
void StartHop(TaskWork* tw, CapsuleWork* cw, float step) {
    cw->hopStep = step;
    tw->flags |= kCapsuleHopping;
}

// The hopping flag drops when hopFrame crosses 8 or 16, so each StartHop buys one half of the
// cycle. The overshoot is kept: with step 1.2 the first half ends at 8.4, the second at 16.8,
// which wraps to 0.8.
void AdvanceHop(TaskWork* tw, CapsuleWork* cw) {
    if ((tw->flags & kCapsuleHopping) == 0) return;
    const bool firstHalf = cw->hopFrame < kHopHalf;
    cw->hopFrame += cw->hopStep;
    if (firstHalf && cw->hopFrame >= kHopHalf) {
        tw->flags &= static_cast<uint16_t>(~kCapsuleHopping);
    } else if (!firstHalf && cw->hopFrame >= kHopWhole) {
        cw->hopFrame -= kHopWhole;
        tw->flags &= static_cast<uint16_t>(~kCapsuleHopping);
    }
}

// Pushes along the body's own x axis, its facing direction, and only during a hop. Between hops
// the push is 0 and the drag alone brings the capsule to a stop. The result goes into pending, so
// MoveCapsule must follow.
void ApplyForwardPush(const TaskWork* tw, CapsuleWork* cw) {
    cw->forwardPush = (tw->flags & kCapsuleHopping) != 0 ? cw->hopStep * 0.2f : 0.0f;
    const Vec3 ahead = ObjectYaw(tw->rotation.y).XDirection();
    cw->pending.x += ahead.x * cw->forwardPush - kPushDrag * cw->velocity.x;
    cw->pending.z += ahead.z * cw->forwardPush - kPushDrag * cw->velocity.z;
}

// pending gathers the pushes of the pass, from a touch, a hop or gravity, and is cleared once
// added so that none of them counts twice.
void MoveCapsule(TaskWork* tw, CapsuleWork* cw) {
    cw->velocity.x += cw->pending.x - kDrag * cw->velocity.x;
    cw->velocity.y += cw->pending.y - kDrag * cw->velocity.y;
    cw->velocity.z += cw->pending.z - kDrag * cw->velocity.z;
    cw->pending = {};
    tw->position.x += cw->velocity.x;
    tw->position.y += cw->velocity.y;
    tw->position.z += cw->velocity.z;
}

// The body's squash: scale y springs back to 1, scale z its speed.
void RunSquashSpring(TaskWork* tw) {
    float& s = tw->scale.y;
    float& v = tw->scale.z;
    // The speed is changed before the height, which uses the new value. Landing sets the speed to
    // 0.18: from height 1 it becomes 0.18 - 0.0216 = 0.1584, so the height goes to 1.1584 and the
    // width to 0.8416.
    v -= (s - 1.0f) * 0.32f + v * 0.12f;
    s += v;
    tw->scale.x = 2.0f - s;
}

// Reads the flag GroundAndAim left at the end of the capsule's previous pass, not the present
// height.
bool OnGround(const TaskWork* tw) { return (tw->flags & kCapsuleOnGround) != 0; }

// Without a player 0 this gives the world origin, and capsules then aim at and measure from that
// point.
Vec3 Player0Position() {
    const TaskWork* p = PlayerTaskWorks[0];
    return p != nullptr ? p->position : Vec3{};
}

// ---- the tests a capsule makes ----

// A touch by a player's body: close, it bursts soon; a little further, it
// is thrown back away from him.
bool TouchTest(Task* task, CapsuleWork* cw) {
    // A true result means the mode has been changed here, so callers must not set another one over
    // it.
    TaskWork* tw = task->work;
    if ((tw->flags & kWorkHit) == 0) return false;
    ResetCollisionQueryCursor();
    TaskWork* other = GetHitPlayerWork(tw);
    if (other == nullptr) return false;
    const float d = CentreDistance(other->position, tw->position);
    // Closer than 20 units it bursts after a wait of 15; from 20 up to 30 it is thrown; from 30 on
    // the touch is ignored.
    if (d < kBurstTouch) {
        cw->actionTimer = kBurstWait;
        tw->mode = kCapsuleBursting;
        return true;
    }
    if (d >= kThrowTouch) return false;
    float dx = tw->position.x - other->position.x, dz = tw->position.z - other->position.z;
    const float len = std::sqrt(dx * dx + dz * dz);
    // With the player straight above or below there is no level direction to divide by, and the
    // capsule is thrown upwards only.
    if (len > 0.0f) {
        dx /= len;
        dz /= len;
    }
    const float push = 1.0f + Random01();
    cw->pending.x += dx * push;
    cw->pending.z += dz * push;
    // From rest, even the smallest lift of 1.2 less 0.08 gravity raises it 1.12, well over the 0.1
    // ground tolerance, so the thrown state does not see it as landed on the next pass.
    cw->pending.y += Random01() + 1.2f;
    // A random sideways tilt of up to 12288, or 67.5 degrees, either way.
    tw->rotation.z = static_cast<int32_t>(-12288.0f + Random01() * 24576.0f);
    tw->mode = kCapsuleThrownBack;
    return true;
}

bool LockOnTest(TaskWork* tw, CapsuleWork* cw) {
    // Rank 0 and 1 alone may charge, which caps how many capsules attack at once. Leaving here
    // keeps the facing count; just turning away clears it.
    if (cw->rank > 1 || cw->distance > kLockOnDistance) return false;
    if (cw->angleDiff >= kFacingAngle) {
        tw->spareByteB = 0;
        return false;
    }
    // The sixteenth facing pass is the first to get through, as the count must exceed 15.
    if (++tw->spareByteB <= kLockOnPasses) return false;
    cw->velocity.x = cw->velocity.z = 0.0f;
    cw->actionTimer = kChargePasses;
    PlaySoundEx(kCapsuleChargeSound, tw, 1, 0, 60, tw);
    tw->mode = kCapsuleCharging;
    return true;
}

// Also succeeds for a capsule already chasing, and so refreshes its target yaw on each pass the
// player stays in view.
bool NoticeTest(TaskWork* tw, CapsuleWork* cw) {
    if (cw->distance > kNoticeDistance || cw->angleDiff >= kFacingAngle) return false;
    cw->yawTarget = cw->angleToPlayer;
    tw->mode = kCapsuleChasing;
    return true;
}

// Touch, then in the air it falls, on the ground it looks for player 0.
void WatchPlayer(Task* task, CapsuleWork* cw, bool backToIdle) {
    TaskWork* tw = task->work;
    // Order matters: a touch has already picked its own mode, which the ground test below would
    // overwrite.
    if (TouchTest(task, cw)) return;
    if (!OnGround(tw)) {
        tw->mode = kCapsuleFalling;
        return;
    }
    // The lock-on must be asked first. A player within its 30 units and facing angle also meets
    // the notice test, so the other way round the charge would never begin.
    if (LockOnTest(tw, cw) || NoticeTest(tw, cw)) return;
    if (backToIdle) tw->mode = kCapsuleIdle;
}

// The tilt is snapped upright, since easing it off at 16 a pass would take up to 768 passes. The
// 0.18 starts the squash spring, and timer is how many passes CountDown uses up before the capsule
// is idle again.
void Land(TaskWork* tw, CapsuleWork* cw, int32_t timer) {
    tw->rotation.x = tw->rotation.z = 0;
    cw->tiltTargetX = cw->tiltTargetZ = 0;
    tw->scale.z = 0.18f;
    tw->spareHalf = static_cast<int16_t>(timer);
    tw->mode = kCapsuleLanding;
}

// A puff keeps the record it was made from for its drift: the record
// outlives it, each spawn writing its own place and speed first.
void LandingPuffs(const TaskWork* tw) {
    static FactoryPuffDesc d = [] {
        FactoryPuffDesc p = kShardSpriteDefaults;
        p.size = 2.0f;
        p.frameStep = 0.19f;
        p.drag = 0.06f;
        p.a = 0.5f;
        return p;
    }();
    d.position = {tw->position.x, tw->position.y + 5.0f, tw->position.z};
    const auto a0 = static_cast<int32_t>(Random01() * 65536.0f);
    // Four puffs a quarter turn apart, from a random first angle, spread out level along the
    // floor.
    for (int i = 0; i < 4; ++i) {
        const int32_t a = a0 + i * 16384;
        d.velocity = {1.5f * kvCos(a), 0.0f, 1.5f * kvSin(a)};
        SpawnFactoryPuff(&d);
    }
}

// The capsule stays for the count of 30, bobbing on its squash spring, while player 0 is bounced
// upwards. CapsuleMain stops registering its collision from this pass on.
void Beat(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = kCapsuleBeaten;
    tw->spareHalf = kBeatenPasses;
    const Vec3 p = Player0Position();
    SpriteFxParams fx{};
    fx.size = 0.5f;
    fx.position = {(p.x + tw->position.x) * 0.5f, (p.y + tw->position.y) * 0.5f, (p.z + tw->position.z) * 0.5f};
    fx.a = fx.r = fx.g = fx.b = 1.0f;
    SpawnSpriteFxJFromDesc(&fx);
    tw->scale.z = 0.35f;
    SetPlayerVelocity(0, 0.0f, 1.2f, 0.0f);
}

// True comes on the call that finds zero, so a timer of 2 answers false, false, true.
bool CountDown(TaskWork* tw) {
    if (tw->spareHalf == 0) return true;
    --tw->spareHalf;
    return false;
}

void StepCapsuleState(Task* task, CapsuleWork* cw) {
    TaskWork* tw = task->work;
    // Tested ahead of the modes, so a hit also stops a capsule that is charging or waiting to
    // burst, and no shock ring follows. A beaten one is passed over, or its countdown would start
    // again.
    if ((tw->flags & kWorkHit) != 0 && tw->mode != kCapsuleBeaten && tw->mode != kCapsuleEnding) {
        ResetCollisionQueryCursor();
        if (GetHitWorkOfKind1(tw) != nullptr) {
            Beat(task);
            return;
        }
    }
    switch (tw->mode) {
    case kCapsuleIdle:
        // The wait runs down during the hop too, so it delays the next hop only when it is the
        // longer one. Idle at step 0.5 hops for 16 passes and waits 30, which leaves a pause; a
        // chase wait of 5 is over before its hop ends.
        if ((tw->flags & kCapsuleHopping) == 0 && tw->workIntA == 0) {
            tw->workIntA = kIdleWait;
            cw->yawStep = 256;
            StartHop(tw, cw, 0.5f);
        } else if (tw->workIntA > 0) {
            --tw->workIntA;
        }
        // A new capsule passes through here before GroundAndAim has set its ground flag, so it
        // first goes to falling and then through a short landing, even when placed on the floor.
        WatchPlayer(task, cw, false);
        break;
    case kCapsuleChasing:
        if ((tw->flags & kCapsuleHopping) == 0 && tw->workIntA == 0) {
            const Hop hop = HopByRank(cw->distance, cw->rank);
            cw->yawStep = hop.yawStep;
            tw->workIntA = hop.wait;
            StartHop(tw, cw, hop.step);
        } else if (tw->workIntA > 0) {
            --tw->workIntA;
        }
        WatchPlayer(task, cw, true);
        break;
    case kCapsuleThrownBack:
        // A thrown capsule rests twice as long as a fallen one, 30 against 15, and lands without
        // puffs.
        if (OnGround(tw)) Land(tw, cw, 30);
        break;
    case kCapsuleFalling:
        if (!OnGround(tw)) break;
        Land(tw, cw, 15);
        LandingPuffs(tw);
        break;
    case kCapsuleLanding:
        // It can be touched while it rests, and the break keeps the new mode from being replaced
        // below.
        if (TouchTest(task, cw)) break;
        if (!OnGround(tw))
            tw->mode = kCapsuleFalling;
        else if (CountDown(tw))
            tw->mode = kCapsuleIdle;
        break;
    case kCapsuleBeaten:
        if (!CountDown(tw)) break;
        CreateExplosionEffect(tw->position.x, tw->position.y + 5.0f, tw->position.z, 1.4f);
        // CapsuleMain looks for this mode straight after the step and ends the task in the same
        // pass.
        tw->mode = kCapsuleEnding;
        break;
    case kCapsuleCharging:
        if (cw->actionTimer > 0) {
            --cw->actionTimer;
            TouchTest(task, cw);
            // TouchTest may have thrown the capsule or set a burst wait. Without this check, a
            // throw on the pass where the timer reaches 0 would be turned into a burst by the line
            // below.
            if (tw->mode != kCapsuleCharging) break;
        }
        if (cw->actionTimer <= 0) tw->mode = kCapsuleBursting;
        break;
    case kCapsuleBursting:
        // A touch leaves 15 passes to wait here; a finished charge arrives with 0 and bursts on
        // its first pass in this mode.
        if (cw->actionTimer != 0) {
            --cw->actionTimer;
            break;
        }
        ForgetSetEntry(task);
        BurstCapsule(task);
        tw->mode = kCapsuleEnding;
        break;
    default:
        break;
    }
}

// ---- drawing ----

void DrawCapsuleAt(const TaskWork* tw) {
    if (CapsuleModel == nullptr) return;
    PushPiecePlace(tw);
    // Scale x serves for both width and depth, because scale z holds the spring's speed and is no
    // size.
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.x);
    DrawObject(CapsuleModel);
    kvPopMatrix1();
}

void DrawCapsule(Task* task) {
    // Logic can run several passes for one picture, so drawing waits for the last of them.
    if (LogicPassesLeft != 0) return;
    DrawCapsuleAt(task->work);
}

void MoveByMode(Task* task, CapsuleWork* cw) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kCapsuleIdle:
    case kCapsuleChasing:
        // It turns only while hopping and takes a new target between hops, so an idle hop keeps
        // the direction it began with. No gravity acts in these modes: once off the ground,
        // WatchPlayer switches to falling.
        if ((tw->flags & kCapsuleHopping) != 0)
            tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, cw->yawTarget, cw->yawStep));
        else
            cw->yawTarget = cw->angleToPlayer;
        AdvanceHop(tw, cw);
        ApplyForwardPush(tw, cw);
        MoveCapsule(tw, cw);
        PlaySoundEx(kCapsuleHopSound, tw, 1, 0, 30, tw);
        break;
    case kCapsuleThrownBack:
    case kCapsuleFalling:
        tw->rotation.x = static_cast<int32_t>(AngleApproach(tw->rotation.x, cw->tiltTargetX, kTiltStep));
        tw->rotation.z = static_cast<int32_t>(AngleApproach(tw->rotation.z, cw->tiltTargetZ, kTiltStep));
        cw->pending.y -= kFallGravity;
        MoveCapsule(tw, cw);
        break;
    case kCapsuleLanding:
    case kCapsuleBeaten:
        RunSquashSpring(tw);
        MoveCapsule(tw, cw);
        break;
    case kCapsuleCharging: {
        // Lets a hop cut short by the lock-on run out its frames. There is no forward push here,
        // so the capsule stays in place.
        AdvanceHop(tw, cw);
        const Vec3 at{tw->position.x, tw->position.y + 5.0f, tw->position.z};
        SpawnEffectSheetSprite(&at, 1.0f);
        MoveCapsule(tw, cw);
        break;
    }
    case kCapsuleBursting:
        MoveCapsule(tw, cw);
        break;
    default:
        break;
    }
}

void GroundAndAim(TaskWork* tw, CapsuleWork* cw) {
    tw->flags &= static_cast<uint16_t>(~kCapsuleOnGround);
    // Nothing here asks for the ground: groundHeight is the value stored when the capsule was
    // made. The 0.1 lets a capsule resting at the floor count as grounded despite rounding.
    if (tw->position.y <= cw->groundHeight + 0.1f) {
        tw->position.y = cw->groundHeight;
        tw->flags |= kCapsuleOnGround;
    }
    const Vec3 p = Player0Position();
    cw->angleToPlayer = ObjectYaw::XToward(p.x - tw->position.x, p.z - tw->position.z).Units();
    // Wrapping to 16 bits gives the short way round: 1000 - 65000 = -64000 becomes 1536. Without
    // it, a player just across the zero angle would seem far off to the side.
    const auto diff = static_cast<int16_t>(static_cast<uint16_t>(cw->angleToPlayer - tw->rotation.y));
    cw->angleDiff = std::abs(static_cast<int32_t>(diff));
}

void EnterCapsuleList(Task* task) {
    if (CapsuleListCount >= kCapsuleListMax) return;
    CapsuleList[CapsuleListCount++] = {task, 0.0f};
}

// A wall that ends leaves the list it entered, as a capsule does (its
// destructor), so the manager never reads a freed task.
void LeaveWallList(Task* task) {
    // Closes the gap in place and keeps the order of the rest; a wall that is not listed changes
    // nothing.
    int32_t kept = 0;
    for (int32_t i = 0; i < CapsuleWallListCount; ++i)
        if (CapsuleWallList[i] != task) CapsuleWallList[kept++] = CapsuleWallList[i];
    CapsuleWallListCount = kept;
}

// ---- the shock ring and the shell pieces ----

struct ShockRingWork {
    float radius;
    float growth;
    float alpha;
    float scroll;
    int32_t timer;
};

// Valid just for tasks made with kTaskMotionWork, whose record is used in place. A capsule hangs
// its own block there instead and is read through CapsuleWorkOf.
ShockRingWork* RingOf(Task* ring) { return ring->motionWork->As<ShockRingWork>(); }

void DrawShockRing(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    const ShockRingWork* r = RingOf(task);
    constexpr int kBands = 4, kDirections = 8;
    const auto alpha = static_cast<uint32_t>(std::clamp(r->alpha, 0.0f, 1.0f) * 255.0f);
    // Alpha goes in the top byte: 0.5 gives 127, so the colour is 0x7FC0E0FF.
    const uint32_t colour = alpha << 24 | 0xC0E0FF;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvSetAlphaMode(2);
    for (int b = 0; b < kBands; ++b) {
        StripVertex3D strip[2 * (kDirections + 1)];
        // One direction more than eight, as the last must repeat the first angle to close the
        // ring.
        for (int d = 0; d <= kDirections; ++d) {
            const int32_t a = d * 65536 / kDirections;
            for (int e = 0; e < 2; ++e) {
                // The profile rises over a quarter turn of the sine.
                const int32_t q = (b + e) * 16384 / kBands;
                // The rim slopes outwards: at the top edge, q = 0, it stands at 0.7 of the radius
                // and a quarter of it high; at the bottom edge, q = 16384, it is at the full
                // radius and height 0.
                const float out = r->radius * (0.7f + 0.3f * kvSin(q)), up = 0.25f * r->radius * (1.0f - kvSin(q));
                strip[2 * d + e] = {kvCos(a) * out, up, kvSin(a) * out, (d + r->scroll / 64.0f) / kDirections,
                                    static_cast<float>(b + e) / kBands, colour};
            }
        }
        kvDrawStrip3D(strip, 2 * (kDirections + 1), 0);
    }
    kvSetAlphaMode(0);
    kvPopMatrix1();
}

struct ShellWork {
    Vec3 velocity;
    Vec3 pending;
    int32_t spinX, spinZ;
    // The capsule's height when it burst, which the piece bounces on without asking for the
    // ground.
    float floorHeight;
    int32_t bounces;
    int32_t life;
    int32_t piece;
};

ShellWork* ShellOf(Task* shell) { return shell->motionWork->As<ShellWork>(); }

void DrawShell(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    Model* model = CapsuleShellModels[ShellOf(task)->piece];
    if (model == nullptr) return;
    PushPiecePlace(tw);
    DrawModelCulled(model, 1.0f);
    kvPopMatrix1();
}

void LaunchShell(const TaskWork* capsule, int piece) {
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, CapsuleShellMain);
    if (t == nullptr) return;
    TaskWork* tw = t->work;
    ShellWork* s = ShellOf(t);
    tw->position = capsule->position;
    tw->rotation.y = static_cast<int32_t>(Random01() * 65536.0f);
    const float speed = 3.0f + 2.0f * Random01();
    // Flies off in the direction of its random yaw at 3 to 5 units a pass, with 2 to 4 upwards.
    s->velocity = {kvCos(tw->rotation.y) * speed, 2.0f * (1.0f + Random01()), kvSin(tw->rotation.y) * speed};
    s->spinX = static_cast<int32_t>(Random01() * 4096.0f) - 2048;
    s->spinZ = static_cast<int32_t>(Random01() * 4096.0f) - 2048;
    s->floorHeight = capsule->position.y;
    s->piece = piece;
    t->display = DrawShell;
}

void LaunchSparks(const Vec3& at) {
    for (int i = 0; i < 3; ++i) {
        const Vec3 v{(Random01() - 0.5f) * 2.0f, Random01() - 0.5f, (Random01() - 0.5f) * 2.0f};
        SpawnSpark(&at, &v);
    }
    // The second group flies up to three times as wide as the first, and the 0.4 lifts it, giving
    // -0.6 to 1.4 upwards.
    for (int i = 0; i < 8; ++i) {
        const Vec3 v{(Random01() - 0.5f) * 6.0f, (Random01() - 0.5f) * 2.0f + 0.4f, (Random01() - 0.5f) * 6.0f};
        SpawnSpark(&at, &v);
    }
}

} // namespace

CapsuleWork* CapsuleWorkOf(Task* task) {
    return task != nullptr && task->motionWork != nullptr ? HungRecord<CapsuleWork>(task->motionWork) : nullptr;
}

void FreeCapsuleWork(Task* task) {
    // Out of the list before the memory goes, or the manager would read a freed task. A capsule
    // enters once per pass, so the search can end at the first match.
    for (int32_t i = 0; i < CapsuleListCount; ++i) {
        if (CapsuleList[i].task != task) continue;
        std::copy(CapsuleList + i + 1, CapsuleList + CapsuleListCount, CapsuleList + i);
        --CapsuleListCount;
        break;
    }
    if (task->motionWork == nullptr) return;
    FreeMemory(HungRecord<CapsuleWork>(task->motionWork));
    task->motionWork = nullptr;
}

void InitCapsule(Task* task) {
    TaskWork* tw = task->work;
    auto* cw = static_cast<CapsuleWork*>(AllocMemoryZero(1, sizeof(CapsuleWork)));
    if (cw == nullptr) {
        // The mode stays kCapsuleInit here, and that is how CapsuleMain and SpawnCapsuleFromRecord
        // tell that there is no work to use.
        task->exec = DestroyTask;
        return;
    }
    task->motionWork = HangRecord(cw);
    cw->tiltStepX = cw->tiltStepZ = kTiltStep;
    cw->yawStep = kFirstYawStep;
    // Asked from the body's middle: a capsule placed right on the floor
    // stands at the floor's own height, which a query from there can miss.
    cw->groundHeight = GetGroundHeightAt(tw->position.x, tw->position.y + kBodyMiddle, tw->position.z, nullptr);
    // The body at full size, with 0 as the spring's starting speed.
    tw->scale = {1.0f, 1.0f, 0.0f};
    InitCollision(task, kCapsuleShapes, 2, kCapsuleCollisionKind);
    if (tw->collision != nullptr) tw->collision->radius = kCapsuleCollisionRadius;
    task->display = DrawCapsule;
    task->destructor = FreeCapsuleWork;
    tw->mode = kCapsuleIdle;
}

void CapsuleMain(Task* task) {
    TaskWork* tw = task->work;
    // A thrown capsule has no set record and is not ended by range. After a true result the task
    // must not be touched again.
    if (IsPlaced(task) && KillIfOutOfRange(task)) return;
    if (tw->mode == kCapsuleInit) {
        InitCapsule(task);
        if (tw->mode == kCapsuleInit) return;
    }
    CapsuleWork* cw = CapsuleWorkOf(task);
    // While play is stopped the capsule is drawn but neither listed nor registered, so no wall
    // moves it and nothing can hit it.
    if (GetGlobalStopFlags() != 0) {
        DrawCapsule(task);
        return;
    }
    StepCapsuleState(task, cw);
    if (tw->mode == kCapsuleEnding) {
        if (IsPlaced(task))
            KillObjectAndForget(task);
        else
            task->exec = DestroyTask;
        return;
    }
    MoveByMode(task, cw);
    GroundAndAim(tw, cw);
    DrawCapsule(task);
    // Entered after the move, so that the manager tests walls and measures distance from the new
    // position.
    EnterCapsuleList(task);
    if (tw->mode != kCapsuleBeaten) RegisterCollision(tw);
}

Task* SpawnCapsuleFromRecord(Task* parent, const CapsuleSpawnRecord* record) {
    if (parent == nullptr || record == nullptr) return nullptr;
    Task* t = CreateChildTask(kTaskWork, CapsuleMain, parent);
    if (t == nullptr) return nullptr;
    TaskWork* tw = t->work;
    tw->position = record->position;
    // Set up at once rather than on the first pass, because the record's values are written into
    // the work just below. CapsuleMain then finds the mode changed and does not set it up again.
    InitCapsule(t);
    if (tw->mode == kCapsuleInit) return t;
    CapsuleWork* cw = CapsuleWorkOf(t);
    // Kinds 0 and 1 start in the air with the record's yaw and floor, and kind 1 also gets a push,
    // spent in its first move. Other kinds stay idle on the floor found by InitCapsule.
    if (record->kind == 0 || record->kind == 1) {
        tw->rotation.y = record->yaw;
        cw->groundHeight = record->groundHeight;
        tw->mode = kCapsuleFalling;
        if (record->kind == 1) cw->pending = record->push;
    }
    return t;
}

// Copies what it needs from the capsule's position, since the capsule's own task ends in the same
// pass. If the ring cannot be made, the sparks, pieces and sound still come.
void BurstCapsule(Task* task) {
    const TaskWork* tw = task->work;
    Task* ring = CreateTask(kTaskWork | kTaskMotionWork, 3, CapsuleShockRingExec);
    if (ring != nullptr) {
        ring->work->position = tw->position;
        ShockRingWork* r = RingOf(ring);
        *r = {2.0f, 5.0f, 1.0f, 0.0f, kShockRingFrames};
        InitCollision(ring, &kShockRingShape, 1, kShockRingKind);
        ring->display = DrawShockRing;
    }
    const Vec3 at{tw->position.x, tw->position.y + 5.0f, tw->position.z};
    LaunchSparks(at);
    for (int i = 0; i < kCapsuleShellPieces; ++i) LaunchShell(tw, i);
    PlaySoundAtTask(kCapsuleBurstSound, nullptr, 1, 0, 60, tw);
}

float ShockRingRadius(Task* ring) { return RingOf(ring)->radius; }

void CapsuleShockRingExec(Task* task) {
    TaskWork* tw = task->work;
    ShockRingWork* r = RingOf(task);
    if (r->timer <= 0) {
        DestroyTask(task);
        return;
    }
    // Growth sinks from 5 towards 0.4: the first passes add 4.08 and 3.344, taking the radius from
    // 2 to 6.08 and 9.424. The ring leaps out and then creeps.
    r->growth = r->growth * 0.8f + 0.08f;
    r->radius += r->growth;
    // The hit size stays at 80 percent of the drawn radius, so the outer edge does not hit.
    if (tw->collision != nullptr && tw->collision->entries != nullptr) tw->collision->entries[0].a = r->radius * 0.8f;
    r->scroll += 10.0f;
    if (r->timer == 30) DisableCollisionEntry(tw, 0);
    // The fade takes the last 29 passes, down to about 0.04, when the ring can no longer hit.
    if (r->timer < 30) r->alpha -= 0.033f;
    --r->timer;
    DrawShockRing(task);
    if (r->timer > 30) {
        UpdateCollisionRadius(tw);
        RegisterCollision(tw);
    }
}

void CapsuleShellMain(Task* task) {
    TaskWork* tw = task->work;
    ShellWork* s = ShellOf(task);
    if (++s->life > kShellLife) {
        DestroyTask(task);
        return;
    }
    // After its fourth bounce a piece lies still until its life of 100 passes is over.
    if (s->bounces < kShellBounces) {
        s->pending.y -= 0.1f;
        if (tw->position.y < s->floorHeight) {
            // Set one unit above the floor so that the same dip is not counted as a second bounce.
            // Each bounce keeps 0.8 of the speed and 0.6 of the spin.
            tw->position.y = s->floorHeight + 1.0f;
            s->velocity.x *= 0.8f;
            s->velocity.z *= 0.8f;
            s->velocity.y *= -0.8f;
            s->spinX = static_cast<int32_t>(static_cast<float>(s->spinX) * 0.6f);
            s->spinZ = static_cast<int32_t>(static_cast<float>(s->spinZ) * 0.6f);
            ++s->bounces;
        }
        s->velocity = {(s->velocity.x + s->pending.x) * 0.95f, (s->velocity.y + s->pending.y) * 0.95f,
                       (s->velocity.z + s->pending.z) * 0.95f};
        s->pending = {};
        tw->position.x += s->velocity.x;
        tw->position.y += s->velocity.y;
        tw->position.z += s->velocity.z;
        tw->rotation.x += s->spinX;
        tw->rotation.z += s->spinZ;
    }
    DrawShell(task);
}

// ---- the capsule wall ----

CapsuleWallBox* CapsuleWallBoxOf(Task* wall) {
    // Null until the wall's first pass has built its box, so callers must check.
    return wall != nullptr ? static_cast<CapsuleWallBox*>(wall->work->workPtrB) : nullptr;
}

namespace {

void FreeCapsuleWall(Task* task) {
    LeaveWallList(task);
    FreeMemory(task->work->workPtrB);
    task->work->workPtrB = nullptr;
}

void BuildWallBox(TaskWork* tw, CapsuleWallBox* box) {
    box->yaw = tw->rotation.y;
    box->halfWidth = tw->scale.x * 10.0f;
    box->height = tw->scale.y * 10.0f;
    box->position = tw->position;
    // The box follows the turned wall's reach on each axis plus 1, which leaves room for the plane
    // test of HoldBackCapsule. At yaw 0 and scale x 2 it reaches 21 along x and 1 along z.
    const float ex = std::fabs(kvCos(box->yaw) * box->halfWidth) + 1.0f;
    const float ez = std::fabs(kvSin(box->yaw) * box->halfWidth) + 1.0f;
    box->boxMin = {tw->position.x - ex, tw->position.y - 1.0f, tw->position.z - ez};
    box->boxMax = {tw->position.x + ex, tw->position.y + box->height + 1.0f, tw->position.z + ez};
}

// Its plane as white lines, a 10-unit grid, while play is stopped.
void DrawWallOutline(const CapsuleWallBox* box) {
    const Vec3 across = ObjectYaw(box->yaw).XDirection();
    // At least one column and one row, since both are divided by below. A half width of 25 gives 5
    // columns.
    const int columns = std::max(1, static_cast<int>(box->halfWidth * 2.0f / 10.0f));
    const int rows = std::max(1, static_cast<int>(box->height / 10.0f));
    float points[2 * 3];
    const uint32_t colours[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    // The record points at the two arrays, so writing new points is enough for the next line.
    const PolygonRecord line{points, colours, nullptr, 2};
    auto at = [&](float u, float h, float* out) {
        out[0] = box->position.x + across.x * u;
        out[1] = box->position.y + h;
        out[2] = box->position.z + across.z * u;
    };
    for (int c = 0; c <= columns; ++c) {
        const float u = -box->halfWidth + 2.0f * box->halfWidth * static_cast<float>(c) / static_cast<float>(columns);
        at(u, 0.0f, points);
        at(u, box->height, points + 3);
        kvDrawLines3D(&line, 2, 0);
    }
    for (int r = 0; r <= rows; ++r) {
        const float h = box->height * static_cast<float>(r) / static_cast<float>(rows);
        at(-box->halfWidth, h, points);
        at(box->halfWidth, h, points + 3);
        kvDrawLines3D(&line, 2, 0);
    }
}

bool InBox(const CapsuleWallBox* box, const Vec3& p) {
    return p.x >= box->boxMin.x && p.x <= box->boxMax.x && p.y >= box->boxMin.y && p.y <= box->boxMax.y &&
           p.z >= box->boxMin.z && p.z <= box->boxMax.z;
}

// One wall against one capsule: a capsule at the wall's plane, not moving
// away from it, is set back in front of it and stopped.
void HoldBackCapsule(const CapsuleWallBox* box, Task* capsule) {
    // The caller has made sure that the collision and its entries exist.
    TaskWork* tw = capsule->work;
    CapsuleWork* cw = CapsuleWorkOf(capsule);
    CollisionEntry* first = tw->collision->entries;
    const ObjectYaw yaw(box->yaw);
    const Vec3 ax = yaw.XDirection(), az = yaw.ZDirection();
    const float dx = tw->position.x - box->position.x, dz = tw->position.z - box->position.z;
    // The offset in the wall's own axes: localX runs along it, localZ straight out of its front.
    const float localX = dx * ax.x + dz * ax.z, localZ = dx * az.x + dz * az.z;
    const float velocityZ = cw->velocity.x * az.x + cw->velocity.z * az.z;
    // The box is a quick upright test; the local one follows the turned plane, 1 unit thick on
    // either side. A capsule at rest is held too, as its speed of 0 is under 0.01.
    if (InBox(box, tw->position) && std::fabs(localX) <= box->halfWidth && localZ >= -1.0f && localZ <= 1.0f &&
        velocityZ <= 0.01f) {
        // Keeps its place along the wall and changes just the distance out from it. It goes to the
        // front whichever side of the plane it was on.
        tw->position.x = box->position.x + ax.x * localX + az.x * kCapsuleWallFront;
        tw->position.z = box->position.z + ax.z * localX + az.z * kCapsuleWallFront;
        cw->velocity = {};
        tw->flags |= kCapsuleWallPushed;
        first->push |= kCapsuleWallBit;
    } else {
        tw->flags &= static_cast<uint16_t>(~kCapsuleWallPushed);
        first->push &= static_cast<uint8_t>(~kCapsuleWallBit);
    }
}

} // namespace

void CapsuleWallMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        auto* box = static_cast<CapsuleWallBox*>(AllocMemoryZero(1, sizeof(CapsuleWallBox)));
        // The mode stays 0, so the wall tries again on its next pass.
        if (box == nullptr) return;
        BuildWallBox(tw, box);
        tw->workPtrB = box;
        task->destructor = FreeCapsuleWall;
        tw->mode = 1;
    }
    if (GetGlobalStopFlags() != 0) {
        if (LogicPassesLeft == 0) DrawWallOutline(CapsuleWallBoxOf(task));
        return;
    }
    if (CapsuleWallListCount < kCapsuleWallListMax) CapsuleWallList[CapsuleWallListCount++] = task;
}

// ---- the manager ----

void CapsuleManagerTask(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        // The first pass drops whatever was left in the lists and does no other work.
        CapsuleListCount = CapsuleWallListCount = 0;
        tw->mode = 1;
        return;
    }
    if (CapsuleListCount > 0) {
        // Walls come before distances, so the ranks rest on the corrected positions.
        for (int32_t w = 0; w < CapsuleWallListCount; ++w) {
            const CapsuleWallBox* box = CapsuleWallBoxOf(CapsuleWallList[w]);
            if (box == nullptr) continue;
            for (int32_t c = 0; c < CapsuleListCount; ++c) {
                Task* capsule = CapsuleList[c].task;
                if (capsule->work->collision == nullptr || capsule->work->collision->entries == nullptr) continue;
                HoldBackCapsule(box, capsule);
            }
        }
        const Vec3 p = Player0Position();
        for (int32_t c = 0; c < CapsuleListCount; ++c)
            CapsuleList[c].distance = CentreDistance(CapsuleList[c].task->work->position, p);
        // Stable, so capsules at equal distance keep the order they entered in and do not swap
        // ranks by chance of the sort.
        std::stable_sort(CapsuleList, CapsuleList + CapsuleListCount,
                         [](const CapsuleListEntry& a, const CapsuleListEntry& b) { return a.distance < b.distance; });
        for (int32_t c = 0; c < CapsuleListCount; ++c) {
            CapsuleWork* cw = CapsuleWorkOf(CapsuleList[c].task);
            cw->rank = c;
            cw->distance = CapsuleList[c].distance;
        }
    }
    // Capsules and walls have to enter again for the next run; one that is gone or stopped is
    // simply missing from it.
    CapsuleListCount = CapsuleWallListCount = 0;
}

// ---- stand-ins ----

// The capsule: a round body of two halves, a pale shell over a red base,
// and its three shell pieces in the shell's colour.
void BuildCapsuleModels() {
    using stand_in::Extent;
    ObjectNode* base = stand_in::BoxNode(Extent{{0.0f, 3.0f, 0.0f}, {8.0f, 3.0f, 8.0f}}, 0xFFC02828);
    ObjectNode* shell = stand_in::BoxNode(Extent{{0.0f, 8.5f, 0.0f}, {7.0f, 2.5f, 7.0f}}, 0xFFE8E0C0);
    ObjectNode* eye = stand_in::BoxNode(Extent{{7.5f, 4.0f, 0.0f}, {1.0f, 1.5f, 3.0f}}, 0xFF202020);
    // DrawObject gets just the base, so the shell and the eye are reached through this chain of
    // siblings. The eye sits on +x, the side a capsule moves towards.
    base->sibling = shell;
    shell->sibling = eye;
    CapsuleModel = base;
    constexpr Vec3 halves[kCapsuleShellPieces] = {{4.0f, 1.0f, 3.0f}, {3.0f, 1.0f, 4.0f}, {3.5f, 1.2f, 3.5f}};
    for (int i = 0; i < kCapsuleShellPieces; ++i)
        CapsuleShellModels[i] = stand_in::Box(Extent{{0.0f, 0.0f, 0.0f}, halves[i]}, 0xFFE8E0C0, 1);
}
