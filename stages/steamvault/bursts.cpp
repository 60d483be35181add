/*
 * Stands a glass pane and a wall until their switch flags come on, then breaks them into flying
 * debris and releases a robot. Stand keeps the land node in place and moves the mode on when the
 * flag is set; the burst follows on the next pass. A burst throws large pieces, scraps and a ring
 * of shards, all aimed in the object's own frame and turned by its yaw. The pieces are child
 * tasks, so the object goes on running them after it has broken. The glass leaves no land behind,
 * while the wall gets a broken shape in its place.
 */
#include "stages/steamvault/bursts.h"

#include <cmath>
#include <string>

#include "bosses/robots/companion/companion.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/common/switches.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/debris.h"
#include "stages/common/dynamic_objects.h"
#include "stages/steamvault/steamvault.h"

SteamvaultBurstModels SteamvaultBursts{};
// The two records are shared by all shards of their kind: position, velocity and size are
// rewritten before each spawn, and the code here leaves the other fields alone.
ShardSpriteRecord GlassShardRecord = kShardSpriteDefaults;
ShardSpriteRecord WallShardRecord = kShardSpriteDefaults;

namespace {

void Trace(const std::string& what) { host::trace::event("stage", "steamvault " + what); }

constexpr uint8_t kPieceWork = kTaskWork | kTaskMotionWork;
constexpr float kLargeFloorLift = 3.0f, kScrapFloorLift = 5.0f, kScrapSpread = 5.0f;

// Turns about the vertical axis only, so y passes through unchanged.
Vec3 Turned(int32_t yaw, Vec3 local) {
    const ObjectYaw turn(yaw);
    const Vec3 ax = turn.XDirection(), az = turn.ZDirection();
    return {ax.x * local.x + az.x * local.z, local.y, ax.z * local.x + az.z * local.z};
}

Vec3 Unit(Vec3 v) {
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A piece centred on the object's origin has no direction of its own; the zero result avoids a
    // division by zero and leaves it just the burst's push.
    return n > 0.0f ? Vec3{v.x / n, v.y / n, v.z / n} : Vec3{0.0f, 0.0f, 0.0f};
}

Angle RandomAngle() { return static_cast<Angle>(Random01() * 65536.0f); }

// Leaves a matrix on the stack, which the caller must pop after drawing.
void PushPiece(const TaskWork* tw) {
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvRotateX(nullptr, tw->rotation.x);
    kvRotateZ(nullptr, tw->rotation.z);
}

void DrawLargePiece(Task* task) {
    TaskWork* tw = task->work;
    Model* model = DebrisCutModelOf(tw);
    // The test comes before the push, so an early return leaves the matrix stack balanced.
    if (LogicPassesLeft != 0 || model == nullptr) return;
    PushPiece(tw);
    // Set at launch from the burst's late flag, so pieces of glass take the late drawing path as
    // the whole pane does.
    if (tw->spareBytes[0] != 0)
        LateDrawModel(model, 0);
    else
        DrawModelCulled(model, 1.0f);
    kvPopMatrix1();
}

void DrawScrap(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    PushPiece(tw);
    // One random factor, from 0.5 to 1.5, is used on all three axes, so a scrap keeps its
    // proportions.
    kvScale(nullptr, tw->scale.x, tw->scale.x, tw->scale.x);
    DrawDebrisPiece(tw);
    kvPopMatrix1();
}

ShardSpriteRecord* ShardsOf(TaskWork* tw) { return static_cast<ShardSpriteRecord*>(tw->workPtrA); }

// A large piece spins about z only; where it first lands a shard rises.
void LargePieceMain(Task* task) {
    const bool landed = RunDebrisPiece(task, DebrisSpin::ZOnly, DrawLargePiece);
    TaskWork* tw = task->work;
    ShardSpriteRecord* shards = ShardsOf(tw);
    // Only the first landing passes, so later bounces raise nothing, and neither does a burst
    // without a shard record.
    if (!landed || DebrisLandingsOf(tw) != 1 || shards == nullptr) return;
    shards->position = tw->position;
    shards->velocity = {Random01() - 0.5f, 0.2f, Random01() - 0.5f};
    shards->size = 3.0f;
    SpawnShardSprite(shards);
}

void ScrapMain(Task* task) { RunDebrisPiece(task, DebrisSpin::ZOnly, DrawScrap); }

// The node's position serves twice: as the starting place and, made a unit vector, as the
// direction away from the object's origin. A piece whose task or motion work is missing is
// skipped.
void LaunchLarge(Task* object, const ObjectNode* node, const BurstPieces& burst, int index) {
    Task* t = CreateChildTask(kPieceWork, LargePieceMain, object);
    if (t == nullptr || t->motionWork == nullptr) return;
    const TaskWork* ow = object->work;
    TaskWork* tw = t->work;
    tw->position = BurstPoint(ow, node->position);
    tw->rotation.y = ow->rotation.y;
    tw->subMode = static_cast<uint8_t>(index & 1);
    tw->spareBytes[0] = burst.late ? 1 : 0;
    tw->workPtrA = burst.shards;
    const Vec3 u = Unit(node->position);
    const float push = 1.0f + 2.5f * Random01();
    DebrisPiece* piece = DebrisPieceOf(t);
    // The push grows only along x and z; the burst's y is not used. With out (0, 0, 1), a node at
    // (30, 0, 0) and a random value of 0.5, the push is 2.25 and the velocity before turning is
    // (1, 0, 2.25).
    piece->velocity = Turned(ow->rotation.y, {u.x + burst.out.x * push, u.y, u.z + burst.out.z * push});
    piece->spinZ = 1024 + static_cast<int32_t>(Random01() * 1024.0f);
    piece->floorHeight = ow->position.y + kLargeFloorLift;
    piece->factor = 1.0f;
    SetDebrisCutModel(tw, static_cast<Model*>(node->model));
}

void LaunchScrap(Task* object, const ObjectNode* node, const BurstPieces& burst) {
    Task* t = CreateChildTask(kPieceWork, ScrapMain, object);
    if (t == nullptr || t->motionWork == nullptr) return;
    const TaskWork* ow = object->work;
    TaskWork* tw = t->work;
    // Scraps of one node share its position, so each is shifted by up to 5 on every axis; the
    // shifted point also gives its direction, which spreads their paths.
    const Vec3 local{node->position.x + (Random01() * 2.0f - 1.0f) * kScrapSpread,
                     node->position.y + (Random01() * 2.0f - 1.0f) * kScrapSpread,
                     node->position.z + (Random01() * 2.0f - 1.0f) * kScrapSpread};
    tw->position = BurstPoint(ow, local);
    PickDebrisModel(tw, static_cast<const Model*>(node->model));
    tw->rotation = {RandomAngle(), ow->rotation.y, RandomAngle()};
    tw->scale.x = 0.5f + Random01();
    const Vec3 u = Unit(local);
    // From 2 to 4, against 1 to 3.5 for a large piece, so scraps are on average thrown harder.
    const float push = 2.0f * (1.0f + Random01());
    DebrisPiece* piece = DebrisPieceOf(t);
    piece->velocity = Turned(ow->rotation.y, {u.x + burst.out.x * push, u.y, u.z + burst.out.z * push});
    // The range runs from -2048 to 2048, so scraps spin either way, while large pieces spin one
    // way at 1024 to 2048.
    piece->spinZ = -2048 + static_cast<int32_t>(Random01() * 4096.0f);
    piece->floorHeight = ow->position.y + kScrapFloorLift;
    piece->factor = 1.0f;
}

// Sixteen shards in a ring across the object's x axis, thrown along it.
void SpawnShardRing(const TaskWork* tw, ShardSpriteRecord* shards) {
    for (int i = 0; i < kBurstRingShards; ++i) {
        // Steps of 4096 divide the 65536 units of a turn into sixteen. Shard 4 has the angle
        // 16384, a quarter turn, so it starts straight above the centre and flies upward: place
        // and velocity share the angle, which makes the ring widen.
        const Angle a = static_cast<Angle>(i * 4096);
        const float s = 0.5f + Random01() * 0.8f;
        shards->velocity = Turned(tw->rotation.y, {0.8f + Random01() * 4.0f, s * kvSin(a), s * kvCos(a)});
        const float d = 10.0f + Random01() * 20.0f;
        shards->position = BurstPoint(tw, {0.0f, d * kvSin(a), d * kvCos(a)});
        shards->size = 6.0f + Random01() * 3.0f;
        SpawnShardSprite(shards);
    }
}

// ---- the two objects ----

void DrawGlass(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || SteamvaultBursts.glass == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    LateDrawObjectCulled(SteamvaultBursts.glass, 0, 1.0f);
    kvPopMatrix1();
}

void DrawWall(Task* task) {
    TaskWork* tw = task->work;
    // Stand draws before it changes the mode, so the whole wall is still shown on the pass the
    // switch comes on and the broken one from the next.
    ObjectNode* wall = tw->mode >= kBurstBursting ? SteamvaultBursts.brokenWall : SteamvaultBursts.wall;
    if (LogicPassesLeft != 0 || wall == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(wall, 1.0f);
    kvPopMatrix1();
}

// Standing: drawn, its land following it, live only with a player near;
// true on the pass its switch comes on.
bool Stand(Task* task, const ObjectNode* shape, int32_t flag, int32_t sound) {
    TaskWork* tw = task->work;
    if (task->display != nullptr) task->display(task);
    // Done on each standing pass, so the land keeps up if the object is moved or turned.
    PlaceBurstNode(tw, shape);
    if (FindPlayerInSphere(&tw->position, kBurstPlayerReach) != 0)
        tw->flags |= kBurstPlayerNear;
    else
        tw->flags &= static_cast<uint16_t>(~kBurstPlayerNear);
    if (GetSwitchFlag(flag) == 0) return false;
    // The caller has already chosen its branch for this pass, so the burst itself waits for the
    // next one, even if the flag was on from the start.
    tw->mode = kBurstBursting;
    PlaySound3D(sound, task, 1, 0, 2);
    return true;
}

// Both points are given in the object's frame and turned with it, so the robot's path follows the
// way the object faces.
void ReleaseRobot(const TaskWork* tw, Vec3 from, Vec3 toward) {
    const GraxrobSpawnRecord robot{0, BurstPoint(tw, from), BurstPoint(tw, toward)};
    SpawnGraxrob(&robot);
}

// The glass goes with its land: nothing stands where it stood.
void BurstGlass(Task* task) {
    TaskWork* tw = task->work;
    DrawGlass(task);
    // The pane is drawn a last time above, on the pass its pieces are launched, and from here on
    // nothing draws it.
    task->display = nullptr;
    ReleaseRobot(tw, {0.0f, 0.0f, -10.0f}, {0.0f, 1.0f, 40.0f});
    LaunchBurstPieces(task, {SteamvaultBursts.glassPieces, {0.0f, 0.0f, 1.0f}, &GlassShardRecord, true});
    SpawnShardRing(tw, &GlassShardRecord);
    tw->flags &= static_cast<uint16_t>(~kBurstPlayerNear);
    ReleaseDynamicObject10(task);
    tw->mode = kBurstDone;
    Trace("glass burst");
}

void BurstWall(Task* task) {
    TaskWork* tw = task->work;
    task->display = DrawWall;
    DrawWall(task);
    LaunchBurstPieces(task, {SteamvaultBursts.wallPieces, {0.0f, 0.0f, 1.0f}, &WallShardRecord, false});
    SpawnShardRing(tw, &WallShardRecord);
    // The whole wall's land must go before the new node is made: NewBurstNode overwrites the
    // pointer to it, and the old node could then no longer be released through the work.
    ReleaseDynamicObject10(task);
    NewBurstNode(task, SteamvaultBursts.brokenWallShape, kBurstLandFlags);
    tw->flags |= kTaskDynamicCollision;
    ReleaseRobot(tw, {0.0f, 10.0f, 0.0f}, {0.0f, 10.0f, -20.0f});
    tw->mode = kBurstDone;
    Trace("wall burst");
}

void GlassExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kBurstRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == kBurstStanding) Stand(task, SteamvaultBursts.glassShape, kGlassSwitch, kGlassBurstSound);
    else if (tw->mode == kBurstBursting) BurstGlass(task);
    // Also runs once the glass has burst, because the pieces move and draw only as its children.
    RunChildTasks(task);
}

void WallExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kBurstRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == kBurstStanding) {
        Stand(task, SteamvaultBursts.wallShape, kWallSwitch, kWallBurstSound);
    } else if (tw->mode == kBurstBursting) {
        BurstWall(task);
    } else {
        // The broken wall stays as scenery: it is still drawn and its land still follows the
        // object.
        DrawWall(task);
        PlaceBurstNode(tw, SteamvaultBursts.brokenWallShape);
    }
    RunChildTasks(task);
}

// The object's place and yaw must be set before this, as the land node is put there at once.
void SetUp(Task* task, TaskFunc display, const ObjectNode* shape) {
    TaskWork* tw = task->work;
    task->display = display;
    task->destructor = ReleaseDynamicObject10;
    NewBurstNode(task, shape, kBurstLandFlags);
    tw->objectBytes[0] = tw->objectBytes[1] = 0;
    tw->mode = kBurstStanding;
}

} // namespace

Vec3 BurstPoint(const TaskWork* tw, Vec3 local) {
    // Only the yaw counts; an object's pitch or roll does not move the point.
    const Vec3 v = Turned(tw->rotation.y, local);
    return {tw->position.x + v.x, tw->position.y + v.y, tw->position.z + v.z};
}

// The land node follows its object's place and turn (yaw, and roll for
// the monitor wall).
void PlaceBurstNode(TaskWork* tw, const ObjectNode* shape) {
    auto* node = static_cast<ObjectNode*>(tw->workPtrB);
    // Lets an object without a shape or a node run on without land.
    if (node == nullptr || shape == nullptr) return;
    node->position = BurstPoint(tw, shape->position);
    // The angles replace the node's own and are not added to them; only the shape's position is
    // kept as an offset.
    node->rotation[1] = tw->rotation.y;
    node->rotation[2] = tw->rotation.z;
}

void NewBurstNode(Task* task, const ObjectNode* shape, uint32_t flags) {
    TaskWork* tw = task->work;
    if (shape == nullptr) return;
    if (ObjectNode* node = NewDynamicNodeFrom(shape, tw, {~0u, true, false})) {
        // The pointer is stored first because PlaceBurstNode reads it, and the node is placed
        // before it is registered. If no node can be made, the pointer stays as it was.
        tw->workPtrB = node;
        PlaceBurstNode(tw, shape);
        RegisterDynamicCollision(flags, task, node);
    }
}

// Walks the siblings from the first node and not their children; an empty tree throws nothing. The
// large pieces are all launched before any scrap, so they are the first to get tasks.
void LaunchBurstPieces(Task* object, const BurstPieces& burst) {
    int index = 0;
    for (const ObjectNode* n = burst.tree; n != nullptr; n = n->sibling)
        LaunchLarge(object, n, burst, index++);
    for (const ObjectNode* n = burst.tree; n != nullptr; n = n->sibling)
        for (int i = 0; i < kBurstScrapsPerPiece; ++i)
            LaunchScrap(object, n, burst);
}

void BreakGlassMain(Task* task) {
    SetUp(task, DrawGlass, SteamvaultBursts.glassShape);
    // Replacing the exec makes the set-up happen once; the direct call below then gives the object
    // its first standing pass without a delay.
    task->exec = GlassExec;
    GlassExec(task);
}

// Same start as the glass, but its exec goes on drawing and placing the broken wall after the
// burst.
void BreakWallMain(Task* task) {
    SetUp(task, DrawWall, SteamvaultBursts.wallShape);
    task->exec = WallExec;
    WallExec(task);
}
