/*
 * Runs an event actor whose body changes shape by moving the vertices of its mesh parts toward
 * stored shapes. EV_SetShapeFrogAction only arms the record; FrogExec then calls StepShapes, which
 * reads the action's step table and blends the parts, and afterwards draws the result on the last
 * logic pass. The parts live in the shared EventActorModelSlots, so the destructor copies the base
 * points back before the task goes.
 */
#include "events/objects/actors/shape_frog.h"

#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_trace.h"
#include "events/objects/actors/actor_draw.h"
#include "events/objects/actors/actor_models.h"
#include "events/player_control.h"
#include "objects/ground_query.h"
#include "objects/node_matrices.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_buffers.h"
#include "platform/kv/texture_manager.h"
#include "player/collision/collision_info.h"

Task* ShapeFrogTask = nullptr;

namespace {

constexpr int32_t kFrogTaskList = 5;
constexpr int32_t kFrogLightSet = 2;
constexpr uint32_t kFrogDrawControl = 16;
constexpr float kFrogStandHeight = 1.8f;
constexpr uint8_t kFrogRestoreAction = 7;
constexpr int kFrogHalf = 4; // parts 0-3 the front half, 4-6 the back
// The sizes in this template are all zero, and FrogExec registers the collision only while a is
// above zero, so the frog collides with nothing until its entry is given a size.
const CollisionEntry kFrogSphere = {0, kShapeSphere, 0x71, 0xE0, 0, {0, 0, 0}, 0, 0, 0, 0, {0, 0, 0}};
constexpr uint8_t kFrogCollisionKind = 4;

FrogShapeRecord* RecordOf(Task* t) {
    return (t != nullptr && t->work != nullptr) ? static_cast<FrogShapeRecord*>(t->work->objectPtr) : nullptr;
}

// The step {frames, shape} at an index of an action's table; null past its end.
const uint8_t* StepOf(uint8_t action, uint8_t index) {
    if (action >= kFrogActionCount) return nullptr;
    const uint8_t* table = EventActorModelSlots.frogSteps[action];
    if (table == nullptr) return nullptr;
    // A frame count of 0 ends the table. For the bytes 10, 1, 5, 2, 0 an index of 2 returns the
    // end marker, which StepShapes takes as the signal to go still, and an index of 3 returns null
    // instead of reading on.
    for (uint8_t i = 0; i < index; ++i) {
        if (table[2 * i] == 0) return nullptr;
    }
    return &table[2 * index];
}

// Moves the part from where the previous frames left it toward the step's
// shape: after the blend went from `before` to `after`, the points lie
// `after` of the way from where the step found them, whatever shape that was.
void BlendPart(FrogMeshPart& part, uint8_t shape, float before, float after) {
    if (part.model == nullptr || part.model->points == nullptr || part.base == nullptr || part.shapes == nullptr ||
        shape >= part.shapeCount || part.shapes[shape] == nullptr) {
        return;
    }
    const Vec3* target = part.shapes[shape];
    // The points already hold the result of the earlier passes, so only the share of the remaining
    // distance is scaled. In a four-frame step kept is 0.75, 0.667, 0.5 and 0, which leaves 0.75,
    // 0.5, 0.25 and 0 of the first distance. At a blend of 1 the points equal the target; the test
    // on before avoids a division by zero.
    const float kept = before < 1.0f ? (1.0f - after) / (1.0f - before) : 0.0f;
    for (uint32_t v = 0; v < part.model->vertexCount; ++v) {
        Vec3& p = part.model->points[v];
        p = {target[v].x + (p.x - target[v].x) * kept, target[v].y + (p.y - target[v].y) * kept,
             target[v].z + (p.z - target[v].z) * kept};
    }
    kvRefreshModelBuffers(part.model);
}

// Blends the parts from..to toward the step's shape.
void BlendParts(const uint8_t* step, float before, float after, int from, int to) {
    if (step == nullptr) return;
    for (int p = from; p < to; ++p) BlendPart(EventActorModelSlots.frogParts[p], step[1], before, after);
}

void RestoreBaseShapes() {
    for (FrogMeshPart& part : EventActorModelSlots.frogParts) {
        if (part.model != nullptr && part.model->points != nullptr && part.base != nullptr) {
            std::memcpy(part.model->points, part.base, part.model->vertexCount * sizeof(Vec3));
            kvRefreshModelBuffers(part.model);
        }
    }
}

// Handles one state per call. Loading a step moves nothing, so a step of 4 frames takes five
// calls: one to set blendStep to 0.25 and four to blend. When the blend reaches 1 the index
// advances, and the next call either loads another step or finds the end and goes still.
void StepShapes(FrogShapeRecord* r) {
    switch (r->state) {
    case FrogShapeState::NextStep:
    case FrogShapeState::NextStepBoth: {
        const uint8_t* step = StepOf(r->action, r->stepIndex);
        const uint8_t n = step != nullptr ? step[0] : 0;
        if (n != 0) {
            r->blend = 0.0f;
            r->blendStep = 1.0f / static_cast<float>(n);
            r->state = r->state == FrogShapeState::NextStep ? FrogShapeState::Blend : FrogShapeState::BlendBoth;
        } else {
            r->state = FrogShapeState::Still;
        }
        break;
    }
    case FrogShapeState::Blend:
    case FrogShapeState::BlendBoth: {
        const float before = r->blend;
        r->blend += r->blendStep;
        if (r->blend > 1.0f) r->blend = 1.0f;
        const uint8_t* step = StepOf(r->action, r->stepIndex);
        if (r->state == FrogShapeState::Blend) {
            BlendParts(step, before, r->blend, 0, kFrogPartCount);
        } else {
            // Both halves of the body: this action's table and the next one's.
            BlendParts(step, before, r->blend, 0, kFrogHalf);
            // The second table supplies only the shape; the timing comes from the first. Action 2
            // therefore takes its back half from table 3. If that table is missing or already
            // ended, StepOf returns null and the back half stays as it is.
            BlendParts(StepOf(static_cast<uint8_t>(r->action + 1), r->stepIndex), before, r->blend, kFrogHalf,
                       kFrogPartCount);
        }
        if (r->blend >= 1.0f) {
            ++r->stepIndex;
            r->state = r->state == FrogShapeState::Blend ? FrogShapeState::NextStep : FrogShapeState::NextStepBoth;
        }
        break;
    }
    case FrogShapeState::Restore:
        RestoreBaseShapes();
        r->state = FrogShapeState::Still;
        break;
    default:
        break;
    }
}

void FrogDisplay(Task* t) {
    TaskWork* tw = t->work;
    PlayerControlWork* c = tw->control;
    const uint32_t savedControl = kvDrawControl;
    kvSetDrawControl(kFrogDrawControl);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (0x8000 - tw->rotation.y) kvRotateY(nullptr, 0x8000 - tw->rotation.y);
    ObjectNode* tree = EventActorModelSlots.frogTree;
    if (c != nullptr && c->motionQueue != nullptr) {
        // The queued motions play on the frog's own tree.
        if (tree != nullptr) c->motionQueue->object = tree;
        // The seams are joined after StepShapes has moved the vertices and before the motion is
        // drawn, using the same motion frame as the control.
        if (EventActorModelSlots.frogJoins != nullptr) {
            JoinMotionVertexes(c->motionQueue->object, c->motionQueue->motion, c->motionFrame,
                               EventActorModelSlots.frogJoins);
        }
        PlayControlMotionDefault(tw);
    } else if (tree != nullptr) {
        if (EventActorModelSlots.frogTexlist != nullptr) SetTexlist(EventActorModelSlots.frogTexlist);
        ApplyLightSet(kFrogLightSet);
        DrawObject(tree);
        ApplyLightSet(0);
    }
    kvPopMatrix1();
    ResetMaterial();
    kvSetDrawControl(savedControl);
}

void FrogExec(Task* t) {
    TaskWork* tw = t->work;
    if (FrogShapeRecord* r = RecordOf(t)) StepShapes(r);
    PlayerControlWork* c = tw->control;
    if (c != nullptr) {
        if (c->pathQueue != nullptr) FollowControlPath(tw);
        ActorGroundStep(tw, kFrogStandHeight, 0.0f);
    }
    if (LogicPassesLeft == 0) FrogDisplay(t);
    if (tw->collision != nullptr && tw->collision->entries != nullptr && tw->collision->entries[0].a > 0.0f) {
        RegisterCollision(tw);
    }
}

// The shared mesh leaves the scene in its loaded shape.
void FrogDestructor(Task* t) {
    if (ShapeFrogTask == t) ShapeFrogTask = nullptr;
    RestoreBaseShapes();
    if (FrogShapeRecord* r = RecordOf(t)) {
        FreeMemory(r);
        t->work->objectPtr = nullptr;
    }
}

void FrogInit(Task* t) {
    t->exec = FrogExec;
    t->display = FrogDisplay;
    FrogExec(t);
}

} // namespace

// The record, control and collision are made with the task, so that an
// action set before the frog's first pass is kept.
Task* EV_CreateShapeFrog() {
    Task* t = CreateTask(kTaskWork, kFrogTaskList, FrogInit);
    if (t == nullptr) return ShapeFrogTask;
    // If this allocation fails, RecordOf returns null: the frog is still moved and drawn, but its
    // shape does not change and actions set on it are ignored.
    t->work->objectPtr = AllocMemoryZero(1, sizeof(FrogShapeRecord));
    AllocPlayerControlWork(t->work);
    InitCollision(t, &kFrogSphere, 1, kFrogCollisionKind);
    t->destructor = FrogDestructor;
    ShapeFrogTask = t;
    TraceSceneMade(t, SceneMade::Named, nullptr, "frog");
    return t;
}

// Restarts the action's table from step 0 without resetting the mesh, so the first blend sets out
// from whatever shape is on screen. Actions 2 and 4 also use the table after their own; action 7
// has no blend and puts the base shape back on the next pass.
void EV_SetShapeFrogAction(uint8_t action) {
    FrogShapeRecord* r = RecordOf(ShapeFrogTask);
    if (r == nullptr) return;
    r->action = action;
    r->stepIndex = 0;
    r->blend = 0.0f;
    r->blendStep = 0.0f;
    if (action == 2 || action == 4) r->state = FrogShapeState::NextStepBoth;
    else if (action == kFrogRestoreAction) r->state = FrogShapeState::Restore;
    else r->state = FrogShapeState::NextStep;
}
