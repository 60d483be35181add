/*
 * Runs a breakable water tank, a waving water surface and a breakable floor, each as a task with
 * its own state machine. The main functions fill the work fields, install the exec function and
 * call it at once; from then on each pass tests the range, advances the mode and draws. Something
 * other than a player breaks a tank or floor, which then starts flying pieces and runs them as
 * child tasks, while the tank's splash is a task of its own. The state sits in general-purpose
 * TaskWork fields reached through small accessors, so one field means different things in
 * different tasks. The models come from one shared table, and their textures are changed in place.
 */
#include "stages/steamvault/breakables.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/sprites.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "host/trace.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/steamvault/stage_data.h"

// Starts out with null pointers, so the drawing code and the node walks test an entry before using
// it.
SteamvaultBreakableModels SteamvaultBreakables{};

namespace {

void Trace(const std::string& what) { host::trace::event("stage", "steamvault " + what); }

const CollisionEntry kTankShape = {0, kShapeUprightCylinder, 0x21, 0, 0x8400, {0.0f, 35.0f, 0.0f}, 15.0f, 34.0f, 0.0f,
                                   0, {0, 0, 0}};
const CollisionEntry kFloorShape0[1] = {
    {0, kShapeBox, 0x70, 0, 0x400, {73.25f, 0.0f, -7.5f}, 73.25f, 5.0f, 85.5f, 0, {0, 0, 0}}};
// Goes with floor kind 1. The number of boxes is passed by hand to InitCollision in
// BreakableFloorMain, so the two must change together.
const CollisionEntry kFloorShape1[2] = {
    {0, kShapeBox, 0x10, 0, 0x400, {21.5f, 0.0f, -2.0f}, 45.5f, 5.0f, 91.0f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x70, 0, 0x400, {-54.0f, 0.0f, -2.0f}, 30.0f, 5.0f, 50.0f, 0, {0, 0, 0}}};
constexpr uint8_t kTankCollisionKind = 4, kFloorCollisionKind = 3;
constexpr int32_t kBubbleFirst = 60, kBubbleEvery = 100;
constexpr float kBubbleSpread = 13.0f, kBubbleStart = 9.0f, kBubbleEnd = 60.0f;
constexpr uint32_t kBubbleAttributes = 50;
constexpr float kWaterRest = 35.0f, kWaterBob = 6.0f;
constexpr int32_t kWaterBobStep = 100;
constexpr uint32_t kNodeFlags = 52;

// The other side of a hit this pass, when it is no player's body (kind 0).
const TaskWork* HitByNonPlayer(const TaskWork* tw, uint16_t bit) {
    // The caller chooses the flag: the tank asks about kWorkHit, the floor about kWorkDamaged. A
    // missing collision block, other side or owner counts as no hit.
    if ((tw->flags & bit) == 0 || tw->collision == nullptr) return nullptr;
    const CollisionInfo* other = tw->collision->lastOther;
    if (other == nullptr || other->kind == 0 || other->owner == nullptr) return nullptr;
    return other->owner->work;
}

// Sets or clears the flag afresh on each call, so it drops again on the first pass with no player
// in reach.
void SetPlayerNear(TaskWork* tw, float reach) {
    if (FindPlayerInSphere(&tw->position, reach) != 0)
        tw->flags |= kBreakablePlayerNear;
    else
        tw->flags &= static_cast<uint16_t>(~kBreakablePlayerNear);
}

// A frame that runs 0 .. count - 1 and wraps there.
float ActionFrames(const Action* a) {
    // A missing or empty action counts as one frame. Callers subtract 1 and so get 0 as the last
    // frame, which keeps the tank's water on frame 0 and ends a splash on its first spreading
    // pass.
    return a != nullptr && a->motion != nullptr && a->motion->frameCount > 0
               ? static_cast<float>(a->motion->frameCount)
               : 1.0f;
}

// ---- flying pieces: the tank's shards and the floor's ----

BreakPieceMotion* Motion(Task* t) { return ViewOf<BreakPieceMotion>(t->motionWork); }
const ObjectNode* PieceNode(const TaskWork* tw) { return static_cast<const ObjectNode*>(tw->workPtrB); }
// An offset added to the material, not an opacity: 0 leaves the piece as it is and -1 is the end
// of a fade. The tank itself keeps the x part of its push in this same field.
float& Alpha(TaskWork* tw) { return tw->scale.x; }
float& StopHeight(TaskWork* tw) { return tw->objectFloat; }
// Sixteen bits and unsigned, so a countdown must test for 0 before it decrements or it would wrap
// to 65535.
uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }

// A piece's node model, yaw then pitch, faded by its alpha offset.
void DrawPiece(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* node = PieceNode(tw);
    // Skips only the drawing while LogicPassesLeft is nonzero; the exec functions still advance
    // the state on such a pass.
    if (LogicPassesLeft != 0 || node == nullptr || node->model == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvRotateX(nullptr, tw->rotation.x);
    SetMaterial(Alpha(tw), 0.0f, 0.0f, 0.0f);
    LateDrawModel(static_cast<Model*>(node->model), 0);
    // The material offset is global drawing state, so it goes back to zero here; otherwise the
    // fade would carry over to whatever is drawn next.
    SetMaterial(0.0f, 0.0f, 0.0f, 0.0f);
    kvPopMatrix1();
}

// Moves by the present velocity and lowers it afterwards, so a change in speed shows on the next
// pass. With a fall of 0.1, a piece starting at 1.0 upward climbs 1.0, then 0.9, then 0.8.
void Fly(Task* task, float fall) {
    TaskWork* tw = task->work;
    BreakPieceMotion* m = Motion(task);
    tw->position = {tw->position.x + m->velocity.x, tw->position.y + m->velocity.y, tw->position.z + m->velocity.z};
    tw->rotation.x += m->spinX;
    tw->rotation.y += m->spinY;
    m->velocity.y -= fall;
}

// Can return null, or a task without a motion block whose fields were left unset, so callers
// repeat both tests before using Motion. The stop height is an absolute y, not a distance to fall.
Task* NewPiece(Task* parent, TaskFunc exec, const ObjectNode* node, Vec3 at, float stop) {
    Task* t = CreateChildTask(kTaskWork | kTaskMotionWork, exec, parent);
    if (t == nullptr || t->motionWork == nullptr) return t;
    TaskWork* tw = t->work;
    tw->workPtrB = const_cast<ObjectNode*>(node);
    tw->position = {at.x + node->position.x, at.y + node->position.y, at.z + node->position.z};
    StopHeight(tw) = stop;
    Alpha(tw) = 0.0f;
    t->display = DrawPiece;
    return t;
}

// A shard rises, falls to the height of the tank's origin, rests there and fades. Each pass makes
// at most one mode change, so a shard that has just begun to fall is tested for landing on the
// next pass at the earliest.
void ShardExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kTankShardRising:
    case kTankShardFalling:
        Fly(task, kShardFall);
        if (tw->mode == kTankShardRising && Motion(task)->velocity.y < 0.0f) tw->mode = kTankShardFalling;
        else if (tw->mode == kTankShardFalling && tw->position.y <= StopHeight(tw)) tw->mode = kTankShardResting;
        break;
    // Fly is no longer called from here on, so position and rotation stay as they were on landing.
    case kTankShardResting:
        if (++Counter(tw) >= kShardRest) tw->mode = kTankShardFading;
        break;
    default:
        Alpha(tw) -= kShardFade;
        if (Alpha(tw) <= -1.0f) {
            // The task must not be touched after this, hence the return before DrawPiece.
            FreeTask(task);
            return;
        }
        break;
    }
    DrawPiece(task);
}

// Each shard flies out along its node's own way from the tank's middle
// (still, for a node on its axis) plus the tank's push.
void LaunchShard(Task* tank, const ObjectNode* node) {
    const TaskWork* kw = tank->work;
    Task* t = NewPiece(tank, ShardExec, node, kw->position, kw->position.y);
    if (t == nullptr || t->motionWork == nullptr) return;
    // The factor 0.1 cancels out in the division below, leaving a direction of length 1: an offset
    // of 30, 40 becomes 3, 4 with n = 5, and then 0.6, 0.8.
    float dx = node->position.x * 0.1f, dz = node->position.z * 0.1f;
    const float n = std::sqrt(dx * dx + dz * dz);
    // A node on the axis has n = 0; skipping the division keeps its direction at zero instead of
    // NaN.
    if (n > 0.0f) dx /= n, dz /= n;
    BreakPieceMotion* m = Motion(t);
    // Reads the tank's scale x and z as the push that BreakTank stored there. The upward speed
    // lies between 0.5 and 1.5.
    m->velocity = {kw->scale.x + dx, 0.5f + Random01(), kw->scale.z + dz};
    m->spinY = static_cast<int32_t>((Random01() - 0.5f) * 1800.0f);
    m->spinX = static_cast<int32_t>((Random01() - 0.5f) * 3000.0f);
    t->work->mode = kTankShardRising;
}

// ---- the breakable tank ----

float& WaterFrame(TaskWork* tw) { return tw->objectFloat; }
float& FrameStep(TaskWork* tw) { return tw->workFloatA; }
float& WaterHeight(TaskWork* tw) { return tw->workFloatB; }
// Shared by the tank's water and the splash ring. It lies between the two push components in the
// tank's scale vector, so that vector must not be assigned as a whole.
float& Width(TaskWork* tw) { return tw->scale.y; }
uint16_t& BubbleWait(TaskWork* tw) { return tw->spareWord; }

// The inner matrix holds the tank's own yaw for the base and glass alone. The water is drawn after
// it is popped and turns by rotation.x instead, the heading toward the camera.
void DrawTankAt(TaskWork* tw) {
    const SteamvaultBreakableModels& b = SteamvaultBreakables;
    if (LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvPushMatrix(nullptr);
    kvRotateY(nullptr, tw->rotation.y);
    if (b.tankBase != nullptr) DrawObject(b.tankBase);
    // Any mode but whole shows the broken glass, so it appears on the very pass of the hit, one
    // pass before the shards fly.
    ObjectNode* glass = tw->mode == kTankWhole ? b.tankGlass : b.tankBroken;
    if (glass != nullptr) LateDrawObjectCulled(glass, 0, 1.0f);
    kvPopMatrix1();
    // A negative width marks the water as used up; TankExec stops shrinking it at that point too.
    if (b.water != nullptr && Width(tw) >= 0.0f) {
        kvTranslate(nullptr, 0.0f, WaterHeight(tw), 0.0f);
        kvRotateY(nullptr, tw->rotation.x);
        kvScale(nullptr, Width(tw), 1.0f, Width(tw));
        LateDrawAction(b.water, WaterFrame(tw), 0);
    }
    kvPopMatrix1();
}

void DrawTank(Task* task) { DrawTankAt(task->work); }

void BubbleDraw(Task* task) {
    const Sprite* bubble = SteamvaultBreakables.bubble;
    if (LogicPassesLeft != 0 || bubble == nullptr) return;
    // Adds the bubble's light to what lies behind it. The usual alpha blending is put back below,
    // since later draws would otherwise be additive as well.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    LateDrawWorldSpriteAuto(bubble, SpriteAtWorld{task->work->position}, 0, kBubbleAttributes);
    SetMaterial(0.0f, 0.0f, 0.0f, 0.0f);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

// Here workFloatA is the speed of rise and objectFloat the absolute height at which the bubble
// ends. It covers 51 units at 0.2 to 0.7 a pass, so it lives for roughly 73 to 255 passes.
void BubbleExec(Task* task) {
    TaskWork* tw = task->work;
    tw->position.y += tw->workFloatA;
    if (tw->position.y >= tw->objectFloat) {
        FreeTask(task);
        return;
    }
    BubbleDraw(task);
}

void ReleaseBubble(Task* tank) {
    Task* t = CreateChildTask(kTaskWork, BubbleExec, tank);
    if (t == nullptr) return;
    const Vec3 at = tank->work->position;
    TaskWork* tw = t->work;
    // x and z are drawn separately, each from -13 to 13 around the tank's middle, so bubbles start
    // within a square.
    tw->position = {at.x + (Random01() * 2.0f - 1.0f) * kBubbleSpread, at.y + kBubbleStart,
                    at.z + (Random01() * 2.0f - 1.0f) * kBubbleSpread};
    tw->objectFloat = at.y + kBubbleEnd;
    tw->workFloatA = 0.2f + Random01() * 0.5f;
    t->display = BubbleDraw;
}

// The splash where the tank stood: its ring drops to the floor, then
// spreads and fades while its pictures turn.
float& SplashHeight(TaskWork* tw) { return tw->workFloatA; }
// Overlaps the z part of the tank's push, but on the splash's own work, so the two do not disturb
// each other.
float& SplashSpeed(TaskWork* tw) { return tw->scale.z; }

void DrawSplash(Task* task) {
    TaskWork* tw = task->work;
    const Action* splash = SteamvaultBreakables.splash;
    if (LogicPassesLeft != 0 || splash == nullptr) return;
    SetTexlist(SteamvaultActTexlists.column);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + SplashHeight(tw), tw->position.z);
    kvScale(nullptr, Width(tw), 1.0f, Width(tw));
    SetMaterial(Alpha(tw), 0.0f, 0.0f, 0.0f);
    LateDrawAction(splash, WaterFrame(tw), 0);
    SetMaterial(0.0f, 0.0f, 0.0f, 0.0f);
    kvPopMatrix1();
}

// The splash's picture on the first material of its first four nodes.
void ShowSplashPicture(uint32_t picture) {
    const Action* splash = SteamvaultBreakables.splash;
    if (splash == nullptr) return;
    // The texture number is written into the shared model, so splashes alive at the same time show
    // the same picture, the one written last.
    const ObjectNode* n = splash->object;
    for (int i = 0; i < 4 && n != nullptr; ++i) {
        if (auto* m = static_cast<Model*>(n->model); m != nullptr && m->materialCount > 0)
            m->materials[0].texture = picture;
        // Goes down to a child first and sideways only when there is none. It does not climb back
        // up, so the walk may end before four nodes.
        n = n->child != nullptr ? n->child : n->sibling;
    }
}

// Mode 0 drops the ring with growing speed: from 40 it goes to 39, 37.2, 34.6 and so on, passes
// zero on the tenth pass and is set to exactly 0. Mode 1 then plays the action through once, and
// the task frees itself on reaching the last frame.
void SplashExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        SplashHeight(tw) += SplashSpeed(tw);
        SplashSpeed(tw) -= 0.8f;
        if (SplashHeight(tw) <= 0.0f) {
            SplashHeight(tw) = 0.0f;
            tw->mode = 1;
        }
    } else {
        WaterFrame(tw) += 1.0f;
        if (WaterFrame(tw) >= ActionFrames(SteamvaultBreakables.splash) - 1.0f) {
            FreeTask(task);
            return;
        }
        // Widening starts at frame 10 and fading at frame 20. At 0.1 a frame the alpha offset gets
        // to -1 around frame 29, if the action is that long.
        if (WaterFrame(tw) >= 10.0f) Width(tw) += 0.04f;
        if (WaterFrame(tw) >= 20.0f) Alpha(tw) -= 0.1f;
    }
    // Changes the picture on every third pass, cycling through 0 to 4.
    if (++tw->spareBytes[0] >= 3) {
        tw->spareBytes[0] = 0;
        tw->spareBytes[1] = static_cast<uint8_t>((tw->spareBytes[1] + 1) % 5);
        ShowSplashPicture(tw->spareBytes[1]);
    }
    DrawSplash(task);
}

void StartSplash(Vec3 at) {
    // Created on its own rather than as a child of the tank, so destroying the tank's children
    // does not cut the splash short.
    Task* t = CreateTask(kTaskWork, 3, SplashExec);
    if (t == nullptr) return;
    TaskWork* tw = t->work;
    tw->position = at;
    Width(tw) = 1.0f;
    SplashHeight(tw) = 40.0f;
    SplashSpeed(tw) = -1.0f;
    t->display = DrawSplash;
}

// Something that is not a player ran into it: it is pushed 0.7 away from
// that, its bubbles go and it breaks on the next pass.
void BreakTank(Task* task, const TaskWork* by) {
    TaskWork* tw = task->work;
    // Only the horizontal direction counts. A tank standing 3, 4 away from what hit it has n = 5
    // and gets 0.6 and 0.8 of kTankPush; at distance zero there is no push.
    const float dx = tw->position.x - by->position.x, dz = tw->position.z - by->position.z;
    const float n = std::sqrt(dx * dx + dz * dz);
    tw->scale.x = n > 0.0f ? dx / n * kTankPush : 0.0f;
    tw->scale.z = n > 0.0f ? dz / n * kTankPush : 0.0f;
    tw->flags &= static_cast<uint16_t>(~(kWorkDamaged | kWorkHit));
    BubbleWait(tw) = 0;
    tw->mode = kTankBreaking;
    // Has to happen before the shards exist: they become children of this same task on the next
    // pass, and destroying children then would take them too.
    DestroyChildTasks(task);
    PlaySound3D(kTankBreakSound, task, 1, 0, 2);
    Trace("tank burst");
}

// Lasts a single pass. The shards made here get their first run on the next one, when TankExec
// reaches its default branch.
void ShatterTank(Task* task) {
    TaskWork* tw = task->work;
    StartSplash(tw->position);
    // Follows siblings only, so each node in the top row becomes one shard.
    for (const ObjectNode* n = SteamvaultBreakables.tankShards; n != nullptr; n = n->sibling)
        LaunchShard(task, n);
    FrameStep(tw) = kTankBrokenFrameStep;
    BubbleWait(tw) = 0;
    tw->mode = kTankBroken;
}

void StandWhole(Task* task) {
    TaskWork* tw = task->work;
    if (const TaskWork* by = HitByNonPlayer(tw, kWorkHit)) {
        BreakTank(task, by);
        return;
    }
    // Done anew on each pass while the tank is whole; once it breaks, this call is no longer
    // reached and the tank's body is no longer entered.
    RegisterCollision(tw);
    // A wait drawn as 0 lets the next bubble out at once.
    if (BubbleWait(tw) == 0 || --BubbleWait(tw) == 0) {
        ReleaseBubble(task);
        // Truncates to a whole number of passes from 0 to 99: a draw of 0.456 gives a wait of 45.
        BubbleWait(tw) = static_cast<uint16_t>(Random01() * kBubbleEvery);
    }
    RunChildTasks(task);
}

void TankExec(Task* task) {
    // A true result means the task is already being removed, so nothing below may run.
    if (KillIfOutOfRangeSq(task, kBreakableRangeSq)) return;
    TaskWork* tw = task->work;
    if (const TaskWork* camera = CameraView)
        tw->rotation.x =
            Heading::FromDirection(camera->position.x - tw->position.x, camera->position.z - tw->position.z).Units();
    const float last = ActionFrames(SteamvaultBreakables.water) - 1.0f;
    WaterFrame(tw) += FrameStep(tw);
    // Wraps at the last frame and keeps the remainder: with 30 frames, last is 29 and a frame of
    // 29.5 becomes 0.5. When last is 0 the frame is set to 0, because fmod by zero gives NaN.
    if (WaterFrame(tw) >= last) WaterFrame(tw) = last > 0.0f ? std::fmod(WaterFrame(tw), last) : 0.0f;
    tw->rotation.z += kWaterBobStep;
    // Lets the water swing between 29 and 41 above the tank's origin. rotation.z serves purely as
    // the phase of this swing and is not used to turn anything.
    WaterHeight(tw) = kWaterRest + kWaterBob * kvSin(tw->rotation.z);
    switch (tw->mode) {
    case kTankWhole: StandWhole(task); break;
    case kTankBreaking: ShatterTank(task); break;
    default:
        RunChildTasks(task);
        // Takes the width just below zero and then stops, which is also the point where DrawTankAt
        // leaves the water out.
        if (Width(tw) >= 0.0f) Width(tw) -= kTankShrink;
        break;
    }
    DrawTank(task);
}

// ---- the water surface ----

float& Wave(TaskWork* tw) { return tw->workFloatB; }

// Makes a land node from the model, registers it for this task and keeps it in objectPtr. With no
// model or no node it returns null before the flag is set, so the flag stands for a registration
// that was made.
ObjectNode* AddLandNode(Task* task, ObjectNode* model, uint32_t landFlags) {
    TaskWork* tw = task->work;
    if (model == nullptr) return nullptr;
    ObjectNode* node = NewDynamicNodeFrom(model, tw, {~0u, true, false});
    if (node == nullptr) return nullptr;
    node->flags = kNodeFlags;
    node->rotation[0] = node->rotation[1] = node->rotation[2] = 0;
    tw->objectPtr = node;
    RegisterDynamicCollision(landFlags, task, node);
    tw->flags |= kTaskDynamicCollision;
    return node;
}

void DrawSurface(Task* task) {
    TaskWork* tw = task->work;
    // The mask keeps the index within the four surface models.
    ObjectNode* model = SteamvaultBreakables.surfaces[tw->subMode & 3];
    if (LogicPassesLeft != 0 || model == nullptr) return;
    SetTexlist(SteamvaultActTexlists.surface);
    kvPushMatrix(nullptr);
    // The wave shifts the drawn model only; tw->position, and with it the range and player tests,
    // stays still.
    kvTranslate(nullptr, tw->position.x, tw->position.y + Wave(tw), tw->position.z);
    kvRotateZ(nullptr, tw->rotation.z);
    kvRotateX(nullptr, tw->rotation.x);
    // The bias applies to late draws until it is changed, so it is reset straight after this one.
    SetLateDepthBias(kSurfaceDepthBias);
    LateDrawObjectCulled(model, 0, 1.0f);
    SetLateDepthBias(0.0f);
    kvPopMatrix1();
}

// The wave goes up and down in equal steps between the two limits, with mode 0 for up and mode 1
// for down. workFloatA holds the reach for the player test, set from the surface kind.
void SurfaceExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kBreakableRangeSq)) return;
    TaskWork* tw = task->work;
    SetPlayerNear(tw, tw->workFloatA);
    if (tw->mode == 0) {
        Wave(tw) += kSurfaceWaveStep;
        if (Wave(tw) >= kSurfaceWaveMost) tw->mode = 1;
    } else {
        Wave(tw) -= kSurfaceWaveStep;
        if (Wave(tw) < -kSurfaceWaveMost) tw->mode = 0;
    }
    if (++tw->spareBytes[0] >= 3) {
        tw->spareBytes[0] = 0;
        // Each surface counts for itself but writes into the model shared by its kind, so of
        // several such surfaces the last to run decides the picture.
        tw->spareBytes[1] = static_cast<uint8_t>((tw->spareBytes[1] + 1) % kSurfaceFrames);
        ObjectNode* model = SteamvaultBreakables.surfaces[tw->subMode & 3];
        if (auto* m = model != nullptr ? static_cast<Model*>(model->model) : nullptr; m != nullptr && m->materialCount > 0)
            m->materials[0].texture = tw->spareBytes[1];
    }
    DrawSurface(task);
}

// ---- the breakable floor ----

void DrawFloor(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* model = SteamvaultBreakables.floors[tw->subMode & 1];
    if (LogicPassesLeft != 0 || model == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    LateDrawObjectCulled(model, 0, 1.0f);
    kvPopMatrix1();
}

// A piece waits its turn, falls, sinks at a steady speed, fades and is then gone. Sinking and
// fading share one case because both keep moving down; Fly is not called there, so the spin and
// the gathering speed stop.
void FloorPieceExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kFloorPieceWaiting:
        // Testing for 0 first lets a piece with no wait start at once and keeps the unsigned
        // counter from wrapping.
        if (Counter(tw) == 0 || --Counter(tw) == 0) tw->mode = kFloorPieceFalling;
        break;
    case kFloorPieceFalling:
        Fly(task, 0.1f);
        if (tw->position.y <= StopHeight(tw)) {
            tw->mode = kFloorPieceSinking;
            Counter(tw) = 0;
            // Replaces the speed gained in the fall. At 0.4 a pass the piece sinks 40 units in 100
            // passes, then about 20 more during the 50 or so passes of its fade.
            Motion(task)->velocity.y = -0.4f;
        }
        break;
    case kFloorPieceSinking:
    case kFloorPieceFading:
        tw->position.y += Motion(task)->velocity.y;
        if (tw->mode == kFloorPieceSinking) {
            if (++Counter(tw) >= 100) tw->mode = kFloorPieceFading;
        } else if ((Alpha(tw) -= 0.02f) <= -1.0f) {
            Alpha(tw) = -1.0f;
            tw->mode = kFloorPieceGone;
            // The finished piece does not free itself. It stays on as a child that does nothing
            // until FloorExec destroys all its children together.
            task->display = nullptr;
        }
        break;
    default:
        return;
    }
    DrawPiece(task);
}

void BreakFloor(Task* task) {
    TaskWork* tw = task->work;
    tw->flags &= static_cast<uint16_t>(~kWorkDamaged);
    const ObjectNode* tree = SteamvaultBreakables.floorPieces[tw->subMode & 1];
    int index = 0;
    // Takes the children of the tree's root as pieces. The index advances even when a piece could
    // not be made, so the others keep their place in the sequence.
    for (const ObjectNode* n = tree != nullptr ? tree->child : nullptr; n != nullptr; n = n->sibling, ++index) {
        Task* t = NewPiece(task, FloorPieceExec, n, tw->position, tw->position.y - kFloorPieceDrop);
        if (t == nullptr || t->motionWork == nullptr) continue;
        // Staggers the break by two passes a piece: the first falls without waiting, the third has
        // a wait of 4.
        Counter(t->work) = static_cast<uint16_t>(2 * index);
        BreakPieceMotion* m = Motion(t);
        m->velocity = {0.0f, 2.0f * Random01(), 0.0f};
        m->spinY = static_cast<int32_t>((Random01() - 0.5f) * 1500.0f);
        m->spinX = static_cast<int32_t>((Random01() - 0.5f) * 1500.0f);
        t->work->mode = kFloorPieceWaiting;
        // Drawn here because the pieces first run on the next pass and FloorExec returns without
        // drawing the floor; otherwise this pass would show neither.
        DrawPiece(t);
    }
    // Takes back the flag AddLandNode set, now that the pieces replace the floor; objectPtr is
    // left as it is.
    tw->flags &= static_cast<uint16_t>(~kTaskDynamicCollision);
    Counter(tw) = 0;
    tw->mode = kFloorFalling;
    // DrawFloor does not look at the mode, so leaving it installed would go on showing the whole
    // floor.
    task->display = nullptr;
    PlaySound3D(kFloorBreakSound, task, 1, 0, 2);
    Trace("floor burst");
}

// The pieces run only while the floor is in its falling mode. After kFloorPiecesLast passes they
// are destroyed, whatever stage they have reached, and from then on the task does nothing but test
// its range.
void FloorExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kBreakableRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == kFloorWhole) {
        if (HitByNonPlayer(tw, kWorkDamaged) != nullptr) {
            BreakFloor(task);
            return;
        }
        SetPlayerNear(tw, kFloorPlayerReach);
        RegisterCollision(tw);
        DrawFloor(task);
    } else if (tw->mode == kFloorFalling) {
        if (++Counter(tw) <= kFloorPiecesLast) {
            RunChildTasks(task);
        } else {
            DestroyChildTasks(task);
            Counter(tw) = 0;
            tw->mode = kFloorGone;
        }
    }
}

int32_t KindOf(const TaskWork* tw, int32_t count) {
    // Drops the fraction, then the sign, then wraps: with a count of 4, -2.7 gives 2 and 5.9 gives
    // 1.
    return std::abs(static_cast<int32_t>(tw->scale.x)) % count;
}

} // namespace

// This and the readers below name the raw fields again instead of using the accessors above, so
// moving a value to another field means changing both places.
float TankWaterWidth(const Task* tank) { return tank->work->scale.y; }
float TankWaterHeight(const Task* tank) { return tank->work->workFloatB; }
int32_t SurfaceKind(const Task* surface) { return surface->work->subMode; }
float SurfaceWave(const Task* surface) { return surface->work->workFloatB; }
int32_t FloorShape(const Task* floor) { return floor->work->subMode; }
float PieceAlpha(const Task* piece) { return piece->work->scale.x; }

void BreakableTankMain(Task* task) {
    TaskWork* tw = task->work;
    BubbleWait(tw) = kBubbleFirst;
    WaterFrame(tw) = 0.0f;
    FrameStep(tw) = 1.0f;
    WaterHeight(tw) = 0.0f;
    Width(tw) = 1.0f;
    // A random starting phase keeps neighbouring tanks from bobbing in step.
    tw->rotation.z = static_cast<int32_t>(Random01() * 65536.0f);
    InitCollision(task, &kTankShape, 1, kTankCollisionKind);
    task->display = DrawTank;
    task->destructor = DeleteTaskNow;
    tw->mode = kTankWhole;
    task->exec = TankExec;
    // Runs the first pass at once. It must stay last, since the range test inside may remove the
    // task.
    TankExec(task);
}

// The size kind counts from the parameter's size: a negative one picks as
// its positive twin would.
void SteamvaultSurfaceMain(Task* task) {
    TaskWork* tw = task->work;
    tw->subMode = static_cast<uint8_t>(KindOf(tw, 4));
    tw->workFloatA = kSurfaceRadius[tw->subMode];
    tw->spareBytes[0] = tw->spareBytes[1] = 0;
    Wave(tw) = 0.0f;
    // Empties the carry record before the surface becomes land, so it starts with no leftover
    // movement. The ext block is optional.
    if (task->extWork != nullptr) task->extWork->Carry(0) = PlayerCarryRecord{};
    AddLandNode(task, SteamvaultBreakables.surfaces[tw->subMode], kSurfaceLandFlags);
    task->display = DrawSurface;
    task->destructor = ReleaseDynamicObject;
    tw->mode = 0;
    task->exec = SurfaceExec;
    SurfaceExec(task);
}

void BreakableFloorMain(Task* task) {
    TaskWork* tw = task->work;
    tw->subMode = static_cast<uint8_t>(KindOf(tw, 2));
    Counter(tw) = 0;
    if (task->extWork != nullptr) task->extWork->Carry(0) = PlayerCarryRecord{};
    AddLandNode(task, SteamvaultBreakables.floors[tw->subMode], kFloorLandFlags);
    // The kind that picks the collision boxes also picks the drawn model and the tree of pieces,
    // so all three must be kept matching.
    if (tw->subMode == 0)
        InitCollision(task, kFloorShape0, 1, kFloorCollisionKind);
    else
        InitCollision(task, kFloorShape1, 2, kFloorCollisionKind);
    task->display = DrawFloor;
    task->destructor = FreeDynColAndDelete;
    tw->mode = kFloorWhole;
    task->exec = FloorExec;
    FloorExec(task);
}
