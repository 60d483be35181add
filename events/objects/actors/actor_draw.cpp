/*
 * Places a task's model on the matrix stack and stands an actor on the ground, with the control
 * record deciding what is written back to the task.
 */
#include "events/objects/actors/actor_draw.h"

#include "core/frame.h"
#include "core/work.h"
#include "events/player_control.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"

namespace {
constexpr float kShadowLift = 0.3f;
} // namespace

void PushTaskPlacement(const TaskWork* tw) {
    // The matrix stays pushed on return, so the caller has to pop it after drawing.
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

float ActorGroundStep(TaskWork* tw, float lift, float probeFrom) {
    const PlayerControlWork* c = tw->control;
    int32_t ground[3] = {0, 0, 0};
    const float h = GetGroundHeightAt(tw->position.x, tw->position.y + probeFrom, tw->position.z, ground);
    // Without a control record the call is a plain height query and changes nothing.
    if (c == nullptr) return h;
    if (c->flags & kControlSnapToGround) tw->position.y = h + lift;
    if (c->flags & kControlGroundAngles) {
        tw->rotation.x = ground[0];
        tw->rotation.z = ground[2];
    }
    if (c->shadowSize > 0.0f && LogicPassesLeft == 0) {
        // The shadow height comes from the ground, not from the actor, so it stays down when the
        // actor is not snapped.
        const float at[3] = {tw->position.x, h + kShadowLift, tw->position.z};
        DrawDropShadowAt(ground, at, c->shadowSize);
    }
    return h;
}
