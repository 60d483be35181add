/*
 * Runs three kinds of stage object as tasks: a pile that breaks when damaged, a pile that bursts
 * when touched, and a cube that turns in quarter turns. Each Main routine sets up the collision
 * and installs the exec and display routines, and the exec then tests, moves and draws the object
 * on each pass. Both piles draw from one shared table of part nodes. A broken pile starts a
 * separate debris task, whose children are the flying parts, so the parts outlive the pile itself.
 * The routines that draw return early while logic passes are left.
 */
#include "stages/vinecrypt/box_piles.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "enemies/base/enemy_base.h"
#include "fields/field_destructors.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/vinecrypt/placed_pose.h"
#include "stages/common/shared_destructors.h"

// Entries may be null; each draw here tests for that and leaves the part out.
ObjectNode* BoxPilePartTable[kBoxPileParts] = {};
// Offsets from the pile's origin, in the same order as the part table. They place the touch pile's
// parts and give the debris its starting points.
const Vec3 BoxPilePartPlaces[kBoxPileParts] = {{-5.7f, 7.5f, 3.8f}, {-3.8f, 7.5f, -3.9f}, {3.7f, 7.5f, -2.8f},
                                               {1.8f, 5.5f, 3.7f},  {4.0f, 7.3f, -6.5f},  {2.0f, 13.2f, 3.7f}};
// Horizontal directions in 16-bit angles (0x10000 is a full turn), in table order. Sine gives the
// x share and cosine the z share, so 0x1000, 22.5 degrees, points mostly along z.
const uint16_t TouchPileDirections[kBoxPileParts] = {0xE000, 0xA000, 0x5000, 0x1000, 0x6000, 0x3000};
ObjectNode* TurnCubeTree = nullptr;

namespace {

// This box takes the damage. It encloses the solid child's smaller box, which shares its centre 10
// above the origin.
constexpr CollisionEntry kPileBox = {0, kShapeBox, 0x77, 0, kEntryDamageable, {0, 10.0f, 0}, 7.0f, 7.0f, 7.0f, 0,
                                     {0, 0, 0}};
constexpr CollisionEntry kPileSolid = {0, kShapeBox, 0x77, 0, kEntryDamageable, {0, 10.0f, 0}, 5.0f, 4.4f, 5.0f, 0,
                                       {0, 0, 0}};
constexpr CollisionEntry kTouchPileEntry = {0, kShapeRolledBlock, 0x20, 0xE0, 0, {0, 8.0f, 0}, 8.0f, 8.0f, 8.0f, 0,
                                            {0, 0, 0}};
// The quarter-turn yaw lays the block's z axis along the cube's x axis, which is why TurnCubeExec
// writes the cube's x angle into the entry's z rotation.
constexpr CollisionEntry kTurnCubeEntry = {0, kShapeRolledBlock, 0x77, 0, 0, {0, 0, 0}, 25.0f, 25.0f, 25.0f, 0,
                                           {0, kTurnCubeYaw, 0}};
constexpr float kPileVisibleRadius = 10.0f;

// A thrown part's flight, in its motion work.
struct DebrisFlight {
    // Distance per pass; the spins below are 16-bit angle units per pass.
    Vec3 velocity;
    int32_t spinX, spinY;
};
// May be null, so both users test it before touching the flight.
DebrisFlight* Flight(Task* task) { return ViewOf<DebrisFlight>(task->motionWork); }

ObjectNode* PartNode(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->workPtrA); }
Model* NodeModel(const ObjectNode* node) { return node != nullptr ? static_cast<Model*>(node->model) : nullptr; }

// The touch pile has no use for a scale, so the field holds its burst state. A spread of exactly 0
// means the pile is still whole.
float& Spread(TaskWork* tw) { return tw->scale.x; }
float& UpSpeed(TaskWork* tw) { return tw->scale.y; }

uint16_t& StopTime(TaskWork* tw) { return tw->objectHalves[0]; }

} // namespace

// ---- the breakable pile ----

void BreakableBoxPileMain(Task* task) {
    TaskWork* tw = task->work;
    // Without enemy work there is nothing to take damage, so the set-up stops here, before any
    // collision, child or handler is in place.
    if (AllocEnemyWork(task, tw) == nullptr) return;
    tw->mode = 1;
    tw->spareWord = 0;
    tw->objectWord = 0;
    InitCollision(task, &kPileBox, 1, 2);
    // The child registers the solid box; it runs only when this task's exec calls RunChildTasks.
    CreateChildTask(kTaskWork, BoxPileSolidChild, task);
    task->exec = BreakableBoxPileExec;
    task->display = DrawBoxPile;
    task->destructor = DoNothingTaskExec;
}

// Handles one pass of the whole pile. On the pass that breaks it, the pile is drawn once more but
// neither registers its collision nor runs its solid child; the next pass sees mode 2 and removes
// it.
void BreakableBoxPileExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode != 1) {
        KillObjectAndForget(task);
        return;
    }
    if (EnemyCheckDamaged(tw, EnemyWorkOf(task))) {
        const Vec3 at{tw->position.x, tw->position.y + 10.0f, tw->position.z};
        const Vec3 up{0.0f, 1.0f, 0.0f};
        SpawnSpriteFxSpin(&at, &up, 3.4f);
        tw->mode = 2;
        // Made with CreateTask and not as a child, because the pile is killed on its next pass. If
        // no task can be had, the pile still breaks, just without flying parts.
        if (Task* debris = CreateTask(kTaskWork | kTaskMotionWork, 3, BoxPileDebrisTask)) {
            TaskWork* dw = debris->work;
            dw->spareByteB = kBoxPileParts;
            dw->subMode = 0;
            dw->mode = 1;
            dw->rotation.y = tw->rotation.y;
            dw->position = tw->position;
        }
        PlaySound(kBoxPileBreakSound, nullptr, 0, 0);
        DrawBoxPile(task);
        return;
    }
    RegisterCollision(tw);
    RunChildTasks(task);
    DrawBoxPile(task);
}

void DrawBoxPile(Task* task) {
    if (LogicPassesLeft > 0) return;
    const TaskWork* tw = task->work;
    if (!CheckObjectVisible(&tw->position, kPileVisibleRadius)) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    TranslateTurned(tw);
    for (ObjectNode* part : BoxPilePartTable) {
        if (part != nullptr) DrawObjectCulled(part, 1.0f);
    }
    kvPopMatrix1();
}

// The part of the pile that the player stands on and bumps into; it takes
// the pile's place.
void BoxPileSolidChild(Task* task) {
    // The pose is copied before the mode test, so the first run already has the pile's place when
    // it sets up the shape. Registration starts with the second run.
    TaskWork* tw = task->work;
    if (task->parent != nullptr) {
        const TaskWork* pw = task->parent->work;
        tw->position = pw->position;
        tw->rotation.x = pw->rotation.x;
        tw->rotation.y = pw->rotation.y;
        tw->rotation.z = pw->rotation.z;
    }
    if (tw->mode == 0) {
        tw->mode = 1;
        InitCollision(task, &kPileSolid, 1, 4);
        return;
    }
    RegisterCollision(tw);
}

// Spawns the flying parts on its first run, then only counts its age and runs them. Freeing this
// task ends the debris as a whole.
void BoxPileDebrisTask(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 1) {
        // Part 0 of the table vanishes with the pile; parts 1-5 fly.
        for (int i = 1; i < tw->spareByteB && tw->subMode + i < kBoxPileParts; ++i) {
            Task* part = CreateChildTask(kTaskWork | kTaskMotionWork, InitBoxPileDebris, task);
            // A part that can't be created is skipped; the others still fly.
            if (part == nullptr) continue;
            TaskWork* pw = part->work;
            const Vec3& place = BoxPilePartPlaces[tw->subMode + i];
            pw->workPtrA = BoxPilePartTable[tw->subMode + i];
            pw->rotation.y = tw->rotation.y;
            pw->position = {tw->position.x + place.x, tw->position.y + place.y, tw->position.z + place.z};
        }
        tw->spareWord = 0;
        task->destructor = DeleteTaskNow;
        tw->mode = 3;
        return;
    }
    // The count goes up before the test, so the children run on 300 passes and the 301st frees the
    // task.
    if (++tw->spareWord > kDebrisLife) {
        FreeTask(task);
        return;
    }
    RunChildTasks(task);
}

// Gives a part its random launch. With Random01 between 0 and 1, the sideways speeds lie within
// 0.8 either way, the upward speed between 2.0 and 3.5, and the spins within 1000 about y and 1750
// about x.
void InitBoxPileDebris(Task* task) {
    TaskWork* tw = task->work;
    tw->spareWord = 0;
    tw->workFloatB = 0.0f;
    if (DebrisFlight* f = Flight(task)) {
        f->velocity.x = (Random01() - 0.5f) * 1.6f;
        f->velocity.y = Random01() * 1.5f + 2.0f;
        f->velocity.z = (Random01() - 0.5f) * 1.6f;
        f->spinY = static_cast<int32_t>((Random01() - 0.5f) * 2000.0f);
        f->spinX = static_cast<int32_t>((Random01() - 0.5f) * 3500.0f);
    }
    task->exec = MoveBoxPileDebris;
    task->display = DrawBoxPileDebris;
    task->destructor = NullFunction;
}

void MoveBoxPileDebris(Task* task) {
    TaskWork* tw = task->work;
    if (DebrisFlight* f = Flight(task)) {
        // The position moves before gravity is taken off, so the first step uses the full launch
        // speed.
        tw->position = {tw->position.x + f->velocity.x, tw->position.y + f->velocity.y, tw->position.z + f->velocity.z};
        f->velocity.y -= kDebrisGravity;
        tw->rotation.y += f->spinY;
        tw->rotation.x += f->spinX;
    }
    // The alpha offset stays at 0 for 21 passes, then drops by 0.02 a pass. It reaches about -1
    // after 50 more, at pass 71, long before the debris task's 300 are over.
    if (tw->spareWord < kDebrisFadeAfter) ++tw->spareWord;
    else tw->workFloatB -= kDebrisFade;
    DrawBoxPileDebris(task);
}

void DrawBoxPileDebris(Task* task) {
    if (LogicPassesLeft > 0) return;
    const TaskWork* tw = task->work;
    Model* model = NodeModel(PartNode(tw));
    if (model == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // The attribute masks and the material are shared drawing state: both are put back after the
    // model, or later draws would inherit the fade.
    SaveAttrMasks();
    SetAttrMaskBits(0, 0x100000);
    SetMaterial(tw->workFloatB, 0.0f, 0.0f, 0.0f);
    DrawModelCulled(model, 1.0f);
    ResetMaterial();
    RestoreAttrMasks();
    kvPopMatrix1();
}

// ---- the touch pile ----

int32_t TouchPileAwayDirection(const Vec3& pile, int32_t yaw, const Vec3& player) {
    constexpr float kTwoPi = 6.2831853f;
    // The angle of the line from player to pile is negated and scaled to 16-bit units. With yaw 0
    // and the pile 10 further along x, a is 0 and the result 0x4000; with the pile 10 further
    // along z, a is -0x4000 and the result 0x8000. DrawTouchBoxPart adds the sine to x and
    // subtracts the cosine from z, so both cases push away from the player.
    const auto a = static_cast<int32_t>(-std::atan2(pile.z - player.z, pile.x - player.x) * 65536.0f / kTwoPi);
    return (yaw - a + 0x4000) & 0xFFFF;
}

void TouchBoxPileMain(Task* task) {
    TaskWork* tw = task->work;
    // The burst state goes into scale, so whatever value was there must be overwritten before the
    // first draw.
    Spread(tw) = 0.0f;
    UpSpeed(tw) = kTouchPileUp;
    tw->workIntA = 0;
    InitCollision(task, &kTouchPileEntry, 1, 4);
    task->destructor = NullFunction;
    task->exec = TouchBoxPileExec;
    task->display = TouchBoxPileExec;
}

void TouchBoxPileExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    DrawTouchBoxPile(task);
    const TaskWork* player = PlayerTaskWorks[0];
    // The hit flag comes from an earlier registration, so it is read before the collision is
    // registered again and the flags are cleared. On the touching pass the pile is still drawn
    // whole and registered; from the next pass the burst routine runs and registers nothing.
    if (tw->collision != nullptr && (tw->collision->flags & kCollisionHit) && player != nullptr) {
        tw->workIntA = TouchPileAwayDirection(tw->position, tw->rotation.y, player->position);
        task->exec = BurstTouchBoxPileExec;
        task->display = DrawTouchBoxPile;
    }
    RegisterCollision(tw);
    ClearObjectHitFlags(tw, nullptr);
}

void BurstTouchBoxPileExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // The speed starts at 0.5 and loses 0.2 a pass: 0.3, 0.1, -0.1 and so on. After 53 passes it
    // is -10.1, and the 54th removes the pile.
    if (UpSpeed(tw) < kTouchPileGone) {
        KillObjectAndForget(task);
        return;
    }
    Spread(tw) += 1.0f;
    UpSpeed(tw) -= kTouchPileFall;
    tw->position.y += UpSpeed(tw);
    DrawTouchBoxPile(task);
}

void DrawTouchBoxPile(Task* task) {
    if (LogicPassesLeft > 0) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    for (int i = 0; i < kBoxPileParts; ++i)
        DrawTouchBoxPart(task, BoxPilePartPlaces[i], NodeModel(BoxPilePartTable[i]), TouchPileDirections[i]);
    kvPopMatrix1();
}

void DrawTouchBoxPart(Task* task, const Vec3& place, Model* model, uint16_t direction) {
    if (model == nullptr) return;
    TaskWork* tw = task->work;
    const float s = Spread(tw);
    kvPushMatrix(nullptr);
    // The whole pile needs its own branch: the upward speed is already 0.5 before the burst, and
    // the other branch would lift the parts by that much.
    if (s == 0.0f) {
        kvTranslate(nullptr, place.x, place.y, place.z);
        DrawModelCulled(model, 1.0f);
    } else {
        const int32_t away = tw->workIntA;
        // Each part moves along its own direction plus a shared push 2.5 times as strong. With
        // away at 0x4000 and a spread of 2, the shared push is 5 along x.
        kvTranslate(nullptr, place.x + (kvSin(direction) + kTouchPileAway * kvSin(away)) * s, place.y + UpSpeed(tw),
                    place.z + (kvCos(direction) - kTouchPileAway * kvCos(away)) * s);
        // Parts shrink by a twentieth of their size per pass, so a spread of 5 gives 0.75. The
        // culled draw gets the same factor, to match the drawn size.
        const float k = 1.0f - 0.05f * s;
        kvScale(nullptr, k, k, k);
        DrawModelCulled(model, k);
    }
    kvPopMatrix1();
}

// ---- the turning cube ----

void TurnCubeMain(Task* task) {
    TaskWork* tw = task->work;
    task->destructor = NullFunction;
    task->exec = TurnCubeExec;
    task->display = DrawTurnCube;
    // The placement hands in the stop time as scale.x and the speed as rotation.x, so both are
    // read before the lines below clear those fields. Zero or negative means no stop, and the test
    // keeps a negative float out of the unsigned cast.
    StopTime(tw) = tw->scale.x > 0.0f ? static_cast<uint16_t>(tw->scale.x) : 0;
    tw->workIntB = tw->rotation.x;
    tw->rotation.z = 0;
    tw->rotation.x = 0;
    tw->scale = {0.0f, 0.0f, 0.0f};
    tw->mode = 0;
    InitCollision(task, &kTurnCubeEntry, 1, 4);
}

void TurnCubeExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        TurnCubeStep(task);
    } else if (--tw->spareWord == 0) {
        tw->mode = 0;
    }
    DrawTurnCube(task);
    // The collision block follows the angle just computed, so it must be updated before it is
    // registered.
    if (CollisionEntry* e = GetCollisionEntry(tw, 0)) e->rotation[2] = tw->rotation.x;
    RegisterCollision(tw);
}

void TurnCubeStep(Task* task) {
    TaskWork* tw = task->work;
    const int32_t old = tw->rotation.x;
    int32_t angle = old + tw->workIntB;
    // Passing a quarter turn snaps onto it, unless the turn began on one.
    if (((angle ^ old) & 0xC000) != 0 && (old & 0x3FFF) != 0) {
        // Rounds to the nearest quarter. At speed 0x300, 0x3E00 becomes 0x4100 and snaps to
        // 0x4000; 0xFE00 becomes 0x10100 and snaps to 0. The overshoot must stay under 0x2000, or
        // the rounding would pick the wrong quarter.
        angle = (angle + 0x2000) & 0xC000;
        if (StopTime(tw) != 0) {
            tw->mode = 1;
            tw->spareWord = StopTime(tw);
        }
    }
    tw->rotation.x = angle;
}

void DrawTurnCube(Task* task) {
    if (LogicPassesLeft > 0 || TurnCubeTree == nullptr) return;
    const TaskWork* tw = task->work;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    SetStageObjectTexlist();
    DrawObjectCulled(TurnCubeTree, 1.0f);
    kvPopMatrix1();
}
