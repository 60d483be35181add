/*
 * Sets up and draws the ice stage's fixed scenery, from crates, trees and houses to sorted
 * decorations, a giant bone and three sorts of pillar. The common kinds share one template that
 * takes model and collision shape by kind and hands the task to a common object routine. The
 * others have a start routine that installs their own frame routine, which checks the range and
 * draws nothing while LogicPassesLeft is not 0. The bone and one pillar also add a dynamic
 * collision node, which their destructors release.
 */
#include "stages/glacimor/scenery.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "objects/common_routines.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "player/collision/collision_info.h"
#include "stages/glacimor/placed.h"

// Starts out with null entries. The start routines copy trees from here into their tasks, so it
// has to be filled before those tasks begin.
GlacimorSceneryModelSet GlacimorSceneryModels{};
// Shared by all breakable pillars, but set from the task's own height before the pieces are drawn,
// so nothing carries over from one pillar to another.
static float PillarPieceHeight = 0.0f;

namespace {

constexpr uint8_t kSceneryCollisionKind = 4;
// Margin added to the root model's radius for the player-near test: a radius of 30 gives a reach
// of 50.
constexpr float kSceneryNear = 20.0f;
constexpr float kKi01CameraNear = 80.0f;
constexpr uint32_t kPillarDynLandFlags = 0x40000001;
constexpr uint32_t kBoneLandFlags = 0x20000001;
constexpr float kPillarStartHeight = 3.0f;

// Fills in the fields that the scenery shapes have in common. The third size is left at 0 by
// shapes that pass only two, as the capsules and cylinders do.
constexpr CollisionEntry Shape(uint8_t shape, Vec3 c, float a, float b, float cc = 0.0f) {
    return {0, shape, 0x77, 0, 0, c, a, b, cc, 0, {0, 0, 0}};
}

// The common kinds: each one collision entry (none for the houses).
struct SceneryRow {
    // When false, the shape is only a filler and no collision is created from it.
    bool collides;
    CollisionEntry shape;
};
constexpr CollisionEntry kFence = Shape(kShapeBox, {0, 10, 0}, 22, 10, 2);
constexpr CollisionEntry kTree = Shape(kShapeCapsule, {0, 40, 0}, 10, 30);
constexpr CollisionEntry kNone{};
// Indexed directly by kind, so the rows must keep the order of the enum; a row put in the middle
// would give every later kind its neighbour's shape.
constexpr SceneryRow kSceneryRows[kSceneryCommonCount] = {
    {true, Shape(kShapeBox, {0, 3, 0}, 10, 3, 5)},                 // "O_Hako"
    {true, Shape(kShapeUprightCylinder, {0, -3.5f, 0}, 14, 5)},    // "O_Ele"
    {true, Shape(kShapeUprightCylinder, {0, -10, 0}, 24, 10)},     // "O_Fiw4m"
    {true, Shape(kShapeUprightCylinder, {0, -14, 0}, 25, 14)},     // "O_Fiw5m"
    {true, Shape(kShapeUprightCylinder, {0, -16, 0}, 31, 16)},     // "O_Fiw6m"
    {true, kFence}, {true, kFence}, {true, kFence}, {true, kFence}, // "O_Saku01" .. "O_Saku02b"
    {false, kNone}, {false, kNone}, {false, kNone}, {false, kNone}, // "O_HouseA" .. "O_HouseD"
    {true, kTree},                                                  // "Ki01"
    {true, kTree}, {true, kTree}, {true, kTree},                   // "Kareki01" .. "Kareki03"
    {true, Shape(kShapeBox, {0, 3, 0}, 10, 3, 5)},                 // "BigIta"
    {true, Shape(kShapeCapsule, {0, 5, 0}, 6, 48)},                // "Maruta"
};

// Both this and the next capsule are centred below the task's position, because these pillars
// extend downward from it.
constexpr CollisionEntry kPillarBreakShape = Shape(kShapeCapsule, {1, -40, 0}, 6, 40);
constexpr CollisionEntry kPillarShape = Shape(kShapeCapsule, {0, -18, 0}, 4, 18);
// One task carries three capsules set off to the sides of its position, so the count given to
// InitCollision must match this table.
constexpr CollisionEntry kPillarDynShapes[3] = {
    Shape(kShapeCapsule, {35, 62, 25}, 7, 28),
    Shape(kShapeCapsule, {45, 56, -9}, 7, 34),
    Shape(kShapeCapsule, {16, 75, -29}, 7, 15),
};

// A piece's place relative to the pillar; below is subtracted from the current drawing height, so
// a larger value is lower down.
struct PieceOffset {
    float x, below, z;
};
// Paired by index with the pillarPieces models. At the starting height of 3 the pieces lie between
// -7 and -85.
constexpr PieceOffset kPillarPieceOffsets[kPillarPieces] = {
    {0, 10, -7}, {0, 10, 7}, {-6, 30, 0}, {3, 30, 0}, {0, 50, -3}, {0, 50, 3}, {0, 70, 0}, {0, 88, 0},
};

// The breakable pillar's work: the pieces' spin, the drawing height and the
// sink.
int32_t& PillarSpin(TaskWork* tw) { return tw->workIntA; }
// This and the sink borrow the task's scale, so the breakable pillar cannot also use that field as
// a drawing size.
float& PillarHeight(TaskWork* tw) { return tw->scale.x; }
float& PillarSink(TaskWork* tw) { return tw->scale.y; }
// The sorted decoration's tree.
ObjectNode* DecorationOf(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->workPtrA); }
// The dynamic collision node of the bone or the dynamic pillar; null when none could be added, and
// then nothing is drawn.
ObjectNode* NodeOf(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }

// Compares squared lengths, which saves a square root. A camera exactly at the distance counts as
// outside, and so does having no camera.
bool CameraWithin(const Vec3& p, float distance) {
    if (CameraView == nullptr) return false;
    const Vec3& c = CameraView->position;
    const float dx = c.x - p.x, dy = c.y - p.y, dz = c.z - p.z;
    return dx * dx + dy * dy + dz * dz < distance * distance;
}

// Stores the tree without testing it; DrawSortedDecoration copes with a null one. The index must
// lie within the decorations array.
void StartSortedDecoration(Task* task, int index) {
    task->work->workPtrA = GlacimorSceneryModels.decorations[index];
    task->exec = SortedDecorationExec;
    task->display = DrawSortedDecoration;
    task->destructor = NullFunction;
}

} // namespace

// Each kind becomes its own function, with its branch picked at compile time. The test for
// existing collision keeps a repeated run from setting it up twice.
template <GlacimorSceneryKind Kind>
void SceneryMain(Task* task) {
    TaskWork* tw = task->work;
    const SceneryRow& row = kSceneryRows[Kind];
    tw->objectPtr = GlacimorSceneryModels.common[Kind];
    tw->workPtrB = StageObjectTexlists[0];
    if constexpr (Kind == kSceneryKi01) {
        // The tree is drawn sorted, the more so when the camera starts in it.
        if (tw->collision == nullptr) InitCollision(task, &row.shape, 1, kSceneryCollisionKind);
        // The choice is made when this routine runs, not in the drawing: at a distance of 79 the
        // tree gets the first setting, at 80 the second.
        if (CameraWithin(tw->position, kKi01CameraNear)) SetTaskWorkFlag6000(task);
        else SetTaskWorkFlag4000(task);
        ExecCommonObject(task);
    } else if constexpr (Kind >= kSceneryHouseA && Kind <= kSceneryHouseD) {
        // Houses go to the other common routine and get no collision entry here.
        ExecCommonObjectB(task);
    } else {
        if (tw->collision == nullptr && row.collides) InitCollision(task, &row.shape, 1, kSceneryCollisionKind);
        ExecCommonObject(task);
    }
}

// The template's body is visible only here, so each kind that other code names needs its line in
// this list or the program will not link.
template void SceneryMain<kSceneryHako>(Task*);
template void SceneryMain<kSceneryEle>(Task*);
template void SceneryMain<kSceneryFiw4m>(Task*);
template void SceneryMain<kSceneryFiw5m>(Task*);
template void SceneryMain<kSceneryFiw6m>(Task*);
template void SceneryMain<kScenerySaku01>(Task*);
template void SceneryMain<kScenerySaku01b>(Task*);
template void SceneryMain<kScenerySaku02>(Task*);
template void SceneryMain<kScenerySaku02b>(Task*);
template void SceneryMain<kSceneryHouseA>(Task*);
template void SceneryMain<kSceneryHouseB>(Task*);
template void SceneryMain<kSceneryHouseC>(Task*);
template void SceneryMain<kSceneryHouseD>(Task*);
template void SceneryMain<kSceneryKi01>(Task*);
template void SceneryMain<kSceneryKareki01>(Task*);
template void SceneryMain<kSceneryKareki02>(Task*);
template void SceneryMain<kSceneryKareki03>(Task*);
template void SceneryMain<kSceneryBigIta>(Task*);
template void SceneryMain<kSceneryMaruta>(Task*);

// ---- sorted decorations ----

void SortedDecorationMain0(Task* task) { StartSortedDecoration(task, 0); }
void SortedDecorationMain1(Task* task) { StartSortedDecoration(task, 1); }
void SortedDecorationMain2(Task* task) { StartSortedDecoration(task, 2); }
void SortedDecorationMain3(Task* task) { StartSortedDecoration(task, 3); }
void SortedDecorationMain4(Task* task) { StartSortedDecoration(task, 4); }

void SortedDecorationExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    DrawSortedDecoration(task);
}

// Turns about x and then y and ignores any z rotation, so PlaceTurnedZXY would give a different
// pose for some placements.
void DrawSortedDecoration(Task* task) {
    const TaskWork* tw = task->work;
    ObjectNode* tree = DecorationOf(tw);
    if (LogicPassesLeft != 0 || tree == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulledSorted(tree, 1, 1.0f);
    kvPopMatrix1();
}

// ---- the giant bone ----

void GiantBoneMain(Task* task) {
    TaskWork* tw = task->work;
    if (GlacimorSceneryModels.bone != nullptr) {
        ObjectNode* node = AddObjectDynamicCollision(GlacimorSceneryModels.bone, task, kBoneLandFlags);
        // The bone is drawn at its full size, and the node is given the same unit scale so that
        // land and picture agree.
        if (node != nullptr) node->scale = {1.0f, 1.0f, 1.0f};
        tw->objectPtr = node;
    }
    task->exec = GiantBoneExec;
    task->display = GiantBoneExec;
    // This destructor does not depend on the work's mode, which is why no mode is set here, unlike
    // in PillarDynMain.
    task->destructor = ReleaseDynamicObjectNoCheck;
}

void GiantBoneExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    ObjectNode* node = NodeOf(tw);
    // Done before the early return, so the near bit is also kept up to date on passes that draw
    // nothing.
    MarkPlayerNear(tw, tw->position, RootRadius(GlacimorSceneryModels.bone) + kSceneryNear);
    if (LogicPassesLeft != 0 || node == nullptr) return;
    kvPushMatrix(nullptr);
    PlaceTurnedZXY(tw);
    SetStageObjectTexlist();
    DrawModelCulled(static_cast<Model*>(node->model), 1.0f);
    kvPopMatrix1();
}

// ---- pillars ----

void PillarBreakMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // PillarDestructor releases a node only at mode 2, so 0 marks this pillar as having none.
    tw->mode = 0;
    PillarSpin(tw) = 0;
    // The scale fields may hold placement values, so height and sink must be set before the first
    // frame reads them.
    PillarHeight(tw) = kPillarStartHeight;
    PillarSink(tw) = 0.0f;
    InitCollision(task, &kPillarBreakShape, 1, kSceneryCollisionKind);
    task->exec = PillarBreakExec;
    task->display = PillarBreakExec;
    task->destructor = PillarDestructor;
}

// Goes through three states by flag: whole, struck with falling pieces, and pieces gone. The base
// is drawn in each of them. On passes where LogicPassesLeft is not 0 it returns at once, so the
// fall also waits.
void PillarBreakExec(Task* task) {
    if (KillIfOutOfRange(task) || LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const GlacimorSceneryModelSet& m = GlacimorSceneryModels;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    PlaceTurnedZXY(tw);
    if (m.pillarBase != nullptr) DrawObjectCulledMesh(m.pillarBase, 1, 1.0f);
    if ((tw->flags & kPillarStruck) == 0) {
        if (m.pillarTop != nullptr) DrawObjectCulledMesh(m.pillarTop, 1, 1.0f);
        if ((tw->flags & kWorkHit) != 0) {
            // The whole top is still drawn in this frame; the pieces take over in the next. From
            // here on the collision is no longer registered, so the broken pillar stops blocking.
            tw->flags |= kPillarStruck;
        } else {
            RegisterCollision(tw);
            // Clears the old hit bits after registering, so that the next frame's test sees only a
            // new hit.
            tw->flags &= static_cast<uint16_t>(~kObjectHitBits);
        }
    } else if ((tw->flags & kPillarPiecesGone) == 0) {
        PillarPieceHeight = PillarHeight(tw);
        for (int i = 0; i < kPillarPieces; ++i) {
            const PieceOffset& o = kPillarPieceOffsets[i];
            DrawPillarPiece(PillarSpin(tw), PillarSink(tw), o.x, PillarPieceHeight - o.below, o.z,
                            m.pillarPieces[i]);
        }
        // The sink grows by one step per frame and is itself added to the height, so the fall
        // speeds up: after three frames the height has dropped by 1 + 2 + 3 = 6 steps.
        PillarSink(tw) -= kPillarSinkStep;
        if (PillarSink(tw) >= kPillarSinkEnd) {
            PillarHeight(tw) = PillarSink(tw) + PillarHeight(tw);
            PillarPieceHeight = PillarHeight(tw);
            PillarSpin(tw) += kPillarSpinStep;
        } else {
            // Ends the fall for good; nothing here clears the bit again, so only the base remains.
            tw->flags |= kPillarPiecesGone;
        }
    }
    kvPopMatrix1();
}

void DrawPillarPiece(int32_t spin, float sink, float x, float y, float z, ObjectNode* model) {
    if (model == nullptr) return;
    // Pieces shrink as the sink goes negative: -2 gives a scale of 0.8. The same factor goes to
    // the draw call, as the matrix alone would not tell it the size.
    const float s = 1.0f + 0.1f * sink;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, x, y, z);
    if (spin) kvRotateZ(nullptr, spin);
    // Half the z turn by integer division, so the piece tumbles about two axes at different rates;
    // a spin of 1 gives no x turn.
    if (spin / 2) kvRotateX(nullptr, spin / 2);
    kvScale(nullptr, s, s, s);
    DrawObjectCulledMesh(model, 1, s);
    kvPopMatrix1();
}

void PillarMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    InitCollision(task, &kPillarShape, 1, kSceneryCollisionKind);
    task->exec = glacimor::PillarExec;
    task->display = glacimor::PillarExec;
    task->destructor = PillarDestructor;
}

void glacimor::PillarExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // Registered before the drawing test, so the pillar stays solid even when it is not drawn.
    RegisterCollision(tw);
    if (LogicPassesLeft != 0 || GlacimorSceneryModels.pillar == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    PlaceTurnedZXY(tw);
    DrawObjectCulledMesh(GlacimorSceneryModels.pillar, 1, 1.0f);
    kvPopMatrix1();
}

void PillarDynMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    InitCollision(task, kPillarDynShapes, 3, kSceneryCollisionKind);
    if (GlacimorSceneryModels.pillarDyn != nullptr) {
        ObjectNode* node = AddObjectDynamicCollision(GlacimorSceneryModels.pillarDyn, task, kPillarDynLandFlags);
        if (node != nullptr) {
            node->scale = {1.0f, 1.0f, 1.0f};
            // Tells PillarDestructor that there is a node to release. It is set only when adding
            // the node succeeded.
            tw->mode = 2;
        }
        tw->objectPtr = node;
    }
    task->exec = PillarDynExec;
    task->display = PillarDynExec;
    task->destructor = PillarDestructor;
}

void PillarDynExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    RegisterCollision(tw);
    // The radius comes from the shared model tree, not the node, so the test works even without a
    // node; with no model the reach is just the margin of 20.
    MarkPlayerNear(tw, tw->position, RootRadius(GlacimorSceneryModels.pillarDyn) + kSceneryNear);
    ObjectNode* node = NodeOf(tw);
    if (LogicPassesLeft != 0 || node == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    PlaceTurnedZXY(tw);
    DrawModelCulled(static_cast<Model*>(node->model), 1.0f);
    kvPopMatrix1();
}

// Serves all three pillar sorts. Only mode 2, set by PillarDynMain, leads to a release, and a task
// without work is left alone.
void PillarDestructor(Task* task) {
    if (task->work != nullptr && task->work->mode == 2) ReleaseDynamicObject(task);
}
