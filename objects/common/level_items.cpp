/*
 * Runs a collectable item from placement to removal. InitLevelItem is called once a pass and steps
 * tw->mode through set-up, waiting, collecting, tail and removed, with the item's own state in
 * LevelItemWork. ChooseLevelItem settles what the placement stands for from the character, the
 * area and the saved event flags; its result indexes the tables, so their order must agree.
 * Halfway through collecting, Grant sets the flag, asks for a save and leaves an upgrade's scene
 * to a separate task.
 */
#include "objects/common/level_items.h"

#include <vector>

#include "objects/small_work_block.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/bind/slot_binding.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/game_random.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/story_flags.h"
#include "core/input/game_input.h"
#include "core/frame.h"
#include "core/math/game_math.h"
#include "core/message/message_window.h"
#include "core/flow/save/save_file.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "events/scripts/event_ids.h"
#include "objects/common/save_point.h"
#include "objects/effects/effect_tasks.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

// Defined further down; declared here for the code above them.
namespace {
extern const EventId LevelItemEventTable[kLevelUpgradeCount];
extern Action* LevelItemRingAction;
extern ModelMaterial* LevelItemGlowMaterial;
extern ModelMaterial* LevelItemCollectMaterial;
} // namespace

namespace {

constexpr int32_t kTouchSound = 11;
constexpr int32_t kSpinPerPass = 546; // 3 degrees
constexpr float kRaise = 10.0f;
constexpr uint8_t kItemCollisionKind = 4;
// Passes in the two tail phases: 90 until a lure's message task is made, then 180 until the item
// is removed.
constexpr int32_t kTailPhasePasses[2] = {90, 180};
constexpr int32_t kLureFlags[kMaxLures] = {StoryFlag::GubLureSkarnhold, StoryFlag::GubLureGlacimor,
                                            StoryFlag::GubLureVellgrove, StoryFlag::GubLureOrlumbra};
constexpr float kDegree = 65536.0f / 360.0f;

const CollisionEntry kItemShape = {0, kShapeSphere, 0xB0, 0, 0, {0, 0, 0}, 4.0f, 0, 0, 0, {0, 0, 0}};

// Each language's lure message: the same two lines for now.
const char* kLureMessage[] = {"\aLure powerup!", "\aUse this to catch bigger fish!", nullptr};


LevelItemWork* WorkOf(Task* task) {
    return SmallWorkRecord<LevelItemWork>(task);
}

bool IsLure(int32_t item) { return item >= kFirstLureItem; }

float RingLastFrame() {
    const Action* a = LevelItemRingAction;
    if (a == nullptr || a->motion == nullptr || a->motion->frameCount == 0) return 0.0f;
    return static_cast<float>(a->motion->frameCount - 1);
}

// The placement's item number from its first parameter, wrapped into 0-17.
int32_t PlacedItemNumber(TaskWork* tw) {
    auto n = static_cast<int32_t>(tw->scale.x);
    // The wrap goes to the opposite end, not by modulo: -3 becomes 17 and 25 becomes 0.
    if (n < 0) n = kLevelItemCount - 1;
    else if (n >= kLevelItemCount) n = 0;
    tw->scale.x = static_cast<float>(n);
    return n;
}

// Runs once per task, in mode kItemSetUp. False means the task has been freed and the caller must
// not touch it again. A placement with nothing to show still returns true, but in mode
// kItemRemoved, so InitLevelItem removes it in the same pass.
bool SetUpLevelItem(Task* task) {
    TaskWork* tw = task->work;
    auto* w = static_cast<LevelItemWork*>(AllocMemoryZero(1, sizeof(LevelItemWork)));
    if (w == nullptr || task->smallWork == nullptr) {
        // Without its block the item cannot run; it comes back when placed again.
        FreeMemory(w);
        FreeTask(task);
        return false;
    }
    SetSmallWorkRecord(task, w);
    CurrentLevelItem = w;
    tw->mode = kItemWaiting;
    task->destructor = FreeSmallWorkBuffer;
    InitCollision(task, &kItemShape, 1, kItemCollisionKind);
    if (LevelItemCollectMaterial != nullptr) LevelItemCollectMaterial->attributes &= ~0x18000u;
    // The record keeps its own position and angles for drawing and looking; tw->position stays as
    // the placed spot that Wait measures the height from.
    w->position = tw->position;
    w->rotation[0] = tw->rotation.x;
    w->rotation[1] = tw->rotation.y;
    w->rotation[2] = tw->rotation.z;
    w->flags = kItemModelShown;
    for (int k = 0; k < 4; ++k) {
        LevelItemOrbiter& o = w->orbiters[k];
        o.pitch = k * 8192;
        float r = Random01();
        const auto speed = static_cast<int32_t>((3.0f + 2.0f * r) * kDegree);
        o.yawSpeed = Random01() < 0.5f ? -speed : speed;
        r = Random01();
        o.frameStep = 1.0f / (1.0f + 5.0f * r);
    }
    for (float& a : w->ringAlphas) a = -1.0f;
    const int32_t chosen = ChooseLevelItem(static_cast<int32_t>(tw->scale.x));
    if (chosen < 0) tw->mode = kItemRemoved;
    else w->item = chosen;
    return true;
}

bool TouchedByPlayer(const TaskWork* tw) {
    const CollisionInfo* info = tw->collision;
    if (info == nullptr || (info->flags & kCollisionHit) == 0) return false;
    for (const CollisionHitSlot& hit : info->hits) {
        if (hit.otherEntry < 0) break;
        if (hit.other != nullptr && hit.other->collision != nullptr && hit.other->collision->kind == 0) return true;
    }
    return false;
}

// Player 0 turns its head toward the item while it waits within reach.
void UpdatePlayerLook(const TaskWork* tw, LevelItemWork* w) {
    const TaskWork* p = PlayerTaskWorks[0];
    bool near = false;
    if (p != nullptr && tw->mode == kItemWaiting) {
        const float dx = p->position.x - w->position.x, dy = p->position.y - w->position.y,
                    dz = p->position.z - w->position.z;
        near = dx * dx + dy * dy + dz * dz < kLevelItemLookDistance * kLevelItemLookDistance;
    }
    // kItemPlayerLooks remembers that this item set the look, so the calls are made just on
    // entering and leaving reach. Since near needs kItemWaiting, picking the item up also lets the
    // head go.
    if (near && (w->flags & kItemPlayerLooks) == 0) {
        SetPlayerLookAtPoint(0, &w->position);
        w->flags |= kItemPlayerLooks;
    } else if (!near && (w->flags & kItemPlayerLooks) != 0) {
        ClearPlayerLook(0);
        w->flags &= ~kItemPlayerLooks;
    }
}

void Animate(const TaskWork* tw, LevelItemWork* w) {
    if (tw->mode == kItemWaiting) {
        // Steps through textures 78 to 85 with the frame count; once taken, upgrades use 87 to 90
        // and lures 91 to 94.
        if (LevelItemGlowMaterial != nullptr) LevelItemGlowMaterial->texture = 78 + FrameCount % 8;
    } else {
        const uint32_t base = IsLure(w->item) ? 91 : 87;
        if (LevelItemCollectMaterial != nullptr) LevelItemCollectMaterial->texture = base + FrameCount % 4;
        const float last = RingLastFrame();
        for (int i = 0; i < 3; ++i) {
            float& f = w->ringFrames[i];
            f += 0.5f;
            if (f >= last) f = 0.0f;
            // Alpha climbs from -1 to 0 over the first six frames and falls back over the last
            // six, which hides the jump to frame 0. With last = 30, frames 3 and 27 both give
            // -0.5.
            if (f < 6.0f) w->ringAlphas[i] = f / 6.0f - 1.0f;
            else if (f > last - 6.0f) w->ringAlphas[i] = (last - f) / 6.0f - 1.0f;
            else w->ringAlphas[i] = 0.0f;
        }
    }
    for (LevelItemOrbiter& o : w->orbiters) {
        // SetUpLevelItem leaves pitchSpeed at zero, so the pitch holds and the spark circles by
        // its yaw.
        o.pitch += o.pitchSpeed;
        o.yaw += o.yawSpeed;
        o.frame += o.frameStep;
    }
}

// Only this mode tests for a touch and registers the collision, so a taken item cannot be taken
// twice.
void Wait(Task* task, LevelItemWork* w) {
    TaskWork* tw = task->work;
    DrawLevelItem(task);
    if (TouchedByPlayer(tw)) {
        PlaySound(kTouchSound, nullptr, 0, 0);
        tw->mode = kItemCollecting;
    }
    RegisterCollision(tw);
    Animate(tw, w);
    w->rotation[1] += kSpinPerPass;
    // Computed from the placed height each pass; adding kRaise to the record's own height would
    // lift the item without end.
    w->position.y = tw->position.y + kRaise;
    if (Random01() < 0.1f) {
        Vec3 at = w->position;
        at.x += Random01() * 6.0f - 3.0f;
        at.y += Random01() * 6.0f - 3.0f;
        at.z += Random01() * 6.0f - 3.0f;
        const float size = 0.1f + 0.25f * Random01();
        SpawnSparkle(&at, size, 0.5f + Random01());
    }
}

// The upgrade's scene starts from a task of its own in the first list, not
// from the item's pass: a scene's start frees the field's people at once,
// and the task the item's list runs next may be one of them.
void StartItemEventTask(Task* task) {
    StartUpgradeItemEvent(static_cast<int32_t>(task->work->spareWord));
    FreeTask(task);
}

// Called when collectCounter reaches kLevelItemGrantPass. The flag is set before RequestSave so
// that the save holds it, and clearing kItemModelShown takes the model out of the case while the
// case still fades.
void Grant(LevelItemWork* w) {
    const int32_t n = w->item;
    if (!IsLure(n)) {
        if (Task* starter = CreateTask(kTaskWork, 0, StartItemEventTask)) {
            starter->work->spareWord = static_cast<uint16_t>(n);
        }
    } else if (LureCount < kMaxLures) {
        ++LureCount;
    }
    SetLevelItemFlag(n);
    w->flags &= ~kItemModelShown;
    RequestSave(); // with saving off only the save buffer is refreshed
}

// collectCounter sets the timing: 0 spreads the rings, 1 to 89 walk the player in for an upgrade,
// 90 grants and 180 hands over to kItemTail.
void Collect(TaskWork* tw, LevelItemWork* w) {
    const int32_t c = w->collectCounter;
    if (c == 0) {
        const float last = RingLastFrame();
        for (int i = 0; i < 3; ++i) {
            // The rings start a third of the motion apart: with last = 30 they begin at frames 0,
            // 10 and 20.
            w->ringFrames[i] = last * static_cast<float>(i) / 3.0f;
            w->ringAlphas[i] = -1.0f;
        }
    } else if (c < kLevelItemGrantPass) {
        if (!IsLure(w->item)) SetPlayerAutoMoveTo(0, tw->position.x, tw->position.z);
    } else if (c == kLevelItemGrantPass) {
        Grant(w);
    }
    if (c == kLevelItemCollectPasses) tw->mode = kItemTail;
    ++w->collectCounter;
}

// Also runs during kItemCollecting, so its 90 + 180 passes count from the first collecting pass,
// not from kItemTail. A lure's message task is therefore made on collecting pass 90, one pass
// before Grant, and the item ends on pass 270.
void Tail(TaskWork* tw, LevelItemWork* w) {
    // After the second phase tailPhase is 2; this keeps it from indexing past kTailPhasePasses.
    if (w->tailPhase > 1) return;
    if (++w->tailCounter < kTailPhasePasses[w->tailPhase]) return;
    w->tailCounter = 0;
    if (w->tailPhase++ == 0) {
        if (IsLure(w->item)) CreateTask(kTaskWork, 6, LureMessageTask);
    } else {
        tw->mode = kItemRemoved;
        w->flags &= ~kItemRunChildren;
    }
}

} // namespace

// The row number is the item number. Where several rows suit a character and area, the search in
// ChooseLevelItem stops at the first: Brakklod in area 1 gets 5 unless the placement itself names
// 6.
static const LevelItemRow LevelItemTable[kLevelItemCount] = {
    {Character::Zibex, 0}, {Character::Zibex, 0},    {Character::Zibex, 1},    {Character::Torvy, 0},
    {Character::Torvy, 1}, {Character::Brakklod, 1}, {Character::Brakklod, 1}, {Character::Ryn, 2},
    {Character::Ryn, 1},   {Character::Q702, 2},     {Character::Q702, 2},     {Character::Gub, 1},
    {Character::Gub, 1},   {Character::Gub, 3},      {Character::Gub, 3},      {Character::Gub, 3},
    {Character::Gub, 3},   {Character::Gub, 3},
};
namespace {
const int16_t LevelItemFlagTable[kLevelUpgradeCount] = {
    StoryFlag::CrystalRing,    StoryFlag::LightSpeedShoes, StoryFlag::AncientLight, StoryFlag::JetAnklet,
    StoryFlag::RhythmBadge,    StoryFlag::FightingGloves,  StoryFlag::ShovelClaw,   StoryFlag::LongHammer,
    StoryFlag::WarriorFeather, StoryFlag::LaserBlaster,    StoryFlag::JetBooster,   StoryFlag::PowerRod,
    StoryFlag::LifeBelt};
const EventId LevelItemEventTable[kLevelUpgradeCount] = {
    EventId::ItemCrystalRing,    EventId::ItemLightSpeedShoes, EventId::ItemAncientLight, EventId::ItemJetAnklet,
    EventId::ItemRhythmBadge,    EventId::ItemFightingGloves,  EventId::ItemShovelClaw,   EventId::ItemLongHammer,
    EventId::ItemWarriorFeather, EventId::ItemLaserBlaster,    EventId::ItemJetBooster,   EventId::ItemPowerRod,
    EventId::ItemLifeBelt};

// Filled from the character model library; null rows draw nothing.
LevelItemModel LevelItemModelTable[kLevelItemCount];
// The glowing case, its ring action and the two materials whose textures
// cycle; they come with the common object data.
ObjectNode* LevelItemCaseModel;
Action* LevelItemRingAction;
ModelMaterial* LevelItemGlowMaterial;
ModelMaterial* LevelItemCollectMaterial;
TexList* LevelItemSpriteTexlist;
const SpriteFrame* LevelItemSpriteFrames;
} // namespace

namespace {

constexpr uint32_t kCaseColour = 0xFFE8C040u; // a gold case

// The glowing case where the data gives none: a box the size of the item's
// touch sphere. Its ring action and cycling materials have no stand-in: the
// drawing passes them by while they are null.
void BindLevelItemStandIns() {
    if (LevelItemCaseModel == nullptr) {
        LevelItemCaseModel = stand_in::PrelitBoxNode(stand_in::Sphere({0, 0, 0}, kItemShape.a), kCaseColour);
    }
}

} // namespace

void RegisterLevelItemBinding() {
    RegisterSlotBinder(SlotSource::StandIn, BindLevelItemStandIns);
    static const std::vector<KindModelSlots> rows = {{"O LevelItem", {ZX_MODEL_SLOT(LevelItemCaseModel)}}};
    RegisterKindModelSlots(rows);
}

int32_t LureCount;
LevelItemWork* CurrentLevelItem;

void StartUpgradeItemEvent(int32_t item) {
    if (item < 0 || item >= kLevelUpgradeCount) return;
    if (PlayerWork* pw = PlayerWorks[0]) pw->upgradeBits |= static_cast<uint16_t>(1u << item);
    ClearPlayerAutoMove(0);
    EV_LoadEvent(EventNumber(LevelItemEventTable[item]));
    EV_StartEvent();
}

int32_t LevelItemArea(int32_t level) {
    if (level >= Level::VellgroveFirst && level <= Level::VellgroveLast) return 0;
    if (level == Level::Orlumbra || level == Level::Past) return 1;
    if (level >= Level::SkarnholdOut && level <= Level::SkarnholdIn) return 2;
    return 3;
}

// Narrower than LevelItemArea: SkarnholdOut and Past belong to areas but have no lure of their
// own.
int32_t LureFlagOfLevel(int32_t level) {
    if (level == Level::SkarnholdIn) return kLureFlags[0];
    if (level == Level::Glacimor) return kLureFlags[1];
    if (level >= Level::VellgroveFirst && level <= Level::VellgroveLast) return kLureFlags[2];
    if (level == Level::Orlumbra) return kLureFlags[3];
    return -1;
}

// Also recounts LureCount when a lure is due, so calling it has a side effect. The placed item is
// kept if it suits the character and area; otherwise the first suitable row is taken, and the
// flags may still turn it down.
int32_t ChooseLevelItem(int32_t item) {
    const auto character = static_cast<int16_t>(GetCurrentCharacter());
    const int32_t area = LevelItemArea(CurrentLevel);
    // A lure needs just the right character; an upgrade must match the area too. Since no upgrade
    // row has area 3, levels there can give nothing but lures.
    auto fits = [&](int32_t n) {
        return LevelItemTable[n].character == character && (n >= kFirstLureItem || LevelItemTable[n].area == area);
    };
    // A placement of item 0 met by Ryn in area 1 does not fit, so the search below ends at item 8.
    int32_t n = item >= 0 && item < kLevelItemCount && fits(item) ? item : -1;
    for (int32_t i = 0; n < 0 && i < kLevelItemCount; ++i) {
        if (fits(i)) n = i;
    }
    if (n < 0) return -1; // nothing of this character belongs here
    if (!IsLure(n)) return GetEventFlag(LevelItemFlagTable[n]) != 0 ? -1 : n;
    if (GetEventFlag(LureFlagOfLevel(CurrentLevel)) != 0) return -1;
    // The count starts at 1, so with none owned n is 13 + 1 = 14 and with three it is 17; with
    // four it reaches 18, outside the table.
    LureCount = 1;
    for (int32_t flag : kLureFlags) LureCount += GetEventFlag(flag) != 0 ? 1 : 0;
    // With every lure owned there is no stronger one to give.
    if (kFirstLureItem + LureCount >= kLevelItemCount) return -1;
    n = kFirstLureItem + LureCount;
    return LevelItemTable[n].character == character ? n : -1;
}

void SetLevelItemFlag(int32_t item) {
    if (item >= 0 && item < kLevelUpgradeCount) SetEventFlag(LevelItemFlagTable[item]);
    else if (IsLure(item)) SetEventFlag(LureFlagOfLevel(CurrentLevel));
}

void InitLevelItem(Task* task) {
    TaskWork* tw = task->work;
    if (IsOutOfCameraRangeDefault(task)) {
        task->display = nullptr;
        return;
    }
    task->display = DrawLevelItem;
    LevelItemWork* w = WorkOf(task);
    CurrentLevelItem = w;
    PlacedItemNumber(tw);
    if (tw->mode == kItemSetUp) {
        // On false the task is gone; on true tw->mode has moved on, so the switch below handles
        // the new mode in this same pass.
        if (!SetUpLevelItem(task)) return;
        w = WorkOf(task);
    }
    if (w == nullptr) return;
    switch (tw->mode) {
    case kItemWaiting: Wait(task, w); break;
    case kItemCollecting:
        DrawLevelItem(task);
        Collect(tw, w);
        Animate(tw, w);
        Tail(tw, w);
        break;
    case kItemTail: Tail(tw, w); break;
    case kItemRemoved:
        // The mode is no longer kItemWaiting, so this lets go of a look the item still holds. It
        // must come before the kill, after which the task and its record are not to be used.
        UpdatePlayerLook(tw, w);
        KillObjectAndForget(task);
        return;
    default: break;
    }
    UpdatePlayerLook(tw, w);
    if (w->flags & kItemRunChildren) RunChildTasks(task);
}

void DrawLevelItem(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    // Taken, the item's pass no longer draws it: nor does a paused frame.
    if (tw->mode == kItemTail) return;
    const LevelItemWork* w = WorkOf(task);
    if (w == nullptr || !CheckObjectVisible(&w->position, 20.0f)) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, w->position.x, w->position.y, w->position.z);
    kvRotateXYZ(nullptr, w->rotation[0], w->rotation[1], w->rotation[2]);
    if (tw->mode == kItemCollecting) {
        const int32_t c = w->collectCounter;
        // Rises from 0 to 1 up to the grant and falls back to 0 after it: counts 45 and 135 both
        // give 0.5.
        const float f = static_cast<float>(c <= kLevelItemGrantPass ? c : kLevelItemCollectPasses - c) / 90.0f;
        for (int i = 0; i < 3 && LevelItemRingAction != nullptr; ++i) {
            // The ring's own fade is scaled by f: alpha 0 at f = 0.5 becomes 1 * 0.5 - 1 = -0.5.
            SetMaterial((w->ringAlphas[i] + 1.0f) * f - 1.0f, 0.0f, 0.0f, 0.0f);
            LateDrawAction(LevelItemRingAction, w->ringFrames[i], 0);
        }
        // The tint grows from 0 to 1 over the 180 passes, in the last component for a lure and the
        // one before it for an upgrade; the case itself starts to fade at the grant.
        const float tint = static_cast<float>(c) / 180.0f;
        const float alpha = c >= kLevelItemGrantPass ? f - 1.0f : 0.0f;
        if (IsLure(w->item)) SetMaterial(alpha, 0.0f, 0.0f, tint);
        else SetMaterial(alpha, 0.0f, tint, 0.0f);
    }
    if (LevelItemCaseModel != nullptr) LateDrawObjectCulledDefault(LevelItemCaseModel, 0);
    ResetMaterial();
    kvPopMatrix1();
    // After the grant the flag is clear: the case goes on fading but the model is gone.
    if ((w->flags & kItemModelShown) == 0 || w->item < 0 || w->item >= kLevelItemCount) return;
    const LevelItemModel& m = LevelItemModelTable[w->item];
    if (m.model != nullptr) {
        SetTexlist(m.textures);
        SetMaterial(0.0f, 1.0f, 1.0f, 1.0f);
        SaveDrawControl();
        SetDrawControlBits(0x10);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, w->position.x, w->position.y, w->position.z);
        kvRotateXYZ(nullptr, w->rotation[0], w->rotation[1], w->rotation[2]);
        DrawObjectTree(m.model);
        kvPopMatrix1();
        RestoreDrawControl();
        ResetMaterial();
    } else if (w->item == 2) {
        // The item without a model: a glow with four sparks circling it.
        Sprite s{};
        s.scaleX = s.scaleY = 1.0f;
        s.texlist = LevelItemSpriteTexlist;
        s.frames = LevelItemSpriteFrames;
        // SrcAlpha with One adds the sprites to the picture, which makes them glow; ordinary
        // blending is put back at the end.
        SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
        SetBlendMode(BlendSlot::Destination, BlendFactor::One);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, w->position.x, w->position.y, w->position.z);
        LateDrawWorldSprite(&s, SpriteInModel{}, static_cast<int32_t>(FrameCount % 8), 48, 4);
        for (const LevelItemOrbiter& o : w->orbiters) {
            kvPushMatrix(nullptr);
            // The spark sits 8 units from the centre; yaw carries it round while pitch sets how
            // high its circle lies.
            kvRotateY(nullptr, o.yaw);
            kvRotateX(nullptr, o.pitch);
            LateDrawWorldSprite(&s, SpriteInModel{{0.0f, 0.0f, 8.0f}}, static_cast<int32_t>(o.frame) % 8, 48, 4);
            kvPopMatrix1();
        }
        kvPopMatrix1();
        SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
        SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    }
}

// Mode 0 holds control off for eleven passes, counted in spareWord, and shows the message on the
// eleventh. Mode 1 waits for it to end, gives control back and frees the task; ending without
// EnableControl would leave the player stuck.
void LureMessageTask(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        DisableControl();
        if (++tw->spareWord < 11) return;
        ShowMessageSequence(kLureMessage);
        tw->mode = 1;
        return;
    }
    if (IsMessageSequenceBusy() != 0) return;
    EnableControl();
    FreeTask(task);
}
