/*
 * Runs the lava surfaces and the rafts that float on them, tied together by the level record. The
 * trigger writes a target height and a rise speed there; the sea climbs by that speed, settles,
 * and publishes its height and its change per pass, which the rafts add to their own height and
 * hand on to the player they carry. Separately, one animation task steps a single texture frame,
 * and the sea, the robot's floor and the pools each copy it into their model just before drawing,
 * so they stay in step.
 */
#include "stages/cindrel/lava.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/cindrel/cindrel.h"
#include "stages/tidemarl/beach_rocks.h"
#include "stages/common/collision_rows.h"

CindrelLavaModels CindrelLava{};
static uint8_t CindrelLavaFrame = 0;

namespace {

constexpr uint16_t kCollisionLive = 0x0100;
constexpr uint32_t kLavaFlags = 0x400;
constexpr uint8_t kLavaAttributes = 0x77;

// The centre lies as far below the origin as the box's half height, 10, so the top face sits
// exactly at the object's own y. Moving the object to the lava height therefore puts the surface
// there.
constexpr CollisionEntry kSeaShape = WithPerFrameFlags({0, kShapeBox, kLavaAttributes, 0, kLavaFlags, {0, -10, 0}, 2084, 10, 1830, 0, {0, 0, 0}}, 0x22);
constexpr CollisionEntry kRobotFloorShapes[3] = {
    WithPerFrameFlags({0, kShapeBox, kLavaAttributes, 0, kLavaFlags, {-630, -10, 0}, 630, 10, 720, 0, {0, 0, 0}}, 0xE2),
    WithPerFrameFlags({0, kShapeBox, kLavaAttributes, 0, kLavaFlags, {635, -10, -180}, 540, 10, 500, 0, {0, 0, 0}}, 0xE2),
    WithPerFrameFlags({0, kShapeBox, kLavaAttributes, 0, kLavaFlags, {800, -10, 540}, 417, 10, 180, 0, {0, 0, 0}}, 0xE2),
};
constexpr float kSeaRadius = 10000.0f, kRobotFloorRadius = 5000.0f, kPoolRadius = 1500.0f;
constexpr float kPoolHalf = 150.0f;
constexpr float kRobotFloorRangeSq = 25000000.0f;

// The raft.
constexpr float kRaftReachSq = 2500.0f;
constexpr float kRaftStandHeight = 38.2683f; // 50 x sin(0x238E)
constexpr int32_t kRaftTiltStep = 15;
constexpr float kRaftLiveRadius = 90.0f;
constexpr uint32_t kRaftLandFlags = 0x8000000;

float Sign(float d) { return d > 0.0f ? 1.0f : -1.0f; }

// Gives the angle whose tangent is a / b, in units of 65536 to a full turn, so 45 degrees comes
// out as about 8192.
int32_t AngleOf(float a, float b) {
    return static_cast<int32_t>(std::atan2(a, b) * (32768.0f / 3.14159265f));
}

// Writes into the model itself, so everything drawn from that model shows the new frame. Only the
// first material is changed.
void SetLavaTexture(Model* model) {
    if (model != nullptr && model->materials != nullptr) model->materials[0].texture = CindrelLavaFrame;
}

// Reaches only the root node's model; children of the tree keep their textures.
void SetLavaTexture(ObjectNode* tree) {
    if (tree != nullptr) SetLavaTexture(static_cast<Model*>(tree->model));
}

void UseLavaTexlist() {
    if (CindrelLava.texlist != nullptr) SetTexlist(CindrelLava.texlist);
}

void InitLavaShapes(Task* task, const CollisionEntry* shapes, uint32_t count, float radius) {
    InitCollision(task, shapes, count, 4);
    if (task->work->collision != nullptr) SetCollisionRadius(task->work->collision, radius);
}

// ---- raft ----

// Builds the raft's node at its place and tilt.
void BuildRaftNode(Task* task) {
    // A missing model or a full node pool leaves the raft without a new ground node for this pass,
    // and LavaRaftMain tries again on the next. Each successful build sets the live flag, so a
    // caller that wants it off must clear it afterwards.
    TaskWork* tw = task->work;
    if (CindrelLava.raft == nullptr) return;
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr) return;
    node->flags = kNodeNoChildren;
    node->model = CindrelLava.raft;
    node->position = tw->position;
    node->rotation[0] = tw->rotation.x;
    node->rotation[1] = 0;
    node->rotation[2] = tw->rotation.z;
    node->scale = {1.0f, 1.0f, 1.0f};
    node->child = node->sibling = nullptr;
    tw->objectPtr = node;
    RegisterDynamicCollision(kRaftLandFlags, task, node);
    tw->flags |= kCollisionLive;
}

// The cast brings the angle back into -32768 to 32767, so a result of 65521 is kept as -15 and the
// tilt stays signed around level.
int32_t ApproachSigned(int32_t from, int32_t to) {
    return static_cast<int16_t>(AngleApproach(from, to, kRaftTiltStep));
}

} // namespace

// ---- texture animation ----

void CindrelLavaAnimationTask(Task* task) {
    TaskWork* tw = task->work;
    const int32_t stamp = CurrentLevel * 256 + CurrentAct;
    if (tw->mode == 0) {
        tw->workIntA = stamp;
        tw->mode = 1;
        return;
    }
    // The stamp packs level and act into one number, so a change of either one ends this task.
    if (tw->workIntA != stamp) {
        task->exec = DestroyTask;
        return;
    }
    // The counter is tested before it is raised and passes at 2, so the texture steps once every
    // three passes.
    if (tw->spareByteB++ > 1) {
        CindrelLavaFrame = static_cast<uint8_t>((CindrelLavaFrame + 1) % kLavaFrames);
        tw->spareByteB = 0;
    }
}

// ---- the lava sea ----

void LavaSeaMain(Task* task) {
    TaskWork* tw = task->work;
    CindrelLevelRecord* level = CindrelLevelWork;
    switch (tw->mode) {
    case 0: {
        InitLavaShapes(task, &kSeaShape, 1, kSeaRadius);
        task->display = DrawLavaSea;
        task->destructor = NullFunction;
        tw->position.x = kLavaSeaX;
        tw->position.z = kLavaSeaZ;
        const float h0 = GetCurrentCharacter() == Character::Q702 ? kLavaRestQ702 : kLavaRest;
        // scale.z holds the resting height the bob swings around, not a size. With target and
        // height equal and no rise speed, the first rising pass settles at once.
        tw->position.y = tw->scale.z = h0;
        if (level != nullptr) level->lavaHeight = level->lavaTarget = h0;
        tw->mode = kLavaSeaRising;
        break;
    }
    case kLavaSeaRising:
        tw->position.x = kLavaSeaX;
        tw->position.z = kLavaSeaZ;
        if (level != nullptr) {
            const float next = tw->position.y + level->lavaRiseSpeed;
            // Only a climb takes time: from 80 to a target of 100 at speed 0.5, the fortieth pass
            // reaches it. A target at or below the next height is taken in a single step. Clearing
            // the speed is what lets the resting mode last, since any non-zero speed there starts
            // a new rise.
            if (next >= level->lavaTarget) {
                tw->position.y = tw->scale.z = level->lavaTarget;
                level->lavaRiseSpeed = 0.0f;
                tw->mode = kLavaSeaResting;
                break;
            }
            tw->position.y = next;
            level->lavaHeight = next;
            level->lavaHeightChange = level->lavaRiseSpeed;
        }
        PlaySound3D(kLavaRiseSound, tw, 1, 0, 30);
        RegisterCollision(tw);
        break;
    case kLavaSeaResting: {
        // The bob repeats every 360 passes exactly; wrapping the phase
        // there keeps the angle's product in range however long it rests.
        if (++tw->workIntA >= 360) tw->workIntA = 0;
        const float old = tw->position.y;
        // Swings 0.7 either side of the resting height: phase 90 gives the angle 16384, a quarter
        // turn, and so the full +0.7. The height is computed from the base each time instead of
        // being added up, so the bob cannot drift, and the difference from the old height is what
        // the rafts follow.
        tw->position.y = tw->scale.z + 0.7f * kvSin(tw->workIntA * 65536 / 360);
        if (level != nullptr) {
            level->lavaHeightChange = tw->position.y - old;
            level->lavaHeight = tw->position.y;
            if (level->lavaRiseSpeed != 0.0f) tw->mode = kLavaSeaRising;
        }
        RegisterCollision(tw);
        break;
    }
    default: break;
    }
    SetLavaTexture(CindrelLava.sea);
    DrawLavaSea(task);
}

void DrawLavaSea(Task* task) {
    if (LogicPassesLeft != 0 || CindrelLava.sea == nullptr) return;
    const TaskWork* p = PlayerTaskWorks[0];
    // Hides only the picture for this character; the sea's collision is registered in LavaSeaMain
    // whether or not it is drawn.
    if (p != nullptr && GetCurrentCharacter() == Character::Zibex && p->position.y > kLavaHiddenAbove) return;
    const TaskWork* tw = task->work;
    UseLavaTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    DrawObjectCulled(CindrelLava.sea, 1.0f);
    kvPopMatrix1();
}

// ---- the trigger ----

void MagmaCntMain(Task* task) {
    // A one-shot trigger whose placed scale holds its settings: x sizes the box, y is the new lava
    // target and z the rise speed. A touch fires it once, and the next pass that is not stopped
    // removes it.
    if (KillIfOutOfRange(task)) return;
    if (GetGlobalStopFlags() != 0) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0: {
        // The box reaches 10 units further than placed on every side, so a scale.x of 40 gives
        // half sizes of 50.
        const float half = tw->scale.x + 10.0f;
        const CollisionEntry box = {0, kShapeBox, 0xF0, 0, 0, {0, 0, 0}, half, half, half, 0, {0, 0, 0}};
        InitCollision(task, &box, 1, 4);
        tw->mode = 1;
        break;
    }
    case 1: {
        const CollisionInfo* info = tw->collision;
        // The hit must belong to player 0's task; other objects that touch the box do not raise
        // the lava. It is read before this pass's registration, so it reports a contact from an
        // earlier one.
        const bool touched = info != nullptr && (info->flags & kCollisionHit) != 0 && info->lastOther != nullptr &&
                             PlayerTasks[0] != nullptr && info->lastOther->owner == PlayerTasks[0];
        if (touched) {
            if (CindrelLevelRecord* level = CindrelLevelWork) {
                level->lavaTarget = tw->scale.y;
                level->lavaRiseSpeed = tw->scale.z;
            }
            tw->mode = 2;
        }
        RegisterCollision(tw);
        break;
    }
    default: KillObjectAndForget(task); break;
    }
}

// ---- the robot's lava floor and the pools ----

namespace {

void DrawRobotFloor(Task* task) {
    if (LogicPassesLeft != 0 || CindrelLava.robotFloor == nullptr) return;
    const TaskWork* tw = task->work;
    UseLavaTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    DrawModelCulled(CindrelLava.robotFloor, 1.0f);
    kvPopMatrix1();
}

void DrawLavaPool(Task* task) {
    if (LogicPassesLeft != 0 || CindrelLava.pool == nullptr) return;
    const TaskWork* tw = task->work;
    const float sx = tw->scale.x + 1.0f, sz = tw->scale.z + 1.0f;
    UseLavaTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvScale(nullptr, sx, 1.0f, sz);
    // The larger of the stretches is used for culling, so a pool of 3 by 2 is tested at 3 and its
    // long side does not vanish early.
    DrawModelCulled(CindrelLava.pool, std::max({sx, 1.0f, sz}));
    kvPopMatrix1();
}

} // namespace

void Q702LavaMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kRobotFloorRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitLavaShapes(task, kRobotFloorShapes, 3, kRobotFloorRadius);
        task->display = DrawRobotFloor;
        task->destructor = NullFunction;
        tw->mode = 1;
        return;
    }
    // DrawRobotFloor applies no turn, so placed angles are cleared to keep the work's rotation in
    // line with the picture.
    tw->rotation.x = tw->rotation.y = tw->rotation.z = 0;
    SetLavaTexture(CindrelLava.robotFloor);
    DrawRobotFloor(task);
    RegisterCollision(tw);
    ClearObjectHitFlags(tw, task->motionWork);
}

void LavaPoolMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        CollisionEntry pool = WithPerFrameFlags({0, kShapeBox, kLavaAttributes, 0, kLavaFlags, {0, -5, 0}, kPoolHalf, 5, kPoolHalf, 0, {0, 0, 0}}, 0x22);
        // The placed scale is extra size on top of 1: zero keeps the half width of 150, and 1
        // doubles it to 300, matching the factor of scale + 1 that DrawLavaPool uses.
        if (tw->scale.x > 0.0f) pool.a = kPoolHalf * (tw->scale.x + 1.0f);
        if (tw->scale.z > 0.0f) pool.c = kPoolHalf * (tw->scale.z + 1.0f);
        InitLavaShapes(task, &pool, 1, kPoolRadius);
        task->display = DrawLavaPool;
        task->destructor = NullFunction;
        tw->mode = 1;
        return;
    }
    tw->rotation.x = tw->rotation.y = tw->rotation.z = 0;
    RegisterCollision(tw);
    SetLavaTexture(CindrelLava.pool);
    DrawLavaPool(task);
}

// ---- rafts ----

void LavaRaftMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const CindrelLevelRecord* level = CindrelLevelWork;
    if (tw->mode == 0) {
        task->destructor = ReleaseDynamicObjectNoCheck2;
        task->display = DrawLavaRaft;
        BuildRaftNode(task);
        if (level != nullptr) tw->position.y = level->lavaHeight;
        tw->mode = 1;
        return;
    }
    float carryY = 0.0f;
    if (level != nullptr && (level->lavaRiseSpeed != 0.0f || level->lavaHeightChange != 0.0f))
        carryY = level->lavaHeightChange;
    if (task->extWork != nullptr) {
        PlayerCarryRecord& carry = task->extWork->Carry(0);
        carry.rotationStep[0] = carry.rotationStep[1] = carry.rotationStep[2] = 0;
        // The player is given the same vertical step that the raft takes below, so both move
        // together. The record is rewritten every pass, since a step left over from an earlier one
        // would go on carrying the player.
        carry.displacement = {0.0f, carryY, 0.0f};
    }
    int32_t tx = 0, tz = 0;
    if (const TaskWork* p = PlayerTaskWorks[0]) {
        const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                    dz = p->position.z - tw->position.z;
        if (dx * dx + dz * dz < kRaftReachSq && std::fabs(dy) < kRaftStandHeight) {
            // The raft leans according to where player 0 is, and more the further out that is. At
            // dx 20 and dy 20 the angle is 45 degrees, about 8192; a twelfth is 682, so tz is -682
            // and the tilt aimed for below is -1364. At 15 units a pass that takes about 91
            // passes. With nobody in reach both targets stay 0 and the raft levels out again.
            tz = static_cast<int32_t>(-Sign(dx)) * (AngleOf(std::fabs(dx), dy) / 12);
            tx = static_cast<int32_t>(Sign(dz)) * (AngleOf(std::fabs(dz), dy) / 12);
        }
    }
    tw->rotation.x = ApproachSigned(tw->rotation.x, 2 * tx);
    tw->rotation.z = ApproachSigned(tw->rotation.z, 2 * tz);
    tw->position.y += carryY;
    // The ground node holds a copy of position and tilt, so it is replaced after both have
    // changed; releasing the old one first keeps the raft to a single node.
    ReleaseDynamicObjectNoCheck2(task);
    BuildRaftNode(task);
    // This has to follow BuildRaftNode, which sets the flag on each build; tested earlier, a raft
    // with no player near would be switched on again.
    if (FindPlayerInSphere(&tw->position, kRaftLiveRadius)) tw->flags |= kCollisionLive;
    else tw->flags &= static_cast<uint16_t>(~kCollisionLive);
    DrawLavaRaft(task);
}

void DrawLavaRaft(Task* task) {
    if (LogicPassesLeft != 0 || CindrelLava.raft == nullptr) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawModelCulledMesh(CindrelLava.raft, 1, 1.0f);
    kvPopMatrix1();
}
