/*
 * Drives the beach's static props and its palms. A prop's main function looks up its row in a
 * constant table, adds the row's flags, creates a collision shape if the row has one, and passes
 * the model to one of five common object routines. Palms do not use that table: PalmExec does its
 * own range test, set-up and collision registration, then draws through a display function chosen
 * by palm number. Both read their models from global arrays on each call, so a model bound later
 * is picked up.
 */
#include "stages/tidemarl/scenery.h"

#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common_routines.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "stages/tidemarl/pose.h"

ObjectNode* TidemarlSceneryModels[kSceneryCount];
ObjectNode* TidemarlPalmModels[4];

namespace {

constexpr uint8_t kPropCollisionKind = 4;

// Names the common routine that a row is passed to; the switch in TidemarlSceneryMain must have a
// case for each value.
enum class Routine : uint8_t { DynCol, Plain, Scaled, B, Far };

struct SceneryRow {
    Routine routine;
    uint16_t flag;
    CollisionEntry shape; // shape byte 0xFF: none
};

constexpr CollisionEntry kNone = {0, 0xFF, 0, 0, 0, {0, 0, 0}, 0, 0, 0, 0, {0, 0, 0}};
// Only the x offset and the three sizes vary, while the offset is fixed at 5 on y and 0 on z. The
// four fences below differ just in the x offset and the first size.
constexpr CollisionEntry Box(float x, float a, float b, float c) {
    return {0, kShapeBox, 0x77, 0, 0, {x, 5.0f, 0}, a, b, c, 0, {0, 0, 0}};
}

// Rows are found by position, so their order must match the TidemarlScenery enum. A row left out
// at the end would still compile: it would be filled with zeros, which selects DynCol and, as its
// shape byte is not 0xFF, also asks for a collision shape.
constexpr SceneryRow kScenery[kSceneryCount] = {
    {Routine::DynCol, 0, kNone},                                                     // "O BFLOOT"
    {Routine::DynCol, 0x6000, kNone},                                                // "O BUNGA"
    {Routine::DynCol, 0x4000, kNone},                                                // "O ROCK"
    {Routine::DynCol, 0, kNone},                                                     // "O IWAPO"
    {Routine::Plain, 0, {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 20.0f, 0}, 10.0f, 20.0f, 0, 0, {0, 0, 0}}},
    {Routine::Plain, 0, {0, kShapeSphere, 0x77, 0, 0, {0, 10.0f, 0}, 20.0f, 0, 0, 0, {0, 0, 0}}}, // "O Rock2"
    {Routine::Scaled, 0, kNone},                                                     // "O KOMOMO"
    {Routine::B, 0, kNone},                                                          // "O GRASA"
    {Routine::Scaled, 0, kNone},                                                     // "O GRASB"
    {Routine::B, 0x4000, kNone},                                                     // "O GRASC"
    {Routine::B, 0, kNone},                                                          // "O GRASD"
    {Routine::Scaled, 0, kNone},                                                     // "O CORA"
    {Routine::Scaled, 0, kNone},                                                     // "O CORB"
    {Routine::Far, 0, Box(17.0f, 19.0f, 5.5f, 1.5f)},                                // "O FENA"
    {Routine::Far, 0, Box(0.0f, 5.0f, 5.5f, 1.5f)},                                  // "O FENB"
    {Routine::Far, 0, Box(12.0f, 15.0f, 5.5f, 1.5f)},                                // "O FENC"
    {Routine::Far, 0, Box(0.0f, 3.0f, 5.5f, 1.5f)},                                  // "O FEND"
};

// Indexed by palm number, like TidemarlPalmModels and kPalmDisplays; the three must stay in step.
const CollisionEntry kPalmShapes[4] = {
    {0, kShapeCapsule, 0x77, 0, 0, {0, 20.0f, 0}, 3.0f, 20.0f, 0, 0, {0, 0, 0}},
    {0, kShapeCapsule, 0x77, 0, 0, {0, 15.0f, 0}, 3.0f, 15.0f, 0, 0, {0, 0, 0}},
    {0, kShapeCapsule, 0x77, 0, 0, {0, 20.0f, 0}, 3.0f, 15.0f, 0, 0, {0, 0, 0}},
    {0, kShapeCapsule, 0x77, 0, 0, {0, 20.0f, 0}, 3.0f, 20.0f, 0, 0, {0, 0, 0}},
};

// Unlike the helper of this name in the plants' code, this sets no texture list, so the callers do
// that first.
void PushPose(const TaskWork* tw) { PushObjectPose(tw); }

// A small top part of a palm, turned to face the camera.
void DrawFacingPart(const TaskWork* tw, ObjectNode* part, int32_t extraYaw) {
    if (part == nullptr || part->model == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, part->position.x, part->position.y, part->position.z);
    // The tree's pose is already on the stack, and its yaw must be cancelled or it would add to
    // the camera's. With a tree yaw of 8192 and a camera yaw of 20480, the part ends at 8192 -
    // 8192 + 20480 = 20480. The translation comes before this, so the part still sits where the
    // turned tree carries it.
    kvRotateY(nullptr, -tw->rotation.y);
    if (CameraView != nullptr) {
        kvRotateY(nullptr, CameraView->rotation.y);
        kvRotateX(nullptr, CameraView->rotation.x);
    }
    if (extraYaw) kvRotateY(nullptr, extraYaw);
    LateDrawModelCulled(static_cast<Model*>(part->model), 0, 1.0f);
    kvPopMatrix1();
}

// A display function receives only the task, so these wrappers supply the model and variant that
// DrawPalm also needs.
void PalmDisplay0(Task* task) { DrawPalm(task, TidemarlPalmModels[0], 0); }
void PalmDisplay1(Task* task) { DrawPalm(task, TidemarlPalmModels[1], 1); }
void PalmDisplay2(Task* task) { DrawPalm(task, TidemarlPalmModels[2], 2); }
constexpr TaskFunc kPalmDisplays[4] = {PalmDisplay0, PalmDisplay1, PalmDisplay2, DrawFrondPalm};

} // namespace

// Called again and again for the same task: adding the flags twice changes nothing, and the test
// for a null collision keeps the shape from being created a second time.
template <int Kind>
void TidemarlSceneryMain(Task* task) {
    static_assert(Kind >= 0 && Kind < kSceneryCount);
    const SceneryRow& row = kScenery[Kind];
    TaskWork* tw = task->work;
    tw->flags |= row.flag;
    if (row.shape.shape != 0xFF && tw->collision == nullptr) InitCollision(task, &row.shape, 1, kPropCollisionKind);
    switch (row.routine) {
    case Routine::DynCol:
        // The DynCol routine is given its model in workPtrA, whereas the other four cases use
        // objectPtr.
        tw->workPtrA = TidemarlSceneryModels[Kind];
        ExecCommonObjectDynCol(task);
        break;
    case Routine::Plain:
        tw->objectPtr = TidemarlSceneryModels[Kind];
        ExecCommonObject(task);
        break;
    case Routine::Scaled:
        tw->objectPtr = TidemarlSceneryModels[Kind];
        ExecCommonObjectScaled(task);
        break;
    case Routine::B:
        tw->objectPtr = TidemarlSceneryModels[Kind];
        ExecCommonObjectB(task);
        break;
    case Routine::Far:
        tw->objectPtr = TidemarlSceneryModels[Kind];
        ExecCommonObjectFar(task);
        break;
    }
}

// The template body is visible only in this source file, so other code can link only to the kinds
// instantiated here. A new kind needs an enum value, a table row and a line in this list.
template void TidemarlSceneryMain<kSceneryBFloot>(Task*);
template void TidemarlSceneryMain<kSceneryBunga>(Task*);
template void TidemarlSceneryMain<kSceneryRock>(Task*);
template void TidemarlSceneryMain<kSceneryIwapo>(Task*);
template void TidemarlSceneryMain<kScenerySekityu>(Task*);
template void TidemarlSceneryMain<kSceneryRock2>(Task*);
template void TidemarlSceneryMain<kSceneryKomomo>(Task*);
template void TidemarlSceneryMain<kSceneryGrasA>(Task*);
template void TidemarlSceneryMain<kSceneryGrasB>(Task*);
template void TidemarlSceneryMain<kSceneryGrasC>(Task*);
template void TidemarlSceneryMain<kSceneryGrasD>(Task*);
template void TidemarlSceneryMain<kSceneryCorA>(Task*);
template void TidemarlSceneryMain<kSceneryCorB>(Task*);
template void TidemarlSceneryMain<kSceneryFenA>(Task*);
template void TidemarlSceneryMain<kSceneryFenB>(Task*);
template void TidemarlSceneryMain<kSceneryFenC>(Task*);
template void TidemarlSceneryMain<kSceneryFenD>(Task*);

// The range test precedes everything else, so a palm that is already out of range is never set up
// and its work is not touched afterwards. Set-up runs once, in mode 0, and then falls through, so
// a palm registers its collision and draws in its very first call.
template <int Kind>
void PalmExec(Task* task) {
    static_assert(Kind >= 0 && Kind < 4);
    if (KillIfOutOfRangeCapped(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitCollision(task, &kPalmShapes[Kind], 1, kPropCollisionKind);
        task->destructor = NullFunction;
        task->display = kPalmDisplays[Kind];
        tw->mode = 1;
    }
    // Set-up creates the shape once, but it has to be registered on every call.
    if (tw->collision != nullptr) RegisterCollision(tw);
    ClearObjectHitFlags(tw, task->motionWork);
    task->display(task);
}

template void PalmExec<0>(Task*);
template void PalmExec<1>(Task*);
template void PalmExec<2>(Task*);
template void PalmExec<3>(Task*);

// Expects a fixed node layout: the root holds one model, its sibling is the crown, and its first
// two children are the parts turned to the camera. If either child is absent nothing is drawn, not
// even the root.
void DrawPalm(Task* task, ObjectNode* tree, int variant) {
    if (LogicPassesLeft != 0 || tree == nullptr || tree->child == nullptr || tree->child->sibling == nullptr) return;
    const TaskWork* tw = task->work;
    ObjectNode* crown = tree->sibling;
    ObjectNode* a = tree->child;
    ObjectNode* b = a->sibling;
    SetStageObjectTexlist();
    PushPose(tw);
    // Only the root's model is drawn here, not its node, so the work's pose alone places it.
    if (tree->model != nullptr) DrawModelCulled(static_cast<Model*>(tree->model), 1.0f);
    if (crown != nullptr) DrawObjectCulledSorted(crown, 1, 1.0f);
    DrawFacingPart(tw, b, 0);
    // Variant 0 turns this part by 16384, a quarter of the 65536 units in a circle, so it stands
    // at right angles to the other one.
    DrawFacingPart(tw, a, variant == 0 ? 16384 : 0);
    kvPopMatrix1();
}

// This palm has no parts that face the camera, so its whole node tree is drawn in one call.
void DrawFrondPalm(Task* task) {
    if (LogicPassesLeft != 0 || TidemarlPalmModels[3] == nullptr) return;
    SetStageObjectTexlist();
    PushPose(task->work);
    DrawObjectCulledSorted(TidemarlPalmModels[3], 1, 1.0f);
    kvPopMatrix1();
}
