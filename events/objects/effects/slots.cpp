/*
 * Runs scene props that scripts address by slot number: models with optional motions, and additive
 * sprites that stand at a point or ride on another task. Creating a prop deletes whatever held its
 * slot, builds a task and stores it in the table; setters then look the task up by number and do
 * nothing when the slot is empty or out of range. Each pass the task's exec steps its state and
 * draws once LogicPassesLeft is 0. The destructors empty the slot, so a task deleted from
 * elsewhere leaves no stale pointer behind. Point tasks use no table and go straight to the
 * caller.
 */
#include "events/objects/effects/slots.h"

#include <string>

#include "characters/effects/character_effects.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_trace.h"
#include "events/objects/effects/effect_models.h"
#include "events/player_control.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/fog.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "player/land/land_math.h"

Task* ModelSlots[kModelSlotCount] = {};
Task* SpriteSlotsA[kSpriteSlotCountA] = {};
Task* SpriteSlotsB[kSpriteSlotCountB] = {};

namespace {

constexpr int32_t kSlotTaskList = 5;
constexpr int32_t kSlotLightSet = 2;
constexpr uint32_t kSortedDrawControl = 16;
constexpr uint32_t kQueueFlags = 4;
constexpr uint32_t kPointSpriteAttributes = 50;
constexpr uint32_t kFollowSpriteAttributes = 51;
constexpr uint16_t kPointSpriteCycle = 8; // frames 1-7, 0, then one blank frame
constexpr float kPointSpriteMargin = 10.0f;
constexpr float kGrowthLimit = 100.0f;
constexpr float kGlowSize = 4.0f;

template <int N>
bool InTable(int32_t slot) {
    return slot >= 0 && slot < N;
}

// A model task keeps its record in workPtrB. Sprite tasks keep theirs in workPtrA and use workPtrB
// for the texture list, so the two lookups must not be swapped between kinds of task.
EventModelSlotRecord* ModelRecordOf(Task* t) {
    return t != nullptr && t->work != nullptr ? static_cast<EventModelSlotRecord*>(t->work->workPtrB) : nullptr;
}

EventSpriteFollowRecord* FollowRecordOf(Task* t) {
    return t != nullptr && t->work != nullptr ? static_cast<EventSpriteFollowRecord*>(t->work->workPtrA) : nullptr;
}

// Unlike the record lookups this has no null check: the task must be live and have its work.
TexList* SpriteTexlistOf(Task* t) { return static_cast<TexList*>(t->work->workPtrB); }

// Searches by pointer, so it works whoever deletes the task. If the slot was already emptied or
// given to another task, nothing matches and the table stays as it is.
void ClearSlotHolding(Task** table, int count, Task* t) {
    for (int i = 0; i < count; ++i) {
        if (table[i] == t) table[i] = nullptr;
    }
}

// ---- model slots ----

void PushPlacement(const TaskWork* tw) {
    // Leaves one matrix on the stack, which the caller has to pop.
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
}

const Action* SelectedMotion(const EventModelSlotRecord* r) {
    // Null stands for "draw the plain object": nothing selected (-1), an index out of range, an
    // empty motion entry, or an action that lacks its object or its motion.
    if (r->selected < 0 || r->selected >= kModelSlotMotions) return nullptr;
    const Action* a = r->motions[r->selected];
    return a != nullptr && a->object != nullptr && a->motion != nullptr ? a : nullptr;
}

// Both ways of drawing share the placement, the lights and the choice between motion and plain
// object. The sorted way also changes the draw control and the material, and puts the draw control
// back from the saved value so that later drawing is not affected.
void DrawModelSlot(Task* t, bool sorted) {
    TaskWork* tw = t->work;
    EventModelSlotRecord* r = ModelRecordOf(t);
    if (r == nullptr) return;
    SetTexlist(r->texlist);
    ApplyLightSet(kSlotLightSet);
    PushPlacement(tw);
    // A motion that played out stays selected and holds its frame 0.
    const Action* motion = SelectedMotion(r);
    const float cull = MaxAbsComponent(&tw->scale);
    if (sorted) {
        const uint32_t saved = kvDrawControl;
        kvSetDrawControl(kSortedDrawControl);
        SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
        if (motion != nullptr) DrawActionSorted(motion, tw->objectFloat, kQueueFlags);
        else if (r->object != nullptr) DrawObjectCulledSorted(r->object, kQueueFlags, cull);
        ResetMaterial();
        kvSetDrawControl(saved);
    } else {
        if (motion != nullptr) DrawAction(motion, tw->objectFloat);
        else if (r->object != nullptr) DrawObjectCulled(r->object, cull);
    }
    kvPopMatrix1();
    // Light set 0 is applied on the way out, whatever set was active before the call.
    ApplyLightSet(0);
}

// Steps the frame and counts the plays in workIntA. With 30 frames and speed 0.5 the end comes on
// pass 60, and any overshoot is dropped as the frame returns to 0.
void StepModelSlotMotion(TaskWork* tw, EventModelSlotRecord* r) {
    if (tw->mode != ModelSlotMode::Playing) return;
    const Action* a = SelectedMotion(r);
    if (a == nullptr) return;
    tw->objectFloat += r->motionSpeed;
    if (tw->objectFloat < static_cast<float>(a->motion->frameCount)) return;
    tw->objectFloat = 0.0f;
    // A count of 2 goes to 1 at the first end and turns Still at the second. A negative count is
    // never lowered, and a count of 0 drops to -1 without matching 1, so both loop until stopped.
    if (tw->workIntA >= 0) {
        const int32_t was = tw->workIntA--;
        if (was == 1) tw->mode = ModelSlotMode::Still;
    }
}

void FollowPathIfQueued(TaskWork* tw) {
    if (tw->control != nullptr && tw->control->pathQueue != nullptr) FollowControlPath(tw);
}

void ModelSlotDisplay(Task* t) { DrawModelSlot(t, true); }
void ModelSlotDisplayB(Task* t) { DrawModelSlot(t, false); }

// The motion and the path step on every pass, before the draw, so the picture shows this pass's
// frame and position.
template <TaskFunc Display>
void ModelSlotExec(Task* t) {
    TaskWork* tw = t->work;
    if (EventModelSlotRecord* r = ModelRecordOf(t)) StepModelSlotMotion(tw, r);
    FollowPathIfQueued(tw);
    if (LogicPassesLeft == 0) Display(t);
}

// A skipped scene deletes the slot's task: the slot must not keep it.
void ModelSlotDestructor(Task* t) {
    ClearSlotHolding(ModelSlots, kModelSlotCount, t);
    if (EventModelSlotRecord* r = ModelRecordOf(t)) {
        FreeMemory(r);
        // With the pointer cleared, a later ModelRecordOf returns null rather than freed memory.
        t->work->workPtrB = nullptr;
    }
}

// Serves as the exec for the first run only: it puts the lasting exec in its place and calls it at
// once, so the first pass is not lost.
template <TaskFunc Display>
void ModelSlotInit(Task* t) {
    t->exec = ModelSlotExec<Display>;
    t->display = Display;
    t->destructor = ModelSlotDestructor;
    ModelSlotExec<Display>(t);
}

void CreateModelSlot(TaskFunc init, float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, float sx,
                     float sy, float sz, ObjectNode* object, TexList* texlist, int32_t slot) {
    if (!InTable<kModelSlotCount>(slot)) return;
    // A busy slot's older task would be left running with no way to free it.
    EV_DeleteModelSlot(slot);
    Task* t = CreateTask(kTaskWork, kSlotTaskList, init);
    if (t == nullptr) return;
    // Set here as well as in the init, because the task may be deleted before its first run.
    t->destructor = ModelSlotDestructor;
    auto* r = static_cast<EventModelSlotRecord*>(AllocMemoryZero(1, sizeof(EventModelSlotRecord)));
    if (r == nullptr) {
        FreeTask(t);
        return;
    }
    TaskWork* tw = t->work;
    tw->position = {x, y, z};
    tw->rotation = {rx, ry, rz};
    tw->scale = {sx, sy, sz};
    tw->mode = ModelSlotMode::Still;
    tw->objectFloat = 0.0f;
    tw->workPtrB = r;
    r->object = object;
    r->texlist = texlist;
    r->slot = slot;
    // The zeroed record would otherwise select motion 0.
    r->selected = -1;
    AllocPlayerControlWork(tw);
    // Stored last, so a lookup finds either a finished model or null; each failure above leaves
    // the slot empty.
    ModelSlots[slot] = t;
}

// ---- point tasks ----

void PointTaskExec(Task* t) {
    // The work fields are reused here: scale x and y add up to the alpha, scale z is the glow
    // size, rotation x is the spawn period and rotation y its countdown. An alpha sum of 1.0 -
    // 0.25 gives 0.75, and sums outside 0 to 1 are clamped.
    TaskWork* tw = t->work;
    FollowPathIfQueued(tw);
    float alpha = tw->scale.x + tw->scale.y;
    alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
    const float size = tw->scale.z < 0.0f ? 0.0f : tw->scale.z;
    auto* glow = static_cast<Task*>(tw->workPtrB);
    if (glow != nullptr) SetEffectTaskTimer(glow, size, alpha);
    // Fires on exactly 0, then reloads: with a period of 3 the effect spawns on every third pass.
    // The countdown goes on even without a glow.
    if (--tw->rotation.y == 0) {
        if (glow != nullptr) SpawnEffectFromTask(glow);
        tw->rotation.y = tw->rotation.x;
    }
    // The children run after the glow has been given its size and alpha for this pass.
    RunChildTasks(t);
}

// ---- sprite slots ----

Sprite SlotSprite{};

// The sprite's own position stays zero and the pushed matrix places it. SlotSprite is shared by
// both tables and refilled on each call, so no setting carries over from the sprite before.
void QueueSprite(const Vec3& at, TexList* texlist, float sx, float sy, int32_t angle, int32_t frame,
                 uint32_t attributes) {
    SlotSprite = {{0.0f, 0.0f, 0.0f}, sx, sy, angle, texlist, EffectModelSlots.spriteFrames};
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    LateDrawWorldSprite(&SlotSprite, SpriteInModel{}, frame, attributes, kQueueFlags);
    kvPopMatrix1();
}

// With both factors at One the sprite's colour is added to what is behind it: black leaves the
// picture unchanged, and alpha has no part in the blend.
void AdditiveSpriteState() {
    SetBlendMode(BlendSlot::Source, BlendFactor::One);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    kvDisableFog();
}

void RestoreSpriteState() {
    ResetMaterial();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void PointSpriteDisplay(Task* t) {
    TaskWork* tw = t->work;
    // The counter goes up before the draw, so it runs 1 to 8 and the mask turns 8 into frame 0.
    // The next call finds 8, draws nothing and starts over: nine calls to a cycle.
    if (tw->spareWord < kPointSpriteCycle) {
        ++tw->spareWord;
        AdditiveSpriteState();
        SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
        // A new point sprite has scale 0, so the margin alone gives it a size of 10;
        // EV_SetSpriteSlotSize adds to that.
        QueueSprite(tw->position, SpriteTexlistOf(t), tw->scale.y + kPointSpriteMargin,
                    tw->scale.x + kPointSpriteMargin, 0, tw->spareWord & 7, kPointSpriteAttributes);
    } else {
        tw->spareWord = 0;
    }
    RestoreSpriteState();
}

// Growth, the ride on the carrier and the spin, shared by both tables.
int32_t FollowStep(TaskWork* tw, EventSpriteFollowRecord* r) {
    // Growth needs both sides strictly between 0 and 100, so when one side leaves the range both
    // stop. The last step is not clamped: 99.5 growing by 1 stays at 100.5. A side of 0 never
    // starts to grow.
    if (tw->scale.x > 0.0f && tw->scale.x < kGrowthLimit && tw->scale.y > 0.0f && tw->scale.y < kGrowthLimit) {
        tw->scale.x += r->growthX;
        tw->scale.y += r->growthY;
    }
    // The offset is turned again each time, so the sprite swings round as its carrier turns.
    // Without a carrier it stays where NewSprite put it.
    if (r->carrier != nullptr && r->carrier->work != nullptr) tw->position = TurnedAtTask(r->carrier, r->offset);
    // Returns the angle from before the spin, so an angle just set is drawn once as given.
    const int32_t angle = tw->rotation.x;
    tw->rotation.x += r->spinSpeed;
    return angle;
}

// A null list counts as empty, which makes the frame tests in both displays fail before anything
// is drawn.
uint32_t TexlistCount(const TexList* list) { return list != nullptr ? list->count : 0; }

void FollowSpriteDisplayA(Task* t) {
    TaskWork* tw = t->work;
    EventSpriteFollowRecord* r = FollowRecordOf(t);
    if (r == nullptr) return;
    const int32_t angle = FollowStep(tw, r);
    TexList* list = SpriteTexlistOf(t);
    if (tw->spareWord < TexlistCount(list)) {
        AdditiveSpriteState();
        SetMaterial(r->a, r->r, r->g, r->b);
        QueueSprite(tw->position, list, tw->scale.x, tw->scale.y, angle, tw->spareWord, kFollowSpriteAttributes);
        // Moves on by at most one frame a draw, so speeds above 1 skip no textures. At speed 0.5
        // the first frame is drawn three times, since the accumulator starts at 0, and each later
        // one twice.
        if (r->animAccumulator >= 1.0f) {
            ++tw->spareWord;
            r->animAccumulator -= 1.0f;
        }
        r->animAccumulator += r->animSpeed;
    }
    // Wraps to the first texture after the last, and also resets the frame when the list is empty.
    if (tw->spareWord >= TexlistCount(list)) tw->spareWord = 0;
    RestoreSpriteState();
}

void FollowSpriteDisplayB(Task* t) {
    TaskWork* tw = t->work;
    EventSpriteFollowRecord* r = FollowRecordOf(t);
    if (r == nullptr) return;
    const int32_t angle = FollowStep(tw, r);
    TexList* list = SpriteTexlistOf(t);
    const uint32_t count = TexlistCount(list);
    // This table shows one fixed frame. A number past the end is lowered by the count once a call,
    // with nothing drawn: frame 10 of a list of 4 goes to 6, then 2, and is drawn on the third
    // call. Growth, ride and spin have already stepped by then.
    if (tw->spareWord >= count) {
        if (count > 0) tw->spareWord = static_cast<uint16_t>(tw->spareWord - count);
        return;
    }
    AdditiveSpriteState();
    SetMaterial(r->a, r->r, r->g, r->b);
    QueueSprite(tw->position, list, tw->scale.x, tw->scale.y, angle, tw->spareWord, kFollowSpriteAttributes);
}

// Sprites have no logic of their own here: growth, spin and animation step inside the display, so
// their speeds count displays and not logic passes.
template <TaskFunc Display>
void SpriteExec(Task* t) {
    if (LogicPassesLeft == 0) Display(t);
}

// Serves point sprites too, which are given no follow record; for them workPtrA has to be null.
// The texture list is left alone, as the sprite only borrows it.
void SpriteDestructorA(Task* t) {
    ClearSlotHolding(SpriteSlotsA, kSpriteSlotCountA, t);
    if (EventSpriteFollowRecord* r = FollowRecordOf(t)) {
        FreeMemory(r);
        t->work->workPtrA = nullptr;
    }
}

void SpriteDestructorB(Task* t) {
    ClearSlotHolding(SpriteSlotsB, kSpriteSlotCountB, t);
    if (EventSpriteFollowRecord* r = FollowRecordOf(t)) {
        FreeMemory(r);
        t->work->workPtrA = nullptr;
    }
}

void DeleteSlot(Task** slot) {
    Task* t = *slot;
    *slot = nullptr;
    // The slot is emptied before this call, so the destructor finds nothing of this task left in
    // the table.
    if (t != nullptr) DestroyTask(t);
}

// A sprite task in `table`'s slot, placed at the task's turned offset; a
// busy slot's older sprite is deleted first.
Task* NewSprite(Task** table, TaskFunc exec, TaskFunc display, TaskFunc destructor, Task* task, float dx, float dy,
                float dz, TexList* texlist) {
    // Despite its name, `table` points at the one slot to fill. The old sprite goes first, so if
    // no task can be made the slot ends up empty.
    DeleteSlot(table);
    Task* t = CreateTask(kTaskWork, kSlotTaskList, exec);
    if (t == nullptr) return nullptr;
    t->display = display;
    t->destructor = destructor;
    t->work->position = TurnedAtTask(task, {dx, dy, dz});
    t->work->workPtrB = texlist;
    *table = t;
    return t;
}

// Starts the sprite white, at size 1 by 1 and one frame a draw; the zeroed memory leaves growth,
// spin and the accumulator at 0. It overwrites the task's scale, so sizes must be set afterwards.
EventSpriteFollowRecord* NewFollowRecord(Task* t, Task* carrier, float dx, float dy, float dz) {
    auto* r = static_cast<EventSpriteFollowRecord*>(AllocMemoryZero(1, sizeof(EventSpriteFollowRecord)));
    if (r == nullptr) return nullptr;
    r->carrier = carrier;
    r->a = r->r = r->g = r->b = 1.0f;
    r->animSpeed = 1.0f;
    r->offset = {dx, dy, dz};
    t->work->workPtrA = r;
    t->work->scale = {1.0f, 1.0f, 0.0f};
    return r;
}

Task* SlotA(int16_t slot) { return InTable<kSpriteSlotCountA>(slot) ? SpriteSlotsA[slot] : nullptr; }
Task* SlotB(int16_t slot) { return InTable<kSpriteSlotCountB>(slot) ? SpriteSlotsB[slot] : nullptr; }

void SetSize(Task* t, float a, float b) {
    if (t != nullptr) {
        t->work->scale.x = a;
        t->work->scale.y = b;
    }
}

// Only sprites with a follow record have a colour; on others the call does nothing. SetGrowth
// works the same way, while SetSize reaches any sprite.
void SetColor(Task* t, float a, float r, float g, float b) {
    if (EventSpriteFollowRecord* f = FollowRecordOf(t)) {
        f->a = a;
        f->r = r;
        f->g = g;
        f->b = b;
    }
}

void SetGrowth(Task* t, float gx, float gy) {
    if (EventSpriteFollowRecord* f = FollowRecordOf(t)) {
        f->growthX = gx;
        f->growthY = gy;
    }
}

} // namespace

// Gives the world position of an offset that turns with the task. For an unturned task at (10, 0,
// 5), offset (0, 2, 0) gives (10, 2, 5). Without a task the offset itself is taken as the
// position.
Vec3 TurnedAtTask(const Task* task, Vec3 offset) {
    if (task == nullptr || task->work == nullptr) return offset;
    const TaskWork* tw = task->work;
    Matrix m;
    kvLoadIdentity(&m);
    if (tw->rotation.z) kvRotateZ(&m, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(&m, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(&m, -tw->rotation.y);
    return land::Add(tw->position, land::TransformVector(m, offset));
}

void EV_CreateModelSlot(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, float sx, float sy, float sz,
                        ObjectNode* object, TexList* texlist, int32_t slot) {
    CreateModelSlot(ModelSlotInit<ModelSlotDisplay>, x, y, z, rx, ry, rz, sx, sy, sz, object, texlist, slot);
    // If creation failed or the slot is out of range, the lookup hands the trace a null task.
    TraceSceneMade(EV_GetModelSlot(slot), SceneMade::Named, nullptr, ("modelslot" + std::to_string(slot)).c_str());
}

void EV_CreateModelSlotB(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, float sx, float sy, float sz,
                         ObjectNode* object, TexList* texlist, int32_t slot) {
    CreateModelSlot(ModelSlotInit<ModelSlotDisplayB>, x, y, z, rx, ry, rz, sx, sy, sz, object, texlist, slot);
    TraceSceneMade(EV_GetModelSlot(slot), SceneMade::Named, nullptr, ("modelslot" + std::to_string(slot)).c_str());
}

void EV_SetModelSlotParam(int32_t slot, Action* action, int32_t k) {
    EventModelSlotRecord* r = ModelRecordOf(EV_GetModelSlot(slot));
    // Only the pointer is kept, so the action must outlive its use by the slot. The current frame
    // is not reset, even if entry k is playing.
    if (r != nullptr && k >= 0 && k < kModelSlotMotions) r->motions[k] = action;
}

// Starts entry k from frame 0; `plays` is the number of runs, and 0 or less loops. An empty entry
// may be selected: the plain object is drawn and the frame waits until EV_SetModelSlotParam fills
// it.
void EV_SetModelSlotMotion(int32_t slot, int32_t k, float speed, int32_t plays) {
    Task* t = EV_GetModelSlot(slot);
    EventModelSlotRecord* r = ModelRecordOf(t);
    if (r == nullptr || k < 0 || k >= kModelSlotMotions) return;
    r->selected = k;
    r->motionSpeed = speed;
    t->work->workIntA = plays;
    t->work->objectFloat = 0.0f;
    t->work->mode = ModelSlotMode::Playing;
}

void EV_StopModelSlotMotion(int32_t slot) {
    Task* t = EV_GetModelSlot(slot);
    EventModelSlotRecord* r = ModelRecordOf(t);
    if (r == nullptr) return;
    t->work->mode = ModelSlotMode::Still;
    // Clearing the selection brings back the plain object, whereas a motion that ran out keeps its
    // pose. The motion entries stay, so EV_SetModelSlotMotion can start one again.
    r->selected = -1;
}

Task* EV_GetModelSlot(int32_t slot) { return InTable<kModelSlotCount>(slot) ? ModelSlots[slot] : nullptr; }

void EV_DeleteModelSlot(int32_t slot) {
    if (!InTable<kModelSlotCount>(slot) || ModelSlots[slot] == nullptr) return;
    FreeTask(ModelSlots[slot]);
    ModelSlots[slot] = nullptr;
}

Task* EV_CreatePointTask(float x, float y, float z) {
    Task* t = CreateTask(kTaskWork, kSlotTaskList, PointTaskExec);
    if (t == nullptr) return nullptr;
    t->display = NullFunction;
    t->destructor = DestroyChildTasks;
    TaskWork* tw = t->work;
    tw->position = {x, y, z};
    // Alpha 1 + 0 and the glow size, in the layout that PointTaskExec reads.
    tw->scale = {1.0f, 0.0f, kGlowSize};
    AllocPlayerControlWork(tw);
    tw->workPtrB = AttachChildEffectTask(t, &tw->workPtrB, &tw->position);
    return t;
}

void EV_CreateSpriteAt(Task* task, int16_t slot, float dx, float dy, float dz, TexList* texlist) {
    if (!InTable<kSpriteSlotCountA>(slot)) return;
    Task* t = NewSprite(&SpriteSlotsA[slot], SpriteExec<PointSpriteDisplay>, PointSpriteDisplay, SpriteDestructorA,
                        task, dx, dy, dz, texlist);
    if (t != nullptr) t->work->scale = {0.0f, 0.0f, 0.0f};
}

void EV_CreateSpriteOnTask(Task* task, int16_t slot, float dx, float dy, float dz, TexList* texlist) {
    if (!InTable<kSpriteSlotCountA>(slot)) return;
    Task* t = NewSprite(&SpriteSlotsA[slot], SpriteExec<FollowSpriteDisplayA>, FollowSpriteDisplayA,
                        SpriteDestructorA, task, dx, dy, dz, texlist);
    // The follow display and the setters need the record, so a sprite without one is not kept.
    if (t != nullptr && NewFollowRecord(t, task, dx, dy, dz) == nullptr) DeleteSlot(&SpriteSlotsA[slot]);
}

void EV_SetSpriteSlotSize(int16_t slot, float a, float b) { SetSize(SlotA(slot), a, b); }
void EV_SetSpriteSlotColor(int16_t slot, float a, float r, float g, float b) { SetColor(SlotA(slot), a, r, g, b); }
void EV_SetSpriteSlotGrowth(int16_t slot, float gx, float gy) { SetGrowth(SlotA(slot), gx, gy); }

void EV_SetSpriteSlotAnimSpeed(int16_t slot, float speed) {
    if (EventSpriteFollowRecord* f = FollowRecordOf(SlotA(slot))) f->animSpeed = speed;
}

void EV_DeleteSpriteSlot(int16_t slot) {
    if (InTable<kSpriteSlotCountA>(slot)) DeleteSlot(&SpriteSlotsA[slot]);
}

void EV_CreateSpriteOnTaskB(Task* task, int16_t slot, float dx, float dy, float dz, TexList* texlist, uint16_t frame) {
    if (!InTable<kSpriteSlotCountB>(slot)) return;
    Task* t = NewSprite(&SpriteSlotsB[slot], SpriteExec<FollowSpriteDisplayB>, FollowSpriteDisplayB,
                        SpriteDestructorB, task, dx, dy, dz, texlist);
    if (t == nullptr) return;
    // The frame is not checked against the list here; FollowSpriteDisplayB brings it into range.
    t->work->spareWord = frame;
    if (NewFollowRecord(t, task, dx, dy, dz) == nullptr) DeleteSlot(&SpriteSlotsB[slot]);
}

void EV_SetSpriteSlotBSize(int16_t slot, float a, float b) { SetSize(SlotB(slot), a, b); }
void EV_SetSpriteSlotBColor(int16_t slot, float a, float r, float g, float b) { SetColor(SlotB(slot), a, r, g, b); }
void EV_SetSpriteSlotBGrowth(int16_t slot, float gx, float gy) { SetGrowth(SlotB(slot), gx, gy); }

void EV_SetSpriteSlotBSpin(int16_t slot, int32_t angle, int32_t speed) {
    Task* t = SlotB(slot);
    EventSpriteFollowRecord* f = FollowRecordOf(t);
    if (f == nullptr) return;
    // The angle is added to the current one while the speed replaces the old: two calls with angle
    // 0x1000 turn the sprite by 0x2000, besides any spin.
    t->work->rotation.x += angle;
    f->spinSpeed = speed;
}

void EV_DeleteSpriteSlotB(int16_t slot) {
    if (InTable<kSpriteSlotCountB>(slot)) DeleteSlot(&SpriteSlotsB[slot]);
}
