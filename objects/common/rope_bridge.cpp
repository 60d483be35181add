/*
 * Makes a plank bridge sag and twist under player 0, bends its collision shape to match, and can
 * break it into falling pieces. BridgeSetup builds the plank records, a private model copy and a
 * registered collision node; if that fails, drawing and simulation are skipped and RunBridgePass
 * comes down to its range check. Otherwise a running pass draws, shares the player's weight
 * between two planks, steps the springs and writes the result into the copied points, which the
 * next drawing reads. Weight must be added before the spring step, because that step uses up the
 * forces and clears them. DropBridgePlanksWith starts separate tasks that wait and then fall on
 * their own, and BridgeDestructor gives back what the set-up took.
 */
#include "objects/common/rope_bridge.h"

#include <cmath>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/frame.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/land_math.h"
#include "player/player_slots.h"

// Entry 7, here 17.5, is the half width: a bridge with null params has its lower edges 17.5 to
// either side of its centre line.
static const BridgeParams DefaultBridgeParams = {{170.0f, 2.5f, -0.12f, 16.0f, 11.5f, 0.04f, 0.007f, 17.5f, -1.3f, 0.0f}};

namespace {

// Plank springs.
constexpr float kPlayerWeight = -20.4f;
// Torque for each unit of weight and of z. The whole weight on one plank at z = 5 gives 20.4 * 5 *
// 0.06 = 6.12, which turns that side down.
constexpr float kTwistPerSide = 0.06f;
// The links to the two fixed ends pull twice as hard as the inner ones, for the same height
// difference.
constexpr float kEndLinkStiffness = 32.0f;
constexpr float kLinkStiffness = 16.0f;
// Applied once per link to both of its planks, so an inner plank, having a link on each side, is
// pulled down by 0.6 a pass.
constexpr float kLinkGravity = 0.3f;
constexpr float kTwistStiffness = 11.5f;
constexpr float kHeightGain = 0.044444446f;
constexpr float kHeightDamping = 0.04f;
// Limits downward speed only; a plank on its way up has no such cap.
constexpr float kFastestDrop = -1.3f;
constexpr float kTwistGain = 0.04f;
constexpr float kTwistDamping = 0.0065f;
constexpr uint8_t kStandPassCycle = 11;

// Drawing and the collapse.
constexpr float kPlankDrop = 1.5f;
constexpr float kNearMarginA = 80.0f;
constexpr float kNearMarginBC = 800.0f;
constexpr int32_t kPieceFallPasses = 91;
constexpr int32_t kPieceTaskLevel = 5;
constexpr Vec3 kSparkleOffset = {-20.0f, 5.0f, 0.0f};
constexpr Vec3 kSparkleVelocity = {-2.0f, 0.0f, -0.5f};


// v turned about y by the angle, as kvRotateY turns the axes.
Vec3 TurnY(Vec3 v, Angle a) {
    // At a quarter turn {0, 0, 1} becomes {1, 0, 0}. Turning by the negative angle undoes it,
    // which is how the player is brought into the bridge's frame.
    const float c = kvCos(a), s = kvSin(a);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

uint16_t PlankCount(const TaskWork* tw) { return tw->spareWord; }
ObjectNode* BridgeNode(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }
const BridgeParams* Params(const BridgeData* d) { return d->params != nullptr ? d->params : &DefaultBridgeParams; }
// The node's model is the bridge's own copy, not BridgeData's model. Null here means the set-up
// failed or the destructor has run.
Model* ModelCopy(const TaskWork* tw) {
    const ObjectNode* node = BridgeNode(tw);
    return node != nullptr ? static_cast<Model*>(node->model) : nullptr;
}
// Planks are simulated only once the set-up has built everything.
bool BridgeBuilt(const TaskWork* tw) { return BridgePlanks(tw) != nullptr && ModelCopy(tw) != nullptr; }

// The end planks take their indices straight from the stage's tables, so all are checked once
// here; later code indexes the points without a test.
bool IndicesInside(const BridgePlank* planks, uint16_t count, uint32_t vertexCount) {
    for (uint16_t i = 0; i < count; ++i) {
        for (uint16_t v : planks[i].vertex) {
            if (v >= vertexCount) return false;
        }
    }
    return true;
}

// A private copy of the model whose points the bridge bends; the meshes stay shared.
Model* CopyBridgeModel(const Model* source) {
    auto* copy = static_cast<Model*>(AllocMemory(sizeof(Model)));
    auto* points = static_cast<Vec3*>(AllocMemory(source->vertexCount * sizeof(Vec3)));
    if (copy == nullptr || points == nullptr) {
        // Either allocation may be the one that failed, so both pointers are handed back before
        // giving up.
        FreeMemory(copy);
        FreeMemory(points);
        return nullptr;
    }
    *copy = *source;
    std::memcpy(points, source->points, source->vertexCount * sizeof(Vec3));
    // The struct copy still refers to the source's points. Without this line, bending one bridge
    // would bend the source model and whatever else uses it.
    copy->points = points;
    return copy;
}

// Frees only what CopyBridgeModel allocated. The other pointers in the struct belong to the source
// model and must be left alone.
void FreeBridgeModel(Model* copy) {
    if (copy == nullptr) return;
    FreeMemory(copy->points);
    FreeMemory(copy);
}

// Stands a post on each lower edge of the plank. The height scale is the plank's rope height, so
// posts are short in mid-bridge and tall at the ends.
void DrawPosts(const BridgeData* d, const BridgePlank& plank, const Vec3* points) {
    if (d->postModel == nullptr) return;
    for (int side = 1; side <= 2; ++side) {
        const Vec3& at = points[plank.vertex[side]];
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, at.x, at.y, at.z);
        kvScale(nullptr, 1.0f, plank.railHeight, -1.0f);
        DrawModelDirect(d->postModel);
        kvPopMatrix1();
    }
}

// The ropes from plank i to plank i + 1, one on each side, along the rope tops.
void DrawBridgeRopes(const BridgeData* d, const BridgePlank* planks, int32_t i, const Vec3* points) {
    if (d->ropeModel == nullptr) return;
    for (int top : {0, 3}) {
        const Vec3& a = points[planks[i].vertex[top]];
        const Vec3& b = points[planks[i + 1].vertex[top]];
        const Vec3 span = land::Sub(b, a);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, a.x, a.y, a.z);
        // The rope model is turned to the slope and stretched along x: a span of 3 along and 4 up
        // gives about 53 degrees and a length of 5.
        const Angle slope = land::RadiansToAngle(std::atan2(span.y, span.x));
        if (slope != 0) kvRotateZ(nullptr, slope);
        kvScale(nullptr, land::Length(span), 1.0f, 1.0f);
        DrawModelDirect(d->ropeModel);
        kvPopMatrix1();
    }
}

void DrawBridge(TaskWork* tw, bool planksAsModels) {
    // Nothing is drawn while LogicPassesLeft is not zero, so passes run in a row do not each draw
    // the bridge.
    if (LogicPassesLeft != 0 || !BridgeBuilt(tw)) return;
    const BridgeData* d = BridgeDataOf(tw);
    const BridgePlank* planks = BridgePlanks(tw);
    const Vec3* points = ModelCopy(tw)->points;
    const int32_t count = PlankCount(tw);
    SetTexlist(d->texlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    // The two anchored end planks get no plank model and no posts; they serve as fixed ends for
    // the ropes and springs.
    for (int32_t i = 1; i <= count - 2; ++i) {
        const BridgePlank& plank = planks[i];
        if (planksAsModels && d->plankModel != nullptr) {
            kvPushMatrix(nullptr);
            // x comes from the model's points because the simulation never moves a plank along the
            // bridge; height and twist come from the plank record.
            kvTranslate(nullptr, points[plank.vertex[0]].x, plank.height - kPlankDrop, 0.0f);
            const Angle twist = DegreesToAngle(plank.twist);
            if (twist != 0) kvRotateX(nullptr, twist);
            kvScale(nullptr, d->plankScale, d->plankScale, d->plankScale);
            DrawModelDirect(d->plankModel);
            kvPopMatrix1();
        }
        DrawPosts(d, plank, points);
    }
    // Link i joins planks i and i + 1, so the last one starts at count - 2. Unlike the planks, the
    // ropes do reach both ends.
    for (int32_t i = 0; i <= count - 2; ++i) DrawBridgeRopes(d, planks, i, points);
    kvPopMatrix1();
}

// Player near: collision of the bent model is live only then.
void UpdatePlayerNear(Task* task, float margin, float radiusFactor) {
    TaskWork* tw = task->work;
    const Model* model = BridgeDataOf(tw) != nullptr ? BridgeDataOf(tw)->model : nullptr;
    // With a model radius of 100, margin 80 and factor 2 give 280, while margin 800 and factor 1
    // give 900. Without a model the margin alone counts.
    const float radius = model != nullptr ? model->radius * radiusFactor + margin : margin;
    if (FindPlayerInSphere(&tw->position, radius) != 0) tw->flags |= kBridgePlayerNear;
    else tw->flags &= static_cast<uint16_t>(~kBridgePlayerNear);
}

// The order matters: weight feeds the springs, the springs set heights and twists, and the points
// are then written from those.
void RunBridgePass(Task* task, float margin, float radiusFactor) {
    TaskWork* tw = task->work;
    if (BridgeBuilt(tw)) {
        BridgeWeightStep(tw);
        SimulateBridgePlanks(tw);
        UpdateBridgeVertices(tw);
        UpdatePlayerNear(task, margin, radiusFactor);
    }
    // Outside the test, so that a bridge whose set-up failed can still leave. It comes last
    // because the task may be gone afterwards. The limit is a squared distance, 2000 * 2000.
    KillIfOutOfRangeSq(task, kBridgeRangeOutSq);
}

// Piece work: the model, texture list and motion live in the MotionWork.
struct PieceMotion {
    Model* model;
    TexList* texlist;
    Vec3 velocity;
    Angle spinX, spinY;
};
PieceMotion* Piece(Task* task) { return ViewOf<PieceMotion>(task->motionWork); }

void SpawnFallingPlank(const TaskWork* bridge, const BridgeData* d, const BridgePlank& plank, float x, int32_t i,
                       const PlankDropRule& rule) {
    // The same place DrawBridge gives the plank model, so the piece takes over where the plank was
    // last seen.
    const Vec3 local = {x, plank.height - kPlankDrop, 0.0f};
    const Vec3 offset = TurnY(local, bridge->rotation.y);
    const Vec3 at = land::Add(bridge->position, offset);
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, kPieceTaskLevel, SpinningPieceExec);
    if (t != nullptr && t->motionWork != nullptr) {
        t->display = SpinningPieceDisplay;
        TaskWork* pw = t->work;
        pw->position = at;
        pw->rotation.x = DegreesToAngle(plank.twist);
        pw->rotation.y = bridge->rotation.y;
        // Only x is set: SpinningPieceDisplay uses it as the scale for all three axes.
        pw->scale.x = d->plankScale;
        // The middle plank (40) falls first, the fall spreading to both ends.
        const float delay = 2.0f + std::trunc(static_cast<float>((i - 40) * (i - 40)) * 0.025f);
        // The delay in passes: plank 40 waits 2, plank 60 waits 2 + 400 * 0.025 = 12, plank 1
        // waits 2 + 38 = 40. It is capped at 255 because the counter is one byte.
        pw->spareByteB = static_cast<uint8_t>(delay < 255.0f ? delay : 255.0f);
        PieceMotion* m = Piece(t);
        m->model = d->plankModel;
        m->texlist = d->texlist;
        const float r1 = Random01(), r2 = Random01(), r3 = Random01(), r4 = Random01(), r5 = Random01();
        const Vec3 drift{rule.drift.x + rule.spread.x * r1, rule.drift.y + rule.spread.y * r2,
                         rule.drift.z + rule.spread.z * r3};
        m->velocity = rule.turnedByYaw ? TurnY(drift, bridge->rotation.y) : drift;
        // Each piece gets its own steady turn per pass, between -7.5 and 7.5 degrees about x and
        // between -2.5 and 2.5 about y.
        m->spinX = DegreesToAngle(r4 * 15.0f - 7.5f);
        m->spinY = DegreesToAngle(r5 * 5.0f - 2.5f);
    }
    // The puff does not depend on the piece: it appears even when no task could be created.
    if (rule.dustOnEveryPlank || i % 2 == 1) {
        const Vec3 p = land::Add(at, TurnY(kSparkleOffset, bridge->rotation.y));
        const Vec3 v = TurnY(kSparkleVelocity, bridge->rotation.y);
        SpawnSpriteFxSpin(&p, &v, 4.5f);
    }
}

} // namespace

// Needs work word B, position and yaw to be filled in beforehand. Both owned pointers are cleared
// first, so after an early return BridgeBuilt is false and the destructor finds nothing stale.
bool BridgeSetup(Task* task) {
    TaskWork* tw = task->work;
    const BridgeData* d = BridgeDataOf(tw);
    tw->workPtrA = nullptr;
    tw->objectPtr = nullptr;
    tw->rotation.z = 0;
    tw->subMode = 0;
    if (task->extWork != nullptr) *task->extWork = TaskExtWork{};
    const Model* model = d != nullptr ? d->model : nullptr;
    const uint32_t planks = model != nullptr && model->points != nullptr ? model->vertexCount / 4 : 0;
    // The upper limit is there because the count is kept in a 16-bit work word. Null data, a null
    // model or null points give 0 planks and end here too.
    if (planks < kBridgeMinPlanks || planks > 0xFFFF) return false;
    tw->spareWord = static_cast<uint16_t>(planks);

    auto* records = static_cast<BridgePlank*>(AllocMemoryZero(planks, sizeof(BridgePlank)));
    if (records == nullptr) return false;
    tw->workPtrA = records;
    // Needs the records and spareWord in place, and must run before the index check that reads its
    // result.
    SetupPlankVertexIndices(tw);
    Model* copy = nullptr;
    ObjectNode* node = nullptr;
    if (IndicesInside(records, tw->spareWord, model->vertexCount)) {
        copy = CopyBridgeModel(model);
        node = copy != nullptr ? AllocDynamicObject() : nullptr;
    }
    // One way out for a bad index, a failed copy and a failed node: whatever was built so far is
    // released and the work words are reset.
    if (node == nullptr) {
        FreeBridgeModel(copy);
        FreeMemory(records);
        tw->workPtrA = nullptr;
        tw->spareWord = 0;
        return false;
    }
    node->flags = 0;
    node->position = tw->position;
    node->rotation[0] = 0;
    node->rotation[1] = tw->rotation.y;
    node->rotation[2] = 0;
    node->scale = {1.0f, 1.0f, 1.0f};
    // The node carries the copy, so the points that UpdateBridgeVertices moves are those of the
    // registered collision shape.
    node->model = copy;
    tw->objectPtr = node;
    RegisterDynamicCollision(kBridgeCollisionFlags, task, node);
    InitBridgePlanks(tw);
    return true;
}

// With base {0, 1, 2, 3}, plank 5 gets vertices 20, 21, 22 and 23.
void SetupPlankVertexIndices(TaskWork* tw) {
    const BridgeData* d = BridgeDataOf(tw);
    BridgePlank* planks = BridgePlanks(tw);
    const int32_t count = PlankCount(tw);
    for (int32_t k = 0; k < count; ++k) {
        for (int j = 0; j < 4; ++j) planks[k].vertex[j] = static_cast<uint16_t>(4 * k + d->base[j]);
    }
    // The loop has filled the ends as well, so the four tables must be copied after it. With at
    // least four planks no two of these copies hit the same record.
    std::memcpy(planks[0].vertex, d->firstPlank, sizeof d->firstPlank);
    std::memcpy(planks[1].vertex, d->secondPlank, sizeof d->secondPlank);
    std::memcpy(planks[count - 2].vertex, d->secondLastPlank, sizeof d->secondLastPlank);
    std::memcpy(planks[count - 1].vertex, d->lastPlank, sizeof d->lastPlank);
}

// Heights come from the source model, so the bridge starts in its modelled shape and is then moved
// by gravity and its links.
void InitBridgePlanks(TaskWork* tw) {
    const Model* model = BridgeDataOf(tw)->model;
    BridgePlank* planks = BridgePlanks(tw);
    const int32_t count = PlankCount(tw);
    for (int32_t i = 0; i < count; ++i) {
        BridgePlank& p = planks[i];
        p.anchored = (i == 0 || i == count - 1) ? 1 : 0;
        p.height = model->points[p.vertex[2]].y;
        p.heightSpeed = p.force = p.torque = p.twist = p.twistSpeed = 0.0f;
        // 33 at the ends, 9 in the middle.
        const float degrees = static_cast<float>(i) * 180.0f / static_cast<float>(count - 1);
        // For 81 planks, plank 0 has 0 degrees and 33, and plank 40 has 90 degrees and 33 - 24 =
        // 9.
        p.railHeight = 33.0f - kvSin(DegreesToAngle(degrees)) * 24.0f;
    }
}

// The result of the set-up is not needed: exec, display and destructor all cope with a bridge that
// was not built.
void InitFloatingPieceC(Task* task) {
    BridgeSetup(task);
    task->exec = BridgeExecC;
    task->display = FloatingPieceDisplayA;
    task->destructor = BridgeDestructor;
}

// Undoes the bridge's placing: first the position is taken off, then the yaw turned back. Without
// a player the result is zero, which may lie inside the box, so IsPlayerOnBridgeBox tests for the
// player again.
Vec3 GetPlayerInBridgeFrame(const TaskWork* tw) {
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 == nullptr) return {};
    return TurnY(land::Sub(p0->position, tw->position), -tw->rotation.y);
}

// The ground flag is required, so a player jumping above the planks puts no weight on them. The
// limits themselves count as inside.
bool IsPlayerOnBridgeBox(const TaskWork* tw, const Vec3* p) {
    const TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 == nullptr || (p0->flags & kWorkOnGround) == 0) return false;
    const float* box = BridgeDataOf(tw)->box;
    return p->x >= box[0] && p->x <= box[1] && p->y >= box[2] && p->y <= box[3] && p->z >= box[4] && p->z <= box[5];
}

void BridgeWeightStep(TaskWork* tw) {
    const Vec3 p = GetPlayerInBridgeFrame(tw);
    if (!IsPlayerOnBridgeBox(tw, &p)) {
        tw->spareByteB = 0;
        return;
    }
    // The bridge keeps the player's last x and z in its scale fields; they are not a size, and
    // drawing does not use them.
    tw->scale.x = p.x;
    tw->scale.z = p.z;
    AddBridgeWeight(tw, p.x, p.z);
    // Counts 0 to 11 and starts over, a cycle of twelve passes, while the player stands on the
    // bridge; stepping off resets it.
    if (++tw->spareByteB > kStandPassCycle) tw->spareByteB = 0;
}

// Shares the weight between the planks on either side of x. It only adds to force and torque, so
// nothing moves until SimulateBridgePlanks runs.
void AddBridgeWeight(TaskWork* tw, float x, float z) {
    const BridgeData* d = BridgeDataOf(tw);
    BridgePlank* planks = BridgePlanks(tw);
    const int32_t count = PlankCount(tw);
    if (d->length <= 0.0f) return;
    const float t = x * static_cast<float>(count - 1) / d->length;
    // Behind the first plank or at the last one the weight falls on no plank
    // pair (and would index outside the planks).
    if (!(t > -1.0f && t < static_cast<float>(count - 1))) return;
    // With 5 planks, length 100 and x = 30, t is 1.2: plank 1 gets -20.4 * 0.8 = -16.32 and plank
    // 2 gets -4.08, together the full weight.
    const auto k = static_cast<int32_t>(t);
    const float f = t - static_cast<float>(k);
    const float near = kPlayerWeight * (1.0f - f);
    const float far = kPlayerWeight * f;
    planks[k].force += near;
    planks[k + 1].force += far;
    // The weight is negative, so a player at positive z gives a positive torque, and a positive
    // twist lowers the +z edge.
    planks[k].torque -= near * z * kTwistPerSide;
    planks[k + 1].torque -= far * z * kTwistPerSide;
}

void SimulateBridgePlanks(TaskWork* tw) {
    BridgePlank* planks = BridgePlanks(tw);
    const int32_t count = PlankCount(tw);
    // All links are summed before any plank moves, so each sees the same pass's heights and the
    // order of planks makes no difference. What a link adds to one plank's spring force and torque
    // it takes from the other.
    for (int32_t i = 0; i + 1 < count; ++i) {
        BridgePlank& a = planks[i];
        BridgePlank& b = planks[i + 1];
        const float stiffness = (i == 0 || i == count - 2) ? kEndLinkStiffness : kLinkStiffness;
        const float s = (b.height - a.height) * stiffness;
        a.force += s - kLinkGravity;
        b.force += -s - kLinkGravity;
        const float d = (b.twist - a.twist) * kTwistStiffness;
        a.torque += d;
        b.torque -= d;
    }
    for (int32_t i = 0; i < count; ++i) {
        BridgePlank& p = planks[i];
        if (p.anchored == 0) {
            // Damping works on the speed from before this pass. The height then uses the new
            // speed, an order that keeps such springs steadier than the reverse.
            p.heightSpeed += p.force * kHeightGain - p.heightSpeed * kHeightDamping;
            if (p.heightSpeed < kFastestDrop) p.heightSpeed = kFastestDrop;
            p.height += p.heightSpeed;
            p.twistSpeed += p.torque * kTwistGain - p.twistSpeed * kTwistDamping;
            p.twist += p.twistSpeed;
        }
        // Cleared for anchored planks too. Otherwise the load of one pass would be counted again
        // in the next.
        p.force = 0.0f;
        p.torque = 0.0f;
    }
}

// Rewrites y and z of the copied points from height and twist; x stays as modelled. The edges keep
// a distance of w from the plank's centre however far it twists.
void UpdateBridgeVertices(TaskWork* tw) {
    const float w = Params(BridgeDataOf(tw))->values[kBridgeHalfWidth];
    const BridgePlank* planks = BridgePlanks(tw);
    Vec3* points = ModelCopy(tw)->points;
    const int32_t count = PlankCount(tw);
    for (int32_t i = 0; i < count; ++i) {
        const BridgePlank& p = planks[i];
        const Angle a = DegreesToAngle(p.twist);
        const float s = kvSin(a) * w, c = kvCos(a) * w;
        Vec3& top1 = points[p.vertex[0]];
        Vec3& low1 = points[p.vertex[1]];
        Vec3& low2 = points[p.vertex[2]];
        Vec3& top2 = points[p.vertex[3]];
        low2.y = p.height + s;
        low2.z = -c;
        low1.y = p.height - s;
        low1.z = c;
        // The rope tops stay straight above the lower edges: they follow the twist up, down and
        // sideways but do not lean with it.
        top1.y = low1.y + p.railHeight;
        top1.z = low1.z;
        top2.y = low2.y + p.railHeight;
        top2.z = low2.z;
    }
}

// Runs as a pass despite its name: it sets nothing up and relies on BridgeSetup having been
// called. Drawing comes first, since RunBridgePass may end the task.
void InitFloatingPieceA(Task* task) {
    BridgeDisplayPlanks(task->work);
    RunBridgePass(task, kNearMarginA, 2.0f);
}

void FloatingPieceExecB(Task* task) {
    BridgeDisplayRails(task->work);
    RunBridgePass(task, kNearMarginBC, 1.0f);
}

void BridgeExecC(Task* task) {
    if (GetGlobalStopFlags() != 0) {
        // While a stop flag is set, the unbent source model is drawn in place of the planks;
        // simulation and the range check both wait.
        DrawModelAtObjectY(task->work);
        return;
    }
    BridgeDisplayPlanks(task->work);
    RunBridgePass(task, kNearMarginBC, 1.0f);
}

void FloatingPieceDisplayA(Task* task) { BridgeDisplayPlanks(task->work); }
void FloatingPieceDisplayB(Task* task) { BridgeDisplayRails(task->work); }
void BridgeDisplayPlanks(TaskWork* tw) { DrawBridge(tw, true); }
void BridgeDisplayRails(TaskWork* tw) { DrawBridge(tw, false); }

void DrawModelAtObjectY(TaskWork* tw) {
    const BridgeData* d = BridgeDataOf(tw);
    if (LogicPassesLeft != 0 || d == nullptr || d->model == nullptr) return;
    SetTexlist(d->texlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawModelDirect(d->model);
    kvPopMatrix1();
}

// Also fits a bridge whose set-up failed, where the node is null. The node is unregistered before
// it is freed, so collision is not left holding a dead node.
void BridgeDestructor(Task* task) {
    TaskWork* tw = task->work;
    if (ObjectNode* node = BridgeNode(tw)) {
        FreeBridgeModel(static_cast<Model*>(node->model));
        node->model = nullptr;
        UnregisterDynamicCollision(task, node);
        FreeDynamicObject(node);
        tw->objectPtr = nullptr;
    }
    FreeMemory(tw->workPtrA);
    tw->workPtrA = nullptr;
}

// Draws nothing itself: it starts the collapse with the sideways rule.
void DrawSharedPiece(TaskWork* tw) { DropBridgePlanksWith(tw, kSharedPlankDrop); }

// The bridge itself is left unchanged. It goes on drawing and colliding until the caller ends it,
// and a second call would start a second set of pieces.
void DropBridgePlanksWith(TaskWork* tw, const PlankDropRule& rule) {
    if (!BridgeBuilt(tw)) return;
    const BridgeData* d = BridgeDataOf(tw);
    const BridgePlank* planks = BridgePlanks(tw);
    const Vec3* points = ModelCopy(tw)->points;
    const int32_t count = PlankCount(tw);
    for (int32_t i = 1; i <= count - 2; ++i)
        SpawnFallingPlank(tw, d, planks[i], points[planks[i].vertex[0]].x, i, rule);
}

// Waits out the delay in subMode 0, then falls in subMode 1. With a delay of 2 the puff comes on
// the second pass and the first movement on the third.
void SpinningPieceExec(Task* task) {
    TaskWork* tw = task->work;
    SpinningPieceDisplay(task);
    PieceMotion* m = Piece(task);
    if (tw->subMode == 0) {
        if (tw->spareByteB > 0) --tw->spareByteB;
        if (tw->spareByteB == 0) {
            tw->subMode = 1;
            const Vec3 p = land::Add(tw->position, TurnY(kSparkleOffset, tw->rotation.y));
            const Vec3 v = TurnY(kSparkleVelocity, tw->rotation.y);
            SpawnSpriteFxSpin(&p, &v, 5.0f);
        }
        return;
    }
    // Speed is changed before the move, so starting from rest the piece drops 0.1, then 0.2, and
    // about 419 in all over 91 passes.
    m->velocity.y -= 0.1f;
    tw->position = land::Add(tw->position, m->velocity);
    tw->rotation.x += m->spinX;
    tw->rotation.y += m->spinY;
    // spareWord counts falling passes only, so a long wait does not shorten the fall. Freeing
    // comes last because tw is used up to here.
    if (++tw->spareWord >= kPieceFallPasses) FreeTask(task);
}

void SpinningPieceDisplay(Task* task) {
    const PieceMotion* m = Piece(task);
    if (LogicPassesLeft != 0 || m == nullptr || m->model == nullptr) return;
    const TaskWork* tw = task->work;
    SetTexlist(m->texlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
    kvScale(nullptr, tw->scale.x, tw->scale.x, tw->scale.x);
    DrawModelDirect(m->model);
    kvPopMatrix1();
}
