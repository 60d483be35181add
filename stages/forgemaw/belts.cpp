/*
 * Drives conveyor belts, spinning tubes and a stopper with a rising plate. The belt, tube and
 * stopper tasks first end themselves when out of range, set themselves up while mode is 0, then
 * move their state on and draw. Belts and tubes publish a move for their riders and switch their
 * ground on or off by player 0's distance. Running state sits in the general slots of TaskWork.
 * BuildBeltModels makes the shared models and has to run before a belt starts, or that belt gets
 * no ground.
 */
#include "stages/forgemaw/belts.h"

#include <algorithm>
#include <vector>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/switches.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/common/platform_carry.h"
#include "stages/forgemaw/gates.h"

BeltModelSet BeltModels{};
TubeModelSet TubeModels{};
StopperModelSet StopperModels{};

void BuildTubeModels();

namespace {

// Squared, so a range of 500; the belt and the stopper both use it.
constexpr float kBeltRangeSq = 250000.0f;
// The depth of the slab a belt's riders stand on.
constexpr float kBeltDeckDepth = 4.0f;

// The band's own UVs, as built: each belt draws them shifted by its scroll.
std::vector<int16_t> baseUvs;

ModelMesh* BandMesh() {
    return BeltModels.belt != nullptr && BeltModels.belt->meshCount > 0 ? &BeltModels.belt->meshes[0] : nullptr;
}

// Only the low 16 bits count, read as signed: 100 stays 100, while 65436 (0xFF9C) becomes -100 and
// runs the belt the other way.
int32_t SpeedValue(const TaskWork* tw) { return static_cast<int16_t>(tw->rotation.x & 0xFFFF); }

// Wraps at 65536. The tubes keep their spin in this same slot, which works because a task is
// either a belt or a tube.
uint16_t& Scroll(TaskWork* tw) { return tw->workHalvesA[0]; }

void BuildGround(Task* task, const ObjectNode* model, float length) {
    TaskWork* tw = task->work;
    if (model == nullptr) return;
    // The ground is a node of its own made from the shared model, so stretching it to this belt's
    // length leaves the other belts alone. With no model or no node the task simply has no ground.
    if (ObjectNode* node = NewDynamicNodeFrom(model, tw, {~0u, true, false})) {
        node->scale = {1.0f, 1.0f, length};
        tw->workPtrB = node;
        RegisterDynamicCollision(0, task, node);
    }
}

// Its ground counts only while player 0 is within its reach.
void MarkNear(TaskWork* tw, float length) {
    // Length 1 gives 128 + 20 = 148, length 2 gives 276. The length has to be the clamped one for
    // this to match the ground that was built.
    const float reach = length * kBeltNearPerLength + kBeltNearMargin;
    if (Player0DistanceSq(tw) < reach * reach)
        tw->flags |= kTaskDynamicCollision;
    else
        tw->flags &= static_cast<uint16_t>(~kTaskDynamicCollision);
}

// Leaves a matrix pushed, so the caller must pop it after drawing.
void PushBeltPlace(const TaskWork* tw, float length) {
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, 1.0f, 1.0f, length);
}

// The band's UVs, shifted along v by this belt's scroll, then the band.
void DrawBelt(Task* task) {
    if (LogicPassesLeft != 0 || BeltModels.belt == nullptr) return;
    TaskWork* tw = task->work;
    // All belts draw one mesh, so its UVs are rewritten before each draw. Starting from baseUvs
    // and not from the mesh keeps one belt's scroll from adding to another's.
    if (ModelMesh* m = BandMesh(); m != nullptr && m->uvs != nullptr) {
        // UVs lie as u, v pairs, so the odd entries are the v values. If no UVs were saved,
        // baseUvs is empty and the loop does nothing.
        for (size_t i = 1; i < baseUvs.size(); i += 2)
            m->uvs[i] = static_cast<int16_t>(baseUvs[i] + static_cast<int16_t>(Scroll(tw)));
    }
    PushBeltPlace(tw, tw->scale.z);
    DrawModelCulled(BeltModels.belt, 1.0f);
    kvPopMatrix1();
}

void DrawSide(Task* side) {
    if (LogicPassesLeft != 0 || BeltModels.side == nullptr || side->parent == nullptr) return;
    // The length comes from the parent belt, because StartBelt copies only position and rotation
    // to the side piece.
    PushBeltPlace(side->work, side->parent->work->scale.z);
    DrawObject(BeltModels.side);
    kvPopMatrix1();
}

void StartBelt(Task* task) {
    TaskWork* tw = task->work;
    // The clamped length is written back first, since the ground, the drawing and the near test
    // all read scale.z afterwards.
    tw->scale.z = BeltLength(tw->scale.z);
    BuildGround(task, BeltModels.deck, tw->scale.z);
    task->display = DrawBelt;
    task->destructor = ReleaseDynamicObject10A;
    // The side is a task of its own because each task holds one ground node in workPtrB. If it
    // can't be made, the belt still runs without it.
    if (Task* side = CreateChildTask(kTaskWork, BeltSideMain, task); side != nullptr) {
        side->work->position = tw->position;
        side->work->rotation = tw->rotation;
        BuildGround(side, BeltModels.side, tw->scale.z);
        side->display = DrawSide;
        side->destructor = ReleaseDynamicObject10A;
    }
    // Keeps the setup from running again, which would make a second ground and a second side
    // piece.
    tw->mode = 1;
}

// ---- spinning tubes ----

uint16_t& Spin(TaskWork* tw) { return tw->workHalvesA[0]; }

// The tube's frame: at its place, turned by its z, y and x rotations.
void TubeFrame(const TaskWork* tw, Matrix* m) {
    kvLoadIdentity(m);
    kvTranslate(m, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZ(m, tw->rotation.z);
    kvRotateY(m, tw->rotation.y);
    kvRotateX(m, tw->rotation.x);
}

void PushTubePlace(const TaskWork* tw) {
    SetStageObjectTexlist();
    Matrix frame;
    TubeFrame(tw, &frame);
    kvPushMatrix(nullptr);
    kvMultMatrix(nullptr, &frame);
}

template <TubeSize Size>
void DrawTube(Task* task) {
    if (LogicPassesLeft != 0 || TubeModels.shell[Size] == nullptr) return;
    TaskWork* tw = task->work;
    PushTubePlace(tw);
    DrawObject(TubeModels.shell[Size]);
    // The spin is applied after the shell is drawn, so only the ribs turn.
    kvRotateZ(nullptr, Spin(tw));
    DrawObject(TubeModels.spin[Size]);
    kvPopMatrix1();
}

void ReleaseTube(Task* task) {
    // The hum is started once and bound to this work, so it has to be stopped here when the tube
    // goes.
    StopSoundsBoundToWork(task->work);
    ReleaseDynamicObject10A(task);
}

// ---- the stopper ----

constexpr float kStopperRadius = 150.0f;
// The centre stays zero here because ConveyorStopperMain writes a world position into the task's
// entry on each pass.
constexpr CollisionEntry kStopperBox = {
    0, kShapeBox, 0x77, 0, kEntryWorldCentre, {0.0f, 0.0f, 0.0f}, 45.0f, 44.5f, 10.0f, 0, {0, 0, 0}};

float& StopperFrameOf(TaskWork* tw) { return tw->workFloatA; }

void DrawStopper(Task* task) {
    if (LogicPassesLeft != 0 || StopperModels.base == nullptr) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    DrawObject(StopperModels.base);
    // Moves only the plate, as the base is already drawn. StopperBoxCentre adds the same lift,
    // which keeps box and picture together.
    kvTranslate(nullptr, 0.0f, StopperPlateLift(StopperFrameOf(tw)), 0.0f);
    DrawObject(StopperModels.plate);
    kvPopMatrix1();
}

} // namespace

float StopperPlateLift(float frame) {
    // A full turn is 65536, so the 40 frames make one smooth wave: frame 0 gives 0, frame 10 gives
    // 10, frame 20 the full 20, and frame 40 is back at 0.
    return kStopperLift * 0.5f * (1.0f - kvCos(static_cast<int32_t>(frame / kStopperFrames * 65536.0f)));
}

float StopperFrame(const TaskWork* stopper) { return stopper->workFloatA; }

Vec3 StopperBoxCentre(const TaskWork* stopper) {
    const ObjectYaw yaw(stopper->rotation.y);
    const Vec3 ax = yaw.XDirection(), az = yaw.ZDirection();
    const Vec3& p = kStopperPlatePoint;
    // The plate's rest point is turned by the yaw and then raised, so the centre's height runs
    // from 19 to 39 above the stopper's position.
    return {stopper->position.x + ax.x * p.x + az.x * p.z,
            stopper->position.y + p.y + StopperPlateLift(StopperFrame(stopper)),
            stopper->position.z + ax.z * p.x + az.z * p.z};
}

void ConveyorStopperMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kBeltRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitCollision(task, &kStopperBox, 1, 4);
        if (tw->collision != nullptr) tw->collision->radius = kStopperRadius;
        task->display = DrawStopper;
        tw->mode = 1;
    }
    DrawStopper(task);
    float& frame = StopperFrameOf(tw);
    frame += kStopperStep;
    // Subtracting the length instead of setting 0 keeps the remainder, so the loop stays even. At
    // 0.4 a pass one cycle takes about 100 passes.
    if (frame >= kStopperFrames) frame -= kStopperFrames;
    if (tw->collision != nullptr && tw->collision->entries != nullptr) {
        // Uses the frame just stepped and comes before RegisterCollision, so the box is registered
        // where the plate now is.
        tw->collision->entries[0].centre = StopperBoxCentre(tw);
        tw->collision->entries[0].rotation[1] = tw->rotation.y;
    }
    RegisterCollision(tw);
}

int32_t TubeSpin(const TaskWork* tube) { return tube->workHalvesA[0]; }

Vec3 TubeCarryAt(const TaskWork* tube, const Vec3& point) {
    Matrix frame;
    TubeFrame(tube, &frame);
    Matrix inverse = frame;
    kvInvertMatrix(&inverse);
    Vec3 local{}, turned{}, a{}, b{};
    // The point is taken into the tube's frame, where the axis is simply z, turned there by one
    // step, and brought back to the world.
    kvTransformPoint(&inverse, &point, &local);
    Matrix spin;
    kvLoadIdentity(&spin);
    kvRotateZ(&spin, kTubeSpinStep);
    kvTransformPoint(&spin, &local, &turned);
    kvTransformPoint(&frame, &turned, &b);
    kvTransformPoint(&frame, &local, &a);
    // Both ends went through the same frame, so the tube's position cancels out and only the move
    // is left. A step of 512 is 1/128 of a turn: a point 50 from the axis moves about 2.45, one on
    // the axis not at all.
    return {b.x - a.x, b.y - a.y, b.z - a.z};
}

// Its hum runs while it lives; its carry is worked out from player 0's
// place alone and given alike to every rider.
template <TubeSize Size>
void SpinTubeMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kTubeRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        PlaySoundVolume(kTubeSound, tw, 1, 0);
        // A zero move stands until the first carry is worked out, and stays if there is no player
        // 0.
        PublishPlatformMove(task, {});
        // The ground is the fixed shell and never turns; riders go round only through the
        // published move.
        if (ObjectNode* node = NewDynamicNodeFrom(TubeModels.shell[Size], tw, {~0u, false, true})) {
            tw->workPtrB = node;
            RegisterDynamicCollision(kTubeLandFlags, task, node);
        }
        task->display = DrawTube<Size>;
        task->destructor = ReleaseTube;
        tw->mode = 1;
    }
    if (Player0DistanceSq(tw) < kTubeNear[Size] * kTubeNear[Size])
        tw->flags |= kTaskDynamicCollision;
    else
        tw->flags &= static_cast<uint16_t>(~kTaskDynamicCollision);
    // Wraps in 16 bits, so the ribs come full circle after 128 passes.
    Spin(tw) = static_cast<uint16_t>(Spin(tw) + kTubeSpinStep);
    if (const TaskWork* p = PlayerTaskWorks[0]; p != nullptr) PublishPlatformMove(task, TubeCarryAt(tw, p->position));
    DrawTube<Size>(task);
}

// The template's body is in this source file, so each size used elsewhere must be instantiated
// here or it won't link.
template void SpinTubeMain<kTubeSmall>(Task*);
template void SpinTubeMain<kTubeMiddle>(Task*);
template void SpinTubeMain<kTubeBig>(Task*);

// A scale of 0 becomes 0.5 and 3 becomes 2. A clamped value comes through unchanged, so BeltCarry
// can clamp again without harm.
float BeltLength(float scaleZ) { return std::clamp(scaleZ, kBeltShortest, kBeltLongest); }

float BeltSpeed(int32_t rotationX, float length) {
    // Longer belts run faster for the same rotation: 20 at length 1 gives about 1.58 a pass, at
    // length 2 about 3.16.
    return static_cast<float>(rotationX) * length * kBeltSpeedUnit;
}

Vec3 BeltCarry(const TaskWork* belt) {
    const float s = BeltSpeed(SpeedValue(belt), BeltLength(belt->scale.z));
    const Vec3 along = ObjectYaw(belt->rotation.y).ZDirection();
    return {along.x * s, 0.0f, along.z * s};
}

// The carry is fixed when it starts: a belt of speed 0 carries nothing, a
// negative speed runs it backwards.
void ConveyorBeltMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kBeltRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) StartBelt(task);
    // Worked out again on every pass from the work's rotation and length, and always level, with
    // no y part.
    PublishPlatformMove(task, BeltCarry(tw));
    MarkNear(tw, tw->scale.z);
    // Only the low byte of the speed is taken off. Speed 10 lowers the scroll by 10; speed -10 has
    // the low byte 246, and lowering by 246 changes the scroll's low byte just as raising it by 10
    // would.
    Scroll(tw) = static_cast<uint16_t>(Scroll(tw) - (SpeedValue(tw) & 0xFF));
    PlaySoundEx(kBeltSound, tw, 1, 0, 30, tw);
    RunChildTasks(task);
    DrawBelt(task);
}

void BeltSideMain(Task* side) {
    // Without a parent there is no length to test, so the flag stays as it was and DrawSide draws
    // nothing.
    if (side->parent != nullptr) MarkNear(side->work, side->parent->work->scale.z);
    DrawSide(side);
}

// Stand-ins: each tube an octagon of planks round its z axis, 160 long, in
// steel grey; its ribs two yellow planks just inside, opposite each other.
void BuildTubeModels() {
    using stand_in::Extent;
    for (int size = 0; size < kTubeSizes; ++size) {
        const float r = kTubeRadius[size];
        ObjectNode* first = nullptr;
        ObjectNode* last = nullptr;
        for (int k = 0; k < 8; ++k) {
            // An eighth of a turn for each plank.
            const int32_t a = k * 8192;
            // A closed octagon needs a half width of about 0.414 r, so 0.42 makes neighbours
            // overlap slightly: 21 against 20.7 at radius 50.
            ObjectNode* plank = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {3.0f, r * 0.42f, 80.0f}}, 0xFF8890A0);
            plank->position = {r * kvCos(a), r * kvSin(a), 0.0f};
            plank->rotation[2] = a;
            (last != nullptr ? last->sibling : first) = plank;
            // The planks are chained as siblings behind the first, which then stands for the whole
            // shell.
            last = plank;
        }
        TubeModels.shell[size] = first;
        ObjectNode* rib0 = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {2.0f, 4.0f, 78.0f}}, 0xFFD0B020);
        ObjectNode* rib1 = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {2.0f, 4.0f, 78.0f}}, 0xFFD0B020);
        // At radius 50 the rib spans 43 to 47 and the plank's inner face is at 47, so the ribs
        // touch the shell without cutting into it.
        rib0->position = {r - 5.0f, 0.0f, 0.0f};
        rib1->position = {5.0f - r, 0.0f, 0.0f};
        rib0->sibling = rib1;
        TubeModels.spin[size] = rib0;
    }
}

// Stand-ins: the band a dark strip of sixteen triangles along its length,
// 128 long at scale 1, with UVs to scroll; its frame two rails either side.
// The band is only drawn: what a rider stands on is a thin slab under it,
// its top level with the band, so a belt laid flush with the floor round it
// is stood on (and carries) rather than stepped through.
void BuildBeltModels() {
    using stand_in::Extent;
    BeltModels.belt = stand_in::Band(Extent{{0.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 64.0f}}, 0xFF383838, kBeltTriangles);
    if (ModelMesh* m = BandMesh(); m != nullptr && m->uvs != nullptr) {
        // Three corners a triangle, two values a corner. The copy must be taken before the first
        // belt draws, since drawing overwrites the mesh.
        const int n = m->polygonCount * 3 * 2;
        baseUvs.assign(m->uvs, m->uvs + n);
    }
    BeltModels.deck =
        stand_in::GroundBoxNode(Extent{{0.0f, -kBeltDeckDepth / 2, 0.0f}, {30.0f, kBeltDeckDepth / 2, 64.0f}}, 0xFF383838);
    // The rails span 30 to 34 on either side, starting where the band's half width of 30 ends.
    ObjectNode* left = stand_in::BoxNode(Extent{{-32.0f, 2.0f, 0.0f}, {2.0f, 3.0f, 64.0f}}, 0xFFB0A020);
    ObjectNode* right = stand_in::BoxNode(Extent{{32.0f, 2.0f, 0.0f}, {2.0f, 3.0f, 64.0f}}, 0xFFB0A020);
    left->sibling = right;
    BeltModels.side = left;
    BuildTubeModels();
    // The stopper: a grey base and its red plate (node 2 of the machine).
    StopperModels.base = stand_in::BoxNode(Extent{{0.0f, 10.0f, -5.0f}, {45.0f, 10.0f, 8.0f}}, 0xFF505860);
    // Its centre is kStopperPlatePoint; change both together or the box will no longer sit on the
    // plate.
    StopperModels.plate = stand_in::BoxNode(Extent{{0.0f, 19.0f, 5.0f}, {45.0f, 19.0f, 3.0f}}, 0xFFB03028);
}
