/*
 * Runs and draws the stage's props, from fixed blocks and turning parts to a weathervane, a
 * rolling ball and an eagle. Fixed and turning props take their collision shapes from tables
 * indexed by kind, while the posts, gate and weathervane build theirs in mode 0. The moving props
 * test their range first and return if killed, then advance angles or positions in the work, draw
 * and, where they have shapes, register them. Turning parts are child nodes of a model: the base
 * is drawn in the work's pose and each part at its own offset and angle inside it.
 */
#include "stages/gusteryn/props.h"

#include <algorithm>
#include <cmath>

#include "characters/race/race.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/goal_capsule.h"
#include "objects/common/race_companion.h"
#include "objects/common/rockets.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/tidemarl/gulls.h"
#include "stages/gusteryn/pose.h"

GusterynPropModels GusterynProps{};

namespace {

constexpr uint8_t kPropKind = 4;

constexpr CollisionEntry Box(float a, float b, float c, Vec3 at) { return {0, kShapeBox, 0x77, 0, 0, at, a, b, c, 0, {0, 0, 0}}; }
constexpr CollisionEntry Sphere(float r, Vec3 at) { return {0, kShapeSphere, 0x77, 0, 0, at, r, 0, 0, 0, {0, 0, 0}}; }
constexpr CollisionEntry Capsule(float a, float b, Vec3 at) { return {0, kShapeCapsule, 0x77, 0, 0, at, a, b, 0, 0, {0, 0, 0}}; }

// The row index is the GusterynStaticProp value, so the rows have to keep that enum's order. The
// count tells how many of the three shapes are filled; the rest are zeros and must not be passed
// on as shapes.
struct StaticRow {
    CollisionEntry shapes[3];
    uint8_t count;
    bool flag4000;
};
const StaticRow kStatics[kStaticPropCount] = {
    {{Box(4, 4, 4, {0, 5, 0})}, 1, true},
    {{Box(9, 5, 5, {0, 5, 0})}, 1, true},
    {{Box(9, 10, 4, {0, 10, 0})}, 1, true},
    {{Box(27, 15, 23, {0, -15, 0}), Box(8, 12, 8, {0, -43, 0})}, 2, false},
    {{Box(13, 12, 5, {0, 10, 0})}, 1, true},
    {{Box(13, 12, 5, {0, 10, 0}), Box(13, 15, 5, {-23, 10, 0}), Box(13, 15, 5, {23, 10, 0})}, 3, true},
    {{Capsule(8, 16, {0, 10, 0})}, 1, false},
    {{Capsule(8, 15, {0, 10, 0})}, 1, false},
    {{Box(2, 12.5f, 2, {0, 0, 0})}, 1, false},
    {{Box(20, 12, 2, {17, 0, 0})}, 1, false},
};

void RunStatic(Task* task, GusterynStaticProp kind) {
    TaskWork* tw = task->work;
    const StaticRow& row = kStatics[kind];
    tw->objectPtr = GusterynProps.statics[kind];
    // This runs on each call, so the null test keeps the shapes from being built again. The model
    // pointer is simply set anew.
    if (tw->collision == nullptr) InitCollision(task, row.shapes, row.count, kPropKind);
    if (row.flag4000) SetTaskWorkFlag4000(task);
    ExecCommonObject(task);
}

enum Axis : uint8_t { kAxisX, kAxisY, kAxisZ };
struct TurningRow {
    CollisionEntry shapes[2];
    uint8_t count;
    Axis axis;
    float rangeSq;
};
const TurningRow kTurning[kTurningPropCount] = {
    {{Box(20, 12, 2, {17, 0, 0})}, 1, kAxisY, 1000000.0f},
    {{Sphere(17, {10, 0, 0}), Sphere(13, {40, 0, 0})}, 2, kAxisZ, 1000000.0f},
    {{Capsule(3, 28, {0, 0, 0})}, 1, kAxisY, 1000000.0f},
    {{Sphere(75, {0, 0, 0})}, 1, kAxisY, 1000000.0f},
};

void Rotate(Axis axis, Angle a) {
    if (a == 0) return;
    if (axis == kAxisX) kvRotateX(nullptr, a);
    else if (axis == kAxisY) kvRotateY(nullptr, a);
    else kvRotateZ(nullptr, a);
}


// A node's model at its own offset, turned about one axis.
void DrawPart(ObjectNode* node, Axis axis, Angle a, bool queued, uint32_t flags) {
    // The push and pop keep one part's offset and turn from reaching the next. Queued parts go to
    // the late draw with the flags; the others are drawn at once and the flags go unused.
    if (node == nullptr || node->model == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, node->position.x, node->position.y, node->position.z);
    Rotate(axis, a);
    if (queued) LateDrawModelCulled(static_cast<Model*>(node->model), flags, 1.0f);
    else DrawModel(static_cast<Model*>(node->model));
    kvPopMatrix1();
}

// Leaves out the node's own offset, unlike DrawPart, so the base stands exactly in the matrix the
// caller has set.
void DrawBase(ObjectNode* node, bool queued, uint32_t flags) {
    if (node == nullptr || node->model == nullptr) return;
    if (queued) LateDrawModelCulled(static_cast<Model*>(node->model), flags, 1.0f);
    else DrawModel(static_cast<Model*>(node->model));
}

// Replaces the task's exec with TurningPropExec, so this set-up is not run again. The kind goes
// into spare byte A, where DrawTurningProp looks for it.
void InitTurning(Task* task, GusterynTurningProp kind) {
    task->work->spareByteA = kind;
    InitCollision(task, kTurning[kind].shapes, kTurning[kind].count, kPropKind);
    task->exec = TurningPropExec;
    task->display = DrawTurningProp;
}

float Distance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}


// Rolling ball: the small work holds its roll (RollingBallWork); work word
// A = speed step; spare word = frame counter; the object word = arc counter;
// work word B = bounce counter.
struct RollingBallWork {
    Vec3 velocity;
    float startHeight;
};
static_assert(sizeof(RollingBallWork) == 16);
RollingBallWork* Ball(Task* t) { return ViewOf<RollingBallWork>(t->smallWork); }
Vec3& BallVelocity(Task* t) { return Ball(t)->velocity; }
constexpr float kSin45 = 0.70710678f;

// Eagle: home and target in its gull state; the aim point in the small work.
struct EagleAimWork {
    Vec3 aim;
};
static_assert(sizeof(EagleAimWork) == 12);
Vec3& AimPoint(Task* t) { return t->smallWork->As<EagleAimWork>()->aim; }
// About one degree a call, as 65536 units make a full turn.
constexpr Angle kEagleTurn = 182;

} // namespace

void CubeSExec(Task* task) { RunStatic(task, kPropCubeS); }
void CubeMExec(Task* task) { RunStatic(task, kPropCubeM); }
void CubeLExec(Task* task) { RunStatic(task, kPropCubeL); }
void FloatingIslandExec(Task* task) { RunStatic(task, kPropFloatingIsland); }
void TallRockSExec(Task* task) { RunStatic(task, kPropTallRockS); }
void TallRockLExec(Task* task) { RunStatic(task, kPropTallRockL); }
void StoneAExec(Task* task) { RunStatic(task, kPropStoneA); }
void StoneBExec(Task* task) { RunStatic(task, kPropStoneB); }
void FenceAExec(Task* task) { RunStatic(task, kPropFenceA); }
void FenceBExec(Task* task) { RunStatic(task, kPropFenceB); }

void BigFlowerExec(Task* task) {
    // The routine is given nothing but the task, so the model has to be in the work before the
    // call.
    task->work->workPtrA = GusterynProps.bigFlower;
    ExecCommonObjectDynCol(task);
}

// ---- turning props ----

void FenceCInit(Task* task) { InitTurning(task, kTurnFenceC); }
void BladeAInit(Task* task) { InitTurning(task, kTurnBladeA); }
void BladeBInit(Task* task) { InitTurning(task, kTurnBladeB); }
void BigBlossomInit(Task* task) { InitTurning(task, kTurnBigBlossom); }

void TurningPropExec(Task* task) {
    if (KillIfOutOfRangeSq(task, 1000000.0f)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) tw->mode = 1;
    // Out of view the prop stops altogether, without turning, drawing or collision, and later goes
    // on from the angle it had.
    if (!CheckObjectVisible(&tw->position, 200.0f)) return;
    tw->workFloatA += tw->scale.x;
    DrawTurningProp(task);
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void DrawTurningProp(Task* task) {
    const TaskWork* tw = task->work;
    // A kind beyond the tables falls back to 0, which keeps both lookups below in bounds.
    const uint8_t kind = tw->spareByteA < kTurningPropCount ? tw->spareByteA : 0;
    ObjectNode* base = GusterynProps.turning[kind];
    if (base == nullptr || LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawBase(base, true, 1);
    // From clip level 2 up just the base is drawn; the angle and the collision in TurningPropExec
    // carry on as before.
    if (GetClipLevelSetting() < 2) DrawPart(base->child, kTurning[kind].axis, DegreesToAngle(tw->workFloatA), true, 1);
    kvPopMatrix1();
}

void PostPairExec(Task* task) {
    if (KillIfOutOfRangeSq(task, 2250000.0f)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        static const CollisionEntry kPosts[2] = {Box(2, 30, 2, {0, 0, 17.75f}), Box(2, 30, 2, {0, 0, -17.75f})};
        InitCollision(task, kPosts, 2, kPropKind);
        task->display = DrawPostPair;
        tw->mode = 1;
    }
    tw->workFloatA += tw->scale.x;
    // Unlike the turning props, the posts keep their angle moving and their collision registered
    // when out of view; the draw alone is skipped.
    if (CheckObjectVisible(&tw->position, 10.0f)) DrawPostPair(task);
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void DrawPostPair(Task* task) {
    const TaskWork* tw = task->work;
    ObjectNode* base = GusterynProps.postPair;
    if (base == nullptr || LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawBase(base, false, 0);
    const Angle a = DegreesToAngle(tw->workFloatA);
    if (base->child != nullptr) {
        DrawPart(base->child, kAxisY, a, false, 0);
        DrawPart(base->child->sibling, kAxisY, a, false, 0);
    }
    kvPopMatrix1();
}

void GateExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        // Two posts stand 25 units to either side on z. The five spheres of radius 5 are set 10
        // apart at height 32, so they touch and close the span from -25 to 25.
        static const CollisionEntry kGate[7] = {
            Box(2, 32, 2, {0, 0, 25}),    Box(2, 32, 2, {0, 0, -25}),   Sphere(5, {0, 32, 0}), Sphere(5, {0, 32, 10}),
            Sphere(5, {0, 32, -10}), Sphere(5, {0, 32, 20}), Sphere(5, {0, 32, -20}),
        };
        InitCollision(task, kGate, 7, kPropKind);
        task->display = DrawGate;
        tw->mode = 1;
    }
    tw->workFloatA += tw->scale.x;
    tw->workFloatB += tw->scale.y;
    DrawGate(task);
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void DrawGate(Task* task) {
    const TaskWork* tw = task->work;
    ObjectNode* base = GusterynProps.gate;
    if (base == nullptr || LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawBase(base, true, 0);
    // The first two children share one angle about y and the third has its own about z. A missing
    // sibling leaves the later ones null, which DrawPart skips.
    ObjectNode* a = base->child;
    ObjectNode* b = a != nullptr ? a->sibling : nullptr;
    ObjectNode* c = b != nullptr ? b->sibling : nullptr;
    DrawPart(a, kAxisY, DegreesToAngle(tw->workFloatA), true, 0);
    DrawPart(b, kAxisY, DegreesToAngle(tw->workFloatA), true, 0);
    DrawPart(c, kAxisZ, DegreesToAngle(tw->workFloatB), true, 0);
    kvPopMatrix1();
}

// Weathervane: work word A = rotor angle, word B = vane heading (degrees);
// scale y is free for the target heading; spare word = frame counter.
void WeathervaneExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    float& rotor = tw->workFloatA;
    float& heading = tw->workFloatB;
    switch (tw->mode) {
    case 0: {
        task->display = DrawWeathervane;
        heading = 0.0f;
        static const CollisionEntry kPole[1] = {Capsule(10, 50, {0, 0, 0})};
        InitCollision(task, kPole, 1, kPropKind);
        tw->mode = 1;
        break;
    }
    case 1:
        rotor += tw->scale.x;
        // After 101 calls a random heading goes into scale.y and mode 2 turns the vane toward it.
        // The counter is cleared here, ready for the next wait.
        if (++tw->spareWord > 100) {
            tw->spareWord = 0;
            tw->scale.y = Random01() * 360.0f;
            tw->mode = 2;
        }
        break;
    default: {
        rotor += tw->scale.x;
        const float target = tw->scale.y;
        const float larger = std::max(heading, target), smaller = std::min(heading, target);
        // The step grows with the ratio of the two headings. From 90 to 180 with scale.x = 5 it is
        // 180 / 90.1 * 5 * 0.1, about 1 degree a call; from 0 to 90 with scale.x = 1 it is 90
        // degrees, the whole gap. The 0.1 keeps the divisor above zero when a heading is 0.
        const float step = larger / (smaller + 0.1f) * tw->scale.x * 0.1f;
        const Angle now = DegreesToAngle(heading), want = DegreesToAngle(target);
        const Angle next = static_cast<Angle>(static_cast<int16_t>(AngleApproach(now, want, DegreesToAngle(step))));
        // Reading the result as unsigned brings the heading back into 0 to 360. Arrival is tested
        // in whole angle units, where an exact match is possible, and the heading then takes the
        // target itself to shed the rounding.
        heading = static_cast<float>(static_cast<uint16_t>(next)) * 360.0f / 65536.0f;
        if (static_cast<uint16_t>(next) == static_cast<uint16_t>(want)) {
            heading = target;
            tw->mode = 1;
        }
        break;
    }
    }
    DrawWeathervane(task);
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void DrawWeathervane(Task* task) {
    const TaskWork* tw = task->work;
    ObjectNode* base = GusterynProps.weathervane;
    if (base == nullptr || LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawBase(base, false, 0);
    // The rotor is a child of the vane and is drawn before the vane's matrix is popped, so it
    // swings round with the heading while it spins about x. A vane without a model still carries
    // its rotor.
    if (ObjectNode* vane = base->child) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, vane->position.x, vane->position.y, vane->position.z);
        Rotate(kAxisY, DegreesToAngle(tw->workFloatB));
        if (vane->model != nullptr) DrawModel(static_cast<Model*>(vane->model));
        DrawPart(vane->child, kAxisX, DegreesToAngle(tw->workFloatA), false, 0);
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

void GrassExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        task->display = DrawGrass;
        tw->mode = 1;
    }
    DrawGrass(task);
}

void DrawGrass(Task* task) {
    if (LogicPassesLeft == 0) DrawStageObjectInPose(task->work, GusterynProps.grass);
}

// ---- rolling ball ----

void RollingBallExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // Velocity and start height live in the small work, so without it the ball neither moves nor
    // draws.
    if (task->smallWork == nullptr) return;
    Vec3& v = BallVelocity(task);
    switch (tw->mode) {
    case 0:
        task->display = DrawRollingBall;
        v = {kvSin(tw->rotation.y), 0.0f, kvCos(tw->rotation.y)};
        Ball(task)->startHeight = tw->position.y;
        tw->workFloatA = 0.0012f;
        tw->spareWord = 0;
        tw->objectWord = 0;
        tw->workFloatB = 1.0f;
        tw->mode = 1;
        break;
    case 1:
        // The ball rests until either player comes within 70 units, height included.
        for (int slot = 0; slot < 2; ++slot) {
            if (PlayerTaskWorks[slot] != nullptr && Distance(PlayerTaskWorks[slot]->position, tw->position) < 70.0f)
                tw->mode = 3;
        }
        break;
    case 3:
        // The move uses the velocity left by the call before; UpdateRollingBall then works out the
        // one for the next call.
        tw->position.x += v.x;
        tw->position.y += v.y;
        tw->position.z += v.z;
        UpdateRollingBall(task);
        break;
    case 4:
        tw->position.x += v.x;
        tw->position.y += v.y;
        tw->position.z += v.z;
        // In this last stretch the velocity no longer changes. The 101st call sets mode 5, and the
        // call after that frees the task.
        ++tw->objectWord;
        if (++tw->spareWord > 100) tw->mode = 5;
        break;
    default: FreeTask(task); return;
    }
    DrawRollingBall(task);
}

void UpdateRollingBall(Task* task) {
    TaskWork* tw = task->work;
    Vec3& v = BallVelocity(task);
    const float frame = static_cast<float>(++tw->spareWord);
    const float arc = static_cast<float>(++tw->objectWord);
    // Forward speed grows with the frame count: 0.2112 on the first frame and 0.33 on the
    // hundredth with the starting step. The vertical speed starts near 0.14, loses 0.01 a frame
    // and turns downward on the 15th frame of an arc.
    const float s = frame * tw->workFloatA + 0.21f;
    v = {s, kSin45 * 0.21f - arc * 0.01f, s};
    // A ball at or above its start height is still in its arc. Below it, the arc counter restarts,
    // which turns the next velocity upward, and the speed step rises by 0.0002; at frame 100 that
    // adds 0.02 to the speed.
    if (tw->position.y >= Ball(task)->startHeight) return;
    tw->workFloatA += 0.0002f;
    tw->objectWord = 0;
    const float bounces = tw->workFloatB;
    tw->workFloatB += 1.0f;
    // The old count is compared, and it starts at 1: with scale.x = 3 the counts 1, 2 and 3 go on
    // and 4 sends the ball into its final fall.
    if (bounces > tw->scale.x) {
        tw->mode = 4;
        tw->spareWord = 0;
        v.y = -0.21f * kSin45;
    }
}

void DrawRollingBall(Task* task) {
    const TaskWork* tw = task->work;
    if (GusterynProps.ball == nullptr || GusterynProps.ball->model == nullptr || LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The roll follows the frame counter at one degree a frame, not the distance covered.
    kvRotateX(nullptr, DegreesToAngle(static_cast<float>(tw->spareWord + 1)));
    LateDrawModelCulled(static_cast<Model*>(GusterynProps.ball->model), 1, 1.0f);
    kvPopMatrix1();
}

// ---- eagle ----

void EagleExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (task->motionWork == nullptr || task->smallWork == nullptr) return;
    GullState* g = GullStateOf(task);
    if (tw->mode == 0) {
        tw->mode = 3;
        // Home is stored before ObjectScatterRandom runs, and the aim point is taken after it,
        // because it lies halfway between home and target.
        g->home[0] = tw->position.x;
        g->home[1] = tw->position.y;
        g->home[2] = tw->position.z;
        ObjectScatterRandom(task);
        AimPoint(task) = {(g->home[0] + g->target[0]) / 2, (g->home[1] + g->target[1]) / 2,
                          (g->home[2] + g->target[2]) / 2};
        task->display = DrawEagle;
    }
    EagleFly(task);
    EagleAim(task);
    DrawEagle(task);
}

void EagleFly(Task* task) {
    TaskWork* tw = task->work;
    GullState* g = GullStateOf(task);
    float& w = g->flapSpeed;
    tw->scale.x += w;
    // The speed comes from the flap speed as it was before this call's slowing, held between 0.09
    // and 0.3. With the factor of 2 below, the eagle covers 0.18 to 0.6 units a call, and up to
    // 1.32 when player 0 is within 30.
    float speed = std::clamp(w, 0.09f, 0.3f);
    // A fast flap slows by 0.01 a call and stops at 0.5; from there on the spare byte cycles
    // through 0 to 10 instead.
    if (w > 0.5f) w = std::max(w - 0.01f, 0.5f);
    else tw->spareByteA = static_cast<uint8_t>((tw->spareByteA + 1) % 11);
    if (PlayerTaskWorks[0] != nullptr && Distance(PlayerTaskWorks[0]->position, tw->position) < 30.0f) speed *= 2.2f;
    const Vec3 aim = AimPoint(task);
    Vec3 d{aim.x - tw->position.x, aim.y - tw->position.y, aim.z - tw->position.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Already at the aim point: there is no direction to divide out, so position and angles stay
    // as they are for this call.
    if (len <= 0.0f) return;
    d = {d.x / len * 2.0f * speed, d.y / len * 2.0f * speed, d.z / len * 2.0f * speed};
    tw->position.x += d.x;
    tw->position.y += d.y;
    tw->position.z += d.z;
    int32_t yaw = 0, pitch = 0;
    VectorToAnglesB(&d, &yaw, &pitch);
    tw->rotation.x = pitch;
    // The pitch is taken over at once, but the yaw turns by a limited step. The path itself goes
    // straight to the aim point, so the body may lag behind the flight direction.
    tw->rotation.y = static_cast<Angle>(AngleApproach(tw->rotation.y, yaw, kEagleTurn));
}

void EagleAim(Task* task) {
    TaskWork* tw = task->work;
    GullState* g = GullStateOf(task);
    Vec3& aim = AimPoint(task);
    const Vec3 target{g->target[0], g->target[1], g->target[2]};
    const float toTarget = Distance(aim, target);
    if (toTarget > 0.0f) {
        // The aim point slides toward the target by 0.7 at most, and by the remaining distance
        // when that is less, so it does not overshoot.
        const float step = std::min(0.7f, toTarget);
        aim.x += (target.x - aim.x) / toTarget * step;
        aim.y += (target.y - aim.y) / toTarget * step;
        aim.z += (target.z - aim.z) / toTarget * step;
    }
    // Goes on once the eagle is at most half as far from the target as the aim point is: with the
    // aim 20 away, at 10 or nearer. The aim then jumps to the old target before the scatter runs,
    // and slides on from there.
    if (Distance(tw->position, target) > Distance(target, aim) / 2) return;
    aim = target;
    ObjectScatterRandom(task);
}

void DrawEagle(Task* task) {
    TaskWork* tw = task->work;
    const Action* eagle = GusterynProps.eagle;
    if (eagle == nullptr || LogicPassesLeft != 0) return;
    const float last = eagle->motion != nullptr ? static_cast<float>(eagle->motion->frameCount) - 1.0f : 0.0f;
    // The animation runs at half the sum of flap speeds: with 20 frames the last is 19, so scale.x
    // starts again from 0 once it passes 38.
    if (tw->scale.x * 0.5f > last) tw->scale.x = 0.0f;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The quarter turn taken off lines the model up with the flight yaw. The pitch set in EagleFly
    // is not applied here.
    kvRotateY(nullptr, tw->rotation.y - 0x4000);
    kvScale(nullptr, 1.5f, 1.5f, 1.5f);
    LateDrawAction(eagle, tw->scale.x * 0.5f, 0);
    kvPopMatrix1();
}

