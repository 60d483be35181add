/*
 * Runs the stage's hanging bridges and breakable rocks as small state machines driven by the mode
 * in each task's work. For the breakable ones, a set-up routine hangs the bridge record or enemy
 * work and the collision shapes on the task, then swaps in the exec that waits for a hit, breaks
 * the object and retires it. A broken bridge sheds planks or pieces and sinks until its mode
 * passes the retire state; a broken rock hands its place to a separate pieces task and is removed
 * on its next pass. Linked rocks reach one another through GusterynBrokenIds.
 */
#include "stages/gusteryn/bridges.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "objects/common/rope_bridge.h"
#include "objects/common/switches.h"
#include "objects/common_routines.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/gusteryn/breakaways.h"
#include "stages/gusteryn/pose.h"

// One entry per linked rock group: 0 while the group stands, 1 once one of its rocks has broken.
// For Q-702 the rocks neither clear nor set it.
uint32_t GusterynBrokenIds[kBrokenIdCount];
GusterynBridgeModels GusterynBridges{};

namespace {

constexpr uint8_t kPropKind = 4, kAttackKind = 2;
constexpr float kTurnDegrees = 15.0f;
constexpr float kFallSpeed = 2.0f;
// In 65536ths of a circle, so the lean stays within about 1.1 degrees.
constexpr int32_t kRollLimit = 201;

constexpr CollisionEntry Sphere(float r, Vec3 at) { return {0, kShapeSphere, 0x77, 0, 0, at, r, 0, 0, 0, {0, 0, 0}}; }
constexpr CollisionEntry Box(float a, float b, float c, Vec3 at) { return {0, kShapeBox, 0x77, 0, 0, at, a, b, c, 0, {0, 0, 0}}; }

// The order matters: CollapsingBridgeExec breaks the bridge only for a hit on entry 0, the sphere.
// CollapsingBridgeInit passes a count of 1 and so uses the sphere alone.
const CollisionEntry kAnchorShapes[3] = {
    Sphere(20.0f, {100.0f, -20.0f, 0.0f}),
    Box(60.0f, 5.0f, 15.0f, {230.0f, -48.0f, 0.0f}),
    Box(35.0f, 5.0f, 15.0f, {150.0f, -38.5f, 0.0f}),
};
const CollisionEntry kShotTarget[1] = {Sphere(5.0f, {100.0f, -20.0f, 0.0f})};
// Indexed by RockParts. Rows 0 and 1 hold one shape and an empty filler, so kRockPartCount must go
// with this table to keep the filler from being passed as a shape.
const CollisionEntry kRockParts[3][2] = {
    {Sphere(9.0f, {0, 10.0f, 0}), {}},
    {Sphere(9.0f, {0, 5.0f, 0}), {}},
    {Sphere(4.0f, {0, 5.0f, 0}), Sphere(9.0f, {0, 10.0f, 0})},
};
constexpr uint32_t kRockPartCount[3] = {1, 1, 2};
const CollisionEntry kRockBody[1] = {Box(10.0f, 10.0f, 5.0f, {0, 10.0f, 0})};
const CollisionEntry kQ702Rock[1] = {Sphere(9.0f, {0, 10.0f, 0})};
const CollisionEntry kTurningRockShape[1] = {Sphere(12.0f, {0, 0, 0})};

// One pass of turning: 15 * 65536 / 360 is 2730.67, which the cast cuts to 2730.
Angle TurnStep() { return static_cast<Angle>(kTurnDegrees * 65536.0f / 360.0f); }

// The entry of this object's record a player hit this pass; -1 for none.
int HitEntry(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    if (c == nullptr || (c->flags & kCollisionHit) == 0) return -1;
    int entry = -1;
    // A negative otherEntry ends the used slots. Entry 0 wins wherever it stands in the list,
    // since it is the one that breaks the bridge; otherwise the last slot's entry is kept. Own
    // entries 2, 0, 1 give 0, and 2, 1 give 1.
    for (int i = 0; i < kCollisionHitSlots && c->hits[i].otherEntry >= 0; ++i) {
        if (c->hits[i].ownEntry == 0) return 0;
        entry = c->hits[i].ownEntry;
    }
    // The hit flag can be up with no usable slot; the record's last own entry then stands in.
    return entry < 0 ? static_cast<int>(c->lastOwnEntry) : entry;
}

// Null shapes make a bridge without collision. The radius is set only when InitCollision succeeded
// and a record is there to take it.
void SetUpBridge(Task* task, BridgeData* record, const CollisionEntry* shapes, uint32_t count, uint8_t kind) {
    TaskWork* tw = task->work;
    tw->workPtrB = record;
    if (shapes != nullptr && InitCollision(task, shapes, count, kind) && tw->collision != nullptr)
        SetCollisionRadius(tw->collision, kBridgeCollisionRadius);
    InitFloatingPieceC(task);
}

// Turns a point of the bridge's own frame into the world.
Vec3 BridgePoint(const TaskWork* tw, float x, float y) {
    // Only the yaw counts, and x runs along the bridge. At a quarter turn (0x4000) the cosine is 0
    // and the sine 1, so x = 100 lands 100 units toward negative z.
    return {tw->position.x + kvCos(tw->rotation.y) * x, tw->position.y + y, tw->position.z - kvSin(tw->rotation.y) * x};
}

// The shared falling steps of a bridge from its third state on.
void FallAway(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.y += TurnStep();
    tw->position.y -= kFallSpeed;
}

void Roll(TaskWork* tw) {
    if (++tw->rotation.z > kRollLimit) tw->rotation.z = 0;
}

void Shatter(const TaskWork* tw) {
    const Vec3 at{tw->position.x, tw->position.y + 10.0f, tw->position.z};
    SpawnSpriteFxStatic(&at, 0.4f);
}

// Length of the first player's speed. With no player it is 0, which stays below kRockBreakSpeed,
// so BreakRockExec's speed branch breaks nothing then.
float PlayerSpeed() {
    const PlayerWork* pw = PlayerWorks[0];
    if (pw == nullptr) return 0.0f;
    const Vec3& s = pw->localSpeed;
    return std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
}


// Breaks a model into flying pieces at a point: one enemy part piece for
// each model of the null-ended list.
void SpawnModelPieces(const Vec3& at, Angle yaw, ObjectNode* const* pieces, TexList* texlist) {
    TaskWork where{};
    where.position = at;
    where.rotation.y = yaw;
    SpawnEnemyPartPieces(&where, pieces, texlist);
}

// Which of the three rock shapes; -1 for any other placed value.
int32_t RockParts(const TaskWork* tw) {
    const float parts = tw->scale.x;
    // The range is tested before the cast because turning an out-of-range float into an integer is
    // undefined; a NaN fails the test as well. 2.9 gives 2, and 3.0 gives -1.
    return parts >= 0.0f && parts < 3.0f ? static_cast<int32_t>(parts) : -1;
}

// Rock piece work: spare word = frames; work word A = fade; the motion
// work: its flight (RockPieceMotion).
struct RockPieceMotion {
    Vec3 velocity;
    int32_t yawSpeed;
    int32_t pitchSpeed;
};
// The record is laid over the task's motion work: 12 bytes of velocity and two 4-byte speeds.
static_assert(sizeof(RockPieceMotion) == 20);

// These three reach into motionWork without a null test, so callers check it first, as
// InitRockPiece and RockPieceExec do.
Vec3& PieceVelocity(Task* t) { return t->motionWork->As<RockPieceMotion>()->velocity; }
int32_t& PieceYawSpeed(Task* t) { return t->motionWork->As<RockPieceMotion>()->yawSpeed; }
int32_t& PiecePitchSpeed(Task* t) { return t->motionWork->As<RockPieceMotion>()->pitchSpeed; }

// The pieces of a broken rock (the beach has rock pieces of its own).
void InitRockPiece(Task* task);
void RockPieceExec(Task* task);
void DrawRockPiece(Task* task);

} // namespace

// ---- hanging bridges ----

void HangingBridgeInit(Task* task) { SetUpBridge(task, GusterynBridges.hanging[0], nullptr, 0, kPropKind); }

void CollapsingBridgeInit(Task* task) {
    SetUpBridge(task, GusterynBridges.hanging[0], kAnchorShapes, 1, kPropKind);
    task->exec = CollapsingBridgeExec;
}

// Uses the second record and adds the two boxes. The sphere is still entry 0, so the trigger is
// the same as on the other bridge.
void CollapsingBridge2Init(Task* task) {
    SetUpBridge(task, GusterynBridges.hanging[1], kAnchorShapes, 3, kPropKind);
    task->exec = CollapsingBridgeExec;
}

// Becomes the task's display as soon as any entry is hit, even one that does not break the bridge.
void BothFloatingPieceDisplays(Task* task) {
    FloatingPieceDisplayA(task);
    FloatingPieceDisplayB(task);
}

// The valley's planks drop almost straight down, each with its own puff of dust.
void DropBridgePlanks(Task* task) {
    constexpr PlankDropRule kValleyPlankDrop{{-0.2f, -1.5f, -0.2f}, {0.0f, 2.0f, 0.0f}, false, true};
    DropBridgePlanksWith(task->work, kValleyPlankDrop);
}

// Mode 0 waits for a hit, mode 1 drops the planks and sounds the break, mode 2 starts the roll,
// and from mode 3 on the mode doubles as a pass counter for the fall. Collision is registered in
// mode 0 only.
void CollapsingBridgeExec(Task* task) {
    TaskWork* tw = task->work;
    // While the game is stopped the bridge is only drawn, so neither its mode nor its fall moves
    // on.
    if (GetGlobalStopFlags() != 0) {
        DrawModelAtObjectY(tw);
        return;
    }
    switch (tw->mode) {
    case 0: {
        InitFloatingPieceA(task);
        const int hit = HitEntry(tw);
        if (hit >= 0) {
            // Every pass flag but the first goes up; the record keeps
            // whether it owns its entries.
            CollisionInfo* c = tw->collision;
            c->flags = static_cast<uint16_t>((0xFFFEu & ~kCollisionOwnsEntries) | (c->flags & kCollisionOwnsEntries));
            task->display = BothFloatingPieceDisplays;
            // A hit on a box leaves the bridge waiting in mode 0.
            if (hit == 0) tw->mode = 1;
        }
        if (tw->collision != nullptr) RegisterCollision(tw);
        return;
    }
    case 1:
        DropBridgePlanks(task);
        FloatingPieceExecB(task);
        tw->mode = 2;
        PlaySound(kBreakSound, nullptr, 0, 0);
        return;
    case 2:
        FloatingPieceExecB(task);
        Roll(tw);
        tw->mode = kBridgeFallState;
        return;
    default:
        FloatingPieceExecB(task);
        Roll(tw);
        FallAway(task);
        // Modes 31 to 101 clear the bit on every pass, so it goes down again even if something
        // raises it in between.
        if (tw->mode > kBridgeNearOffState) tw->flags &= static_cast<uint16_t>(~kBridgePlayerNear);
        // Modes 3 to 101 each run FallAway once: 99 steps of 2 units, so the bridge has sunk 198
        // units when it is killed. The return keeps the mode from being counted up on a killed
        // object.
        if (tw->mode > kBridgeRetireState) {
            KillObjectAndForget(task);
            return;
        }
        ++tw->mode;
        return;
    }
}

// This bridge breaks by damage and not by touch, so it needs enemy work. If none can be had, the
// routine leaves before any collision is set up or the exec is swapped.
void ShotBridgeInit(Task* task) {
    TaskWork* tw = task->work;
    tw->workPtrB = GusterynBridges.hanging[0];
    if (AllocEnemyWork(task, tw) == nullptr) return;
    if (InitCollision(task, kShotTarget, 1, kAttackKind) && tw->collision != nullptr)
        SetCollisionRadius(tw->collision, kBridgeCollisionRadius);
    InitFloatingPieceC(task);
    task->exec = ShotBridgeExec;
}

void ShotBridgeExec(Task* task) {
    TaskWork* tw = task->work;
    if (GetGlobalStopFlags() != 0) {
        DrawModelAtObjectY(tw);
        return;
    }
    auto* ew = HungRecord<EnemyWork>(task->motionWork);
    switch (tw->mode) {
    case 0: {
        InitFloatingPieceA(task);
        // The pass that finds the damage only changes mode and display; the explosion waits for
        // the next one.
        if (ew != nullptr && EnemyCheckDamaged(tw, ew)) {
            tw->mode = 1;
            task->display = FloatingPieceDisplayB;
            return;
        }
        // The target is drawn from the exec, which can run several times a frame, so the draw is
        // held back until no logic passes are left.
        if (GusterynBridges.target != nullptr && LogicPassesLeft == 0) {
            Vec3 at = BridgePoint(tw, 100.0f, -30.0f);
            int32_t angles[3] = {0, 0, 0};
            // The ground height replaces the bridge's own y, so the target stands on the ground
            // below the point. The query also fills the slope angles.
            at.y = GetGroundHeightAt(at.x, at.y + 10.0f, at.z, angles);
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, at.x, at.y, at.z);
            // The ground's tilt goes in before the yaw, so the target turns about the tilted
            // upright axis. The added 0x8000 is a half turn from the bridge's own heading.
            if (angles[2]) kvRotateZ(nullptr, angles[2]);
            if (angles[0]) kvRotateX(nullptr, angles[0]);
            kvRotateY(nullptr, tw->rotation.y + 0x8000);
            DrawModel(GusterynBridges.target);
            kvPopMatrix1();
        }
        if (tw->collision != nullptr) RegisterCollision(tw);
        return;
    }
    case 1: {
        // This is the centre of the sphere in kShotTarget, the spot that was hit.
        const Vec3 at = BridgePoint(tw, 100.0f, -20.0f);
        CreateExplosionEffect(at.x, at.y, at.z, 1.4f);
        SpawnModelPieces(at, tw->rotation.y, GusterynBridges.targetPieces, GusterynBridges.targetTexlist);
        tw->scale.x = 0.7f;
        tw->scale.z = -0.7f;
        // The two spots lie 70 units apart along the bridge. The pieces get this task as their
        // parent, so the default case has to run them and finally destroy them.
        const Vec3 near = BridgePoint(tw, 0.0f, 0.0f), far = BridgePoint(tw, 70.0f, 0.0f);
        SpawnBridgePiecesAt(&near, 1, task);
        SpawnBridgePiecesAt(&far, 1, task);
        FloatingPieceExecB(task);
        tw->mode = 2;
        return;
    }
    default:
        RunChildTasks(task);
        FloatingPieceExecB(task);
        tw->flags &= static_cast<uint16_t>(~kBridgePlayerNear);
        // Mode 2 only counts up; the sinking starts at mode 3.
        if (tw->mode >= kBridgeFallState) {
            FallAway(task);
            if (tw->mode > kBridgeRetireState) {
                // The children go first, while their parent still exists.
                DestroyChildTasks(task);
                KillObjectAndForget(task);
                return;
            }
        }
        ++tw->mode;
        return;
    }
}

void StoneBridgeExec(Task* task) {
    // Set on every pass, so a model bound after the task was created is still picked up.
    task->work->workPtrA = GusterynBridges.stoneBridge;
    ExecCommonObjectDynCol(task);
}

// ---- breakable rocks ----

int32_t RockBrokenId(const TaskWork* tw) {
    // A placed value outside the table (or no number at all) links nothing.
    const float id = tw->scale.z;
    // A NaN fails both comparisons. 63.9 gives 63, and 64.0 gives -1.
    return id >= 0.0f && id < static_cast<float>(kBrokenIdCount) ? static_cast<int32_t>(id) : -1;
}

// The placed scale is not a size here but three settings: x picks the shape, y is the dynamite id
// for Q-702 and z the broken id. For other characters the rock has two collisions: its own
// attack-kind shapes for the damage test and a child task with a prop-kind box.
void BreakRockInit(Task* task) {
    TaskWork* tw = task->work;
    const int32_t parts = RockParts(tw);
    if (GetCurrentCharacter() != Character::Q702) {
        if (AllocEnemyWork(task, tw) == nullptr) return;
        // Each rock of a group clears the shared entry as it is set up, so a group broken earlier
        // stands again.
        if (RockBrokenId(tw) >= 0) GusterynBrokenIds[RockBrokenId(tw)] = 0;
        if (parts >= 0) InitCollision(task, kRockParts[parts], kRockPartCount[parts], kAttackKind);
        Task* body = CreateChildTask(kTaskWork, BreakRockBody, task);
        if (body != nullptr && body->work != nullptr) body->work->position = tw->position;
    } else {
        // Q-702 needs no enemy work or body task, because BreakRockExec goes by armed dynamite for
        // this character.
        InitCollision(task, kQ702Rock, 1, kPropKind);
    }
    task->exec = BreakRockExec;
    task->display = DrawBreakRock;
}

// Sets up its box on the first run, then copies the parent's pose each pass. BreakRockExec runs it
// only while the rock stands, so it stops registering when the rock breaks.
void BreakRockBody(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitCollision(task, kRockBody, 1, kPropKind);
        tw->mode = 1;
    }
    if (task->parent != nullptr) {
        tw->position = task->parent->work->position;
        tw->rotation = task->parent->work->rotation;
    }
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void BreakRockExec(Task* task) {
    TaskWork* tw = task->work;
    // Mode 1 is set on the pass the rock breaks, and the object is removed on the one after.
    if (tw->mode != 0) {
        DestroyChildTasks(task);
        KillObjectAndForget(task);
        return;
    }
    const int32_t id = RockBrokenId(tw);
    bool breaks = false;
    if (GetCurrentCharacter() == Character::Q702) {
        const float dynamite = tw->scale.y;
        // The id is range-checked before the cast; a placed y below 0 or from 65536 up never
        // breaks the rock.
        breaks = dynamite >= 0.0f && dynamite < 65536.0f && AreDynamitesWithIdArmed(static_cast<int32_t>(dynamite)) != 0;
        if (breaks) PlaySound(kBreakSound, nullptr, 0, 0);
    } else if (PlayerSpeed() > kRockBreakSpeed) {
        auto* ew = HungRecord<EnemyWork>(task->motionWork);
        // True when another rock of the group has already broken. Both ways to break sit behind
        // the speed test, so a linked rock follows only on a pass in which the player moves faster
        // than 1.2.
        const bool linked = id >= 0 && GusterynBrokenIds[id] == 1;
        breaks = (ew != nullptr && EnemyCheckDamaged(tw, ew)) || linked;
        if (breaks && linked) PlaySound(kBreakSound, nullptr, 0, 0);
    }
    if (!breaks) {
        if (tw->collision != nullptr) RegisterCollision(tw);
        RunChildTasks(task);
        DrawBreakRock(task);
        return;
    }
    // Tells the other rocks of this id, which look at the entry when their own exec runs.
    if (GetCurrentCharacter() != Character::Q702 && id >= 0) GusterynBrokenIds[id] = 1;
    Shatter(tw);
    tw->mode = 1;
    // Count 3 from node 9 makes two pieces, nodes 10 and 11, since RockPiecesExec skips the first
    // node.
    CreateRockPieces(tw, 3, 9);
}

void DrawBreakRock(Task* task) {
    const TaskWork* tw = task->work;
    const int32_t parts = RockParts(tw);
    if (parts < 0 || GusterynBridges.breakRocks[parts] == nullptr || LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawModel(GusterynBridges.breakRocks[parts]);
    kvPopMatrix1();
}

void TurningRockInit(Task* task) {
    TaskWork* tw = task->work;
    if (AllocEnemyWork(task, tw) == nullptr) return;
    InitCollision(task, kTurningRockShape, 1, kAttackKind);
    task->exec = TurningRockExec;
    task->display = DrawTurningRock;
}

void TurningRockExec(Task* task) {
    TaskWork* tw = task->work;
    // scale.x is the turn in degrees per pass; the sum stays in degrees until DrawTurningRock
    // converts it.
    tw->workFloatA += tw->scale.x;
    if (tw->mode != 0) {
        KillObjectAndForget(task);
        return;
    }
    auto* ew = HungRecord<EnemyWork>(task->motionWork);
    if (ew != nullptr && EnemyCheckDamaged(tw, ew)) {
        PlaySound(kBreakSound, nullptr, 0, 0);
        Shatter(tw);
        tw->mode = 1;
        // Count 9 from node 0 makes eight pieces, nodes 1 to 8. Node 0 is the parent
        // DrawTurningRock draws as the base.
        CreateRockPieces(tw, 9, 0);
        if (GetCurrentCharacter() == Character::Zibex) SetPlayerVelocity(0, 0.0f, 2.5f, 0.0f);
        return;
    }
    if (tw->collision != nullptr) RegisterCollision(tw);
    DrawTurningRock(task);
}

void DrawTurningRock(Task* task) {
    const TaskWork* tw = task->work;
    ObjectNode* base = GusterynBridges.rockNodes[0];
    if (base == nullptr || LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    if (base->model != nullptr) DrawModel(static_cast<Model*>(base->model));
    // Only the first child spins. It is drawn inside the base's pose, so its offset and turn add
    // to the rock's own; 90 degrees becomes 16384.
    if (ObjectNode* top = base->child; top != nullptr && top->model != nullptr) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, top->position.x, top->position.y, top->position.z);
        const Angle a = static_cast<Angle>(tw->workFloatA * 65536.0f / 360.0f);
        if (a) kvRotateY(nullptr, a);
        DrawModel(static_cast<Model*>(top->model));
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

// ---- rock pieces ----

Task* CreateRockPieces(const TaskWork* at, uint8_t count, uint8_t firstNode) {
    // A task of its own lets the pieces outlive the rock, which is killed on its next pass. The
    // result can be null.
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, RockPiecesExec);
    if (t == nullptr || t->work == nullptr) return t;
    t->work->position = at->position;
    t->work->rotation.y = at->rotation.y;
    t->work->spareByteA = count;
    t->work->spareByteB = firstNode;
    return t;
}

void RockPiecesExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        // j starts at 1, so count - 1 pieces come out. The check against 12 keeps the index inside
        // rockNodes.
        for (int j = 1; j < tw->spareByteA; ++j) {
            const int node = tw->spareByteB + j;
            if (node >= 12) break;
            Task* c = CreateChildTask(kTaskWork | kTaskMotionWork, InitRockPiece, task);
            // A piece that could not be made is skipped and the others still fly.
            if (c == nullptr || c->work == nullptr) continue;
            ObjectNode* n = GusterynBridges.rockNodes[node];
            const Vec3 off = n != nullptr ? n->position : Vec3{0.0f, 0.0f, 0.0f};
            c->work->position = {tw->position.x + off.x, tw->position.y + off.y, tw->position.z + off.z};
            c->work->rotation.y = tw->rotation.y;
            PieceNode(c->work) = n;
        }
        tw->mode = 2;
    }
    RunChildTasks(task);
    // The pieces never end themselves; the whole group is freed on pass 301.
    if (++tw->spareWord > 300) {
        DestroyChildTasks(task);
        FreeTask(task);
    }
}

namespace {

void InitRockPiece(Task* task) {
    TaskWork* tw = task->work;
    if (task->motionWork != nullptr) {
        // For Random01 results from 0 to 1, sideways speed stays within 0.8 either way and upward
        // speed lies between 2.0 and 3.5. RockPieceExec takes 0.1 off each pass, so the climb
        // lasts about 20 to 35 passes.
        PieceVelocity(task) = {(Random01() - 0.5f) * 1.6f, Random01() * 1.5f + 2.0f, (Random01() - 0.5f) * 1.6f};
        PieceYawSpeed(task) = static_cast<int32_t>((Random01() - 0.5f) * 2000.0f);
        PiecePitchSpeed(task) = static_cast<int32_t>((Random01() - 0.5f) * 3500.0f);
    }
    tw->workFloatA = 0.0f;
    tw->spareWord = 0;
    task->exec = RockPieceExec;
    task->display = DrawRockPiece;
}

void RockPieceExec(Task* task) {
    TaskWork* tw = task->work;
    if (task->motionWork == nullptr) return;
    Vec3& v = PieceVelocity(task);
    tw->position.x += v.x;
    tw->position.y += v.y;
    tw->position.z += v.z;
    v.y -= 0.1f;
    tw->rotation.y += PieceYawSpeed(task);
    tw->rotation.x += PiecePitchSpeed(task);
    // The fade stays at 0 for 21 passes, then drops 0.02 each pass and reaches -1.0 on pass 71.
    if (++tw->spareWord > 21) tw->workFloatA -= 0.02f;
    DrawRockPiece(task);
}

void DrawRockPiece(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* n = PieceNode(tw);
    if (n == nullptr || n->model == nullptr || LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    // The late queue keeps the game's colour: set both.
    const ColorF saved = CurrentMaterialColor;
    const uint32_t andMask = kvAttrAndMask;
    const ColorF c{tw->workFloatA, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&c);
    kvAttrAndMask |= 0x100000;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    LateDrawModelCulled(static_cast<Model*>(n->model), 1, 1.0f);
    kvPopMatrix1();
    // Mask and colour are global, so both go back or later draws would inherit this piece's fade.
    kvAttrAndMask = andMask;
    ApplyMaterialColor(&saved);
}

} // namespace
