/*
 * Runs two hinged pieces: a lid that opens and shuts with a switch, and an arm that rests and
 * swings by a timer. Both turn a pass count into a motion frame, then use that frame to draw and
 * to move their collision shape, so picture and shape follow the same motion. The motions are
 * built in memory by BuildLidArmModels, which must run before the parts can be drawn or moved.
 * Either task ends itself when out of range.
 */
#include "stages/jackorra/lid_arm.h"

#include <algorithm>
#include <array>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/switches.h"
#include "objects/node_matrices.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "stages/common/dynamic_objects.h"
#include "stages/jackorra/hall_kinds.h"
#include "stages/jackorra/jackorra.h"

LidArmModels JackorraLidArm{};

namespace {

constexpr uint8_t kKindCollision = 4;
// Node 0 is the still root and node 1 its child; Hinge gives the turning keys to node 1, so the
// two must agree.
constexpr int kMovingNode = 1;

const CollisionEntry kLidShape = {0, kShapeRolledBlock, 0x77, 0, 0, kLidEdge, 8.17f, 0.5f, 7.93f, 0, {0, 16384, 0}};
// Also the arm's rest pose: SwingArmExec copies it back whole when a swing starts.
const CollisionEntry kArmShape = {0, kShapeCapsule, 0x77, 0, 0, kArmPoint, 5.0f, 17.5f, 0.0f, 0, {kArmShapeTilt, 0, 0}};

// The lid's passes in its mode in word A. The arm's passes since its last
// swing in word A and its frame in the object word.
uint16_t& Passes(TaskWork* tw) { return tw->spareWord; }
float& Frame(TaskWork* tw) { return tw->objectFloat; }
// The switch number is kept as a float in the object's z scale; 0 means no switch, and such a lid
// stays shut.
int32_t Switch(const TaskWork* tw) { return static_cast<int32_t>(tw->scale.z); }
float LidLast() { return static_cast<float>(kLidFrames - 1); }

// Clearing the count with the mode is what makes HallLidFrame start from the beginning of the new
// movement.
void ToMode(TaskWork* tw, int8_t mode) {
    tw->mode = mode;
    Passes(tw) = 0;
}

// The base is the identity, so the matrix is relative to the object and not to the world, as shape
// centres are. On false the callers leave the shape as it was.
bool NodeAt(const Action* action, float frame, Matrix* out) {
    Matrix base{};
    kvLoadIdentity(&base);
    return action != nullptr && CalcMotionNodeMatrices(&base, action, frame, kMovingNode, out) != 0;
}

Vec3 Through(const Matrix& m, const Vec3& p) {
    Vec3 out{};
    kvTransformPoint(&m, &p, &out);
    return out;
}

void Draw(const TaskWork* tw, ObjectNode* still, const Action* action, float frame, bool moving) {
    // The still model is required even when the action would be drawn.
    if (LogicPassesLeft != 0 || still == nullptr) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (moving && action != nullptr) DrawAction(action, frame);
    else DrawObjectCulled(still, 1.0f);
    kvPopMatrix1();
}

} // namespace

float HallLidFrame(const TaskWork* tw) {
    // Clamped so that the frame can't run past the last key. Shutting counts back from that frame,
    // so it begins exactly where Open stood.
    const float f = std::min(tw->spareWord * kLidRate, LidLast());
    switch (tw->mode) {
    case LidMode::Opening: return f;
    case LidMode::Open: return LidLast();
    case LidMode::Shutting: return LidLast() - f;
    default: return 0.0f;
    }
}

float SwingArmFrame(const TaskWork* tw) { return tw->objectFloat; }

void HallLidMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kLidRangeSq)) return;
    InitCollision(task, &kLidShape, 1, kKindCollision);
    ToMode(task->work, LidMode::Shut);
    RegisterObjectDynamicCollision(task, JackorraLidArm.lid, kLidRadius, kLidLandFlags);
    task->exec = HallLidExec;
    task->display = HallLidDisplay;
    task->destructor = HallLidDestructor;
}

void HallLidExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kLidRangeSq)) return;
    TaskWork* tw = task->work;
    HallLidDisplay(task);
    const bool on = Switch(tw) != 0 && GetSwitchFlag(Switch(tw)) != 0;
    // Worked out before the mode can change, so it refers to the movement now running.
    const bool done = Passes(tw) * kLidRate >= LidLast();
    switch (tw->mode) {
    // The switch is read just in Shut and Open. If it flips during a movement, the lid finishes
    // first and turns back afterwards.
    case LidMode::Shut:
        if (on) ToMode(tw, LidMode::Opening);
        break;
    case LidMode::Opening:
        if (done) {
            PlaySound(kLidSound, task, 1, 0);
            ToMode(tw, LidMode::Open);
        }
        break;
    case LidMode::Open:
        if (!on) ToMode(tw, LidMode::Shutting);
        break;
    case LidMode::Shutting:
        if (done) {
            PlaySound(kLidSound, task, 1, 0);
            ToMode(tw, LidMode::Shut);
        }
        break;
    default: break;
    }
    Matrix m{};
    if (tw->collision != nullptr && tw->collision->entries != nullptr && NodeAt(JackorraLidArm.lidOpening, HallLidFrame(tw), &m))
        tw->collision->entries[0].centre = Through(m, kLidEdge);
    UpdateDynamicCollisionNode(task, kLidRadius);
    RegisterCollision(tw);
    // Stops at 0xFFFF, so a lid left alone for long doesn't wrap its count round to 0.
    if (Passes(tw) != 0xFFFF) ++Passes(tw);
}

void HallLidDisplay(Task* task) {
    const TaskWork* tw = task->work;
    // An open lid is still drawn through the motion, at its last frame, because the plain model
    // shows it shut.
    Draw(tw, JackorraLidArm.lid, JackorraLidArm.lidOpening, HallLidFrame(tw), tw->mode != LidMode::Shut);
}

void HallLidDestructor(Task* task) { ReleaseDynamicObjectClear(task); }

void SwingArmMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kArmRangeSq)) return;
    TaskWork* tw = task->work;
    InitCollision(task, &kArmShape, 1, kKindCollision);
    Passes(tw) = 0;
    Frame(tw) = 0.0f;
    task->exec = SwingArmExec;
    task->display = SwingArmDisplay;
    task->destructor = NullFunction;
}

// At rest for 250 passes, then a swing of its 15 frames at 0.2 a pass, the
// shape riding the arm and tilting with it.
void SwingArmExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kArmRangeSq)) return;
    TaskWork* tw = task->work;
    SwingArmDisplay(task);
    CollisionEntry* shape = tw->collision != nullptr ? tw->collision->entries : nullptr;
    // The exact comparison works because rest sets the frame to 0.0 outright and a swing only adds
    // to it.
    if (Frame(tw) == 0.0f) {
        if (Passes(tw) > kArmRest) {
            Frame(tw) += kArmRate;
            // The last swing left the shape wherever its final step put it, so the rest pose is
            // restored before the new one.
            if (shape != nullptr) *shape = kArmShape;
        }
    } else {
        Frame(tw) += kArmRate;
        Matrix m{};
        if (shape != nullptr && NodeAt(JackorraLidArm.armSwing, Frame(tw), &m)) {
            shape->centre = Through(m, kArmPoint);
            Vec3 axis{};
            const Vec3 up{0.0f, 1.0f, 0.0f};
            kvTransformVector(&m, &up, &axis);
            // The node's turned up direction gives the swing's angle about x, which is added to
            // the shape's own tilt. When up is unturned, the angle is 0 and the tilt is
            // kArmShapeTilt itself.
            shape->rotation[0] = (kArmShapeTilt + AngleOfAtan2(axis.z, axis.y)) & 0xFFFF;
        }
        if (Frame(tw) >= static_cast<float>(kArmFrames)) {
            Frame(tw) = 0.0f;
            // The count also ran during the swing, so it is cleared here to give the next rest its
            // full length.
            Passes(tw) = 0;
        }
    }
    RegisterCollision(tw);
    if (Passes(tw) != 0xFFFF) ++Passes(tw);
}

void SwingArmDisplay(Task* task) {
    const TaskWork* tw = task->work;
    Draw(tw, JackorraLidArm.arm, JackorraLidArm.armSwing, SwingArmFrame(tw), SwingArmFrame(tw) != 0.0f);
}

namespace {

// A hinged part's motion: the root still, the part turned about x through
// the given keys.
struct HingeMotion {
    // The records point into this same object, so a copy would still refer to the first one's
    // keys. It must also outlive the action that Hinge returns, which is why LidKeys and ArmKeys
    // are globals.
    std::array<MotionKeyVector, 1> rest{};
    std::array<MotionKeyRotation, 1> still{};
    std::array<MotionKeyRotation, 3> turn{};
    std::array<MotionKeyEntry, 8> records{};
    Motion motion{};
    Action action{};
};
HingeMotion LidKeys, ArmKeys;

Action* Hinge(HingeMotion& h, ObjectNode* root, uint32_t frames, const std::array<MotionKeyRotation, 3>& turn) {
    h.rest[0] = {0, 0, 0, 0};
    h.still[0] = {0, 0, 0, 0};
    h.turn = turn;
    for (int node = 0; node < 2; ++node) {
        // A node takes four records: position keys, angle keys, then the count of either. Node 1
        // therefore starts at record 4.
        MotionKeyEntry* r = &h.records[static_cast<size_t>(node) * 4];
        r[0].list = h.rest.data();
        r[1].list = node == 0 ? static_cast<const void*>(h.still.data()) : h.turn.data();
        r[2].count = 1;
        // Has to match the lists above: one still key for the root, three turning keys for the
        // part.
        r[3].count = node == 0 ? 1 : 3;
    }
    h.motion = Motion{h.records.data(), frames, kKeyPosition | kKeyAngles, 2};
    h.action = Action{root, &h.motion};
    return &h.action;
}

} // namespace

// The lid a brass plate on a hinge that lifts a quarter turn; the arm a bar
// on a post that swings forward and back.
void BuildLidArmModels() {
    ObjectNode* frame = stand_in::BoxNode({{0, -1.0f, 0}, {9.0f, 1.0f, 9.0f}}, 0xFF505050);
    // The plate spans z -15.93 to -0.07, so its near edge lies at the origin, where the hinge
    // turns it.
    ObjectNode* plate = stand_in::TexturedBoxNode({{0, 0, -8.0f}, {8.17f, 0.5f, 7.93f}}, 81);
    plate->position = {0, 0, 0};
    frame->child = plate;
    JackorraLidArm.lid = frame;
    const uint32_t lidLast = kLidFrames - 1;
    JackorraLidArm.lidOpening = Hinge(LidKeys, frame, kLidFrames,
                                      {MotionKeyRotation{0, 0, 0, 0}, {lidLast / 2, -8192, 0, 0}, {lidLast, -16384, 0, 0}});
    ObjectNode* post = stand_in::BoxNode({{0, 2.0f, 0}, {3.0f, 2.0f, 3.0f}}, 0xFF505050);
    // Centred on kArmPoint with half height 17.5, the same as kArmShape, so the capsule fits the
    // bar.
    ObjectNode* bar = stand_in::TexturedBoxNode({kArmPoint, {3.0f, 17.5f, 3.0f}}, 82);
    post->child = bar;
    JackorraLidArm.arm = post;
    const uint32_t armLast = kArmFrames - 1;
    // With 15 frames the keys fall on 0, 7 and 14: out by 12000, about 66 degrees, and back to 0,
    // so the swing ends in the rest pose.
    JackorraLidArm.armSwing = Hinge(ArmKeys, post, kArmFrames,
                                    {MotionKeyRotation{0, 0, 0, 0}, {armLast / 2, 12000, 0, 0}, {armLast, 0, 0, 0}});
}
