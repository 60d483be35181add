// The robot's attacks: the sight probe and the attack decision, the
// targeting laser with its afterimages and scorch lines, the lock-on ring,
// the arm on its chain with its shadow, the stamp's shock ring and the
// alert and search marks.
#include <algorithm>
#include <cmath>

#include "bosses/robots/companion/companion.h"
#include "bosses/robots/companion/companion_local.h"
#include "characters/ryn/ryn.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/math/angles.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/node_matrices.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/probes.h"
#include "player/player_slots.h"

namespace {

// Shared limit for the beam's length, the sight probe's travel and the distance at which an attack
// is allowed.
constexpr float kBeamReach = 150.0f;
// Compared with an absolute angle difference, so it reaches 100 degrees to each side of the
// heading, 200 in all.
constexpr int32_t kSightCone = 18204; // 100 degrees
// A squared distance, 200 units, to compare with Len2 without a square root.
constexpr float kArmGiveUp2 = 40000.0f;
constexpr float kArmMargin = 8.0f;
constexpr float kRadians = 6.283185307179586f / 65536.0f;

const CollisionEntry kProbeShape = {0, kShapeSphere, 0x10, 0x0C, 0, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
const CollisionEntry kRingShape = {0, kShapeSphere, 0x70, 0x2F, 0x420, {0.0f, 0.0f, 0.0f}, 4.125f, 0.0f, 0.0f, 0, {0, 0, 0}};

// The lock-on ring: six lines through twelve points, a star of two
// triangles and three spokes.
constexpr float kRingPoints[12][3] = {
    {0.0f, 1.0f, 0.0f},  {0.866f, -0.5f, 0.0f},  {0.866f, -0.5f, 0.0f}, {-0.866f, -0.5f, 0.0f},
    {-0.866f, -0.5f, 0.0f}, {0.0f, 1.0f, 0.0f},  {0.0f, -1.0f, 0.0f},  {0.866f, 0.5f, 0.0f},
    {0.866f, 0.5f, 0.0f}, {-0.866f, 0.5f, 0.0f}, {-0.866f, 0.5f, 0.0f}, {0.0f, -1.0f, 0.0f},
};

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Mul(const Vec3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Len(const Vec3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
float Len2(const Vec3& a) { return a.x * a.x + a.y * a.y + a.z * a.z; }
// The fallback avoids a division by zero when the vector has no length; callers choose a direction
// that keeps their own maths valid.
Vec3 Unit(const Vec3& a, const Vec3& otherwise) {
    const float l = Len(a);
    return l > 0.0f ? Mul(a, 1.0f / l) : otherwise;
}
Vec3 PlayerRaised() {
    const Vec3& p = PlayerTaskWorks[0]->position;
    return {p.x, p.y + 5.0f, p.z};
}
float RandomSigned() { return Random01() - 0.5f; }
// True when no logic passes are left. Tasks advance their counters before testing it, so effects
// age at the same rate in passes that draw nothing.
bool DrawPass() { return LogicPassesLeft == 0; }

Task* Effect(TaskFunc exec) { return CreateTask(2, 6, exec); }

// Stores the result and frees the place for the next probe together; GraxrobCanAttack sends no new
// one while probeAlive is set.
void EndProbe(Task* task, int32_t seen) {
    Graxrob.sightFlag = seen;
    Graxrob.probeAlive = 0;
    FreeTask(task);
}

bool NearLand(const Vec3& p, float reach) {
    const AxisProbe s = ProbeSurroundingSurfaces(p, reach);
    for (const LandHit& h : s.hits)
        if (h.found) return true;
    return false;
}

void QueueLine(const Vec3& a, const Vec3& b, uint32_t colourA, uint32_t colourB, BlendFactor blend) {
    const float points[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
    const uint32_t colours[2] = {colourA, colourB};
    const PolygonRecord record = {points, colours, nullptr, 2};
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, blend);
    LateDrawLines3D(&record, 1, 64, 1);
    // Puts the destination factor back, so that an additive line doesn't change how later drawing
    // blends.
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    // Each channel is capped at 255 because a larger value would spill into the bits of the
    // channel above it.
    return std::min(a, 255u) << 24 | std::min(r, 255u) << 16 | std::min(g, 255u) << 8 | std::min(b, 255u);
}
// The clamp comes before the cast because converting a negative float to an unsigned type is
// undefined. Fades that depend on beam length can dip below zero.
uint32_t Alpha(float a) { return static_cast<uint32_t>(std::clamp(a, 0.0f, 255.0f)); }

// The hand point: node 30 of the current motion in the robot's frame.
Vec3 NodePoint(const TaskWork* tw, int node, Vec3 offset) {
    const Action* action = GraxrobData.actions[Graxrob.motion.current % kGraxrobMotionCount];
    Matrix base;
    kvLoadIdentity(&base);
    kvTranslate(&base, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(&base, tw->rotation.y);
    Matrix at;
    // Without an action or a node matrix, the offset is applied in the robot's own frame, so
    // callers still get a point near the robot.
    if (action == nullptr || !CalcMotionNodeMatrices(&base, action, Graxrob.motion.frame, node, &at)) at = base;
    Vec3 out;
    kvTransformPoint(&at, &offset, &out);
    return out;
}

// The head keeps 8 from walls, floor and ceiling; nothing else changes.
void CollideArmHeadWithLand(Vec3* head) { KeepPointOffLand(head, kArmMargin); }

// Steers the head: mostly along its flight, a little toward `goal`.
void SteerHead(const Vec3& goal, float speed) {
    // The two weights limit the turn per pass. With the goal at a right angle to the flight, the
    // new direction is 0.825 along and 0.175 across, a turn of about 12 degrees. The sum is made
    // unit length again, so the head moves by exactly `speed`. A head already on its goal keeps
    // its direction.
    const Vec3 u = Unit(Graxrob.headVelocity, {1.0f, 0.0f, 0.0f});
    const Vec3 w = Unit(Sub(goal, Graxrob.head), u);
    Graxrob.headVelocity = Mul(Unit(Add(Mul(u, 0.825f), Mul(w, 0.175f)), w), speed);
    Graxrob.head = Add(Graxrob.head, Graxrob.headVelocity);
    CollideArmHeadWithLand(&Graxrob.head);
}

void CentreArmShape(TaskWork* tw) {
    // Entry 1 is the arm's shape and is moved to the head by hand, so this must follow each change
    // of the head's position. A robot with one entry is left alone.
    if (tw->collision != nullptr && tw->collision->entryCount > 1) tw->collision->entries[1].centre = Graxrob.head;
}

} // namespace

// Changes the current matrix, so the caller must push and pop around it. The scale comes last to
// stretch the link along its own x axis: a span of 20 gives a factor of 2.
void TurnArmChainLink(const Vec3& a, const Vec3& b) {
    const Vec3 d = Sub(b, a);
    const float flat = std::hypot(d.x, d.z);
    const ObjectYaw yaw = ObjectYaw::XToward(d.x, d.z); // the link lies along its +x
    // Nearly vertical links get a fixed quarter turn up (16384) or down (49152).
    const int32_t elevation = flat < 0.01f ? (d.y >= 0.0f ? 16384 : 49152)
                                           : static_cast<int32_t>(std::atan2(d.y, flat) / kRadians);
    kvTranslate(nullptr, a.x, a.y, a.z);
    kvRotateY(nullptr, yaw.Units());
    kvRotateZ(nullptr, elevation);
    kvScale(nullptr, Len(d) * 0.1f, 1.0f, 1.0f);
}

namespace {

void DrawArmChainLink(const Vec3& a, const Vec3& b) {
    if (GraxrobData.link == nullptr || !DrawPass()) return;
    SetTexlist(&GraxrobTexlist);
    kvPushMatrix(nullptr);
    TurnArmChainLink(a, b);
    LateDrawObjectCulledDefault(GraxrobData.link, 1);
    kvPopMatrix1();
}

void DrawArmHead() {
    if (DrawPass() && GraxrobData.handModel != nullptr) {
        SetTexlist(&GraxrobTexlist);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, Graxrob.head.x, Graxrob.head.y, Graxrob.head.z);
        kvRotateY(nullptr, Graxrob.headYaw);
        kvRotateX(nullptr, 32768);
        kvRotateZ(nullptr, Graxrob.headPitch);
        // The hand nodes are hidden on the robot while the arm is out. They are shown just for
        // this draw and hidden again, or the hand would appear twice or not at all.
        ShowHandNodes(true);
        LateDrawObjectCulledDefault(GraxrobData.handModel, 1);
        ShowHandNodes(false);
        kvPopMatrix1();
    }
    const float speed = Len(Graxrob.headVelocity);
    const Vec3 back = Mul(Unit(Graxrob.headVelocity, {1.0f, 0.0f, 0.0f}), -3.0f);
    Vec3 at = Graxrob.head;
    // Lays sprites back along the flight every 3 units to fill the distance covered in one pass:
    // at speed 4 there are two, at 0 and 3. This runs in passes that draw nothing as well.
    for (float walked = 0.0f; walked < speed; walked += 3.0f) {
        SpawnSpriteFxSpin(&at, &back, 1.0f);
        at = Add(at, back);
    }
}

// The chain follows the hand a little each pass; point 0 is the head.
void DrawChain() {
    // Runs from the far end down so that each point reads its neighbour's value from the pass
    // before. Going upward would carry one new value through the whole chain at once. With the
    // hand at 0 and the neighbour at 10, the point lands at 8.5.
    for (int k = kGraxrobChainPoints - 1; k >= 1; --k)
        Graxrob.chain[k] = Add(Mul(Graxrob.chain[k - 1], 0.85f), Mul(Graxrob.hand, 0.15f));
    Graxrob.chain[0] = Graxrob.head;
    for (int k = 0; k < kGraxrobChainPoints - 1; ++k) DrawArmChainLink(Graxrob.chain[k], Graxrob.chain[k + 1]);
    DrawArmChainLink(Graxrob.chain[kGraxrobChainPoints - 1], Graxrob.hand);
}

// The sign matches a yaw whose forward direction is (cos, -sin), the form ArmShadowExec uses.
// Flight along +z gives about -16384, which the mask wraps to 49152.
int32_t HeadYawOf(const Vec3& v) { return static_cast<int32_t>(-std::atan2(v.z, v.x) / kRadians) & 0xFFFF; }

void DrawMark(Task* task, int32_t texture) {
    if (!DrawPass() || GraxrobData.markFrames == nullptr) return;
    const TaskWork* tw = task->work;
    const Sprite s{{}, 1.0f, 1.0f, 0, &GraxrobTexlist, GraxrobData.markFrames + (texture == 9 ? 3 : 0)};
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    LateDrawWorldSpriteAuto(&s, SpriteAtWorld{tw->position}, tw->workIntA % 3, 48);
}

// Marks: 60 passes, frames 0, 1, 2 in turn.
bool AgeMark(Task* task) {
    TaskWork* tw = task->work;
    // The 61st call frees the task and returns false; the caller must then leave without touching
    // it.
    if (++tw->workIntB > 60) {
        FreeTask(task);
        return false;
    }
    tw->workIntA = (tw->workIntA + 1) % 3;
    return true;
}

} // namespace

// Sight.

int32_t GraxrobCanAttack(Task* robot) {
    // Combines range, player state and the sight result. The probe needs several passes to travel,
    // so the answer rests on the last one that finished, not on the one sent here.
    TaskWork* tw = robot->work;
    if (GetRynStateByte(0) == 1 || Graxrob.attackBlocked) return 0;
    const Vec3 d = Sub(PlayerRaised(), tw->position);
    const float l = Len(d);
    const Vec3 dir = l > 0.0f ? Mul(d, 1.0f / l) : Vec3{1.0f, 0.0f, 0.0f};
    // Sent before the range and cone tests, so sight keeps being refreshed while the player is far
    // off or behind the robot.
    if (!Graxrob.probeAlive) {
        if (Task* probe = Effect(GraxrobSightProbeExec)) {
            probe->work->position = tw->position;
            // The probe has no velocity field of its own: its scale holds the step it takes each
            // pass, 5 units toward the raised player point.
            probe->work->scale = Mul(dir, 5.0f);
            Graxrob.probeAlive = 1;
        }
    }
    if (l > kBeamReach || GetRynActionClass(0) == 6) return 0;
    // Within range, this action class allows the attack without the cone or the sight result, so
    // the test has to stand before both.
    if (GetRynActionClass(0) == 3) return 1;
    if (AngleAbsDiff(tw->rotation.y, HeadingOf(dir.x, dir.z)) > static_cast<uint32_t>(kSightCone)) return 0;
    return Graxrob.sightFlag;
}

void GraxrobSightProbeExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitCollision(task, &kProbeShape, 1, 4);
        UpdateCollisionRadius(tw);
        tw->workFloatA = 0.0f;
        tw->mode = 1;
    }
    // Counts the distance before moving. The 30th pass reaches 150 and ends the probe unseen,
    // after at most 29 steps.
    tw->workFloatA += 5.0f;
    if (tw->workFloatA >= kBeamReach) return EndProbe(task, 0);
    if (const CollisionInfo* c = tw->collision; c != nullptr && c->lastOther != nullptr) {
        // Touching kind 0 reports the player as seen; kinds 4 to 7 block the view. A touch of
        // another kind lets the probe fly on.
        if (c->lastOther->kind == 0) return EndProbe(task, 1);
        if (c->lastOther->kind >= 4 && c->lastOther->kind <= 7) return EndProbe(task, 0);
    }
    if (NearLand(tw->position, 5.0f)) return EndProbe(task, 0);
    tw->position = Add(tw->position, tw->scale);
    RegisterCollision(tw);
}

// Laser.

void ResetGraxrobLaserAim() {
    Graxrob.groundHitBefore = 0;
    Graxrob.reaimCounter = 18;
    Graxrob.beamLength = 0.0f;
    // With no player in slot 0 the old aim point stays. Otherwise the aim starts up to 5 units off
    // on x and z, so the beam has to hunt for the player first.
    if (const TaskWork* p0 = PlayerTaskWorks[0]) {
        Graxrob.aimPoint = p0->position;
        Graxrob.aimPoint.x += RandomSigned() * 10.0f;
        Graxrob.aimPoint.z += RandomSigned() * 10.0f;
    }
    Graxrob.aimVelocity = {0.0f, 0.0f, 0.0f};
    Graxrob.lockFlag = 0;
}

// The afterimage keeps the emitter (position), the end (scale), the previous
// end (the three work words) and three random turns (rotation).
void LaserAfterimageExec(Task* task) {
    TaskWork* tw = task->work;
    // The age runs from 1 to 8 in drawn passes; at 9 the image is freed.
    const int n = ++tw->spareHalf;
    if (n >= 9) return FreeTask(task);
    if (!DrawPass()) return;
    const Vec3 emitter = tw->position, end = tw->scale;
    const Vec3 previous{tw->objectFloat, tw->workFloatA, tw->workFloatB};
    // The random turns, 0 to 65535, become offsets of less than one unit, which gives the fan a
    // slightly different fourth corner near the emitter in each image.
    const Vec3 jitter{emitter.x + static_cast<float>(tw->rotation.x) / 65536.0f,
                      emitter.y + static_cast<float>(tw->rotation.y) / 65536.0f,
                      emitter.z + static_cast<float>(tw->rotation.z) / 65536.0f};
    const float a = (9.0f - n) / 9.0f * 192.0f;
    // The trailing edge uses the alpha that the leading edge will have one pass later: 149 against
    // 171 at age 1, and 0 against 21 at age 8. Neighbouring images therefore shade into each
    // other.
    const float c = ((9.0f - n) / 9.0f - 1.0f / 9.0f) * 192.0f;
    const float points[12] = {emitter.x, emitter.y, emitter.z, end.x, end.y, end.z,
                              previous.x, previous.y, previous.z, jitter.x, jitter.y, jitter.z};
    const uint32_t colours[4] = {
        Argb(Alpha(a), 192, 192, 0), Argb(Alpha(a * (1.0f - Len(Sub(emitter, end)) / kBeamReach)), 192, 192, 0),
        Argb(Alpha(c), 192, 192, 0), Argb(Alpha(c * (1.0f - Len(Sub(emitter, previous)) / kBeamReach)), 192, 192, 0)};
    const PolygonRecord record = {points, colours, nullptr, 4};
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    LateDrawTriangleFan3D(&record, 4, 96, 1);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

// A scorch line from position to scale, fading over 45 passes.
void LaserScorchExec(Task* task) {
    TaskWork* tw = task->work;
    const int n = ++tw->spareHalf;
    if (n >= 45) return FreeTask(task);
    if (KillIfOutOfRange(task)) return;
    if (!DrawPass()) return;
    // The first end fades from 44/45 down to 1/45, and the second is always one step dimmer, so
    // successive scorch lines join into one fading trail.
    const float k = (45.0f - n) / 45.0f;
    QueueLine(tw->position, tw->scale, Argb(Alpha(255.0f * k), 255, 128, 64),
              Argb(Alpha(255.0f * (k - 1.0f / 45.0f)), 255, 128, 64), BlendFactor::InvSrcAlpha);
}

// One pass of the laser: find the emitter from the current motion, grow the beam, let the aim
// point chase the player, cut the beam at the level, leave a scorch and an afterimage, then test
// for a lock. The aim point has a velocity of its own, so the beam sweeps and overshoots instead
// of pointing straight at the player.
void UpdateGraxrobLaser(Task* robot) {
    TaskWork* tw = robot->work;
    GraxrobState& g = Graxrob;
    g.emitter = NodePoint(tw, kEmitterNode, {4.5f, -5.0f, 0.0f});
    // One unit a pass: a beam reset to 0 needs 150 passes to reach full length.
    g.beamLength = std::min(kBeamReach, g.beamLength + 1.0f);
    const Vec3& player = PlayerTaskWorks[0]->position;
    if (--g.reaimCounter <= 0) {
        g.reaimCounter = 18 + static_cast<int32_t>(18.0f * Random01());
        // A re-aim replaces the velocity with a unit step toward the player. Between re-aims each
        // axis is nudged by 0.01 a pass and held within -1 to 1, so a player who changes direction
        // is followed with a delay.
        g.aimVelocity = Unit(Sub(PlayerRaised(), g.aimPoint), {0.0f, 0.0f, 0.0f});
    } else {
        float* v[3] = {&g.aimVelocity.x, &g.aimVelocity.y, &g.aimVelocity.z};
        const float target[3] = {player.x, player.y, player.z};
        const float aim[3] = {g.aimPoint.x, g.aimPoint.y, g.aimPoint.z};
        for (int i = 0; i < 3; ++i) *v[i] = std::clamp(*v[i] + (target[i] > aim[i] ? 0.01f : -0.01f), -1.0f, 1.0f);
    }
    g.aimPoint = Add(g.aimPoint, g.aimVelocity);
    const Vec3 dir = Unit(Sub(g.aimPoint, g.emitter), {1.0f, 0.0f, 0.0f});
    // The full-length end stands unless the ground probe finds a nearer hit.
    g.beamEnd = Add(g.emitter, Mul(dir, g.beamLength));
    RayProbe ray{};
    ray.maxDistance = g.beamLength;
    ray.origin = g.emitter;
    ray.direction = dir;
    if (g.groundTestOff == 0 && ProbeGroundBelow(&ray)) {
        g.beamEnd = ray.hitPoint;
        // A scorch joins this hit to the last one if the previous pass also hit and the two lie
        // under 5 units apart. Without this, a beam jumping from a ledge to distant ground would
        // draw a line through the air.
        if (g.groundHitBefore && Len2(Sub(g.beamEnd, g.previousHit)) < 25.0f) {
            if (Task* scorch = Effect(LaserScorchExec)) {
                scorch->work->position = g.beamEnd;
                scorch->work->scale = g.previousHit;
                g.scorchA = g.beamEnd;
                g.scorchB = g.previousHit;
            }
        }
        g.groundHitBefore = 1;
    } else {
        g.groundHitBefore = 0;
    }
    // The length serves as the alpha of the far end. It can't pass 150, so the cast to eight bits
    // loses nothing but the fraction.
    if (DrawPass()) QueueLine(g.emitter, g.beamEnd, 0xFFFFFFFF, Argb(static_cast<uint8_t>(g.beamLength), 255, 255, 255), BlendFactor::One);
    // After a reset the first pass has a length of exactly 1 and makes no image. By the next pass
    // previousHit belongs to this beam, not to an earlier one.
    if (g.beamLength > 1.0f) {
        if (Task* image = Effect(LaserAfterimageExec)) {
            TaskWork* iw = image->work;
            iw->mode = 1;
            iw->position = g.emitter;
            iw->scale = g.beamEnd;
            iw->objectFloat = g.previousHit.x;
            iw->workFloatA = g.previousHit.y;
            iw->workFloatB = g.previousHit.z;
            iw->rotation.x = crt_rand() & 0xFFFF;
            iw->rotation.y = crt_rand() & 0xFFFF;
            iw->rotation.z = crt_rand() & 0xFFFF;
        }
    }
    if (!g.lockFlag) {
        const Vec3 target = PlayerRaised();
        // Samples the beam every 4 units and locks when a sample lies within 4 units of the raised
        // player point. The flag ends further tests, so the ring and the sound start once per
        // lock.
        for (float walked = 0.0f; walked < g.beamLength; walked += 4.0f) {
            if (Len2(Sub(Add(g.emitter, Mul(dir, walked)), target)) >= 16.0f) continue;
            g.lockFlag = 1;
            CreateLockOnRing();
            RobotSound(tw, 818);
            break;
        }
    }
    // Must stay last: the scorch and the afterimage above both need the end from the pass before.
    g.previousHit = g.beamEnd;
}

// The lock-on ring keeps its scale in scale.x, its factor in scale.y, its
// spin angles in rotation x and y, its colour in the object word and its
// counter in work word A.
Task* CreateLockOnRing() { return Effect(LockOnRingExec); }

// The ring shrinks onto the target (1), holds in red through the throw (2), waits 30 passes in
// blue once the lock is gone (3), then swells briefly and vanishes (default). It also writes
// lockTarget, the point that the arm steers for.
void LockOnRingExec(Task* task) {
    TaskWork* tw = task->work;
    float& scale = tw->scale.x;
    float& factor = tw->scale.y;
    switch (tw->mode) {
    case 0:
        scale = 100.0f;
        tw->rotation.x = 0;
        tw->rotation.y = 21845;
        tw->mode = 1;
        [[fallthrough]];
    case 1:
        // Outside events the target follows the player while the ring is in this mode. Mode 2 no
        // longer updates it, so the arm flies to where the player stood at wind-up. In an event
        // the requested point is kept.
        if (!IsEventRunning() && PlayerTaskWorks[0] != nullptr) Graxrob.lockTarget = PlayerRaised();
        // Shrinks by a fifth each pass, 100, 80, 64 and so on, and reaches the floor of 8 on the
        // 12th.
        scale = std::max(8.0f, scale * 0.8f);
        tw->rotation.x += 512;
        tw->rotation.y += 512;
        // Green follows the spin: 512 units a pass raise it by 8, so the colour runs from red to
        // yellow in 32 passes and starts again.
        tw->objectWord = Argb(160, 255, static_cast<uint32_t>((tw->rotation.x & 0xFFFF) / 64) & 0xFF, 0);
        if (Graxrob.armStatus == kArmWindUp) {
            scale = 10.0f;
            tw->mode = 2;
        } else if (!Graxrob.lockFlag) {
            scale = 8.0f;
            tw->workIntA = 30;
            tw->mode = 3;
        }
        break;
    case 2:
        tw->rotation.x += 1536;
        tw->rotation.y += 1536;
        tw->objectWord = Argb(160, 255, 0, 0);
        if (!Graxrob.lockFlag) {
            tw->workIntA = 30;
            tw->mode = 3;
        }
        break;
    case 3:
        if (--tw->workIntA <= 0) {
            factor = 1.0f;
            tw->mode = 4;
        }
        tw->objectWord = Argb(160, 64, 64, 255);
        break;
    default:
        // The factor falls through zero, so the ring grows before it collapses. From a scale of 8
        // it peaks at 12.5 and is freed on the 26th pass.
        factor -= 0.1f;
        scale += factor;
        if (scale < 0.01f) return FreeTask(task);
        break;
    }
    if (!DrawPass()) return;
    float points[36];
    uint32_t colours[12];
    for (int i = 0; i < 12; ++i) {
        for (int k = 0; k < 3; ++k) points[3 * i + k] = kRingPoints[i][k];
        colours[i] = tw->objectWord;
    }
    const PolygonRecord record = {points, colours, nullptr, 12};
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, Graxrob.lockTarget.x, Graxrob.lockTarget.y, Graxrob.lockTarget.z);
    kvRotateX(nullptr, tw->rotation.x);
    kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, scale, scale, scale);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    // The twelve points are taken in pairs, hence six lines.
    LateDrawLines3D(&record, 6, 64, 1);
    kvPopMatrix1();
}

// The arm.

void UpdateGraxrobHandPosition(Task* robot) { Graxrob.hand = NodePoint(robot->work, kHandNode, {0.0f, 0.0f, 0.0f}); }

int32_t LaunchGraxrobArm(Task* robot) {
    TaskWork* tw = robot->work;
    UpdateGraxrobHandPosition(robot);
    Graxrob.head = Graxrob.hand;
    Graxrob.headVelocity = Sub(Graxrob.lockTarget, Graxrob.hand);
    // A target exactly at the hand gives no direction to fly in. The lock is released and 1
    // returned before the shape, shadow or hand nodes are touched, so there is nothing to undo.
    if (Len(Graxrob.headVelocity) == 0.0f) {
        Graxrob.lockFlag = 0;
        Graxrob.armStatus = kArmLaunchFailed;
        return 1;
    }
    // Just the direction matters for the flight: the first ExtendGraxrobArm call sets the length
    // to its own speed of 4.
    Graxrob.headVelocity = Mul(Graxrob.headVelocity, 4.0f);
    Graxrob.headYaw = HeadYawOf(Graxrob.headVelocity);
    Graxrob.headPitch = 0;
    // Gathers the chain at the hand, so no points of an earlier throw are drawn.
    for (Vec3& p : Graxrob.chain) p = Graxrob.hand;
    Effect(ArmShadowExec);
    SetArmShape(tw, true);
    CentreArmShape(tw);
    ShowHandNodes(false);
    // Replaces a kArmHome left by an earlier throw, at which the new shadow task would free
    // itself.
    Graxrob.armStatus = kArmLaunched;
    return 0;
}

// Moves the head first, then tests for an end. The three ending results return before the chain
// and head are drawn; the caller is expected to change over to RetractGraxrobArm.
int32_t ExtendGraxrobArm(Task* robot) {
    TaskWork* tw = robot->work;
    UpdateGraxrobHandPosition(robot);
    SteerHead(Graxrob.lockTarget, 4.0f);
    CentreArmShape(tw);
    const float out2 = Len2(Sub(Graxrob.head, Graxrob.hand));
    if (out2 > kArmGiveUp2) return Graxrob.armStatus = kArmTooFar;
    // Past 20 units out, the head has gone by when it is farther from the hand than the target is:
    // with the target at 50 and the head at 52, 2500 is less than 2704. Below 20 units the test is
    // held back, so a very near target doesn't end the throw at once.
    if (out2 > 400.0f && Len2(Sub(Graxrob.lockTarget, Graxrob.hand)) < out2) return Graxrob.armStatus = kArmPassedTarget;
    if (Len2(Sub(Graxrob.head, PlayerRaised())) <= 25.0f) return Graxrob.armStatus = kArmReachedPlayer;
    DrawChain();
    const Vec3& v = Graxrob.headVelocity;
    Graxrob.headYaw = HeadYawOf(v);
    Graxrob.headPitch = static_cast<int32_t>(std::atan2(-v.y, std::hypot(v.x, v.z)) / kRadians);
    DrawArmHead();
    return Graxrob.armStatus = kArmFlyingOut;
}

int32_t RetractGraxrobArm(Task* robot) {
    TaskWork* tw = robot->work;
    UpdateGraxrobHandPosition(robot);
    // Measured before the head moves, so arrival is noticed on the pass after the head comes
    // within 1.5 units of the hand.
    const float s = Len2(Sub(Graxrob.head, Graxrob.hand));
    // Beyond 30 units the head returns at 4 a pass, then at 1, slow enough not to shoot past the
    // hand.
    SteerHead(Graxrob.hand, s > 900.0f ? 4.0f : 1.0f);
    CentreArmShape(tw);
    // The caller must load workIntA first. When it runs out the arm counts as home wherever the
    // head is, so a head held up by the level can't keep the robot waiting for ever.
    if (--tw->workIntA > 0 && s >= 2.25f) {
        DrawChain();
        if (s < 900.0f) {
            // Over the last 30 units the head turns to the robot's heading plus half a turn and
            // levels out, to line up with the arm before the hand nodes take over.
            Graxrob.headYaw = static_cast<int32_t>(AngleApproach(Graxrob.headYaw, tw->rotation.y + 32768, 1024));
            Graxrob.headPitch = static_cast<int32_t>(AngleApproach(Graxrob.headPitch, 0, 1024));
        }
        DrawArmHead();
        // This status also stands for a return still under way; callers wait for kArmHome.
        return Graxrob.armStatus = kArmTooFar;
    }
    // Undoes what LaunchGraxrobArm changed: the hand is shown on the robot again and the arm shape
    // switched off.
    ShowHandNodes(true);
    SetArmShape(tw, false);
    StopSoundByOwner(tw);
    return Graxrob.armStatus = kArmHome;
}

void ArmShadowExec(Task* task) {
    if (Graxrob.armStatus == kArmHome) return FreeTask(task);
    TaskWork* tw = task->work;
    const float a = static_cast<float>(Graxrob.headYaw & 0xFFFF) * kRadians;
    // The shadow lies 10 units ahead of the head along its yaw.
    tw->position = {Graxrob.head.x + std::cos(a) * 10.0f, Graxrob.head.y, Graxrob.head.z - std::sin(a) * 10.0f};
    const float ground = DrawDropShadow(tw, 1.0f);
    const float above = Graxrob.head.y - ground;
    // This task also steers the arm: a head less than 5 above the ground loses its vertical speed
    // and is lifted, from 3 to 5 over ground at 0. A head at or below the ground height is left
    // alone.
    if (above > 0.0f && above < 5.0f) {
        Graxrob.headVelocity.y = 0.0f;
        Graxrob.head.y = ground + 5.0f;
    }
}

// The shock ring: radius in scale.x, 5.5 in scale.y, the third follows the
// radius; its age in work word A and its spin in rotation y.
Task* CreateShockRing(const Vec3& at) {
    Task* t = Effect(graxrob::ShockRingExec);
    if (t != nullptr) {
        t->work->position = at;
        t->display = graxrob::ShockRingDisplay;
    }
    return t;
}

void graxrob::ShockRingExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->scale = {1.0f, 5.5f, 1.0f};
        InitCollision(task, &kRingShape, 1, 4);
        // Set by hand because the shape's centre travels outward: after 35 steps of 2.75 it lies
        // 97.25 from the middle, and the radius has to cover that.
        if (tw->collision != nullptr) tw->collision->radius = 105.0f;
        tw->mode = 1;
    }
    if (++tw->workIntA >= 36) return FreeTask(task);
    tw->scale.x += 2.75f;
    tw->scale.z = tw->scale.x;
    if (tw->collision != nullptr) {
        Vec3 toward{1.0f, 0.0f, 0.0f};
        if (const TaskWork* p0 = PlayerTaskWorks[0]) toward = Unit({p0->position.x - tw->position.x, 0.0f, p0->position.z - tw->position.z}, toward);
        // One sphere stands in for the whole ring. It is put on the rim at the point facing the
        // player, measured flat, since that is where the ring can reach them.
        tw->collision->entries[0].centre = Mul(toward, tw->scale.x);
    }
    RegisterCollision(tw);
    StartRumbleTimed(0, 2);
    if (DrawPass()) tw->rotation.y += 4096;
    ShockRingDisplay(task);
}

void graxrob::ShockRingDisplay(Task* task) {
    if (!DrawPass() || GraxrobData.ring == nullptr) return;
    TaskWork* tw = task->work;
    SetTexlist(&GraxrobTexlist);
    // The two textures alternate with the ring's age, one pass each.
    SetRingTexture((tw->workIntA & 1) != 0 ? 21 : 22);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    // The drawn size follows the same scale.x that places the hit shape, so the two must be
    // changed together: a radius of 50 draws the model at 10 times its size.
    kvScale(nullptr, tw->scale.x * 0.2f, 1.0f, tw->scale.x * 0.2f);
    LateDrawObjectCulledDefault(GraxrobData.ring, 4);
    kvPopMatrix1();
}

// Marks: the alert mark keeps the robot in its object word.
Task* CreateAlertMark(Task* robot) {
    Task* t = Effect(AlertMarkExec);
    if (t != nullptr) {
        t->work->objectPtr = robot;
        // Placed here as well as in the exec, so the mark has a position above the robot even if
        // it is displayed before its first pass.
        t->work->position = {robot->work->position.x, robot->work->position.y + 15.0f, robot->work->position.z};
        t->display = AlertMarkDisplay;
    }
    return t;
}

Task* CreateSightMark(const Vec3& at) {
    Task* t = Effect(SightMarkExec);
    if (t != nullptr) {
        t->work->position = at;
        t->display = SightMarkDisplay;
    }
    return t;
}

void AlertMarkExec(Task* task) {
    TaskWork* tw = task->work;
    if (!AgeMark(task)) return;
    // The stored pointer is compared with the live handle before it is followed. If the robot has
    // been deleted or replaced, the mark stays where it last was.
    if (auto* robot = static_cast<Task*>(tw->objectPtr); robot != nullptr && robot == GraxrobHandle && robot->work != nullptr)
        tw->position = {robot->work->position.x, robot->work->position.y + 15.0f, robot->work->position.z};
    AlertMarkDisplay(task);
}

void AlertMarkDisplay(Task* task) { DrawMark(task, 9); }

void SightMarkExec(Task* task) {
    // A false result means the mark has just been freed, so it must not be drawn.
    if (!AgeMark(task)) return;
    SightMarkDisplay(task);
}

void SightMarkDisplay(Task* task) { DrawMark(task, 8); }
