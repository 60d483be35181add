// The hall's gold counter, its pile and its wall. The counter is the
// stage's own: it stays whether or not a pile stands in range, so rings
// banked as gold are never lost and the wall, once open, stays open.
#include "stages/jackorra/gold.h"

#include <algorithm>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/common/collision_rows.h"
#include "stages/common/dynamic_objects.h"
#include "stages/jackorra/hall_kinds.h"
#include "stages/jackorra/jackorra.h"
#include "stages/jackorra/zibex_statue.h"

ObjectNode* GoldPileModel = nullptr;

namespace {

// The pile's two scroll entries: its first mesh's pairs run along u, its
// second's along v the other way; a mesh gives no more pairs than it has.
UvScrollEntry PileScroll[2];
int16_t PileScrollBuffer[kUvScrollPairs * 2];

void RememberPileScroll() {
    PileScroll[0] = PileScroll[1] = UvScrollEntry{};
    const auto* model = GoldPileModel != nullptr ? static_cast<const Model*>(GoldPileModel->model) : nullptr;
    if (model == nullptr) return;
    constexpr int16_t kPairs[2] = {90, 6};
    constexpr uint16_t kU[2] = {2, 0}, kV[2] = {0, 65534};
    for (int i = 0; i < 2 && i < model->meshCount; ++i) {
        ModelMesh* mesh = &model->meshes[i];
        const auto pairs = static_cast<int16_t>(std::min<uint32_t>(kPairs[i], MeshUvPairs(mesh)));
        PileScroll[i] = {mesh, pairs, kU[i], kV[i], nullptr};
    }
    SaveUvScrollOriginals(PileScroll, 2);
}

} // namespace
TaskWork* GoldPileWork = nullptr;

namespace {

constexpr float kPileRange = 360010.0f;
constexpr uint32_t kPileLandFlags = 0x8000000;
constexpr float kPileBoxLift = 41.0f;
constexpr uint8_t kPileCollisionKind = 4, kWallCollisionKind = 8;
constexpr float kWallMargin = 10.0f;
constexpr float kPileVisibleRadius = 190.0f;
constexpr CollisionEntry kPileBox = {0, kShapeBox, 0x77, 0, 0, {0, -8.0f, 0}, 69.0f, 8.0f, 81.0f, 0, {0, 0, 0}};
constexpr CollisionEntry kWallShape = WithPerFrameFlags({0, kShapeWall, 0x77, 0, 0, {0, 0, 0}, 0, 0, 0, 0, {0, 0, 0}}, 0xE0);
constexpr int8_t kWallSetUp = 0, kWallStanding = 1;

// The pile's work: its height offset in work word B, its gold level in
// subMode, its pass counter in the half word, its land node in the
// per-object word.
float& PileOffset(TaskWork* tw) { return tw->workFloatB; }
ObjectNode* PileNode(TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }

bool PlayerNear(const TaskWork* tw) { return FindPlayerInSphere(&tw->position, kGoldPileNear) != 0; }

} // namespace

int32_t GetJackorraGoldCount() {
    const int32_t n = static_cast<int32_t>(JackorraState.goldCount);
    return n < 0 || n > kGoldShown ? kGoldShown : n;
}

int32_t SetJackorraGoldCount(int32_t value) {
    JackorraState.goldCount = static_cast<uint32_t>(value);
    return 1;
}

float GoldPileOffset(int32_t gold, uint32_t character) {
    if (character == Character::Brakklod || gold >= kGoldToOpenWall) return 0.0f;
    return -kGoldPileDepth * (1.0f - 0.0025f * static_cast<float>(gold));
}

uint8_t GoldLevel(int32_t gold) {
    if (gold >= 5000) return 4;
    if (gold >= 2500) return 3;
    if (gold >= 1000) return 2;
    if (gold >= 200) return 1;
    return 0;
}

void GoldPileMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kPileRange)) return;
    InitGoldPile(task);
}

void InitGoldPile(Task* task) {
    TaskWork* tw = task->work;
    // Its land node (RegisterObjectDynamicCollision): the pile stands on it.
    if (GoldPileModel != nullptr) tw->objectPtr = AddObjectDynamicCollision(GoldPileModel, task, kPileLandFlags);
    InitCollision(task, &kPileBox, 1, kPileCollisionKind);
    task->display = GoldPileDisplay;
    task->exec = GoldPileExec;
    task->destructor = GoldPileDestructor;
    tw->spareWord = 0;
    tw->subMode = 0;
    PileOffset(tw) = 0.0f;
    if (GoldPileWork == nullptr) GoldPileWork = tw;
    RememberPileScroll();
}

void GoldPileExec(Task* task) {
    TaskWork* tw = task->work;
    if (!PlayerNear(tw)) return;
    GoldPileDisplay(task);
    const int32_t gold = GetJackorraGoldCount();
    const float offset = GoldPileOffset(gold, GetPlayerCharacter(0));
    PileOffset(tw) = offset;
    // The land node follows the height (UpdateDynamicCollisionNode).
    if (ObjectNode* node = PileNode(tw)) node->position.y = tw->position.y + offset;
    if (tw->collision != nullptr) tw->collision->entries[0].centre.y = offset + kPileBoxLift;
    tw->subMode = GoldLevel(gold);
    SetStatueGoldLevel(tw->subMode);
    RegisterCollision(tw);
    if (tw->spareWord != 0xFFFF) ++tw->spareWord;
}

void GoldPileDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || GoldPileModel == nullptr || !PlayerNear(tw)) return;
    const float y = tw->position.y + PileOffset(tw);
    if (!CheckPointVisible(tw->position.x, y, tw->position.z, kPileVisibleRadius)) return;
    const auto counter = static_cast<uint32_t>(static_cast<int32_t>(4.0f * PileOffset(tw)));
    const bool scrolled = ApplyUvScroll(PileScroll, 2, PileScrollBuffer, kUvScrollPairs, counter);
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(GoldPileModel, 1.0f);
    kvPopMatrix1();
    if (scrolled) RestoreUvScroll(PileScroll, 2);
}

void GoldPileDestructor(Task* task) {
    ReleaseDynamicObjectClear(task);
    if (GoldPileWork == task->work) GoldPileWork = nullptr;
}

// The wall stands while the counter is below 400 and is drawn by nothing.
void GoldWallMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kWallSetUp: {
        CollisionEntry shape = kWallShape;
        shape.a = tw->scale.x + kWallMargin;
        shape.b = tw->scale.y + kWallMargin;
        shape.c = tw->scale.z + kWallMargin;
        InitCollision(task, &shape, 1, kWallCollisionKind);
        tw->mode = kWallStanding;
        break;
    }
    case kWallStanding:
        if (GetJackorraGoldCount() < kGoldToOpenWall) RegisterCollision(tw);
        break;
    default:
        tw->mode = kWallSetUp;
        break;
    }
}
