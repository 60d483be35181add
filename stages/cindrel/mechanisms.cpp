#include "stages/cindrel/mechanisms.h"

#include <algorithm>
#include <cstring>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"

Model* CindrelFootholdModel = nullptr;

namespace {

constexpr uint16_t kCollisionLive = 0x0100;

float Largest(const Vec3& s) { return std::max({s.x, s.y, s.z}); }
Model* OwnModel(TaskWork* tw) { return static_cast<Model*>(tw->workPtrB); }

} // namespace

uint32_t FootholdLandFlags(float size) {
    if (size <= 30.0f) return 0x60000001;
    if (size <= 100.0f) return 0x40000001;
    if (size <= 200.0f) return 0x20000001;
    return 0x1;
}

void FootholdMain(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 1;
        task->display = DrawFoothold;
        task->destructor = FreeIceObjectWork;
        const float m = Largest(tw->scale);
        if (CindrelFootholdModel == nullptr) return;
        auto* copy = static_cast<Model*>(AllocMemory(sizeof(Model)));
        if (copy == nullptr) return;
        std::memcpy(copy, CindrelFootholdModel, sizeof(Model));
        copy->radius *= m + 1.0f;
        tw->workPtrB = copy;
        ObjectNode* node = AllocDynamicObject();
        if (node == nullptr) return;
        node->flags = kNodeNoChildren;
        node->model = copy;
        node->position = tw->position;
        node->rotation[0] = node->rotation[2] = 0;
        node->rotation[1] = tw->rotation.y;
        node->scale = {tw->scale.x + 1.0f, tw->scale.y + 1.0f, tw->scale.z + 1.0f};
        node->child = node->sibling = nullptr;
        tw->objectPtr = node;
        RegisterDynamicCollision(FootholdLandFlags((m + 1.0f) * 36.0f), task, node);
        return;
    }
    if (KillIfOutOfRange(task)) return;
    const float m = Largest(tw->scale);
    if (GetGlobalStopFlags() == 0) {
        if (FindPlayerInSphere(&tw->position, (m + 1.0f) * 36.0f + 16.0f)) tw->flags |= kCollisionLive;
        else tw->flags &= static_cast<uint16_t>(~kCollisionLive);
    }
    DrawFoothold(task);
}

void DrawFoothold(Task* task) {
    TaskWork* tw = task->work;
    Model* model = OwnModel(tw);
    if (LogicPassesLeft != 0 || model == nullptr) return;
    const Vec3 s{tw->scale.x + 1.0f, tw->scale.y + 1.0f, tw->scale.z + 1.0f};
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, s.x, s.y, s.z);
    DrawModelCulled(model, Largest(s));
    kvPopMatrix1();
}

void BlowMain(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->scale.z = 0.0f;
        task->display = NullFunction;
        task->destructor = NullFunction;
        tw->mode = 1;
    }
    if (KillIfOutOfRange(task)) return;
    if (GetGlobalStopFlags() != 0) {
        tw->scale.z = 0.0f;
        return;
    }
    tw->scale.z += kBlowStep;
    if (tw->scale.z >= kBlowWrap) tw->scale.z = 0.0f;
    if (tw->scale.z == 1.0f) PlaySound(kBlowSound, nullptr, 0, 0);
}

void Blow2Main(Task* task) {
    if (KillIfOutOfRange(task)) return;
    task->work->mode = 1;
}
