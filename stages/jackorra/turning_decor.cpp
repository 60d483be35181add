/*
 * Runs the hall's swaying pillar and its six kinds of turning wheel, keeping their collision
 * shapes in step with what is drawn. Each Main sets up the shapes and the starting frame or turn,
 * and its Exec then draws, registers the collision and moves on. The pillar's shapes follow two
 * points of its motion, while of the wheels only the kind with arms has shapes to move. The models
 * are shared through JackorraTurningDecor, and a null one is not drawn.
 */
#include "stages/jackorra/turning_decor.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/node_matrices.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "stages/jackorra/jackorra.h"

TurningDecorModels JackorraTurningDecor{};

namespace {

constexpr uint8_t kKindCollision = 4;
// Angles here count 65536 to a full turn, so this is 90 degrees.
constexpr int32_t kQuarter = 16384;
constexpr uint32_t kPillarFrames = 16;

CollisionEntry Cylinder(float radius, float height, Vec3 at) {
    return {0, kShapeUprightCylinder, 0x77, 0, 0, at, radius, height, 0.0f, 0, {0, 0, 0}};
}
// Tipped a quarter turn about x, an upright axis lies along z, the axis the wheels spin about. The
// disc's own shape can therefore stay still while the wheel turns.
CollisionEntry Wheel(float a, float b, Vec3 at) {
    return {0, kShapeOrientedCylinder, 0x77, 0, 0, at, a, b, 0.0f, 0, {kQuarter, 0, 0}};
}

// These heights are offsets from the point a shape rides, not from the pillar's middle. Even
// entries are measured up from the foot and odd ones down from the top, so the order matters to
// FollowPillar: entry 2 sits 50 above the foot, entry 3 50 below the top.
const CollisionEntry kPillarShapes[] = {
    Cylinder(14.0f, 8.0f, {0, 97.8f, 0}), Cylinder(14.0f, 8.0f, {0, -106.0f, 0}),
    Cylinder(7.0f, 55.0f, {0, 50.0f, 0}), Cylinder(7.0f, 52.0f, {0, -50.0f, 0}),
};
// B, C, D, E, F (its wheel and two arms), G.
const CollisionEntry kWheelShapes[kTurningDecorKinds][3] = {
    {Wheel(35.625f, 4.0f, {0, 0, 0})},
    {Wheel(65.375f, 3.5f, {0, 0, 0})},
    {Wheel(52.685f, 4.84f, {0, 0, 0})},
    {Wheel(21.55f, 5.14f, {0, 0, 5.14f})},
    {Wheel(25.6f, 35.0f, {0, 0, 35.0f}),
     {0, kShapeBox, 0x77, 0, 0, kArmPoints[0], 9.5f, 3.0f, 40.75f, 0, {0, 0, 0}},
     {0, kShapeBox, 0x77, 0, 0, kArmPoints[1], 9.5f, 3.0f, 40.75f, 0, {0, 0, 0}}},
    {Wheel(18.5f, 115.5f, {0, 0, 0})},
};

// The pillar's frame in word B. A decoration's kind in byte B, its turn in
// the object word's low half, its passes in word A.
float& Frame(TaskWork* tw) { return tw->workFloatB; }
uint8_t& Kind(TaskWork* tw) { return tw->spareByteB; }
// Sixteen bits hold exactly one full turn, so the angle wraps by itself.
uint16_t& Turn(TaskWork* tw) { return tw->objectHalves[0]; }
uint16_t& Passes(TaskWork* tw) { return tw->spareWord; }

Vec3 Through(const Matrix& m, const Vec3& p) {
    Vec3 out{};
    kvTransformPoint(&m, &p, &out);
    return out;
}

// The pillar's lower shapes ride its foot, its upper ones its top.
void FollowPillar(TaskWork* tw) {
    const Action* action = JackorraTurningDecor.pillar;
    if (action == nullptr || tw->collision == nullptr || tw->collision->entries == nullptr) return;
    Matrix base{};
    // Starting from identity keeps the points in the pillar's own space, without its position or
    // yaw.
    kvLoadIdentity(&base);
    Matrix top{};
    // This has to run before GetMotionNodeMatrix, which is given no action or frame of its own. If
    // it fails, the shapes stay where they were.
    if (CalcMotionNodeMatrices(&base, action, Frame(tw), 1, &top) == 0) return;
    Matrix foot{};
    GetMotionNodeMatrix(0, &foot);
    const Vec3 p0 = Through(foot, {0, 0, 0}), p1 = Through(top, kPillarTopOffset);
    for (int i = 0; i < 4; ++i) {
        // Taken from the constant table, not from the live entry, or the offsets would pile up
        // pass after pass.
        const Vec3& c = kPillarShapes[i].centre;
        const Vec3& p = i % 2 == 0 ? p0 : p1;
        tw->collision->entries[i].centre = {c.x + p.x, c.y + p.y, c.z + p.z};
    }
}

// The yaw comes before the spin, so the wheel turns about its own z axis whichever way it faces.
void PlaceTurned(const TaskWork* tw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->objectHalves[0]) kvRotateZ(nullptr, tw->objectHalves[0]);
}

// "O KAZF"'s arms go round with it about z.
void FollowArms(TaskWork* tw) {
    if (tw->collision == nullptr || tw->collision->entries == nullptr) return;
    // A plain rotation about z, made afresh from the arm's resting point. At a quarter turn,
    // 16384, the cosine is 0 and the sine 1, so a point (x, y) goes to (-y, x).
    const float c = kvCos(Turn(tw)), s = kvSin(Turn(tw));
    for (int arm = 0; arm < 2; ++arm) {
        const Vec3& p = kArmPoints[arm];
        // Entry 0 is the wheel, so the arms start at 1.
        CollisionEntry& e = tw->collision->entries[1 + arm];
        e.centre = {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
        e.rotation[2] = Turn(tw);
    }
}

} // namespace

float AnimatedPillarFrame(const TaskWork* tw) { return tw->workFloatB; }
uint16_t DecorTurnAngle(const TaskWork* tw) { return tw->objectHalves[0]; }

// Left to us: the base turn times the speed's whole part a pass, one way
// for an odd direction and the other for an even one.
uint16_t DecorTurn(float direction, float speed, uint16_t passes) {
    // Both parameters lose their fraction: a speed of 2.9 counts as 2, and one of 0.5 doesn't turn
    // at all. A direction of 0 is even and gives the negative way. The angle comes from the pass
    // count, not from the last angle, so no error builds up.
    const int32_t sign = (static_cast<int32_t>(direction) & 1) != 0 ? 1 : -1;
    return static_cast<uint16_t>(sign * kDecorTurnBase * static_cast<int32_t>(speed) * passes);
}

void AnimatedPillarMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kPillarRangeSq)) return;
    TaskWork* tw = task->work;
    InitCollision(task, kPillarShapes, 4, kKindCollision);
    // The placed scale gives the starting frame, so pillars can sway out of step with each other.
    Frame(tw) = tw->scale.x;
    task->exec = AnimatedPillarExec;
    task->display = AnimatedPillarDisplay;
    task->destructor = NullFunction;
}

void AnimatedPillarExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kPillarRangeSq)) return;
    TaskWork* tw = task->work;
    const float count = static_cast<float>(kPillarFrames);
    // One correction a pass, made before the frame is used: 16.5 becomes 0.5 and -0.5 becomes
    // 15.5. A starting frame of 32 or more, or below -16, is still out of range after the first
    // one.
    if (Frame(tw) < 0.0f) Frame(tw) += count;
    else if (Frame(tw) >= count) Frame(tw) -= count;
    AnimatedPillarDisplay(task);
    RegisterCollision(tw);
    // Uses the frame just drawn, so it must come before the step below.
    FollowPillar(tw);
    Frame(tw) += kPillarStep;
}

void AnimatedPillarDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || JackorraTurningDecor.pillar == nullptr) return;
    if (CheckObjectVisible(&tw->position, kPillarSeen) == 0) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawAction(JackorraTurningDecor.pillar, Frame(tw));
    kvPopMatrix1();
}

template <int K>
void TurningDecorMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kDecorTurnRangeSq)) return;
    TaskWork* tw = task->work;
    // Only the row with arms fills its three shapes. The others have one, and a count of 3 would
    // take in their zeroed entries.
    InitCollision(task, kWheelShapes[K], K == kArmsKind ? 3 : 1, kKindCollision);
    Kind(tw) = static_cast<uint8_t>(K);
    tw->subMode = 0; // every member turns about z
    Turn(tw) = 0;
    Passes(tw) = 0;
    task->exec = TurningDecorExec;
    task->display = TurningDecorDisplay;
    task->destructor = NullFunction;
}
// The template's body is in this file, so a kind used elsewhere has to be instantiated here. A new
// kind also needs a row of shapes, a radius and a larger kTurningDecorKinds.
template void TurningDecorMain<0>(Task*);
template void TurningDecorMain<1>(Task*);
template void TurningDecorMain<2>(Task*);
template void TurningDecorMain<3>(Task*);
template void TurningDecorMain<4>(Task*);
template void TurningDecorMain<5>(Task*);

void TurningDecorExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kDecorTurnRangeSq)) return;
    TaskWork* tw = task->work;
    // Drawn with the turn of the pass before, 0 on the first. The new turn and the arms' shapes
    // are set together afterwards, so the next draw finds both at the same angle.
    TurningDecorDisplay(task);
    RegisterCollision(tw);
    Turn(tw) = DecorTurn(tw->scale.x, tw->scale.y, Passes(tw));
    if (Kind(tw) == kArmsKind) FollowArms(tw);
    ++Passes(tw);
}

void TurningDecorDisplay(Task* task) {
    TaskWork* tw = task->work;
    // Kind indexes the array unchecked; TurningDecorMain sets it, so this must not run before it.
    Model* wheel = JackorraTurningDecor.wheels[Kind(tw)];
    if (LogicPassesLeft != 0 || wheel == nullptr) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    PlaceTurned(tw);
    DrawModelCulled(wheel, 1.0f);
    kvPopMatrix1();
}

// The pillar two stacked columns, its top swaying; each wheel a cross of
// two bars over its shape's disc, "O KAZF"'s with its arms.
void BuildTurningDecorModels() {
    ObjectNode* pillar = stand_in::Stack(2, {7.0f, 55.0f, 7.0f}, 0xFFC8A040);
    // Made with the same frame count that AnimatedPillarExec wraps at; the two must stay equal or
    // the sway would jump or stop short.
    JackorraTurningDecor.pillar = stand_in::Swinging(pillar, 2, kPillarFrames, 1200);
    // The same radii as the first shape of each row in kWheelShapes, so change them together or
    // the picture and the collision part.
    const float radius[kTurningDecorKinds] = {35.625f, 65.375f, 52.685f, 21.55f, 25.6f, 18.5f};
    for (int k = 0; k < kTurningDecorKinds; ++k) {
        const float r = radius[k];
        JackorraTurningDecor.wheels[k] = stand_in::TexturedBox({{0, 0, 0}, {r, r / 5.0f, 3.0f}}, static_cast<uint32_t>(71 + k));
    }
}
