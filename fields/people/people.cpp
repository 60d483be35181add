/*
 * Places an act's standing people and takes them through idling, talking and drawing. CreatePeople
 * destroys the field's earlier set, makes a task for each placement it can and fills in its kind
 * and text before the task first runs. InitFieldNpc then takes textures, joins, collision and an
 * interact point and hands over to FieldNpcIdle, which starts a talk once `activity` is set;
 * FieldNpcTalk returns to idling when `busy` is 0. Other systems hold addresses inside a person's
 * work, so FreeFieldNpc withdraws them as the task goes.
 */
#include "fields/people/people.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "fields/past/past_models.h"
#include "objects/ground_query.h"
#include "objects/interact_points.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

namespace {

Task* SkarnholdInSlots[kNpcSlots];
Task* SkarnholdSlots[kNpcSlots];
Task* OrlumbraSlots[kNpcSlots];
Task* VellgroveSlots[kNpcSlots];
Task* PastSlots[kPastNpcSlots];
NpcSlots SkarnholdInNpcTable = {SkarnholdInSlots, kNpcSlots, 0};

constexpr int32_t kPeopleTaskList = 3;
constexpr uint8_t kPeopleCollisionKind = 4;
constexpr float kTalkReach = 20.0f;
constexpr float kVisibleRadius = 15.0f;
constexpr int32_t kPeopleLightSet = 2;
constexpr int32_t kLitPeopleLightSet = 4; // the castle's own-lit people
constexpr uint32_t kOwnMaterialDrawBit = 16;
constexpr int32_t kVellgroveLateKind = 6;   // also turns about z
constexpr int32_t kVellgroveZCompareSet = 7; // drawn with its own depth test
constexpr uint32_t kVellgroveZCompare = 3;
constexpr int32_t kSkarnholdLitKind = 4;
// The node of the past's people that faces the camera: the third object of
// the field's object export.
constexpr int kPastFacingNode = 2;
// Skarnhold outside names two texture packs by code in place of a set.
const char* const kSkarnholdNamedPacks[2] = {"ev_graxmoble0", "MURKO4_COMMON"};

// What sets the fields apart.
struct FieldPeople {
    NpcSlots* slots;
    const NpcActPlacements* placements;
    int32_t acts;
    NpcKindEntry* kinds;
    int32_t kindCount;
};

FieldPeople PeopleOf(Field field) {
    switch (field) {
    case Field::SkarnholdIn:
        return {&SkarnholdInNpcTable, SkarnholdInNpcPlacements, kSkarnholdInActs, SkarnholdInsidePeopleKinds,
                static_cast<int32_t>(std::size(SkarnholdInsidePeopleKinds))};
    case Field::SkarnholdOut:
        return {&SkarnholdNpcTable, SkarnholdNpcPlacements, kSkarnholdOutActs, SkarnholdOutsidePeopleKinds,
                static_cast<int32_t>(std::size(SkarnholdOutsidePeopleKinds))};
    case Field::Orlumbra:
        return {&OrlumbraNpcTable, OrlumbraNpcPlacements, kOrlumbraActs, OrlumbraPeopleKinds, static_cast<int32_t>(std::size(OrlumbraPeopleKinds))};
    case Field::Vellgrove:
        return {&VellgroveNpcTable, VellgroveNpcPlacements, kVellgroveActs, VellgrovePeopleKinds,
                static_cast<int32_t>(std::size(VellgrovePeopleKinds))};
    default: return {&PastNpcTable, PastNpcPlacements, kPastActs, PastPeopleKinds, static_cast<int32_t>(std::size(PastPeopleKinds))};
    }
}

bool IsSkarnhold(Field f) { return f == Field::SkarnholdIn || f == Field::SkarnholdOut; }


HintRecord* NewRecord() { return static_cast<HintRecord*>(AllocMemoryZero(1, sizeof(HintRecord))); }

void FreePeople(NpcSlots& slots) {
    for (int32_t i = slots.count - 1; i >= 0; --i) {
        Task* t = slots.tasks[i];
        slots.tasks[i] = nullptr;
        // A slot can outlast its task, so only a task that is still live is destroyed; the slot is
        // emptied first in either case.
        if (t != nullptr && IsTaskLive(t)) DestroyTask(t);
    }
    slots.count = 0;
}

void CreatePeople(Field field) {
    const FieldPeople people = PeopleOf(field);
    NpcSlots& slots = *people.slots;
    // One set of people: a call while a set stands (an event's end) replaces it.
    FreePeople(slots);
    const int32_t act = CurrentAct & 0xFF;
    if (act >= people.acts || people.placements[act].placements == nullptr) return;
    const NpcActPlacements& table = people.placements[act];
    // A placement that fails is skipped without using up a slot, so the slots stay packed from 0
    // and a person's slot can be lower than their placement's index.
    for (int32_t i = 0; i < table.count && slots.count < slots.limit; ++i) {
        const NpcPlacement& p = table.placements[i];
        HintRecord* record = NewRecord();
        if (record == nullptr) continue;
        if (GetStageHint(p.hint, record) == 0) {
            FreeMemory(record);
            continue;
        }
        Task* t = CreateTask(kTaskWork | kTaskMotionWork, kPeopleTaskList, InitFieldNpc);
        if (t == nullptr || t->work == nullptr || t->motionWork == nullptr) {
            if (t != nullptr) DestroyTask(t);
            FreeMemory(record);
            continue;
        }
        NpcWork* w = NpcOf(t);
        // From here the person owns the record: StartTalk may swap it and FreeFieldNpc frees it.
        // The failures above had to free it by hand.
        w->record = record;
        w->hint = p.hint;
        w->field = field;
        // A kind the field does not have stands in as its first.
        w->kind = p.kind >= 0 && p.kind < people.kindCount ? p.kind : 0;
        w->kindEntry = &people.kinds[w->kind];
        TaskWork* tw = t->work;
        tw->position = {p.x, p.y, p.z};
        tw->rotation.x = p.rotation[0];
        tw->rotation.y = p.rotation[1];
        tw->rotation.z = p.rotation[2];
        // DrawFieldNpc does not turn Vellgrove's people about x, so the slot number never shows as
        // an angle. It replaces the x rotation from the placement.
        if (field == Field::Vellgrove) tw->rotation.x = slots.count; // its slot, as the field keeps it
        slots.tasks[slots.count++] = t;
    }
}

float Larger(float a, float b) { return a > b ? a : b; }

void LoadKindTextures(const NpcKindEntry& kind, Field field) {
    if (kind.textureSet >= 0) {
        LoadTexlistSet(static_cast<uint32_t>(kind.textureSet));
    } else if (field == Field::SkarnholdOut && kind.texlist != nullptr &&
               (kind.textureSet == NpcTextureSet::PackByName0 || kind.textureSet == NpcTextureSet::PackByName1)) {
        // PackByName0 gives index 0 and a code one below it gives index 1, so the two codes must
        // stay neighbours in that order.
        LoadPvm(kSkarnholdNamedPacks[NpcTextureSet::PackByName0 - kind.textureSet], kind.texlist);
    }
}

// Takes the same branches as LoadKindTextures; a condition changed in only one of the two would
// leave loads and releases unpaired.
void ReleaseKindTextures(const NpcKindEntry& kind, Field field) {
    if (kind.textureSet >= 0) {
        ReleaseTexlistSet(static_cast<uint32_t>(kind.textureSet));
    } else if (field == Field::SkarnholdOut && kind.texlist != nullptr &&
               (kind.textureSet == NpcTextureSet::PackByName0 || kind.textureSet == NpcTextureSet::PackByName1)) {
        ReleaseTexlistSafe(kind.texlist);
    }
}

float MotionFrames(const NpcKindEntry& kind) {
    if (kind.action == nullptr || kind.action->motion == nullptr) return 0.0f;
    return static_cast<float>(kind.action->motion->frameCount);
}

void Animate(Task* task) {
    NpcWork* w = NpcOf(task);
    const NpcKindEntry& kind = *w->kindEntry;
    // The castle's people always advance; a static model never has frames.
    if (kind.textureSet != NpcTextureSet::Static || w->field == Field::SkarnholdIn) {
        w->frame += 1.0f;
        // Frames run from 0 to the count less 1: with 30 frames, 30 is above 29 and starts over at
        // 0. A kind without a motion counts 0 frames, so its frame falls back to 0 each time.
        if (w->frame > MotionFrames(kind) - 1.0f) w->frame = 0.0f;
    }
    DrawFieldNpc(task);
    if (kind.joins != nullptr && LogicPassesLeft == 0) JoinNpcVertexes(kind.nodeCount, kind.action, kind.joins, w->frame);
}

// Player 0 busy with something (a jump, a ride) cannot start a talk.
bool PlayerCannotTalk() {
    const TaskWork* p0 = PlayerTaskWorks[0];
    // A mode of 3 or more bars a talk unless kPlayerHolding is set. Without a player 0 nothing
    // bars it.
    return p0 != nullptr && p0->mode >= 3 && (p0->flags & kPlayerHolding) == 0;
}

void StartTalk(Task* task) {
    TaskWork* tw = task->work;
    NpcWork* w = NpcOf(task);
    // The text may have changed since the person appeared (a flag set).
    HintRecord* fresh = NewRecord();
    // The old record is given up only once the new one is filled; if memory runs out or the hint
    // is not found, the person speaks the text they had.
    if (fresh != nullptr && GetStageHint(w->hint, fresh) != 0) {
        FreeMemory(w->record);
        w->record = fresh;
    } else if (fresh != nullptr) {
        FreeMemory(fresh);
    }
    // The flag's address is registered before the text is asked for, so the message code has it
    // when the box comes; FieldNpcTalk watches the same flag.
    SetMessageBusyFlagPtr(&w->busy);
    ShowHintEntry(w->record);
    const Vec3 look = {tw->position.x, tw->position.y + w->kindEntry->lookHeight, tw->position.z};
    SetPlayerLookAtAngle(0, &look);
    // Cleared now, or FieldNpcIdle would find the old request and start the talk again after this
    // one ends.
    w->activity = 0;
    task->exec = FieldNpcTalk;
}

} // namespace

NpcSlots SkarnholdNpcTable = {SkarnholdSlots, kNpcSlots, 0};
NpcSlots OrlumbraNpcTable = {OrlumbraSlots, kNpcSlots, 0};
NpcSlots VellgroveNpcTable = {VellgroveSlots, kNpcSlots, 0};
NpcSlots PastNpcTable = {PastSlots, kPastNpcSlots, 0};

NpcWork* NpcOf(Task* task) { return task->motionWork->As<NpcWork>(); }

void CreateSkarnholdInNpcs() { CreatePeople(Field::SkarnholdIn); }
void CreateSkarnholdNpcs() { CreatePeople(Field::SkarnholdOut); }
void CreateOrlumbraNpcs() { CreatePeople(Field::Orlumbra); }
void CreateVellgroveNpcs() { CreatePeople(Field::Vellgrove); }
void CreatePastNpcs() { CreatePeople(Field::Past); }
void FreeSkarnholdInNpcs() { FreePeople(SkarnholdInNpcTable); }
void FreeSkarnholdNpcs() { FreePeople(SkarnholdNpcTable); }
void FreeOrlumbraNpcs() { FreePeople(OrlumbraNpcTable); }
void FreeVellgroveNpcs() { FreePeople(VellgroveNpcTable); }
void FreePastNpcs() { FreePeople(PastNpcTable); }

// Forgets the tasks without destroying them, unlike FreeSkarnholdNpcs. People still alive would be
// out of CreatePeople's reach, and its next set would stand beside them.
void ClearSkarnholdNpcTable() {
    std::fill(SkarnholdSlots, SkarnholdSlots + kNpcSlots, nullptr);
    SkarnholdNpcTable.count = 0;
}
void ClearOrlumbraNpcTable() {
    std::fill(OrlumbraSlots, OrlumbraSlots + kNpcSlots, nullptr);
    OrlumbraNpcTable.count = 0;
}

void ClearFieldNpcTables() {
    for (NpcSlots* slots : {&SkarnholdInNpcTable, &SkarnholdNpcTable, &OrlumbraNpcTable, &VellgroveNpcTable, &PastNpcTable}) {
        std::fill(slots->tasks, slots->tasks + slots->limit, nullptr);
        slots->count = 0;
    }
}

void InitFieldNpc(Task* task) {
    TaskWork* tw = task->work;
    NpcWork* w = NpcOf(task);
    const NpcKindEntry& kind = *w->kindEntry;
    LoadKindTextures(kind, w->field);
    w->facing = static_cast<uint16_t>(tw->rotation.y);
    // The interact point is given the addresses of the position, facing and activity, so they must
    // stay in place until RemoveInteractPoint. The reach grows with the body: a collision.a of 5
    // gives 25.
    RegisterInteractPoint(InteractId(task), &tw->position.x, &w->facing, &w->activity, kInteractNeedsLevel,
                          kind.collision.a + kTalkReach);
    w->frame = 0.0f;
    InitCollision(task, &kind.collision, 1, kPeopleCollisionKind);
    AcquireNpcJoins(kind.joins);
    task->exec = FieldNpcIdle;
    task->display = DrawFieldNpc;
    task->destructor = FreeFieldNpc;
}

void FieldNpcIdle(Task* task) {
    // An event stops an idle person whole: no collision is registered, no talk starts and the
    // frame stands still until it ends.
    if (IsEventRunning()) return;
    RegisterCollision(task->work);
    if (PlayerCannotTalk()) {
        DeactivateInteractPoint();
    } else if (NpcOf(task)->activity != 0) {
        StartTalk(task);
    }
    Animate(task);
}

void FieldNpcTalk(Task* task) {
    if (NpcOf(task)->busy == 0) {
        DeactivateInteractPoint();
        ClearPlayerLook(0);
        task->exec = FieldNpcIdle;
    }
    Animate(task);
}

void DrawFieldNpc(Task* task) {
    const TaskWork* tw = task->work;
    NpcWork* w = NpcOf(task);
    const NpcKindEntry& kind = *w->kindEntry;
    const Field field = w->field;
    // Skarnhold's people are tested with the larger of their two collision sizes, the others with
    // a fixed 15.
    const float visible = IsSkarnhold(field) ? Larger(kind.collision.a, kind.collision.b) : kVisibleRadius;
    // Animate calls this on each logic pass, so drawing waits for the last one, when
    // LogicPassesLeft is 0.
    if (LogicPassesLeft != 0 || IsEventRunning()) return;
    if (CheckPointVisible(tw->position.x, tw->position.y, tw->position.z, visible) == 0) return;
    if (IsSkarnhold(field)) DrawNpcShadow(task, kind.collision.a);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Drawn inside the person's translation but ahead of the height offset and the turns, so the
    // shadow stays flat at the feet. DrawNpcShadow sets its own place in the world and so runs
    // before the push.
    if (!IsSkarnhold(field)) DrawFixedModelScaled(kind.collision.a);
    kvTranslate(nullptr, 0.0f, kind.heightOffset, 0.0f);
    if (field == Field::Vellgrove) {
        if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
        if (w->kind == kVellgroveLateKind && tw->rotation.z != 0) kvRotateZ(nullptr, tw->rotation.z);
    } else {
        if (tw->rotation.z != 0) kvRotateZ(nullptr, tw->rotation.z);
        if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
        if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
    }
    // Has to come after the shadow, because DrawNpcShadow leaves the level's texture list set.
    SetTexlist(kind.texlist);
    if (kind.textureSet == NpcTextureSet::Static && field != Field::Past) {
        if (kind.action != nullptr) DrawObjectCulledMeshDefault(kind.action->object, 1);
    } else if (kind.action != nullptr) {
        const bool lit = field == Field::SkarnholdIn || (field == Field::SkarnholdOut && w->kind == kSkarnholdLitKind);
        const bool ownDepth = field == Field::Vellgrove && kind.textureSet == kVellgroveZCompareSet;
        ApplyLightSet(lit ? kLitPeopleLightSet : kPeopleLightSet);
        if (lit) {
            SaveDrawControl();
            SetDrawControlBits(kOwnMaterialDrawBit);
            SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
        }
        // The past's static kinds turn one node toward the camera as they draw.
        const bool facing = field == Field::Past && kind.textureSet == NpcTextureSet::Static;
        if (ownDepth) kvSetZCompare(kVellgroveZCompare);
        if (facing) kvSetNodeDrawCallback(TurnPastFacingNode);
        DrawAction(kind.action, w->frame);
        // The callback, depth test, material, draw control and lights outlast this call, so each
        // one changed is put back before something else is drawn.
        if (facing) kvSetNodeDrawCallback(nullptr);
        if (ownDepth) RestoreZCompare();
        if (lit) {
            ResetMaterial();
            RestoreDrawControl();
        }
        ApplyLightSet(0);
    }
    kvPopMatrix1();
}

void FreeFieldNpc(Task* task) {
    NpcWork* w = NpcOf(task);
    const NpcKindEntry& kind = *w->kindEntry;
    ReleaseNpcJoins(kind.joins);
    ReleaseKindTextures(kind, w->field);
    FreeMemory(w->record);
    w->record = nullptr;
    RemoveInteractPoint(InteractId(task));
    // `busy` lies in the work that goes away with the task, so the message code must not be left
    // holding its address.
    DropMessageBusyFlag(&w->busy);
}

void TurnPastFacingNode(ObjectNode* node) {
    // The callback can be reached for other nodes of the action too; the pointer test lets only
    // the one node turn.
    if (node == nullptr || node != PastObjects.objects[kPastFacingNode]) return;
    if (CameraData.angleY != 0) kvRotateY(nullptr, CameraData.angleY);
    // Adds 0x8000, half a turn: an angleX of 0 turns the node by 0x8000, while -0x8000 comes to no
    // turn and is skipped.
    if (CameraData.angleX != -0x8000) kvRotateX(nullptr, CameraData.angleX + 0x8000);
}

void DrawFixedModelScaled(float size) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, 0.0f, 0.6f, 0.0f);
    // A size of 8 gives scales of 2, 2 and 1.6, and the late draw is handed the same 2.
    kvScale(nullptr, size * 0.25f, size * 0.25f, size * 0.2f);
    LateDrawObjectEarly(&DropShadowObject, size * 0.25f);
    kvPopMatrix1();
}

void DrawNpcShadow(Task* task, float size) {
    const TaskWork* tw = task->work;
    // Takes the ground under the person, not their own height, so the shadow of someone placed
    // above the floor still lies on it. The 0.6 lifts it clear of the surface.
    const float ground = GetGroundHeightAt(tw->position.x, tw->position.y, tw->position.z, nullptr) + 0.6f;
    SetLevelTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, ground, tw->position.z);
    kvScale(nullptr, size * 0.25f, size * 0.25f, size * 0.2f);
    if (DropShadowObject.model != nullptr) DrawModel(static_cast<Model*>(DropShadowObject.model));
    kvPopMatrix1();
}

// Clears only the places that hold this very flag, so a talk with someone else keeps its own.
void DropMessageBusyFlag(uint8_t* flag) {
    if (flag == nullptr) return;
    if (MessageBoxData.registeredBusy == flag) MessageBoxData.registeredBusy = nullptr;
    if (MessageBoxData.currentBusy == flag) MessageBoxData.currentBusy = nullptr;
    // A box asked for but not yet started holds the flag in its task.
    for (int list = 0; list < kTaskListCount; ++list) {
        for (Task* t = TaskListHeads[list]; t != nullptr; t = t->next) {
            // The exec tells a message task from the others; only for such a task may smallWork be
            // read as a MessageTaskBlock.
            if (t->exec != MessageTaskExec || t->smallWork == nullptr) continue;
            auto* block = reinterpret_cast<MessageTaskBlock*>(t->smallWork);
            if (block->busy == flag) block->busy = nullptr;
        }
    }
}
