/*
 * Runs two hazards as tasks that step a mode machine, place their collision shapes and then draw.
 * PaddleMain and HammerMain set up the work block and call their exec at once; from then on the
 * exec does one pass per call. The arm angle is the shared state: the step function changes it,
 * and collision, exhaust, shadow and models are all placed from it, so stepping has to come first.
 * The spawner's scale vector holds tuning values instead of a plain size: power, sink speed and
 * weight for the paddle; size, acceleration and rise speed for the hammer.
 */
#include "stages/cindrel/swinging.h"

#include <algorithm>
#include <cmath>

#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "objects/common/iron_balls.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "stages/common/collision_rows.h"

// Starts with null models. A null paddle or hammer stops that hazard's drawing but not its
// movement or collision; a null post or base leaves out just that part.
CindrelSwingModels CindrelSwing{};

namespace {

// A squared distance, so 1000 units.
constexpr float kSwingRangeSq = 1000000.0f;
constexpr uint8_t kHazardKind = 4;

// The paddle: its angle in the object word, its angular speed in word A;
// the pass counter in the spare half-word, the ignition phase in byte B.
float& ArmAngle(TaskWork* tw) { return tw->objectFloat; }
// The angle and speed are floats so that steps below one angle unit add up; the angle is cut to an
// integer where it is used for a turn.
float& Omega(TaskWork* tw) { return tw->workFloatA; }
uint16_t& Passes(TaskWork* tw) { return tw->spareWord; }

constexpr uint8_t kRocketsBurning = 5, kRocketsOut = 6;
// A limit n gives n + 1 counted passes and then one that switches. The rockets burn for 11 passes,
// are out for 21, burn for 3 more, and then the swing begins.
constexpr uint16_t kIgnitionPhase[3] = {10, 20, 2};
constexpr Vec3 kArm{100.0f, 0.0f, 0.0f};
constexpr Vec3 kNozzles[2] = {{30.0f, -10.0f, -175.0f}, {-30.0f, -10.0f, -175.0f}};
constexpr int32_t kPaddleYaw = 0x4000;
constexpr float kOverTheTop = 27306.7f; // 150 degrees

// The rolled block must stay first, because StepPaddle and PaddleExec reach the moving arm as
// entries[0]. The cylinder is never moved after set-up.
constexpr CollisionEntry kPaddleShapes[2] = {
    WithPerFrameFlags({0, kShapeRolledBlock, 0x77, 0, kEntryDamageable, {0, 0, 0}, 70, 2, 30, 0, {0, kPaddleYaw, 0}}, 0x20),
    {0, kShapeOrientedCylinder, 0x77, 0, 0, {0, 0, 0}, 12, 32, 0, 0, {0, 0, 0}},
};

// v turned about x by a, then about y by b (16-bit angles).
Vec3 TurnXY(const Vec3& v, int32_t a, int32_t b) {
    const float ca = kvCos(a), sa = kvSin(a), cb = kvCos(b), sb = kvSin(b);
    const Vec3 r{v.x, v.y * ca - v.z * sa, v.y * sa + v.z * ca};
    return {r.x * cb + r.z * sb, r.y, -r.x * sb + r.z * cb};
}

// v rolled about z by a, then turned about y by b.
Vec3 TurnZY(const Vec3& v, int32_t a, int32_t b) {
    const float ca = kvCos(a), sa = kvSin(a), cb = kvCos(b), sb = kvSin(b);
    const Vec3 r{v.x * ca - v.y * sa, v.x * sa + v.y * ca, v.z};
    return {r.x * cb + r.z * sb, r.y, -r.x * sb + r.z * cb};
}

Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// Spawns one sprite at each nozzle. The velocity turns with the arm: at a quarter turn, a vy of -2
// becomes -2 along z.
void RocketExhaust(TaskWork* tw, float vy) {
    const int32_t a = static_cast<int32_t>(ArmAngle(tw));
    for (const Vec3& nozzle : kNozzles) {
        const Vec3 p = Add(TurnXY(TurnXY(nozzle, 0, tw->rotation.y), a, 0), tw->position);
        const Vec3 v = TurnXY(TurnXY({0.0f, vy, 0.0f}, 0, tw->rotation.y), a, 0);
        SpawnSpriteFxTumbleG(&p, &v, 1.5f);
    }
}

void DrawPaddle(Task* task) {
    if (LogicPassesLeft != 0 || CindrelSwing.paddle == nullptr) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // The post is drawn before the turn about x, so it follows the yaw but does not swing with the
    // paddle.
    if (CindrelSwing.paddlePost != nullptr) DrawModelCulled(CindrelSwing.paddlePost, 1.0f);
    kvRotateX(nullptr, static_cast<int32_t>(ArmAngle(tw)));
    DrawModelCulled(CindrelSwing.paddle, 1.0f);
    kvPopMatrix1();
}

void StepPaddle(TaskWork* tw) {
    const float power = tw->scale.x, sink = tw->scale.y, weight = tw->scale.z;
    CollisionEntry* paddle = tw->collision != nullptr ? &tw->collision->entries[0] : nullptr;
    switch (tw->mode) {
    case kPaddleWaiting:
        // The counter goes from 0 to 11 here, so ignition starts on the twelfth pass. Each mode
        // that counts leaves the counter at 0 for the next one that does.
        if (Passes(tw) > 10) {
            tw->mode = kPaddleIgnition;
            tw->subMode = kRocketsBurning;
            Passes(tw) = 0;
            tw->spareByteB = 0;
        } else {
            ++Passes(tw);
        }
        break;
    case kPaddleIgnition:
        if (Passes(tw) > kIgnitionPhase[tw->spareByteB % 3]) {
            ++tw->spareByteB;
            Passes(tw) = 0;
            if (tw->spareByteB < 3) {
                tw->subMode = tw->subMode == kRocketsBurning ? kRocketsOut : kRocketsBurning;
            } else {
                Omega(tw) = 0.0f;
                tw->spareByteB = 0;
                tw->subMode = 0;
                tw->mode = kPaddleSwing;
            }
        } else {
            ++Passes(tw);
            if (tw->subMode == kRocketsBurning) RocketExhaust(tw, -2.0f);
        }
        break;
    case kPaddleSwing: {
        const float c = kvCos(static_cast<int32_t>(ArmAngle(tw))) * weight;
        // The cosine changes sign at 90 degrees, so the two branches make the weight work against
        // the rockets on both halves. With power 10 and weight 6 the speed gains 4 at the bottom,
        // 10 at 90 degrees and 4 again near the top.
        Omega(tw) += ArmAngle(tw) < 16384.0f ? power - c : c + power;
        ArmAngle(tw) += Omega(tw);
        if (paddle != nullptr && ArmAngle(tw) > kOverTheTop)
            PerFrameFlags(*paddle) = static_cast<uint8_t>((PerFrameFlags(*paddle) & ~1u) | 2u);
        // This comes after the 150 degree test, so a pass that crosses both limits ends with the
        // two low flag bits clear. The clamp stops the arm at exactly half a turn.
        if (ArmAngle(tw) > kPaddleHighest) {
            ArmAngle(tw) = kPaddleHighest;
            tw->mode = kPaddleTop;
            if (paddle != nullptr) PerFrameFlags(*paddle) &= static_cast<uint8_t>(~3u);
        }
        RocketExhaust(tw, -0.5f);
        break;
    }
    case kPaddleTop:
        if (Passes(tw) > 50) {
            Passes(tw) = 0;
            tw->mode = kPaddleSink;
        } else {
            ++Passes(tw);
        }
        break;
    default:
        // Sinking runs at a constant speed and ignores Omega, which ignition sets to zero before
        // the next swing.
        ArmAngle(tw) -= sink;
        if (ArmAngle(tw) < 0.0f) {
            ArmAngle(tw) = 0.0f;
            tw->mode = kPaddleWaiting;
        }
        break;
    }
}

void PaddleExec(Task* task) {
    // The task may be gone after this returns true, so nothing of it is touched afterwards.
    if (KillIfOutOfRangeSq(task, kSwingRangeSq)) return;
    TaskWork* tw = task->work;
    StepPaddle(tw);
    if (tw->collision != nullptr) {
        CollisionEntry& paddle = tw->collision->entries[0];
        const int32_t a = static_cast<int32_t>(ArmAngle(tw));
        paddle.rotation[2] = a;
        // The block's centre follows the drawn arm. The yaw of 0x4000 takes the 100 unit arm to
        // (0, 0, -100) at angle 0, to (0, 100, 0) at 90 degrees and to (0, 0, 100) at the top.
        paddle.centre = TurnZY(kArm, a, kPaddleYaw);
        RegisterCollision(tw);
    }
    DrawPaddle(task);
}

// ---- the hammer ----

// Its fall acceleration k in word B; the strike child's sphere radius in
// the child's word B and its local point in the child's parameters.
float& HammerK(TaskWork* tw) { return tw->workFloatB; }
// May be null. The hammer then has no shadow and no dust ring, but still moves, sounds and
// strikes.
HammerPoints* Points(Task* task) { return ViewOf<HammerPoints>(task->motionWork); }

constexpr Vec3 kShadowPoint{0.0f, -50.0f, -104.0f};
constexpr Vec3 kStrikePoint{0.0f, -32.0f, -102.0f};
constexpr int32_t kStrikeSound = 125;

// Empty on purpose: the parent moves the child and registers its collision in RunStrike, after its
// own step.
void StrikeExec(Task*) {}

// Switches the strike sphere by its low push bits and two low flag bits. StepHammer passes true on
// landing and false when the next fall starts, so the landing state lasts through the rest, the
// rise and the wait at the top.
void SetStrike(Task* strike, bool hurts) {
    if (strike == nullptr || strike->work->collision == nullptr) return;
    CollisionEntry& e = strike->work->collision->entries[0];
    if (hurts) {
        e.push |= 0x07;
        PerFrameFlags(e) &= static_cast<uint8_t>(~3u);
    } else {
        e.push &= static_cast<uint8_t>(~0x07u);
        PerFrameFlags(e) = static_cast<uint8_t>((PerFrameFlags(e) & ~1u) | 2u);
    }
}

// Needs the strike to be the hammer's first child, with its scale holding the local strike point
// already multiplied by the hammer's size.
void RunStrike(Task* task) {
    Task* strike = task->firstChild;
    if (strike == nullptr || strike->work->collision == nullptr) return;
    const TaskWork* tw = task->work;
    // The sphere sits on the child's own position, which follows the head.
    strike->work->position =
        Add(tw->position, TurnXY(strike->work->scale, static_cast<int32_t>(ArmAngle(task->work)), tw->rotation.y));
    RegisterCollision(strike->work);
}

void DrawHammerShadow(Task* task) {
    const HammerPoints* points = Points(task);
    if (points == nullptr) return;
    TaskWork* tw = task->work;
    const Vec3 p = Add(tw->position, TurnXY(points->shadow, static_cast<int32_t>(ArmAngle(tw)), tw->rotation.y));
    int32_t angles[3] = {0, 0, 0};
    // The lift of 0.1 keeps the shadow from lying in the same plane as the ground.
    const float ground = GetGroundHeightAt(p.x, p.y, p.z, angles) + 0.1f;
    if (ground >= p.y) return;
    // The shadow shrinks as the head rises above the ground under it.
    const float s = 6.0f * tw->scale.x / ((p.y - ground) * 0.03f + 1.0f);
    SetLevelTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, p.x, ground, p.z);
    if (angles[2]) kvRotateZ(nullptr, angles[2]);
    if (angles[0]) kvRotateX(nullptr, angles[0]);
    kvScale(nullptr, s, s, s);
    LateDrawObjectEarly(&DropShadowObject, s);
    kvPopMatrix1();
}

void DrawHammer(Task* task) {
    if (LogicPassesLeft != 0 || CindrelSwing.hammer == nullptr) return;
    TaskWork* tw = task->work;
    const float s = tw->scale.x;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, s, s, s);
    if (CindrelSwing.hammerBase != nullptr) DrawModelCulled(CindrelSwing.hammerBase, s);
    kvRotateX(nullptr, static_cast<int32_t>(ArmAngle(tw)));
    DrawModelCulled(CindrelSwing.hammer, s);
    kvPopMatrix1();
    // Drawn after the pop because the shadow works out its own world position and must not take
    // the hammer's matrix as well.
    DrawHammerShadow(task);
}

void StepHammer(Task* task) {
    TaskWork* tw = task->work;
    const float accel = tw->scale.y, rise = tw->scale.z;
    switch (tw->mode) {
    case kHammerFalling: {
        Omega(tw) += accel;
        const int32_t a = static_cast<int32_t>(ArmAngle(tw));
        // Omega acts through the cosine and K through the sine, so the pull grows as the arm
        // levels out. With acceleration 10, K is 5 and the first pass from 63 degrees takes off
        // about 0.454 * 10 + 0.891 * 5 = 9 units.
        ArmAngle(tw) -= kvCos(a) * Omega(tw) + kvSin(a) * HammerK(tw);
        if (ArmAngle(tw) <= 0.0f) {
            ArmAngle(tw) = 0.0f;
            Omega(tw) = 0.0f;
            tw->mode = kHammerDown;
            Passes(tw) = 0;
            PlaySoundEx(kStrikeSound, nullptr, 0, 0x40, 0x78, tw);
            if (const HammerPoints* points = Points(task))
                RingCircleLayout(16, &points->impact, points->ringRadius, points->ringSize);
            SetStrike(task->firstChild, true);
        }
        break;
    }
    case kHammerDown:
        // The counter is 0 on landing, so the 57th pass here starts the rise. It is left above the
        // limit, which does no harm because the end of the rise clears it before the wait at the
        // top.
        if (Passes(tw) > 55) tw->mode = kHammerRising;
        ++Passes(tw);
        break;
    case kHammerRising:
        ArmAngle(tw) += rise;
        if (ArmAngle(tw) > kHammerRaised) {
            ArmAngle(tw) = kHammerRaised;
            tw->mode = kHammerUp;
            Passes(tw) = 0;
        }
        break;
    default:
        if (Passes(tw) > 55) {
            tw->mode = kHammerFalling;
            SetStrike(task->firstChild, false);
        }
        ++Passes(tw);
        break;
    }
}

void HammerExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kSwingRangeSq)) return;
    StepHammer(task);
    RunStrike(task);
    DrawHammer(task);
}

} // namespace

// Both hazards keep the angle in the same word, so this serves either: up to 32768 for the paddle,
// 11468 for the hammer.
float SwingAngle(const Task* task) { return task->work->objectFloat; }

void PaddleMain(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = kPaddleWaiting;
    ArmAngle(tw) = 0.0f;
    Omega(tw) = 0.0f;
    Passes(tw) = 0;
    InitCollision(task, kPaddleShapes, 2, kHazardKind);
    task->exec = PaddleExec;
    task->display = DrawPaddle;
    task->destructor = NullFunction;
    PaddleExec(task);
}

void HammerMain(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = kHammerFalling;
    Omega(tw) = 0.0f;
    ArmAngle(tw) = kHammerRaised;
    // A size of zero counts as unset; the model, points and sphere would otherwise all shrink to
    // nothing.
    if (tw->scale.x == 0.0f) tw->scale.x = 1.0f;
    const float s = tw->scale.x;
    HammerK(tw) = std::min(tw->scale.y, 5.0f);
    if (HammerPoints* points = Points(task)) {
        points->shadow = {kShadowPoint.x * s, kShadowPoint.y * s, kShadowPoint.z * s};
        // Uses angle 0, where the fall ends, and is worked out just once, so the dust ring stays
        // at the spot the hammer was set up on.
        points->impact = Add(tw->position, TurnXY(points->shadow, 0, tw->rotation.y));
        points->ringRadius = 15.0f * s;
        points->ringSize = s;
    }
    if (Task* strike = CreateChildTask(kTaskWork, StrikeExec, task)) {
        strike->work->scale = {kStrikePoint.x * s, kStrikePoint.y * s, kStrikePoint.z * s};
        strike->work->workFloatB = 25.0f * s;
        // The flags 0x22 have bit 1 set and bit 0 clear, as SetStrike(false) leaves them, because
        // the hammer starts out falling.
        const CollisionEntry sphere = WithPerFrameFlags({0, kShapeSphere, 0x70, 0, kEntryDamageable, {0, 0, 0}, 25.0f * s, 0, 0, 0, {0, 0, 0}}, 0x22);
        InitCollision(strike, &sphere, 1, kHazardKind);
    }
    task->exec = HammerExec;
    task->display = DrawHammer;
    task->destructor = DeleteTaskNow;
    HammerExec(task);
}
