/*
 * Runs two kinds of moving iron ball. A bobbing ball rises, waits, crashes down and waits again by
 * its mode values, and if its ground watch finds the floor shifted far enough, the task is handed
 * to a loose ball that bounces away and expires. A swinging set is a tree of tasks, pivot over
 * balls over chain links: the pivot moves first and then runs its children, which place themselves
 * from the work of the tasks above them. Balls and links settle their position for the pass before
 * they register collision and draw.
 */
#include "objects/common/iron_balls.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/game_random.h"
#include "core/flow/game_state.h"
#include "core/load/texture_packs.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "objects/common_routines.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/lumifair/mirrors.h"

ObjectNode* IronBallModel;
ObjectNode* IronBallPivotModel;
ObjectNode* IronBallChainModel;
// Next starting value for a ball's ground countdown, cycled through 0 to 8 so that neighbouring
// balls probe the ground on different passes.
uint8_t IronBallStaggerCounter;

namespace {

constexpr uint8_t kBallKind = 4;
constexpr int32_t kCrashSound = 740;
constexpr int32_t kCrashSoundPasses = 120;
// Change in ground height, up or down, that sets a bobbing ball loose; a smaller one just moves
// its base.
constexpr float kLooseDrop = 8.0f;
// Squared, so 400 units from the camera.
constexpr float kWatchRangeSq = 160000.0f;
constexpr float kNoGround = -1000000.0f;

const CollisionEntry kBallShape = {0, kShapeSphere, 0x77, 0xE2, 0x400, {0, 0, 0}, 8.0f, 0, 0, 0, {0, 0, 0}};
// Links sit 4 units apart along the arm, so spheres of size 2 leave no gap between neighbours.
const CollisionEntry kChainLinkShape = {0, kShapeSphere, 0x77, 0, 0, {0, 2.0f, 0}, 2.0f, 0, 0, 0, {0, 0, 0}};
constexpr uint32_t kPivotNodeFlags = 0x40000001;
constexpr float kPivotNearMargin = 20.0f;
constexpr int32_t kSwingSound = 739;

float& Base(TaskWork* tw) { return tw->workFloatA; }
// Height above the base. It lives in scale z, so the work's initial scale z is where the first
// rise starts from.
float& Offset(TaskWork* tw) { return tw->scale.z; }

float GroundBelow(const TaskWork* tw) {
    // The probe starts 10 units up, so ground level with the ball still lies beneath the starting
    // point.
    return GetGroundHeightAt(tw->position.x, tw->position.y + 10.0f, tw->position.z, nullptr);
}

// Counts the ground watch down; true on the pass it restarts.
bool GroundWatchDue(TaskWork* tw) {
    // The decrement happens whatever the test says, so 0 wraps to 255 before it is set to 8. A
    // count of 8 comes due on the ninth call.
    if (tw->subMode-- != 0) return false;
    tw->subMode = 8;
    return true;
}

void WatchGround(Task* task) {
    TaskWork* tw = task->work;
    // The no-watch value must be tested first: GroundWatchDue would count 255 down and so turn the
    // watch on.
    if (tw->subMode == kBallNoGroundWatch || !GroundWatchDue(tw)) return;
    if (CameraView == nullptr) return;
    const Vec3& c = CameraView->position;
    const float dx = c.x - tw->position.x, dy = c.y - tw->position.y, dz = c.z - tw->position.z;
    if (dx * dx + dy * dy + dz * dz > kWatchRangeSq) return;
    const float ground = GroundBelow(tw);
    if (ground == kNoGround) return;
    if (std::fabs(ground - Base(tw)) >= kLooseDrop) {
        // The old base stays in place for the loose ball, and mode 0 makes it run its own set-up
        // first.
        task->exec = LooseIronBallExec;
        tw->mode = 0;
        return;
    }
    Base(tw) = ground;
}

} // namespace

void RingCircleLayout(int32_t count, const Vec3* centre, float radius, float size) {
    if (count <= 0) return;
    for (int32_t k = 0; k < count; ++k) {
        // With 16 sparkles the step is 4096, a sixteenth of the 65536-unit circle.
        const Angle a = static_cast<Angle>(k * 65536 / count);
        const float s = kvSin(a), c = kvCos(a);
        const Vec3 at{centre->x + s * radius, centre->y, centre->z + c * radius};
        const Vec3 v{s * 2.0f * size, 0.25f * size, c * 2.0f * size};
        SpawnSpriteFxSpin(&at, &v, size);
    }
}

void InitBobbingIronBall(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kBallShape, 1, kBallKind);
    tw->objectPtr = IronBallModel;
    Base(tw) = tw->position.y;
    tw->mode = kBallRising;
    tw->spareWord = 0;
    // Rotation z is an option here, not an angle: exactly 1 turns the ground watch on.
    if (tw->rotation.z == 1) {
        tw->subMode = IronBallStaggerCounter;
        IronBallStaggerCounter = static_cast<uint8_t>(IronBallStaggerCounter >= 8 ? 0 : IronBallStaggerCounter + 1);
    } else {
        tw->subMode = kBallNoGroundWatch;
    }
    AttachAct2Watcher(task);
    task->exec = BobbingIronBallExec;
    task->display = BobbingIronBallDisplay;
}

void BobbingIronBallExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // The comparisons with the range and with zero below need a positive speed and range, so signs
    // are dropped on each pass.
    tw->scale.x = std::fabs(tw->scale.x);
    tw->scale.y = std::fabs(tw->scale.y);
    const float range = tw->scale.x;
    switch (tw->mode) {
    case kBallRising:
        Offset(tw) += tw->scale.y;
        if (Offset(tw) >= range) {
            Offset(tw) = range;
            tw->mode = kBallTop;
            tw->spareWord = 0;
        }
        break;
    case kBallFalling: {
        ++tw->spareWord;
        // The drop grows by 0.1 a pass up to 4.0. From a range of 20 the total is 19.0 after 19
        // passes and 21.0 after 20, so the ball lands on the 20th.
        Offset(tw) -= std::min(tw->spareWord * 0.1f, 4.0f);
        if (Offset(tw) <= 0.0f) {
            Offset(tw) = 0.0f;
            tw->mode = kBallBottom;
            tw->spareWord = 0;
            const Vec3 at{tw->position.x, Base(tw), tw->position.z};
            RingCircleLayout(16, &at, 12.0f, 1.0f);
            PlaySound3D(kCrashSound, task, 1, 0, kCrashSoundPasses);
        }
        break;
    }
    default:
        // Both waits share this branch. The count was zeroed on entry, so after 31 passes the ball
        // falls from the top or rises from the bottom.
        if (++tw->spareWord >= kBallWaitPasses) {
            tw->spareWord = 0;
            tw->mode = tw->mode == kBallTop ? kBallFalling : kBallRising;
        }
        break;
    }
    WatchGround(task);
    // WatchGround may have turned this into a loose ball, which then starts from the position of
    // the last pass.
    if (task->exec != BobbingIronBallExec) return;
    tw->position.y = Base(tw) + Offset(tw);
    RegisterCollision(tw);
    ClearObjectHitFlags(tw, task->motionWork);
    BobbingIronBallDisplay(task);
    RunChildTasks(task);
}

void LooseIronBallExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        tw->mode = 1;
        // crt_rand gives 0 to 32767, so doubling it covers the circle. Rotation x serves as the
        // heading and is not used for drawing.
        tw->rotation.x = static_cast<Angle>(crt_rand() * 2);
        tw->workFloatB = 2.4f;
        tw->spareWord = 120;
        break;
    case 1:
        if (GroundWatchDue(tw)) {
            const float ground = GroundBelow(tw);
            // Over a gap the old base is kept, so the ball goes on bouncing at the last known
            // height.
            if (ground != kNoGround) Base(tw) = ground;
        }
        tw->rotation.y += 1092;
        tw->position.x += kvCos(tw->rotation.x) * 2.0f;
        tw->position.z += kvSin(tw->rotation.x) * 2.0f;
        // Speed is cut before the move, so the first pass rises 2.28, and the climb ends after 20
        // passes.
        tw->workFloatB -= 0.12f;
        tw->position.y += tw->workFloatB;
        if (tw->position.y <= Base(tw)) {
            tw->position.y = Base(tw);
            tw->workFloatB *= -0.8f;
        }
        // After 120 moving passes mode 4, which has no case of its own, leads to the default
        // branch and removes the ball.
        if (--tw->spareWord == 0) tw->mode = 4;
        RegisterCollision(tw);
        ClearObjectHitFlags(tw, task->motionWork);
        BobbingIronBallDisplay(task);
        break;
    default: KillObjectAndForget(task); break;
    }
}

void BobbingIronBallDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->objectPtr != nullptr) DrawObjectTree(static_cast<ObjectNode*>(tw->objectPtr));
    kvPopMatrix1();
    const int32_t angles[3] = {0, 0, 0};
    const float at[3] = {tw->position.x, Base(tw) + 0.3f, tw->position.z};
    // The shadow shrinks with height: 2.0 on the ground, about 1.0 at 33 units and 0.5 at 100.
    DrawDropShadowAt(angles, at, 2.0f / (std::fabs(tw->position.y - Base(tw)) * 0.03f + 1.0f));
}

// ---- swinging iron balls ----
//
// Pivot: spare word the bob angle, work word A the centre height, rotation
// y the balls' spin per pass, scale x the arm length, y the bob range, z the
// options; its dynamic collision node sits in the per-object word.
// Ball: rotation y its angle around the pivot, spare word the shadow count,
// scale z the ground under it. Chain link: scale x its distance from the
// pivot, scale y 1.0 on every second link.

namespace {

// With a positive bob range this is the lowest point, not the middle: SwingingIronBallExec adds
// between zero and the full range to it.
float& CentreHeight(TaskWork* pivot) { return pivot->workFloatA; }

ObjectNode* PivotNode(const TaskWork* pivot) { return static_cast<ObjectNode*>(pivot->objectPtr); }

// The bob angle's step: 256 a pass plus 512 for each thousand of scale z.
// The angle is 16 bits wide, so only the thousands modulo 128 matter.
uint16_t BobStep(const TaskWork* pivot) {
    // A scale z of 3210 has 3 thousands and gives a step of 1792, about 37 passes a cycle. Below
    // 1000 the step is 256, a cycle of 256 passes.
    const double thousands = std::fmod(std::trunc(static_cast<double>(pivot->scale.z) / 1000.0), 128.0);
    return static_cast<uint16_t>(256 + 512 * static_cast<int32_t>(thousands));
}

// The last three decimal digits of |scale z|.
int32_t OptionDigits(float scaleZ) {
    return static_cast<int32_t>(std::fmod(std::fabs(std::trunc(static_cast<double>(scaleZ))), 1000.0));
}

uint8_t OptionBits(float scaleZ) {
    const int32_t digits = OptionDigits(scaleZ);
    const int32_t units = digits % 10, tens = digits / 10 % 10, hundreds = digits / 100;
    // Each digit is read alone: 192 means no chain from the 1, a shadow probe every pass from the
    // 9 and a single ball from the 2.
    uint8_t bits = 0;
    if (hundreds >= 1) bits |= kPivotNoChain;
    if (tens == 9) bits |= kPivotShadowEveryPass;
    else if (tens >= 1) bits |= kPivotNoShadow;
    if (units >= 1) bits |= kPivotOneBall;
    return bits;
}

// The spin is held within a sixteenth of a turn either way, kept in its
// 16-bit form.
Angle ClampSpin(Angle spin) {
    Angle v = spin & 0xFFFF;
    // Values from 0x8000 up are negative turns: 0x2000 becomes 0x1000, and 0xE000 becomes 0xF000.
    if (v > kBallSpinLimit && v < 0x8000) v = kBallSpinLimit;
    else if (v >= 0x8000 && v < 0x10000 - kBallSpinLimit) v = 0x10000 - kBallSpinLimit;
    return v;
}

// Equals 4 times scale x plus 40. For a whole scale x that is 10 units beyond the last chain link.
float BallDistance(const TaskWork* pivot) { return (pivot->scale.x + 6.0f) * 4.0f + 16.0f; }

// (0, 0, distance) turned by the pivot's swing plane and the angle around it.
Vec3 AlongArm(const TaskWork* pivot, Angle around, float distance) {
    Matrix m;
    // A local matrix leaves the drawing stack alone. The order of turns must match PushArmPose, or
    // the collision positions and the drawn poses would lie on different swing planes.
    kvLoadIdentity(&m);
    if (pivot->rotation.z) kvRotateZ(&m, pivot->rotation.z);
    if (pivot->rotation.x) kvRotateX(&m, pivot->rotation.x);
    if (around) kvRotateY(&m, around);
    const Vec3 arm{0.0f, 0.0f, distance};
    Vec3 out;
    kvTransformVector(&m, &arm, &out);
    return {pivot->position.x + out.x, pivot->position.y + out.y, pivot->position.z + out.z};
}

// Placed at `at`, turned by the pivot's swing plane and then about y.
void PushArmPose(const Vec3& at, const TaskWork* pivot, Angle around) {
    // Leaves one matrix pushed; the caller has to pop it after drawing.
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    if (pivot->rotation.z) kvRotateZ(nullptr, pivot->rotation.z);
    if (pivot->rotation.x) kvRotateX(nullptr, pivot->rotation.x);
    if (around) kvRotateY(nullptr, around);
}

TaskWork* PivotOfBall(Task* ball) { return ball->parent != nullptr ? ball->parent->work : nullptr; }

Task* CreateBall(Task* pivot, Angle turn) {
    Task* ball = CreateChildTask(kTaskWork, SwingingBallInit, pivot);
    if (ball != nullptr && ball->work != nullptr) ball->work->rotation.y = (ball->work->rotation.y + turn) & 0xFFFF;
    return ball;
}

void CountShadowGround(TaskWork* ball, const TaskWork* pivot) {
    if (pivot->subMode & kPivotNoShadow) return;
    // Filling the counter forces a probe on this pass. Otherwise it runs up only until ground is
    // found, so the ball probes every 40 passes and then keeps that height.
    if (pivot->subMode & kPivotShadowEveryPass) ball->spareWord = kBallShadowInterval;
    else if (!(ball->subMode & kBallGroundFound)) ++ball->spareWord;
    if (ball->spareWord < kBallShadowInterval) return;
    ball->scale.z = GetGroundHeightAt(ball->position.x, ball->position.y, ball->position.z, nullptr);
    if (ball->scale.z != kNoGround) ball->subMode |= kBallGroundFound;
    ball->spareWord = 0;
}

} // namespace

void IronBallSetup(Task* task) {
    TaskWork* tw = task->work;
    tw->subMode = OptionBits(tw->scale.z);
    tw->rotation.y = ClampSpin(tw->rotation.y);
    // The lower limit still leaves two links, at 6 and 10 units, with the ball at 20.
    tw->scale.x = std::clamp(tw->scale.x, kArmLengthMin, kArmLengthMax);
    CentreHeight(tw) = tw->position.y;
}

void InitSwingingIronBall(Task* task) {
    TaskWork* tw = task->work;
    tw->objectPtr = AddObjectDynamicCollision(IronBallPivotModel, task, kPivotNodeFlags);
    // Must come before the balls are created: they size their chains by the clamped arm length,
    // and the options decide how many balls there are.
    IronBallSetup(task);
    CreateBall(task, 0);
    // Half a circle, 32768, puts the second ball opposite the first.
    if (!(tw->subMode & kPivotOneBall)) CreateBall(task, 32768);
    task->exec = SwingingIronBallExec;
    task->display = IronBallPivotDisplay;
    task->destructor = FreeDynColAndDelete;
}

void SwingingIronBallExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    IronBallPivotDisplay(task);
    // Sine plus one runs from 0 to 2, so a stored height of 100 and a range of 20 move the pivot
    // between 100 and 120.
    tw->position.y = CentreHeight(tw) + (kvSin(tw->spareWord) + 1.0f) * (tw->scale.y * 0.5f);
    tw->spareWord = static_cast<uint16_t>(tw->spareWord + BobStep(tw));
    ObjectNode* node = PivotNode(tw);
    if (node != nullptr) {
        // The collision node keeps its own pose, so without this copy it would stay behind while
        // the pivot bobs.
        node->position = tw->position;
        node->rotation[0] = tw->rotation.x;
        node->rotation[1] = tw->rotation.y;
        node->rotation[2] = tw->rotation.z;
    }
    const auto* model = node != nullptr ? static_cast<const Model*>(node->model) : nullptr;
    const float reach = (model != nullptr ? model->radius : 0.0f) + kPivotNearMargin;
    if (FindPlayerInSphere(&tw->position, reach)) tw->flags |= kPlayerNearObject;
    else tw->flags &= static_cast<uint16_t>(~kPlayerNearObject);
    // Runs after the move, because balls and links work out their places from the pivot's
    // position.
    RunChildTasks(task);
}

void IronBallPivotDisplay(Task* task) {
    if (LogicPassesLeft != 0 || IronBallPivotModel == nullptr) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    PushArmPose(tw->position, tw, tw->rotation.y);
    DrawObjectTree(IronBallPivotModel);
    kvPopMatrix1();
}

void SwingingBallInit(Task* task) {
    const TaskWork* pivot = PivotOfBall(task);
    if (pivot == nullptr) {
        FreeTask(task);
        return;
    }
    TaskWork* tw = task->work;
    tw->objectPtr = IronBallModel;
    InitCollision(task, &kBallShape, 1, kBallKind);
    tw->subMode = 0;
    tw->spareWord = 0;
    // A scale x of 10 makes 17 links, at 6, 10 and so on to 70, with the ball at 80. If a link
    // cannot be created, the chain ends there.
    for (int32_t i = 0; i < pivot->scale.x + 7.0f; ++i) {
        Task* link = CreateChildTask(kTaskWork, ChainLinkExec, task);
        if (link == nullptr || link->work == nullptr) break;
        InitCollision(link, &kChainLinkShape, 1, kBallKind);
        link->work->scale.x = 6.0f + 4.0f * static_cast<float>(i);
        if (i & 1) link->work->scale.y = 1.0f;
        link->display = ChainLinkDisplay;
    }
    task->exec = SwingingBallExec;
    task->display = SwingingBallDisplay;
}

void SwingingBallExec(Task* task) {
    const TaskWork* pivot = PivotOfBall(task);
    if (pivot == nullptr) return;
    TaskWork* tw = task->work;
    tw->position = AlongArm(pivot, tw->rotation.y, BallDistance(pivot));
    CountShadowGround(tw, pivot);
    RegisterCollision(tw);
    ClearObjectHitFlags(tw, task->motionWork);
    PlaySoundAtTask(kSwingSound, task, 1, 0, 2, tw);
    SwingingBallDisplay(task);
    // Without a chain the link tasks still exist, but they are not run, so they add no collision.
    if (!(pivot->subMode & kPivotNoChain)) RunChildTasks(task);
    // The angle advances only after the links have run: they copy it and must lie on one line with
    // the ball.
    tw->rotation.y = (tw->rotation.y + pivot->rotation.y) & 0xFFFF;
}

void SwingingBallDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* pivot = PivotOfBall(task);
    if (pivot == nullptr) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    PushArmPose(tw->position, pivot, (tw->rotation.y + 8192) & 0xFFFF);
    if (IronBallModel != nullptr) DrawObjectTree(IronBallModel);
    kvPopMatrix1();
    if ((pivot->subMode & kPivotNoShadow) || !(tw->subMode & kBallGroundFound)) return;
    const int32_t angles[3] = {0, 0, 0};
    // Scale z holds the height found by CountShadowGround and means nothing until the ground flag
    // is set.
    const float at[3] = {tw->position.x, tw->scale.z, tw->position.z};
    DrawDropShadowAt(angles, at, 1.2f);
}

void ChainLinkExec(Task* task) {
    Task* ball = task->parent;
    const TaskWork* pivot = ball != nullptr ? PivotOfBall(ball) : nullptr;
    if (pivot == nullptr) return;
    TaskWork* tw = task->work;
    tw->rotation.y = ball->work->rotation.y;
    tw->position = AlongArm(pivot, tw->rotation.y, tw->scale.x);
    RegisterCollision(tw);
    ClearObjectHitFlags(tw, task->motionWork);
    ChainLinkDisplay(task);
}

void ChainLinkDisplay(Task* task) {
    if (LogicPassesLeft != 0 || IronBallChainModel == nullptr) return;
    const TaskWork* pivot = task->parent != nullptr ? PivotOfBall(task->parent) : nullptr;
    // The link has its own display callback, so the chain option is tested here as well as in
    // SwingingBallExec.
    if (pivot == nullptr || (pivot->subMode & kPivotNoChain)) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    PushArmPose(tw->position, pivot, tw->rotation.y);
    if (tw->scale.y != 0.0f) kvRotateZ(nullptr, 16384); // every second link stands across
    DrawObjectTree(IronBallChainModel);
    kvPopMatrix1();
}
