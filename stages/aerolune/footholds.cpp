/*
 * Runs the walkways players stand on and the debris of those that break. FootholdMain sets one up
 * and passes it to FootholdExec, which draws it, moves its broken pieces and keeps its collision
 * and flags current. Breakable kinds enter the cannon target registry with BreakFoothold as their
 * callback, and the entry's flags report being stood on, shattering and gone. A non-null piece
 * array marks a foothold as shattering; its mode still says whole until the last piece is gone.
 * SpawnChunks starts separate tasks for loose chunks, which own their memory and end by
 * themselves.
 */
#include "stages/aerolune/footholds.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "stages/aerolune/cannon_targets.h"
#include "stages/aerolune/poles.h"
#include "stages/aerolune/rails.h"
#include "stages/common/dynamic_objects.h"
#include "stages/tidemarl/pose.h"

FootholdModel FootholdModels[kFootholdKinds] = {};
ObjectNode* ChunkObject = nullptr;

namespace {

constexpr uint16_t kNearPlayerFlag = 0x0100;
constexpr uint32_t kFootholdLand = 0x20000001, kEdgeLand = 0x40000001;
constexpr float kNearSq = 300.0f * 300.0f;
constexpr float kPieceFall = 0.07f, kPieceDrag = 0.98f;
constexpr float kChunkSpeed = 3.0f, kChunkGravity = -0.1f;
constexpr int32_t kChunkCount = 10;

// A number past the last kind is treated as kTalap1, so the result can index the model table.
FootholdKind KindOf(const TaskWork* tw) { return tw->subMode < kFootholdKinds ? static_cast<FootholdKind>(tw->subMode) : kTalap1; }
// The foothold's registry entry, found by its owner (work word A holds the
// edge's ride).
CannonTarget* EntryOf(const TaskWork* tw) {
    for (CannonTarget& t : CannonTargets)
        if (t.owner == tw) return &t;
    // Kinds that cannot break are not registered here, so callers must expect null.
    return nullptr;
}
// Returns a reference so that callers can store or clear the pointer. Non-null means the foothold
// is in pieces.
FootholdPiece*& PiecesOf(TaskWork* tw) { return reinterpret_cast<FootholdPiece*&>(tw->workPtrB); }

bool Breakable(FootholdKind k) { return k == kEdge1 || k == kTalap0 || k == kConnect0; }
bool IsCylinder(FootholdKind k) { return k == kCyl0 || k == kCyl1 || k == kCyl2; }
int32_t PieceCount(FootholdKind k) {
    const FootholdModel& m = FootholdModels[k];
    // Bounded to 0 through kMaxFootholdPieces because the count sizes the allocation and limits
    // the loops over the model's piece list.
    return m.pieceCount < 0 ? 0 : m.pieceCount > kMaxFootholdPieces ? kMaxFootholdPieces : m.pieceCount;
}

// A quarter turn takes (0, 0, 1) to (1, 0, 0); the height never changes.
Vec3 TurnedByYaw(Vec3 v, int32_t yaw) {
    const float s = kvSin(static_cast<Angle>(yaw)), c = kvCos(static_cast<Angle>(yaw));
    return {v.x * c + v.z * s, v.y, v.z * c - v.x * s};
}

void ReleaseNode(Task* task) { ReleaseDynamicObjectClear(task); }

void DrawFoothold(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    const FootholdModel& m = FootholdModels[KindOf(tw)];
    SetStageObjectTexlist();
    const FootholdPiece* pieces = PiecesOf(tw);
    // Without pieces the whole model is drawn, but only while the mode is whole, so a foothold
    // whose pieces have all gone draws nothing.
    if (pieces == nullptr) {
        if (tw->mode != kFootholdWhole || m.whole == nullptr) return;
        PushObjectPose(tw);
        DrawObjectCulled(m.whole, 1.0f);
        kvPopMatrix1();
        return;
    }
    for (int i = 0; i < PieceCount(KindOf(tw)); ++i) {
        const FootholdPiece& p = pieces[i];
        if (p.gone || m.pieces[i] == nullptr || m.pieces[i]->model == nullptr) continue;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, p.position.x, p.position.y, p.position.z);
        // The foothold's yaw goes on before the piece's own tumble, so the pieces start out lined
        // up with the model they replace.
        if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
        if (p.angleZ) kvRotateZ(nullptr, p.angleZ);
        if (p.angleX) kvRotateX(nullptr, p.angleX);
        DrawModelCulled(static_cast<Model*>(m.pieces[i]->model), 1.0f);
        kvPopMatrix1();
    }
}

// One pass of the flying pieces; false once none is left.
bool MovePieces(Task* task) {
    TaskWork* tw = task->work;
    FootholdPiece* pieces = PiecesOf(tw);
    int left = 0;
    for (int i = 0; i < PieceCount(KindOf(tw)); ++i) {
        FootholdPiece& p = pieces[i];
        if (p.gone) continue;
        p.position = {p.position.x + p.velocity.x, p.position.y + p.velocity.y, p.position.z + p.velocity.z};
        // The fall is taken off before the drag, so a piece at rest gets -0.0686 on its first
        // pass, and its falling speed levels off near 3.43.
        p.velocity.y -= kPieceFall;
        p.velocity = {p.velocity.x * kPieceDrag, p.velocity.y * kPieceDrag, p.velocity.z * kPieceDrag};
        p.angleX = static_cast<int16_t>(p.angleX + p.spinX);
        p.angleZ = static_cast<int16_t>(p.angleZ + p.spinZ);
        const float dx = p.position.x - tw->position.x, dy = p.position.y - tw->position.y,
                    dz = p.position.z - tw->position.z;
        // Measured from the foothold's own place, not from where the piece started. A gone piece
        // is skipped from then on.
        if (dx * dx + dy * dy + dz * dz > kPieceGoneDistance * kPieceGoneDistance) {
            p.gone = 1;
            // The walkway is no longer solid once its first piece has gone.
            ReleaseNode(task);
        } else {
            ++left;
        }
    }
    return left > 0;
}

void MarkStoodOn(Task* task) {
    TaskWork* tw = task->work;
    CannonTarget* entry = EntryOf(tw);
    const FootholdKind k = KindOf(tw);
    // Of the breakable kinds only these two report being stood on; kEdge1 does not. Only player 0
    // counts.
    if (entry == nullptr || (k != kTalap0 && k != kConnect0)) return;
    if (IsPlayerOnObject(0, task)) entry->flags |= kTargetStoodOn;
    else entry->flags &= static_cast<uint8_t>(~kTargetStoodOn);
}

void FollowAndMarkNear(TaskWork* tw) {
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) {
        // The collision node holds its own position and yaw, so they are copied over on each pass
        // or players would stand on the old place.
        node->position = tw->position;
        node->rotation[1] = tw->rotation.y;
    }
    bool near = false;
    for (int slot = 0; slot < 2; ++slot) {
        const TaskWork* p = PlayerTaskWorks[slot];
        if (p == nullptr) continue;
        const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                    dz = p->position.z - tw->position.z;
        near |= dx * dx + dy * dy + dz * dz < kNearSq;
    }
    // Set when either player is within 300 and cleared otherwise; an empty player slot is skipped.
    if (near) tw->flags |= kNearPlayerFlag;
    else tw->flags &= static_cast<uint16_t>(~kNearPlayerFlag);
}

void FootholdExec(Task* task) {
    // With bit 0 of the mask clear the pass does nothing at all, not even the range test.
    if (!(LandGroupMask & 1)) return;
    if (KillIfOutOfRangeSq(task, kFootholdRangeSq)) return;
    TaskWork* tw = task->work;
    DrawFoothold(task);
    if (PiecesOf(tw) != nullptr && !MovePieces(task)) {
        // The end of a break: the mode leaves whole, so neither the model nor its collision comes
        // back, and the pointer is cleared so that the destructor does not free the array again.
        tw->mode = kFootholdGone;
        FreeMemory(PiecesOf(tw));
        PiecesOf(tw) = nullptr;
        if (CannonTarget* entry = EntryOf(tw)) entry->flags |= kTargetGone;
    }
    MarkStoodOn(task);
    // The piece test is needed because the mode is still whole while the pieces fly.
    if (tw->mode == kFootholdWhole && PiecesOf(tw) == nullptr) FollowAndMarkNear(tw);
    if (tw->collision != nullptr && tw->mode == kFootholdWhole) RegisterCollision(tw);
    RunChildTasks(task);
}

void FootholdDestructor(Task* task) {
    TaskWork* tw = task->work;
    FreeMemory(PiecesOf(tw));
    PiecesOf(tw) = nullptr;
    FreeRailPath(task);
    // Gives up the registry entry, so the registry does not go on naming an owner that has ended.
    ReleaseCannonTarget(tw);
}

void SetUp(Task* task, FootholdKind kind) {
    static const CollisionEntry kConnectShapes[2] = {
        {0, kShapeBox, 0x77, 0, 0, {-30, 0, 0}, 28.0f, 6.0f, 30.0f, 0, {0, 0, 0}},
        {0, kShapeBox, 0x77, 0, 0, {30, 0, 0}, 28.0f, 6.0f, 30.0f, 0, {0, 0, 0}},
    };
    TaskWork* tw = task->work;
    // Stored before anything else, as KindOf reads it in the draw and break routines. The cleared
    // words after it matter as well: a leftover piece pointer would pass for a broken foothold.
    tw->subMode = kind;
    tw->spareWord = 0;
    tw->objectPtr = nullptr;
    tw->workPtrA = nullptr;
    PiecesOf(tw) = nullptr;
    task->display = DrawFoothold;
    task->destructor = FootholdDestructor;
    // A kind with no whole model gets no collision node but is otherwise set up in full.
    if (const ObjectNode* whole = FootholdModels[kind].whole) {
        if (ObjectNode* node = NewDynamicNodeFrom(whole, tw, {.yawOnly = true})) {
            tw->objectPtr = node;
            RegisterDynamicCollision(kind == kEdge1 ? kEdgeLand : kFootholdLand, task, node);
        }
    }
    if (kind == kConnect0) InitCollision(task, kConnectShapes, 2, 4);
    if (Breakable(kind)) {
        // With no entry to be had, the foothold still works but has no break callback.
        if (CannonTarget* entry = RegisterCannonTarget(tw)) {
            // The placed x scale carries the identifier, cut to a whole number: 3.0 gives 3.
            entry->identifier = static_cast<uint8_t>(static_cast<int32_t>(tw->scale.x));
            entry->kind = kind == kEdge1 ? kTargetEdgeFoothold : kTargetFoothold;
            entry->onBreak = BreakFoothold;
        }
    }
    if (kind == kEdge1) BuildRailPath(task, kEdgeRide);
    if (IsCylinder(kind)) CreateCylinderPole(task);
    tw->mode = kFootholdWhole;
}

// ---- chunks ----

struct Chunk {
    Vec3 position, velocity;
    int32_t angleX, angleY, angleZ;
    int32_t spinX, spinZ;
};
// One heap block per chunk task. It owns the chunk array, and ChunkDestructor frees the two
// together.
struct ChunkSet {
    int32_t count;
    float gravity;
    float scale;
    Chunk* chunks;
};

ChunkSet*& ChunkSetOf(TaskWork* tw) { return reinterpret_cast<ChunkSet*&>(tw->workPtrB); }

// A turn per pass between -5 and 5 degrees in 16-bit angle units: a random 0.75 gives 2.5 degrees,
// or 455.
int32_t RandomSpin() { return static_cast<int32_t>((10.0f * Random01() - 5.0f) * 65536.0f / 360.0f); }

void ChunkDestructor(Task* task) {
    ChunkSet*& set = ChunkSetOf(task->work);
    if (set == nullptr) return;
    // The array goes first because it is reached through the set.
    FreeMemory(set->chunks);
    FreeMemory(set);
    set = nullptr;
}

void DrawChunks(Task* task) {
    TaskWork* tw = task->work;
    const ChunkSet* set = ChunkSetOf(tw);
    auto* object = static_cast<ObjectNode*>(tw->objectPtr);
    if (LogicPassesLeft != 0 || set == nullptr || object == nullptr) return;
    SetStageObjectTexlist();
    for (int i = 0; i < set->count; ++i) {
        const Chunk& c = set->chunks[i];
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, c.position.x, c.position.y, c.position.z);
        if (c.angleX) kvRotateX(nullptr, c.angleX);
        if (c.angleZ) kvRotateZ(nullptr, c.angleZ);
        DrawObjectCulled(object, 1.0f);
        kvPopMatrix1();
    }
}

void ChunkExec(Task* task) {
    if (KillIfOutOfRangeSq(task, 2250100.0f)) return;
    TaskWork* tw = task->work;
    ChunkSet* set = ChunkSetOf(tw);
    // Counted afresh on every pass. A chunk out of reach is not removed but goes on moving and
    // being drawn; the task ends once all are out together.
    int far = 0;
    for (int i = 0; i < set->count; ++i) {
        Chunk& c = set->chunks[i];
        c.position = {c.position.x + c.velocity.x, c.position.y + c.velocity.y, c.position.z + c.velocity.z};
        c.angleX += c.spinX;
        c.angleZ += c.spinZ;
        c.velocity.y += set->gravity;
        const float dx = c.position.x - tw->position.x, dy = c.position.y - tw->position.y,
                    dz = c.position.z - tw->position.z;
        if (dx * dx + dy * dy + dz * dz >= kPieceGoneDistance * kPieceGoneDistance) ++far;
    }
    if (far == set->count) {
        FreeTask(task);
        // Returns before drawing, as the chunks may not be touched after the task is freed.
        return;
    }
    DrawChunks(task);
}

} // namespace

// Null unless the foothold is shattering.
const FootholdPiece* FootholdPieces(const TaskWork* tw) { return static_cast<const FootholdPiece*>(tw->workPtrB); }

void FootholdMain(Task* task, FootholdKind kind) {
    // Returns with the exec routine unchanged, so set-up can still happen on a later pass.
    if (!(LandGroupMask & 1)) return;
    if (KillIfOutOfRangeSq(task, kFootholdRangeSq)) return;
    SetUp(task, kind < kFootholdKinds ? kind : kTalap1);
    task->exec = FootholdExec;
    FootholdExec(task);
}

// Swaps a whole foothold for flying pieces. The point and velocity are those of the blow and must
// not be null. A second call while the pieces fly, or after they have gone, does nothing; with no
// pieces in the model or no memory the foothold stays whole.
void BreakFoothold(TaskWork* owner, const Vec3* point, const Vec3* velocity) {
    if (owner == nullptr || owner->mode != kFootholdWhole || PiecesOf(owner) != nullptr) return;
    const FootholdKind kind = KindOf(owner);
    const int32_t count = PieceCount(kind);
    if (count == 0) return;
    auto* pieces = static_cast<FootholdPiece*>(AllocMemoryZero(static_cast<uint32_t>(count), sizeof(FootholdPiece)));
    if (pieces == nullptr) return;
    const Vec3 hit{point->x - owner->position.x, point->y - owner->position.y, point->z - owner->position.z};
    for (int i = 0; i < count; ++i) {
        const ObjectNode* node = FootholdModels[kind].pieces[i];
        const Vec3 at = node != nullptr ? node->position : Vec3{};
        Vec3 d{at.x - hit.x, at.y - hit.y, at.z - hit.z};
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const float speed = Random01() * 0.3f + 1.5f;
        // Pushes the piece away from the blow at 1.5 to 1.8 a pass. One lying exactly at the hit
        // point has no direction and goes straight up, which also avoids dividing by zero.
        d = l > 0.0f ? Vec3{d.x / l * speed, d.y / l * speed, d.z / l * speed} : Vec3{0.0f, speed, 0.0f};
        d = TurnedByYaw(d, owner->rotation.y);
        const Vec3 start = TurnedByYaw(at, owner->rotation.y);
        FootholdPiece& p = pieces[i];
        p.position = {owner->position.x + start.x, owner->position.y + start.y, owner->position.z + start.z};
        // A fifth of the blow's velocity is added, so a blow moving at 10 carries each piece along
        // by 2.
        p.velocity = {d.x + velocity->x * 0.2f, d.y + velocity->y * 0.2f, d.z + velocity->z * 0.2f};
        // The spin runs from -0x400 up to 0x400, about 5.6 degrees a pass either way; a random 0.5
        // gives none.
        p.spinX = static_cast<int16_t>(static_cast<int32_t>(Random01() * 0x800) - 0x400);
        p.spinZ = static_cast<int16_t>(static_cast<int32_t>(Random01() * 0x800) - 0x400);
    }
    // Stored only once every piece is filled in. From here on the foothold owns the array and the
    // drawing changes over to the pieces.
    PiecesOf(owner) = pieces;
    SpawnChunks(&owner->position, kChunkSpeed, kChunkGravity, kChunkCount, 1);
    if (CannonTarget* entry = EntryOf(owner)) entry->flags |= kTargetShattering;
}

// Throws a handful of chunks from a point as a task of its own. It returns null when the count is
// not positive or when memory or the task cannot be had, and then keeps nothing allocated.
Task* SpawnChunks(const Vec3* point, float speed, float gravity, int32_t count, int32_t) {
    if (count <= 0) return nullptr;
    auto* chunks = static_cast<Chunk*>(AllocMemoryZero(static_cast<uint32_t>(count), sizeof(Chunk)));
    auto* set = static_cast<ChunkSet*>(AllocMemoryZero(1, sizeof(ChunkSet)));
    Task* task = chunks != nullptr && set != nullptr ? CreateTask(kTaskWork, 3, ChunkExec) : nullptr;
    if (task == nullptr) {
        FreeMemory(chunks);
        FreeMemory(set);
        return nullptr;
    }
    // Every chunk is thrown at twice the given speed: doubling it chunk by
    // chunk would send the later ones past the 300 of their range at once.
    const float s = 2.0f * speed;
    for (int i = 0; i < count; ++i) {
        Chunk& c = chunks[i];
        c.position = *point;
        const float rx = Random01(), ry = Random01(), rz = Random01();
        // With a speed of 3, s is 6 and each axis gets a value from -3 to 3, so chunks scatter to
        // all sides.
        c.velocity = {(rx - 0.5f) * s, (ry - 0.5f) * s, (rz - 0.5f) * s};
        c.spinX = RandomSpin();
        c.spinZ = RandomSpin();
    }
    *set = {count, gravity, 1.0f, chunks};
    TaskWork* tw = task->work;
    // ChunkExec measures each chunk's distance from this place, so it has to be the point of the
    // throw.
    tw->position = *point;
    tw->objectPtr = ChunkObject;
    // Hands the memory to the task; from here ChunkDestructor is responsible for it.
    ChunkSetOf(tw) = set;
    task->display = DrawChunks;
    task->destructor = ChunkDestructor;
    return task;
}
