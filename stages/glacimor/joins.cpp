/*
 * Sets up a piece of joining land from two parts: the bound tree, which is drawn, and a dynamic
 * node sharing its model and children, which is registered as land. StartJoin prepares either kind
 * and keeps the kind in the work's mode. JoinExec then ends the task outside the join's two acts,
 * moves the node to the work's place and refreshes the player-near flag. GlacimorJoins must be
 * filled before a join's main runs, since the tree is looked up only there.
 */
#include "stages/glacimor/joins.h"

#include <cstdint>

#include "core/ids.h"
#include "core/level_state.h"
#include "core/frame.h"
#include "core/draw/model_drawers.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/model.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"

GlacimorJoinModels GlacimorJoins{};

namespace {

constexpr int8_t kJoin12 = 0, kJoin23 = 1;
constexpr uint32_t kJoin12Cleared = 0x1 | 0x4, kJoin23Cleared = 0x1 | 0x2;
constexpr uint32_t kJoinCollisionFlags = 1;
constexpr float kJoinReach = 16.0f;

ObjectNode* Tree(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->workPtrA); }
ObjectNode* Node(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }

void StartJoin(Task* task, int8_t kind) {
    TaskWork* tw = task->work;
    tw->mode = kind;
    ObjectNode* root = kind == kJoin12 ? GlacimorJoins.act12 : GlacimorJoins.act23;
    tw->workPtrA = root;
    tw->objectPtr = nullptr;
    if (root != nullptr) {
        tw->position = root->position;
        tw->rotation = {0, 0, 0};
        // Without a free node objectPtr stays null: the join is still drawn, but JoinExec has no
        // land to move and leaves the near flag alone.
        if (ObjectNode* node = AllocDynamicObject()) {
            // The bits are masked off the node's copy, so the bound tree keeps its own flags.
            node->flags = root->flags & ~(kind == kJoin12 ? kJoin12Cleared : kJoin23Cleared);
            node->rotation[0] = node->rotation[1] = node->rotation[2] = 0;
            node->scale = {1.0f, 1.0f, 1.0f};
            node->position = root->position;
            node->model = root->model;
            node->child = root->child;
            node->sibling = root->sibling;
            RegisterDynamicCollision(kJoinCollisionFlags, task, node);
            tw->objectPtr = node;
        }
    }
    task->destructor = ReleaseDynamicObject;
    task->exec = JoinExec;
    task->display = DrawJoin;
}

// Act 1 keeps both joins; act 0 keeps only kJoin12, act 2 only kJoin23, and act 3 neither.
bool JoinBelongsHere(int8_t kind) {
    if (CurrentLevel != Level::Glacimor) return false;
    return kind == kJoin12 ? (CurrentAct == 0 || CurrentAct == 1) : (CurrentAct == 1 || CurrentAct == 2);
}

} // namespace

void Act12JoinMain(Task* task) { StartJoin(task, kJoin12); }

void Act23JoinMain(Task* task) {
    if (task->status != nullptr) MarkSetEntryPersistent(task);
    StartJoin(task, kJoin23);
}

void JoinExec(Task* task) {
    TaskWork* tw = task->work;
    if (!JoinBelongsHere(tw->mode)) {
        FreeTask(task);
        return;
    }
    if (ObjectNode* node = Node(tw)) {
        node->position = tw->position;
        node->rotation[0] = tw->rotation.x;
        node->rotation[1] = tw->rotation.y;
        node->rotation[2] = tw->rotation.z;
        const ObjectNode* root = Tree(tw);
        const Model* model = root != nullptr ? static_cast<const Model*>(root->model) : nullptr;
        bool near = false;
        if (model != nullptr) {
            // The model's centre is added unturned, which agrees with the zero rotation StartJoin
            // sets.
            const Vec3 centre{model->center.x + tw->position.x, model->center.y + tw->position.y,
                              model->center.z + tw->position.z};
            near = FindPlayerInSphere(&centre, model->radius + kJoinReach) != 0;
        }
        if (near) tw->flags |= kJoinPlayerNear;
        else tw->flags &= static_cast<uint16_t>(~kJoinPlayerNear);
    }
    DrawJoin(task);
}

void DrawJoin(Task* task) {
    ObjectNode* tree = Tree(task->work);
    // JoinExec calls this on every pass, so the test limits drawing to the pass with none left to
    // run.
    if (LogicPassesLeft != 0 || tree == nullptr) return;
    SetStageObjectTexlist();
    DrawObjectCulled(tree, 1.0f);
}
