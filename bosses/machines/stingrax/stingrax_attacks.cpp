// Stingrax's attack cycle: hover and bursts of homing missiles, the swing to
// a lane along a wide arc, the dive, the crash, the stun and the rise; the
// burst and missile tasks.
#include <cmath>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/machines/stingrax/stingrax.h"
#include "core/draw/model_drawers.h"
#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/task.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/small_work_block.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

// Runs the machine's attacks as a numbered state machine, one action per pass, together with the
// burst and missile tasks it starts. StingraxAttackCycle switches on w.action, and cycleCounter
// decides the route: at -1 the machine flies to a lane without firing, at 0 it fires its bursts
// and flies again, at 1 it dives, crashes, lies stunned and rises, which sets -1 once more.
// Flights, dives and rises share the path and progress fields of StingraxWork, so each path must
// be set up before the action that steps it. Missiles carry their own paths.
const StingraxLane kStingraxLanes[3] = {{1098.0f, 1258.0f}, {863.0f, 1312.0f}, {609.0f, 1228.0f}};
// One row per missile of a burst: the turns about x and y that bend its path, at 65536 to the full
// turn. Row 0 is 15 and -30 degrees. StingraxBurstExec indexes it by b->fired, so a burst's count
// must not pass six.
const Angle StingraxBurstTable[6][2] = {{2730, -5461}, {8192, 4551}, {6371, -6371},
                                         {5461, 5461},  {4551, -3640}, {1820, 6371}};

namespace {

constexpr float kRegionLow = 752.0f, kRegionHigh = 1008.0f;
constexpr Angle kBobStep = 546;
// A lane flight sweeps half a turn, 32768, so steps of 273 take about 120 passes.
constexpr Angle kArcStep = 273;
constexpr Angle kRollTarget = 10922;
constexpr int16_t kStunPasses = 180, kStunAfterHit = 165;
constexpr float kTwoPi = 6.283185307f;

// The fraction is cut towards zero. Results from atan2 lie between -32768 and 32768, so angles
// must be wrapped before they are compared.
Angle ToAngle(float radians) { return static_cast<Angle>(radians * 65536.0f / kTwoPi); }
const TaskWork* Player() { return PlayerTaskWorks[0]; }

void StepAngleTurnMotion(StingraxWork& w, int32_t lane, uint16_t motion, Angle roll) {
    w.lane = lane;
    SetStingraxMotion(w, motion);
    w.rollTarget = roll;
}

// Action 3: the lane by the machine's region and, in the middle, the player's.
void ChooseStingraxLane(TaskWork* tw, StingraxWork& w) {
    TraceBossState("Stingrax lane", tw->mode, static_cast<float>(w.hitPoints));
    w.region = PointRegion(tw->position.x);
    // From either side the machine goes back to the middle lane; only from the middle does the
    // player's region count. The roll is positive for flights towards smaller x and negative
    // towards larger x.
    if (w.region == 2) {
        StepAngleTurnMotion(w, 1, kStingraxTurnLeft, -kRollTarget);
    } else if (w.region == 0) {
        StepAngleTurnMotion(w, 1, kStingraxTurnRight, kRollTarget);
    } else {
        int32_t player = PlayerRegion();
        // A player in the middle too gives no side to choose, so chance picks one.
        if (player == 1) player = Random01() < 0.5f ? 2 : 0;
        if (player == 0) StepAngleTurnMotion(w, 0, kStingraxTurnRight, -kRollTarget);
        else StepAngleTurnMotion(w, 2, kStingraxTurnLeft, kRollTarget);
    }
}

void CrashStingrax(TaskWork* tw, StingraxWork& w) {
    TraceBossState("Stingrax crash", tw->mode, static_cast<float>(w.hitPoints));
    TraceStingraxPlace("crashed", tw->position);
    StartRumbleTimed(0, 3);
    StingraxCameraRecord = kStingraxPresetC;
    StartStingraxCrash(tw->position);
    SetStingraxCollisionSet(tw, 2);
    // The stun bounces and sways around this height and the yaw kept below, so both are taken at
    // the point of impact.
    w.baseHeight = tw->position.y;
    w.bobPhase = 0;
    w.timer = 0;
    w.yawStart = tw->rotation.y;
    w.action = 15;
}

void RunLaneFlight(TaskWork* tw, StingraxWork& w) {
    // Progress is the share of the half turn already swept. pathAngle is never wrapped to 16 bits,
    // so the difference stays true when the sweep crosses 65536; abs covers both flight
    // directions.
    w.progress = static_cast<float>(std::abs(w.pathAngle - w.pathStartAngle)) / 32768.0f;
    w.pathAngle += w.pathAngleStep;
    const Vec3 before = tw->position;
    tw->position = StingraxLaneArcPoint(w);
    const Vec3 move{tw->position.x - before.x, tw->position.y - before.y, tw->position.z - before.z};
    // The distance covered in this pass is kept because action 7 coasts on with the last value.
    w.speed = std::sqrt(move.x * move.x + move.y * move.y + move.z * move.z);
    tw->rotation.y = LerpAngleFast(w.yawStart, AngleOfVectorXZLow(move), w.progress);
    // The sine gives no roll at either end and the full 60 degrees half-way.
    w.roll = static_cast<Angle>(kvSin(static_cast<Angle>(w.progress * 32768.0f)) * static_cast<float>(w.rollTarget));
    if (w.progress >= 1.0f) {
        w.rollTarget = w.roll = 0;
        // Action 7 turns from yawStart with a fresh progress, so both are reset before it takes
        // over.
        w.progress = 0.0f;
        w.yawStart = tw->rotation.y;
        w.action = 7;
    }
}

void RunDive(TaskWork* tw, StingraxWork& w) {
    // Past 0.4 of the path the flame goes out and action 13 also bends the pitch along the path;
    // until then only the position moves.
    if (w.action == 12 && w.progress > 0.4f) {
        RequestStingraxFlame(&w.flame, kFlameRequestOff);
        w.action = 13;
    }
    if (w.action != 13) {
        w.progress += w.progressStep;
        tw->position = BezierPoint(w.pathStart, w.pathControl, w.pathEnd, w.progress);
        return;
    }
    w.progress += w.progressStep;
    if (w.progress < 1.0f) {
        const Vec3 before = tw->position;
        tw->position = BezierPoint(w.pathStart, w.pathControl, w.pathEnd, w.progress);
        const Vec3 move{tw->position.x - before.x, tw->position.y - before.y, tw->position.z - before.z};
        tw->rotation.x = LerpAngle(w.pitchStart, PitchOfVector(move), w.progress);
    } else {
        PlaySound(461, nullptr, 0, 0);
        // The last step can overshoot 1, so the machine is set exactly on the path's end before
        // action 14 takes its position for the crash.
        tw->position = w.pathEnd;
        w.action = 14;
    }
}

void RunStun(Task* task, TaskWork* tw, StingraxWork& w) {
    // A hit moves the timer to 165 whatever it was. It becomes 166 in the same pass and reaches
    // 180 fourteen passes later, so an early hit cuts the stun short. StingraxTakeHit clears the
    // bit and must therefore run after this.
    if (tw->flags & kStingraxHitBit) w.timer = kStunAfterHit;
    ++w.timer;
    if (w.timer < kStunPasses) {
        w.bobPhase += 4369;
        // The absolute value keeps the machine from sinking below the crash height; it hops up to
        // 0.8, twice in each 15-pass turn of the phase.
        tw->position.y = std::fabs(kvSin(w.bobPhase) * 0.8f) + w.baseHeight;
        tw->rotation.y = w.yawStart + static_cast<Angle>(kvCos(w.bobPhase) * 1820.0f);
    } else {
        StingraxCameraRecord = kStingraxPresetA;
        w.action = 16;
    }
    (void)task;
}

void RunRise(TaskWork* tw, StingraxWork& w) {
    w.progress += w.progressStep;
    tw->position = BezierPoint(w.pathStart, w.pathControl, w.pathEnd, w.progress);
    if (w.progress >= 1.0f) {
        SetStingraxCollisionSet(tw, 1);
        tw->rotation.y = FacePlayerAngleFrom(tw->position);
        tw->rotation.x = w.pitchStart;
        // Back to -1, so the next round opens with a lane flight instead of a burst.
        w.cycleCounter = -1;
        w.action = 0;
        return;
    }
    tw->rotation.y = LerpAngle(w.yawStart, FacePlayerAngleFrom(tw->position), w.progress);
    tw->rotation.x = LerpAngle(w.secondPitchStart, w.pitchStart, w.progress);
}

void SetStingraxPathStep(StingraxWork& w, float speed) {
    const Vec3 d{w.pathEnd.x - w.pathStart.x, w.pathEnd.y - w.pathStart.y, w.pathEnd.z - w.pathStart.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    w.progress = 0.0f;
    // The step is the chord's share covered per pass: a chord of 400 at speed 4 gives 0.01, or
    // about 100 passes. A path of no length gets 1 and ends at the first step instead of dividing
    // by zero.
    w.progressStep = length > 0.0f ? speed / length : 1.0f;
}

} // namespace

// ---- helpers ----

int32_t PointRegion(float x) {
    // Regions count down as x grows and match the lane indices: x 609 is region 2, 863 is 1 and
    // 1098 is 0. Both borders belong to the middle.
    if (x < kRegionLow) return 2;
    if (x <= kRegionHigh) return 1;
    return 0;
}

int32_t PlayerRegion() {
    const TaskWork* p = Player();
    return p != nullptr ? PointRegion(p->position.x) : 1;
}

Vec3 BezierPoint(const Vec3& s, const Vec3& c, const Vec3& e, float t) {
    // The three weights add up to 1: at t 0.5 they are 0.25, 0.5 and 0.25. Nothing clamps t, so a
    // value above 1 runs past the end point.
    const float a = (1.0f - t) * (1.0f - t), b = 2.0f * t * (1.0f - t), d = t * t;
    return {a * s.x + b * c.x + d * e.x, a * s.y + b * c.y + d * e.y, a * s.z + b * c.z + d * e.z};
}

// Heading 0 points along +z and a quarter turn, 16384, along +x, which matches the sine and cosine
// steps in action 7.
Angle AngleOfVectorXZ(const Vec3& v) { return ToAngle(std::atan2(v.x, v.z)); }

// The same heading, kept to the low 16 bits.
Angle AngleOfVectorXZLow(const Vec3& v) { return AngleOfVectorXZ(v) & 0xFFFF; }

Angle StingraxFacePlayerAngle(const Task* task) { return FacePlayerAngleFrom(task->work->position); }

// A falling path gives a positive pitch. Only y and z count, so a move mostly along x reads as
// steep.
Angle PitchOfVector(const Vec3& v) { return ToAngle(-std::atan2(v.y, std::fabs(v.z))); }

Angle FacePlayerAngleFrom(const Vec3& boss) {
    const TaskWork* p = Player();
    if (p == nullptr) return 0;
    // With the machine 100 beyond the player in z, atan2 gives 16384 and the result is -32768:
    // heading -z, towards the player.
    return -16384 - ToAngle(std::atan2(boss.z - p->position.z, boss.x - p->position.x));
}

Angle LerpAngle(Angle a, Angle b, float t) {
    a &= 0xFFFF;
    b &= 0xFFFF;
    // Adding a full turn to the smaller angle makes the blend take the short way round. From 64000
    // to 1000, b becomes 66536 and the half-way value is 65268, so results can exceed 65535.
    if (std::abs(a - b) >= 32768) {
        if (a < b) a += 65536;
        else b += 65536;
    }
    return static_cast<Angle>(static_cast<float>(a) + static_cast<float>(b - a) * t);
}

// The turn is complete after a third of the path and then holds.
Angle LerpAngleFast(Angle a, Angle b, float t) { return LerpAngle(a, b, std::fmin(t * 3.0f, 1.0f)); }

int32_t RandomSymmetric(int32_t n) {
    // Results lie between -n/2 and n/2. The cast cuts towards zero, so 0 comes from a span twice
    // as wide as other values.
    return static_cast<int32_t>(Random01() * static_cast<float>(n) - static_cast<float>(n) / 2.0f);
}

// ---- the cycle ----

void StingraxHover(TaskWork* tw, StingraxWork& w) {
    w.bobPhase += kBobStep;
    tw->position.y = w.baseHeight - kvSin(w.bobPhase) * 10.0f;
    tw->rotation.y = FacePlayerAngleFrom(tw->position);
}

void StingraxAttackCycle(Task* task) {
    TaskWork* tw = task->work;
    StingraxWork& w = *StingraxWorkOf(task);
    switch (w.action) {
    case 0:
        w.bobPhase = 0;
        // Hovering bobs around this height from phase 0, so taking the present height avoids a
        // jump.
        w.baseHeight = tw->position.y;
        w.pitchStart = 0;
        tw->rotation.x = 0;
        tw->rotation.y = FacePlayerAngleFrom(tw->position);
        w.shotsFired = 0;
        // A counter of -1 or 0 leads to action 1, and 1 leads to the dive.
        w.action = w.cycleCounter < 1 ? 1 : 8;
        if (w.motion.current == kStingraxFlyLeft) SetStingraxMotion(w, kStingraxFlyLeftEnd);
        else if (w.motion.current == kStingraxFlyRight) SetStingraxMotion(w, kStingraxFlyRightEnd);
        break;
    case 1:
        StingraxHover(tw, w);
        // The first round after the start or a rise skips the burst: a timer of 1 lets action 3
        // choose the lane on the next pass.
        if (w.cycleCounter == -1) {
            w.cycleCounter = 0;
            w.timer = 1;
            w.action = 3;
        } else {
            TraceStingraxPlace("fires from", tw->position);
            StartStingraxBurst(task);
            ++w.shotsFired;
            w.timer = 140;
            w.action = 2;
        }
        break;
    case 2:
        StingraxHover(tw, w);
        // burstLimit starts at 1 and grows with each counted hit. Between bursts the machine waits
        // 140 passes; after the last one it needs only the 80 set here.
        if (w.shotsFired >= w.burstLimit) {
            ++w.cycleCounter;
            w.timer = 80;
            w.action = 3;
        } else if (--w.timer < 1) {
            w.action = 1;
        }
        break;
    case 3:
        StingraxHover(tw, w);
        if (--w.timer < 1) {
            ChooseStingraxLane(tw, w);
            w.action = 4;
        }
        break;
    case 4:
        // Waits until the turn motion chosen in action 3 has given way to hovering.
        if (w.motion.current != kStingraxHoverMotion) break;
        StingraxCameraRecord = kStingraxPresetA;
        PlaySoundEx(459, nullptr, 0, 191, 120, tw);
        SetStingraxLightMode(2);
        // Hovering kept the machine facing the player; half a turn points it away for the flight.
        tw->rotation.y += 32768;
        w.action = 5;
        break;
    case 5:
        // Light mode 2 has to hold for 30 passes before the flight starts.
        if (GetStingraxLightCount() <= 29) break;
        SetStingraxLightMode(1);
        SetStingraxLanePath(tw, w);
        w.yawStart = tw->rotation.y;
        w.action = 6;
        break;
    case 6:
        RunLaneFlight(tw, w);
        break;
    case 7:
        // Some twenty passes of coasting: the machine turns back to the player while its speed
        // falls to about a fifth.
        w.progress += 0.05f;
        tw->rotation.y = LerpAngle(w.yawStart, FacePlayerAngleFrom(tw->position), w.progress);
        tw->position.x += kvSin(tw->rotation.y) * w.speed;
        tw->position.z += kvCos(tw->rotation.y) * w.speed;
        w.speed *= 0.92f;
        if (w.progress >= 1.0f) {
            // Any phase above 0 starts the shake in UpdateShake, and action 8 holds the dive back
            // until it has returned to 0.
            w.shakePhase = 1;
            w.action = 0;
        }
        break;
    case 8:
        StingraxHover(tw, w);
        if (w.shakePhase == 0) {
            SetStingraxMotion(w, kStingraxDiveMotion);
            w.action = 9;
        }
        break;
    case 9:
        StingraxHover(tw, w);
        if (BossMotionStatus & kBossMotionHold) w.action = 10;
        break;
    case 10:
        // The voice, sound and flame start once here; action 11 then repeats alone while the
        // player is in the air.
        PlayStingraxVoice(171);
        PlaySound(460, nullptr, 0, 0);
        RequestStingraxFlame(&w.flame, kFlameRequestOn);
        w.action = 11;
        [[fallthrough]];
    case 11:
        StingraxHover(tw, w);
        // The dive aims at the player's height, so it waits until that is ground height.
        if (StingraxPlayerOnGround()) {
            StingraxCameraRecord = kStingraxPresetB;
            SetStingraxDivePath(tw, w);
            TraceStingraxPlace("dives to", w.pathEnd);
            // Kept for two uses: the dive bends the pitch away from it and the rise returns to it.
            w.pitchStart = tw->rotation.x;
            w.action = 12;
        }
        break;
    case 12:
    case 13:
        RunDive(tw, w);
        break;
    case 14:
        CrashStingrax(tw, w);
        break;
    case 15:
        RunStun(task, tw, w);
        break;
    case 16:
        StopStingraxCrash();
        SetStingraxMotion(w, kStingraxRiseMotion);
        SetStingraxRisePath(tw, w);
        w.yawStart = tw->rotation.y;
        w.secondPitchStart = tw->rotation.x;
        w.action = 17;
        break;
    case 17:
        RunRise(tw, w);
        break;
    default:
        w.action = 0;
        break;
    }
}

// ---- paths ----

void SetStingraxLanePath(TaskWork* tw, StingraxWork& w) {
    const StingraxLane& lane = kStingraxLanes[w.lane];
    w.pathStart = tw->position;
    w.pathEnd = {lane.x, kStingraxLaneY, lane.z};
    // The flights made with the counter still at 0 end 250 beyond the player in z; the flight
    // after the bursts uses the lane's own z.
    if (w.cycleCounter < 1 && Player() != nullptr) w.pathEnd.z = Player()->position.z + 250.0f;
    w.pathControl = {(w.pathStart.x + w.pathEnd.x) / 2.0f, (w.pathStart.y + kStingraxLaneY) / 2.0f,
                     (w.pathStart.z + w.pathEnd.z) / 2.0f};
    const float dx = w.pathControl.x - w.pathStart.x, dz = w.pathControl.z - w.pathStart.z;
    w.arcRadius = std::sqrt(dx * dx + dz * dz);
    // This is the direction from the midpoint back to the start, so the arc begins where the
    // machine is and half a turn later meets the end.
    w.pathStartAngle = w.pathAngle = 32768 - ToAngle(-std::atan2(dz, dx));
    // Left means towards smaller x. The opposite step signs make both directions swing out on the
    // +z side.
    bool left = w.region == 0 || (w.region == 1 && w.lane != 0);
    SetStingraxMotion(w, left ? kStingraxFlyLeft : kStingraxFlyRight);
    w.pathAngleStep = left ? kArcStep : -kArcStep;
}

Vec3 StingraxLaneArcPoint(const StingraxWork& w) {
    // The radius grows from one to three times its size half-way and shrinks again, so both ends
    // still meet the path.
    const float widen = 2.0f * kvSin(static_cast<Angle>(w.progress * 32768.0f)) + 1.0f;
    return {w.pathControl.x + kvCos(w.pathAngle) * w.arcRadius * widen,
            (1.0f - w.progress) * w.pathStart.y + w.progress * kStingraxLaneY,
            w.pathControl.z + kvSin(w.pathAngle) * w.arcRadius * widen};
}

void SetStingraxDivePath(TaskWork* tw, StingraxWork& w) {
    const TaskWork* p = Player();
    w.pathStart = tw->position;
    if (p != nullptr) {
        // The target lies 10 above the player and 20 nearer to the line z 980: a player at z 900
        // gives 920.
        w.pathEnd = {p->position.x, p->position.y + 10.0f,
                     p->position.z + (p->position.z < 980.0f ? 20.0f : -20.0f)};
    } else {
        w.pathEnd = tw->position;
    }
    // The raised control point makes the machine climb before it drops: from y 190 to 110 the
    // curve passes 250 half-way.
    w.pathControl = {(w.pathStart.x + w.pathEnd.x) / 2.0f + 9.0f, (w.pathStart.y + w.pathEnd.y) / 2.0f + 200.0f,
                     (w.pathStart.z + w.pathEnd.z) / 2.0f};
    SetStingraxPathStep(w, 4.0f);
}

void SetStingraxRisePath(TaskWork* tw, StingraxWork& w) {
    w.pathStart = tw->position;
    w.pathEnd = {tw->position.x, kStingraxLaneY, tw->position.z + 60.0f};
    // The control height is 80 percent of the way up to the lane height, so the climb starts
    // steeply and levels out. From y 100 it is 172.
    w.pathControl = {(w.pathStart.x + w.pathEnd.x) / 2.0f, w.pathStart.y * 0.2f + 152.0f,
                     (w.pathStart.z + w.pathEnd.z) / 2.0f};
    SetStingraxPathStep(w, 2.5f);
}

// ---- bursts and missiles ----

namespace {

void StingraxMissileDisplay(Task* task) {
    if (LogicPassesLeft != 0 || StingraxData.missile == nullptr) return;
    const TaskWork* tw = task->work;
    SetTexlist(StingraxData.missileTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvRotateX(nullptr, tw->rotation.x);
    DrawObject(StingraxData.missile);
    kvPopMatrix1();
}

const CollisionEntry kMissileSphere = {0, kShapeSphere, 0x70, 0xE6, 0x400, {0.0f, 0.0f, 0.0f},
                                       3.0f, 8.0f, 0.65f, 0, {0, 0, 0}};

} // namespace

// The point beside the hull where a missile leaves: side 1 on the right.
Vec3 StingraxSideOffset(const TaskWork* boss, int side) {
    // The result is a world position, turned by the yaw alone. At yaw 0, side 1 leaves from 28.36
    // along +x and 3 along +z.
    const float x = side == 1 ? 28.36f : -28.36f;
    const float s = kvSin(boss->rotation.y), c = kvCos(boss->rotation.y);
    return {boss->position.x + x * c + 3.0f * s, boss->position.y + 3.9f, boss->position.z - x * s + 3.0f * c};
}

Task* CreateStingraxBurst(const StingraxBurst& record) {
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, StingraxBurstExec);
    if (t == nullptr || t->motionWork == nullptr) return nullptr;
    *t->motionWork->As<StingraxBurst>() = record;
    return t;
}

Task* StartStingraxBurst(Task* boss) {
    const Vec3 target = Player() != nullptr ? Player()->position : boss->work->position;
    // Six missiles, 14 passes apart.
    return CreateStingraxBurst({boss->work, target, 14, 22, 6, 0, 0});
}

void StingraxBurstExec(Task* task) {
    auto* b = task->motionWork->As<StingraxBurst>();
    ++b->timer;
    // Shots fall on passes 1, 15, 29, 43, 57 and 71, since the timer must exceed 14 times the
    // number fired.
    if (b->timer <= b->interval * b->fired) return;
    const Vec3 from = StingraxSideOffset(b->boss, b->fired % 2);
    // Each missile follows the player 8 passes longer than the one before: 0, 8, 16 and so on up
    // to 40.
    SpawnStingraxMissile(StingraxBurstTable[b->fired], from, Player(),
                         b->step * b->fired - b->interval * b->fired);
    PlaySoundEx(455, nullptr, 0, 0, 120, b->boss);
    if (++b->fired >= b->count) FreeTask(task);
}

Task* SpawnStingraxMissile(const Angle angles[2], const Vec3& from, const TaskWork* to, int32_t followPasses) {
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, StingraxMissileExec);
    if (t == nullptr || t->motionWork == nullptr || t->work == nullptr) return nullptr;
    auto* m = t->motionWork->As<StingraxMissile>();
    // With no target the path has no length, its step becomes 1 and the missile bursts on its
    // first pass.
    const Vec3 end = to != nullptr ? to->position : from;
    Vec3 half{(end.x - from.x) / 2.0f, (end.y - from.y) / 2.0f, (end.z - from.z) / 2.0f};
    // The step is fixed from half the distance: 300 away gives 1.5 / 150, or 100 passes, however
    // the target moves later.
    const float length = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
    // The control point: the half-way vector turned by the y angle, then the x angle.
    const float sy = kvSin(angles[1]), cy = kvCos(angles[1]);
    Vec3 turned{half.x * cy + half.z * sy, half.y, -half.x * sy + half.z * cy};
    const float sx = kvSin(angles[0]), cx = kvCos(angles[0]);
    // The right side is built in full before it is assigned, so z still uses the old y.
    turned = {turned.x, turned.y * cx - turned.z * sx, turned.y * sx + turned.z * cx};
    *m = {from, {from.x + turned.x, from.y + turned.y, from.z + turned.z}, end, to, 0.0f,
          length > 0.0f ? 1.5f / length : 1.0f, 0, static_cast<uint16_t>(followPasses < 0 ? 0 : followPasses)};
    t->work->position = from;
    t->work->rotation.y = AngleOfVectorXZ(half);
    t->display = StingraxMissileDisplay;
    if (InitCollision(t, &kMissileSphere, 1, 2) && t->work->collision != nullptr)
        t->work->collision->flags &= static_cast<uint16_t>(~0x40u);
    return t;
}

void StingraxMissileExec(Task* task) {
    TaskWork* tw = task->work;
    auto* m = task->motionWork->As<StingraxMissile>();
    m->progress += m->progressStep;
    // The missile ends by progress alone. Nothing may touch its work after FreeTask, hence the
    // return.
    if (m->progress >= 1.0f) {
        PlaySoundEx(456, nullptr, 0, 20, 120, tw);
        SpawnSpriteFxStatic(&tw->position, 1.0f);
        StartRumbleTimed(0, 1);
        FreeTask(task);
        return;
    }
    if (m->followPasses > 0 && m->target != nullptr) {
        --m->followPasses;
        // Only the end point follows the player; start and control stay, so the curve bends
        // smoothly.
        m->end = m->target->position;
    }
    const Vec3 before = tw->position;
    tw->position = BezierPoint(m->start, m->control, m->end, m->progress);
    const Vec3 move{tw->position.x - before.x, tw->position.y - before.y, tw->position.z - before.z};
    tw->rotation.y = AngleOfVectorXZ(move);
    Angle pitch = PitchOfVector(move);
    // The drawn pitch is held within 25 degrees either way; the path itself is not changed.
    if (pitch > 4551) pitch = 4551;
    if (pitch < -4551) pitch = -4551;
    tw->rotation.x = pitch;
    if (++m->counter % 2 == 0) {
        const Vec3 back{-move.x, -move.y, -move.z};
        SpawnSpriteFxSpin(&tw->position, &back, 0.5f);
    }
    RegisterCollision(tw);
    StingraxMissileDisplay(task);
}
