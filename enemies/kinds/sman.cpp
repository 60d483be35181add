/*
 * Runs a snowman enemy through two lives in one task. EnemySmanExec picks a mode function each
 * frame; it sets flags, mode and a push, SmanIntegrate turns the push into velocity and position,
 * and SmanStep resolves the ground and may overrule the chosen mode. When the snowman has been
 * hit, SmanLoseHead swaps the task's exec and display so that the same task carries on as the
 * rolling head, while a child task blows up the body left behind. Both lives share the SmanWords
 * fields and the squash spring kept in the task's scale, and some fields change meaning at the
 * swap.
 */
#include "enemies/kinds/sman.h"

#include <cmath>
#include <initializer_list>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

EnemySmanModelSet EnemySmanModels;

namespace {

// Angles take 0x10000 to a full turn, so the head may look 45 degrees to either side of the body.
constexpr int32_t kHeadLimit = 0x2000;
constexpr float kBlowRangeSq = 1600.0f;        // 40 units, horizontally
constexpr float kRollWakeSq = 4900.0f;         // 70 units, horizontally
// The emitting loops test for more than 256, so a counter resting at exactly 256 holds its pair
// back. Adding 8 a frame from zero gives the first pair on frame 33, at 264, and leaves 8.
constexpr uint16_t kPuffStep = 256;
enum SoundId : int32_t { kSoundHeadOff = 873, kSoundSlide = 874, kSoundBlow = 875, kSoundRoll = 876, kSoundWake = 877 };

const CollisionEntry kSmanShapes[2] = {
    {0, kShapeSphere, 0x17, 0x21, kEntryDamageable, {0, 5.06f, 0}, 5.0f, 0, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x17, 0x21, kEntryDamageable | kEntryDisabled, {0, 3.2f, 0}, 3.0f, 0, 0, 0, {0, 0, 0}},
};

// A byte that the hit and blow modes share. setMode does not clear it, so whoever enters one of
// those modes must.
uint8_t& stepCounter(TaskWork* tw) { return tw->spareByteB; }
uint16_t& frameCounter(TaskWork* tw) { return tw->spareWord; }
// The side puffs and the base puffs, 256 to a pair.
uint16_t& sidePuffs(TaskWork* tw) { return tw->objectHalves[0]; }
uint16_t& basePuffs(TaskWork* tw) { return tw->objectHalves[1]; }
// Zero from EnemySmanInit until SmanWake raises it, so the waiting snowman's head does not bob.
float& hopAmplitude(TaskWork* tw) { return tw->workFloatA; }
int32_t approachAngle(int32_t from, int32_t to, int32_t step) { return static_cast<int32_t>(AngleApproach(from, to, step)); }
void setFlag(TaskWork* tw, uint16_t flag, bool on) {
    tw->flags = static_cast<uint16_t>(on ? tw->flags | flag : tw->flags & ~flag);
}

// Clearing the sub-mode is what makes the next run of the mode do its entry work, whether through
// entering() or through case 0 of its switch.
void setMode(TaskWork* tw, int8_t mode) {
    tw->mode = mode;
    tw->subMode = 0;
}

// The first frame of a mode runs its entry.
bool entering(TaskWork* tw) {
    if (tw->subMode != 0) return false;
    tw->subMode = 1;
    return true;
}

void addPuffs(TaskWork* tw, uint16_t side, uint16_t base) {
    sidePuffs(tw) = static_cast<uint16_t>(sidePuffs(tw) + side);
    basePuffs(tw) = static_cast<uint16_t>(basePuffs(tw) + base);
}

// Without a player 0 the distance is infinite, so each range test fails. SmanChase relies on this
// when it reads the player's position right after such a test.
float horizontalDistSqToPlayer0(const TaskWork* tw) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return INFINITY;
    const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
    return dx * dx + dz * dz;
}

// A point of the snowman's frame (turned so its face looks along the heading).
Vec3 localPoint(const TaskWork* tw, const Vec3& local, bool offset) {
    // With offset the result is a world position; without it the vector is just turned, as
    // velocities need. A local {0, 0, 3} becomes three units along the heading, the direction
    // slideForward pushes in. Ground tilt in rotation.x and rotation.z is left out.
    Matrix m;
    kvLoadIdentity(&m);
    if (offset) kvTranslate(&m, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(&m, tw->rotation.y + 0x4000);
    Vec3 out;
    kvTransformPoint(&m, &local, &out);
    return out;
}

void snowPuff(const TaskWork* tw, const Vec3& local, const Vec3& velocity) {
    const Vec3 p = localPoint(tw, local, true);
    const Vec3 v = localPoint(tw, velocity, false);
    SpawnSpriteFxSpin(&p, &v, 0.8f);
}

// Each frame takes a tenth of the velocity as drag and 0.1 as gravity, then adds the push. A
// steady horizontal push therefore settles at ten times its size: 0.04 gives 0.4 units a frame.
// The force is cleared at the end, so a mode must set it again before each call, and code that
// reads the force must run earlier.
void SmanIntegrate(TaskWork* tw, EnemyWork* ew) {
    Vec3& f = ew->sman.force;
    Vec3& v = ew->velocity;
    f.x -= v.x * 0.1f;
    f.y -= v.y * 0.1f + 0.1f;
    f.z -= v.z * 0.1f;
    v.x += f.x;
    v.y += f.y;
    v.z += f.z;
    if (std::fabs(v.x) < 0.01f) v.x = 0.0f;
    if (std::fabs(v.y) < 0.01f) v.y = 0.0f;
    if (std::fabs(v.z) < 0.01f) v.z = 0.0f;
    tw->position.x += v.x;
    tw->position.y += v.y;
    tw->position.z += v.z;
    f = {0.0f, 0.0f, 0.0f};
}

// Called last by the mode functions that move, so a wall or a missing floor found here replaces
// the mode they chose in the same frame.
void SmanStep(TaskWork* tw, EnemyWork* ew) {
    while (sidePuffs(tw) > kPuffStep) {
        snowPuff(tw, {4.0f, 2.0f, 0.0f}, {0.3f, 0.2f, 0.0f});
        snowPuff(tw, {-4.0f, 2.0f, 0.0f}, {-0.3f, 0.2f, 0.0f});
        sidePuffs(tw) = static_cast<uint16_t>(sidePuffs(tw) - kPuffStep);
    }
    while (basePuffs(tw) > kPuffStep) {
        snowPuff(tw, {2.0f, 0.5f, -3.0f}, {0.2f, 0.3f, -0.2f});
        snowPuff(tw, {-2.0f, 0.5f, -3.0f}, {-0.2f, 0.3f, -0.2f});
        basePuffs(tw) = static_cast<uint16_t>(basePuffs(tw) - kPuffStep);
    }
    EnemyPhysicsStep(tw, ew);
    // Waiting and waking it does not fall, so it never lands where it was
    // placed: only a snowman on the move turns home off a ledge or a wall.
    const bool moving = tw->mode != kSmanWaiting && tw->mode != kSmanWaking;
    if (moving && (ew->flags & (kEnemyWall | kEnemyAirborne))) {
        setMode(tw, kSmanReturning);
        EnemyTurnToHome(tw, ew);
    }
    EnemySavePosition(tw, ew);
}

// Follows wantedAngle, so the body's turn call comes first, and then clamps to the body. With the
// body at 0x1000 and the head at 0x3400 the difference is 0x2400, and the head is put back to
// 0x3000. headStep must be positive here; SmanSwingHead can leave it negative, which is why the
// modes that call this set it anew on entry.
void SmanTurnHead(TaskWork* tw, EnemyWork* ew) {
    SmanWords& s = ew->sman;
    s.headYaw = approachAngle(s.headYaw, ew->wantedAngle, s.headStep);
    const int32_t d = AngleDiff(tw->rotation.y, s.headYaw);
    if (d > kHeadLimit) s.headYaw = (tw->rotation.y + kHeadLimit) & 0xFFFF;
    if (d < -kHeadLimit) s.headYaw = (tw->rotation.y - kHeadLimit) & 0xFFFF;
}

// Sweeps the head between the two limits, taking 64 frames from side to side at a step of 0x100.
void SmanSwingHead(TaskWork* tw, EnemyWork* ew) {
    SmanWords& s = ew->sman;
    s.headYaw = (s.headYaw + s.headStep) & 0xFFFF;
    const int32_t d = AngleDiff(tw->rotation.y, s.headYaw);
    if (d >= kHeadLimit || d <= -kHeadLimit) {
        s.headYaw = (tw->rotation.y + (d > 0 ? kHeadLimit : -kHeadLimit)) & 0xFFFF;
        // The step flips just when it points outward. If it already points back toward the middle,
        // flipping would drive the head against the limit again.
        if ((d > 0) == (s.headStep > 0)) s.headStep = -s.headStep;
    }
}

// The sight test works on the task's heading, so the head's angle stands in for it during the
// call. The body's heading must be put back, as movement and drawing use it.
void SmanHeadSight(TaskWork* tw, EnemyWork* ew) {
    const int32_t heading = tw->rotation.y;
    tw->rotation.y = ew->sman.headYaw;
    setFlag(tw, kSmanHeadSees, EnemyCanSeePlayer(tw, ew) != 0);
    tw->rotation.y = heading;
}

// Leaving the home range clears just the near flag. kSmanGoingHome stays set until the range is
// reached again, which keeps SmanSearch from choosing a new way home each frame.
void SmanHomeRange(TaskWork* tw, EnemyWork* ew) {
    if (EnemyDistToHome(tw, ew) < ew->sman.wakeRange) {
        tw->flags = static_cast<uint16_t>((tw->flags | kSmanNearHome) & ~kSmanGoingHome);
    } else {
        tw->flags &= static_cast<uint16_t>(~kSmanNearHome);
    }
}

// At a speed of 0x2000 the phase makes a full cycle in eight frames. The height moves the drawn
// head and leaves the task's position alone.
void SmanHop(TaskWork* tw, EnemyWork* ew) {
    SmanWords& s = ew->sman;
    s.bobPhase += s.bobSpeed;
    s.bobHeight = kvSin(s.bobPhase) * hopAmplitude(tw);
}

// Overwrites the horizontal push and leaves force.y as it is. Heading 0 is +x and a growing angle
// turns toward -z, hence the minus sign.
void slideForward(TaskWork* tw, EnemyWork* ew, float push) {
    ew->sman.force.x = kvCos(tw->rotation.y) * push;
    ew->sman.force.z = -kvSin(tw->rotation.y) * push;
}

void SmanWait(TaskWork* tw, EnemyWork* ew) {
    SmanStep(tw, ew);
    // wakeRange is a plain distance, as SmanHomeRange needs it, so it is squared here: 50 units
    // become 2500.
    if (tw->mode == kSmanWaiting && horizontalDistSqToPlayer0(tw) < ew->sman.wakeRange * ew->sman.wakeRange) {
        setMode(tw, kSmanWaking);
        PlaySoundAt(kSoundWake, tw, 1, 0, 2, tw->position.x, tw->position.y, tw->position.z);
    }
}

void SmanWake(TaskWork* tw, EnemyWork* ew) {
    if (entering(tw)) {
        frameCounter(tw) = 0;
        hopAmplitude(tw) = 0.3f;
        ew->sman.bobSpeed = 0x2000;
    }
    addPuffs(tw, kPuffStep, kPuffStep);
    ew->velocity.x += kvCos(tw->rotation.y) * 0.08f;
    ew->velocity.z -= kvSin(tw->rotation.y) * 0.08f;
    SmanHop(tw, ew);
    SmanStep(tw, ew);
    if (tw->mode == kSmanWaking && ++frameCounter(tw) >= 6) setMode(tw, kSmanChasing);
}

void SmanChase(TaskWork* tw, EnemyWork* ew) {
    SmanWords& s = ew->sman;
    if (entering(tw)) {
        tw->flags &= static_cast<uint16_t>(~kSmanGoingHome);
        hopAmplitude(tw) = 0.3f;
        s.headStep = 0x200;
        ew->turnSpeed = 0x100;
        s.bobSpeed = 0x2000;
    }
    addPuffs(tw, 8, kPuffStep);
    SmanHomeRange(tw, ew);
    EnemyTurnToPlayer(tw, ew, 0);
    SmanTurnHead(tw, ew);
    SmanHeadSight(tw, ew);
    // Both the head, within about 5.6 degrees, and the body, within 11.25 degrees, must point at
    // the player before it blows.
    if (horizontalDistSqToPlayer0(tw) < kBlowRangeSq && AngleAbsDiff(s.headYaw, ew->wantedAngle) < 0x400 &&
        AngleAbsDiff(tw->rotation.y, ew->wantedAngle) < 0x800) {
        // The position is copied once, so the blow is aimed at where the player stood at this
        // moment and does not follow later movement.
        ew->targetPos = PlayerTaskWorks[0]->position;
        EnemyTurnToTarget(tw, ew);
        setMode(tw, kSmanBlowing);
    } else if ((tw->flags & kSmanHeadSees) == 0) {
        setMode(tw, kSmanSearching);
    }
    SmanHop(tw, ew);
    slideForward(tw, ew, 0.04f);
    SmanIntegrate(tw, ew);
    SmanStep(tw, ew);
}

// Slides straight on while the head sweeps for the player. Once outside the home range, and not
// yet on the way back, it hands over to SmanReturn, which turns the body and then comes back here
// to do the travelling.
void SmanSearch(TaskWork* tw, EnemyWork* ew) {
    SmanWords& s = ew->sman;
    if (entering(tw)) {
        s.headStep = 0x100;
        ew->turnSpeed = 0x80;
    }
    addPuffs(tw, 4, kPuffStep);
    SmanHomeRange(tw, ew);
    SmanSwingHead(tw, ew);
    SmanHeadSight(tw, ew);
    if (tw->flags & kSmanHeadSees) {
        setMode(tw, kSmanChasing);
    } else if ((tw->flags & (kSmanGoingHome | kSmanNearHome)) == 0) {
        setMode(tw, kSmanReturning);
        tw->flags |= kSmanGoingHome;
        EnemyAngleToHome(tw, ew);
        // Turns the direction by 45 to 135 degrees to one side, so the target one unit from home
        // differs from trip to trip. EnemyAngleToTarget then follows because wantedAngle was
        // borrowed for this and no longer points along the way to go.
        ew->wantedAngle += -0x2000 - static_cast<int32_t>(Random01() * 0x4000);
        ew->targetPos = {ew->homePos.x + kvCos(ew->wantedAngle), ew->homePos.y, ew->homePos.z + kvSin(ew->wantedAngle)};
        EnemyAngleToTarget(tw, ew);
    }
    SmanHop(tw, ew);
    slideForward(tw, ew, 0.028f);
    SmanIntegrate(tw, ew);
    SmanStep(tw, ew);
}

// Turns without a push of its own, so the speed it came with dies away through drag while the body
// swings round.
void SmanReturn(TaskWork* tw, EnemyWork* ew) {
    SmanWords& s = ew->sman;
    if (entering(tw)) {
        s.headStep = 0x280;
        ew->turnSpeed = 0x180;
    }
    addPuffs(tw, 16, kPuffStep);
    SmanHomeRange(tw, ew);
    EnemyTurnToTarget(tw, ew);
    SmanTurnHead(tw, ew);
    SmanHeadSight(tw, ew);
    if (tw->flags & kSmanHeadSees) {
        setMode(tw, kSmanChasing);
    } else if (((tw->rotation.y ^ ew->wantedAngle) & 0xFFFF) == 0) {
        setMode(tw, kSmanSearching);
    }
    SmanHop(tw, ew);
    SmanIntegrate(tw, ew);
    SmanStep(tw, ew);
}

// The counter is tested before it is raised, so the mode changes on the 17th call. Nothing here
// moves the snowman; it stands and wobbles through squashSpring. A further hit in this time starts
// the count again.
void SmanHit(TaskWork* tw) {
    if (stepCounter(tw)++ > 15) setMode(tw, kSmanLosingHead);
}

void SpawnSnowball(TaskWork* tw, EnemyWork* ew) {
    Task* ball = CreateTask(kTaskWork | kTaskMotionWork, 6, SmanSnowballExec);
    if (ball == nullptr) return;
    // The mouth's place grows with the face, so the ball starts at the swollen mouth. At three
    // units a frame for ten frames it travels 30 units.
    const float p = ew->sman.puffScale;
    ball->work->position = localPoint(tw, {0.0f, 4.6f * p, 4.0f * p}, true);
    ball->work->scale = localPoint(tw, {0.0f, 0.0f, 3.0f}, false);  // its velocity
    ball->work->spareWord = 0;
}

// One step of the blow: after `frames` frames the next sub-mode.
void nextStepAfter(TaskWork* tw, uint8_t frames, uint8_t next) {
    if (++stepCounter(tw) >= frames) {
        stepCounter(tw) = 0;
        tw->subMode = next;
    }
}

// Turns until it faces the stored target exactly, swells for 11 frames, holds for 16, blows for 61
// and rests for 31 before searching. No push is set, so it coasts to a halt meanwhile.
void SmanBlow(TaskWork* tw, EnemyWork* ew) {
    SmanWords& s = ew->sman;
    switch (tw->subMode) {
    case 0:
        s.headStep = 0x200;
        ew->turnSpeed = 0x100;
        s.puffScale = 1.0f;
        stepCounter(tw) = 0;
        tw->subMode = 1;
        [[fallthrough]];
    case 1:
        addPuffs(tw, 16, kPuffStep);
        EnemyTurnToTarget(tw, ew);
        if (((tw->rotation.y ^ ew->wantedAngle) & 0xFFFF) == 0) tw->subMode = 2;
        SmanTurnHead(tw, ew);
        break;
    case 2:
        addPuffs(tw, 4, 128);
        // Eleven steps of 0.05 take the face from 1.0 to 1.55.
        s.puffScale += 0.05f;
        nextStepAfter(tw, 11, 3);
        break;
    case 3: nextStepAfter(tw, 16, 4); break;
    case 4:
        s.puffScale -= 0.008333334f;
        for (const float side : {-0.6f, 0.6f}) {
            snowPuff(tw, {0.0f, 4.6f * s.puffScale, 4.0f * s.puffScale}, {side, 0.1f, 2.5f});
        }
        // The counter runs from 0 to 60 in this step, so balls leave at 0, 8, 16 and so on up to
        // 56, eight in all.
        if (stepCounter(tw) % 8 == 0) SpawnSnowball(tw, ew);
        PlaySound3D(kSoundBlow, tw, 1, 0, 2);
        // Sixty-one small steps down from 1.55 end near 1.04, so the last frame sets the size to
        // exactly 1. It must come before nextStepAfter, which clears the counter tested here.
        if (stepCounter(tw) + 1 >= 61) s.puffScale = 1.0f;
        nextStepAfter(tw, 61, 5);
        break;
    default:
        if (++stepCounter(tw) >= 31) {
            stepCounter(tw) = 0;
            setMode(tw, kSmanSearching);
        }
        break;
    }
    SmanIntegrate(tw, ew);
    SmanStep(tw, ew);
}

// A damped spring: scale.y is the height, scale.z its speed and scale.x the width, which keeps
// width and height adding up to 2. A hit sets the speed to 0.35; the next update makes it 0.308,
// the height 1.308 and the width 0.692. At rest the values are 1, 1 and 0.
void squashSpring(TaskWork* tw) {
    tw->scale.z -= tw->scale.z * 0.12f + (tw->scale.y - 1.0f) * 0.32f;
    tw->scale.y += tw->scale.z;
    tw->scale.x = 2.0f - tw->scale.y;
}

void drawShadow(TaskWork* tw, EnemyWork* ew) {
    if ((ew->flags & kEnemyShadow) == 0) return;
    const GroundProbeHit& floor = ew->ground.hits[kAxisYBelow];
    if (floor.found == 0) return;
    const int32_t angles[3] = {floor.angleX, 0, floor.angleZ};
    const float at[3] = {tw->position.x, floor.coordinate + 0.2f, tw->position.z};
    DrawDropShadowAt(angles, at, ew->shadowSize);
}

// The whole snowman while it has its head.
void drawSnowman(TaskWork* tw, EnemyWork* ew) {
    if (LogicPassesLeft != 0 || !CheckObjectVisible(&tw->position, 20.0f)) return;
    const SmanWords& s = ew->sman;
    SetTexlist(EnemySmanModels.texlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y + 0x4000);
    // The width serves for both x and z, since scale.z holds the spring's speed and is no size.
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.x);
    kvPushMatrix(nullptr);
    // This offset is itself stretched by scale.y, and using the width evens that out. At rest the
    // head sits at 9.0; with height 1.308 and width 0.692 it comes to about 9.1.
    kvTranslate(nullptr, 0.0f, (s.bobHeight + 6.6f) * tw->scale.x + 2.4f, 0.0f);
    if (s.headYaw != tw->rotation.y) kvRotateY(nullptr, s.headYaw - tw->rotation.y);
    if (EnemySmanModels.head != nullptr) DrawObject(EnemySmanModels.head);
    // Applied after the head is drawn, so the blow swells just the face.
    kvScale(nullptr, s.puffScale, s.puffScale, s.puffScale);
    if (EnemySmanModels.face != nullptr) DrawObject(EnemySmanModels.face);
    kvPopMatrix1();
    if (EnemySmanModels.body != nullptr) DrawObject(EnemySmanModels.body);
    kvPopMatrix1();
    drawShadow(tw, ew);
}

// The head on its own, and the body where it stayed until it blows up.
void drawHeadAndBody(TaskWork* tw, EnemyWork* ew) {
    if (LogicPassesLeft != 0) return;
    const SmanWords& s = ew->sman;
    SetTexlist(EnemySmanModels.texlist);
    // Head and body are tested for visibility separately, because the head can roll far from where
    // the body stands.
    if (CheckObjectVisible(&tw->position, 20.0f)) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        // In this life headYaw is a spin added to the heading, not an absolute direction as in
        // drawSnowman.
        kvRotateY(nullptr, tw->rotation.y + s.headYaw + 0x4000);
        if (s.hatAngle) kvRotateX(nullptr, s.hatAngle);
        kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.x);
        if (const Action* a = static_cast<const Action*>(ew->bodyAction.action)) {
            DrawAction(a, s.animFrame);
        } else if (EnemySmanModels.head != nullptr) {
            DrawObject(EnemySmanModels.head);
        }
        kvPopMatrix1();
        drawShadow(tw, ew);
    }
    if ((tw->flags & kSmanBodyGone) == 0 && EnemySmanModels.body != nullptr &&
        CheckObjectVisible(&ew->targetPos, 20.0f)) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, ew->targetPos.x, ew->targetPos.y, ew->targetPos.z);
        kvRotateY(nullptr, s.bodyYaw + 0x4000);
        DrawObject(EnemySmanModels.body);
        kvPopMatrix1();
    }
}

// The child that blows up the body once the head has tipped over.
void SmanBodyBlastExec(Task* task) {
    // Waits for the head to finish tipping, counts 31 more frames, blows up the body and then
    // stays idle in mode 2. The head jumps about 12 frames after tipping, so it is already off the
    // body by then. This runs through RunChildTasks in SmanHeadExec.
    Task* head = task->parent;
    EnemyWork* ew = EnemyWorkOf(head);
    if (ew == nullptr) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        if ((ew->sman.hatAngle & 0xFFFF) == 0xC000) tw->mode = 1;
        return;
    }
    if (tw->mode != 1 || ++tw->spareWord < 31) return;
    tw->mode = 2;
    tw->position = ew->targetPos;
    CreateExplosionEffect(tw->position.x, tw->position.y + 5.0f, tw->position.z, 2.0f);
    if (EnemySmanModels.bodyParts != nullptr) SpawnEnemyPartPieces(tw, EnemySmanModels.bodyParts, EnemySmanModels.texlist);
    head->work->flags |= kSmanBodyGone;
}

void SmanLoseHead(Task* task, TaskWork* tw, EnemyWork* ew) {
    SmanWords& s = ew->sman;
    task->exec = SmanHeadExec;
    task->display = SmanHeadDisplay;
    // The body's heading and place must be stored before the next lines turn and raise the task to
    // the head's pose. From here on targetPos is where the body stands, and both the drawing and
    // the blast read it.
    s.bodyYaw = tw->rotation.y;
    ew->targetPos = tw->position;
    tw->position.y += 5.8f;
    tw->rotation.y = s.headYaw;
    ew->velocity = {0.0f, 0.0f, 0.0f};
    ew->queryOffset = {0.0f, 3.2f, 0.0f};
    ew->footOffset = -3.2f;
    ew->wallRadius = 3.7f;
    ew->shadowSize = 1.0f;
    ew->shadowDepth = 1.0f;
    ew->bodyAction.action = EnemySmanModels.rollingHead;
    s.animFrame = 0.0f;
    EnemySavePosition(tw, ew);
    EnemyPhysicsStep(tw, ew);
    setMode(tw, kSmanHeadStart);
    CreateChildTask(kTaskWork, SmanBodyBlastExec, task);
    drawHeadAndBody(tw, ew);
    RegisterCollision(tw);
    PlaySound3D(kSoundHeadOff, tw, 1, 0, 1);
}

// A wall sends the head straight back the way it came. Both a wall and having no floor also turn
// it toward player 0.
void headBounce(TaskWork* tw, EnemyWork* ew) {
    EnemyPhysicsStep(tw, ew);
    if (ew->flags & kEnemyWall) {
        ew->velocity.x = -ew->velocity.x;
        ew->velocity.z = -ew->velocity.z;
    }
    if (ew->flags & (kEnemyWall | kEnemyAirborne)) EnemyTurnToPlayer(tw, ew, 0);
    EnemySavePosition(tw, ew);
}

// Waits 31 frames, tips over in 16 steps of 0x400, waits 11 more, then jumps and spins until it
// lands and starts to roll.
void SmanHeadPop(TaskWork* tw, EnemyWork* ew) {
    SmanWords& s = ew->sman;
    switch (tw->subMode) {
    case 0:
        s.headYaw = 0;
        frameCounter(tw) = 0;
        tw->subMode = 1;
        break;
    case 1:
        if (++frameCounter(tw) >= 31) tw->subMode = 2;
        break;
    case 2:
        s.hatAngle = approachAngle(s.hatAngle, -0x4000, 0x400);
        // Tipping aims at -0x4000, which the approach yields as 0xC000 in 16 bits.
        // SmanBodyBlastExec waits for the same value.
        if (s.hatAngle == 0xC000) {
            frameCounter(tw) = 0;
            tw->subMode = 3;
        }
        break;
    case 3:
        if (++frameCounter(tw) >= 11) {
            s.force.y = 2.4f;
            tw->subMode = 4;
        }
        break;
    case 4:
        // Tested before SmanIntegrate adds the jump's push, so a head still at rest begins its
        // spin in the frame that launches it.
        if (std::fabs(ew->velocity.y) < 0.1f) {
            s.headYaw = (s.headYaw + 0x800) & 0xFFFF;
            tw->subMode = 5;
        }
        SmanIntegrate(tw, ew);
        break;
    default:
        if (ew->flags & kEnemyLanded) setMode(tw, kSmanHeadRolling);
        SmanIntegrate(tw, ew);
        break;
    }
    // Zero means no spin. Once started, the angle grows by 0x800 a frame until it wraps to zero,
    // which ends the spin after one full turn.
    if (s.headYaw != 0) s.headYaw = (s.headYaw + 0x800) & 0xFFFF;
    headBounce(tw, ew);
}

void rollFrames(TaskWork* tw, EnemyWork* ew) {
    SmanWords& s = ew->sman;
    // The force tells whether the head is being pushed this frame, so this must run after
    // slideForward and before SmanIntegrate clears it.
    const bool still = s.force.x == 0.0f && s.force.z == 0.0f;
    const float speed = std::sqrt(ew->velocity.x * ew->velocity.x + ew->velocity.z * ew->velocity.z);
    // The animation follows the speed but keeps a minimum of 0.4, so a slowing head still reaches
    // its resting frame. At the settled 0.8 units a frame it advances 1.2, about 17 frames for a
    // turn of 20.
    const float step = std::fmax(1.5f * speed, 0.4f);
    if (still && s.animFrame == 10.0f) return;
    const float before = s.animFrame;
    s.animFrame += step;
    if (before < 10.0f && s.animFrame >= 10.0f) {
        if (still) {
            // Set to exactly 10 so that the equality test above holds in later frames and the head
            // stays put.
            s.animFrame = 10.0f;
            return;
        }
        snowPuff(tw, {0.0f, -2.0f, 0.0f}, {0.0f, 0.3f, 0.0f});
        PlaySound3D(kSoundRoll, tw, 1, 0, 1);
    }
    if (s.animFrame >= 20.0f) {
        if (!still) {
            snowPuff(tw, {0.0f, -2.0f, 0.0f}, {0.0f, 0.3f, 0.0f});
            PlaySound3D(kSoundRoll, tw, 1, 0, 1);
        }
        s.animFrame -= 20.0f;
    }
}

// Rolls for 121 frames, then rests for at least 20 until player 0 comes within 70 units, which
// starts the next roll.
void SmanHeadRoll(TaskWork* tw, EnemyWork* ew) {
    sidePuffs(tw) = static_cast<uint16_t>(sidePuffs(tw) + 32);
    switch (tw->subMode) {
    case 0:
        ew->turnSpeed = 0x400;
        frameCounter(tw) = 0;
        tw->subMode = 1;
        [[fallthrough]];
    case 1:
        slideForward(tw, ew, 0.08f);
        if (++frameCounter(tw) >= 121) {
            tw->subMode = 2;
            frameCounter(tw) = 0;
            PlaySound3D(kSoundWake, tw, 1, 0, 1);
        }
        break;
    default:
        if (++frameCounter(tw) >= 20 && horizontalDistSqToPlayer0(tw) < kRollWakeSq) {
            tw->subMode = 1;
            frameCounter(tw) = 0;
            // Normally it flees directly away from the player. If the angle to the player is
            // beyond 0x7000, it veers 67.5 degrees to one side of its heading instead, with even
            // odds.
            if (std::abs(EnemyAngleToPlayer(tw, ew, 0)) <= 0x7000) {
                ew->wantedAngle += 0x8000;
            } else {
                ew->wantedAngle = tw->rotation.y + (Random01() < 0.5f ? 0x3000 : -0x3000);
            }
        }
        break;
    }
    tw->rotation.y = approachAngle(tw->rotation.y, ew->wantedAngle, ew->turnSpeed);
    rollFrames(tw, ew);
    SmanIntegrate(tw, ew);
    headBounce(tw, ew);
}

} // namespace

void EnemySmanInit(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = AllocEnemyWork(task, tw);
    if (ew == nullptr) return;
    InitCollision(task, kSmanShapes, 2, 3);
    SmanWords& s = ew->sman;
    sidePuffs(tw) = basePuffs(tw) = 0;
    int32_t angles[3] = {0, 0, 0};
    const float h = EnemyFloorBelowPlacement(tw, angles);
    // With no floor below, the placed height and tilt stay. This comes before EnemySetHome, so
    // home is the point on the floor.
    if (h != kNoFloorHeight) {
        tw->position.y = h;
        tw->rotation.x = angles[0];
        tw->rotation.z = angles[2];
    }
    hopAmplitude(tw) = 0.0f;
    ew->flags |= kEnemyLedgeStop | kEnemyShadow;
    s.headStep = 0x200;
    ew->turnSpeed = 0x80;
    ew->viewAngle = 0x2000;
    // Ranges ending in Sq are squared: 80 units for the search and 20 for near. wakeRange below is
    // not.
    ew->searchRangeSq = 6400.0f;
    ew->nearRangeSq = 400.0f;
    ew->queryOffset = {0.0f, 5.0f, 0.0f};
    ew->footOffset = -5.0f;
    ew->wallRadius = 4.0f;
    ew->ledgeDrop = 20.0f;
    ew->shadowSize = 1.5f;
    ew->shadowDepth = 1.0f;
    s.wakeRange = 50.0f;
    s.puffScale = 1.0f;
    s.headYaw = tw->rotation.y;
    s.bobHeight = 0.0f;
    s.bobPhase = 0;
    s.hatAngle = 0;
    EnemySavePosition(tw, ew);
    EnemySetHome(tw, ew);
    // The z part is the spring's speed, so zero means no wobble.
    tw->scale = {1.0f, 1.0f, 0.0f};
    setMode(tw, kSmanWaiting);
    task->exec = EnemySmanExec;
    task->display = SmanDisplay;
    task->destructor = NullFunction;
}

void EnemySmanExec(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    if (ew == nullptr) return;
    if (KillIfOutOfRange(task)) return;
    // Damage is ignored once the head is due to come off, so the swap cannot be put off by another
    // hit.
    if (tw->mode != kSmanLosingHead && EnemyCheckDamaged(tw, ew)) {
        setMode(tw, kSmanHit);
        // The blow uses the same counter and may have been cut short, so it is cleared here. The
        // face size is restored for the same reason.
        stepCounter(tw) = 0;
        tw->scale.z = 0.35f;
        ew->velocity.x = ew->velocity.z = 0.0f;
        ew->sman.puffScale = 1.0f;
    }
    switch (tw->mode) {
    case kSmanWaiting: SmanWait(tw, ew); break;
    case kSmanWaking: SmanWake(tw, ew); break;
    case kSmanChasing: SmanChase(tw, ew); break;
    case kSmanSearching: SmanSearch(tw, ew); break;
    case kSmanReturning: SmanReturn(tw, ew); break;
    case kSmanHit: SmanHit(tw); break;
    case kSmanBlowing: SmanBlow(tw, ew); break;
    default:
        // SmanLoseHead draws and registers the collision itself, so the rest of the frame is
        // skipped.
        SmanLoseHead(task, tw, ew);
        return;
    }
    if (tw->mode == kSmanChasing || tw->mode == kSmanSearching || tw->mode == kSmanReturning) {
        PlaySoundAt(kSoundSlide, tw, 1, 50, 2, tw->position.x, tw->position.y, tw->position.z);
    }
    squashSpring(tw);
    drawSnowman(tw, ew);
    RegisterCollision(tw);
}

void SmanDisplay(Task* task) {
    if (EnemyWork* ew = EnemyWorkOf(task)) drawSnowman(task->work, ew);
}

void SmanHeadExec(Task* task) {
    TaskWork* tw = task->work;
    EnemyWork* ew = EnemyWorkOf(task);
    if (ew == nullptr) return;
    if (KillIfOutOfRange(task)) return;
    // A destroyed head takes no more hits, otherwise one would send it back to the hit mode and
    // delay its end.
    if ((tw->flags & kWorkDamaged) && tw->mode != kSmanHeadDestroyed) {
        setMode(tw, kSmanHeadHit);
        stepCounter(tw) = 0;
        tw->scale.z = 0.35f;
        ew->velocity.x = ew->velocity.z = 0.0f;
        const CollisionInfo* c = tw->collision;
        // When the other party of the last collision is of kind 0, player 0 is given an upward
        // speed of 2 and so bounces off the head.
        if (c != nullptr && c->lastOther != nullptr && c->lastOther->kind == 0) SetPlayerVelocity(0, 0.0f, 2.0f, 0.0f);
    }
    switch (tw->mode) {
    case kSmanHeadStart:
        if (tw->collision != nullptr) tw->collision->flags |= kCollisionAttackable;
        setMode(tw, kSmanHeadPopping);
        [[fallthrough]];
    case kSmanHeadPopping: SmanHeadPop(tw, ew); break;
    case kSmanHeadHit:
        if (stepCounter(tw)++ > 15) setMode(tw, kSmanHeadDestroyed);
        break;
    case kSmanHeadRolling: SmanHeadRoll(tw, ew); break;
    case kSmanHeadDestroyed: {
        // The place is copied first, and the blast, the debris and the creature all come before
        // the task is killed. The return keeps the code below from touching it afterwards.
        const Vec3 p = tw->position;
        CreateExplosionEffect(p.x, p.y + 5.0f, p.z, 1.4f);
        if (EnemySmanModels.headParts != nullptr) {
            SpawnEnemyPartPieces(tw, EnemySmanModels.headParts, EnemySmanModels.texlist);
        }
        SpawnEnemyCreature(p.x, p.y + 15.0f, p.z);
        KillObjectAndForget(task);
        return;
    }
    default: break;
    }
    // Drives SmanBodyBlastExec. It comes after the mode function, so the blast sees a finished tip
    // in the same frame.
    RunChildTasks(task);
    squashSpring(tw);
    drawHeadAndBody(tw, ew);
    RegisterCollision(tw);
}

void SmanHeadDisplay(Task* task) {
    if (EnemyWork* ew = EnemyWorkOf(task)) drawHeadAndBody(task->work, ew);
}

// A snowball: it flies ten frames on its course and knocks over player 0
// when it passes within 10 units of the player.
void SmanSnowballExec(Task* task) {
    TaskWork* tw = task->work;
    // scale holds the ball's velocity, set by SpawnSnowball.
    tw->position.x += tw->scale.x;
    tw->position.y += tw->scale.y;
    tw->position.z += tw->scale.z;
    if (FindPlayerInSphere(&tw->position, 10.0f) == 1) RequestPlayerAction(0, kSnowballAction);
    if (++tw->spareWord >= 10) DestroyTask(task);
}
