/*
 * Moves the hold's two sorts of container, which share their drawing, set-up and land node. One
 * slides along z with gravity within a slot around its start; the other stands still until the
 * collapse front reaches it, then drifts and turns. Each Main function sets the task up once,
 * hands over to its exec function and runs it straight away. After a move the land node is brought
 * up to date, so the ground stays with the container.
 */
#include "stages/aerolune/containers.h"

#include <algorithm>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "player/collision/collision_info.h"
#include "player/gravity.h"
#include "player/land/ground_cache.h"
#include "stages/aerolune/collapse.h"
#include "stages/common/dynamic_objects.h"
#include "stages/tidemarl/pose.h"

ObjectNode* ContainerObject = nullptr;

namespace {

constexpr uint32_t kSlidingLand = 0x48000000, kDriftingLand = 0x40000001;

// Where it was placed along z, in word A.
float& StartZ(TaskWork* tw) { return tw->workFloatA; }

void DrawContainer(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || ContainerObject == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawObjectCulled(ContainerObject, 1.0f);
    kvPopMatrix1();
}

// Copies the position and the z turn, the parts the two exec functions change. A container without
// a node is left alone.
void FollowNode(TaskWork* tw) {
    auto* node = static_cast<ObjectNode*>(tw->objectPtr);
    if (node == nullptr) return;
    node->position = tw->position;
    node->rotation[2] = tw->rotation.z;
}

void StartContainer(Task* task, uint32_t landFlags) {
    TaskWork* tw = task->work;
    task->display = DrawContainer;
    task->destructor = ReleaseDynamicObjectClear;
    tw->objectPtr = nullptr;
    // Taken before any slide, because the slot's limits are measured from it.
    StartZ(tw) = tw->position.z;
    if (ContainerObject != nullptr) {
        if (ObjectNode* node = NewDynamicNodeFrom(ContainerObject, tw, {})) {
            tw->objectPtr = node;
            RegisterDynamicCollision(landFlags, task, node);
        }
    }
    tw->mode = 1;
}

void ContainerExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kContainerRangeSq)) return;
    TaskWork* tw = task->work;
    if (GetGlobalStopFlags() == 0) {
        const ContainerSlot& slot = ContainerSlotOf(tw->scale.x);
        const float z = tw->position.z + Gravity.z * slot.factor;
        // Gravity.z of 0.5 in the first slot moves it 7.5 a pass; placed at z = 100, it stays
        // between 100 and 310.
        tw->position.z = std::clamp(z, StartZ(tw) + slot.minimum, StartZ(tw) + slot.maximum);
    }
    FollowNode(tw);
    DrawContainer(task);
    RegisterCollision(tw);
}

void DriftingContainerExec(Task* task) {
    TaskWork* tw = task->work;
    // Worked out before the range check, which may end the task, so the position is read while the
    // task still stands.
    const bool reached = CollapseFrontReached(tw->position.x, tw->position.y, tw->position.z) != 0;
    if (KillIfOutOfRangeSq(task, kContainerRangeSq)) {
        // Gone with the deck: it does not come back.
        if (reached) KillObjectAndForget(task);
        return;
    }
    if (reached && GetGlobalStopFlags() == 0) {
        // The drift is slower than the sweeping front's 4 a pass on both axes, so during the sweep
        // a container that was reached stays reached.
        tw->rotation.z = (tw->rotation.z + 0x20) & 0xFFFF;
        tw->position.y += 0.4f;
        tw->position.x += 1.8f;
    }
    FollowNode(tw);
    DrawContainer(task);
}

} // namespace

const ContainerSlot& ContainerSlotOf(float parameter) {
    return parameter < 10.0f ? kContainerSlots[0] : parameter < 20.0f ? kContainerSlots[1] : kContainerSlots[2];
}

void ContainerMain(Task* task) {
    static const CollisionEntry kBody = {0, kShapeBox, 0x77, 0, 0, {0, 30, 0}, 40.0f, 30.0f, 40.0f, 0, {0, 0, 0}};
    if (KillIfOutOfRangeSq(task, kContainerRangeSq)) return;
    // Just the sliding kind has a collision body to register; the drifting one has its land alone.
    InitCollision(task, &kBody, 1, 4);
    StartContainer(task, kSlidingLand);
    task->exec = ContainerExec;
    ContainerExec(task);
}

void DriftingContainerMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kContainerRangeSq)) return;
    StartContainer(task, kDriftingLand);
    task->exec = DriftingContainerExec;
    DriftingContainerExec(task);
}
