/*
 * Runs breakable glass panes and a crane whose arm carries a player up and back. A breaking pane
 * goes through ShatterGlass, which creates shard tasks that wait, fall and free themselves after
 * the pane is gone. The crane base runs the arm as its child; the arm steps through its modes,
 * asks IsPlayerOnCraneArm when to leave, and publishes its movement for riders. Spare task fields
 * hold working values: a shard's scale keeps its spin direction and wait, and the arm's scale.x
 * its animation frame, so neither is a size.
 */
#include "stages/rushvane/glass_crane.h"
#include "stages/common/address_word.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_input.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/common/platform_carry.h"
#include "stages/common/collision_rows.h"

GlassCraneModels RushvaneGlassCrane{};

namespace {

constexpr uint8_t kKind4 = 4;
constexpr CollisionEntry kPaneShape = WithPerFrameFlags({0, kShapeBox, 0x77, 0, 0, {0, -3.0f, 0}, 20.0f, 6.0f, 20.0f, 0, {0, 0, 0}}, 0xE0);
constexpr CollisionEntry kWidePaneShape = {0, kShapeSphere, 0xF0, 0, 0, {0, 0, 0}, 80.0f, 0, 0, 0, {0, 0, 0}};
constexpr uint16_t kHitTop = 0x0020, kHitSide = 0x0010;
constexpr uint16_t kShatterWait = 60;

// Must be set, with Counter at 0, before ShatterGlass first runs: it decides between bursting at
// once and standing cracked for the wait.
uint8_t& State(TaskWork* tw) { return tw->spareByteB; }
uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }
bool WasHit(const TaskWork* tw) { return tw->collision != nullptr && (tw->collision->flags & kCollisionHit) != 0; }
void Register(TaskWork* tw) {
    if (tw->collision != nullptr) RegisterCollision(tw);
}
float& ShardIndex(TaskWork* tw) { return tw->workFloatB; }
AddressWord<ObjectNode> ShardNode(TaskWork* tw) { return AddressWord<ObjectNode>(tw->workPtrA); }
int32_t DegreesToAngle(float d) { return static_cast<int32_t>(d * 65536.0f / 360.0f); }

// Applies position and rotation but not scale, which is why shards can store other values there.
void DrawPaneModel(const TaskWork* tw, Model* model) {
    if (LogicPassesLeft != 0 || model == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateXYZ(nullptr, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    LateDrawModelCulledDefault(model, 4);
    kvPopMatrix1();
}

} // namespace

// ---- panes ----

void GlassMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    InitCollision(task, &kPaneShape, 1, kKind4);
    task->exec = GlassExec;
    task->destructor = NullFunction;
    task->display = DrawGlassPane;
    DrawGlassPane(task);
}

// A flat pane (rotation.z of 0) bursts at once from a hit on top, a tilted one from a hit on its
// side. Other contact has to last: each frame of it adds to Counter, and one frame without it
// returns the count to 0. At kGlassHoldFrames the pane cracks, which leaves it standing for a
// while.
void GlassExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (GetGlobalStopFlags() != 0) {
        DrawGlassPane(task);
        return;
    }
    const bool flat = tw->rotation.z == 0;
    if ((flat && (tw->flags & kHitTop)) || (!flat && (tw->flags & kHitSide))) {
        tw->flags &= static_cast<uint16_t>(~(kHitTop | kHitSide));
        task->exec = GlassBreaking;
        State(tw) = kGlassStruck;
        Counter(tw) = 0;
        PlaySound(kGlassBreakSound, nullptr, 0, 0);
    } else if (!WasHit(tw) && !(tw->flags & kHitSide)) {
        Counter(tw) = 0;
    } else {
        // Cleared once counted, so the next frame counts only if the contact is reported again.
        tw->collision->flags &= static_cast<uint16_t>(~kCollisionHit);
        tw->flags &= static_cast<uint16_t>(~(kHitTop | kHitSide));
        if (++Counter(tw) >= kGlassHoldFrames) {
            task->exec = GlassBreaking;
            State(tw) = kGlassCracked;
            Counter(tw) = 0;
            PlaySound(kGlassCrackSound, nullptr, 0, 0);
        }
    }
    Register(tw);
    DrawGlassPane(task);
}

void GlassBreaking(Task* task) {
    // Drawn first because ShatterGlass may kill the task.
    DrawGlassPane(task);
    ShatterGlass(task, kShatterWait);
}

// Has no hold count: the first hit moves it to mode 2. The next call creates the shards, and the
// one after removes the pane, when Counter reaches 2 and passes the wait of 1.
void Glass2Main(Task* task) {
    if (KillIfOutOfRangeSq(task, 2250000.0f)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        task->destructor = NullFunction;
        task->display = DrawGlassPane;
        InitCollision(task, &kWidePaneShape, 1, kKind4);
        if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 200.0f);
        tw->mode = 1;
        break;
    case 1:
        if (WasHit(tw)) {
            tw->collision->flags &= static_cast<uint16_t>(~kCollisionHit);
            tw->mode = 2;
            State(tw) = kGlassCracked;
        } else {
            Register(tw);
            DrawGlassPane(task);
        }
        break;
    default: ShatterGlass(task, 1); break;
    }
}

// Called each frame while the pane breaks; a Counter of 0 marks the first call, which creates the
// shards. A struck pane is removed in that same call. A cracked one keeps registering its
// collision until Counter passes the wait, so with a wait of 60 it goes on the 61st call.
void ShatterGlass(Task* task, uint16_t wait) {
    TaskWork* tw = task->work;
    if (Counter(tw) == 0) {
        for (int i = 0; i < kGlassShards; ++i) {
            // Shards are separate tasks, not children, so they outlive the pane. If one can't be
            // created it is skipped and the rest still appear.
            Task* s = CreateTask(kTaskWork, 3, GlassShardWait);
            if (s == nullptr || s->work == nullptr) continue;
            s->work->position = tw->position;
            ShardIndex(s->work) = static_cast<float>(i);
            ShardNode(s->work) = RushvaneGlassCrane.shards[i];
            State(s->work) = kGlassStruck;
            if (State(tw) == kGlassCracked) {
                State(s->work) = kGlassCracked;
                s->work->scale.z = wait;
            }
        }
    }
    ++Counter(tw);
    if (State(tw) == kGlassStruck) {
        PlaySound(kGlassBreakSound, nullptr, 0, 0);
        KillObjectAndForget(task);
        return;
    }
    Register(tw);
    if (Counter(tw) > wait) {
        PlaySound(kGlassBreakSound, nullptr, 0, 0);
        KillObjectAndForget(task);
    }
}

void GlassShardWait(Task* task) {
    TaskWork* tw = task->work;
    // Adds the node's offset to the pane's position to get the shard's own. Setting display marks
    // this as done, so the offset is added just once.
    if (Counter(tw) == 0 && task->display != DrawGlassShard) {
        if (const ObjectNode* n = ShardNode(tw)) {
            tw->position = {tw->position.x + n->position.x, tw->position.y + n->position.y, tw->position.z + n->position.z};
        }
        // Even shards get 1 and odd ones -1, which GlassShardFall reads as the spin direction and,
        // for cracked glass, as a small lift or push down.
        tw->scale.x = (static_cast<int>(ShardIndex(tw)) % 2 == 0) ? 1.0f : -1.0f;
        task->destructor = NullFunction;
        task->display = DrawGlassShard;
    }
    if (State(tw) != kGlassStruck) {
        // Tested before the increment, so a wait of 60 holds the shard for 61 calls, about as long
        // as the cracked pane stands.
        if (Counter(tw)++ <= static_cast<uint16_t>(tw->scale.z)) {
            DrawGlassShard(task);
            return;
        }
    }
    task->exec = GlassShardFall;
    Counter(tw) = 0;
    DrawGlassShard(task);
}

// Position is moved by a step each call, and the growing t makes every step fall further than the
// last. The shard frees itself after 201 steps.
void GlassShardFall(Task* task) {
    TaskWork* tw = task->work;
    if (Counter(tw) > 200) {
        FreeTask(task);
        return;
    }
    const float i = ShardIndex(tw);
    // Fans the shards out 25 degrees apart: shard 0 flies along +X, shard 1 at angle 4551 of
    // 65536.
    const int32_t a = DegreesToAngle(i * 25.0f);
    const float s = tw->scale.x;
    const int32_t r = DegreesToAngle(s);
    const float t = static_cast<float>(++Counter(tw));
    if (State(tw) != kGlassStruck) {
        // An even shard rises by 0.0375 on the first step and drops by 0.025 on the second; an odd
        // one drops from the start.
        tw->position.y += 0.1f * s - 0.0625f * t;
        tw->position.x += 0.81f * kvCos(a);
        tw->position.z += 0.81f * kvSin(a);
        tw->rotation.x += r;
        tw->rotation.y += 2 * r;
        tw->rotation.z += 2 * r;
    } else {
        tw->position.x += 0.5f * kvCos(a);
        tw->position.z += 0.5f * kvSin(a);
        // Later shards are thrown higher: shard 0 climbs for 20 steps and shard 1 for 41 before
        // the falling term wins.
        tw->position.y += 0.5f * ((i + 1.0f) * 1.3f - 0.0625f * t);
        tw->rotation.x += r;
        tw->rotation.y += r;
        tw->rotation.z += r;
    }
    DrawGlassShard(task);
}

void DrawGlassPane(Task* task) { DrawPaneModel(task->work, RushvaneGlassCrane.pane); }

void DrawGlassShard(Task* task) {
    const ObjectNode* n = ShardNode(task->work);
    DrawPaneModel(task->work, n != nullptr ? static_cast<Model*>(n->model) : nullptr);
}

// ---- crane ----

namespace {

constexpr float kCraneRangeSq = 1020100.0f;
constexpr float kCraneReach = 570.0f;
constexpr uint16_t kPlayerNear = 0x0100;
constexpr uint32_t kBaseLandFlags = 0x30000000u, kArmLandFlags = 0x58000000u;
constexpr float kRiseHeight = 100.0f, kArmRunStep = 1.225f, kArmRiseStep = 0.25f;
constexpr uint16_t kWaitAtTop = 121;
constexpr uint32_t kLampUnlit = 0x2000000u;
constexpr uint32_t kNodeHidden = 0x8;

AddressWord<ObjectNode> LandNode(TaskWork* tw) { return AddressWord<ObjectNode>(tw->objectPtr); }
const Action* ArmAction(const TaskWork* tw) { return static_cast<const Action*>(tw->workPtrA); }
void SetArmAction(TaskWork* tw, const Action* a) { tw->workPtrA = const_cast<Action*>(a); }
// Uses the same byte as State does for panes. A value of 1 means lit, and a change shows only
// after SetCraneLamp.
uint8_t& Lamp(TaskWork* tw) { return tw->spareByteB; }

ObjectNode* NodeFrom(const ObjectNode* object, const TaskWork* tw, bool withSibling) {
    return NewDynamicNodeFrom(object, tw, {~3u, false, withSibling});
}

// The arm moves along its own Z axis as it climbs: at yaw 0 one step is (0, 0.25, 1.225). A sign
// of -1 gives the exact opposite, so the way back retraces the path. The same vector is published,
// so riders are told exactly what the arm moved.
void ArmMove(Task* arm, float sign) {
    TaskWork* tw = arm->work;
    const Vec3 move{sign * kArmRunStep * kvSin(tw->rotation.y), sign * kArmRiseStep, sign * kArmRunStep * kvCos(tw->rotation.y)};
    tw->position = {tw->position.x + move.x, tw->position.y + move.y, tw->position.z + move.z};
    PublishPlatformMove(arm, move);
    PlaySoundAt(kCraneMoveSound, arm, 1, 0, 2, tw->position.x, tw->position.y, tw->position.z);
}

// The lamp byte is cleared before SetCraneLamp reads it, and a zero move is published so the last
// step isn't left standing for riders.
void ArmStops(Task* arm, int8_t mode) {
    arm->work->mode = mode;
    Lamp(arm->work) = 0;
    SetCraneLamp(arm);
    PublishPlatformMove(arm, {0.0f, 0.0f, 0.0f});
    StopSoundById(kCraneMoveSound);
    PlaySound(kCraneStopSound, nullptr, 0, 0);
}

} // namespace

// Copies the task's position to the land node, so the ground under a player follows the arm. The
// near flag is refreshed on each call and drops once no player is within 570 units.
void UpdateCraneNode(Task* task) {
    if (GetGlobalStopFlags() != 0) return;
    TaskWork* tw = task->work;
    if (ObjectNode* node = LandNode(tw)) node->position = tw->position;
    if (FindPlayerInSphere(&tw->position, kCraneReach)) tw->flags |= kPlayerNear;
    else tw->flags &= static_cast<uint16_t>(~kPlayerNear);
}

void CraneMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kCraneRangeSq)) return;
    TaskWork* tw = task->work;
    ObjectNode* base = RushvaneGlassCrane.craneBase;
    // A global stop returns before the children run, so the arm's object is drawn from here as
    // well.
    if (GetGlobalStopFlags() != 0) {
        tw->rotation.x = tw->rotation.z = 0;
        if (LogicPassesLeft != 0) return;
        SetStageObjectTexlist();
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
        if (base != nullptr) DrawObjectCulledSorted(base, 1, 1.0f);
        if (RushvaneGlassCrane.craneArm != nullptr) DrawObjectCulledSorted(RushvaneGlassCrane.craneArm->object, 1, 1.0f);
        kvPopMatrix1();
        return;
    }
    switch (tw->mode) {
    case 0:
        tw->workPtrA = base;
        task->destructor = ReleaseDynamicObjectAndChildren2;
        task->display = DrawCraneBase;
        tw->rotation.x = tw->rotation.z = 0;
        if (base != nullptr) {
            if (ObjectNode* node = NodeFrom(base, tw, true)) {
                LandNode(tw) = node;
                RegisterDynamicCollision(kBaseLandFlags, task, node);
            }
        }
        // The arm starts at the base's position, so its height above the base begins at 0.
        if (Task* arm = CreateChildTask(kTaskWork | kTaskExtWork, CraneArmExec, task); arm != nullptr && arm->work != nullptr) {
            arm->work->position = tw->position;
            arm->work->rotation = {0, tw->rotation.y, 0};
        }
        tw->mode = 1;
        break;
    case 1:
        UpdateCraneNode(task);
        DrawCraneBase(task);
        RunChildTasks(task);
        break;
    default: ReleaseDynamicObjectClear(task); break;
    }
}

void DrawCraneBase(Task* task) {
    const TaskWork* tw = task->work;
    const ObjectNode* node = LandNode(task->work);
    if (LogicPassesLeft != 0 || node == nullptr || node->model == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawModelCulledMesh(static_cast<Model*>(node->model), 1, 1.0f);
    kvPopMatrix1();
}

// Needs bit 0x0001 in the player's flags, then turns the offset back by the arm's yaw so that the
// test box rotates with the arm. The box is 40 by 40 and takes a player more than 10 and less than
// 30 above the arm's origin: 25 above gives a dy of 5 and passes.
int32_t IsPlayerOnCraneArm(Task* arm) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr || !(p->flags & 0x0001)) return 0;
    const TaskWork* tw = arm->work;
    const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y - 20.0f,
                dz = p->position.z - tw->position.z;
    const int32_t a = -tw->rotation.y;
    const float lx = dx * kvCos(a) - dz * kvSin(a), lz = dx * kvSin(a) + dz * kvCos(a);
    return std::fabs(lx) < 20.0f && std::fabs(dy) < 10.0f && std::fabs(lz) < 20.0f ? 1 : 0;
}

// Needs the arm's action and lamp byte set beforehand. It writes to the loaded model itself, so
// cranes drawn from the same action show the same lamp.
void SetCraneLamp(Task* arm) {
    const Action* action = ArmAction(arm->work);
    const ObjectNode* root = action != nullptr ? action->object : nullptr;
    ObjectNode* first = root != nullptr ? root->child : nullptr;
    if (first == nullptr) return;
    Model* model = static_cast<Model*>(first->model);
    const bool lit = Lamp(arm->work) == 1;
    // Materials 3 and 4 are touched, hence the count of at least 5. They get opposite settings, as
    // do the two nodes below.
    if (model != nullptr && model->materials != nullptr && model->materialCount >= 5) {
        ModelMaterial& a = model->materials[3];
        ModelMaterial& b = model->materials[4];
        a.attributes = lit ? (a.attributes | kLampUnlit) : (a.attributes & ~kLampUnlit);
        b.attributes = lit ? (b.attributes & ~kLampUnlit) : (b.attributes | kLampUnlit);
    }
    if (ObjectNode* on = first->child) {
        on->flags = lit ? (on->flags & ~kNodeHidden) : (on->flags | kNodeHidden);
        if (ObjectNode* off = on->sibling) off->flags = lit ? (off->flags | kNodeHidden) : (off->flags & ~kNodeHidden);
    }
}

void CraneArmExec(Task* task) {
    TaskWork* tw = task->work;
    const bool stopped = GetGlobalStopFlags() != 0;
    const TaskWork* base = task->parent != nullptr ? task->parent->work : nullptr;
    const float height = base != nullptr ? tw->position.y - base->position.y : 0.0f;
    switch (tw->mode) {
    case kArmStart:
        tw->rotation.x = tw->rotation.z = 0;
        tw->mode = kArmDown;
        SetArmAction(tw, RushvaneGlassCrane.craneArm);
        Lamp(tw) = 0;
        SetCraneLamp(task);
        task->destructor = ReleaseDynamicObject2;
        task->display = DrawCraneArm;
        if (!stopped && ArmAction(tw) != nullptr && ArmAction(tw)->object != nullptr) {
            if (ObjectNode* node = NodeFrom(ArmAction(tw)->object, tw, false)) {
                LandNode(tw) = node;
                RegisterDynamicCollision(kArmLandFlags, task, node);
            }
        }
        PublishPlatformMove(task, {0.0f, 0.0f, 0.0f});
        break;
    case kArmDown:
    case kArmRising:
    case kArmUp:
    case kArmReturning:
    case kArmBack:
        UpdateCraneNode(task);
        DrawCraneArm(task);
        if (tw->mode == kArmDown) {
            if (!stopped && IsPlayerOnCraneArm(task)) {
                tw->mode = kArmRising;
                Lamp(tw) = 1;
                SetCraneLamp(task);
            }
        } else if (tw->mode == kArmRising) {
            // The arm still moves at a height of exactly 100, so at 0.25 a step it takes 401 steps
            // and stops at 100.25, about 491 units along.
            if (height <= kRiseHeight) ArmMove(task, 1.0f);
            else ArmStops(task, kArmUp);
        } else if (tw->mode == kArmUp) {
            // Counter advances only while the player is on the arm; stepping off pauses the count
            // without clearing it. The return starts on the 122nd such frame.
            if (IsPlayerOnCraneArm(task) && Counter(tw)++ >= kWaitAtTop) {
                tw->mode = kArmReturning;
                Lamp(tw) = 1;
                SetCraneLamp(task);
                Counter(tw) = 0;
            }
        } else if (tw->mode == kArmReturning) {
            if (height <= 0.0f) ArmStops(task, kArmBack);
            else ArmMove(task, -1.0f);
        } else if (IsPlayerOnCraneArm(task)) {
            tw->mode = kArmDown;
            Counter(tw) = 0;
        }
        break;
    default: ReleaseDynamicObjectClear(task); break;
    }
    if (const Action* a = ArmAction(tw); a != nullptr && a->motion != nullptr) {
        // Advances the animation by a fifth of a frame and wraps at its end, so a 10-frame motion
        // repeats after about 50 calls.
        tw->scale.x += 0.2f;
        if (tw->scale.x >= static_cast<float>(a->motion->frameCount)) tw->scale.x = 0.0f;
    }
    AddPlayerWaterPoint(tw->position.x, tw->position.y, tw->position.z, 15.0f);
}

void DrawCraneArm(Task* task) {
    const TaskWork* tw = task->work;
    const Action* action = ArmAction(task->work);
    if (LogicPassesLeft != 0 || action == nullptr) return;
    // Restored at the end, along with the material, so the arm's draw settings don't reach later
    // draws.
    const uint32_t saved = kvDrawControl;
    kvDrawControl = 16;
    const ColorF white{1.0f, 1.0f, 1.0f, 1.0f};
    kvSetMaterialColor(&white);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    SetStageObjectTexlist();
    // Comes after the yaw turn, so the shift of 30 runs along the arm's own Z axis.
    kvTranslate(nullptr, 0.0f, 0.0f, -30.0f);
    DrawActionSortedMesh(action, tw->scale.x, 0);
    kvPopMatrix1();
    ResetMaterial();
    kvDrawControl = saved;
}
