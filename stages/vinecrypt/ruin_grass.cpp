/*
 * The main routines store a grass task's kind and let InitGrass pick the collision for it. From
 * then on GrassExec runs each pass: it reads the hits, moves the sway or throws a leaf, draws, and
 * registers the collision again. GrassPlayerSpeed is shared by these tasks, and each refreshes it
 * before use. Leaves are separate tasks with their own routine and do not depend on the
 * undergrowth that threw them. Cliff grass waits for the stage textures, then hands itself to the
 * common display routine.
 */
#include "stages/vinecrypt/ruin_grass.h"

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common_routines.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/vinecrypt/placed_pose.h"

static float GrassPlayerSpeed = 0.0f;
RuinGrassModels RuinGrass{};

namespace {

constexpr CollisionEntry Tuft(float radius, float y) {
    return {0, kShapeUprightCylinder, 0xB0, 0xE0, 0, {0, y, 0}, radius, 0.5f, 0, 0, {0, 0, 0}};
}
constexpr CollisionEntry kTuftA = Tuft(10.0f, 0.5f), kTuftB = Tuft(12.0f, 0.5f), kTuftC = Tuft(7.0f, 0.5f);
constexpr CollisionEntry kUnder[2] = {Tuft(12.0f, 0.0f), Tuft(8.0f, 0.5f)};
constexpr int32_t kLeafSpinBase = 16;

float& Phase(TaskWork* tw) { return tw->objectFloat; }
float& SwaySpeed(TaskWork* tw) { return tw->workFloatB; }
int32_t Kind(const TaskWork* tw) { return tw->workIntA; }

// The kind has to be stored first, because InitGrass chooses the collision shape by it.
void StartGrass(Task* task, RuinGrassKind kind) {
    task->work->workIntA = kind;
    InitGrass(task);
}

bool Touched(const TaskWork* tw) { return tw->collision != nullptr && (tw->collision->flags & kCollisionHit); }

// Without a player 0 or a free task there is simply no leaf. It starts within 4 of the player in x
// and z but at the undergrowth's height, which is also kept as the floor that ends its fall.
void ThrowLeaf(const TaskWork* tw) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    Task* leaf = CreateTask(kTaskWork, 3, GrassLeafExec);
    if (leaf == nullptr) return;
    leaf->display = DrawGrassLeaf;
    leaf->destructor = NullFunction;
    TaskWork* lw = leaf->work;
    lw->position = {p->position.x - 4.0f + Random01() * 8.0f, tw->position.y, p->position.z - 4.0f + Random01() * 8.0f};
    lw->objectFloat = tw->position.y;
    // Angles count 65536 to a turn, so 20 degrees is about 3640 and the spin lies between 16 and
    // roughly 3656, never 0.
    lw->workIntB = kLeafSpinBase + static_cast<int32_t>(Random01() * 20.0f * 65536.0f / 360.0f);
    lw->workFloatA = GrassPlayerSpeed + kLeafThrow;
}

} // namespace

using vinecrypt::DrawGrass;
using vinecrypt::GrassExec;

void GrassAMain(Task* task) { StartGrass(task, kGrassKusaA); }
void GrassBMain(Task* task) { StartGrass(task, kGrassKusaB); }
void GrassCMain(Task* task) { StartGrass(task, kGrassKusaC); }
void UnderGrassMain(Task* task) { StartGrass(task, kGrassShitakusa); }

void InitGrass(Task* task) {
    TaskWork* tw = task->work;
    switch (Kind(tw)) {
    case kGrassKusaA: InitCollision(task, &kTuftA, 1, 4); break;
    case kGrassKusaB: InitCollision(task, &kTuftB, 1, 4); break;
    case kGrassKusaC: InitCollision(task, &kTuftC, 1, 4); break;
    default: InitCollision(task, kUnder, 2, 4); break;
    }
    // The undergrowth does not sway, so its objectFloat is left untouched.
    if (Kind(tw) != kGrassShitakusa) Phase(tw) = 0.0f;
    SwaySpeed(tw) = 0.0f;
    task->exec = GrassExec;
    task->display = DrawGrass;
    task->destructor = NullFunction;
}

void vinecrypt::GrassExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // Keeps its last value when the player gives none.
    GetPlayerForwardSpeed(0, &GrassPlayerSpeed);
    const int32_t kind = Kind(tw);
    if (kind >= kGrassKusaA && kind <= kGrassKusaC) {
        // A hit sets the speed afresh instead of adding to it, so running on through a tuft holds
        // it at full sway; a player standing still in it starts nothing.
        if (Touched(tw) && GrassPlayerSpeed != 0.0f) SwaySpeed(tw) = kGrassSwaySpeeds[kind];
        Phase(tw) += SwaySpeed(tw);
        // Wrapping at 7 by a whole cycle of 8 keeps the frame from -1 up to 7: 7.2 becomes -0.8.
        if (Phase(tw) >= kGrassWrapAt) Phase(tw) -= kGrassFrames;
        // A KusaA tuft hit once at 0.5 loses 0.02 a pass, so it moves for about 25 passes and 6.5
        // frames, then rests at whatever frame it reached.
        SwaySpeed(tw) -= kGrassSwaySlow;
        if (SwaySpeed(tw) < 0.0f) SwaySpeed(tw) = 0.0f;
    } else if (Touched(tw) && GrassPlayerSpeed >= kLeafMinSpeed) {
        ThrowLeaf(tw);
    }
    DrawGrass(task);
    RegisterCollision(tw);
    // Must follow the Touched tests above, which need the flags still set.
    ClearObjectHitFlags(tw, nullptr);
}

void vinecrypt::DrawGrass(Task* task) {
    if (LogicPassesLeft > 0) return;
    TaskWork* tw = task->work;
    const int32_t kind = Kind(tw);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    TranslateTurned(tw);
    if (kind >= kGrassKusaA && kind <= kGrassKusaC) {
        if (RuinGrass.tufts[kind] != nullptr) DrawAction(RuinGrass.tufts[kind], Phase(tw));
    } else if (RuinGrass.under != nullptr) {
        DrawObjectCulled(RuinGrass.under, 1.0f);
    }
    kvPopMatrix1();
}

// The leaf shoots up, halving its speed each pass until it is 0.25 or less, then sinks at a steady
// 0.25 and turns. Thrown at 4 it rises by 4, 2, 1, 0.5 and 0.25, 7.75 in all, and is freed on the
// pass that takes it below its floor.
void GrassLeafExec(Task* task) {
    TaskWork* tw = task->work;
    float& up = tw->workFloatA;
    tw->position.y += up;
    if (tw->position.y < tw->objectFloat) {
        FreeTask(task);
        return;
    }
    // The exact comparison works because the falling speed is assigned from this same constant.
    if (up != kLeafFlutter) {
        up = up > -kLeafFlutter ? up / 2.0f : kLeafFlutter;
    } else {
        const int32_t spin = tw->workIntB;
        tw->rotation.x += spin / 3;
        tw->rotation.y += spin / 2;
        tw->rotation.z += spin;
    }
    DrawGrassLeaf(task);
}

void DrawGrassLeaf(Task* task) {
    if (LogicPassesLeft > 0 || RuinGrass.leaf == nullptr) return;
    const TaskWork* tw = task->work;
    kvPushMatrix(nullptr);
    TranslateTurned(tw);
    DrawModelCulled(RuinGrass.leaf, 1.0f);
    kvPopMatrix1();
}

// Runs each pass until the stage's object textures are loaded, asking for the task's own list, if
// it has one, in the meantime. After that the pointer is dropped and exec goes to
// DisplayCommonObject, so the range check here no longer runs.
void CliffGrassMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    tw->objectPtr = RuinGrass.cliff;
    const bool loaded = IsStageObjectTexlistLoaded();
    if (!loaded) {
        if (tw->workPtrB != nullptr) LoadTexlist(static_cast<TexList*>(tw->workPtrB));
    } else {
        tw->workPtrB = nullptr;
        task->exec = DisplayCommonObject;
        task->display = DisplayCommonObject;
        task->destructor = ReleaseObjectTexlist;
    }
    DisplayCommonObject(task);
}
