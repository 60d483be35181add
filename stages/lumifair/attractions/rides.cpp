// The rides and the ground players stand on: the carousel, the looping
// pirate ships, the turning roof, tilting floats, sinking platforms, a
// plain foothold and the trapdoor. Each is land itself through a dynamic
// node that follows it, used only while a player is near.
#include <cmath>

#include "core/draw/drawing.h"
#include "stages/common/address_word.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/common/object_helpers.h"
#include "objects/common_routines.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_input.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/common/platform_carry.h"
#include "stages/lumifair/attractions/attractions.h"
#include "stages/tidemarl/pose.h"

namespace {

// A typed view of the task word that holds its land node. Users test it for null, since a platform
// can run without one.
AddressWord<ObjectNode> NodeOf(TaskWork* tw) { return AddressWord<ObjectNode>(tw->objectPtr); }
// The model tree the platform draws, which is also the source its land node is copied from.
AddressWord<ObjectNode> ObjectOf(TaskWork* tw) { return AddressWord<ObjectNode>(tw->workPtrA); }

// Copies the object's tree into a land node at the task and registers it.
void AttachPlatformNode(Task* task, ObjectNode* object, uint32_t flags, bool yawOnly) {
    TaskWork* tw = task->work;
    ObjectOf(tw) = object;
    // Set before the early returns, so a platform without a model or a node still gets a
    // destructor.
    task->destructor = FreeDynamicPlatform;
    if (object == nullptr) return;
    ObjectNode* node = NewDynamicNodeFrom(object, tw, {~3u, yawOnly, true});
    if (node == nullptr) return;
    // The node is recorded only once it exists; until then FollowNode does nothing and the
    // platform is just drawn.
    NodeOf(tw) = node;
    RegisterDynamicCollision(flags, task, node);
}

// Copies the task's position and all three angles into the land node. Call it after the frame's
// movement, or players would stand on where the platform was a frame ago.
void FollowNode(TaskWork* tw) {
    ObjectNode* node = NodeOf(tw);
    if (node == nullptr) return;
    node->position = tw->position;
    node->rotation[0] = tw->rotation.x;
    node->rotation[1] = tw->rotation.y;
    node->rotation[2] = tw->rotation.z;
}

// Sets or clears the one flag and leaves the others alone. A caller that skips this keeps the last
// answer, which the ships and the trapdoor rely on.
void RefreshPresence(TaskWork* tw, const Vec3& point, float radius) {
    if (FindPlayerInSphere(&point, radius)) tw->flags |= kPlayerPresent;
    else tw->flags &= static_cast<uint16_t>(~kPlayerPresent);
}

// Does nothing for a missing model or an index past its materials. The change stays in the shared
// model until something overwrites it.
void SetMaterialTexture(ObjectNode* node, uint32_t index, uint32_t texture) {
    if (node == nullptr || node->model == nullptr) return;
    auto* model = static_cast<Model*>(node->model);
    if (index < model->materialCount) model->materials[index].texture = texture;
}

// ---- carousel ----

constexpr float kGoRoundRangeSq = 504100.0f;
constexpr uint32_t kGoRoundLand = 0x20000000u;
// The speed is raised before it is compared, so the ride settles at 64, not 63. At 64 of 0x10000 a
// frame, one turn takes 1024 frames.
constexpr int32_t kGoRoundTopSpeed = 63;
constexpr uint16_t kRideSound = 67;
const CollisionEntry kGoRoundFloor = {0, kShapeUprightCylinder, 0x77, 0, 0x382000, {0, 4.0f, 0}, 170.0f, 2.5f, 0, 0, {0, 0, 0}};
// Both parts find the ride through their parent and take its state and speed from there. The null
// row ends the list.
const ChildTaskEntry kGoRoundParts[] = {
    {LumifairGoRoundHorses, 2, 0, {0, 0, 0}, {0, 0, 0}, 0},
    {LumifairGoRoundPlatform, 6, 0, {0, 0, 0}, {0, -85.0f, 0}, 0},
    {nullptr, 0, 0, {0, 0, 0}, {0, 0, 0}, 0},
};

uint8_t& CycleState(TaskWork* tw) { return tw->subMode; }
// The platform and the horses read this speed from the ride as workWordB, so it cannot be moved to
// another field without changing them.
int32_t& CycleSpeed(TaskWork* tw) { return tw->workIntB; }
uint16_t& CycleCounter(TaskWork* tw) { return tw->spareWord; }

// Gives null for a task without a parent, and the parts then only draw or stand still.
const TaskWork* Ride(const Task* child) { return child->parent != nullptr ? child->parent->work : nullptr; }

// One step of the cycle: 601 frames at rest, 64 speeding up, 12001 at full speed, then 64 slowing
// down. The counter serves the two long states and is cleared on leaving each, while the two ramps
// are timed by the speed itself.
void StepGoRoundCycle(TaskWork* tw) {
    switch (CycleState(tw)) {
    case kCycleStopped:
        if (++CycleCounter(tw) > 600) {
            CycleState(tw) = kCycleStarting;
            CycleCounter(tw) = 0;
        }
        break;
    case kCycleStarting:
        if (++CycleSpeed(tw) > kGoRoundTopSpeed) CycleState(tw) = kCycleRunning;
        break;
    case kCycleRunning:
        if (++CycleCounter(tw) > 12000) {
            CycleState(tw) = kCycleStopping;
            CycleCounter(tw) = 0;
        }
        break;
    default:
        if (--CycleSpeed(tw) <= 0) {
            // Pins the speed at zero, so that the next start counts up from there.
            CycleSpeed(tw) = 0;
            CycleState(tw) = kCycleStopped;
        }
        break;
    }
}

// The horses' state: bob (scale.x) and its direction (scale.y), the lamp counter.
float& Bob(TaskWork* tw) { return tw->scale.x; }
float& BobStep(TaskWork* tw) { return tw->scale.y; }
// The same field as the ride's cycle counter, but in the horses' own task, so the two do not
// clash.
uint16_t& LampCounter(TaskWork* tw) { return tw->spareWord; }

// Decides whether the horses are worth drawing. Without a first player the answer is yes.
bool HorsesInView(const TaskWork* ride) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return true;
    const float dx = p->position.x - ride->position.x, dz = p->position.z - ride->position.z;
    // Close to the ride, or anywhere beyond it on the positive z side within this width, the
    // horses are drawn whatever the bearing.
    if (dx > -180.0f && dx < 180.0f && dz > -180.0f) return true;
    const int32_t diff = AngleDiff(0xC000, HeadingTo(ride->position, p->position)) & 0xFFFF;
    // Elsewhere the player's bearing from the ride has to lie in a wedge about 72 degrees wide,
    // roughly 76 to 148 degrees measured from 0xC000.
    return diff > 0x3600 && diff < 0x6900;
}

void DisplayGoRoundHorses(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* ride = Ride(task);
    const LumifairAttractionModelSet& m = LumifairAttractionModels;
    if (LogicPassesLeft != 0 || ride == nullptr || !HorsesInView(ride)) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    if (m.carouselColumn != nullptr) {
        // Counts 0 to 30 show texture 95 and 31 to 60 show 28, so the lamps blink. The column is
        // shared, so 28 is put back after the draw.
        SetMaterialTexture(m.carouselColumn, 2, LampCounter(tw) < 31 ? 95 : 28);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, 0.0f, -60.0f, 0.0f);
        DrawObjectCulled(m.carouselColumn, 1.0f);
        kvPopMatrix1();
        SetMaterialTexture(m.carouselColumn, 2, 28);
    }
    for (int k = 0; m.carouselHorse != nullptr && k < 8; ++k) {
        kvPushMatrix(nullptr);
        // Horses 0 to 3 stand a quarter turn apart and 4 to 7 halfway between them: number 5 gets
        // 0x4000 + 0x2000, or 135 degrees.
        kvRotateY(nullptr, (k % 4) * 0x4000 + (k >= 4 ? 0x2000 : 0));
        // Moving out by 120 after the turn places the horse on the circle. The second four use the
        // negated bob, so they sink while the first four rise.
        kvTranslate(nullptr, 0.0f, k < 4 ? Bob(tw) : -Bob(tw), 120.0f);
        DrawObjectCulled(m.carouselHorse, 1.0f);
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

// ---- pirate ships ----

constexpr float kPiratesRangeSq = 2280100.0f, kHullReach = 115.0f, kPivotHeight = 335.0f;
constexpr uint32_t kShipLand = 0x38000000u;
// Both ships share one place and face opposite ways. The 1 in the third field marks the second
// ship, which reads it from its flags.
const ChildTaskEntry kPirateShips[] = {
    {LumifairPirateShip, 6, 0, {0, 0, 0}, {0, 0, 0}, 0},
    {LumifairPirateShip, 6, 1, {0, 0x8000, 0}, {0, 0, 0}, 0},
    {nullptr, 0, 0, {0, 0, 0}, {0, 0, 0}, 0},
};
int32_t& SwingAngle(TaskWork* tw) { return tw->rotation.z; }
int32_t& SwingSpeed(TaskWork* tw) { return tw->workIntB; }

// Where the hull is at a given swing angle: 115 from a pivot 335 up, then turned by the ship's
// yaw. Angle 0 is the top, at height 450, and 0x8000 the bottom, at 220.
Vec3 HullPoint(const TaskWork* tw, int32_t angle) {
    float x = kHullReach * kvSin(angle), z = 0.0f;
    const float y = kPivotHeight + kHullReach * kvCos(angle);
    TurnAboutY(x, z, tw->rotation.y);
    return {tw->position.x + x, tw->position.y + y, tw->position.z + z};
}

// Turns the arm by the swing angle and its first child back by the same amount, which keeps that
// child level. That child's sibling gets the angle added once more.
void PoseShipTree(ObjectNode* tree, int32_t angle) {
    if (tree == nullptr || tree->child == nullptr) return;
    tree->child->rotation[2] = angle;
    if (ObjectNode* seat = tree->child->child) {
        seat->rotation[2] = -angle;
        if (seat->sibling != nullptr) seat->sibling->rotation[2] = angle;
    }
}

// ---- trapdoor ----

constexpr uint32_t kPitLand = 0x40000000u;
// The trapdoor keeps its state in the spawn scale: x is the frames left to shake and y the resting
// height, while z still says whether there are two leaves.
float& ShakeTime(TaskWork* tw) { return tw->scale.x; }
float& RestHeight(TaskWork* tw) { return tw->scale.y; }
int32_t& LidAngle(TaskWork* tw) { return tw->workIntB; }

void DisplayPit(Task* task) {
    TaskWork* tw = task->work;
    const LumifairAttractionModelSet& m = LumifairAttractionModels;
    if (LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    const uint32_t control = kvDrawControl;
    kvSetDrawControl(control | 0x10);
    // A positive scale.z draws a second frame and lid turned by half a turn, making a double door.
    for (int copy = 0; copy < (tw->scale.z > 0.0f ? 2 : 1); ++copy) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        kvRotateY(nullptr, tw->rotation.y + copy * 0x8000);
        if (m.pitFrame != nullptr) DrawObjectCulled(m.pitFrame, 1.0f);
        // This turn comes after the frame is drawn, so only the lid swings.
        kvRotateZ(nullptr, LidAngle(tw));
        if (m.pitLid != nullptr) DrawObjectCulled(m.pitLid, 1.0f);
        kvPopMatrix1();
    }
    // The draw control is global, so the value saved above is put back for whatever is drawn next.
    kvSetDrawControl(control);
    ResetMaterial();
}

} // namespace

// ---- shared display routines ----

void DisplayTaskMotionZXY(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* object = ObjectOf(tw);
    if (LogicPassesLeft != 0 || object == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawObjectCulled(object, 1.0f);
    kvPopMatrix1();
}

// The land is released while the task it was registered with still exists; freeing the task first
// would leave the land tied to a dead one.
void FreeDynamicPlatform(Task* task) {
    ReleaseDynamicObjectClear(task);
    FreeTask(task);
}

// ---- carousel ----

void LumifairGoRoundDestructor(Task* task) {
    // The children go first, because they read the ride's work through their parent pointer.
    DestroyChildTasks(task);
    StopSoundById(kRideSound);
    ReleaseDynamicObjectClear(task);
    FreeTask(task);
}

void LumifairGoRoundMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kGoRoundRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 1;
        // The ride begins by speeding up, not at rest, so a player who comes into range sees it
        // start at once.
        CycleState(tw) = kCycleStarting;
        CycleSpeed(tw) = 0;
        CycleCounter(tw) = 0;
        task->destructor = LumifairGoRoundDestructor;
        CreateTasksFromObjectList(kGoRoundParts, task);
    }
    if (GetGlobalStopFlags() == 0) {
        // The cycle advances before the children run, so the platform and the horses both use this
        // frame's speed and turn together.
        StepGoRoundCycle(tw);
        PlaySoundAt(kRideSound, task, 0, 32, 1, tw->position.x, tw->position.y, tw->position.z);
    }
    // The children run even while the game is stopped, because they draw themselves. They check
    // the stop flags on their own.
    RunChildTasks(task);
}

void LumifairGoRoundPlatform(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* ride = Ride(task);
    if (tw->mode == 0) {
        tw->mode = 1;
        tw->position.y += 3.0f;
        InitCollision(task, &kGoRoundFloor, 1, 4);
        if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 180.0f);
        AttachPlatformNode(task, LumifairAttractionModels.carouselPlatform, kGoRoundLand, true);
        task->display = DisplayTaskMotionY;
    }
    if (GetGlobalStopFlags() != 0 || ride == nullptr) {
        DisplayTaskMotionY(task);
        return;
    }
    const int32_t speed = ride->subMode != kCycleStopped ? static_cast<int32_t>(ride->workWordB) : 0;
    tw->rotation.y += speed;
    int32_t yawStep = 0;
    // A standing player is carried round the centre by the same angle as the floor. With the ride
    // at rest there is nothing to do.
    if (const int32_t slot = StandingPlayerSlot(tw); slot >= 0 && speed != 0) {
        TaskWork* p = PlayerTaskWorks[slot];
        float x = p->position.x - tw->position.x, z = p->position.z - tw->position.z;
        TurnAboutY(x, z, speed);
        p->position.x = tw->position.x + x;
        p->position.z = tw->position.z + z;
        yawStep = -speed;
    }
    // The move is zero because the player's position was already changed above; publishing the
    // offset too would carry them twice. Only the turn is passed on, with its sign reversed.
    PublishPlatformMove(task, {0.0f, 0.0f, 0.0f}, yawStep);
    FollowNode(tw);
    RefreshPresence(tw, tw->position, 200.0f);
    RegisterCollision(tw);
    DisplayTaskMotionY(task);
}

void LumifairGoRoundHorses(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* ride = Ride(task);
    if (tw->mode == 0) {
        tw->mode = 1;
        BobStep(tw) = 0.1f;
        task->display = DisplayGoRoundHorses;
        task->destructor = FreeTaskThunk;
    }
    if (GetGlobalStopFlags() == 0 && ride != nullptr && ride->subMode != kCycleStopped) {
        Bob(tw) += BobStep(tw);
        // The step reverses at 5 units either way, so at 0.1 a frame a full swing from one end to
        // the other takes about 100 frames.
        if (Bob(tw) >= 5.0f || Bob(tw) <= -5.0f) BobStep(tw) = -BobStep(tw);
        tw->rotation.y += static_cast<int32_t>(ride->workWordB);
    }
    // Outside the test on the ride's state, so the lamps go on blinking while the ride is at rest.
    if (GetGlobalStopFlags() == 0 && ++LampCounter(tw) > 60) LampCounter(tw) = 0;
    DisplayGoRoundHorses(task);
}

// ---- pirate ships ----

void LumifairPiratesMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kPiratesRangeSq)) return;
    if (task->work->mode == 0) {
        task->work->mode = 1;
        task->destructor = FreeTaskThunk;
        CreateTasksFromObjectList(kPirateShips, task);
    }
    RunChildTasks(task);
}

void LumifairPirateShip(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* tree = LumifairAttractionModels.pirateShip;
    if (tw->mode == 0) {
        tw->mode = 1;
        const bool second = (tw->flags & 1) != 0;
        // The bit only told the ships apart at spawn. It is cleared because the same word also
        // holds live flags such as kPlayerPresent.
        tw->flags &= static_cast<uint16_t>(~1u);
        // The second ship starts at the bottom at full speed and the first at the top at the
        // lowest, so the two pass each other on opposite sides of the loop.
        SwingSpeed(tw) = second ? 256 : 1;
        SwingAngle(tw) = second ? 0x8000 : 0;
        AttachPlatformNode(task, tree, kShipLand, true);
        task->display = DisplayTaskMotionY;
    }
    if (GetGlobalStopFlags() == 0) {
        int32_t& angle = SwingAngle(tw);
        // Brings the angle back into 0 to 0xFFFF, since the subtraction below can make it negative
        // and the half test needs it in range.
        angle &= 0xFFFF;
        int32_t& speed = SwingSpeed(tw);
        // The angle counts down, so the upper half of its range is the way from top to bottom.
        // There the speed grows by 1 a frame to 256, and on the way up it falls back to 1. The sum
        // 1 + 2 + ... + 256 is 32896, just over half a turn, so top speed comes right at the
        // bottom.
        if (angle < 0x8000) speed = speed > 1 ? speed - 1 : 1;
        else speed = speed < 256 ? speed + 1 : 256;
        const Vec3 before = HullPoint(tw, angle);
        angle -= speed;
        const Vec3 after = HullPoint(tw, angle);
        // The hull moves on a circle, so what a rider is carried by is the difference between its
        // two points, not the angle step.
        PublishPlatformMove(task, {after.x - before.x, after.y - before.y, after.z - before.z});
        const TaskWork* p = PlayerTaskWorks[0];
        // Only a ship facing more than 90 degrees away from the player updates its land. The two
        // face opposite ways, so when one fails this test the other normally passes, and their
        // land does not compete.
        if (p != nullptr && AngleAbsDiff(tw->rotation.y, HeadingTo(tw->position, p->position)) > 0x4000) {
            FollowNode(tw);
            // FollowNode copied the swing angle in with the rest, but the swing belongs to the arm
            // below, so the root is set upright again.
            if (ObjectNode* node = NodeOf(tw)) node->rotation[2] = 0;
            PoseShipTree(tree, angle);
            RefreshPresence(tw, {tw->position.x, tw->position.y + kPivotHeight, tw->position.z}, 600.0f);
        }
        if (++tw->spareWord > 60) tw->spareWord = 0;
        PlaySoundAt(69, task, 0, 0, 1, tw->position.x, tw->position.y + 350.0f, tw->position.z);
    }
    if (LogicPassesLeft != 0 || tree == nullptr) return;
    for (uint32_t k = 0; k < 4; ++k) SetMaterialTexture(tree, k, tw->spareWord > 30 ? 28 : 95);
    // Posed again right before drawing, because both ships share this tree and the other may have
    // left its own angle in it.
    PoseShipTree(tree, SwingAngle(tw));
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    DrawObject(tree);
    kvPopMatrix1();
}

// ---- roof ----

void LumifairRoofMain(Task* task) {
    if (KillIfOutOfRangeSq(task, 1020100.0f)) return;
    TaskWork* tw = task->work;
    static const CollisionEntry kRoofPost = {0, kShapeUprightCylinder, 0x70, 0, 0x2000, {0, 76.5f, 0}, 50.0f, 76.5f, 0, 0, {0, 0, 0}};
    if (tw->mode == 0) {
        tw->mode = 1;
        // Turns degrees per frame into angle units: 1 degree becomes 182. The cast through a
        // signed integer keeps a negative speed, and it is read back as signed below.
        tw->workWordB = static_cast<uint32_t>(static_cast<int32_t>(tw->scale.x * 65536.0f / 360.0f));
        InitCollision(task, &kRoofPost, 1, 4);
        if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 186.6f);
        AttachPlatformNode(task, LumifairAttractionModels.roof, 0x38000000u, true);
        task->display = DisplayTaskMotionY;
    }
    if (GetGlobalStopFlags() != 0) {
        DisplayTaskMotionY(task);
        return;
    }
    const auto step = static_cast<int32_t>(tw->workWordB);
    tw->rotation.y += step;
    Vec3 move{0.0f, 0.0f, 0.0f};
    int32_t yawStep = 0;
    if (const int32_t slot = StandingPlayerSlot(tw); slot >= 0) {
        const TaskWork* p = PlayerTaskWorks[slot];
        const float ox = p->position.x - tw->position.x, oz = p->position.z - tw->position.z;
        // The old offset is kept beside the turned one, as the published move is their difference.
        // Unlike the carousel, the roof does not write the player's position itself.
        float x = ox, z = oz;
        TurnAboutY(x, z, step);
        move = {x - ox, 0.0f, z - oz};
        yawStep = -step;
    }
    PublishPlatformMove(task, move, yawStep);
    FollowNode(tw);
    RefreshPresence(tw, tw->position, 186.6f);
    RegisterCollision(tw);
    DisplayTaskMotionY(task);
}

// ---- tilting float and sinking platform ----

namespace {

// The limits are about 10 degrees each way and the return is about 1 degree a frame, so a float
// left at 0x71C is level again after 10 frames.
constexpr int32_t kTiltLimitLow = -0x71D, kTiltLimitHigh = 0x71C, kTiltReturn = 0xB6;

// Moves an angle toward zero without passing it: with a step of 16, 20 goes to 4 and then to 0.
int32_t Toward0(int32_t a, int32_t step) {
    if (a > 0) return a > step ? a - step : 0;
    return a < -step ? a + step : 0;
}

// How the float leans for a rider this far off its centre along one axis.
int32_t Lean(int32_t angle, float d, int32_t sign) {
    // This band has to be tested before the next line, whose condition also covers it. At 0x20 a
    // frame the float needs 57 frames from level to its limit.
    if (d > -20.0f && d < -10.0f) return angle + sign * 0x20;
    if (d < -5.0f) return angle + sign * 0x10;
    // Within 5 units of the centre the float levels out even with a rider on it.
    if (d < 5.0f) return Toward0(angle, 0x10);
    if (d < 10.0f) return angle - sign * 0x10;
    if (d < 20.0f) return angle - sign * 0x20;
    return angle;
}

int32_t ClampTilt(int32_t a) { return a < kTiltLimitLow ? kTiltLimitLow : (a > kTiltLimitHigh ? kTiltLimitHigh : a); }

// The shared end of a frame for the float and the sinking platform, called after their movement so
// that the land, the shape and the drawing all use the new pose. Stopped frames return before
// reaching it.
void FinishFloating(Task* task) {
    TaskWork* tw = task->work;
    FollowNode(tw);
    RefreshPresence(tw, tw->position, 40.0f);
    RegisterCollision(tw);
    ClearObjectHitFlags(tw, nullptr);
    DisplayTaskMotionZXY(task);
    AddPlayerWaterPoint(tw->position.x, tw->position.y, tw->position.z, 10.0f);
}

void StartFloating(Task* task, float radius, ObjectNode* model, uint32_t land) {
    TaskWork* tw = task->work;
    const CollisionEntry ball = {0, kShapeSphere, 0x77, 0, 0x382000, {0, 0, 0}, radius, 0, 0, 0, {0, 0, 0}};
    tw->mode = 1;
    InitCollision(task, &ball, 1, 4);
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, radius);
    // The land takes all three angles here, not just the yaw, because the float tilts about x and
    // z.
    AttachPlatformNode(task, model, land, false);
    task->display = DisplayTaskMotionZXY;
}

} // namespace

void LumifairFloatMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->rotation.x = tw->rotation.z = 0;
        StartFloating(task, 20.0f, LumifairAttractionModels.floatBody, 0x58000000u);
    }
    if (GetGlobalStopFlags() != 0) {
        DisplayTaskMotionZXY(task);
        return;
    }
    if (const int32_t slot = StandingPlayerSlot(tw); slot >= 0) {
        const TaskWork* p = PlayerTaskWorks[slot];
        const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
        tw->rotation.z = ClampTilt(Lean(tw->rotation.z, dx, 1));
        // The sign is the opposite of the line above, because leaning toward the rider takes
        // opposite turns about the x and z axes.
        tw->rotation.x = ClampTilt(Lean(tw->rotation.x, dz, -1));
    } else {
        tw->rotation.z = Toward0(tw->rotation.z, kTiltReturn);
        tw->rotation.x = Toward0(tw->rotation.x, kTiltReturn);
    }
    FinishFloating(task);
}

void LumifairFlyerMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->scale.x += 3.0f;            // sink limit
        tw->scale.y = tw->position.y;   // rest height
        StartFloating(task, 30.0f, LumifairAttractionModels.flyer, 0x48000000u);
    }
    if (GetGlobalStopFlags() != 0) {
        DisplayTaskMotionZXY(task);
        return;
    }
    float dy = 0.0f;
    if (StandingPlayerSlot(tw) >= 0) {
        // The test precedes the step, so the platform stops once it is at least the limit below
        // its rest height. With a spawn value of 0 that is 3 units, about 15 frames at 0.2.
        if (tw->scale.y - tw->position.y < tw->scale.x) dy = -0.2f;
        tw->position.y += dy;
    } else {
        // Rises at half the sinking speed and is cut off at the rest height. Nobody stands on it
        // then, so dy stays zero and no lift is published.
        tw->position.y = std::fmin(tw->position.y + 0.1f, tw->scale.y);
    }
    PublishPlatformMove(task, {0.0f, dy, 0.0f});
    FinishFloating(task);
}

// ---- foothold and trapdoor ----

void LumifairFootholdMain(Task* task) {
    if (KillIfOutOfRangeSq(task, 1020100.0f)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 1;
        AttachPlatformNode(task, LumifairAttractionModels.foothold, 0x40000000u, false);
        task->display = DisplayTaskMotionZXY;
    }
    if (GetGlobalStopFlags() == 0) {
        FollowNode(tw);
        RefreshPresence(tw, tw->position, 54.77f);
        ClearObjectHitFlags(tw, nullptr);
    }
    DisplayTaskMotionZXY(task);
}

void LumifairPitMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    static const CollisionEntry kLid = {0, kShapeBox, 0x70, 0, 0x2000, {-22.5f, 4.0f, 0}, 22.5f, 2.0f, 30.0f, 0, {0, 0, 0}};
    if (tw->mode == 0) {
        tw->mode = kPitWaiting;
        // The spawn value lengthens a base of 30 frames. The time is tested after it is lowered
        // and zero still shakes, so a setting of 0 opens on the thirty-first frame.
        ShakeTime(tw) = tw->scale.x + 30.0f;
        RestHeight(tw) = tw->position.y;
        LidAngle(tw) = 0;
        tw->rotation.x = 0;
        InitCollision(task, &kLid, 1, 4);
        if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 45.0f);
        AttachPlatformNode(task, LumifairAttractionModels.pitFrame, kPitLand, false);
        task->display = DisplayPit;
    }
    if (GetGlobalStopFlags() != 0) {
        DisplayPit(task);
        return;
    }
    switch (tw->mode) {
    case kPitWaiting:
        // One landing is enough: there is no way back to waiting, so the lid opens even if the
        // player steps off.
        if (StandingPlayerSlot(tw) >= 0) tw->mode = kPitShaking;
        RefreshPresence(tw, tw->position, 65.5f);
        RegisterCollision(tw);
        ClearObjectHitFlags(tw, nullptr);
        break;
    case kPitShaking:
        ShakeTime(tw) -= 1.0f;
        if (ShakeTime(tw) >= 0.0f) {
            // Each frame jitters around the stored height by up to half a unit, not around the
            // last position, so the shaking cannot drift.
            tw->position.y = RestHeight(tw) + Random01() - 0.5f;
            RefreshPresence(tw, tw->position, 65.5f);
            SpriteFxParams fx{};
            fx.size = 1.0f;
            // The effect appears at a random point over an area the size of the lid's box: 45
            // along x to one side of the hinge and 30 to either side in z.
            fx.position = {tw->position.x - Random01() * 45.0f, tw->position.y, tw->position.z + (Random01() - 0.5f) * 60.0f};
            SpawnSpriteFxSpinB(&fx);
            StartRumbleTimed(0, 0);
        } else {
            // With the flag cleared the land is no longer in use, so the player drops through
            // while the lid swings. The open state does not refresh it, so it stays off.
            tw->flags &= static_cast<uint16_t>(~kPlayerPresent);
            tw->mode = kPitOpen;
        }
        break;
    default:
        // Swings the lid toward a quarter turn in steps of 0x100, which takes 64 frames from
        // closed.
        LidAngle(tw) = static_cast<int32_t>(AngleApproach(LidAngle(tw), 0x4000, 0x100));
        break;
    }
    FollowNode(tw);
    DisplayPit(task);
}
