/*
 * Runs two rock piles that puff smoke, burst under a standing player and throw him to a fixed
 * landing point. Both are parent tasks driven by PileExec from their own PileRow, and their pieces
 * are child tasks that run only when the pile calls RunChildTasks. The two sides talk through the
 * pile's flags: a piece raises kPileStoodOn for the pile to read on its next pass, and the pile
 * raises kPileBurst before running the pieces, so they break loose in that same pass. The throw
 * follows one pass later, while the debris lives on in tasks of its own.
 */
#include "stages/cindrel/rock_piles.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "objects/common_routines.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

CindrelPileModels CindrelPiles{};

// Not const, because RockSmokePuffs advances the last field in place. The phase before it staggers
// the points: one that starts at 70 stays quiet up to 100, wraps on its 32nd pass and gives its
// first puff on the 34th.
RockSmokePoint RockSmokeA[4] = {
    {{-802.0f, 1088.0f, -203.0f}, 0, 0},
    {{-783.0f, 1085.0f, -195.0f}, 15, 0},
    {{-820.0f, 1106.0f, -160.0f}, 40, 0},
    {{-864.0f, 1096.0f, -257.0f}, 70, 0},
};
RockSmokePoint RockSmokeB[5] = {
    {{-569.0f, 1123.0f, -23.0f}, 0, 0},  {{-580.0f, 1129.0f, -29.0f}, 22, 0}, {{-630.0f, 1125.0f, -4.0f}, 50, 0},
    {{-552.0f, 1129.0f, -58.0f}, 60, 0}, {{-561.0f, 1118.0f, 33.0f}, 80, 0},
};

namespace {

// Nothing here sets the first mode: piles and pieces count on a new task's mode being 0.
enum PileMode : int8_t { kPileSetUp, kPileWaiting, kPileLaunch, kPileFinished };
enum PieceMode : int8_t { kPieceSetUp, kPieceStill, kPieceFlying };

constexpr float kPileWakeRange = 1000.0f;
// The same value as kPileStoodOn, but held in the piece's flags and not the pile's, so the two
// don't mix.
constexpr uint16_t kPieceNear = 0x0100;
constexpr uint32_t kPieceLandFlags = 0x40000001;
constexpr uint16_t kPieceLife = 200;
// Tested with a post-increment, so a debris rock moves on 60 passes (counts 0 to 59) and is freed
// on the 61st.
constexpr int32_t kDebrisLife = 59;
// Turns radians into angles of 65536 to a turn: pi/2 becomes 16384, or 0x4000.
constexpr float kAngleUnit = 32768.0f / 3.14159265f;

// The smoke the pile puffs: rises, grows and fades from red to white.
constexpr SpriteFxParams kSmoke{2.0f, 0.08f, 0.5f, 0.06f, 0.025f, {}, {}, 0.8f, 1.0f, 0.3f, 0.3f};
// The trail the debris leaves on its way down.
constexpr SpriteFxParams kTrail{0.6f, 0.04f, 0.5f, 0.05f, 0.01f, {}, {}, 0.7f, 0.5f, 0.45f, 0.4f};

struct PileRow {
    RockSmokePoint* smoke;
    int smokeCount;
    Vec3 landing;
    bool variantA;
    // The heading the pieces fly off on, not a drawn turn: 0 sends them along +x and 0x8000, half
    // a turn, along -x.
    int32_t pieceYaw;
};
const PileRow kPileA{RockSmokeA, 4, kRockPileLandingA, true, 0};
const PileRow kPileB{RockSmokeB, 5, kRockPileLandingB, false, 0x8000};

RockPieceMotion* PieceMotion(Task* task) { return ViewOf<RockPieceMotion>(task->motionWork); }
RockDebrisMotion* DebrisMotion(Task* task) { return ViewOf<RockDebrisMotion>(task->motionWork); }
// A piece keeps its object tree in work word A for its whole life; the
// passes it has flown are counted in the spare half-word, apart from it.
ObjectNode* PieceTree(TaskWork* tw) { return static_cast<ObjectNode*>(tw->workPtrA); }
uint16_t& FlightPasses(TaskWork* tw) { return tw->spareWord; }
// The pile counts the passes player 0 has stood on it in the spare half-word.
uint16_t& StandPasses(TaskWork* tw) { return tw->spareWord; }

void CreatePiece(Task* pile, ObjectNode* tree, int32_t yaw) {
    Task* t = CreateChildTask(kTaskMotionWork | kTaskWork | kTaskExtWork, RockPilePieceExec, pile);
    if (t == nullptr) return;
    t->work->workPtrA = tree;
    t->work->rotation.y = yaw;
}

// Picks the tree list by the row's address, so a copy of kPileA would be taken for pile B. While
// the models are unbound both lists are empty and the pile gets no pieces.
void SetUpPile(Task* task, const PileRow& row) {
    TaskWork* tw = task->work;
    tw->position = kRockPileCentre;
    task->destructor = DeleteTaskNow;
    if (&row == &kPileA) {
        for (ObjectNode* const* tree = CindrelPiles.pileA; *tree != nullptr; ++tree) CreatePiece(task, *tree, row.pieceYaw);
    } else {
        for (ObjectNode* tree = CindrelPiles.pileB; tree != nullptr; tree = tree->sibling) CreatePiece(task, tree, row.pieceYaw);
    }
    // The tables outlive the task, so the counters are rewound for a pile that is created again.
    for (int i = 0; i < row.smokeCount; ++i) row.smoke[i].counter = row.smoke[i].startPhase;
    tw->mode = kPileWaiting;
}

float DistanceSq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

void PileExec(Task* task, const PileRow& row) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kPileSetUp: SetUpPile(task, row); break;
    case kPileWaiting: {
        const TaskWork* p = PlayerTaskWorks[0];
        // Out of range the whole pile stands still: returning here skips RunChildTasks too, so the
        // pieces don't run either.
        if (p == nullptr || DistanceSq(p->position, tw->position) > kPileWakeRange * kPileWakeRange) return;
        RockSmokePuffs(row.smoke, row.smokeCount);
        // The flag was raised by a piece during the previous pass's RunChildTasks. One pass here
        // without it puts the count back to zero, so the player has to stay on the pile without a
        // break.
        if ((tw->flags & kPileStoodOn) == 0) {
            StandPasses(tw) = 0;
            RunChildTasks(task);
            return;
        }
        tw->flags &= static_cast<uint16_t>(~kPileStoodOn);
        // The old count is compared: stood passes 1 to 20 see 0 to 19, and the 21st sees 20 > 19
        // and bursts.
        if (StandPasses(tw)++ > kPileStandPasses - 1) {
            PlaySoundAtPos(kRockPileBurstSound, nullptr, 0, 0, tw->position.x, tw->position.y, tw->position.z);
            RockBurst(row.smoke, row.smokeCount);
            // Must be up before RunChildTasks below, where the pieces read it, release their
            // collision and take their flight velocity.
            tw->flags |= kPileBurst;
            tw->mode = kPileLaunch;
        }
        RunChildTasks(task);
        break;
    }
    // By now the pieces have released their collision nodes. They still need running here, or
    // their flight would pause for a pass.
    case kPileLaunch:
        LaunchPlayerToPoint(row.landing.x, row.landing.y, row.landing.z, row.variantA);
        tw->mode = kPileFinished;
        RunChildTasks(task);
        break;
    default: task->exec = DestroyChildTasks; break;
    }
}

void DrawDebris(Task* task) { DrawTumblingRock(task->work, CindrelPiles.debris); }

} // namespace

// Callers move the rock on every pass, but it is drawn only once LogicPassesLeft is down to zero.
// The y turn is ignored, and scale x serves all three axes as well as the culling.
void DrawTumblingRock(const TaskWork* tw, ObjectNode* tree) {
    if (LogicPassesLeft != 0 || tree == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    kvScale(nullptr, tw->scale.x, tw->scale.x, tw->scale.x);
    DrawObjectCulled(tree, tw->scale.x);
    kvPopMatrix1();
}

void CreateCindrelRockPiles() {
    CreateTask(kTaskWork, 3, RockPileAExec);
    CreateTask(kTaskWork, 3, RockPileBExec);
}

void RockPileAExec(Task* task) { PileExec(task, kPileA); }
void RockPileBExec(Task* task) { PileExec(task, kPileB); }

// ---- pieces ----

void RockPilePieceExec(Task* task) {
    TaskWork* tw = task->work;
    RockPieceMotion* m = PieceMotion(task);
    ObjectNode* tree = PieceTree(tw);
    switch (tw->mode) {
    case kPieceSetUp: {
        if (tree == nullptr || m == nullptr) return;
        tw->position = tree->position;
        tw->rotation.x = tw->rotation.z = 0;
        const auto* model = static_cast<const Model*>(tree->model);
        m->centre = tree->position;
        m->radius = 10.0f;
        // Without a model the piece keeps a 10-unit sphere at its node. With one, the model's
        // sphere is moved by the node's position alone; turn and scale are not taken into account.
        if (model != nullptr) {
            m->centre = {model->center.x + tree->position.x, model->center.y + tree->position.y,
                         model->center.z + tree->position.z};
            m->radius = model->radius;
        }
        // The collision uses a node of its own, cut off from child and sibling, so a pile B piece
        // doesn't bring the rest of its chain along. If none can be had, the piece is still drawn.
        if (ObjectNode* node = AllocDynamicObject()) {
            node->flags = kNodeNoChildren;
            node->model = tree->model;
            node->position = tree->position;
            node->rotation[0] = node->rotation[1] = node->rotation[2] = 0;
            node->scale = {1.0f, 1.0f, 1.0f};
            node->child = node->sibling = nullptr;
            tw->objectPtr = node;
            RegisterDynamicCollision(kPieceLandFlags, task, node);
        }
        task->display = DrawRockPilePiece;
        task->destructor = ReleaseDynamicObject;
        tw->mode = kPieceStill;
        return;
    }
    case kPieceStill: {
        tw->flags &= static_cast<uint16_t>(~kPieceNear);
        const TaskWork* p = PlayerTaskWorks[0];
        if (p != nullptr && DistanceSq(p->position, m->centre) < (m->radius + 10.0f) * (m->radius + 10.0f))
            tw->flags |= kPieceNear;
        TaskWork* pile = task->parent != nullptr ? task->parent->work : nullptr;
        // One piece is enough, and several raising the bit in the same pass still count as one
        // stood pass.
        if (pile != nullptr && IsPlayerOnObject(0, task) == 1) pile->flags |= kPileStoodOn;
        if (pile != nullptr && (pile->flags & kPileBurst) != 0) {
            // Pieces of a pile share the heading but not the speed: 4 to 4.5 along it and 0 to 4
            // upward. The first move comes on the next pass, in the flying case.
            const float s = 4.0f + 0.5f * Random01();
            m->velocity = {kvCos(tw->rotation.y) * s, 4.0f * Random01(), kvSin(tw->rotation.y) * s};
            ReleaseDynamicObject(task);
            tw->mode = kPieceFlying;
        }
        break;
    }
    default:
        // Frees the piece on its 201st flying pass, after 200 moves. The return matters: the draw
        // below would use the freed task.
        if (FlightPasses(tw)++ == kPieceLife) {
            FreeTask(task);
            return;
        }
        // Drag and gravity settle the fall at 0.1 / 0.06, about 1.67 units a pass. A sideways
        // start of 4 carries the piece some 63 units in all (4 x 0.94 / 0.06).
        m->velocity.x *= 0.94f;
        m->velocity.z *= 0.94f;
        m->velocity.y = m->velocity.y * 0.94f - 0.1f;
        tw->position.x += m->velocity.x;
        tw->position.y += m->velocity.y;
        tw->position.z += m->velocity.z;
        break;
    }
    DrawRockPilePiece(task);
}

// Leaves out rotation.y, which holds the flight heading. The material colour is set for this model
// alone and has to be reset before returning.
void DrawRockPilePiece(Task* task) {
    const TaskWork* tw = task->work;
    const ObjectNode* tree = PieceTree(task->work);
    if (LogicPassesLeft != 0 || tree == nullptr || tree->model == nullptr) return;
    static const ColorF kWhite{1.0f, 1.0f, 1.0f, 1.0f};
    ApplyMaterialColor(&kWhite);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    DrawModelCulled(static_cast<Model*>(tree->model), 1.0f);
    kvPopMatrix1();
    ResetMaterial();
}

// ---- launch ----

Vec3 LaunchVelocity(const Vec3& from, const Vec3& target, float g, float fallLimit, bool variantA) {
    const float dx = target.x - from.x, dz = target.z - from.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    // Straight above (or below) the target the arc takes no time at all;
    // one pass keeps the throw finite.
    const float t = std::max(d / 5.0f, 1.0f);
    // The rise covers the height difference plus half of what gravity takes off over t passes: for
    // a level target 100 units away t is 20, and with g at 0.1 v.y is 1.0.
    Vec3 v{dx / t, (target.y - from.y) / t + 0.5f * g * t, dz / t};
    // The distance of a fall that reaches the limit after fallTime and holds it for the rest of t,
    // divided by fallTime. With a limit of 2, g 0.1 and t 40, fallTime is 20 and v.y is (40 + 20)
    // / 20 = 3. The zero tests keep both divisions finite.
    if (variantA && from.y > target.y && g != 0.0f && fallLimit != 0.0f) {
        const float h = fallLimit, fallTime = h / g;
        v.y = ((t - fallTime) * h + 0.5f * h * h / g) / fallTime;
    }
    return v;
}

void LaunchPlayerToPoint(float x, float y, float z, bool variantA) {
    const TaskWork* p = PlayerTaskWorks[0];
    const PlayerWork* pw = PlayerWorks[0];
    if (p == nullptr || pw == nullptr) return;
    const Vec3 v = LaunchVelocity(p->position, {x, y, z}, pw->physics[PhysParam::Gravity],
                                  pw->physics[PhysParam::VerticalSpeedCap], variantA);
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const Vec3 direction = speed > 0.0f ? Vec3{v.x / speed, v.y / speed, v.z / speed} : Vec3{0.0f, 1.0f, 0.0f};
    RequestPlayerAction5(0, speed, &direction);
}

// ---- smoke and debris ----

void RockSmokePuffs(RockSmokePoint* records, int count) {
    for (int i = 0; i < count; ++i) {
        RockSmokePoint& r = records[i];
        const uint16_t c = r.counter++;
        // Counts 0 to 100 are followed by one pass that only wraps, which makes the cycle 102
        // passes. Puffs come on the odd counts below 20, ten to a cycle.
        if (c >= 101) {
            r.counter = 0;
            continue;
        }
        if (c < 20 && (c & 1) != 0) {
            SpriteFxParams fx = kSmoke;
            fx.position = r.point;
            fx.velocity = {0.0f, 2.5f + 0.1f * Random01(), 0.0f};
            fx.size = (2.0f + 0.2f * Random01()) * 0.15f;
            SpawnSpriteFxSpinFromDesc(&fx);
        }
    }
}

void RockBurst(const RockSmokePoint* records, int count) {
    for (int i = 0; i < count; ++i) {
        const Vec3& at = records[i].point;
        SpawnSpriteFxStatic(&at, 2.0f);
        const int32_t theta =
            static_cast<int32_t>(std::atan2(CameraData.position.x - at.x, CameraData.position.z - at.z) * kAngleUnit);
        // Together with the minus sign in yaw this centres the fan on the camera: yaw becomes
        // 0x4000 - theta, whose cosine and sine point from the smoke point toward it.
        const int32_t c = -0x4000 + theta;
        // Sixteen rocks a point, 0x400 apart over a quarter turn. Each is then shifted by up to
        // 0x1000 either way and pitched up between 0x1000 and 0x3000, about 22 to 67 degrees.
        for (int32_t k = c - 0x2000; k < c + 0x2000; k += 0x400) {
            const float s = 2.0f + 4.0f * Random01();
            const int32_t yaw = static_cast<int32_t>(-0x1000 + 8192.0f * Random01()) - k;
            const int32_t pitch = static_cast<int32_t>(0x1000 + 8192.0f * Random01());
            const Vec3 v{kvCos(pitch) * kvCos(yaw) * s, kvSin(pitch) * s, kvCos(pitch) * kvSin(yaw) * s};
            SpawnRockDebris(at, v, 0.1f + 0.2f * Random01());
        }
    }
}

Task* SpawnRockDebris(const Vec3& position, const Vec3& velocity, float size) {
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, 3, RockDebrisExec);
    if (t == nullptr) return nullptr;
    t->work->position = position;
    t->work->scale.x = size;
    t->work->objectPtr = CindrelPiles.debris;
    if (RockDebrisMotion* m = DebrisMotion(t)) {
        m->velocity = velocity;
        m->spinX = static_cast<int32_t>(-0x800 + 4096.0f * Random01());
        m->spinZ = static_cast<int32_t>(-0x800 + 4096.0f * Random01());
    }
    t->display = DrawDebris;
    return t;
}

void RockDebrisExec(Task* task) {
    TaskWork* tw = task->work;
    RockDebrisMotion* m = DebrisMotion(task);
    if (m == nullptr || tw->workIntA++ > kDebrisLife) {
        FreeTask(task);
        return;
    }
    // Only falling rocks leave a trail, with a gap on every sixteenth count.
    if ((tw->workIntA % 16) != 0 && m->velocity.y < 0.0f) {
        SpriteFxParams fx = kTrail;
        fx.position = tw->position;
        fx.velocity = {m->velocity.x * 0.5f, m->velocity.y * 0.5f, m->velocity.z * 0.5f};
        SpawnSpriteFxSpinFromDesc(&fx);
    }
    m->velocity.x *= 0.97f;
    m->velocity.z *= 0.97f;
    m->velocity.y = m->velocity.y * 0.97f - 0.1f;
    tw->position.x += m->velocity.x;
    tw->position.y += m->velocity.y;
    tw->position.z += m->velocity.z;
    tw->rotation.x += m->spinX;
    tw->rotation.z += m->spinZ;
    DrawDebris(task);
}
