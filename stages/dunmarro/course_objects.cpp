/*
 * Runs the course's gate, ramp, frog, rocks, pillars and cacti as tasks. Most main routines pair a
 * descriptor, which names the work size and the init, exec, display and destroy routines, with a
 * kind record that selects model and shape. Init copies what it needs from the kind into the
 * task's work, and exec then draws, reacts to the player and advances a small mode counter.
 * Pillars and small cacti also own child tasks, sand clouds and pieces, which run just when the
 * parent's exec runs them. Models are read from DunmarroModels, so that set must be filled before
 * the objects are made.
 */
#include "stages/dunmarro/course_objects.h"

#include <algorithm>
#include <cmath>

#include "core/draw/late_draw.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common_routines.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_descriptors.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/dunmarro/dunmarro.h"
#include "stages/dunmarro/frog_touch.h"
#include "stages/tidemarl/clear_target.h"

DunmarroModelSet DunmarroModels{};

namespace {

constexpr uint8_t kCollisionKind = 4;
constexpr uint16_t kHitBit = kCollisionHit;
constexpr float kGateRange = 40.0f, kBigCactusRange = 160.0f;
constexpr uint32_t kSolidFlags = 1, kPillarFlags = 0x08000001;
constexpr int32_t kGateSound = 21, kPillarMoveSound = 732, kPillarStopSound = 733, kCactusBurstSound = 734;
constexpr float kRumbleRadius = 500.0f;
// Pillars that travel at least this far, up or down, get sound, rumble and a sand cloud; shorter
// moves are silent.
constexpr float kLoudTravel = 10.0f;
const SoundLevelRecord kPillarSoundLevel = {63, -128, 100.0f, 2400.0f};

constexpr CollisionEntry Box(float x, float y, float z) {
    return {0, kShapeBox, 0x70, 0, 0, {0, 0, 0}, x, y, z, 0, {0, 0, 0}};
}
// The height also raises the centre, so Cylinder(10, 16) has its centre 16 above the object's
// origin.
constexpr CollisionEntry Cylinder(float radius, float height) {
    return {0, kShapeOrientedCylinder, 0x77, 0, 0, {0, height, 0}, radius, height, 0, 0, {0, 0, 0}};
}
const CollisionEntry kGateShape[1] = {Box(30.0f, 44.0f, 0.1f)};
const CollisionEntry kSmallCactusAShape[1] = {Cylinder(10.0f, 16.0f)};
const CollisionEntry kSmallCactusBShape[1] = {Cylinder(9.0f, 11.0f)};
const CollisionEntry kBigCactusABShape[1] = {Cylinder(8.0f, 71.0f)};
const CollisionEntry kBigCactusCShape[1] = {Cylinder(9.0f, 71.0f)};

// Kinds hold the address of a model slot, not the model, because the slots are still empty when
// these tables are initialised; init reads through the address.
const CollidingKind kGateKind = {&DunmarroModels.gate, kGateShape, 1, kGateRange};
const CollidingKind kSmallCactusKinds[2] = {
    {&DunmarroModels.smallCacti[0], kSmallCactusAShape, 1, kGateRange},
    {&DunmarroModels.smallCacti[1], kSmallCactusBShape, 1, kGateRange},
};
const CollidingKind kBigCactusKinds[3] = {
    {&DunmarroModels.bigCacti[0], kBigCactusABShape, 1, kBigCactusRange},
    {&DunmarroModels.bigCacti[1], kBigCactusABShape, 1, kBigCactusRange},
    {&DunmarroModels.bigCacti[2], kBigCactusCShape, 1, kBigCactusRange},
};
const SolidKind kStatueKind = {&DunmarroModels.snakeStatue};
const SolidKind kRockKind = {&DunmarroModels.rock};
const SolidKind kRockyHeadKind = {&DunmarroModels.rockyHead};

const Vec3 kPillarCloudPoints[6] = {{0, 8, 100},          {0, 8, -100},         {50, 8, 33.333332f},
                                    {50, 8, -33.333332f}, {-50, 8, 33.333332f}, {-50, 8, -33.333332f}};
const PillarKind kPillarKinds[3] = {
    {&DunmarroModels.pillars[0], &PillarSandCloud},
    {&DunmarroModels.pillars[1], &PillarSandCloud},
    {&DunmarroModels.pillars[2], &PillarSandCloud},
};

const ObjectDescriptor kGateDescriptor = {sizeof(SandGateWork), 6, SandGateInit, SandGateExec, DrawSandGate, nullptr};
const ObjectDescriptor kRockDescriptor = {sizeof(SandRockWork), 6, SandRockInit, SandRockExec, DrawSandRock,
                                          SandRockDestroy};
const ObjectDescriptor kPillarDescriptor = {sizeof(PillarWork), 6, PillarInit, PillarExec, DrawPillar, ReleasePillar};
const ObjectDescriptor kSmallCactusDescriptor = {sizeof(SmallCactusWork), 2, CactusInit, SmallCactusExec, DrawCactus,
                                                 nullptr};
const ObjectDescriptor kCactusPieceDescriptor = {sizeof(CactusPieceWork), 2, CactusPieceInit, CactusPieceExec,
                                                 DrawCactusPiece, nullptr};
const ObjectDescriptor kBigCactusDescriptor = {sizeof(BigCactusWork), 2, BigCactusInit, BigCactusExec, DrawCactus,
                                               nullptr};
const ObjectDescriptor kSandCloudDescriptor = {sizeof(SandCloudWork), 2, SandCloudInit, SandCloudExec, DrawSandCloud,
                                               nullptr};

// The cast is unchecked: W must be the work type whose size stands in the task's descriptor.
template <typename W> W* WorkOf(Task* task) { return static_cast<W*>(GetDescriptorWork(task)); }
void* Kind(const void* record) { return const_cast<void*>(record); }

bool CollisionHit(TaskWork* tw) { return tw->collision != nullptr && (tw->collision->flags & kHitBit) != 0; }

// Leaves a matrix on the stack that the caller has to pop. The turns go z, x, y, unlike the z, y,
// x of the pillar and its cloud.
void PushPose(const TaskWork* tw) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

// Tells the carry records how far the ground rose this pass. The value stays until it is
// overwritten, so a pillar that has stopped must publish 0.
void PublishRise(Task* task, float dy) {
    if (task->extWork == nullptr) return;
    for (PlayerCarryRecord& r : task->extWork->Carries()) r.displacement.y = dy;
}

// Sets up the kind's collision and gives its model.
ObjectNode* InitKindCollision(Task* task, const CollidingKind* k) {
    const CollisionRecord record = {k->entries, k->count};
    InitCollisionFromRecord(task, &record, &kCollisionKind);
    return *k->model;
}

// A dynamic land node of the template at the object's pose and size, with
// the near radius that goes with it; null (and the task freed) when the
// pool is spent.
ObjectNode* NewSolidNode(Task* task, ObjectNode* templ, uint32_t flags, float* nearRadius) {
    ObjectNode* node = AllocObjectNodeFromTemplate(templ);
    if (node == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    // One size is used for the node's transform and its registration, so the solid shape matches
    // the drawn one. The near radius leaves the size out, and the callers multiply it in: a model
    // radius of 30 at size 2 gives 60 here and 120 at the test.
    const float s = SandObjectSize(task->work->scale.z);
    CopyTransformWithScale(node, task->work, s);
    RegisterCollisionByRange(task, node, flags, s);
    if (task->extWork != nullptr) ClearTransformRecord(&task->extWork->Carry(0));
    const auto* m = static_cast<const Model*>(templ->model);
    *nearRadius = 2.0f * (m != nullptr ? m->radius : 0.0f);
    return node;
}

void RunChildrenIfAny(Task* task) {
    if (task->firstChild != nullptr) RunChildTasks(task);
}

// The stage's sand-puff sprite: "sunabokem01" .. "sunabokem16".
constexpr SpriteFrame Puff(int16_t n) { return {32, 32, 16, 16, 0, 0, 255, 255, n, 0}; }
constexpr SpriteFrame kPuffFrames[16] = {Puff(0), Puff(1), Puff(2),  Puff(3),  Puff(4),  Puff(5),  Puff(6),  Puff(7),
                                         Puff(8), Puff(9), Puff(10), Puff(11), Puff(12), Puff(13), Puff(14), Puff(15)};
// One sprite shared by all clouds; DrawSandCloud sets its texture list and scale before each use.
Sprite SandCloudSprite = {{0, 0, 0}, 1.0f, 1.0f, 0, nullptr, kPuffFrames};
constexpr uint32_t kPuffAttributes = 0x32;

} // namespace

const SandCloudRecord PillarSandCloud = {kPillarCloudPoints, 6, 4.0f};

// A negative scale z holds the size in tenths: -20 gives 2.0 and -5 gives 0.5. Zero and positive
// values mean normal size, so a plain placement needs no setting.
float SandObjectSize(float scaleZ) { return scaleZ >= 0.0f ? 1.0f : -0.1f * scaleZ; }

// ---- main routines ----

void BigCactusAMain(Task* task) { InitTaskFromDescriptor(task, &kBigCactusDescriptor, Kind(&kBigCactusKinds[0])); }
void BigCactusBMain(Task* task) { InitTaskFromDescriptor(task, &kBigCactusDescriptor, Kind(&kBigCactusKinds[1])); }
void BigCactusCMain(Task* task) { InitTaskFromDescriptor(task, &kBigCactusDescriptor, Kind(&kBigCactusKinds[2])); }
void SmallCactusAMain(Task* task) {
    InitTaskFromDescriptor(task, &kSmallCactusDescriptor, Kind(&kSmallCactusKinds[0]));
}
void SmallCactusBMain(Task* task) {
    InitTaskFromDescriptor(task, &kSmallCactusDescriptor, Kind(&kSmallCactusKinds[1]));
}
// Rock, rocky head and statue behave alike and differ just in the model their kind names.
void SandRockMain(Task* task) { InitTaskFromDescriptor(task, &kRockDescriptor, Kind(&kRockKind)); }
void RockyHeadMain(Task* task) { InitTaskFromDescriptor(task, &kRockDescriptor, Kind(&kRockyHeadKind)); }
void SnakeStatueMain(Task* task) { InitTaskFromDescriptor(task, &kRockDescriptor, Kind(&kStatueKind)); }
void PillarSMain(Task* task) { InitTaskFromDescriptor(task, &kPillarDescriptor, Kind(&kPillarKinds[0])); }
void PillarMMain(Task* task) { InitTaskFromDescriptor(task, &kPillarDescriptor, Kind(&kPillarKinds[1])); }
void PillarLMain(Task* task) { InitTaskFromDescriptor(task, &kPillarDescriptor, Kind(&kPillarKinds[2])); }
void SandGateMain(Task* task) { InitTaskFromDescriptor(task, &kGateDescriptor, Kind(&kGateKind)); }

// ---- frog ----

void SandFrogExec(Task* task) {
    // When this reports true the task has been ended, so the exec must return without using its
    // work again.
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        tw->mode = 2;
        task->display = DrawSandFrog;
        break;
    case 2:
        CheckClearTouchFrog(task);
        UpdateFrogBob(task);
        if (!GetEventFlag(kSandFrogHiddenFlag)) DrawSandFrog(task);
        break;
    default: break;
    }
}

void DrawSandFrog(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    if (DunmarroSky.frog != nullptr) SetTexlist(DunmarroSky.frog);
    kvPushMatrix(nullptr);
    // The work's scale y is added to the height, so it acts as a vertical offset here and not as a
    // size.
    kvTranslate(nullptr, tw->position.x, tw->position.y + tw->scale.y + 10.0f, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (DunmarroModels.frog != nullptr) DrawObjectCulled(DunmarroModels.frog, 1.0f);
    // The shell is the common one the beach's frog wears too.
    if (ClearTargetData.shell != nullptr) {
        if (ClearTargetData.shellTexlist != nullptr) SetTexlist(ClearTargetData.shellTexlist);
        // The spin, in whole degrees from spareWord, is applied after the frog is drawn, so it
        // turns the shell alone. The shell still inherits the frog's position and rotation from
        // the same matrix.
        const int32_t spin = DegreesToAngle(static_cast<float>(tw->spareWord));
        if (spin) kvRotateY(nullptr, spin);
        DrawObjectCulled(ClearTargetData.shell, 1.0f);
    }
    kvPopMatrix1();
}

// ---- score gate ----

void SandGateInit(Task* task, void* kind) {
    auto* w = WorkOf<SandGateWork>(task);
    if (w == nullptr) return;
    w->model = InitKindCollision(task, static_cast<const CollidingKind*>(kind));
    w->passed = 0;
}

// Scores once. Until it is hit, the gate registers its collision again on each pass; after the hit
// it keeps being drawn but is no longer registered, so the points and the sound cannot repeat.
void SandGateExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    auto* w = WorkOf<SandGateWork>(task);
    if (w == nullptr) return;
    DrawSandGate(task);
    if (w->passed != 0) return;
    if (CollisionHit(task->work)) {
        AddTrickChainPoints();
        PlaySound(kGateSound, nullptr, 0, 0);
        w->passed = 1;
    } else {
        RegisterCollision(task->work);
    }
}

void DrawSandGate(Task* task) {
    const auto* w = WorkOf<SandGateWork>(task);
    if (w == nullptr || w->model == nullptr || w->model->model == nullptr) return;
    PushPose(task->work);
    SetStageObjectTexlist();
    DrawModelCulled(static_cast<Model*>(w->model->model), 1.0f);
    kvPopMatrix1();
}

// ---- sand ramp ----

void SandJumpExec(Task* task) {
    // Board riders read byte 2 of what they stand on: 9 starts their ramp jump.
    task->work->spareByteA = 9;
    // The common dynamic-collision exec takes its template from word A.
    task->work->workPtrA = DunmarroModels.ramp;
    ExecCommonObjectDynCol(task);
}

// ---- solid rocks and statues ----

void SandRockInit(Task* task, void* kind) {
    auto* w = WorkOf<SandRockWork>(task);
    if (w == nullptr) return;
    // The kind gives the address of the slot, so two steps lead to the model's object node.
    w->templ = *static_cast<const SolidKind*>(kind)->templ;
    w->mode = 0;
    w->node = NewSolidNode(task, w->templ, kSolidFlags, &w->nearRadius);
}

void SandRockExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    auto* w = WorkOf<SandRockWork>(task);
    if (w == nullptr || w->node == nullptr) return;
    DrawSandRock(task);
    // The stored radius belongs to size 1, so it is scaled here by the object's size.
    UpdatePlayerNearFlag(task->work, SandObjectSize(task->work->scale.z) * w->nearRadius);
}

void DrawSandRock(Task* task) {
    const auto* w = WorkOf<SandRockWork>(task);
    if (w == nullptr || LogicPassesLeft != 0) return;
    DrawModelAtTransformScaled(w->templ, task->work, SandObjectSize(task->work->scale.z), nullptr);
}

void SandRockDestroy(Task* task) {
    auto* w = WorkOf<SandRockWork>(task);
    if (w == nullptr) return;
    // Gives the land node back when the task ends; the cleared pointer makes a later exec stop at
    // its node test.
    ReleaseObjCollision(task, w->node);
    w->node = nullptr;
}

// ---- pillars ----

void SetPillarPosition(Task* task, const Vec3* pivot, float distance) {
    TaskWork* tw = task->work;
    kvPushMatrix(nullptr);
    kvLoadIdentity(nullptr);
    kvTranslate(nullptr, pivot->x, pivot->y, pivot->z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    const Vec3 along{0.0f, distance, 0.0f};
    kvTransformPoint(nullptr, &along, &tw->position);
    kvPopMatrix1();
}

// The placement's scale carries three settings: x is the starting distance from the pivot, y the
// signed travel and z the size.
void PillarInit(Task* task, void* kind) {
    const auto* k = static_cast<const PillarKind*>(kind);
    auto* w = WorkOf<PillarWork>(task);
    if (w == nullptr) return;
    w->templ = *k->templ;
    if (w->templ == nullptr) {
        FreeTask(task);
        return;
    }
    // The placed position is saved as the pivot before the next line overwrites it. Later moves
    // are computed from this pivot, so rounding does not build up in the position.
    w->pivot = task->work->position;
    SetPillarPosition(task, &w->pivot, task->work->scale.x);
    w->mode = kPillarWaiting;
    w->offset = 0.0f;
    w->cloud = k->cloud;
    w->node = NewSolidNode(task, w->templ, kPillarFlags, &w->nearRadius);
}

// Waits for a player, slides along its axis to the full travel, then rests for good. Drawing, land
// node and near flag use the position reached on the previous pass, because the move comes after
// them.
void PillarExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    auto* w = WorkOf<PillarWork>(task);
    if (w == nullptr || w->node == nullptr) return;
    TaskWork* tw = task->work;
    const float d = tw->scale.y;
    const float s = SandObjectSize(tw->scale.z);
    const bool loud = std::fabs(d) >= kLoudTravel;
    DrawPillar(task);
    CopyTransformWithScale(w->node, tw, s);
    UpdatePlayerNearFlag(tw, s * w->nearRadius);
    switch (w->mode) {
    case kPillarWaiting:
        if (!FindPlayerInSphere(&tw->position, kPillarWakeRadius)) break;
        w->travel = d;
        w->step = d >= 0.0f ? kPillarStep : -kPillarStep;
        // Cleared before the cloud is made, since the cloud watches this field through a pointer.
        w->done = 0;
        w->mode = kPillarMoving;
        if (loud) {
            // The arguments live on the stack for this call, so SandCloudInit has to copy the
            // position and the rotation. The rotation is handed over as the address of x and read
            // as three consecutive angles.
            const SandCloudArgs args = {&w->pivot, &tw->rotation.x, w->cloud, &w->done};
            CreateSandCloud(task, &args);
            ObjPlaySound3D(kPillarMoveSound, task, &tw->position, &kPillarSoundLevel);
        }
        break;
    case kPillarMoving: {
        float next = w->offset + w->step;
        // True while the next step stays short of the travel, in either direction. With a travel
        // of 2 and a step of 0.75 the offsets are 0.75 and 1.5, then 2.25 is cut to exactly 2. A
        // travel of 0 finishes on the first moving pass.
        const bool short_ = (w->step >= 0.0f && next < w->travel) || (w->step < 0.0f && next > w->travel);
        if (short_) {
            if (loud) {
                ObjPlaySound3D(kPillarMoveSound, task, &tw->position, &kPillarSoundLevel);
                RumbleNearCamera(&tw->position, kRumbleRadius);
            }
        } else {
            next = w->travel;
            // Signals the sand cloud to start fading out.
            w->done = 1;
            w->mode = kPillarDone;
            if (loud) {
                // The moving sound is stopped before the closing sound is played, so the two do
                // not overlap.
                ObjStopSounds(task);
                ObjPlaySound(kPillarStopSound, &tw->position, &kPillarSoundLevel);
                RumbleNearCamera(&tw->position, kRumbleRadius);
            }
        }
        // Must come before the offset is updated, because the difference is the distance really
        // moved: after the cut in the example above the last pass publishes 0.5, not 0.75.
        PublishRise(task, next - w->offset);
        w->offset = next;
        SetPillarPosition(task, &w->pivot, tw->scale.x + next);
        RunChildTasks(task);
        break;
    }
    default:
        PublishRise(task, 0.0f);
        // The cloud outlasts the movement while it fades, so children are still run after the
        // pillar has stopped.
        RunChildrenIfAny(task);
        break;
    }
}

void DrawPillar(Task* task) {
    const auto* w = WorkOf<PillarWork>(task);
    if (w == nullptr || LogicPassesLeft != 0) return;
    DrawModelAtTransformScaled(w->templ, task->work, SandObjectSize(task->work->scale.z), nullptr);
}

void ReleasePillar(Task* task) {
    auto* w = WorkOf<PillarWork>(task);
    if (w == nullptr) return;
    ReleaseObjCollision(task, w->node);
    w->node = nullptr;
}

// ---- small cacti ----

void CactusInit(Task* task, void* kind) {
    const auto* k = static_cast<const CollidingKind*>(kind);
    auto* w = WorkOf<SmallCactusWork>(task);
    if (w == nullptr) return;
    w->mode = 0;
    w->model = InitKindCollision(task, k);
    w->kind = k;
}

// Stands and registers its collision until it is hit, then bursts into pieces and stays as their
// invisible parent. It ends itself on the first pass that finds no child left; ending sooner would
// cut the pieces off, since they run from here.
void SmallCactusExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    auto* w = WorkOf<SmallCactusWork>(task);
    if (w == nullptr) return;
    TaskWork* tw = task->work;
    if (w->mode == 0) {
        DrawCactus(task);
        if (!CollisionHit(tw)) {
            RegisterCollision(tw);
            return;
        }
        // The hit has been used up, and from this pass on the collision is not registered again,
        // so one cactus bursts once.
        tw->collision->flags &= static_cast<uint16_t>(~kHitBit);
        const Vec3 at{tw->position.x, tw->position.y + 10.0f, tw->position.z};
        SpawnSpriteFxStatic(&at, 1.0f);
        for (int i = 0; i < kCactusPieces; ++i) CreateChildTaskFromDescriptor(task, &kCactusPieceDescriptor, nullptr);
        ObjPlaySound(kCactusBurstSound, &tw->position, nullptr);
        w->mode = 1;
        return;
    }
    if (task->firstChild != nullptr) {
        RunChildTasks(task);
        return;
    }
    KillObjectAndForget(task);
}

void DrawCactus(Task* task) {
    if (LogicPassesLeft != 0 || GetDescriptorWork(task) == nullptr) return;
    // Both cactus sizes share this routine but have different work types, and the task's exec
    // pointer tells them apart. A large cactus given another exec would be read with the wrong
    // layout.
    ObjectNode* model = task->exec == BigCactusExec ? WorkOf<BigCactusWork>(task)->model
                                                    : WorkOf<SmallCactusWork>(task)->model;
    if (model != nullptr) DrawModelAtTransform(model, task->work, nullptr);
}

// Starts a piece at the front of player 0's first collision shape and throws it along with him.
// Without a player or a collision entry the position keeps the value the task was created with.
void CactusPieceInit(Task* task, void*) {
    auto* w = WorkOf<CactusPieceWork>(task);
    if (w == nullptr) return;
    w->mode = 0;
    w->timer = 120;
    w->alpha = 1.0f;
    TaskWork* tw = task->work;
    const TaskWork* p = PlayerTaskWorks[0];
    const MotionWork* m = PlayerMotionWorks[0];
    const Vec3 pv = m != nullptr ? PlayerMotion(m)->velocity : Vec3{0, 0, 0};
    if (p != nullptr && p->collision != nullptr && p->collision->entryCount > 0) {
        const CollisionEntry& e = p->collision->entries[0];
        const float len = std::sqrt(pv.x * pv.x + pv.y * pv.y + pv.z * pv.z);
        // The zero test covers a player who is standing still: the direction becomes zero and the
        // piece starts at the centre of the shape.
        const Vec3 u = len > 0.0f ? Vec3{pv.x / len, pv.y / len, pv.z / len} : Vec3{0, 0, 0};
        tw->position = {e.centre.x + u.x * e.a, e.centre.y + u.y * e.a, e.centre.z + u.z * e.a};
    }
    tw->rotation = {0, 0, 0};
    Vec3 r{Random01(), Random01(), Random01()};
    const float rl = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    if (rl > 0.0f) r = {r.x / rl, r.y / rl, r.z / rl};
    // Random01 gives no negative parts, so the sign of k decides whether the scatter points to the
    // positive or the negative side on all three axes. Its size is at most 0.5.
    const float k = Random01() - 0.5f;
    // A player moving at (2, 0, 0) throws pieces at (3, 0.92, 0) plus the scatter, so they fly
    // ahead of him and a little upward.
    w->velocity = {r.x * k + pv.x * 1.5f, r.y * k + pv.y * 1.5f + 0.92f, r.z * k + pv.z * 1.5f};
}

void CactusPieceExec(Task* task) {
    auto* w = WorkOf<CactusPieceWork>(task);
    if (w == nullptr) return;
    TaskWork* tw = task->work;
    DrawCactusPiece(task);
    tw->position.x += w->velocity.x;
    tw->position.y += w->velocity.y;
    tw->position.z += w->velocity.z;
    // Gravity is taken off after the move, so the first pass uses the full starting speed.
    w->velocity.y -= kBounceGravity;
    switch (w->mode) {
    // The piece stays opaque while the timer runs down from 120, then loses 0.01 of its alpha per
    // pass. It is freed on the pass after the alpha reaches 0, roughly 220 passes after its start.
    case 0:
        if (w->timer < 1) w->mode = 1;
        else --w->timer;
        break;
    case 1:
        w->alpha -= 0.01f;
        if (w->alpha <= 0.0f) {
            w->alpha = 0.0f;
            w->mode = 2;
        }
        break;
    default: FreeTask(task); break;
    }
}

void DrawCactusPiece(Task* task) {
    const auto* w = WorkOf<CactusPieceWork>(task);
    if (w == nullptr || LogicPassesLeft != 0 || DunmarroModels.cactusPiece == nullptr) return;
    // The alpha and the fog are global drawing state, so they are put back after the piece for
    // whatever is drawn next.
    SaveDrawState();
    SetGlowDrawState(w->alpha);
    FogOff();
    DrawModelAtTransform(DunmarroModels.cactusPiece, task->work, nullptr);
    FogOn();
    RestoreDrawState();
}

// ---- large cacti ----

void BigCactusInit(Task* task, void* kind) {
    const auto* k = static_cast<const CollidingKind*>(kind);
    auto* w = WorkOf<BigCactusWork>(task);
    if (w == nullptr) return;
    w->mode = 0;
    w->model = InitKindCollision(task, k);
    w->kind = k;
    // Sway is computed from this resting pitch on each pass, so the cactus returns to it exactly
    // and does not drift.
    w->basePitch = task->work->rotation.x;
    w->swayPhase = 0;
    w->swayAmplitude = 0;
}

int32_t GetCactusSwayAmplitude(int32_t current) {
    const PlayerWork* pw = PlayerWorks[0];
    float v = pw != nullptr ? std::fabs(pw->localSpeed.x) * 0.54347825f : 0.0f;
    v = std::min(v, 1.0f);
    // Truncation leaves 0 or 1, so the sway is all or nothing: below a forward speed of about 1.84
    // the hit adds none, and from there on it gives the full kCactusSway.
    const int32_t sway = static_cast<int32_t>(std::trunc(v)) * kCactusSway;
    // The larger value wins, so a slow touch does not calm a cactus that is already swaying.
    return std::max(sway, current);
}

void BigCactusExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    auto* w = WorkOf<BigCactusWork>(task);
    if (w == nullptr) return;
    TaskWork* tw = task->work;
    DrawCactus(task);
    if (!CollisionHit(tw)) {
        RegisterCollision(tw);
    } else {
        // Clearing the bit lets the cactus be hit again. It is not registered on this pass but
        // returns to registering on the next.
        tw->collision->flags &= static_cast<uint16_t>(~kHitBit);
        w->swayAmplitude = GetCactusSwayAmplitude(w->swayAmplitude);
    }
    // The amplitude is the largest lean, reached when the phase is a quarter turn. With phase
    // 16384 and amplitude 2048 the product is the sine of 2048, so the lean is 2048 units, or
    // 11.25 degrees; amplitude 0 leaves the resting pitch. The next line turns radians back into
    // units of 65536 per turn.
    const float lean = std::asin(kvSin(w->swayPhase) * kvSin(w->swayAmplitude));
    tw->rotation.x = w->basePitch + static_cast<int32_t>(lean * 65536.0f / 6.2831855f);
    w->swayPhase += kCactusSwayStep;
    // Held at 0, since a negative amplitude would set the cactus swaying again.
    w->swayAmplitude = std::max(w->swayAmplitude - kCactusSwayDecay, 0);
}

// ---- sand cloud ring ----

Task* CreateSandCloud(Task* owner, const SandCloudArgs* args) {
    return CreateChildTaskFromDescriptor(owner, &kSandCloudDescriptor, const_cast<SandCloudArgs*>(args));
}

void SandCloudInit(Task* task, void* argument) {
    const auto* a = static_cast<const SandCloudArgs*>(argument);
    auto* w = WorkOf<SandCloudWork>(task);
    if (w == nullptr || a == nullptr) return;
    TaskWork* tw = task->work;
    // Position and rotation are copied, so the ring stays at the pivot while the pillar slides
    // away from it.
    tw->position = *a->position;
    tw->rotation = {a->rotation[0], a->rotation[1], a->rotation[2]};
    w->mode = 0;
    w->frame = 0;
    w->frameCount = 16;
    w->frameDelay = 1;
    w->alpha = 0.0f;
    w->cloud = a->cloud;
    // Points into the owner's work, which must live as long as the cloud reads it; as a child task
    // the cloud is run by that owner.
    w->doneFlag = a->doneFlag;
}

// Fades in over about 50 passes, holds, fades out over about 100 and then frees itself. The puff
// frames keep cycling through all of these stages.
void SandCloudExec(Task* task) {
    auto* w = WorkOf<SandCloudWork>(task);
    if (w == nullptr) return;
    DrawSandCloud(task);
    switch (w->mode) {
    case 0:
        w->alpha += 0.02f;
        if (w->alpha >= 1.0f) {
            w->alpha = 1.0f;
            w->mode = 1;
        }
        break;
    case 2:
        w->alpha -= 0.01f;
        if (w->alpha <= 0.0f) {
            w->alpha = 0.0f;
            w->mode = 3;
        }
        break;
    // Returns at once, because the work below belongs to the task just freed.
    case 3: FreeTask(task); return;
    default: break;
    }
    // Also ends a fade-in that is still under way: a cloud at alpha 0.4 fades from there and is
    // gone after about 40 more passes.
    if (w->mode < 2 && w->doneFlag != nullptr && *w->doneFlag == 1) w->mode = 2;
    // The delay is used up on one pass and the frame moves on the next, so a frame lasts two
    // passes and the 16 frames repeat every 32.
    if (w->frameDelay > 0) {
        --w->frameDelay;
    } else {
        w->frameDelay = 1;
        if (++w->frame >= w->frameCount) w->frame = 0;
    }
}

void DrawSandCloud(Task* task) {
    const auto* w = WorkOf<SandCloudWork>(task);
    if (w == nullptr || w->cloud == nullptr || LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    SandCloudSprite.texlist = DunmarroSky.effects;
    SandCloudSprite.scaleX = SandCloudSprite.scaleY = w->cloud->puffSize;
    SaveDrawState();
    SetGlowDrawState(w->alpha);
    FogOff();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The same z, y, x order as in SetPillarPosition, so the ring lies square to the axis the
    // pillar slides along.
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    for (uint32_t i = 0; i < w->cloud->count; ++i) {
        // The ring's points are given in the cloud's own space, and the matrix pushed above places
        // them. The frame is passed per call, which lets clouds at different stages share the one
        // sprite.
        LateDrawWorldSpriteAuto(&SandCloudSprite, SpriteInModel{w->cloud->points[i]}, w->frame, kPuffAttributes);
    }
    kvPopMatrix1();
    FogOn();
    RestoreDrawState();
}
