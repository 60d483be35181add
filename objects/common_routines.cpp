/*
 * Runs placed objects through a first exec that tests the range, settles the texture list and
 * installs the running exec, display and destructor. The first family draws from the pose in the
 * work; the second gives the object its own copy of a template node, registers it as ground and
 * keeps its pose in step with the work. The installed destructor also serves as a mark: the
 * running execs compare it to decide whether they draw. Drawing waits until LogicPassesLeft is 0.
 */
#include "objects/common_routines.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/load/texture_packs.h"
#include "core/frame.h"
#include "core/task.h"
#include "objects/object_movement.h"
#include "objects/object_system.h"
#include "objects/range_out.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"

namespace {

constexpr uint32_t kZCompareLessEqual = 3;
constexpr float kPlayerNearMargin = 16.0f;

using RangeTest = int32_t (*)(Task*);

// One row per first exec: its range test and what it installs.
struct CommonRoutine {
    RangeTest range;
    TaskFunc exec;
    TaskFunc display;
};
const CommonRoutine kCommon = {KillIfOutOfRange, CommonObjectExec, DisplayCommonObject};
// A display routine stands in as exec here, so this row never reaches the RegisterCollision call
// of RunCommonExec.
const CommonRoutine kCommonB = {KillIfOutOfRange, DisplayCommonObject, DisplayCommonObject};
const CommonRoutine kCommonTex = {KillIfOutOfRange, DisplayCommonObjectTex, DisplayCommonObjectTex};
const CommonRoutine kCommonScaled = {KillIfOutOfRange, DisplayCommonObjectScaled, DisplayCommonObjectScaled};
const CommonRoutine kCommonScaledB = {KillIfOutOfRange, CommonObjectExecScaled, DisplayCommonObjectScaled};
const CommonRoutine kCommonFar = {KillIfOutOfRangeCapped, CommonObjectExecFar, DisplayCommonObject};

ObjectNode* NodeOf(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }
TexList* OwnTexlist(const TaskWork* tw) { return static_cast<TexList*>(tw->workPtrB); }

// Steps 1-2 of every first exec: 1 when ranged out.
int32_t RangeAndTexlist(Task* task, RangeTest range) {
    if (range(task)) return 1;
    TaskWork* tw = task->work;
    if (IsStageObjectTexlistLoaded()) {
        // With the stage's list in use the word is cleared, so ReleaseObjectTexlist later finds no
        // list of the object's own to release.
        tw->workPtrB = nullptr;
    } else if (OwnTexlist(tw) != nullptr) {
        LoadTexlist(OwnTexlist(tw));
    }
    return 0;
}

// Returns 1 for a task without work as well as for one ranged out. Otherwise it draws at once, so
// the object does not wait a pass for the installed routines.
int32_t RunFirstExec(Task* task, const CommonRoutine& r) {
    if (task == nullptr || task->work == nullptr) return 1;
    if (RangeAndTexlist(task, r.range)) return 1;
    // Without the stage's list the object stays on this routine and loads
    // its own list again next pass.
    if (IsStageObjectTexlistLoaded()) {
        task->exec = r.exec;
        task->display = r.display;
        // RunCommonExec draws only while this destructor is in place; an object that installs
        // another one must see to its own drawing.
        task->destructor = ReleaseObjectTexlist;
    }
    r.display(task);
    return 0;
}

void UseTexlist(const TaskWork* tw) {
    if (IsStageObjectTexlistLoaded()) {
        SetStageObjectTexlist();
    } else {
        SetTexlist(OwnTexlist(tw));
    }
}

// Leaves a matrix pushed, which the caller must pop. The turns go Z, X, Y, while
// DynColObjectDisplay uses Z, Y, X; the two orders differ as soon as an object is turned about
// both X and Y.
void PushPose(const TaskWork* tw) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

void DrawPlain(Task* task) {
    const TaskWork* tw = task->work;
    UseTexlist(tw);
    // Draw control is shared state: it is saved and put back so the constant material applies to
    // this model alone.
    const uint32_t savedControl = kvDrawControl;
    kvSetDrawControl(savedControl | kDrawControlConstReplace);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    PushPose(tw);
    DrawObjectModel(tw, NodeOf(tw), 1.0f);
    kvPopMatrix1();
    ResetMaterial();
    kvSetDrawControl(savedControl);
}

void RunCommonExec(Task* task, RangeTest range, TaskFunc display) {
    if (range(task)) return;
    TaskWork* tw = task->work;
    RegisterCollision(tw);
    // Cleared after registration on each pass, so a hit bit does not stay set from one pass to the
    // next.
    tw->flags &= static_cast<uint16_t>(~kObjectHitBits);
    if (task->destructor == ReleaseObjectTexlist) display(task);
}

// The node's model reach, for the near test and the registration band.
float NodeRadius(const ObjectNode* node) {
    // A missing node or model counts as radius 0, which leaves the near test with the margin of 16
    // alone.
    const auto* model = node != nullptr ? static_cast<const Model*>(node->model) : nullptr;
    return model != nullptr ? model->radius : 0.0f;
}

void RunDynColExec(Task* task, TaskFunc display) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (ObjectNode* node = NodeOf(tw)) {
        // The ground entry and DynColObjectDisplayNode both work from the node, so a moving object
        // must have its pose copied here on each pass.
        node->position = tw->position;
        node->rotation[0] = tw->rotation.x;
        node->rotation[1] = tw->rotation.y;
        node->rotation[2] = tw->rotation.z;
        // The land collision uses the node only while a player is near.
        if (FindPlayerInSphere(&tw->position, NodeRadius(node) + kPlayerNearMargin)) {
            // The test reaches the model radius plus 16: a model of radius 40 raises the flag for
            // a player within 56 of the object's position.
            tw->flags |= kPlayerNearObject;
        } else {
            tw->flags &= static_cast<uint16_t>(~kPlayerNearObject);
        }
    }
    // An object in the draw tree carries ReleaseDynColTreeObject instead, fails this test and so
    // is not drawn a second time.
    if (task->destructor == ReleaseDynColObject) display(task);
}

void ReleaseNode(Task* task, ObjectNode* node) {
    if (node == nullptr) return;
    // The collision entry refers to the node, so it has to go before the node is freed.
    UnregisterDynamicCollision(task, node);
    FreeDynamicObject(node);
}

} // namespace

// The mesh flag is tested first and then reads the sorted flag as its variant: 0xA000 draws the
// mesh with 0, 0x6000 with 1. Without it, 0x8000 draws sorted with 0 and 0x4000 sorted with 1.
// Null work counts as no flags and draws plainly.
void DrawObjectModel(const TaskWork* work, ObjectNode* node, float scale) {
    if (node == nullptr) return;
    const uint16_t f = work != nullptr ? work->flags : 0;
    if ((f & kDrawVariantMesh) != 0) {
        DrawObjectCulledMesh(node, (f & kDrawVariantSorted) != 0 ? 0 : 1, scale);
    } else if ((f & kDrawVariantSorted) != 0) {
        DrawObjectCulledSorted(node, 0, scale);
    } else if ((f & kDrawVariantSortedB) != 0) {
        DrawObjectCulledSorted(node, 1, scale);
    } else {
        DrawObjectCulled(node, scale);
    }
}

void SetTaskWorkFlag4000(Task* task) {
    if (task != nullptr && task->work != nullptr) task->work->flags |= 0x4000;
}
void SetTaskWorkFlag8000(Task* task) {
    if (task != nullptr && task->work != nullptr) task->work->flags |= 0x8000;
}
void SetTaskWorkFlag6000(Task* task) {
    if (task != nullptr && task->work != nullptr) task->work->flags |= 0x6000;
}
void SetTaskWorkFlagA000(Task* task) {
    if (task != nullptr && task->work != nullptr) task->work->flags |= 0xA000;
}

int32_t ExecCommonObject(Task* task) { return RunFirstExec(task, kCommon); }
int32_t ExecCommonObjectB(Task* task) { return RunFirstExec(task, kCommonB); }
int32_t ExecCommonObjectTex(Task* task) { return RunFirstExec(task, kCommonTex); }
int32_t ExecCommonObjectScaled(Task* task) { return RunFirstExec(task, kCommonScaled); }
int32_t ExecCommonObjectScaledB(Task* task) { return RunFirstExec(task, kCommonScaledB); }
int32_t ExecCommonObjectFar(Task* task) { return RunFirstExec(task, kCommonFar); }
void ExecCommonObjectTask(Task* task) { ExecCommonObject(task); }
void ExecCommonObjectBTask(Task* task) { ExecCommonObjectB(task); }
void ExecCommonObjectTexTask(Task* task) { ExecCommonObjectTex(task); }
void ExecCommonObjectScaledTask(Task* task) { ExecCommonObjectScaled(task); }
void ExecCommonObjectScaledBTask(Task* task) { ExecCommonObjectScaledB(task); }
void ExecCommonObjectFarTask(Task* task) { ExecCommonObjectFar(task); }

void CommonObjectExec(Task* task) { RunCommonExec(task, KillIfOutOfRange, DisplayCommonObject); }
void CommonObjectExecFar(Task* task) { RunCommonExec(task, KillIfOutOfRangeCapped, DisplayCommonObject); }
void CommonObjectExecScaled(Task* task) { RunCommonExec(task, KillIfOutOfRange, DisplayCommonObjectScaled); }

void DisplayCommonObject(Task* task) {
    // The range test comes first and runs even on passes that draw nothing.
    if (KillIfOutOfRange(task) || LogicPassesLeft != 0) return;
    DrawPlain(task);
}

void DisplayCommonObjectTex(Task* task) {
    if (KillIfOutOfRange(task) || LogicPassesLeft != 0) return;
    kvSetZCompare(kZCompareLessEqual);
    DrawPlain(task);
    RestoreZCompare();
}

void DisplayCommonObjectScaled(Task* task) {
    if (KillIfOutOfRange(task) || LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    kvSetZCompare(kZCompareLessEqual);
    UseTexlist(tw);
    PushPose(tw);
    // The work holds scale as an offset from 1, so a zeroed scale means natural size. Offsets 0, 1
    // and -0.5 give 1, 2 and 0.5, and the largest, 2, goes to the draw call as the model's scale.
    const float sx = tw->scale.x + 1.0f, sy = tw->scale.y + 1.0f, sz = tw->scale.z + 1.0f;
    kvScale(nullptr, sx, sy, sz);
    DrawObjectModel(tw, NodeOf(tw), MaxAbsOfThreeFloats(sx, sy, sz));
    kvPopMatrix1();
    RestoreZCompare();
}

void ReleaseObjectTexlist(Task* task) {
    if (task == nullptr || task->work == nullptr) return;
    if (TexList* list = OwnTexlist(task->work)) ReleaseTexlistSafe(list);
}

// Takes the template from word A and keeps the copy in objectPtr. Unlike RunFirstExec it installs
// the running routines on this pass even without the stage's list, and leaves the drawing to them.
// If no node could be made, the last branch is taken, and the draw and release calls skip the null
// node.
int32_t ExecCommonObjectDynCol(Task* task) {
    if (task == nullptr || task->work == nullptr) return 1;
    if (RangeAndTexlist(task, KillIfOutOfRange)) return 1;
    TaskWork* tw = task->work;
    const auto* templ = static_cast<const ObjectNode*>(tw->workPtrA);
    ObjectNode* node = AllocObjectNodeFromTemplate(templ);
    if (node != nullptr) {
        node->rotation[0] = tw->rotation.x;
        node->rotation[1] = tw->rotation.y;
        node->rotation[2] = tw->rotation.z;
        node->position = tw->position;
        // The node already holds its pose here, so the ground is registered where the object
        // stands.
        RegisterDynamicCollision(DynamicCollisionFlagsByRadius(NodeRadius(node), 20.0f, 10.0f, 3.0f), task, node);
    }
    tw->objectPtr = node;
    const bool stageList = IsStageObjectTexlistLoaded();
    if ((tw->flags & kDrawVariantMesh) != 0 && stageList && node != nullptr) {
        task->exec = DynColObjectExecNode;
        task->display = DynColObjectDisplayNode;
        // AddObjectSystemNode must stay last in this condition, since it changes the draw tree and
        // may run only when the earlier tests have passed.
        task->destructor = ReleaseDynColObject;
    } else if (stageList && node != nullptr && AddObjectSystemNode(tw)) {
        // The draw tree draws the copy from now on; the object draws nothing.
        task->exec = DynColObjectExec;
        task->destructor = ReleaseDynColTreeObject;
    } else {
        task->exec = DynColObjectExec;
        task->display = DynColObjectDisplay;
        task->destructor = ReleaseDynColObject;
    }
    return 0;
}

void ExecCommonObjectDynColTask(Task* task) { ExecCommonObjectDynCol(task); }

void DynColObjectExec(Task* task) { RunDynColExec(task, DynColObjectDisplay); }
void DynColObjectExecNode(Task* task) { RunDynColExec(task, DynColObjectDisplayNode); }

void DynColObjectDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    UseTexlist(tw);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    DrawObjectModel(tw, NodeOf(tw), 1.0f);
    kvPopMatrix1();
}

void DynColObjectDisplayNode(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    UseTexlist(tw);
    DrawObjectModel(tw, NodeOf(tw), 1.0f);
}

void ReleaseDynColObject(Task* task) {
    ReleaseObjectTexlist(task);
    if (task == nullptr || task->work == nullptr) return;
    ReleaseNode(task, NodeOf(task->work));
    // Cleared so that a repeated release finds no node and does not free it twice.
    task->work->objectPtr = nullptr;
}

void ReleaseDynColTreeObject(Task* task) {
    ReleaseDynColObject(task);
    if (task == nullptr || task->work == nullptr) return;
    // Word A is what gets taken off the draw tree, so it must not be overwritten while the object
    // is in it.
    RemoveObjectSystemNode(static_cast<ObjectNode*>(task->work->workPtrA));
    task->work->workPtrA = nullptr;
}

// Frees the ground node only; the texture list is left alone, unlike in ReleaseDynColObject.
void ReleaseDynamicObject(Task* task) {
    if (task == nullptr || task->work == nullptr) return;
    ReleaseNode(task, NodeOf(task->work));
    task->work->objectPtr = nullptr;
}

// Only for objects that always have a node; the tests stay, they cost nothing.
void ReleaseDynamicObjectNoCheck(Task* task) { ReleaseDynamicObject(task); }

void FreeTaskThunk(Task* task) { FreeTask(task); }
