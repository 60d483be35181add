/*
 * Runs the standing and floating item boxes, the items they give, and the icon row and explosion
 * that follow. InitItemBox and InitItemBoxAir are both set-up and per-pass step, driven by the
 * work's mode. A hit leads to GiveAndAnnounce, which calls the kind's function from ItemKindTable
 * and then queues its icon; the task from CreateItemExplosionTask moves that row and widens the
 * blast. CurrentItemKind and CurrentItemBoxAir tell the helpers which box is being run, so the
 * step functions set them before calling those helpers.
 */
#include "objects/common/item_boxes.h"

#include <array>
#include <cmath>
#include <cstring>

#include "objects/small_work_block.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/game_random.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/flow/main_loop.h"
#include "core/task.h"
#include "enemies/base/enemy_work.h"
#include "frontend/hud/hud.h"
#include "frontend/missions/missions.h"
#include "objects/common/save_point.h"
#include "objects/common/target_marker.h"
#include "objects/effects/draw_helpers.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "objects/set_status.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_effects.h"
#include "player/player_input.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/lumifair/mirrors.h"

int32_t CurrentItemKind;
// Set only while InitItemBoxB is calling InitItemBox, which reads it to choose the display
// function.
static uint8_t ItemBoxBiasFlag;
uint8_t StorySelectFlagB;
// Indexed by character number, then by the box's user byte minus one.
uint16_t HubItemBoxFlags[8][7];
Model* ItemBoxBodyModels[3];
Model* ItemBoxIconModel;
ItemBoxAirWork* CurrentItemBoxAir;
ObjectNode* ItemBoxAirModel;
ObjectNode* ItemBoxAirIconNode;

// Indexed by item kind, and the order is relied on: ChooseOneUpIcon rewrites the icon of row 6,
// and DrawItemIcon swaps random rings, row 4, for row 2 or 3.
ItemKindRow ItemKindTable[kItemKindCount] = {
    {35, ItemSpeedUp},  {72, ItemInvincible}, {33, ItemFiveRings},  {32, ItemTenRings},      {34, ItemRandomRings},
    {71, ItemBarrier},  {31, ItemOneUp},      {73, ItemExplosion},  {70, ItemThunderBarrier},
};
static const uint32_t OneUpIconTable[8] = {31, 0, 4, 0, 0, 1, 3, 2};

namespace {

constexpr int32_t kGiveSound = 11;
constexpr int32_t kRobotGiveSound = 1306;
constexpr int32_t kRobotSpeedUpSound = 1307;
constexpr uint32_t kRobotCharacter = 6;
constexpr uint8_t kBoxWholeKind = 2;
constexpr uint8_t kBoxRemainsKind = 4;
constexpr int kHubBoxes = 7;

// Entry order matters: CheckItemBoxHit takes a hit on entry 1, the sphere on top, as a landing.
const CollisionEntry kWholeBox[2] = {
    {0, kShapeUprightCylinder, 0x77, 0xE0, 0x00800400, {0, 5, 0}, 5.0f, 5.0f, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0xE0, 0x00800400, {0, 10, 0}, 5.0f, 0, 0, 0, {0, 0, 0}},
};
const CollisionEntry kBrokenBox[2] = {
    {0, kShapeUprightCylinder, 0x77, 0xE0, 0, {0, 1.5f, 0}, 6.0f, 1.5f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0xE0, 0, {0, 1.8f, 0}, 2.0f, 1.8f, 0, 0, {0, 0, 0}},
};
const CollisionEntry kAirBox = {0, kShapeSphere, 0xB0, 0xE0, 0x00800000, {0, 5, 0}, 10.0f, 0, 0, 0, {0, 0, 0}};
constexpr int32_t kRandomRingValues[6] = {1, 5, 10, 15, 20, 40};

void GiveSounds(bool speedUp) {
    // Character 6 gets an extra sound, and the flag picks which one; the common sound plays in
    // either case.
    if (GetCurrentCharacter() == kRobotCharacter) PlaySound(speedUp ? kRobotSpeedUpSound : kRobotGiveSound, nullptr, 0, 0);
    PlaySound(kGiveSound, nullptr, 0, 0);
}

Task* HitOtherOwner(const TaskWork* tw) {
    // Returns the last party recorded without looking at the hit flag; HitByKind0Or1 is the test
    // for a hit on this pass.
    const CollisionInfo* info = tw->collision;
    return info != nullptr && info->lastOther != nullptr ? info->lastOther->owner : nullptr;
}

// The other party of this pass's last hit is a player or player-like kind.
bool HitByKind0Or1(const TaskWork* tw) {
    const CollisionInfo* info = tw->collision;
    return info != nullptr && (info->flags & kCollisionHit) != 0 && info->lastOther != nullptr &&
           info->lastOther->kind <= 1;
}

void GiveAndAnnounce(TaskWork* tw, int32_t kind) {
    const ItemKindRow& row = ItemKindTable[kind];
    // A refused condition costs the item and its icon but does not keep the box whole, because the
    // caller has already changed the mode.
    if (row.give == nullptr || !ItemGiveConditionHolds(HitOtherOwner(tw))) return;
    // The give function must run before the icon is queued: ItemRandomRings sets RandomRingValue,
    // and QueueItemIcon copies it.
    row.give(tw);
    QueueItemIcon(kind);
}

// The target marker treats a box as an enemy and writes its enemy flags.
EnemyWork* AllocTargetBlock() { return static_cast<EnemyWork*>(AllocMemoryZero(1, sizeof(EnemyWork))); }

void SetUpWholeBox(Task* task) {
    TaskWork* tw = task->work;
    task->destructor = RecordItemBoxBroken;
    task->display = DrawItemBox;
    InitCollision(task, kWholeBox, 2, kBoxWholeKind);
    tw->mode = kBoxAppearing;
    // InitItemBox grows this value, and DrawWholeBox uses it as the size, so the box starts from
    // nothing.
    tw->scale.z = 0.0f;
    // The target marker links to boxes as to enemies.
    if (task->motionWork == nullptr) task->motionWork = HangRecord(AllocTargetBlock());
}

} // namespace

// ---- item kinds ----

void ItemSpeedUp(TaskWork* box) {
    // The speed-up goes to the slot of the player that broke the box.
    const Task* breaker = HitOtherOwner(box);
    // Without a known breaker the effect goes to slot 0.
    StartSpeedUpEffect(breaker != nullptr && breaker->work != nullptr ? static_cast<uint8_t>(breaker->work->objectWord) : 0);
    GiveSounds(true);
}
void ItemInvincible(TaskWork* box) {
    (void)box;
    StartInvincibleEffect(0);
    GiveSounds(false);
}
void ItemFiveRings(TaskWork* box) {
    (void)box;
    AddRings(5);
    GiveSounds(false);
}
void ItemTenRings(TaskWork* box) {
    (void)box;
    AddRings(10);
    GiveSounds(false);
}
void ItemRandomRings(TaskWork* box) {
    (void)box;
    // crt_rand runs from 0 to 32767, so the index stays within 0 to 5: 32767 * 6 / 32768 is 5.
    RandomRingValue = kRandomRingValues[crt_rand() * 6 / 32768];
    AddRings(static_cast<int16_t>(RandomRingValue));
    GiveSounds(false);
}
void ItemBarrier(TaskWork* box) {
    (void)box;
    StartBarrier2Effect(0);
    GiveSounds(false);
}
void ItemOneUp(TaskWork* box) {
    (void)box;
    AddLives(1);
    GiveSounds(false);
}
void ItemExplosion(TaskWork* box) {
    StartItemExplosion(&box->position);
    GiveSounds(false);
}
void ItemThunderBarrier(TaskWork* box) {
    (void)box;
    StartBarrierEffect(0);
    GiveSounds(false);
}

void ChooseOneUpIcon() {
    const uint32_t c = GetCurrentCharacter();
    // This changes the shared table, so it has to run before an icon is looked up. The flag wins
    // over the character, and character numbers from 8 up use the first entry.
    ItemKindTable[6].icon = StorySelectFlagB ? 98 : OneUpIconTable[c < 8 ? c : 0];
}

bool ItemGiveConditionHolds(const Task* breaker) {
    // The first player qualifies whatever the characters are. An unknown breaker does not end the
    // test; it goes on to the character checks.
    if (breaker != nullptr && breaker == GetPlayerTask(0)) return true;
    const uint32_t c = GetCurrentCharacter();
    if (c == 6 || c == 7 || c == 0) return true;
    Task* p0 = GetPlayerTask(0);
    Task* p1 = GetPlayerTask(1);
    // An empty slot counts as -1, which matches no character number.
    const int32_t c0 = p0 != nullptr && p0->work != nullptr ? PlayerCharacterOf(p0->work) : -1;
    const int32_t c1 = p1 != nullptr && p1->work != nullptr ? PlayerCharacterOf(p1->work) : -1;
    if (c1 == 2 && c0 == 0) return true;
    // With character 2 in slot 0, an empty slot 1 passes because -1 is not 0, while character 0 in
    // slot 1 fails.
    return c0 == 2 && c1 != 0;
}

int32_t NormaliseItemKind(float* parameter) {
    // The fraction is cut off first. Kinds outside 0 to 8 go to the opposite end, -1 to 8 and 9 to
    // 0, and are written back so that later reads of the parameter agree.
    auto kind = static_cast<int32_t>(*parameter);
    if (kind < 0) kind = 8;
    else if (kind > 8) kind = 0;
    else return kind;
    *parameter = static_cast<float>(kind);
    return kind;
}

// ---- standing box ----

void InitItemBox(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const bool broken = tw->mode >= kBoxBreaking;
    task->display = broken ? DrawBrokenItemBox : ItemBoxBiasFlag ? DrawItemBoxBiased : DrawItemBox;
    // CheckItemBoxHit gives this kind, and other boxes overwrite it when they run, so it is
    // refreshed before the switch.
    CurrentItemKind = NormaliseItemKind(&tw->scale.x);
    switch (tw->mode) {
    case kBoxInit:
        if (task->status != nullptr) MarkSetEntry10(task);
        SetUpWholeBox(task);
        if (CurrentLevel == Level::Lumifair && CurrentAct == 2) {
            AttachAct2Watcher(task);
        }
        // A box whose entry is already cleared turns into remains at once. BreakItemBox sees the
        // cleared entry and skips the burst, and no item is given on this path.
        if (IsSetEntryCleared(task)) {
            tw->mode = kBoxBreaking;
            task->display = DrawBrokenItemBox;
            BreakItemBox(task);
            DrawBrokenItemBox(task);
            return;
        }
        break;
    case kBoxAppearing:
        // Takes 46 passes to reach 5.0, which DrawWholeBox multiplies by 0.2 for a scale of 1. No
        // collision is registered in this mode, so the box cannot be hit while it grows.
        tw->scale.z += 0.11f;
        if (tw->scale.z >= 5.0f) {
            tw->mode = kBoxWhole;
            tw->scale.z = 1.0f;
        }
        break;
    case kBoxWhole: CheckItemBoxHit(task); break;
    case kBoxBreaking: BreakItemBox(task); break;
    // The remains keep colliding, with the lower shape that BreakItemBox installed.
    case kBoxRemains: RegisterCollision(tw); break;
    default: break;
    }
    if (task->display != nullptr) task->display(task);
    if (tw->mode == kBoxWhole) AddPlayerWaterPoint(tw->position.x, tw->position.y, tw->position.z, 3.0f);
    RunChildTasks(task);
}

void InitItemBoxB(Task* task) {
    ItemBoxBiasFlag = 1;
    InitItemBox(task);
    // Cleared again at once, or ordinary boxes run later would take the biased display too.
    ItemBoxBiasFlag = 0;
}

Task* SpawnItemBox(const Vec3* position, int32_t kind) {
    Task* task = CreateTask(kTaskWork, 3, InitItemBox);
    if (task == nullptr) return nullptr;
    task->work->position = *position;
    task->work->scale.x = static_cast<float>(kind);
    // Leaves the box in its appearing mode, so InitItemBox starts past the init case and its
    // placement steps.
    SetUpWholeBox(task);
    return task;
}

void CheckItemBoxHit(Task* task) {
    TaskWork* tw = task->work;
    // While a stop flag is set or there is no first player, the box cannot break, registers no
    // collision and its icon stands still.
    if (GetGlobalStopFlags() != 0 || PlayerTaskWorks[0] == nullptr) return;
    if (HitByKind0Or1(tw)) {
        const CollisionInfo* info = tw->collision;
        if (info->lastOwnEntry == 1) { // the top sphere: landed on
            tw->mode = kBoxBreaking;
            Task* owner = HitOtherOwner(tw);
            for (int32_t slot = 0; slot < 2; ++slot) {
                if (owner == nullptr || owner != GetPlayerTask(slot)) continue;
                // Only a player in the air is bounced, with an upward speed of 2.0; one on the
                // ground is left alone.
                if ((owner->work->flags & kWorkOnGround) == 0) SetPlayerVelocity(static_cast<uint8_t>(slot), 0.0f, 2.0f, 0.0f);
            }
        }
    }
    // The damage flag breaks the box whichever entry was touched.
    if ((tw->flags & kWorkDamaged) != 0) tw->mode = kBoxBreaking;
    // The item is given once, because the next pass goes to BreakItemBox instead of coming here.
    if (tw->mode == kBoxBreaking) GiveAndAnnounce(tw, CurrentItemKind);
    RegisterCollision(tw);
    // The icon's angle in degrees: 3 a pass, a full turn in 120 passes.
    tw->scale.y += 3.0f;
}

void BreakItemBox(Task* task) {
    TaskWork* tw = task->work;
    const Vec3 at = {tw->position.x, tw->position.y + 5.0f, tw->position.z};
    const Vec3 up = {0.0f, 1.0f, 0.0f};
    // A box without a placement entry bursts whenever it breaks. A placed one bursts only if its
    // entry is not yet cleared, and is marked in the same step.
    if (task->status == nullptr) {
        SpawnSpriteFxRise(&at, &up, 1.0f);
    } else if (!IsSetEntryCleared(task)) {
        MarkSetEntryCleared(task);
        SpawnSpriteFxRise(&at, &up, 1.0f);
    }
    DetachLinkedObject(task);
    // The whole box's shape is released before the remains get theirs, as the work holds one
    // collision record at a time.
    FreeCollision(tw);
    InitCollision(task, kBrokenBox, 2, kBoxRemainsKind);
    tw->mode = kBoxRemains;
}

void RecordItemBoxBroken(Task* task) {
    SetStatusEntry* e = task->status;
    if (e == nullptr || e->userByte < 1 || e->userByte > kHubBoxes) return;
    // As the task's destructor this also runs for boxes that were never broken; those must leave
    // no record.
    if (!IsSetEntryCleared(task) && task->work->mode < kBoxBreaking) return;
    const uint32_t c = GetCurrentCharacter();
    // User byte 3 under character 2 sets HubItemBoxFlags[2][2]. Character numbers from 8 up have
    // no row and are skipped.
    if (c < 8) HubItemBoxFlags[c][e->userByte - 1] = kSetStatusCleared;
}

namespace {

// The body models go to the sorted queue with these flags.
constexpr uint32_t kBoxBodyQueueFlags = 5;

// A copy of the icon plate and its materials for this frame, showing the
// kind's icon; the model itself is left alone. Null when the frame's
// buffer is full.
Model* IconPlateCopy(const Model* model, int32_t kind) {
    if (kind < 0 || kind >= kItemKindCount) return nullptr;
    // Both blocks come from the frame's buffer, so the copy must not be kept for a later frame.
    auto* copy = static_cast<Model*>(late_alloca(sizeof(Model)));
    const uint32_t materials = model->materials != nullptr ? model->materialCount : 0;
    auto* material = materials != 0 ? static_cast<ModelMaterial*>(late_alloca(materials * sizeof(ModelMaterial))) : nullptr;
    if (copy == nullptr || (materials != 0 && material == nullptr)) return nullptr;
    *copy = *model;
    if (material != nullptr) {
        std::memcpy(material, model->materials, materials * sizeof(ModelMaterial));
        // Only the first material gets the icon. Apart from its material list, the copy still
        // points at the original model's data.
        material[0].texture = ItemKindTable[kind].icon;
        copy->materials = material;
    }
    return copy;
}

void DrawWholeBox(Task* task) {
    ChooseOneUpIcon();
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    if (!CheckObjectVisible(&tw->position, 20.0f)) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->mode != kBoxWhole) {
        const float s = 0.2f * tw->scale.z;
        kvScale(nullptr, s, s, s);
    }
    if (ItemBoxIconModel != nullptr) {
        // Without this frame's copy nothing of the box is drawn.
        // The box's own kind: displays may run after another box's exec.
        Model* icon = IconPlateCopy(ItemBoxIconModel, static_cast<int32_t>(tw->scale.x));
        if (icon == nullptr) {
            // The outer matrix is already pushed, so this way out must pop it as well.
            kvPopMatrix1();
            return;
        }
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, 0.0f, 7.5f, 0.0f);
        // Turns degrees into the 65536-unit circle: 90 becomes 16384.
        const auto spin = static_cast<int32_t>(tw->scale.y * 65536.0f / 360.0f);
        if (spin != 0) kvRotateY(nullptr, spin);
        DrawModel(icon);
        // Popped before the body is drawn, so the icon's lift and spin do not carry over to it.
        kvPopMatrix1();
    }
    for (Model* body : ItemBoxBodyModels)
        if (body != nullptr) LateDrawModelCulledDefault(body, kBoxBodyQueueFlags);
    kvPopMatrix1();
}

} // namespace

void DrawItemBox(Task* task) { DrawWholeBox(task); }

void DrawItemBoxBiased(Task* task) {
    SetLateDepthBias(-17952.0f);
    DrawWholeBox(task);
    // The bias would otherwise stay in force for whatever is queued next.
    SetLateDepthBias(0.0f);
}

void DrawBrokenItemBox(Task* task) {
    if (LogicPassesLeft != 0 || ItemBoxBodyModels[0] == nullptr) return;
    const TaskWork* tw = task->work;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    DrawModel(ItemBoxBodyModels[0]);
    kvPopMatrix1();
}

// ---- floating box ----

void InitItemBoxAir(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    auto* w = SmallWorkRecord<ItemBoxAirWork>(task);
    // CheckItemBoxAirHit and the drawing functions find the record through this pointer; the node
    // hook gets no task to look it up from.
    if (w != nullptr) CurrentItemBoxAir = w;
    const int32_t kind = NormaliseItemKind(&tw->scale.x);
    // In mode 0 the record has not been allocated yet, so it takes its kind further down.
    if (tw->mode != 0 && w != nullptr) w->kind = kind;
    switch (tw->mode) {
    case 0: {
        tw->mode = 1;
        w = static_cast<ItemBoxAirWork*>(AllocMemoryZero(1, sizeof(ItemBoxAirWork)));
        // The record hangs on the small work block, so if either is missing the box gives up and
        // frees its task.
        if (w == nullptr || task->smallWork == nullptr) {
            FreeMemory(w);
            FreeTask(task);
            return;
        }
        SetSmallWorkRecord(task, w);
        CurrentItemBoxAir = w;
        w->kind = kind;
        // An existing block is replaced here, whereas SetUpWholeBox adds one only where there is
        // none.
        if (task->motionWork != nullptr) {
            FreeMemory(task->motionWork);
            task->motionWork = HangRecord(AllocTargetBlock());
        }
        task->destructor = FreeSmallWorkBuffer;
        task->display = DrawItemBoxAir;
        InitCollision(task, &kAirBox, 1, kBoxWholeKind);
        w->burstScale = 1.0f;
        if (task->status != nullptr && CurrentLevel != Level::Lumitrack) MarkSetEntry10(task);
        break;
    }
    case 1:
        DrawItemBoxAir(task);
        CheckItemBoxAirHit(task);
        // About 3 degrees a pass, so a turn takes 120 passes.
        if (w != nullptr) w->iconYaw += 546;
        break;
    case 2:
        DrawItemBoxAir(task);
        if (w != nullptr) {
            // Growing from 1.0 to 5.0 takes about 20 passes. The collision was freed at the hit,
            // so this mode must not register it.
            w->burstScale += 0.2f;
            if (w->burstScale >= 5.0f) {
                w->burstScale = 5.0f;
                tw->mode = 4;
            }
        }
        break;
    case 4:
        if (task->status != nullptr) KillObjectAndForget(task);
        else FreeTask(task);
        break;
    default: break;
    }
}

void CheckItemBoxAirHit(Task* task) {
    TaskWork* tw = task->work;
    ItemBoxAirWork* w = CurrentItemBoxAir;
    if (w == nullptr) return;
    // Growing in takes about 20 passes, and the early return keeps the box from being hit until
    // then. Later passes overshoot 1.0 again and are set back to it.
    w->appear += 0.05f;
    if (w->appear <= 1.0f) return;
    w->appear = 1.0f;
    if (HitByKind0Or1(tw)) {
        tw->mode = 2;
        const Vec3 at = {tw->position.x, tw->position.y + 15.0f, tw->position.z};
        const Vec3 up = {0.0f, 1.0f, 0.0f};
        SpawnSpriteFxRise(&at, &up, 1.2f);
        // Must come before FreeCollision: the give condition and the speed-up find the breaker
        // through the collision record.
        GiveAndAnnounce(tw, w->kind);
        DetachLinkedObject(task);
        FreeCollision(tw);
        // Returns before RegisterCollision, since the shape has just been freed.
        return;
    }
    RegisterCollision(tw);
}

void DrawItemBoxAir(Task* task) {
    ChooseOneUpIcon();
    if (LogicPassesLeft != 0 || ItemBoxAirModel == nullptr) return;
    const TaskWork* tw = task->work;
    const ItemBoxAirWork* w = CurrentItemBoxAir;
    if (w == nullptr || !CheckObjectVisible(&tw->position, 20.0f)) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    SetStageObjectTexlist();
    // One scale serves both phases: growing in up to mode 1, then the burst.
    const float s = tw->mode <= 1 ? w->appear : w->burstScale;
    kvScale(nullptr, s, s, s);
    // The null pair ends the hook list.
    const NodeHook hooks[2] = {{ItemBoxAirIconNode, DrawItemBoxAirIcon}, {nullptr, nullptr}};
    DrawMotionModelWithNodeHooks(ItemBoxAirModel, hooks);
    kvPopMatrix1();
}

void DrawItemBoxAirIcon(ObjectNode* node) {
    const ItemBoxAirWork* w = CurrentItemBoxAir;
    const auto* model = static_cast<const Model*>(node->model);
    if (w == nullptr || model == nullptr) return;
    Model* copy = IconPlateCopy(model, w->kind);
    if (copy == nullptr) return;
    // The hook applies the node's offset and turns itself. The yaw comes from the record, and the
    // node's own rotation[1] is not read.
    kvTranslate(nullptr, node->position.x, node->position.y, node->position.z);
    if (node->rotation[2] != 0) kvRotateZ(nullptr, node->rotation[2]);
    if (node->rotation[0] != 0) kvRotateX(nullptr, node->rotation[0]);
    if (w->iconYaw != 0) kvRotateY(nullptr, w->iconYaw);
    DrawModelDirect(copy);
}

// ---- icon row and explosion ----

uint32_t ItemIconStage;
int32_t ItemIconCount;
// Counts up through the hold and back down through the shrink.
static uint32_t ItemIconTimer;
ItemIconEntry ItemIconQueue[kItemIconQueueSize];
int32_t RandomRingValue;
// A negative radius means that no explosion is running.
float ItemExplosionRadius = -1.0f;
static Vec3 ItemExplosionCentre;

void ResetItemIconRow() {
    ItemIconCount = 0;
    ItemIconStage = 0;
    ItemExplosionRadius = -1.0f;
}

void QueueItemIcon(int32_t kind) {
    if (ItemIconCount >= kItemIconQueueSize) return; // the row is full: the icon is dropped
    // Starts off the left edge at full size. The ring value is copied now, because another box may
    // change it while this icon is up.
    ItemIconQueue[ItemIconCount++] = {kind, -60.0f, 2.0f, RandomRingValue};
    // Returning to stage 1 from the hold or the shrink makes the icons already shown slide to new
    // places and regain their size.
    ItemIconStage = 1;
}

void StartItemExplosion(const Vec3* position) {
    // There is one centre and one radius, so a new explosion replaces one that is still growing.
    ItemExplosionCentre = *position;
    ItemExplosionRadius = 10.0f;
}

uint32_t IsInItemExplosion(const Vec3* p) {
    if (ItemExplosionRadius < 0.0f) return 0;
    const float dx = p->x - ItemExplosionCentre.x, dy = p->y - ItemExplosionCentre.y, dz = p->z - ItemExplosionCentre.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) < ItemExplosionRadius ? 1 : 0;
}

void StepItemIconRow() {
    const int32_t n = ItemIconCount;
    switch (ItemIconStage) {
    case 1: {
        bool all = true;
        for (int32_t i = 0; i < n; ++i) {
            ItemIconEntry& e = ItemIconQueue[i];
            // Centres the row on 320 with 80 between icons: one stops at 320, two at 360 and 280,
            // three at 400, 320 and 240. A further icon shifts the earlier targets right by 40, so
            // icons only have to move right.
            const auto target = static_cast<float>(320 + 40 * (n - 1) - 80 * i);
            // A single icon covers the way from -60 to 320 in 13 passes, and the last step is cut
            // to the target.
            e.x += 30.0f;
            if (e.x >= target) e.x = target;
            else all = false;
            e.scale += 0.2f;
            if (e.scale > 2.0f) e.scale = 2.0f;
            if (e.scale < 2.0f) all = false;
        }
        if (all) {
            ItemIconStage = 2;
            ItemIconTimer = 0;
        }
        break;
    }
    case 2:
        for (int32_t i = 0; i < n; ++i) ItemIconQueue[i].scale = 2.0f;
        // The hold lasts 61 passes. The timer is set back to 60 so that the shrink starts at 60 /
        // 30 = 2.0, the size already held.
        if (++ItemIconTimer > 60) {
            ItemIconTimer = 60;
            ItemIconStage = 3;
        }
        break;
    case 3:
        for (int32_t i = 0; i < n; ++i) ItemIconQueue[i].scale = static_cast<float>(ItemIconTimer) / 30.0f;
        if (ItemIconTimer > 0) --ItemIconTimer;
        // The row empties on the pass the timer runs out, so no icon is left to draw at size zero.
        if (ItemIconTimer == 0) {
            ItemIconCount = 0;
            ItemIconStage = 0;
        }
        break;
    default: break;
    }
}

void ItemExplosionExec(Task* task) {
    if (ItemIconStage >= 1 && ItemIconStage <= 3) {
        StepItemIconRow();
        DrawItemIcons(task);
    }
    if (ItemExplosionRadius >= 0.0f) {
        // From 10 the radius reaches 500 after 49 passes, and the 50th switches the explosion off.
        ItemExplosionRadius += 10.0f;
        if (ItemExplosionRadius > 500.0f) ItemExplosionRadius = -1.0f;
    }
}

void DrawItemIcons(Task* task) {
    (void)task;
    if (LogicPassesLeft != 0) return;
    ChooseOneUpIcon();
    const int32_t n = ItemIconCount < kItemIconQueueSize ? ItemIconCount : kItemIconQueueSize;
    for (int32_t i = 0; i < n; ++i) {
        const ItemIconEntry& e = ItemIconQueue[i];
        DrawItemIcon(e.kind, e.x, e.scale, e.value);
    }
}

namespace {

constexpr int32_t kCommonTextureCount = 99;
constexpr int32_t kRandomRingKind = 4;
constexpr float kIconDepth = 22046.998f;
constexpr float kRingValueDepth = -1.002f;
constexpr uint32_t kIconAttributes = 0x22;

// Frame n shows texture n of the common object textures, whole and centred.
constexpr std::array<SpriteFrame, kCommonTextureCount> MakeIconFrames() {
    std::array<SpriteFrame, kCommonTextureCount> frames{};
    for (int16_t n = 0; n < kCommonTextureCount; ++n) frames[n] = {32, 32, 16, 16, 0, 0, 255, 255, n, 0};
    return frames;
}
constexpr std::array<SpriteFrame, kCommonTextureCount> kIconFrames = MakeIconFrames();

// The quarters of the value texture for the random ring values 1, 15, 20 and 40.
constexpr int16_t kRingValueTexture = 95;
constexpr SpriteFrame kRingValueFrames[4] = {
    {16, 16, 12, 3, 128, 128, 255, 255, kRingValueTexture, 0},
    {16, 16, 12, 3, 128, 0, 255, 127, kRingValueTexture, 0},
    {16, 16, 12, 3, 0, 128, 127, 255, kRingValueTexture, 0},
    {16, 16, 12, 3, 0, 0, 127, 127, kRingValueTexture, 0},
};
// The values 5 and 10 do not arrive here, as DrawItemIcon has changed their kind; 1 takes the
// default.
int32_t RingValueFrame(int32_t value) {
    switch (value) {
    case 15: return 1;
    case 20: return 2;
    case 40: return 3;
    default: return 0;
    }
}

} // namespace

void DrawItemIcon(int32_t kind, float x, float scale, int32_t value) {
    if (LogicPassesLeft != 0) return;
    // Nothing is drawn over a mission card.
    if (GameMode == GameModeId::Mission && IsMissionCardActive()) return;
    // Five and ten rings have icons of their own.
    if (kind == kRandomRingKind && value == 5) kind = 2;
    else if (kind == kRandomRingKind && value == 10) kind = 3;
    if (kind < 0 || kind >= kItemKindCount) return;
    const uint32_t icon = ItemKindTable[kind].icon;
    // The frame table holds entries 0 to 98, so a larger icon number would read past its end.
    if (icon >= static_cast<uint32_t>(kCommonTextureCount)) return;
    Sprite sprite{};
    // Only the centre follows the screen scale. With a scale of 2, x 360 gives 680, still 40 to
    // the right of the centre at 640.
    sprite.position = {x - 320.0f + 320.0f * ScreenScaleX, 370.0f * ScreenScaleY, 0.0f};
    sprite.scaleX = scale;
    sprite.scaleY = scale;
    sprite.texlist = LevelFirstTexlist;
    sprite.frames = kIconFrames.data();
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    LateDrawScreenSprite(&sprite, static_cast<int32_t>(icon), kIconDepth, kIconAttributes, kLateLightSet0);
    // Five and ten rings leave here too, because their kind was changed above and their icons need
    // no value plate.
    if (kind != kRandomRingKind) return;
    sprite.position = {x - 1.0f - 320.0f + 320.0f * ScreenScaleX, 372.0f * ScreenScaleY, 0.0f};
    sprite.frames = kRingValueFrames;
    LateDrawSpriteOnTop(&sprite, RingValueFrame(value), kRingValueDepth, kIconAttributes);
}

Task* CreateItemExplosionTask() {
    // Clears the row and the blast, so nothing left from an earlier run shows up in the new task.
    ItemIconCount = 0;
    ItemIconStage = 0;
    ItemExplosionRadius = -1.0f;
    Task* task = CreateTask(kTaskWork, 3, ItemExplosionExec);
    if (task != nullptr) {
        task->display = DrawItemIcons;
        task->destructor = NullFunction;
    }
    return task;
}
