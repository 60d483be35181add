/*
 * Runs three separate plant objects: a door that slides open and shut, a sparking electric field
 * and a container that bursts. Each has a Main that sets up its collision, callbacks and starting
 * state, then puts an Exec in task->exec and calls it at once, so that the first pass is a full
 * one. The door and the container are state machines on tw->mode, while the field simply cycles
 * its spark. Their state lives in general-purpose words of TaskWork behind small accessors, so two
 * values of one task must not land in the same word.
 */
#include "stages/steamvault/door_field.h"

#include <cmath>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/sprites.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/common/switches.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/steamvault/props.h"

SteamvaultDoorFieldModels SteamvaultDoorField{};

namespace {

constexpr uint8_t kCollisionKind = 4;

void Trace(const std::string& what) { host::trace::event("stage", "steamvault " + what); }
// Each box's centre lies as far from the middle as its z extent, so the shut leaves meet at z 0.
// MoveLeaves relies on the order here: entry 0 is the +z leaf and entry 1 the -z one.
const CollisionEntry kLeaves[2] = {
    {0, kShapeBox, 0x77, 0, 0, {0.0f, 54.0f, kDoorLeafHalf}, 4.0f, 54.0f, kDoorLeafHalf, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {0.0f, 54.0f, -kDoorLeafHalf}, 4.0f, 54.0f, kDoorLeafHalf, 0, {0, 0, 0}},
};
const CollisionEntry kFieldShape = {0, kShapeUprightCylinder, 0x77, 0, 0, {2.0f, 2.0f, 0.0f}, 3.0f, 2.0f, 0.0f,
                                    0, {0, 0, 0}};
const CollisionEntry kContainerShape = {0, kShapeBox, 0x77, 0, 0, {0.0f, 20.0f, 0.0f}, 20.0f, 20.0f, 20.0f,
                                        0, {0, 0, 0}};
constexpr uint32_t kSparkAttributes = 49;
constexpr float kFieldRangeSq = 250000.0f;

// ---- the sliding door ----

float& Opening(TaskWork* tw) { return tw->objectFloat; }
// Its front: (-cos yaw, sin yaw) in (x, z).
float& FrontX(TaskWork* tw) { return tw->workFloatA; }
float& FrontZ(TaskWork* tw) { return tw->workFloatB; }

// The translation adds to the matrix already set, and is made even for a null leaf because the
// second leaf's offset is counted from the first. At an opening of 35 the first leaf goes to +35,
// and -70 from there puts the second at -35.
void DrawLeaf(ObjectNode* leaf, float along) {
    kvTranslate(nullptr, 0.0f, 0.0f, along);
    if (leaf != nullptr) DrawObjectCulledSorted(leaf, 0, 1.0f);
}

void DrawSlidingDoor(Task* task) {
    TaskWork* tw = task->work;
    // The pop at the end pairs with a successful BeginPlantDraw, so a false result must leave
    // without reaching it.
    if (!BeginPlantDraw(tw)) return;
    DrawLeaf(SteamvaultDoorField.leafA, Opening(tw));
    DrawLeaf(SteamvaultDoorField.leafB, -2.0f * Opening(tw));
    kvPopMatrix1();
}

// Keeps the collision boxes in step with the drawn leaves: at an opening of 35 their centres are
// at 57.4 and -57.4. It is called only while the door opens or closes, so the sound is asked for
// on each moving pass and not at rest.
void MoveLeaves(Task* task) {
    TaskWork* tw = task->work;
    if (CollisionEntry* a = GetCollisionEntry(tw, 0)) a->centre.z = kDoorLeafHalf + Opening(tw);
    if (CollisionEntry* b = GetCollisionEntry(tw, 1)) b->centre.z = -(kDoorLeafHalf + Opening(tw));
    PlaySound3D(kDoorSound, task, 1, 0, 2);
}

bool PlayerAtDoor(TaskWork* tw) { return IsPlayer0InCylinder(&tw->position, kDoorReach, kDoorHalfHeight) != 0; }

// Takes the dot product of the door's front and the offset to player 0, leaving height out. At yaw
// 0 the front is (-1, 0), so a player 10 towards -x gives 10 and is in front; one exactly on the
// door's plane gives 0 and is not.
bool PlayerInFront(TaskWork* tw) {
    const TaskWork* p = PlayerTaskWorks[0];
    return p != nullptr &&
           (p->position.z - tw->position.z) * FrontZ(tw) + (p->position.x - tw->position.x) * FrontX(tw) > 0.0f;
}

void SlidingDoorExec(Task* task) {
    TaskWork* tw = task->work;
    float& opening = Opening(tw);
    switch (tw->mode) {
    // Opening needs player 0 both near and in front, but staying open needs only nearness, so he
    // can walk through to the far side without the door starting to close.
    case kSlidingShut:
        if (PlayerAtDoor(tw) && PlayerInFront(tw)) {
            tw->mode = kSlidingOpening;
            opening = 0.0f;
        }
        break;
    case kSlidingOpening:
        // At 0.1 a pass, the full 35 takes about 350 passes. Repeated float steps may not land on
        // 35 exactly, so the test is >= and the value is then set to the limit.
        opening += kDoorOpenStep;
        if (opening >= kDoorOpenMost) {
            opening = kDoorOpenMost;
            tw->mode = kSlidingOpen;
        }
        MoveLeaves(task);
        break;
    case kSlidingOpen:
        if (!PlayerAtDoor(tw)) tw->mode = kSlidingClosing;
        break;
    // Closing runs to its end even if the player comes back; he is looked for again only once the
    // door is shut, and must then be in front.
    case kSlidingClosing:
        opening -= kDoorOpenStep;
        if (opening <= 0.0f) {
            opening = 0.0f;
            tw->mode = kSlidingShut;
        }
        MoveLeaves(task);
        break;
    default:
        break;
    }
    RegisterCollision(tw);
    DrawSlidingDoor(task);
}

// ---- the electric field ----

uint8_t& SparkFrame(TaskWork* tw) { return tw->objectBytes[0]; }

void DrawField(Task* task) {
    TaskWork* tw = task->work;
    if (!BeginPlantDraw(tw)) return;
    if (SteamvaultDoorField.fieldBase != nullptr) DrawObject(SteamvaultDoorField.fieldBase);
    if (const Sprite* spark = SteamvaultDoorField.spark) {
        // The spark is added onto what lies behind it. The blend is set back to ordinary alpha
        // afterwards, so that later draws don't inherit the additive one.
        SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
        SetBlendMode(BlendSlot::Destination, BlendFactor::One);
        LateDrawWorldSpriteAuto(spark, SpriteInModel{}, SparkFrame(tw), kSparkAttributes);
        SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
        SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    }
    kvPopMatrix1();
}

void ElectricFieldExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kFieldRangeSq)) return;
    TaskWork* tw = task->work;
    // Frame 15 is followed by 0, which keeps the index within the sprite's 16 frames.
    SparkFrame(tw) = static_cast<uint8_t>((SparkFrame(tw) + 1) % kSparkFrames);
    DrawField(task);
    RegisterCollision(tw);
}

// ---- the dynamite container ----

int32_t& DynamiteId(TaskWork* tw) { return tw->objectInt; }
int32_t& NoBreak(TaskWork* tw) { return tw->workIntB; }
constexpr int8_t kContainerStanding = 1, kContainerBurst = 2;

void DrawContainer(Task* task) {
    DrawPlantObject(SteamvaultDoorField.container, task->work->position, task->work->rotation.y);
}

// A piece: its node of the container's tree, its velocity in its scale,
// its spins about x and y in the object word's halves and about z in
// word A's low half, its life in its spare word.
const ObjectNode* PieceNode(const TaskWork* tw) { return static_cast<const ObjectNode*>(tw->workPtrB); }
// DrawPiece applies no scale, which leaves these three floats free to hold the velocity.
Vec3& PieceVelocity(TaskWork* tw) { return tw->scale; }
int16_t& Spin(TaskWork* tw, int axis) {
    return axis < 2 ? tw->objectSignedHalves[axis] : tw->workSignedHalvesA[0];
}
uint16_t& Life(TaskWork* tw) { return tw->spareWord; }

void DrawPiece(Task* task) {
    const TaskWork* tw = task->work;
    const ObjectNode* node = PieceNode(tw);
    // A node without a model is not drawn, yet its piece still flies, puffs and runs out its life.
    if (LogicPassesLeft != 0 || node == nullptr || node->model == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateXYZ(nullptr, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    DrawModel(static_cast<Model*>(node->model));
    kvPopMatrix1();
}

void PieceExec(Task* task) {
    TaskWork* tw = task->work;
    DrawPiece(task);
    Vec3& v = PieceVelocity(tw);
    // The position moves by the current velocity before the fall is taken from it. A piece sent
    // straight up at 3 loses 0.05 a pass, so it stops rising after 60 passes, about 91.5 higher.
    tw->position = {tw->position.x + v.x, tw->position.y + v.y, tw->position.z + v.z};
    v.y -= kPieceFall;
    tw->rotation.x += Spin(tw, 0);
    tw->rotation.y += Spin(tw, 1);
    tw->rotation.z += Spin(tw, 2);
    if (Life(tw) % kPiecePuffEvery == 0) SpawnSpriteFxStatic(&tw->position, 0.5f);
    // Testing for 0 before the decrement keeps the unsigned life from wrapping round. Starting at
    // 240, a piece lasts 240 passes and puffs on 30 of them, at 240, 232 and so on down to 8.
    // Freeing comes last because the work must not be used after it.
    if (Life(tw) == 0 || --Life(tw) == 0) FreeTask(task);
}

// Each piece flies out from the crate's middle, 20 under its node, at 3 a
// pass; a node at the very middle flies straight up.
void LaunchPiece(Task* container, const ObjectNode* node) {
    Task* t = CreateChildTask(kTaskWork, PieceExec, container);
    // If no task can be had, this piece is left out and the burst goes on with the others.
    if (t == nullptr) return;
    TaskWork* tw = t->work;
    const Vec3 at = container->work->position;
    tw->workPtrB = const_cast<ObjectNode*>(node);
    tw->position = {at.x + node->position.x, at.y + node->position.y, at.z + node->position.z};
    tw->rotation.x = node->rotation[0];
    tw->rotation.y = node->rotation[1];
    tw->rotation.z = node->rotation[2];
    // Dividing by the length leaves the speed the same for all pieces: a node at (30, 20, 0) gives
    // d = (30, 40, 0), length 50 and a velocity of (1.8, 2.4, 0). The test on n avoids dividing by
    // zero.
    const Vec3 d{node->position.x, node->position.y + 20.0f, node->position.z};
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    PieceVelocity(tw) = n > 0.0f ? Vec3{d.x / n * kPieceSpeed, d.y / n * kPieceSpeed, d.z / n * kPieceSpeed}
                                 : Vec3{0.0f, kPieceSpeed, 0.0f};
    for (int axis = 0; axis < 3; ++axis)
        Spin(tw, axis) = static_cast<int16_t>(Random01() * 2000.0f - 1000.0f);
    Life(tw) = kPieceLife;
    tw->mode = 1;
    t->display = DrawPiece;
}

void DynamiteContainerExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kContainerRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == kContainerStanding) {
        DrawContainer(task);
        // A non-zero NoBreak keeps the container standing whatever its charges do. On the bursting
        // pass the collision is not registered, nor on any pass after it.
        if (NoBreak(tw) == 0 && AreDynamitesWithIdArmed(DynamiteId(tw)) != 0) {
            SpawnSpriteFxStatic(&tw->position, 2.0f);
            if (SteamvaultDoorField.pieces != nullptr)
                for (const ObjectNode* n = SteamvaultDoorField.pieces; n != nullptr; n = n->sibling)
                    LaunchPiece(task, n);
            tw->mode = kContainerBurst;
            task->display = nullptr;
            Trace("container " + std::to_string(DynamiteId(tw)) + " burst");
        } else {
            RegisterCollision(tw);
        }
    } else if (task->firstChild == nullptr) {
        // After the burst the task stays only as the parent of its pieces and ends once the last
        // has gone. With no piece tree bound, that is the very next pass.
        KillObjectAndForget(task);
        return;
    }
    // The pieces are run from here, so they make their first move on the same pass as the burst.
    RunChildTasks(task);
}

} // namespace

float SlidingDoorOpening(const Task* door) { return door->work->objectFloat; }

void SlidingDoorMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kDoorRangeSq)) return;
    TaskWork* tw = task->work;
    // The front is worked out once from the yaw; code that turned the door later would have to set
    // it again for PlayerInFront to stay right.
    FrontX(tw) = -kvCos(tw->rotation.y);
    FrontZ(tw) = kvSin(tw->rotation.y);
    Opening(tw) = 0.0f;
    InitCollision(task, kLeaves, 2, kCollisionKind);
    task->display = DrawSlidingDoor;
    task->destructor = NullFunction;
    tw->mode = kSlidingShut;
    task->exec = SlidingDoorExec;
    SlidingDoorExec(task);
}

void ElectricFieldMain(Task* task) {
    TaskWork* tw = task->work;
    task->display = DrawField;
    task->destructor = NullFunction;
    InitCollision(task, &kFieldShape, 1, kCollisionKind);
    SparkFrame(tw) = 0;
    tw->mode = 1;
    task->exec = ElectricFieldExec;
    ElectricFieldExec(task);
}

void DynamiteContainerMain(Task* task) {
    TaskWork* tw = task->work;
    task->display = DrawContainer;
    task->destructor = NullFunction;
    InitCollision(task, &kContainerShape, 1, kCollisionKind);
    // The scale the task starts with carries two settings, not a size, and DrawContainer doesn't
    // apply it. The casts drop fractions, so 3.9 would give id 3.
    DynamiteId(tw) = static_cast<int32_t>(tw->scale.x);
    NoBreak(tw) = static_cast<int32_t>(tw->scale.y);
    tw->mode = kContainerStanding;
    task->exec = DynamiteContainerExec;
    DynamiteContainerExec(task);
}
