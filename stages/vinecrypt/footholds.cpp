/*
 * Runs the ruin's solid pieces, which are made solid in two ways. Footholds and the jump board
 * turn their model into a land node, kept in objectPtr and given back by their destructor. Pillars
 * and small ruins use plain collision shapes instead, which their exec registers again on each
 * pass. The Main routines do the set-up and install the exec that runs from then on. Models come
 * from shared tables, and a null one leaves the piece undrawn.
 */
#include "stages/vinecrypt/footholds.h"

#include "core/draw/drawing.h"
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
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/vinecrypt/placed_pose.h"
#include "stages/common/dynamic_objects.h"
#include "stages/vinecrypt/light_puzzle.h"

RuinFootholdModels RuinFootholds{};

namespace {

ObjectNode* NodeOf(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }

// A missing node or model counts as radius 0, so the near test falls back to kFootholdNear alone.
float NodeRadius(const ObjectNode* node) {
    const auto* model = node != nullptr ? static_cast<const Model*>(node->model) : nullptr;
    return model != nullptr ? model->radius : 0.0f;
}

// Sets or clears the bit on each call, so it follows the player and doesn't stick once he leaves.
void MarkPlayerNear(TaskWork* tw, float radius) {
    if (FindPlayerInSphere(&tw->position, radius)) tw->flags |= kFootholdPlayerNear;
    else tw->flags &= static_cast<uint16_t>(~kFootholdPlayerNear);
}

// The handlers are installed before the tree is tested. A foothold without a model thus still runs
// and leaves by range, with no land and no drawing.
void StartFoothold(Task* task, const ObjectNode* tree) {
    TaskWork* tw = task->work;
    task->exec = FootholdExec;
    task->display = FootholdExec;
    task->destructor = FreeAndUnregisterDynamicObject;
    if (tree == nullptr) return;
    ObjectNode* node = AddObjectDynamicCollision(tree, task, kFootholdLandFlags);
    // The land node gets unit scale here, whatever scale the tree carried.
    if (node != nullptr) node->scale = {1.0f, 1.0f, 1.0f};
    // Null is stored too when no node could be had; FootholdExec tests for it.
    tw->objectPtr = node;
}

constexpr CollisionEntry kPillarCapsule = {0, kShapeCapsule, 0x77, 0, 0, {0, -15.0f, 0}, 10.0f, 100.0f, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kPillarTop = {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 93.0f, 0}, 12.0f, 3.0f, 0, 0,
                                       {0, 0, 0}};
constexpr CollisionEntry kHasira1Shapes[2] = {kPillarCapsule, kPillarTop};
constexpr CollisionEntry kHasira2Box = {0, kShapeBox, 0x77, 0, 0, {0, -49.0f, 0}, 17.0f, 60.0f, 17.0f, 0, {0, 0, 0}};
constexpr CollisionEntry kPostCapsule = {0, kShapeCapsule, 0x77, 0, 0, {0, 0, 0}, 5.0f, 16.0f, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kSmallRuinBox = {0, kShapeBox, 0x77, 0, 0, {0, 0.5f, 0}, 1.5f, 7.0f, 1.5f, 0, {0, 0, 0}};

// The kind must be in mode before InitRuinPillar runs, since that picks the shapes by it;
// RuinPillarExec later picks the model by it as well.
void StartPillar(Task* task, RuinPillarKind kind) {
    task->work->mode = kind;
    InitRuinPillar(task);
}

} // namespace

// ---- footholds ----

void Ashiba01Main(Task* task) { StartFoothold(task, RuinFootholds.ashiba[0]); }
void Ashiba02Main(Task* task) { StartFoothold(task, RuinFootholds.ashiba[1]); }
void Ashiba03Main(Task* task) { StartFoothold(task, RuinFootholds.ashiba[2]); }
void Ashikabe01Main(Task* task) { StartFoothold(task, RuinFootholds.ashikabe[0]); }
void Ashikabe02Main(Task* task) { StartFoothold(task, RuinFootholds.ashikabe[1]); }

void FootholdExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const ObjectNode* node = NodeOf(tw);
    // The near mark is refreshed before the drawing tests, so it stays current on passes that draw
    // nothing and while the piece is out of view.
    MarkPlayerNear(tw, NodeRadius(node) + kFootholdNear);
    if (LogicPassesLeft > 0 || node == nullptr || !CheckObjectVisible(&tw->position, kFootholdViewRadius)) return;
    kvPushMatrix(nullptr);
    TranslateTurned(tw);
    SetStageObjectTexlist();
    DrawModelCulled(static_cast<Model*>(node->model), 1.0f);
    kvPopMatrix1();
}

void UkiUkiMain(Task* task) {
    // The tree goes into workPtrA before control passes to the common routine.
    task->work->workPtrA = RuinFootholds.ukiUki;
    ExecCommonObjectDynCol(task);
}

// ---- the jump board ----

void JumpBoardMain(Task* task) {
    // Range comes first, so that no land is registered for a board that is about to go.
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (task->extWork != nullptr) *task->extWork = TaskExtWork{};
    task->destructor = FreeAndUnregisterDynamicObject;
    task->exec = JumpBoardExec;
    task->display = DrawJumpBoard;
    // Without a model the board keeps its handlers but gets no land; the exec and the draw each
    // test for that.
    if (RuinFootholds.jumpBoard == nullptr) return;
    // Land of the board's model at its place, turned as it is placed.
    tw->objectPtr = AddObjectDynamicCollision(RuinFootholds.jumpBoard, task, kFootholdLandFlags);
    // The board counts as near from the start; JumpBoardExec works out the real state on its first
    // run.
    if (tw->objectPtr != nullptr) tw->flags |= kFootholdPlayerNear;
}

void JumpBoardExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // The task's pose is copied to the land node on each pass, so the land follows the board when
    // its place or tilt changes.
    if (ObjectNode* node = NodeOf(tw)) {
        node->position = tw->position;
        node->rotation[0] = tw->rotation.x;
        node->rotation[1] = tw->rotation.y;
        node->rotation[2] = tw->rotation.z;
        MarkPlayerNear(tw, NodeRadius(node) + kFootholdNear);
    }
    DrawJumpBoard(task);
}

// The board is drawn turned about z, then y: its land node carries its tilt
// about x as well, the drawing does not.
void DrawJumpBoard(Task* task) {
    if (KillIfOutOfRange(task)) return;
    const TaskWork* tw = task->work;
    if (LogicPassesLeft > 0 || RuinFootholds.jumpBoard == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawModelCulled(static_cast<Model*>(RuinFootholds.jumpBoard->model), 1.0f);
    kvPopMatrix1();
}

// ---- pillars and small ruins ----

void Hasira1Main(Task* task) { StartPillar(task, kPillarHasira1); }
void Hasira2Main(Task* task) { StartPillar(task, kPillarHasira2); }
void SekicyuuMain(Task* task) { StartPillar(task, kPillarSekicyuu); }
void TerasuMain(Task* task) { StartPillar(task, kPillarTerasu); }

void InitRuinPillar(Task* task) {
    switch (task->work->mode) {
    case kPillarHasira1: InitCollision(task, kHasira1Shapes, 2, 4); break;
    case kPillarHasira2: InitCollision(task, &kHasira2Box, 1, 4); break;
    case kPillarSekicyuu: InitCollision(task, &kPostCapsule, 1, 4); break;
    // Takes kPillarTerasu and any value outside the enum, matching the default in RuinPillarExec.
    default: InitCollision(task, &kSmallRuinBox, 1, 4); break;
    }
    task->exec = RuinPillarExec;
    task->display = RuinPillarExec;
    task->destructor = NullFunction;
}

void RuinPillarExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // Registering comes before the early returns below: the pillar stays solid on passes that
    // aren't drawn and when its model is null.
    if (tw->collision != nullptr) RegisterCollision(tw);
    ClearObjectHitFlags(tw, nullptr);
    if (LogicPassesLeft > 0) return;
    Model* model = nullptr;
    // The model is looked up at each draw and not stored, so one bound after the set-up is picked
    // up.
    switch (tw->mode) {
    case kPillarHasira1: model = RuinFootholds.pillar; break;
    case kPillarHasira2: model = LightPuzzle.pillar; break;
    case kPillarSekicyuu: model = RuinFootholds.stonePost; break;
    default: model = RuinFootholds.smallRuin; break;
    }
    if (model == nullptr) return;
    kvPushMatrix(nullptr);
    TranslateTurned(tw);
    SetStageObjectTexlist();
    // Only the first pillar kind uses the plain culled draw; the other kinds go through the sorted
    // one.
    if (tw->mode == kPillarHasira1) DrawModelCulled(model, 1.0f);
    else DrawModelCulledSorted(model, 1, 1.0f);
    kvPopMatrix1();
}
