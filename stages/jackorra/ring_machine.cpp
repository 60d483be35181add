/*
 * Drives the hall's spinning ring payers, together with invisible collision shapes and rimmed
 * platforms. The machine and the drum run on the same code, SetUpMachine, RunMachine and
 * DrawMachine, and differ in the models and picture lists handed in. Their state lives in reused
 * TaskWork fields: a hit pays rings and sets off a jump and a spin boost, which later passes wear
 * down and the drawing reads. BuildRingMachineModels has to come before these tasks start, since
 * it fills the picture lists and platform models that their set-up reads.
 */
#include "stages/jackorra/ring_machine.h"

#include <deque>
#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/object_helpers.h"
#include "objects/common/rings.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "stages/common/collision_rows.h"
#include "stages/common/dynamic_objects.h"
#include "stages/jackorra/hall_kinds.h"
#include "stages/jackorra/jackorra.h"

RingMachineModels JackorraRingMachine{};

namespace {

constexpr uint8_t kKindCollision = 4;
constexpr uint32_t kMachineShapeFlags = 0x400;
constexpr uint8_t kMachineHeld = 60;
constexpr float kBoostAfterHit = 4.0f, kBoostDecay = 0.985f, kWindDown = 0.98f;
constexpr float kJumpFall = 0.12f, kJumpStart = 0.01f, kJumpLift = 0.8f;
constexpr float kScatterBelow = 6.0f, kSparkSize = 8.0f, kSparkToCamera = 22.0f, kVisibleRadius = 25.0f;
constexpr int kMachineFrames = 3;
constexpr float kMinShapeRadius = 25.0f;
constexpr uint32_t kPlatformLandFlags = 0x100;

constexpr CollisionEntry Shape(uint8_t shape, Vec3 c, float a, float b, float cc, uint8_t byteFlags = 0) {
    return WithPerFrameFlags({0, shape, 0x77, 0, kMachineShapeFlags, c, a, b, cc, 0, {0, 0, 0}}, byteFlags);
}
// A ball below and a bar above, used by machine and drum alike. RunMachine turns entry 1 with the
// spin, so the order matters.
constexpr CollisionEntry kMachineShapes[2] = {Shape(kShapeSphere, {0, -6.0f, 0}, 22.0f, 0, 0, 0xE0),
                                              Shape(kShapeBox, {0, 19.0f, 0}, 1.5f, 3.0f, 11.0f, 0xE0)};

// The machine's work: passes since the last hit in mode, its picture frame
// in subMode, hits left in spare byte B, the frame step counter in the
// half word, the top's spin in the object word, its jump height and spin
// boost in work words A and B.
uint8_t& HitsLeft(TaskWork* tw) { return tw->spareByteB; }
uint8_t& Frame(TaskWork* tw) { return tw->subMode; }
uint16_t& StepCounter(TaskWork* tw) { return tw->spareWord; }
int32_t& Spin(TaskWork* tw) { return tw->objectInt; }
float& Height(TaskWork* tw) { return tw->workFloatA; }
float& Boost(TaskWork* tw) { return tw->workFloatB; }
float& JumpSpeed(TaskWork* tw) { return tw->scale.x; }
// Like Pitch, this is not written by the set-up, so it starts with the scale the object came with.
// JumpSpeed shares the same vector and is written at a hit.
float& SpinDegrees(TaskWork* tw) { return tw->scale.y; }
float& Pitch(TaskWork* tw) { return tw->scale.z; }

// Shared by all the machines, as the entries change the one mesh they draw. DrawMachine and the
// set-up pass entries by address, so the vectors must not grow while a machine exists.
std::vector<UvFrameEntry> machineFrames;
std::vector<UvFrameEntry> drumFrames;

void StepMachineFrame(TaskWork* tw) {
    // A negative pitch stops the pictures; CountHits sets -1 once the hits are spent.
    if (Pitch(tw) < 0.0f) return;
    const FrameStep next = StepFrame({Frame(tw), StepCounter(tw)}, static_cast<int16_t>(Pitch(tw)), kMachineFrames);
    Frame(tw) = next.frame;
    StepCounter(tw) = next.counter;
}

// Pays before counting down, so the four hits ask for 4, 3, 2 and 1 rings, 10 in all. Jump runs
// later in the same pass and already takes its first step from the values set here.
void TakeHit(TaskWork* tw) {
    // Left set, the flag would make the next pass pay for the same hit again.
    tw->flags &= ~kWorkDamaged;
    PushPlayerAwayStrong(tw);
    ScatterRings(tw->position.x, tw->position.y - kScatterBelow, tw->position.z, HitsLeft(tw));
    --HitsLeft(tw);
    Boost(tw) = kBoostAfterHit;
    PlaySound(kRingMachineSound, nullptr, 0, 0);
    StartRumbleTimed(0, 0);
    const Vec3 rise{0.0f, 0.1f, 0.0f};
    SpawnSpriteFxTowardCamera(&tw->position, &rise, kSparkSize, kSparkToCamera);
    tw->mode = 0;
    // Has to be above 0, because Jump treats a height of 0 as standing still.
    Height(tw) = kJumpStart;
    JumpSpeed(tw) = 1.0f;
}

// A hit counts while hits are left; the machine takes none for 60 passes
// after one, and none again once its last is spent.
void CountHits(TaskWork* tw) {
    CollisionInfo* c = tw->collision;
    if (HitsLeft(tw) == 0) {
        Pitch(tw) = -1.0f;
        // The spin loses 2% a pass and fades rather than stopping dead; after 100 passes about 13%
        // is left.
        SpinDegrees(tw) *= kWindDown;
        return;
    }
    if (tw->flags & kWorkDamaged) {
        TakeHit(tw);
    } else if (tw->mode++ > kMachineHeld - 1) {
        // The test reads the old value: 60 passes bring the counter from 0 to 60, and the 61st
        // makes the machine attackable. It is then held at 60. RunMachine takes the flag away
        // before this call, so it has to be given anew on each pass.
        tw->mode = kMachineHeld;
        if (c != nullptr) c->flags |= kCollisionAttackable;
    }
}

// From a height of 0.01 and a speed of 1, the speed falls by 0.12 before it is added: 0.89, 1.65,
// 2.29, up to about 3.69 on the eighth pass and back to 0 on the sixteenth. The boost is scaled
// before the early return because it outlasts the jump, halving in about 46 passes.
void Jump(TaskWork* tw) {
    Boost(tw) *= kBoostDecay;
    if (Height(tw) <= 0.0f) return;
    JumpSpeed(tw) -= kJumpFall;
    Height(tw) += JumpSpeed(tw);
    if (Height(tw) < 0.0f) Height(tw) = 0.0f;
}

// ---- shapes and platforms ----

// The object's one shape, by its kind: "O CCYL2", "O CCAP", "O CRECT2".
constexpr uint8_t kShapeKinds[3] = {kShapeOrientedCylinder, kShapeCapsule, kShapeRolledBlock};

struct PlatformRow {
    CollisionEntry boxes[4];
    float radius;
};
constexpr CollisionEntry Box(Vec3 c, float a, float b, float cc) { return {0, kShapeBox, 0x77, 0, 0, c, a, b, cc, 0, {0, 0, 0}}; }
// Two long walls with two end walls between them. On the first platform the long walls cover x
// from 12 to 20 on either side and the end walls reach 12 each way, so they meet without overlap.
// The outer half sizes, 20 by 40 and 15 by 20, must agree with those in BuildRingMachineModels.
constexpr PlatformRow kPlatforms[2] = {
    {{Box({16, 2.5f, 0}, 4, 2.5f, 40), Box({-16, 2.5f, 0}, 4, 2.5f, 40), Box({0, 2.5f, 36}, 12, 2.5f, 4),
      Box({0, 2.5f, -36}, 12, 2.5f, 4)},
     40.0f},
    {{Box({12.5f, 2.5f, 0}, 2.5f, 2.5f, 20), Box({-12.5f, 2.5f, 0}, 2.5f, 2.5f, 20), Box({0, 2.5f, 17}, 10, 2.5f, 3),
      Box({0, 2.5f, -17}, 10, 2.5f, 3)},
     20.0f},
};
void ReleaseRingMachine(Task*) {
    ReleaseUvFrameEntries(machineFrames.data(), static_cast<int32_t>(machineFrames.size()));
}
void ReleaseRingDrum(Task*) { ReleaseUvFrameEntries(drumFrames.data(), static_cast<int32_t>(drumFrames.size())); }

// The hit counter starts at 0, so a fresh machine takes no hit for its first 60 passes either. The
// random spin keeps neighbours from turning in step. Callers install the destructor after this, so
// the picture entries are not released before they are initialised.
void SetUpMachine(Task* task, std::vector<UvFrameEntry>& frames) {
    TaskWork* tw = task->work;
    tw->rotation.x = 0;
    tw->rotation.z = 0;
    InitCollision(task, kMachineShapes, 2, kKindCollision);
    tw->mode = 0;
    Frame(tw) = 0;
    StepCounter(tw) = 0;
    HitsLeft(tw) = kRingMachineHits;
    Spin(tw) = crt_rand() & 0xFFFF;
    Height(tw) = 0.0f;
    Boost(tw) = 0.0f;
    InitUvFrameEntries(frames.data(), static_cast<int32_t>(frames.size()));
}

// One pass after the display: spin, pictures, hits, jump, collision.
void RunMachine(TaskWork* tw) {
    // A full turn is 65536 units. At 2 degrees a pass that adds 364 units, the fraction dropped;
    // just after a hit the boost makes it nearly five times as much.
    Spin(tw) += static_cast<int32_t>((1.0f + Boost(tw)) * SpinDegrees(tw) * 65536.0f / 360.0f);
    StepMachineFrame(tw);
    if (tw->collision != nullptr) tw->collision->flags &= ~kCollisionAttackable;
    CountHits(tw);
    Jump(tw);
    // The bar's box turns with the drawn top. The jump is not carried into the shapes, which stay
    // at their set height.
    if (tw->collision != nullptr) tw->collision->entries[1].rotation[1] = Spin(tw);
    RegisterCollision(tw);
}

// The stand raised by 0.8 of the jump, the top turned by the spin and
// raised by the whole jump, under the current picture.
void DrawMachine(const TaskWork* tw, ObjectNode* base, ObjectNode* top, std::vector<UvFrameEntry>& frames) {
    if (base == nullptr || top == nullptr) return;
    const uint8_t frame = tw->subMode;
    // Picture 0 is the mesh as built, so picture n uses entry n - 1.
    UvFrameEntry* row = frame > 0 && frame <= frames.size() ? &frames[frame - 1] : nullptr;
    // The mesh is shared, so its coordinates are put back after the drawing; otherwise the next
    // machine would start from this one's picture.
    if (row != nullptr) ApplyUvFrameEntries(row, 1);
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + kJumpLift * tw->workFloatA, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawModelCulled(static_cast<Model*>(base->model), 1.0f);
    kvRotateY(nullptr, tw->objectInt);
    // This comes on top of the stand's 0.8 share, so the top rises 1.8 times the jump height: at
    // the peak of 3.69 the stand is up about 2.95 and the top about 6.64.
    kvTranslate(nullptr, 0.0f, tw->workFloatA, 0.0f);
    DrawObjectCulled(top, 1.0f);
    kvPopMatrix1();
    if (row != nullptr) RestoreUvFrameEntries(row, 1);
}

ObjectNode* PlatformModel(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->workPtrA); }
// The platforms keep their radius in the word that holds the spin boost on a machine.
float PlatformRadius(const TaskWork* tw) { return tw->workFloatB; }

} // namespace

void RingMachineMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kHallKindRange)) return;
    InitRingMachine(task);
}

// Does no range test of its own; RingMachineMain makes it first.
void InitRingMachine(Task* task) {
    SetUpMachine(task, machineFrames);
    task->display = RingMachineDisplay;
    task->exec = RingMachineExec;
    task->destructor = ReleaseRingMachine;
}

void RingMachineExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kHallKindRange)) return;
    RingMachineDisplay(task);
    RunMachine(task->work);
}

void RingMachineDisplay(Task* task) {
    TaskWork* tw = task->work;
    // A machine out of view is not drawn, but RingMachineExec goes on spinning it and counting its
    // hits.
    if (KillIfOutOfRangeSq(task, kHallKindRange) || IsPointHiddenFromView(tw->position, kVisibleRadius)) return;
    DrawMachine(tw, JackorraRingMachine.base, JackorraRingMachine.top, machineFrames);
}

void RingDrumMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kHallKindRange)) return;
    SetUpMachine(task, drumFrames);
    task->display = RingDrumDisplay;
    task->exec = RingDrumExec;
    task->destructor = ReleaseRingDrum;
}

void RingDrumExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kHallKindRange)) return;
    RingDrumDisplay(task);
    RunMachine(task->work);
}

void RingDrumDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (KillIfOutOfRangeSq(task, kHallKindRange) || IsPointHiddenFromView(tw->position, kVisibleRadius)) return;
    DrawMachine(tw, JackorraRingMachine.drumBase, JackorraRingMachine.drum, drumFrames);
}

// The object's scale gives the three sizes and S picks the kind. No display is installed, so the
// shape is felt but not seen.
template <int S>
void CollisionShapeMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const CollisionEntry shape{0, kShapeKinds[S], 0x77, 0, 0, {0, 0, 0}, tw->scale.x, tw->scale.y, tw->scale.z, 0,
                               {0, 0, 0}};
    InitCollision(task, &shape, 1, kKindCollision);
    if (tw->collision != nullptr) {
        UpdateCollisionRadius(tw);
        // Sizes near zero would leave almost no bounds, so a radius under 0.1 becomes 25.
        if (tw->collision->radius < 0.1f) SetCollisionRadius(tw->collision, kMinShapeRadius);
    }
    task->exec = CollisionShapeExec;
}
// Instantiated here because the template's body is in this .cpp. A new kind needs a line here and
// an entry in kShapeKinds.
template void CollisionShapeMain<0>(Task*);
template void CollisionShapeMain<1>(Task*);
template void CollisionShapeMain<2>(Task*);

void CollisionShapeExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kHallKindRange)) return;
    RegisterCollision(task->work);
}

template <int P>
void RimmedPlatformMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kHallKindRange)) return;
    TaskWork* tw = task->work;
    ObjectNode* model = JackorraRingMachine.platforms[P];
    tw->workPtrA = model;
    tw->workFloatB = kPlatforms[P].radius;
    task->display = RimmedPlatformDisplay;
    task->exec = RimmedPlatformExec;
    task->destructor = ReleaseDynamicObjectClear;
    // The body, the rims' first child, is registered as the dynamic surface, while the four boxes
    // below stand for the rims. Without a model the node passed is null and nothing is drawn, but
    // the boxes are still set up.
    RegisterObjectDynamicCollision(task, model != nullptr ? model->child : nullptr, kPlatforms[P].radius,
                                   kPlatformLandFlags);
    InitCollision(task, kPlatforms[P].boxes, 4, kKindCollision);
}
template void RimmedPlatformMain<0>(Task*);
template void RimmedPlatformMain<1>(Task*);

void RimmedPlatformExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kHallKindRange)) return;
    RimmedPlatformDisplay(task);
    RegisterCollision(task->work);
    UpdateDynamicCollisionNode(task, PlatformRadius(task->work));
}

void RimmedPlatformDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (KillIfOutOfRangeSq(task, kHallKindRange) || LogicPassesLeft != 0) return;
    ObjectNode* model = PlatformModel(tw);
    if (model == nullptr) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(model, 1.0f);
    kvPopMatrix1();
}

// The machine shows pictures 40-41 of the hall's pack, the platforms 42-43.
void BuildRingMachineModels() {
    RingMachineModels& m = JackorraRingMachine;
    m.base = stand_in::TexturedBoxNode(stand_in::Sphere({0, -6.0f, 0}, 16.0f), 40);
    m.top = stand_in::TexturedBoxNode(stand_in::Extent{{0, 19.0f, 0}, {1.5f, 3.0f, 11.0f}}, 41);
    ModelMesh* mesh = &static_cast<Model*>(m.base->model)->meshes[0];
    const int16_t pairs = static_cast<int16_t>(mesh->polygonCount * 4);
    // The three entries serve pictures 1 to 3, each 64 further along in u. They shift the stand's
    // mesh; the drum's entries at the end shift its turning part instead.
    for (uint16_t u : {64, 128, 192}) machineFrames.push_back({mesh, pairs, u, 0, 0, nullptr, nullptr});
    const float half[2][2] = {{20.0f, 40.0f}, {15.0f, 20.0f}};
    for (int p = 0; p < 2; ++p) {
        // The body's top lies at y 0 and the rims rise from there to 5, as the collision boxes do.
        // Linking the body under the rims lets one draw call show both.
        ObjectNode* body = stand_in::TexturedBoxNode(stand_in::Extent{{0, -1.0f, 0}, {half[p][0], 1.0f, half[p][1]}}, 43);
        ObjectNode* rims = stand_in::TexturedBoxNode(stand_in::Extent{{0, 2.5f, 0}, {half[p][0], 2.5f, 1.0f}}, 42);
        rims->child = body;
        m.platforms[p] = rims;
    }
    // The drum: pictures 52-53, its drum's picture stepping by 64 in u.
    m.drumBase = stand_in::TexturedBoxNode(stand_in::Sphere({0, -6.0f, 0}, 20.0f), 52);
    m.drum = stand_in::TexturedBoxNode(stand_in::Extent{{0, 19.0f, 0}, {2.0f, 4.0f, 11.0f}}, 53);
    ModelMesh* face = &static_cast<Model*>(m.drum->model)->meshes[0];
    const int16_t facePairs = static_cast<int16_t>(face->polygonCount * 4);
    for (uint16_t u : {64, 128, 192}) drumFrames.push_back({face, facePairs, u, 0, 0, nullptr, nullptr});
}
