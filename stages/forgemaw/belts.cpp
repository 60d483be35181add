#include "stages/forgemaw/belts.h"

#include <algorithm>
#include <vector>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/switches.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/land/ground_cache.h"
#include "stages/common/dynamic_objects.h"
#include "stages/common/platform_carry.h"
#include "stages/forgemaw/gates.h"

BeltModelSet BeltModels{};

namespace {

constexpr float kBeltRangeSq = 250000.0f;

// The band's own UVs, as built: each belt draws them shifted by its scroll.
std::vector<int16_t> baseUvs;

ModelMesh* BandMesh() {
    return BeltModels.belt != nullptr && BeltModels.belt->meshCount > 0 ? &BeltModels.belt->meshes[0] : nullptr;
}

int32_t SpeedValue(const TaskWork* tw) { return static_cast<int16_t>(tw->rotation.x & 0xFFFF); }

uint16_t& Scroll(TaskWork* tw) { return tw->workHalvesA[0]; }

void BuildGround(Task* task, const ObjectNode* model, float length) {
    TaskWork* tw = task->work;
    if (model == nullptr) return;
    if (ObjectNode* node = NewDynamicNodeFrom(model, tw, {~0u, true, false})) {
        node->scale = {1.0f, 1.0f, length};
        tw->workPtrB = node;
        RegisterDynamicCollision(0, task, node);
    }
}

// Its ground counts only while player 0 is within its reach.
void MarkNear(TaskWork* tw, float length) {
    const float reach = length * kBeltNearPerLength + kBeltNearMargin;
    if (Player0DistanceSq(tw) < reach * reach)
        tw->flags |= kTaskDynamicCollision;
    else
        tw->flags &= static_cast<uint16_t>(~kTaskDynamicCollision);
}

void PushBeltPlace(const TaskWork* tw, float length) {
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, 1.0f, 1.0f, length);
}

// The band's UVs, shifted along v by this belt's scroll, then the band.
void DrawBelt(Task* task) {
    if (LogicPassesLeft != 0 || BeltModels.belt == nullptr) return;
    TaskWork* tw = task->work;
    if (ModelMesh* m = BandMesh(); m != nullptr && m->uvs != nullptr) {
        for (size_t i = 1; i < baseUvs.size(); i += 2)
            m->uvs[i] = static_cast<int16_t>(baseUvs[i] + static_cast<int16_t>(Scroll(tw)));
    }
    PushBeltPlace(tw, tw->scale.z);
    DrawModelCulled(BeltModels.belt, 1.0f);
    kvPopMatrix1();
}

void DrawSide(Task* side) {
    if (LogicPassesLeft != 0 || BeltModels.side == nullptr || side->parent == nullptr) return;
    PushBeltPlace(side->work, side->parent->work->scale.z);
    DrawObject(BeltModels.side);
    kvPopMatrix1();
}

void StartBelt(Task* task) {
    TaskWork* tw = task->work;
    tw->scale.z = BeltLength(tw->scale.z);
    BuildGround(task, BeltModels.deck, tw->scale.z);
    task->display = DrawBelt;
    task->destructor = ReleaseDynamicObject10A;
    if (Task* side = CreateChildTask(kTaskWork, BeltSideMain, task); side != nullptr) {
        side->work->position = tw->position;
        side->work->rotation = tw->rotation;
        BuildGround(side, BeltModels.side, tw->scale.z);
        side->display = DrawSide;
        side->destructor = ReleaseDynamicObject10A;
    }
    tw->mode = 1;
}

} // namespace

float BeltLength(float scaleZ) { return std::clamp(scaleZ, kBeltShortest, kBeltLongest); }

float BeltSpeed(int32_t rotationX, float length) {
    return static_cast<float>(rotationX) * length * kBeltSpeedUnit;
}

Vec3 BeltCarry(const TaskWork* belt) {
    const float s = BeltSpeed(SpeedValue(belt), BeltLength(belt->scale.z));
    const Vec3 along = ObjectYaw(belt->rotation.y).ZDirection();
    return {along.x * s, 0.0f, along.z * s};
}

// The carry is fixed when it starts: a belt of speed 0 carries nothing, a
// negative speed runs it backwards.
void ConveyorBeltMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kBeltRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) StartBelt(task);
    PublishPlatformMove(task, BeltCarry(tw));
    MarkNear(tw, tw->scale.z);
    Scroll(tw) = static_cast<uint16_t>(Scroll(tw) - (SpeedValue(tw) & 0xFF));
    PlaySoundEx(kBeltSound, tw, 1, 0, 30, tw);
    RunChildTasks(task);
    DrawBelt(task);
}

void BeltSideMain(Task* side) {
    if (side->parent != nullptr) MarkNear(side->work, side->parent->work->scale.z);
    DrawSide(side);
}

// Stand-ins: the band a dark strip of sixteen triangles along its length,
// 128 long at scale 1, with UVs to scroll; its frame two rails either side.
void BuildBeltModels() {
    using stand_in::Extent;
    BeltModels.belt = stand_in::Band(Extent{{0.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 64.0f}}, 0xFF383838, kBeltTriangles);
    if (ModelMesh* m = BandMesh(); m != nullptr && m->uvs != nullptr) {
        const int n = m->polygonCount * 3 * 2;
        baseUvs.assign(m->uvs, m->uvs + n);
    }
    BeltModels.deck = stand_in::Node(BeltModels.belt);
    ObjectNode* left = stand_in::BoxNode(Extent{{-32.0f, 2.0f, 0.0f}, {2.0f, 3.0f, 64.0f}}, 0xFFB0A020);
    ObjectNode* right = stand_in::BoxNode(Extent{{32.0f, 2.0f, 0.0f}, {2.0f, 3.0f, 64.0f}}, 0xFFB0A020);
    left->sibling = right;
    BeltModels.side = left;
}
