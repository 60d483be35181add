/*
 * Makes the scripted figures of event scenes and runs each as a task. A create call makes the
 * task, in most cases with its control record, and the task's first run swaps in the lasting exec.
 * From then on the exec moves the figure along its path, advances its frame and, on the last logic
 * pass, draws it. Models are read from EventActorModelSlots at the moment of use, and a draw skips
 * what is not bound. The pursuer and the head figure are also kept in globals, through which later
 * script calls change their speed or motion row.
 */
#include "events/objects/actors/event_actors.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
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
#include "platform/kv/texture_manager.h"
#include "player/collision/collision_info.h"

// The slots start null and are read afresh at each draw, so a model bound after its actor was made
// still shows.
EventActorModels EventActorModelSlots = {};
Task* RynRobotTask = nullptr;
Task* HeadActorTask = nullptr;

namespace {

constexpr int32_t kRobotTaskList = 3;
constexpr int32_t kFigureTaskList = 5;
constexpr int32_t kActorLightSet = 2;
constexpr uint32_t kActorDrawControl = 16;
constexpr uint32_t kPursuerDrawControl = 32;
// Q701Display tests nodeCount against this, so a motion must have at least 55 nodes before the
// part is drawn on it.
constexpr uint32_t kQ701PartNode = 54;
constexpr uint32_t kShapeCarrierNode = 12;
constexpr int32_t kQ701PartAngleStep = 1024; // one bob in 64 frames
constexpr uint32_t kCarMaterial = 2;         // the car body's third material
constexpr uint32_t kCarDrivingTexture = 12;
constexpr float kPathActorDrop = 3.0f;
constexpr float kRestProbeLift = 1.0f;

// The one sphere the path and face actors register once a script sizes it.
const CollisionEntry kActorSphere = {0, kShapeSphere, 0x71, 0xE0, 0, {0, 0, 0}, 0, 0, 0, 0, {0, 0, 0}};
constexpr uint8_t kActorCollisionKind = 4;

// Several logic passes can run for one drawn frame. The execs draw only when none is left, so
// movement keeps its pace and the figure is drawn once.
bool DrawsThisPass() { return LogicPassesLeft == 0; }

PlayerControlWork* ControlOf(Task* t) { return t->work->control; }

// Follows the path, stands on the ground (`lift` above it) and casts the
// shadow. A floor at the probe's own height is not found, so an actor that
// rests exactly on the ground and probed from its own height would lose the
// ground on its next pass and drop to the no-ground height: a snapped actor
// probes from 1 above where it rests, as the face actor does.
void GroundStep(Task* t, float lift) {
    PlayerControlWork* c = ControlOf(t);
    // Without a control record there is no path, no ground flag and no shadow setting to go by, so
    // the figure stays where it was put.
    if (c == nullptr) return;
    if (c->pathQueue != nullptr) FollowControlPath(t->work);
    // The car passes a lift of -3 and rests 3 under the ground, so its probe starts 1 - (-3) = 4
    // above its own position, which is 1 above the ground. With a lift of 0 the offset is 1.
    ActorGroundStep(t->work, lift, (c->flags & kControlSnapToGround) ? kRestProbeLift - lift : 0.0f);
}

// The white, unclipped look of the robots: draw control and material set
// for the drawing and put back after.
struct ActorLook {
    uint32_t savedControl;
    // The member is filled before the body runs, so the old control is read before
    // kvSetDrawControl replaces it.
    explicit ActorLook(uint32_t control) : savedControl(kvDrawControl) {
        kvSetDrawControl(control);
        SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // Runs when the display's scope ends, so the look is put back after the matrix pop and also on
    // an early return.
    ~ActorLook() {
        ResetMaterial();
        kvSetDrawControl(savedControl);
    }
};

// Draws a model that has no motion to play and goes back to light set 0. With a null texlist the
// current one stays in use.
void DrawStill(ObjectNode* body, TexList* texlist) {
    if (body == nullptr) return;
    if (texlist != nullptr) SetTexlist(texlist);
    ApplyLightSet(kActorLightSet);
    DrawObject(body);
    ApplyLightSet(0);
}

Task* CreateActor(int32_t list, TaskFunc init, bool controlNow) {
    Task* t = CreateTask(kTaskWork, list, init);
    // Giving the record here and not at the first run lets a scene queue motions and paths as soon
    // as the create call returns.
    if (t != nullptr && controlNow) AllocPlayerControlWork(t->work);
    return t;
}

// ---- the Q-70x robots ----

void RobotDisplay(Task* t) {
    TaskWork* tw = t->work;
    const EventRobotModel* model = static_cast<const EventRobotModel*>(tw->workPtrA);
    ActorLook look(kActorDrawControl);
    PushTaskPlacement(tw);
    PlayerControlWork* c = ControlOf(t);
    // A queued motion wins; the still body shows whenever the queue is empty.
    if (c != nullptr && c->motionQueue != nullptr) PlayControlMotionDefault(tw);
    else if (model != nullptr) DrawStill(model->body, model->texlist);
    kvPopMatrix1();
}

void RobotExec(Task* t) {
    GroundStep(t, 0.0f);
    if (DrawsThisPass()) RobotDisplay(t);
}

// Each robot gets its own instance of this init, with the slot picked at compile time. With
// kAttachAtFirstRun the control record is made only in this run, so a scene has to wait for it
// before queueing anything.
template <EventRobotModel EventActorModels::*Slot, bool kAttachAtFirstRun>
void RobotInit(Task* t) {
    t->work->objectWord = 0;
    t->work->workPtrB = nullptr;
    // Which robot it is, so one exec serves the three.
    t->work->workPtrA = &(EventActorModelSlots.*Slot);
    if (kAttachAtFirstRun) AllocPlayerControlWork(t->work);
    t->exec = RobotExec;
    t->display = RobotDisplay;
    t->destructor = NullFunction;
    // Runs the exec at once, so the first pass already moves and draws the robot.
    RobotExec(t);
}

// ---- Q-701 ----

void DrawQ701Part(const Matrix& carrier, float x, float y) {
    ObjectNode* part = EventActorModelSlots.q701Part;
    if (part == nullptr) return;
    // The carrier matrix already holds the robot's placement, so x and y move the part along the
    // node's own axes.
    kvPushMatrix(&carrier);
    kvTranslate(nullptr, x, y, 0.0f);
    if (EventActorModelSlots.q701PartTexlist != nullptr) SetTexlist(EventActorModelSlots.q701PartTexlist);
    DrawObject(part);
    kvPopMatrix1();
}

void Q701Display(Task* t) {
    TaskWork* tw = t->work;
    // The sine left by Q701Exec, from -1 to 1. With a motion playing the part moves between 1.5
    // and 3.5, on the still body between 4 and 6.
    const float partHeight = tw->objectFloat;
    ActorLook look(kActorDrawControl);
    ApplyLightSet(kActorLightSet);
    PushTaskPlacement(tw);
    PlayerControlWork* c = ControlOf(t);
    if (c != nullptr && c->motionQueue != nullptr) {
        // The pose just drawn: the queue may move on while it plays.
        const Action shown{c->motionQueue->object, c->motionQueue->motion};
        // Read before the motion is played, so that the carrier node is worked out for the pose on
        // screen and the part does not run ahead of the body.
        const float frame = c->motionFrame;
        PlayControlMotionDefault(tw);
        Matrix here, carrier;
        kvGetMatrix(&here);
        if (CalcMotionNodeMatrices(&here, &shown, frame, kQ701PartNode, &carrier) &&
            NodeMatrices.nodeCount > kQ701PartNode) {
            DrawQ701Part(carrier, 5.0f, partHeight + 2.5f);
        }
    } else if (ObjectNode* body = EventActorModelSlots.q701Body) {
        if (EventActorModelSlots.q701Texlist != nullptr) SetTexlist(EventActorModelSlots.q701Texlist);
        DrawObject(body);
        Matrix here;
        kvGetMatrix(&here);
        if (const Matrix* carrier = CalcObjectNodeMatrices(&here, body, kQ701PartNode)) {
            DrawQ701Part(*carrier, 5.5f, partHeight + 5.0f);
        }
    }
    kvPopMatrix1();
    ApplyLightSet(0);
}

void Q701Exec(Task* t) {
    GroundStep(t, 0.0f);
    TaskWork* tw = t->work;
    tw->objectFloat = kvSin(tw->workIntB);
    // Steps on each logic pass, drawn or not, so the bob keeps its time.
    tw->workIntB += kQ701PartAngleStep;
    if (DrawsThisPass()) Q701Display(t);
}

void Q701Init(Task* t) {
    t->exec = Q701Exec;
    t->display = Q701Display;
    Q701Exec(t);
}

// ---- Ryn's pursuer ----

void PursuerDisplay(Task* t) {
    TaskWork* tw = t->work;
    const PursuerMotionRow* rows = EventActorModelSlots.pursuerRows;
    // Leaves before any draw state is changed, so there is nothing to put back.
    if (rows == nullptr) return;
    const PursuerMotionRow& row = rows[tw->workWordA];
    const float frame = tw->objectFloat;
    const uint32_t savedControl = kvDrawControl;
    ApplyLightSet(kActorLightSet);
    kvSetDrawControl(kPursuerDrawControl);
    SetMaterial(0.0f, 0.8f, 0.8f, 0.8f);
    if (EventActorModelSlots.pursuerTexlist != nullptr) SetTexlist(EventActorModelSlots.pursuerTexlist);
    PushTaskPlacement(tw);
    if (row.body != nullptr) DrawAction(row.body, frame);
    if (row.second != nullptr) DrawAction(row.second, frame);
    if (row.node != nullptr) {
        DrawAction(row.node, frame);
        Matrix here, carrier;
        // Taken under the pushed placement, so the carrier matrix includes the pursuer's own
        // position and rotation.
        kvGetMatrix(&here);
        if (row.shapeObject != nullptr && row.shapeMotion != nullptr &&
            CalcMotionNodeMatrices(&here, row.node, frame, kShapeCarrierNode, &carrier) &&
            NodeMatrices.nodeCount > kShapeCarrierNode) {
            kvPushMatrix(&carrier);
            DrawShapeMotion(row.shapeObject, row.node->motion, row.shapeMotion, frame);
            kvPopMatrix1();
        }
    }
    kvPopMatrix1();
    ResetMaterial();
    kvSetDrawControl(savedControl);
    ApplyLightSet(0);
}

void PursuerExec(Task* t) {
    GroundStep(t, 0.0f);
    TaskWork* tw = t->work;
    tw->objectFloat += tw->workFloatB;
    const PursuerMotionRow* rows = EventActorModelSlots.pursuerRows;
    const Action* node = rows != nullptr ? rows[tw->workWordA].node : nullptr;
    // The node action alone sets the loop length. With a frameCount of 30 last is 29, and at speed
    // 1 the loop shows frames 0 to 28. With no motion last is 0 and a speed of 0 or more keeps the
    // frame at 0.
    const float last = (node != nullptr && node->motion != nullptr) ? static_cast<float>(node->motion->frameCount) - 1.0f : 0.0f;
    if (tw->objectFloat >= last) tw->objectFloat = 0.0f;
    if (DrawsThisPass()) PursuerDisplay(t);
}

void ClearSlotOf(Task* t) {
    // A newer actor may have taken the slot; freeing an older one must then leave it alone.
    if (RynRobotTask == t) RynRobotTask = nullptr;
    if (HeadActorTask == t) HeadActorTask = nullptr;
}

void PursuerInit(Task* t) {
    t->work->objectFloat = 0.0f;
    t->work->workWordA = 0;
    // The first run sets the speed to 1, so a speed from EV_SetRynRobotParam counts from after
    // this run.
    t->work->workFloatB = 1.0f;
    t->exec = PursuerExec;
    t->display = PursuerDisplay;
    t->destructor = ClearSlotOf;
    PursuerExec(t);
}

// ---- the car on a path ----

ModelMaterial* CarMaterial() {
    ObjectNode* car = EventActorModelSlots.car;
    Model* m = car != nullptr ? static_cast<Model*>(car->model) : nullptr;
    // A car with fewer than three materials, or no car at all, gives null, and SetCarTexture then
    // does nothing.
    return (m != nullptr && m->materials != nullptr && m->materialCount > kCarMaterial) ? &m->materials[kCarMaterial]
                                                                                        : nullptr;
}

void SetCarTexture(uint32_t number) {
    // The number sits in the low 16 bits: with 12, 0xABCD0005 becomes 0xABCD000C and the upper
    // half stays.
    if (ModelMaterial* mat = CarMaterial()) mat->texture = (mat->texture & 0xFFFF0000u) | (number & 0xFFFFu);
}

void PathActorDisplay(Task* t) {
    TaskWork* tw = t->work;
    ObjectNode* car = EventActorModelSlots.car;
    if (car == nullptr) return;
    // The material belongs to the slot's model and not to this task, so the driving texture goes
    // in for this draw only and the number saved at creation is written back at the end.
    SetCarTexture(kCarDrivingTexture);
    if (EventActorModelSlots.carTexlist != nullptr) SetTexlist(EventActorModelSlots.carTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Only the turn about y is used; the task's other two angles do not show on the car.
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObject(car);
    kvPopMatrix1();
    SetCarTexture(tw->workWordB);
}

void RegisterWhenSized(Task* t) {
    TaskWork* tw = t->work;
    // The sphere starts with a size of 0, so the car has no collision until a script gives its
    // first entry a positive one.
    if (tw->collision != nullptr && tw->collision->entries != nullptr && tw->collision->entries[0].a > 0.0f) {
        RegisterCollision(tw);
    }
}

void PathActorExec(Task* t) {
    GroundStep(t, -kPathActorDrop);
    if (DrawsThisPass()) PathActorDisplay(t);
    // Comes after the ground step, so the sphere is registered where the car stands now, and on
    // each logic pass, not just the drawn ones.
    RegisterWhenSized(t);
}

void PathActorDestructor(Task* t) { SetCarTexture(t->work->workWordB); }

void PathActorInit(Task* t) {
    t->exec = PathActorExec;
    t->display = PathActorDisplay;
    t->destructor = PathActorDestructor;
    PathActorExec(t);
}

// ---- the face actor: the common event actor, all in its exec ----

void FaceActorInit(Task* t) {
    t->exec = ExecEventActor;
    ExecEventActor(t);
}

// ---- the head actor ----

const HeadActorRow* HeadRowOf(const TaskWork* tw) {
    const HeadActorRow* rows = EventActorModelSlots.headRows;
    // Unbound rows or a number out of range give null, and the callers then skip the drawing and
    // the change of row.
    return (rows != nullptr && tw->workWordB < kHeadActorRowCount) ? &rows[tw->workWordB] : nullptr;
}

void HeadActorDisplay(Task* t) {
    TaskWork* tw = t->work;
    const HeadActorRow* row = HeadRowOf(tw);
    if (row == nullptr || row->body == nullptr) return;
    const float frame = tw->workFloatA;
    ApplyLightSet(kActorLightSet);
    PushTaskPlacement(tw);
    if (EventActorModelSlots.headBodyTexlist != nullptr) SetTexlist(EventActorModelSlots.headBodyTexlist);
    DrawAction(row->body, frame);
    Matrix here, carrier;
    kvGetMatrix(&here);
    // The head is a separate object hung on node 12 of the body's pose. Both use the same frame,
    // so they stay in step.
    if (row->headObject != nullptr && row->headShape != nullptr &&
        CalcMotionNodeMatrices(&here, row->body, frame, kShapeCarrierNode, &carrier) &&
        NodeMatrices.nodeCount > kShapeCarrierNode) {
        if (EventActorModelSlots.headTexlist != nullptr) SetTexlist(EventActorModelSlots.headTexlist);
        kvPushMatrix(&carrier);
        DrawShapeMotion(row->headObject, row->body->motion, row->headShape, frame);
        kvPopMatrix1();
    }
    kvPopMatrix1();
    ApplyLightSet(0);
}

void HeadActorExec(Task* t) {
    TaskWork* tw = t->work;
    tw->workFloatA += tw->objectFloat;
    const HeadActorRow* row = HeadRowOf(tw);
    // With 40 frames and the starting speed of 0.5, frame 39 is reached after 78 passes; the row's
    // next then takes over at frame 0. A row that names itself loops.
    if (row != nullptr && row->body != nullptr && row->body->motion != nullptr &&
        tw->workFloatA >= static_cast<float>(row->body->motion->frameCount) - 1.0f) {
        tw->workWordB = row->next;
        tw->workFloatA = 0.0f;
    }
    PlayerControlWork* c = ControlOf(t);
    // Only the path is followed. No ground step runs, so nothing here fits the figure to the floor
    // or casts its shadow.
    if (c != nullptr && c->pathQueue != nullptr) FollowControlPath(tw);
    if (DrawsThisPass()) HeadActorDisplay(t);
}

void HeadActorInit(Task* t) {
    t->exec = HeadActorExec;
    t->display = HeadActorDisplay;
    t->destructor = ClearSlotOf;
    HeadActorExec(t);
}

// A made actor, named in the scene's trace.
Task* Named(Task* t, const char* name) {
    // The task is handed back unchanged, so a create call can trace and return it in one
    // expression.
    TraceSceneMade(t, SceneMade::Named, nullptr, name);
    return t;
}

} // namespace

Task* EV_CreateQ703Actor() {
    return Named(CreateActor(kRobotTaskList, RobotInit<&EventActorModels::q703, false>, true), "q703");
}
Task* EV_CreateQ704Actor() {
    return Named(CreateActor(kRobotTaskList, RobotInit<&EventActorModels::q704, false>, true), "q704");
}
Task* EV_CreateQ705Actor() {
    return Named(CreateActor(kRobotTaskList, RobotInit<&EventActorModels::q705, true>, false), "q705");
}

Task* EV_CreateQ701Actor() { return Named(CreateActor(kRobotTaskList, Q701Init, true), "q701"); }

Task* EV_CreateRynRobot() {
    Task* t = CreateActor(kRobotTaskList, PursuerInit, true);
    if (t != nullptr) {
        t->work->workFloatB = 1.0f;
        // Set only on success, so a failed create leaves an earlier pursuer in the slot.
        RynRobotTask = t;
    }
    return Named(t, "pursuer");
}

void EV_SetRynRobotParam(float speed) {
    if (RynRobotTask != nullptr) RynRobotTask->work->workFloatB = speed;
}

Task* EV_CreatePathActor() {
    Task* t = CreateActor(kRobotTaskList, PathActorInit, true);
    if (t == nullptr) return nullptr;
    InitCollision(t, &kActorSphere, 1, kActorCollisionKind);
    const ModelMaterial* mat = CarMaterial();
    // Has to be stored before the first draw, because PathActorDisplay ends by writing workWordB
    // back into the material.
    t->work->workWordB = mat != nullptr ? (mat->texture & 0xFFFFu) : 0;
    return Named(t, "car");
}

Task* EV_CreateFaceActor() {
    Task* t = CreateActor(kFigureTaskList, FaceActorInit, true);
    if (t != nullptr) InitCollision(t, &kActorSphere, 1, kActorCollisionKind);
    return Named(t, "face");
}

Task* EV_CreateHeadActor() {
    Task* t = CreateActor(kFigureTaskList, HeadActorInit, true);
    // Stored before the null test, so a failed create empties the slot and later
    // EV_SetHeadActorMotion calls do nothing.
    HeadActorTask = t;
    if (t == nullptr) return nullptr;
    t->work->objectFloat = 0.5f;
    t->work->workFloatA = 0.0f;
    t->work->workWordB = 0;
    t->work->scale = {0.0f, 0.0f, 0.0f};
    return Named(t, "head");
}

void EV_SetHeadActorMotion(uint32_t row, float speed) {
    if (HeadActorTask == nullptr) return;
    TaskWork* tw = HeadActorTask->work;
    // An unknown row falls back to row 0, which keeps the stored number in range for HeadRowOf.
    tw->workWordB = row < kHeadActorRowCount ? row : 0;
    tw->workFloatA = 0.0f;
    tw->objectFloat = speed;
}
