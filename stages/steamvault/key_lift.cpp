// The key lift: a platform Ryn raises and lowers with the key in front of
// it, carrying player 0 up and down with it.
#include <algorithm>

#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/steamvault/keys.h"
#include "stages/steamvault/props.h"
#include "stages/steamvault/steamvault.h"

namespace {

ObjectNode* LiftNode(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }

void DrawKeyLift(Task* task) {
    const TaskWork* tw = task->work;
    if (SteamvaultKeys.lift == nullptr || !BeginPlantDraw(tw)) return;
    SetLateDepthBias(kLiftDepthBias);
    DrawObjectCulledSorted(SteamvaultKeys.lift, 0, 1.0f);
    SetLateDepthBias(0.0f);
    kvPopMatrix1();
}

// Up 0.5 a pass, down 0.75, never past the target; what rides it and its
// key go with it, and player 0 is moved by as much.
void MoveLift(Task* task) {
    TaskWork* tw = task->work;
    const KeyFollowerMotion* m = FollowerMotion(task);
    const float was = tw->position.y;
    float& y = tw->position.y;
    y = y < m->target ? std::min(y + kLiftRise, m->target) : std::max(y - kLiftDrop, m->target);
    const float dy = y - was;
    if (dy == 0.0f) return;
    if (ObjectNode* node = LiftNode(tw)) node->position.y = y;
    if (Task* key = task->firstChild) key->work->position.y = y + kLiftKeyAbove;
    Vec3 at{};
    if (GetPlayerHistory(0, 0, &at, nullptr) != 0) SetPlayerPosition(0, at.x, at.y + dy, at.z);
}

void KeyLiftExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kLiftRangeSq)) return;
    TaskWork* tw = task->work;
    DrawKeyLift(task);
    RunChildTasks(task);
    if (tw->mode != 0) return;
    TakeKeyTurns(task);
    MoveLift(task);
    if (FindPlayerInSphere(&tw->position, kLiftNearReach) != 0)
        tw->flags |= kLiftPlayerNear;
    else
        tw->flags &= static_cast<uint16_t>(~kLiftPlayerNear);
}

// Its key stands 15 in front of it and 5 up, facing as the lift does, and
// keeps up to 100 turns each way.
void PlaceKey(Task* task) {
    TaskWork* tw = task->work;
    Task* key = CreateChildTask(kTaskWork, TurningKeyMain, task);
    if (key == nullptr) return;
    const Vec3 ahead = ObjectYaw(tw->rotation.y).ZDirection();
    key->work->position = {tw->position.x - kLiftKeyAhead * ahead.x, tw->position.y + kLiftKeyAbove,
                           tw->position.z - kLiftKeyAhead * ahead.z};
    key->work->rotation.y = tw->rotation.y;
    key->work->scale = {tw->scale.x, static_cast<float>(kLiftKeyMost), static_cast<float>(kLiftKeyMost)};
    key->exec(key);
}

} // namespace

void KeyLiftMain(Task* task) {
    TaskWork* tw = task->work;
    KeyFollowerMotion* m = FollowerMotion(task);
    m->keyId = KeyIdFrom(tw->scale.x);
    m->bottom = m->target = tw->position.y;
    m->top = tw->scale.y + tw->position.y - kLiftTopBelow;
    m->step = kLiftStep;
    if (task->extWork != nullptr)
        for (PlayerCarryRecord& r : task->extWork->Carries())
            r = PlayerCarryRecord{};
    task->display = DrawKeyLift;
    task->destructor = ReleaseDynamicObjectAndChildren;
    if (const ObjectNode* source = SteamvaultKeys.lift) {
        if (ObjectNode* node = NewDynamicNodeFrom(source, tw, {~0u, true, false})) {
            tw->objectPtr = node;
            RegisterDynamicCollision(kLiftLandFlags, task, node);
        }
    }
    tw->flags |= kLiftPlayerNear;
    PlaceKey(task);
    int32_t right = 0, left = 0;
    GetKeyTurnCounts(m->keyId, &right, &left);
    tw->workIntA = right;
    tw->workIntB = left;
    tw->mode = 0;
    task->exec = KeyLiftExec;
    KeyLiftExec(task);
}
