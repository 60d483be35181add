/*
 * Runs five independent set pieces, each as a task whose set-up fills in the work fields and
 * leaves an Exec routine to step it. Exec advances a small state kept in the task's work words and
 * calls the matching draw routine, which leaves at once outside the frame's drawing pass. The
 * generic words change meaning from object to object: spareWord is a tick for the water, a lie
 * timer for the ball, a contact counter for the pad and an angle for the booster. Event flags
 * decide whether the water and the booster are there, and the pad also spawns short-lived ring
 * tasks.
 */
#include "fields/skarnhold/interior_fittings.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "core/math/game_math.h"
#include "fields/skarnhold/exits.h"
#include "fields/skarnhold/field_objects.h"
#include "objects/common/marker_bar.h"
#include "objects/common_routines.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "objects/set_status.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/sound/music.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

namespace {

// True on the last logic pass of a frame. State steps run on the other passes too, so nothing that
// counts time may sit behind this test.
bool Drawing() { return LogicPassesLeft == 0; }

Model* ModelOf(const ObjectNode* node) { return node != nullptr ? static_cast<Model*>(node->model) : nullptr; }

TexList* InsideTexlist(int k) { return SkInsideTexlist(k); }

// ---- reservoir ----

uint8_t& WaterFrame(TaskWork* tw) { return tw->spareByteB; }
// Number of water pictures; the picture index runs 0 to 13 and must stay below this, since it is
// used directly as a texture index.
constexpr int32_t kWaterFrames = 14;

// Animates the water by writing the current picture number into the model's first material, then
// drawing with the water list current so that the number picks one of its pictures. The model
// belongs to the library, so the index is written again for each draw.
void DrawReservoir(Task* task) {
    if (!Drawing() || CurrentAct != 4) return;
    TaskWork* tw = task->work;
    Model* water = ModelOf(SkInsideObject(36));
    if (water == nullptr) return;
    if (water->materials != nullptr && water->materialCount > 0) water->materials[0].texture = WaterFrame(tw);
    SetWaterTexlist();
    SetMaterial(-0.3f, 0.0f, 0.0f, 0.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    DrawModelCulled(water, 1.0f);
    kvPopMatrix1();
    ResetMaterial();
}

// Steps the picture, refreshes the live flag and draws. Mode 2 is the dry reservoir, which leaves
// before any of this.
void ReservoirExec(Task* task) {
    if (CurrentAct != 4) return;
    TaskWork* tw = task->work;
    if (tw->mode == 2) return;
    // The picture moves on every second pass, so the 14 pictures take 28 passes. When the 16-bit
    // tick wraps from 65535 to 0 the even and odd passes still alternate.
    if (++tw->spareWord % 2 == 0) WaterFrame(tw) = static_cast<uint8_t>((WaterFrame(tw) + 1) % kWaterFrames);
    const ObjectNode* entry = SkInsideObject(35);
    // The surface height comes from the library entry, because the set-up copies only x and z into
    // the task's position.
    const float level = entry != nullptr ? entry->position.y : tw->position.y;
    const TaskWork* p = PlayerTaskWorks[0];
    tw->flags &= static_cast<uint16_t>(~kFieldLive);
    // Only the height counts here, not the distance across the floor. With the surface at 0, a
    // player at y 20 still makes the collision live and one at 20.5 does not.
    if (p != nullptr && std::fabs(p->position.y - level) <= 20.0f) tw->flags |= kFieldLive;
    DrawReservoir(task);
}

// ---- lamps ----

constexpr Vec3 kLampPositions[kSkarnholdLampCount] = {
    {50, 107, -451},   {75, 143, -430},   {126, 143, -430},  {-125, 143, -430}, {-75, 143, -430},
    {-116, 88, -340},  {-116, 88, -260},  {-116, 88, -180},  {116, 88, -180},   {116, 88, -260},
    {116, 88, -340},   {-143, 13, -100},  {-143, 13, -20},   {-143, 13, 60},    {-143, 13, 140},
    {143, 13, 140},    {143, 13, 60},     {143, 13, -20},    {143, 13, -100},   {143, 13, -180},
    {143, 13, -260},   {143, 13, -340},   {-143, 13, -180},  {-143, 13, -260},  {-143, 13, -340},
    {-19, 49, -311},   {19, 49, -311},    {19, 49, -349},    {-19, 49, -349},   {40, 68, 236},
    {-40, 68, 236},    {-110, 68, 240},   {110, 68, 240},    {-50, 107, -451},
};
constexpr SpriteFrame kLampFrame = {32, 32, 16, 16, 0, 255, 255, 0, 90, 0};
constexpr float kLampScale = 0.5f;
constexpr uint32_t kLampAttributes = 0x32;

// Phase of the lamps' pulse, kept within 0 to 65535, which is one full turn.
int32_t& PulseAngle(TaskWork* tw) { return tw->workIntA; }
float& Pulse(TaskWork* tw) { return tw->workFloatB; }

// Draws the lamps with one shared sprite and additive blending, so they brighten what lies behind
// them. Fog, depth offset, blend modes and material are global drawing state, so each is put back
// afterwards; a missed one would spill into whatever is drawn next.
void DrawLamps(Task* task) {
    if (!Drawing()) return;
    const TaskWork* tw = task->work;
    FogOff();
    SetSpriteDepthOffset(-20.0f);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    SetMaterial(Pulse(task->work), 1.0f, 1.0f, 1.0f);
    Sprite lamp{};
    lamp.scaleX = lamp.scaleY = kLampScale;
    lamp.texlist = LevelPackTexlist("OBJ_SK30");
    lamp.frames = &kLampFrame;
    for (const Vec3& at : kLampPositions) LateDrawWorldSprite(&lamp, SpriteAtWorld{at}, 0, kLampAttributes, 0);
    ResetMaterial();
    SetSpriteDepthOffset(0.0f);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    // Fog was switched off for the lamps; how it comes back depends on the fog emulation setting.
    if ((FogEmulationFlags & kFogEmulationSetting) == 0) ResetFogTable();
    else ApplyStageFog();
    (void)tw;
}

void LampsExec(Task* task) {
    TaskWork* tw = task->work;
    // 1024 of 65536 per pass gives one pulse in 64 passes.
    PulseAngle(tw) = (PulseAngle(tw) + 1024) & 0xFFFF;
    // Swings between 0.2 and 1.0 around 0.6. For example, phase 16384 is a quarter turn, where the
    // sine is 1 and the pulse 1.0.
    Pulse(tw) = 0.6f + 0.4f * kvSin(PulseAngle(tw));
    DrawLamps(task);
}

// ---- ball ----

constexpr CollisionEntry kBallRows[] = {
    {0, kShapeUprightCylinder, 0x70, 0, 0x2400, {0.0f, 2.0f, 0.0f}, 5.5f, 4.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0x2000, {0.0f, 2.0f, 0.0f}, 2.0f, 4.0f, 0.0f, 0, {0, 0, 0}},
};
constexpr uint8_t kBallCarryKind = 11;
// Starts at 1 and drops to 0 at the first pick-up, never to return. While it is 1 the lie timer
// does not run, so an untouched ball stays where it was placed.
uint8_t& NeverCarried(TaskWork* tw) { return tw->subMode; }

void DrawBall(Task* task) {
    if (!Drawing()) return;
    // The ball is not drawn while player 0 has no running task.
    if (PlayerTasks[0] == nullptr || PlayerTasks[0]->exec == nullptr) return;
    ObjectNode* ball = SkInsideObject(22);
    if (ball == nullptr) return;
    TaskWork* tw = task->work;
    if (TexList* list = InsideTexlist(3)) SetTexlist(list);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(ball, 1.0f);
    kvPopMatrix1();
}

// Mode 1 is a ball lying free, mode 2 one in the player's hands. Both modes move the ball first
// and then read the held flag to decide whether to change over.
void BallExec(Task* task) {
    // While this event flag is set the ball neither moves, ages nor registers its collision.
    if (GetEventFlag(kBallStillFlag) != 0) return;
    TaskWork* tw = task->work;
    if (tw->mode == 1) {
        MoveObjectWithGravity(task);
        if ((tw->flags & kObjectHeld) != 0) {
            SetPlayerCarryKind(0, kBallCarryKind);
            NeverCarried(tw) = 0;
            tw->mode = 2;
        } else {
            // A dropped ball goes on the 1801st pass after the drop. Picking it up again stops the
            // count and the next drop restarts it from 0. The task must not be touched once freed,
            // hence the return.
            if (NeverCarried(tw) == 0 && ++tw->spareWord > kBallLieFrames) {
                FreeTask(task);
                return;
            }
            const TaskWork* p = PlayerTaskWorks[0];
            // A free ball also goes when player 0 is being moved automatically outside an event,
            // whether or not it was ever carried.
            if (p != nullptr && (p->flags & kPlayerAutoMove) != 0 && IsEventRunning() == 0) {
                FreeTask(task);
                return;
            }
        }
    } else if (tw->mode == 2) {
        if (const TaskWork* p = PlayerTaskWorks[0]) tw->rotation.y = -p->rotation.y;
        MoveObjectWithGravity(task);
        if ((tw->flags & kObjectHeld) != 0) {
            MarkSetEntryPersistent(task);
        } else {
            // Takes back the persistent mark that is renewed on each held pass. The status is
            // tested because the task may have none.
            if (task->status != nullptr) task->status->flags &= static_cast<uint16_t>(~kSetStatusPersistent);
            SetPlayerCarryKind(0, 0);
            tw->spareWord = 0;
            tw->mode = 1;
        }
    }
    RegisterCollision(tw);
    DrawBall(task);
}

// ---- warp pad ----

constexpr CollisionEntry kPadRows[] = {
    {0, kShapeUprightCylinder, 0x77, 0, 0, {0.0f, 0.0f, 0.0f}, 14.7f, 1.4f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0, {0.0f, 0.0f, 0.0f}, 12.7f, 2.8f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0, {0.0f, 0.0f, 0.0f}, 8.5f, 4.5f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x70, 0, 0x2400, {0.0f, 4.8f, 0.0f}, 3.7f, 0.0f, 0.0f, 0, {0, 0, 0}},
};
// The creature garden the pad sends the player to.
constexpr uint8_t kGardenLevel = 40;
namespace Pad {
// The states run in this order with no way back: once the player has been taken, stepping off no
// longer cancels the warp.
enum : int8_t { Idle = 0, Stopping = 1, Rings = 2, Away = 3 };
}
// Raised at the end of each pass, so a state that sets it to 0 reads 1 on the next pass. It stands
// still while the game is stopped, because PadExec leaves early then.
uint16_t& PadCounter(TaskWork* tw) { return tw->spareWord; }
// Starts at 60 and loses 10 per ring; below 20 the warp follows. That gives five rings: 50, 40,
// 30, 20, 10.
uint8_t& RingBudget(TaskWork* tw) { return tw->spareByteA; }

// The ring the pad raises round the player as it takes him.
struct RingWork {
    // base is the height the ring climbs from. width shrinks slowly, and heightFactor follows the
    // sine of rise, so the ring grows from flat to full height and back.
    float base, width, heightFactor, fade;
    Angle spin, rise;
};
RingWork* RingOf(Task* t) { return ViewOf<RingWork>(t->motionWork); }

// Lives for one half turn of rise. At 546 per pass, the 61st pass reaches 33306, past 32768, and
// frees the task.
void RingExec(Task* task) {
    TaskWork* tw = task->work;
    RingWork* r = RingOf(task);
    if (r == nullptr) return;
    r->spin += 384;
    r->width -= 0.002f;
    r->heightFactor = kvSin(r->rise);
    r->rise += 546;
    r->fade -= 1.0f / 55.0f;
    // Mirrors the sine after the quarter turn so that the ring keeps climbing: 0 to 9 units in the
    // first half of its life, 9 to 18 in the second. A plain sine would bring it down again.
    tw->position.y = r->rise < 16384 ? r->base + 9.0f * kvSin(r->rise) : r->base + 9.0f * (2.0f - kvSin(r->rise));
    if (r->rise > 32768) {
        FreeTask(task);
        return;
    }
    if (!Drawing()) return;
    Model* ring = SkInsideModel(32);
    if (ring == nullptr) return;
    if (TexList* list = InsideTexlist(13)) SetTexlist(list);
    SaveAttrMasks();
    SetAttrMaskBits(~0u, 0x100000);
    SetMaterial(r->fade, r->fade, r->fade, r->fade);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, r->spin);
    kvScale(nullptr, 0.7f * r->width, 4.5f * r->heightFactor, 0.7f * r->width);
    // The model is scaled unevenly, so culling takes the larger scale; the smaller could drop a
    // ring that is still partly in view.
    DrawModelCulled(ring, std::max(0.7f * r->width, 4.5f * r->heightFactor));
    kvPopMatrix1();
    ResetMaterial();
    RestoreAttrMasks();
}

// When no task can be created the ring is merely missing; the pad's countdown goes on without it.
void RaiseRing(const TaskWork* pad) {
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, 4, RingExec);
    if (t == nullptr) return;
    t->work->position = pad->position;
    RingWork* r = RingOf(t);
    *r = RingWork{pad->position.y + 2.0f, 1.0f, 0.0f, 0.0f, 0, 0};
}

void DrawPad(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    if (CheckObjectVisible(&tw->position, 20.0f) == 0) return;
    ObjectNode* pad = SkInsideObject(38);
    if (pad == nullptr) return;
    if (TexList* list = InsideTexlist(13)) SetTexlist(list);
    kvPushMatrix(nullptr);
    // rotation.x and rotation.z are phases of a small tremble here, not turns. They advance only
    // in the Rings state, by 8192 and 4608 per pass, so x repeats every 8 passes and z about every
    // 14; in the other states the offset is constant.
    kvTranslate(nullptr, tw->position.x + 0.03f * kvSin(tw->rotation.x),
                tw->position.y + 0.05f * kvSin(tw->rotation.x + tw->rotation.z),
                tw->position.z + 0.08f * kvSin(tw->rotation.z));
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, 0.7f, 0.7f, 0.7f);
    DrawObjectCulled(pad, 0.7f);
    kvPopMatrix1();
}

void PadExec(Task* task) {
    TaskWork* tw = task->work;
    // During a global stop the pad is still drawn, but its state, counter and collision
    // registration wait.
    if (GetGlobalStopFlags() != 0) {
        DrawPad(task);
        return;
    }
    uint16_t& counter = PadCounter(tw);
    switch (tw->mode) {
    case Pad::Idle:
        // Any pass without contact starts the count again, so the contact has to be unbroken. The
        // n-th pass of contact reads n, and the 51st passes the test.
        if (GetHitPlayerWork(tw) == nullptr) {
            counter = 0;
        } else if (counter > kWarpContactFrames - 1) {
            counter = 0;
            RingBudget(tw) = 60;
            ClearPlayerInputFlag(0);
            tw->mode = Pad::Stopping;
        }
        break;
    case Pad::Stopping:
        HaltPlayer0();
        // The counter is not reset here, so Rings begins at 4 and its first ring comes after 18
        // passes, the later ones 21 passes apart.
        if (counter > 2) tw->mode = Pad::Rings;
        break;
    case Pad::Rings:
        tw->rotation.x += 8192;
        tw->rotation.z += 4608;
        if (counter > 20) {
            RaiseRing(tw);
            counter = 0;
            RingBudget(tw) = static_cast<uint8_t>(RingBudget(tw) - 10);
            if (TaskWork* p = PlayerTaskWorks[0]) {
                // Each ring turns the player by 256, about 1.4 degrees, and lifts him 0.1 units.
                PutPlayerYaw(p, YawOfPlayer(p).Turned(256));
                p->position.y += 0.1f;
            }
            if (RingBudget(tw) < 20) tw->mode = Pad::Away;
        }
        break;
    case Pad::Away:
        SetEntrance(0);
        SetNextLevelAndAct(kGardenLevel, 0);
        break;
    default: break;
    }
    DrawPad(task);
    RegisterCollision(tw);
    ++counter;
    ++tw->spareByteB;
}

// ---- booster ----

constexpr CollisionEntry kBoosterRow = {0xE0, kShapeSphere, 0x20, 0, 0, {0.0f, 5.0f, 0.0f}, 0.0f, 5.0f, 0.0f, 0, {0, 0, 0}};

// Asked at creation and again on each pass, so setting the flag is enough to remove the booster on
// its next pass.
bool BoosterThere() { return GetCurrentCharacter() == Character::Q702 && GetEventFlag(kBoosterFlag) == 0; }

void DrawBooster(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    ObjectNode* bar = MarkerBarObject();
    if (bar == nullptr) return;
    // One angle drives both the spin and the glow. The absolute sine peaks twice per turn, so the
    // glow pulses twice for each rotation.
    const Angle glow = tw->spareWord;
    SetStageObjectTexlist();
    SetMaterial(1.0f, 1.0f, 0.0f, std::fabs(kvSin(glow)));
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, glow);
    kvScale(nullptr, 1.0f, 2.0f, 1.0f);
    DrawObjectCulled(bar, 2.0f);
    kvPopMatrix1();
    ResetMaterial();
}

void BoosterExec(Task* task) {
    if (!BoosterThere()) {
        KillObjectAndForget(task);
        return;
    }
    TaskWork* tw = task->work;
    // 512 per pass makes a turn in 128 passes; the 16-bit wrap falls exactly on a full turn, so
    // nothing jumps.
    tw->spareWord = static_cast<uint16_t>(tw->spareWord + 512);
    // Any touch collects it. The task still draws and registers on this pass and is killed by the
    // test above on the next.
    if ((tw->flags & kWorkCollisionFlags) != 0) SetEventFlag(kBoosterFlag);
    DrawBooster(task);
    RegisterCollision(tw);
}

void ReservoirSetUp(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* entry = SkInsideObject(35);
    tw->workPtrA = const_cast<ObjectNode*>(entry);
    if (entry != nullptr) {
        AttachFieldNode(task, entry, 0x10, 3, entry->position, 0);
        tw->position.x = entry->position.x;
        tw->position.z = entry->position.z;
    }
    task->destructor = ReleaseDynamicObject;
    task->exec = ReservoirExec;
    // The flag is read only here. Setting it later does not fill a reservoir that was set up dry.
    if (GetEventFlag(kReservoirFlag) == 0) {
        tw->mode = 2; // no water
        task->display = nullptr;
    } else {
        tw->mode = 1;
        task->display = DrawReservoir;
    }
}

} // namespace

void ObjReservoirMain(Task* task) {
    if (CurrentAct != 4) {
        task->exec = NullFunction;
        return;
    }
    ReservoirSetUp(task);
}

// Runs the set-up at once instead of waiting for the task's first turn, so the collision node
// exists as soon as this returns.
void CreateSkarnholdReservoir() {
    if (Task* t = CreateTask(kTaskWork | kTaskExtWork, 3, ObjReservoirMain)) ObjReservoirMain(t);
}

void CreateSkarnholdLamps() {
    Task* t = CreateTask(kTaskWork, 3, LampsExec);
    if (t == nullptr) return;
    PulseAngle(t->work) = 0;
    // Equals the pulse at phase 0, so a draw before the first step shows the right brightness.
    Pulse(t->work) = 0.6f;
    t->display = DrawLamps;
    t->work->mode = 1;
}

void ObjKurotamaMain(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, kBallRows, 2, 4);
    SetCollisionPreset(tw, task->motionWork, 4);
    tw->flags |= 0x0002;
    NeverCarried(tw) = 1;
    tw->spareWord = 0;
    tw->mode = 1;
    task->exec = BallExec;
    task->display = DrawBall;
}

void ObjGraxWarpMain(Task* task) {
    InitCollision(task, kPadRows, 4, 4);
    task->destructor = NullFunction;
    task->display = DrawPad;
    task->exec = PadExec;
    task->work->mode = Pad::Idle;
}

void ObjBoosterMain(Task* task) {
    if (!BoosterThere()) {
        KillObjectAndForget(task);
        return;
    }
    InitCollision(task, &kBoosterRow, 1, 4);
    task->destructor = NullFunction;
    task->display = DrawBooster;
    task->exec = BoosterExec;
    task->work->mode = 1;
}
