/*
 * Creates four kinds of event actor whose mesh seams are closed anew on each pass. An actor's exec
 * first joins the paired vertices for the current frame of the queued motion, then hands over to
 * ExecEventActor. The kind is fixed at creation by the exec function, which selects the join list.
 */
#include "events/objects/actors/joined_actors.h"

#include "core/draw/drawing.h"
#include "core/draw/stage_lights.h"
#include "core/math/morph.h"
#include "core/task.h"
#include "core/work.h"
#include "events/player_control.h"
#include "objects/node_matrices.h"
#include "player/collision/collision_info.h"

namespace {

constexpr int32_t kJoinedActorTaskList = 5;
constexpr int32_t kJoinedActorLightSet = 2;
constexpr uint8_t kJoinedActorCollisionKind = 4;
const CollisionEntry kJoinedActorSphere = {0, kShapeSphere, 0x71, 0xE0, 0, {0, 0, 0}, 0, 0, 0, 0, {0, 0, 0}};

// Two vertex pairs per seam: (6, 2) and (5, 3).
constexpr uint16_t kSeamPairs[] = {6, 2, 5, 3};
// The body's four-pair seam between nodes 1 and 12.
constexpr uint16_t kBodySeamPairs[] = {0, 0, 1, 1, 2, 2, 3, 3};

// Each record holds a pair count, two node numbers and the vertex pairs; a zero count with null
// pairs ends the list.
const JoinRecord kJoinsA[] = {{2, 47, 48, kSeamPairs}, {2, 55, 56, kSeamPairs}, {0, 0, 0, nullptr}};
const JoinRecord kJoinsBC[] = {{2, 35, 36, kSeamPairs}, {2, 43, 44, kSeamPairs}, {0, 0, 0, nullptr}};
const JoinRecord kJoinsD[] = {{4, 1, 12, kBodySeamPairs}, {0, 0, 0, nullptr}};
const JoinRecord* const kJoins[] = {kJoinsA, kJoinsBC, kJoinsBC, kJoinsD};

// Does nothing until a motion is queued.
void JoinQueuedPose(Task* t, const JoinRecord* joins) {
    const PlayerControlWork* c = t->work->control;
    if (c == nullptr || c->motionQueue == nullptr) return;
    JoinMotionVertexes(c->motionQueue->object, c->motionQueue->motion, c->motionFrame, joins);
}

template <int kKind>
void JoinedActorExec(Task* t) {
    // The join comes first, so ExecEventActor works on seams already closed for this frame.
    JoinQueuedPose(t, kJoins[kKind]);
    ApplyLightSet(kJoinedActorLightSet);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    ExecEventActor(t);
    ResetMaterial();
    ApplyLightSet(0);
}

// Unlike the template above, D leaves the light set and material as they are.
void JoinedActorExecD(Task* t) {
    JoinQueuedPose(t, kJoinsD);
    ExecEventActor(t);
}

Task* CreateJoinedActor(TaskFunc exec) {
    Task* t = CreateTask(kTaskWork, kJoinedActorTaskList, exec);
    if (t == nullptr) return nullptr;
    AllocPlayerControlWork(t->work);
    InitCollision(t, &kJoinedActorSphere, 1, kJoinedActorCollisionKind);
    return t;
}

} // namespace

Task* EV_CreateJoinedActorA() { return CreateJoinedActor(JoinedActorExec<0>); }
Task* EV_CreateJoinedActorB() { return CreateJoinedActor(JoinedActorExec<1>); }
Task* EV_CreateJoinedActorC() { return CreateJoinedActor(JoinedActorExec<2>); }
Task* EV_CreateJoinedActorD() { return CreateJoinedActor(JoinedActorExecD); }

// An index outside 0 to 3 gives null.
const JoinRecord* JoinedActorJoins(int32_t kind) { return (kind >= 0 && kind < 4) ? kJoins[kind] : nullptr; }
