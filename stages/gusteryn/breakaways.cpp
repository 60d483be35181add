/*
 * Runs the bridges and rocks that the whirlwind tears apart, and the pieces they break into.
 * Bridge and rock are state machines on their task's mode: when one breaks, it spawns its pieces
 * as child tasks, clears its own display and from then on runs the children itself. After a set
 * time it destroys them; the rock then retires, while the bridge stays idle until it is out of
 * range. The spare word counts the age within a state, so it has to be zero when a new count
 * begins.
 */
#include "stages/gusteryn/breakaways.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "fields/field_destructors.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/player_slots.h"
#include "stages/gusteryn/whirlwind.h"
#include "stages/gusteryn/pose.h"

GusterynPieceModels GusterynPieces{};

namespace {

// Piece work: spare word = wait or age; work word A = spiral angle in
// degrees; spare byte B = carried flag; the object word = its node. Its
// motion work: its flight (BreakawayPieceMotion).
constexpr uint8_t kPieceFlags = kTaskWork | kTaskMotionWork;
constexpr float kRadians = 3.14159265358979f / 180.0f;

struct BreakawayPieceMotion {
    Vec3 velocity;
    int32_t pitchSpeed;
    int32_t yawSpeed;
};
// The struct is laid over the task's motion work, so this catches a change to its size: 12 bytes
// of velocity and two turns of 4.
static_assert(sizeof(BreakawayPieceMotion) == 20);

// These accessors need a task that has motion work; the piece routines check for it before calling
// them.
Vec3& Velocity(Task* t) { return t->motionWork->As<BreakawayPieceMotion>()->velocity; }
int32_t& PitchSpeed(Task* t) { return t->motionWork->As<BreakawayPieceMotion>()->pitchSpeed; }
int32_t& YawSpeed(Task* t) { return t->motionWork->As<BreakawayPieceMotion>()->yawSpeed; }

void Turn(Task* t) {
    t->work->rotation.x += PitchSpeed(t);
    t->work->rotation.y += YawSpeed(t);
}

void SpinSprite(const Vec3& at, float size, const Vec3& velocity) { SpawnSpriteFxSpin(&at, &velocity, size); }

// Bridge work: sub-mode = lift begun; spare word = age; work word A =
// spiral angle; spare byte A = lift sprite counter, B = dust counter.
constexpr int8_t kBridgeStanding = 0, kBridgeBroken = 1, kBridgeDone = 6;
// Squared distance: 1500 units for the bridge, and 1000 for the rock below.
constexpr float kBridgeRangeSq = 2250000.0f;
constexpr uint16_t kBridgeLiftFrames = 120, kBridgePieceFrames = 600;

// Rock work: spare word = age; work word B = sink depth.
constexpr int8_t kRockWaiting = 1, kRockShaking = 2, kRockPulled = 3, kRockBroken = 4, kRockRetire = 5;
constexpr float kRockRangeSq = 1000000.0f;


// An empty player slot counts as infinitely far away, so tests for nearness fail without a
// separate null check.
float PlayerDistance(int slot, const Vec3& at) {
    const TaskWork* p = PlayerTaskWorks[slot];
    if (p == nullptr) return INFINITY;
    const float dx = p->position.x - at.x, dy = p->position.y - at.y, dz = p->position.z - at.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Creates one child per node, placed at the given point plus the node's own offset. A child that
// can't be created is skipped, so a set may come out short. A null node still makes a piece, which
// moves but is not drawn.
void SpawnPieceSet(Task* parent, const Vec3& at, ObjectNode* const* nodes, int count, uint8_t carried) {
    for (int i = 0; i < count; ++i) {
        Task* c = CreateChildTask(kPieceFlags, InitGusterynPiece, parent);
        if (c == nullptr || c->work == nullptr) continue;
        TaskWork* cw = c->work;
        const Vec3 off = nodes[i] != nullptr ? nodes[i]->position : Vec3{0.0f, 0.0f, 0.0f};
        cw->position = {at.x + off.x, at.y + off.y, at.z + off.z};
        cw->rotation.y = parent->work->rotation.y;
        // The flag has to be in place before the child's first run, because InitGusterynPiece
        // chooses the velocity by it.
        cw->spareByteB = carried;
        PieceNode(cw) = nodes[i];
    }
}

} // namespace

// Counts a waiting piece down and later its age up. Waiting ends at zero, so the age starts from
// there without a reset.
int16_t& PieceCounter(TaskWork* tw) { return tw->spareHalf; }

void DrawGusterynPart(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* node = PieceNode(tw);
    if (node == nullptr || node->model == nullptr || LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawModel(static_cast<Model*>(node->model));
    kvPopMatrix1();
}

// Staggers the break-up: 60 percent of the pieces fly at once, 15 percent wait 2 runs, 20 percent
// wait 3 and 5 percent wait 5.
void InitGusterynPiece(Task* task) {
    TaskWork* tw = task->work;
    PieceCounter(tw) = 0;
    tw->mode = kPieceWaiting;
    const float r = Random01();
    if (r < 0.6f) tw->mode = kPieceThrown;
    else PieceCounter(tw) = r < 0.75f ? 2 : (r < 0.95f ? 3 : 5);
    if (task->motionWork != nullptr) {
        Vec3& v = Velocity(task);
        if (tw->spareByteB != 0) {
            // Carried pieces fly along the parent's scale vector, which serves as a direction
            // here, each with a random share of it.
            const Vec3 dir = task->parent != nullptr ? task->parent->work->scale : Vec3{0.0f, 0.0f, 0.0f};
            v.x = Random01() * dir.x;
            v.y = Random01() * 2.0f;
            v.z = Random01() * dir.z;
        } else {
            v.x = Random01() * 2.0f;
            // Loose pieces start upwards at 2.5 to 4 units a run.
            v.y = Random01() * 1.5f + 2.5f;
            v.z = Random01() * 2.0f;
        }
        // Up to 900 units of yaw a run either way, about 5 degrees; the pitch reaches 1500, about
        // 8 degrees.
        YawSpeed(task) = static_cast<int32_t>((Random01() - 0.5f) * 1800.0f);
        PitchSpeed(task) = static_cast<int32_t>((Random01() - 0.5f) * 3000.0f);
    }
    task->exec = GusterynPieceExec;
    task->display = DrawGusterynPart;
    task->destructor = NullFunction;
    DrawGusterynPart(task);
}

void GusterynPieceExec(Task* task) {
    TaskWork* tw = task->work;
    if (task->motionWork == nullptr) return;
    Vec3& v = Velocity(task);
    const bool carried = tw->spareByteB != 0;
    switch (tw->mode) {
    case kPieceWaiting:
        // A wait of 2 is used up on the second run and the flight starts on the third. Carried
        // pieces skip the wait.
        if (carried || --PieceCounter(tw) <= 0) tw->mode = kPieceThrown;
        break;
    case kPieceThrown: {
        Turn(task);
        // The move below still uses the old speed. Losing 0.1 a run, a piece thrown up at 3.0
        // passes the top of its arc after about 30 runs, and that ends the throw.
        const float vy = v.y - 0.1f;
        const float k = carried ? 3.0f : 1.0f;
        tw->position.x += k * v.x;
        tw->position.y += k * v.y;
        tw->position.z += k * v.z;
        v.y = vy;
        if (vy < 0.0f) {
            tw->mode = carried ? kPieceCarried : kPieceSwirling;
            // Starting at 90 degrees makes the circle begin almost straight along x.
            if (!carried) tw->workFloatA = 90.0f;
        }
        break;
    }
    case kPieceCarried:
        // The speed is already below zero here, so it settles at -0.12 on the first run: a steady
        // fall of 7 * 0.12 = 0.84 units.
        v.y = std::max(v.y - 0.14f, -0.12f);
        Turn(task);
        ++PieceCounter(tw);
        tw->position.x += 2.0f * v.x;
        tw->position.y += 7.0f * v.y;
        tw->position.z += 2.0f * v.z;
        break;
    case kPieceSwirling:
        if (++PieceCounter(tw) > 225) tw->mode = kPieceGone;
        // Three degrees a run close a circle in 120 runs. With steps of 3.4 units its radius is
        // about 65, while the piece slowly rises.
        tw->workFloatA += 3.0f;
        Turn(task);
        tw->position.x += std::sin(tw->workFloatA * kRadians) * 3.4f;
        tw->position.y += 0.1f;
        tw->position.z += std::cos(tw->workFloatA * kRadians) * 3.4f;
        break;
    // The piece only stops being drawn. Its task remains until the parent destroys its children.
    default: task->display = nullptr; break;
    }
    if (task->display != nullptr) DrawGusterynPart(task);
}

void SpawnBridgePieces(Task* object, uint8_t carried) {
    SpawnPieceSet(object, object->work->position, GusterynPieces.bridgePieces, kBridgePieceCount, carried);
    SpinSprite(object->work->position, 13.0f, {0.0f, 1.0f, 0.0f});
}

// Like SpawnBridgePieces, but centred on a given point. The parent still supplies the yaw, and the
// direction for carried pieces.
void SpawnBridgePiecesAt(const Vec3* point, uint8_t carried, Task* parent) {
    SpawnPieceSet(parent, *point, GusterynPieces.bridgePieces, kBridgePieceCount, carried);
    SpinSprite(*point, 13.0f, {0.0f, 1.0f, 0.0f});
}

// ---- whirlwind bridge ----

void WhirlwindBridgeInit(Task* task) {
    task->exec = WhirlwindBridgeExec;
    task->display = DrawWhirlwindBridge;
    task->destructor = DeleteTaskNow;
}

void WhirlwindBridgeExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kBridgeRangeSq)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kBridgeStanding: {
        float h = 0.0f;
        if (GetWhirlwindDistanceXZ(&tw->position, &h)) {
            const bool lifts = tw->scale.z < 0.0f;
            // Once a lift has begun, the sub-mode keeps it going even if the whirlwind moves
            // beyond 190 units.
            if (h < 190.0f || tw->subMode != 0) {
                if (h < 95.0f) SpinSprite(tw->position, 10.0f, {0.0f, 1.0f, 0.0f});
                if (lifts) {
                    LiftWhirlwindBridge(task);
                    // The lift may have just broken the bridge, so the mode is checked again
                    // before adding a sprite, which comes on each sixth run.
                    if (tw->mode == kBridgeStanding && ++tw->spareByteA > 5) {
                        tw->spareByteA = 0;
                        SpinSprite(tw->position, 10.0f, {0.0f, 1.0f, 0.0f});
                    }
                } else {
                    SpawnBridgePieces(task, 0);
                    task->display = nullptr;
                    tw->mode = kBridgeBroken;
                }
            }
            // A bridge that does not lift breaks below 190, so apart from the run of the break
            // itself this dust builds up only between 190 and 200 units.
            if (!lifts && h < 200.0f && ++tw->spareByteB > 20) {
                tw->spareByteB = 0;
                SpinSprite(tw->position, 18.0f, {5.0f, 4.0f, 2.0f});
            }
        }
        if (task->display != nullptr) DrawWhirlwindBridge(task);
        break;
    }
    case kBridgeBroken:
        // The bridge drives its pieces itself, for 600 runs, and then removes them all together.
        RunChildTasks(task);
        if (++tw->spareWord >= kBridgePieceFrames) {
            DestroyChildTasks(task);
            tw->mode = kBridgeDone;
        }
        break;
    default: break;
    }
}

// One step of a widening spiral. On the first step the angle gains 0.07 degrees and the sideways
// move is 0.215 units; by the 120th they are 1.26 degrees and 2.0 units. By then the bridge has
// risen 16.8 units and tilted about 41 degrees, and it breaks.
void LiftWhirlwindBridge(Task* task) {
    TaskWork* tw = task->work;
    if (tw->subMode == 0) tw->subMode = 1;
    const float oldAge = static_cast<float>(tw->spareWord);
    const uint16_t age = ++tw->spareWord;
    tw->rotation.x += 63;
    tw->workFloatA += oldAge * 0.01f + 0.07f;
    const float r = static_cast<float>(age) * 0.015f + 0.2f;
    tw->position.x += std::sin(tw->workFloatA * kRadians) * r;
    tw->position.y += 0.14f;
    tw->position.z += std::cos(tw->workFloatA * kRadians) * r;
    if (age < kBridgeLiftFrames) return;
    // The same counter now times the pieces; left at 120, it would remove them 120 runs early.
    tw->spareWord = 0;
    SpawnBridgePieces(task, 0);
    task->display = nullptr;
    tw->mode = kBridgeBroken;
}

void DrawWhirlwindBridge(Task* task) {
    const TaskWork* tw = task->work;
    // The placed scale's x selects one of four models, with the fraction dropped: 2.7 gives model
    // 2. Values outside 0 to 4 fall back to model 0, which keeps the index within the array.
    const int model = tw->scale.x >= 0.0f && tw->scale.x < 4.0f ? static_cast<int>(tw->scale.x) : 0;
    ObjectNode* bridge = GusterynPieces.bridges[model];
    if (bridge == nullptr || LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawObjectCulled(bridge, 1.0f);
    kvPopMatrix1();
}

// ---- whirlwind rock ----

void WhirlwindRockExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kRockRangeSq)) return;
    TaskWork* tw = task->work;
    // The shaking, pulled and broken states share this one counter, so each clears it on the way
    // out to the next.
    uint16_t& age = tw->spareWord;
    switch (tw->mode) {
    case 0:
        tw->mode = kRockWaiting;
        // A random depth from 0 to 150, so that rocks are pulled at different slopes.
        tw->workFloatB = Random01() * 150.0f;
        task->display = DrawWhirlwindRock;
        break;
    case kRockWaiting:
        if (PlayerDistance(0, tw->position) < 100.0f || PlayerDistance(1, tw->position) < 100.0f)
            tw->mode = kRockShaking;
        break;
    case kRockShaking:
        ++age;
        // Eight runs make one shake: 45 degrees a run gives tilts of 127, 180, 127, 0 and then the
        // same downwards. 180 units is only about one degree.
        tw->rotation.x = static_cast<Angle>(180.0f * std::sin(static_cast<float>(age) * 45.0f * kRadians));
        if (age > 80) {
            tw->mode = kRockPulled;
            SpinSprite(tw->position, 10.0f, {0.0f, 0.0f, 0.0f});
            age = 0;
        }
        break;
    case kRockPulled: {
        ++age;
        tw->rotation.x += 255;
        tw->rotation.y += 255;
        // The target's height is measured from the rock's present height, so the downward pull
        // stays the same depth below it however far it has moved.
        const Vec3 target{kWhirlwindRockGoal.x, tw->position.y - tw->workFloatB, kWhirlwindRockGoal.z};
        const float dx = target.x - tw->position.x, dy = target.y - tw->position.y, dz = target.z - tw->position.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The pull grows with age: 0.424 units on the first run, 2.8 on the hundredth.
        const float step = (static_cast<float>(age) * 0.012f + 0.2f) * 2.0f;
        if (d > 0.0f) {
            tw->position.x += dx / d * step;
            tw->position.y += dy / d * step;
            tw->position.z += dz / d * step;
        }
        // A constant lift that works against the downward part of the pull.
        tw->position.y += 1.0f;
        const float gx = kWhirlwindRockGoal.x - tw->position.x, gy = target.y - tw->position.y,
                    gz = kWhirlwindRockGoal.z - tw->position.z;
        // The height gap counts too and stays close to the sink depth: with a depth of 90, the
        // rock must come within about 120 units sideways before it breaks.
        if (std::sqrt(gx * gx + gy * gy + gz * gz) < 150.0f) {
            // A kind-1 rock is retired at once: its pieces are made all the
            // same and go with it on the next pass.
            if (tw->scale.x != 0.0f) KillObjectAndForget(task);
            // The pieces are not carried ones, so they don't read the parent's scale, which holds
            // the rock's kind here.
            SpawnPieceSet(task, tw->position, GusterynPieces.rockPieces, kRockPieceSetCount, 0);
            task->display = nullptr;
            tw->mode = kRockBroken;
            age = 0;
        }
        break;
    }
    case kRockBroken:
        RunChildTasks(task);
        if (++age >= 300) tw->mode = kRockRetire;
        // Returns before the draw at the end, since only the pieces are left to show.
        return;
    default:
        // The pieces go before the rock that owns them.
        DestroyChildTasks(task);
        KillObjectAndForget(task);
        return;
    }
    if (task->display != nullptr) DrawWhirlwindRock(task);
}

void DrawWhirlwindRock(Task* task) {
    const TaskWork* tw = task->work;
    // The kind must be exactly 0 or 1; a rock with another value moves and breaks but is not
    // drawn.
    Model* model = tw->scale.x == 0.0f ? GusterynPieces.rocks[0] : tw->scale.x == 1.0f ? GusterynPieces.rocks[1] : nullptr;
    if (model == nullptr || LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawModelCulled(model, 1.0f);
    kvPopMatrix1();
}
