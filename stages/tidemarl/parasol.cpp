/*
 * Runs a prop that takes one hit and breaks. ParasolMain picks the kind, sets up the collision and
 * hands over to ParasolExec, which on each run looks for damage, registers the collision again and
 * draws. A hit starts a separate task on ParasolBreakExec, passing on kind, position and yaw, and
 * the struck object removes itself on its next run. The break task creates one child per piece on
 * its first run, then keeps running them until its counter ends. The kind is kept in subMode
 * throughout and picks the row of ParasolData.
 */
#include "stages/tidemarl/parasol.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "enemies/base/enemy_base.h"
#include "fields/field_destructors.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_descriptors.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/tidemarl/pose.h"

ParasolModels ParasolData;

namespace {

constexpr uint8_t kParasolCollisionKind = 2;
constexpr uint32_t kShapeFlags = 0x00800400;
constexpr uint8_t kAttackable = 0xE0;
constexpr uint8_t kBreakCreateFlags = kTaskMotionWork | kTaskWork;
constexpr int8_t kBreakList = 3;
constexpr uint32_t kFadeAttr = 0x00100000; // alpha blending
constexpr float kFadeStep = 0.02f;
constexpr float kQ702SparkSize = 0.4f;

constexpr CollisionEntry Sphere(float height) {
    return {0, kShapeSphere, 0x77, kAttackable, kShapeFlags, {0, height, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};
}
constexpr CollisionEntry Pole(float a, float b, float height) {
    return {0, kShapeCapsule, 0x77, kAttackable, kShapeFlags, {0, height, 0}, a, b, 0, 0, {0, 0, 0}};
}
// Kinds 0 and 1 are tall parasols, 2 to 4 low props.
const CollisionEntry kTallShapes[2] = {Sphere(15.0f), Pole(2.0f, 10.0f, 10.0f)};
const CollisionEntry kLowShapes[2] = {Sphere(8.0f), Pole(6.0f, 4.0f, 4.0f)};

// These accessors give names to general-purpose fields of TaskWork. They return references, so
// writing through them changes the work itself, and the same fields can't serve another use in
// these tasks.
uint8_t& Kind(TaskWork* tw) { return tw->subMode; }
uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }
float& Fade(TaskWork* tw) { return tw->workFloatA; }
// Pieces keep their object in word B.
ObjectNode* PieceObject(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->workPtrB); }

// Laid over the piece's motion work, so a piece task must be created with kTaskMotionWork, as
// kBreakCreateFlags does.
struct PieceMotion {
    Vec3 velocity;
    int32_t spinX, spinY;
};
PieceMotion* MotionOf(Task* task) { return task->motionWork->As<PieceMotion>(); }

// Starts at 1 because entry 0 is the whole object, and stops at the first null, so a kind has at
// most 8 pieces. If a child can't be created, that piece is skipped and the rest still fly.
void CreatePieces(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* const* list = ParasolData.objects[Kind(tw) % kParasolKinds];
    for (int i = 1; i < kParasolObjects && list[i] != nullptr; ++i) {
        Task* c = CreateChildTask(kBreakCreateFlags, ParasolPieceExec, task);
        if (c == nullptr || c->work == nullptr || c->motionWork == nullptr) continue;
        c->work->workPtrB = list[i];
        c->work->position = {tw->position.x + list[i]->position.x, tw->position.y + list[i]->position.y,
                             tw->position.z + list[i]->position.z};
        c->work->rotation.y = tw->rotation.y;
    }
}

void DrawPiece(TaskWork* tw) {
    ObjectNode* object = PieceObject(tw);
    // Skips drawing while more logic passes are due; the caller has already moved the piece, so
    // motion doesn't depend on drawing.
    if (LogicPassesLeft != 0 || object == nullptr || object->model == nullptr) return;
    SetStageObjectTexlist();
    SaveDrawState();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    SetAttrMask(0, kFadeAttr);
    SetMaterial(Fade(tw), 0.0f, 0.0f, 0.0f);
    LateDrawModelCulledDefault(static_cast<Model*>(object->model), 1);
    kvPopMatrix1();
    RestoreDrawState();
}

} // namespace

int ParasolKind(float parameter) { return (static_cast<int32_t>(parameter) & 0xFF) % kParasolKinds; }

void ParasolMain(Task* task) {
    TaskWork* tw = task->work;
    // Without its EnemyWork the parasol is already being deleted.
    if (AllocEnemyWork(task, tw) == nullptr) return;
    Kind(tw) = static_cast<uint8_t>(ParasolKind(tw->scale.x));
    tw->mode = kParasolStanding;
    InitCollision(task, Kind(tw) < 2 ? kTallShapes : kLowShapes, 2, kParasolCollisionKind);
    task->exec = ParasolExec;
    task->display = DrawParasol;
    task->destructor = NullFunction;
}

void ParasolExec(Task* task) {
    if (KillIfOutOfRangeCapped(task)) return;
    TaskWork* tw = task->work;
    // Reached one run after the hit. During the hit's own run DrawParasol draws nothing, because
    // the mode is no longer standing.
    if (tw->mode == kParasolBroken) {
        KillObjectAndForget(task);
        return;
    }
    auto* ew = HungRecord<EnemyWork>(task->motionWork);
    if (ew != nullptr && EnemyCheckDamaged(tw, ew)) {
        const TaskWork* p = PlayerTaskWorks[0];
        if (p != nullptr && PlayerCharacterOf(p) == Character::Q702) {
            const Vec3 at{tw->position.x, tw->position.y + 10.0f, tw->position.z};
            SpawnSpriteFxStatic(&at, kQ702SparkSize);
        }
        tw->mode = kParasolBroken;
        // Made as a task of its own, not a child, because the parasol is deleted on its next run
        // while the pieces still have to fly.
        if (Task* t = CreateTask(kBreakCreateFlags, kBreakList, ParasolBreakExec); t != nullptr && t->work != nullptr) {
            Kind(t->work) = Kind(tw);
            t->work->rotation.y = tw->rotation.y;
            t->work->position = tw->position;
        }
    } else if (tw->collision != nullptr) {
        RegisterCollision(tw);
    }
    DrawParasol(task);
}

void DrawParasol(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* whole = ParasolData.objects[Kind(tw) % kParasolKinds][0];
    if (LogicPassesLeft != 0 || tw->mode != kParasolStanding || whole == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawObject(whole);
    kvPopMatrix1();
}

void ParasolBreakExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        CreatePieces(task);
        Counter(tw) = 0;
        task->destructor = DeleteTaskNow;
        tw->mode = 1;
    }
    // The counter goes up before the test, so the pieces run 300 times and the task is freed on
    // run 301.
    if (++Counter(tw) > kParasolBreakLife) {
        FreeTask(task);
        return;
    }
    RunChildTasks(task);
}

void ParasolPieceExec(Task* task) {
    TaskWork* tw = task->work;
    PieceMotion* m = MotionOf(task);
    if (tw->mode == 0) {
        Fade(tw) = 0.0f;
        Counter(tw) = 0;
        // With Random01 between 0 and 1, the sideways speed lies within 0.8 either way and the
        // upward speed between 2 and 3.5. Losing 0.1 per run, a piece that starts at 2 stops
        // rising after about 20 runs.
        m->velocity = {(Random01() - 0.5f) * 1.6f, Random01() * 1.5f + 2.0f, (Random01() - 0.5f) * 1.6f};
        m->spinY = static_cast<int32_t>((Random01() - 0.5f) * 2000.0f);
        m->spinX = static_cast<int32_t>((Random01() - 0.5f) * 3500.0f);
        tw->mode = 1;
    }
    tw->position.x += m->velocity.x;
    tw->position.y += m->velocity.y;
    tw->position.z += m->velocity.z;
    m->velocity.y -= 0.1f;
    tw->rotation.y += m->spinY;
    tw->rotation.x += m->spinX;
    // Fading starts on run 22 and takes 0.02 off per run, so the value goes from 0 to about -1 by
    // run 71, well before the break task ends.
    if (++Counter(tw) > kParasolPieceSolidFrames) Fade(tw) -= kFadeStep;
    DrawPiece(tw);
}
