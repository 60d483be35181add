/*
 * Sends small runners round an ellipse until the player hits them, then throws them through the
 * air or breaks them up. RunnerMain allocates a RunnerMotion that holds offset and speed in the
 * ellipse's own turned frame, with its centre as origin. RunnerExec moves that offset by Run or
 * Fly, makes the collision shape follow and lets TakeHit judge a hit while running.
 * RunnerWorldPoint turns the result back into world space for effects, shadow and break-up. A
 * runner that bursts, lands slowly enough or flies too long ends in BreakRunner.
 */
#include "stages/jackorra/runners.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/rings.h"
#include "objects/effects/effect_tasks.h"
#include "objects/ground_query.h"
#include "objects/range_out.h"
#include "core/frame.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/common/collision_rows.h"
#include "stages/jackorra/hall_kinds.h"
#include "stages/jackorra/jackorra.h"

RunnerModels JackorraRunners{};

namespace {

constexpr uint8_t kRunnerCollisionKind = 2;
// Works out to 0xE1: clearing 0x0E from 0xE2 leaves 0xE0, and the low bit is then set.
constexpr uint8_t kRunnerShapeFlags = (0xE2 & ~(0x0C | 0x02)) | 0x01;
constexpr float kAnimationStep = 1.1f, kGravity = 0.3f, kRestingSpeed = 4.0f;
constexpr float kKnockHeight = 4.0f, kKnockForward = 6.0f, kKnockHeightSpread = 3.0f, kKnockForwardSpread = 4.0f;
constexpr float kShadowSize = 0.9f, kVisibleRadius = 15.0f, kBoundsMargin = 10.0f;
constexpr float kStraightOver = 5.0f, kTooClose = 0.01f, kBurstSize = 5.0f, kBreakAbove = 0.5f;
constexpr float kBreakCarry = 0.8f, kLiftShare = 0.8f;
constexpr int32_t kKnockRings = 3;

constexpr CollisionEntry Shape(Vec3 c, float a, float b) {
    return WithPerFrameFlags({0, kShapeCapsule, 0x77, 0, 0x400, c, a, b, 0.0f, 0, {0, 0, 0}}, kRunnerShapeFlags);
}
struct RunnerRow {
    CollisionEntry shape;
    float drag;
};
// Indexed by kind, in the same order as the tables in BuildRunnerModels. The drag multiplies speed
// and spin on a flight pass, so a value nearer 1 carries farther.
constexpr RunnerRow kRows[kRunnerKinds] = {
    {Shape({0.05f, 11.0f, 1.0f}, 5.5f, 3.2f), 0.95f}, // "O KAIZS"
    {Shape({0.05f, 11.0f, 1.0f}, 5.5f, 3.2f), 0.95f}, // "O KAIZC"
    {Shape({0.05f, 11.0f, 1.0f}, 2.8f, 3.5f), 0.96f}, // "O KAIZB"
    {Shape({0.05f, 6.0f, 1.0f}, 2.8f, 3.2f), 0.95f},  // "O KAIZA"
};

// The runner's work: its kind in spare byte A, the flight's passes in the
// half word, the animation frame in the object word, the motion in work
// word A; its angular speed (degrees a pass), radius and ellipse factor are
// its parameters.
uint8_t& KindOf(TaskWork* tw) { return tw->spareByteA; }
uint16_t& FlightPasses(TaskWork* tw) { return tw->spareWord; }
float& Frame(TaskWork* tw) { return tw->objectFloat; }
// A factor of 0 gives a circle. With a radius of 40 and a factor of 0.5 the ellipse reaches 60
// along x and 40 along z.
float XRadius(const TaskWork* tw) { return tw->scale.y * (tw->scale.z + 1.0f); }

// Centres a random value from 0 to 1 on zero: 0.75 with a spread of 4 gives 2.
float Symmetric(float spread) { return 2.0f * (Random01() - 0.5f) * spread; }
Vec3 WorldPoint(const TaskWork* tw) {
    Vec3 at{}, v{};
    RunnerWorldPoint(tw, &at, &v);
    return at;
}
Angle RandomSpin() { return crt_rand() & 0xFFFF; }

// A world direction in the ellipse's frame (its yaw undone).
Vec3 IntoEllipse(const Vec3& v, Angle yaw) {
    // The inverse of OutOfEllipse, with y untouched. At a quarter turn, cosine 0 and sine 1, the
    // world direction (0, 0, -1) becomes (1, 0, 0), and OutOfEllipse takes it back.
    const float c = kvCos(yaw), s = kvSin(yaw);
    return {v.x * c - v.z * s, v.y, v.x * s + v.z * c};
}
Vec3 OutOfEllipse(const Vec3& v, Angle yaw) {
    const float c = kvCos(yaw), s = kvSin(yaw);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// Places the runner by angle and takes the velocity as the difference from its last offset, so it
// is the real step of this pass; BreakRunner hands it on to the pieces. A runner that did not move
// keeps its facing and animation frame.
void Run(TaskWork* tw, RunnerMotion& m) {
    const int32_t a = m.ellipseAngle;
    const Vec3 next{XRadius(tw) * kvCos(a), 0.0f, tw->scale.y * kvSin(a)};
    m.velocity = {next.x - m.offset.x, 0.0f, next.z - m.offset.z};
    m.offset = next;
    const float moved = std::sqrt(m.velocity.x * m.velocity.x + m.velocity.z * m.velocity.z);
    if (moved > 0.0f) {
        m.facing = static_cast<int16_t>(Heading::FromDirection(m.velocity.x, m.velocity.z).Units());
        const Action* running = JackorraRunners.running[KindOf(tw)];
        // The animation follows the distance covered, not the clock: a step of 2 units moves it on
        // by 2.2 frames.
        Frame(tw) += kAnimationStep * moved;
        if (running != nullptr && Frame(tw) >= static_cast<float>(running->motion->frameCount)) {
            Frame(tw) = 0.0f;
            FlightPasses(tw) = 0;
        }
    }
    // Degrees become units of 1/65536 turn, so 5 degrees add 910. The 16-bit cast wraps the angle,
    // which keeps it valid lap after lap.
    m.ellipseAngle = static_cast<int16_t>(a + static_cast<int32_t>(tw->scale.x * 65536.0f / 360.0f));
}

// Needs a player in slot 0, which TakeHit has checked. Forward speed is 6 give or take 4, upward
// speed 4 give or take 3. The throw is made in world space from the player's facing and then
// turned into the ellipse's frame. The offset is kept, so the flight starts where the runner was.
void Knock(TaskWork* tw, RunnerMotion& m) {
    const TaskWork* p = PlayerTaskWorks[0];
    const Vec3 ahead = PlayerYaw(p->rotation.y).Direction();
    const float forward = kKnockForward + Symmetric(kKnockForwardSpread);
    const Vec3 world{ahead.x * forward, kKnockHeight + Symmetric(kKnockHeightSpread), ahead.z * forward};
    m.velocity = IntoEllipse(world, m.ellipseYaw);
    for (Angle& s : m.spin) s = RandomSpin();
    const Vec3 at = WorldPoint(tw);
    ScatterRings(at.x, at.y, at.z, kKnockRings);
    tw->mode = RunnerMode::Flying;
    FlightPasses(tw) = 0;
}

// A hit from straight above or below, or from the runner's own place,
// bursts it; any other knocks it flying.
bool TakeHit(Task* task, RunnerMotion& m) {
    TaskWork* tw = task->work;
    const TaskWork* p = PlayerTaskWorks[0];
    if ((tw->flags & kWorkDamaged) == 0 || p == nullptr) return false;
    const Vec3 at = WorldPoint(tw);
    const Vec3 d{p->position.x - at.x, p->position.y - at.y, p->position.z - at.z};
    // A player 8 above the runner bursts it, one 3 above knocks it flying. A knock returns false,
    // just as no hit does; the changed mode is what tells RunnerExec.
    const bool burst = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= kTooClose || std::fabs(d.y) >= kStraightOver;
    // Knocked the way the player faced before the push turns him.
    if (!burst) Knock(tw, m);
    CreateExplosionEffect(at.x, at.y, at.z, kBurstSize);
    // The player is pushed away from the runner, not from its centre.
    TaskWork runner = *tw;
    // Set in a copy, since the task's own position must stay at the ellipse's centre.
    runner.position = at;
    PushPlayerAway(&runner);
    return burst;
}

// True once the flight is over.
bool Fly(TaskWork* tw, RunnerMotion& m) {
    // Moves first, then applies drag, then gravity or a bounce. The floor is the height of the
    // ellipse's centre; the ground is not looked up. Thrown up at 4 with a drag of 0.95, the
    // runner is 4 high after one pass and rises at 3.8 - 0.3 = 3.5.
    const float drag = kRows[KindOf(tw)].drag;
    m.offset = {m.offset.x + m.velocity.x, m.offset.y + m.velocity.y, m.offset.z + m.velocity.z};
    m.velocity = {m.velocity.x * drag, m.velocity.y * drag, m.velocity.z * drag};
    if (m.offset.y >= 0.0f) {
        m.velocity.y -= kGravity;
    } else {
        m.offset.y = 0.0f;
        m.velocity.y = -m.velocity.y;
        for (Angle& s : m.spin) s = RandomSpin();
    }
    if (FlightPasses(tw) < 0xFFFF) ++FlightPasses(tw);
    const float flat = std::sqrt(m.velocity.x * m.velocity.x + m.velocity.z * m.velocity.z);
    // A landing ends the flight once the flat speed is down to 4. From 6, with a drag of 0.95,
    // eight passes bring it to about 3.98. A low throw, 10 forward and 1 up, lands on the eighth
    // pass still at about 6.6 and bounces on.
    if (FlightPasses(tw) > kLongestFlight || (m.offset.y <= 0.0f && flat <= kRestingSpeed)) return true;
    for (int a = 0; a < 3; ++a) {
        m.rotation[a] += m.spin[a];
        m.spin[a] = static_cast<Angle>(static_cast<float>(m.spin[a]) * drag);
    }
    return false;
}

// The task stays at the ellipse's centre (its range and its placement's
// are one), turned by the ellipse's yaw: its shape goes round with the
// runner.
void Follow(TaskWork* tw) {
    // Adds the offset to the row's centre, not to the entry's current one, or the shift would
    // build up pass by pass.
    if (tw->collision == nullptr) return;
    const RunnerMotion& m = *RunnerMotionOf(tw);
    const Vec3& c = kRows[KindOf(tw)].shape.centre;
    tw->collision->entries[0].centre = {c.x + m.offset.x, c.y + m.offset.y, c.z + m.offset.z};
}


} // namespace

BreakUpParams RunnerBreakUps[kRunnerKinds] = {};

RunnerMotion* RunnerMotionOf(const TaskWork* tw) { return static_cast<RunnerMotion*>(tw->workPtrA); }

template <int K>
void RunnerMain(Task* task) {
    // Returns with nothing set up and the task's functions unchanged, as the failed allocation
    // below does too.
    if (K == 2 && LogicPassesLeft != 0) return;
    if (KillIfOutOfRangeSq(task, kRunnerRange)) return;
    TaskWork* tw = task->work;
    auto* m = static_cast<RunnerMotion*>(AllocMemoryZero(1, sizeof(RunnerMotion)));
    if (m == nullptr) return;
    InitCollision(task, &kRows[K].shape, 1, kRunnerCollisionKind);
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, tw->scale.y + kBoundsMargin);
    // Follow, at the end, reads the motion through this pointer and the row through the kind, so
    // both must be set before that call.
    tw->workPtrA = m;
    KindOf(tw) = K;
    m->centre = tw->position;
    m->ellipseYaw = tw->rotation.y;
    // The point at angle 0, matching the zeroed ellipseAngle. Left at the centre, the offset would
    // make Run's first step a leap of the whole radius.
    m->offset = {XRadius(tw), 0.0f, 0.0f};
    FlightPasses(tw) = 0;
    Frame(tw) = 0.0f;
    tw->mode = RunnerMode::Running;
    task->display = RunnerDisplay;
    task->exec = RunnerExec;
    task->destructor = FreeRunnerMotion;
    Follow(tw);
}
template void RunnerMain<0>(Task*);
template void RunnerMain<1>(Task*);
template void RunnerMain<2>(Task*);
template void RunnerMain<3>(Task*);

// The motion belongs to the task and goes with it; BreakRunner must be done with it by then.
void FreeRunnerMotion(Task* task) {
    FreeMemory(task->work->workPtrA);
    task->work->workPtrA = nullptr;
}

void RunnerExec(Task* task) {
    // Does nothing while logic passes are left, so movement, animation and flight advance with the
    // drawn pass.
    if (KillIfOutOfRangeSq(task, kRunnerRange) || LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    RunnerMotion& m = *RunnerMotionOf(tw);
    RunnerDisplay(task);
    if (tw->mode == RunnerMode::Running) {
        Run(tw, m);
        Follow(tw);
        if (TakeHit(task, m)) {
            // The break-up ends the task, so the return must follow at once and nothing of its
            // work may be touched again.
            BreakRunner(task);
            return;
        }
        // Done while running but not in flight, so a runner already knocked away does not offer
        // its shape for another hit.
        RegisterCollision(tw);
        return;
    }
    const bool over = Fly(tw, m);
    Follow(tw);
    if (over) BreakRunner(task);
}

// Both outputs are written, so callers pass two valid pointers even if they want one.
void RunnerWorldPoint(const TaskWork* tw, Vec3* point, Vec3* velocity) {
    const RunnerMotion& m = *RunnerMotionOf(tw);
    const Vec3 off = OutOfEllipse(m.offset, m.ellipseYaw);
    *point = {m.centre.x + off.x, m.centre.y + off.y, m.centre.z + off.z};
    *velocity = OutOfEllipse(m.velocity, m.ellipseYaw);
}

// Raises the drawn body when its tumble turns the top of its shape downwards. For kind 0 the top
// is at 11 + 3.2 = 14.2: upright the sink is negative and the lift 0, upside down it is 2.56 +
// 14.2 = 16.76. The world point and the shape leave this lift out.
float RunnerBodyLift(const TaskWork* tw) {
    if (tw->mode != RunnerMode::Flying) return 0.0f;
    const RunnerMotion& m = *RunnerMotionOf(tw);
    const CollisionEntry& e = kRows[tw->spareByteA].shape;
    Matrix turn{};
    kvLoadIdentity(&turn);
    kvPushMatrix(&turn);
    // The turns must come in the same order as in RunnerDisplay, or the lift would not fit the
    // drawn pose. They act on the pushed identity, and the pop brings the caller's matrix back.
    kvRotateZ(nullptr, m.rotation[2]);
    kvRotateY(nullptr, m.rotation[1]);
    kvRotateX(nullptr, m.rotation[0]);
    kvGetMatrix(&turn);
    kvPopMatrix1();
    const Vec3 top{e.centre.x, e.centre.y + e.b, e.centre.z};
    Vec3 turned{};
    kvTransformPoint(&turn, &top, &turned);
    const float sink = kLiftShare * e.b - turned.y;
    return sink > 0.0f ? sink : 0.0f;
}

void BreakRunner(Task* task) {
    TaskWork* tw = task->work;
    const RunnerMotion& m = *RunnerMotionOf(tw);
    Vec3 at{}, v{};
    RunnerWorldPoint(tw, &at, &v);
    at.y += kBreakAbove;
    // The pieces take on 80% of the flat speed and none of the vertical. The break-up is made
    // before the task ends, while the motion can still be read.
    const Vec3 carried{kBreakCarry * v.x, 0.0f, kBreakCarry * v.z};
    const Vec3 none{0.0f, 0.0f, 0.0f};
    CreateBreakUp(at, m.rotation, carried, none, m.centre.y, &RunnerBreakUps[tw->spareByteA]);
    if (task->status != nullptr) {
        KillObjectAndForget(task);
    } else {
        FreeTask(task);
    }
}

void RunnerDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (KillIfOutOfRangeSq(task, kRunnerRange) || IsPointHiddenFromView(WorldPoint(tw), kVisibleRadius)) return;
    const RunnerMotion& m = *RunnerMotionOf(tw);
    const uint8_t kind = tw->spareByteA;
    ObjectNode* body = JackorraRunners.bodies[kind];
    if (body == nullptr) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, m.centre.x, m.centre.y, m.centre.z);
    if (m.ellipseYaw) kvRotateY(nullptr, m.ellipseYaw);
    // With the ellipse's yaw already applied, the offset can be used as it stands.
    kvTranslate(nullptr, m.offset.x, m.offset.y + RunnerBodyLift(tw), m.offset.z);
    const Action* running = JackorraRunners.running[kind];
    if (tw->mode == RunnerMode::Flying) {
        kvRotateZ(nullptr, m.rotation[2]);
        kvRotateY(nullptr, m.rotation[1]);
        kvRotateX(nullptr, m.rotation[0]);
        DrawObjectCulled(body, 1.0f);
    } else {
        kvRotateY(nullptr, ObjectYaw::ZAlong(Heading(m.facing)).Units());
        // Frame 0, at the start and after the animation wraps, shows the body at rest.
        if (running == nullptr || Frame(tw) == 0.0f) {
            DrawObjectCulled(body, 1.0f);
        } else {
            DrawAction(running, Frame(tw));
        }
    }
    kvPopMatrix1();
    const int32_t flat[3] = {0, 0, 0};
    const Vec3 at = WorldPoint(tw);
    // The shadow stays at the centre's height, which is also the floor of the flight, however high
    // the runner is.
    const float under[3] = {at.x, m.centre.y, at.z};
    DrawDropShadowAt(flat, under, kShadowSize);
}

// Each runner a stack of three boxes in its own colour, swinging as it
// runs; its break-up flies its three boxes apart.
void BuildRunnerModels() {
    const uint32_t colours[kRunnerKinds] = {0xFFE05050, 0xFF50A0E0, 0xFFE0C040, 0xFF60D070};
    const Vec3 halves[kRunnerKinds] = {{3.0f, 3.5f, 3.0f}, {3.0f, 3.5f, 3.0f}, {2.5f, 3.5f, 2.5f}, {2.0f, 2.0f, 2.0f}};
    for (int k = 0; k < kRunnerKinds; ++k) {
        ObjectNode* body = stand_in::Stack(3, halves[k], colours[k]);
        JackorraRunners.bodies[k] = body;
        JackorraRunners.running[k] = stand_in::Swinging(body, 3, 24, 0x800);
        // Uses the same body node as the running action, so the pieces match the runner that
        // broke.
        RunnerBreakUps[k] = {body,  {0, 0, 0}, {0, 0, 0}, {0, 0.3f, 0}, {0, -0.08f, 0}, 300.0f, {1, 1, 1}, 0.2f,
                             8.0f,  0.4f,      0.96f,     nullptr,      0,               0.0f,   0.05f,     0.1f};
    }
}
