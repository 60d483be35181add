/*
 * Runs the flippers and the plunger as tasks: a main function sets up the collision shapes and the
 * exec, which then does one frame at a time. A flipper's exec draws the angle left by the last
 * frame, steps it from the pad, turns that step into a kick if the ball hit it, and then stores
 * the angle and registers the turned box. FlipperStep and FlipperKick work on plain values, while
 * the rest reads player 0's pad, position and motion and answers through the player requests. Hit
 * flags are cleared at the end of each exec, after everything that reads them.
 */
#include "stages/jackorra/flippers.h"

#include <algorithm>
#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/math/angles.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/object_helpers.h"
#include "objects/object_movement.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/collision_rows.h"
#include "stages/jackorra/jackorra.h"

// Both are null until BuildFlipperModels runs. InitFlipper copies the pointer once, so a flipper
// set up before that keeps a null model and is not drawn.
FlipperModels JackorraFlippers{};

namespace {

constexpr uint8_t kKindCollision = 4;
constexpr uint32_t kFlipperShapeFlags = 0x2000;
// Must match the centre of the first row of kFlipperShapes. PlaceBox turns this constant afresh
// each frame instead of turning the last result, so no rounding error builds up.
constexpr Vec3 kBoxCentre{14.0f, 0.0f, 0.0f};
constexpr float kKickScale = 8.3f, kTangentLimit = 1.0f, kTangentKeep = 0.81f;
constexpr float kHoldNear = 1.0f, kHoldMoving = 0.05f, kHoldFast = 0.6f, kHoldKeep = 0.9f;
constexpr uint8_t kLaunchShapeFlags = 3;

// The box must stay first, because PlaceBox turns entry 0. With its centre at 14 and 18 to either
// side it spans -4 to 32 along the bar, as FlipperBar's corners do. The cylinder sits on the
// pivot, so the swing does not move it.
const CollisionEntry kFlipperShapes[] = {
    {0, kShapeBox, 0x77, 0, kFlipperShapeFlags, {14.0f, 0.0f, 0.0f}, 18.0f, 15.0f, 3.0f, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, kFlipperShapeFlags, {0.0f, 0.0f, 0.0f}, 3.5f, 15.0f, 0.0f, 0, {0, 0, 0}},
};
const CollisionEntry kLaunchBox = WithPerFrameFlags(
    {0, kShapeBox, 0x70, 0, 0, {0.0f, 0.0f, 0.0f}, 8.0f, 5.0f, 5.0f, 0, {0, 0, 0}}, kLaunchShapeFlags);

// The work: the model in the object word, the angle in word A, the box's
// yaw offset in word B.
ObjectNode* ModelOf(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }
int32_t& Angle_(TaskWork* tw) { return tw->workIntA; }
int32_t& BoxYaw(TaskWork* tw) { return tw->workIntB; }
bool IsRight(const TaskWork* tw) { return (tw->flags & FlipperFlag::Right) != 0; }

Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Mul(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }

// v turned by rotation z, then x, then the yaw, as the drawing turns it.
Vec3 Turned(const Angle (&rotation)[3], Angle yaw, Vec3 v) {
    // The y entry of the rotation is not read: a caller that wants it must add it to the yaw, as
    // FlipperKick does.
    Matrix m;
    kvLoadIdentity(&m);
    if (rotation[2]) kvRotateZ(&m, rotation[2]);
    if (rotation[0]) kvRotateX(&m, rotation[0]);
    if (yaw) kvRotateY(&m, yaw);
    Vec3 out{};
    kvTransformVector(&m, &v, &out);
    return out;
}

FlipperPose PoseOf(const TaskWork* tw) {
    return {tw->position, {tw->rotation.x, tw->rotation.y, tw->rotation.z}, tw->workIntA, tw->workIntB, tw->scale.x,
            IsRight(tw)};
}

bool Pressed(bool right) {
    const PadState& pad = PlayerPads[0];
    return TriggerPressed(right ? pad.rightTrigger : pad.leftTrigger) || (GamePorts[0].held & kFlipperButton) != 0;
}

bool HitThisFrame(const TaskWork* tw) {
    return tw->collision != nullptr && (tw->collision->flags & kCollisionHit) != 0;
}

// A ball held against the raised flipper loses a tenth of its speed a frame.
void DampHeldBall(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    const TaskWork* p = PlayerTaskWorks[0];
    PlayerMotionWork* m = PlayerMotion(PlayerMotionWorks[0]);
    // The hit test comes first because it also proves that the collision pointer is not null
    // before c is read.
    if (!HitThisFrame(tw) || c->lastOther == nullptr || c->lastOther->kind != 0 || p == nullptr || m == nullptr) return;
    const float speed = Length(m->velocity);
    if (Length(Sub(p->position, tw->position)) < kHoldNear || speed < kHoldMoving) return;
    // FlipperExec has already set or cleared AtEndStop for this frame. By this damping alone a
    // speed of 1.0 drops to 0.59 in five frames and is then left as it is.
    if ((tw->flags & FlipperFlag::AtEndStop) == 0 || speed <= kHoldFast) return;
    const Vec3 v = Mul(m->velocity, kHoldKeep);
    SetPlayerVelocity(0, v.x, v.y, v.z);
}

// The centre is turned by the same yaw as the box itself, so the box swings about the pivot and
// not about its own middle. It must run after the new angle is stored and before
// RegisterCollision.
void PlaceBox(TaskWork* tw) {
    if (tw->collision == nullptr || tw->collision->entries == nullptr) return;
    CollisionEntry& box = tw->collision->entries[0];
    const Angle rotation[3] = {tw->rotation.x, 0, tw->rotation.z};
    box.rotation[1] = BoxYaw(tw) + Angle_(tw);
    box.centre = Turned(rotation, BoxYaw(tw) + Angle_(tw), kBoxCentre);
}

void InitFlipper(Task* task, bool right) {
    TaskWork* tw = task->work;
    InitCollision(task, kFlipperShapes, 2, kKindCollision);
    Angle_(tw) = 0;
    BoxYaw(tw) = right ? kFlipperRightBoxYaw : kFlipperLeftBoxYaw;
    // This assignment replaces the whole flag word, so the Lx and Rx mains can add ExtraKind only
    // after it.
    tw->flags = right ? FlipperFlag::Right : FlipperFlag::Left;
    tw->objectPtr = right ? JackorraFlippers.right : JackorraFlippers.left;
    task->exec = FlipperExec;
    task->display = FlipperDisplay;
    task->destructor = NullFunction;
}

} // namespace

int32_t FlipperAngle(const TaskWork* tw) { return tw->workIntA; }
int32_t FlipperBoxYaw(const TaskWork* tw) { return tw->workIntB; }

// 128 gives 0 and fails, while 129 gives 256 and passes.
bool TriggerPressed(uint16_t trigger) { return (static_cast<int32_t>(trigger) - 128) * 256 > 128; }

int32_t FlipperStep(int32_t angle, bool right, float strength) {
    // A right flipper's angles are negative, so they are mirrored to share one table. The step
    // shrinks near the top: at strength 0 a held flipper goes 0, 3072, 6144, 8192, 10240, 11264,
    // 12288. Coming down it uses the same table, so it leaves the top slowly, by 256 a frame.
    const int32_t a = right ? -angle : angle;
    const int32_t step = a > 11264 ? 256 : a > 8192 ? 1024 : a > 4096 ? 2048 : 3072;
    return static_cast<int32_t>(static_cast<float>(step) * (1.0f + strength));
}

// Splits the velocity into a part along the bar and a part along its normal m, replaces the normal
// part according to the push j, and slows the part along the bar. With a delta of 0 the push is
// zero, so the normal part stays as it was.
Vec3 FlipperKick(const FlipperPose& pose, int32_t delta, const Vec3& before, const Vec3& now, const Vec3& velocity) {
    const float sign = pose.right ? -1.0f : 1.0f;
    const Vec3 fromPivot = Sub(before, pose.at);
    const float len = Length(fromPivot);
    // A ball at the very pivot has no side: it keeps its velocity.
    if (len == 0.0f) return velocity;
    const Vec3 d = Mul(fromPivot, 1.0f / len);
    const Angle yaw = pose.rotation[1] + pose.angle + pose.boxYaw;
    const Vec3 axis = Turned(pose.rotation, yaw, {sign, 0.0f, 0.0f});
    // Rounding can carry the dot product of two unit vectors just past 1, where acos has no
    // result.
    const float cosine = std::clamp(Dot(axis, d), -1.0f, 1.0f);
    const int32_t theta = static_cast<int32_t>(std::acos(cosine) * 65536.0f / 6.28318531f);
    // The normal is taken half way through the swing, but turned no further than the ball's own
    // angle from the bar.
    const int32_t h = std::clamp(AngleDiff(0, delta) / 2, -theta, theta);
    Vec3 m = Turned(pose.rotation, yaw + h, {0.0f, 0.0f, -sign});
    // The bar's direction tilted by about 15 degrees (cosine 0.966, sine 0.259). The side of this
    // line the ball was on a frame ago decides which way m points, so m faces the ball.
    const Vec3 side = Turned(pose.rotation, yaw, {0.966f * sign, 0.0f, 0.259f});
    // The y of side x d.
    if (side.z * d.x - side.x * d.z < 0.0f) m = Mul(m, -1.0f);
    // Multiplying by sign makes s positive for a rising flipper on either side and negative for a
    // falling one.
    const float s = kvSin(delta) * sign;
    // s times its absolute value squares the swing but keeps its sign. A step of 3072 has a sine
    // of about 0.29, so a ball 20 from the pivot gets a push of about 14 at strength 0.
    const float k = s * std::fabs(s) * (1.0f + pose.strength) * Length(Sub(now, pose.at)) * kKickScale;
    const Vec3 vt = Sub(velocity, Mul(m, Dot(velocity, m)));
    Vec3 vn = Sub(velocity, vt);
    const Vec3 j = Mul(m, k);
    // The ball already moves the way of the push, or there is no push: the faster of the two wins,
    // so the flipper never slows it along the normal.
    if (Dot(velocity, j) >= 0.0f) {
        if (Length(j) > Length(vn)) vn = j;
    } else if (k < 0.0f) {
        vn = j;
    } else if (k > 0.0f) {
        // The ball comes in against a rising flipper and gets half its incoming speed back on top
        // of the push: 4 inward and a push of 14 give 16 outward.
        vn = Sub(j, Mul(vn, 0.5f));
    }
    return Add(Length(vt) > kTangentLimit ? Mul(vt, kTangentKeep) : vt, vn);
}

void FlipperLMain(Task* task) { InitFlipper(task, false); }
void FlipperRMain(Task* task) { InitFlipper(task, true); }
void FlipperLxMain(Task* task) {
    FlipperLMain(task);
    task->work->flags |= FlipperFlag::ExtraKind;
}
void FlipperRxMain(Task* task) {
    FlipperRMain(task);
    task->work->flags |= FlipperFlag::ExtraKind;
}

void FlipperExec(Task* task) {
    TaskWork* tw = task->work;
    // Drawn before the angle changes, so the picture shows the pose whose box was registered at
    // the end of the last exec.
    FlipperDisplay(task);
    const bool right = IsRight(tw);
    const int32_t a = Angle_(tw);
    const int32_t step = FlipperStep(a, right, tw->scale.x);
    const int32_t up = right ? -step : step;
    int32_t next = Pressed(right) ? a + up : a - up;
    // Only a step past the top counts as the end stop. A flipper that lands exactly on 12288 gets
    // the flag on the next frame it is held.
    if (right ? next < -kFlipperTop : next > kFlipperTop) {
        next = right ? -kFlipperTop : kFlipperTop;
        tw->flags |= FlipperFlag::AtEndStop;
    } else {
        tw->flags &= static_cast<uint16_t>(~FlipperFlag::AtEndStop);
        if (right ? next > 0 : next < 0) next = 0;
    }
    // True only on the first step up from rest. A flipper left at rest has its next angle clamped
    // to 0, which is not equal to up.
    if (a == 0 && next == up) PlaySound(kFlipperSound, nullptr, 0, 0);
    const TaskWork* p = PlayerTaskWorks[0];
    PlayerMotionWork* m = PlayerMotion(PlayerMotionWorks[0]);
    if (HitThisFrame(tw) && p != nullptr && m != nullptr) {
        // Starts as the current position, which stands if the history call writes nothing.
        Vec3 before = p->position;
        GetPlayerHistory(0, 1, &before, nullptr);
        const Vec3 v = FlipperKick(PoseOf(tw), next - a, before, p->position, m->velocity);
        SetPlayerVelocity(0, v.x, v.y, v.z);
    }
    // Stored only after the kick, because PoseOf must hand FlipperKick the angle before this
    // swing.
    Angle_(tw) = next;
    DampHeldBall(tw);
    PlaceBox(tw);
    RegisterCollision(tw);
    ClearObjectHitFlags(tw, nullptr);
}

void FlipperDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || ModelOf(tw) == nullptr) return;
    GetJackorraTexlist(kTableTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    // The z, x, y order must stay the same as in Turned, or the ball would bounce off a bar that
    // stands elsewhere than the drawn one. BoxYaw is left out because FlipperBar builds it into
    // the model.
    if (const Angle yaw = tw->rotation.y + Angle_(tw); yaw) kvRotateY(nullptr, yaw);
    DrawModelCulledSorted(static_cast<Model*>(ModelOf(tw)->model), 1, 1.0f);
    kvPopMatrix1();
}

void StartShotMain(Task* task) {
    InitCollision(task, &kLaunchBox, 1, kKindCollision);
    task->exec = StartShotExec;
    task->destructor = NullFunction;
}

// The ball is shot up the table, away from the camera (toward -z).
void StartShotExec(Task* task) {
    TaskWork* tw = task->work;
    if (HitThisFrame(tw)) {
        // scale.z is the base speed and scale.y the width of the random part: with 10 and 4, a
        // draw of 0.5 gives 12.
        const Vec3 speed{tw->scale.z + Random01() * tw->scale.y, 0.0f, 0.0f};
        SetPlayerSpeedAndAngle(0, &speed, PlayerTurn{0, Heading(0x8000), 0}, 0);
        PlaySound(kLaunchSound, nullptr, 0, 0);
        StartRumbleTimed(0, 0);
        JackorraState.flags &= ~JackorraFlag::LanePostToggle;
    }
    RegisterCollision(tw);
    ClearObjectHitFlags(tw, nullptr);
}

namespace {

// A flipper a bar the size of its box, from just behind its pivot out along
// the box's own yaw (down the table toward the drain at rest).
ObjectNode* FlipperBar(int32_t boxYaw, uint32_t colour) {
    const ObjectYaw yaw(boxYaw);
    const Vec3 along = yaw.XDirection(), across = yaw.ZDirection();
    Vec3 corners[8];
    // Bit 0 of the index picks the end along the bar, bit 1 the height and bit 2 the side. Each
    // four entries of kFaces share one such bit: 2, 3, 6, 7 are the corners at y = 15.
    for (int i = 0; i < 8; ++i) {
        const float x = (i & 1) ? 32.0f : -4.0f, y = (i & 2) ? 15.0f : -15.0f, z = (i & 4) ? 3.0f : -3.0f;
        corners[i] = {x * along.x + z * across.x, y, x * along.z + z * across.z};
    }
    static constexpr int16_t kFaces[] = {2, 3, 6, 7, 0, 1, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 4, 6, 1, 3, 5, 7};
    return stand_in::Node(stand_in::Quads(corners, kFaces, colour));
}

} // namespace

void BuildFlipperModels() {
    JackorraFlippers.left = FlipperBar(kFlipperLeftBoxYaw, 0xFF3080F0);
    JackorraFlippers.right = FlipperBar(kFlipperRightBoxYaw, 0xFFF05030);
}
