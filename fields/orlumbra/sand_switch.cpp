#include "fields/orlumbra/sand_switch.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/orlumbra/orlumbra_models.h"
#include "fields/orlumbra/story_flags.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/tidemarl/beach_rocks.h"

uint8_t& SandSwitchStateOf(TaskWork* tw) { return tw->spareByteA; }
float& SandSwitchDepth(TaskWork* tw) { return tw->objectFloat; }
uint8_t& ItemStandStateOf(TaskWork* tw) { return tw->spareByteA; }
int16_t& ItemStandCounter(TaskWork* tw) { return tw->spareHalf; }

namespace {

constexpr float kRangeSq = 250000.0f;
constexpr uint8_t kPlayerCollisionKind = 0;

// Whether the last thing the object's collision met is a player.
bool TouchedByPlayer(const TaskWork* tw) {
    const CollisionInfo* info = tw->collision;
    return info != nullptr && info->lastOther != nullptr && info->lastOther->kind == kPlayerCollisionKind;
}

void AtTask(const TaskWork* tw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
}

// ---- the sand switch ----

constexpr int16_t kSwitchFlags[8] = {158, -1, 218, -1, -1, -1, -1, -1};
constexpr int kSwitchBaseModel = 13, kSwitchButtonModel = 12;
constexpr CollisionEntry kSwitchShape = {0, kShapeBox, 0x77, 0xE0, 0x2000, {0, 5, 0}, 5, 5, 5, 0, {0, 0, 0}};

int32_t SwitchFlag() { return OrlumbraFlagFor(kSwitchFlags, GetPlayerCharacter(0)); }

void DrawSandSwitch(Task* task) {
    TaskWork* tw = task->work;
    Model* base = Orlumbra.models[kSwitchBaseModel];
    Model* button = Orlumbra.models[kSwitchButtonModel];
    if (FindPlayerInSphere(&tw->position, 500.0f) == 0) return;
    DrawBaseAndButton(tw, base, button, SandSwitchDepth(tw));
}

void SandSwitchExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == kSwitchAbsent) return;
    uint8_t& state = SandSwitchStateOf(tw);
    float& depth = SandSwitchDepth(tw);
    if (state == kSwitchUp) {
        if ((tw->flags & kWorkCarrying) != 0 && TouchedByPlayer(tw)) state = kSwitchSinking;
    } else if (state == kSwitchSinking) {
        depth -= 0.4f;
        if (depth < kSwitchPressedDepth) {
            depth = kSwitchPressedDepth;
            state = kSwitchPressed;
            if (SwitchFlag() >= 0) SetEventFlagByte(SwitchFlag(), 1);
        }
    }
    if (tw->collision != nullptr) tw->collision->entries[0].centre.y = depth + 5.0f;
    RegisterCollision(tw);
    DrawSandSwitch(task);
}

// ---- the item stand ----

constexpr int kStandObject = 10, kStandGlowObject = 12, kStandItemObject = 13;
constexpr float kItemRadius[2] = {10.0f, 5.0f};

uint8_t& ItemKind(TaskWork* tw) { return tw->spareByteB; }
int32_t& ItemSpin(TaskWork* tw) { return tw->workIntA; }

void DrawAt(const ObjectNode* part, Model* model) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, part->position.x, part->position.y, part->position.z);
    DrawModel(model);
    kvPopMatrix1();
}

void DrawItemStand(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* stand = Orlumbra.objects[kStandObject];
    const ObjectNode* glow = Orlumbra.objects[kStandGlowObject];
    const ObjectNode* item = Orlumbra.objects[kStandItemObject];
    Model* itemModel = Orlumbra.itemModels[ItemKind(tw)];
    if (stand == nullptr || glow == nullptr || item == nullptr || itemModel == nullptr) return;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    kvPushMatrix(nullptr);
    AtTask(tw);
    DrawAt(stand, static_cast<Model*>(stand->model));
    const uint8_t state = ItemStandStateOf(tw);
    if (state != kItemAway) {
        if (state == kItemFading) {
            const float t = static_cast<float>(ItemStandCounter(tw)) / static_cast<float>(kItemFadeFrames);
            const ColorF fade{-t * t * t, 0.0f, 0.0f, 0.0f};
            ApplyMaterialColor(&fade);
        }
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, glow->position.x, glow->position.y, glow->position.z);
        LateDrawModelCulledDefault(static_cast<Model*>(glow->model), 4);
        kvPopMatrix1();
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, item->position.x, item->position.y, item->position.z);
        if (ItemSpin(tw) != 0) kvRotateY(nullptr, ItemSpin(tw));
        DrawModel(itemModel);
        kvPopMatrix1();
        if (state == kItemFading) ApplyMaterialColor(&DefaultMaterialColor);
    }
    kvPopMatrix1();
}

void ItemStandExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    TaskWork* tw = task->work;
    uint8_t& state = ItemStandStateOf(tw);
    int16_t& counter = ItemStandCounter(tw);
    if (state == kItemPresent) {
        if ((tw->flags & kWorkHit) != 0 && TouchedByPlayer(tw)) {
            state = kItemFading;
            counter = 0;
        }
    } else if (state == kItemFading) {
        if (++counter >= kItemFadeFrames) {
            state = kItemAway;
            counter = 0;
        }
    } else if (++counter >= kItemAwayFrames) {
        state = kItemPresent;
    }
    if (FindPlayerInSphere(&tw->position, 50.0f) != 0) tw->flags |= kTaskDynamicCollision;
    else tw->flags &= static_cast<uint16_t>(~kTaskDynamicCollision);
    if (state != kItemAway) RegisterCollision(tw);
    ItemSpin(tw) += static_cast<int32_t>(tw->scale.y);
    DrawItemStand(task);
}

} // namespace

void SandSwitchMain(Task* task) {
    TaskWork* tw = task->work;
    const int32_t flag = SwitchFlag();
    if (flag < 0) {
        tw->mode = kSwitchAbsent;
        task->exec = SandSwitchExec;
        return;
    }
    task->display = DrawSandSwitch;
    task->destructor = NullFunction;
    InitCollision(task, &kSwitchShape, 1, 4);
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 10.0f);
    const bool pressed = GetEventFlagByte(flag) != 0;
    SandSwitchDepth(tw) = pressed ? kSwitchPressedDepth : 0.0f;
    SandSwitchStateOf(tw) = pressed ? kSwitchPressed : kSwitchUp;
    tw->mode = 1;
    task->exec = SandSwitchExec;
}

void ItemStandMain(Task* task) {
    TaskWork* tw = task->work;
    task->display = DrawItemStand;
    task->destructor = ReleaseDynamicObjectNoCheck2;
    ItemSpin(tw) = 0;
    // The item: 0 or 1 from the first parameter, which keeps the held value.
    const auto kind = static_cast<int32_t>(tw->scale.x);
    ItemKind(tw) = kind >= 1 ? 1 : 0;
    tw->scale.x = static_cast<float>(ItemKind(tw));
    const ObjectNode* stand = Orlumbra.objects[kStandObject];
    const ObjectNode* item = Orlumbra.objects[kStandItemObject];
    Vec3 centre{};
    if (stand != nullptr && item != nullptr) {
        centre = {stand->position.x + item->position.x, stand->position.y + item->position.y,
                  stand->position.z + item->position.z};
    }
    const CollisionEntry sphere = {0, kShapeSphere, 0x77, 0xE0, 0, centre, kItemRadius[ItemKind(tw)], 0, 0, 0, {0, 0, 0}};
    InitCollision(task, &sphere, 1, 4);
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 50.0f);
    AttachObjectNode(task, stand, 0x60000000, true);
    ItemStandStateOf(tw) = kItemPresent;
    ItemStandCounter(tw) = 0;
    tw->mode = 1;
    task->exec = ItemStandExec;
}
