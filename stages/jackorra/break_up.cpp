/*
 * Breaks a node tree into loose pieces and runs them until none is alive. CreateBreakUp makes the
 * task, and BuildBreakUpPieces fills its header with a copy of the parameters, shifted to the
 * caller's place, and an array sized by the node count. CreatePieceFromNode walks the tree on the
 * matrix stack, so a piece starts with its own world position, angles and velocity and needs no
 * parent afterwards. On each pass BreakUpExec draws, then spawns effects, then moves the pieces.
 * BreakUpDestructor releases the texlist, the pieces and the header.
 */
#include "stages/jackorra/break_up.h"

#include <cmath>
#include <cstring>

#include "core/draw/model_drawers.h"
#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "stages/common/shared_destructors.h"

namespace {

constexpr int32_t kBreakUpList = 3;
constexpr float kAboveFloor = 0.1f;
constexpr float kSparkleChance = 0.3f, kPuffRise = 1.0f, kPuffDrift = 0.2f;

void TurnZYX(const Angle r[3]) {
    if (r[2]) kvRotateZ(nullptr, r[2]);
    if (r[1]) kvRotateY(nullptr, r[1]);
    if (r[0]) kvRotateX(nullptr, r[0]);
}

// Centred on zero: a spread parameter of 3 arrives here as s = 6 and gives -3 to 3.
float Spread(float s) { return (Random01() - 0.5f) * s; }

Angle RandomSpin() { return crt_rand() & 0xFFFF; }

bool Alive(const BreakPiece& p) { return (p.flags & BreakPieceFlag::Ended) == 0; }

float SparkleSize(const BreakPiece& p, const BreakUpParams& params) {
    return p.model->radius * params.sparklePerRadius;
}

// The header's rotation stands for the parent of the top nodes.
int32_t CreatePieces(const ObjectNode* node, const Angle parentRotation[3], BreakUpHeader* header, int32_t index) {
    // CreatePieceFromNode goes down to the children but not across to the siblings of its node, so
    // the top row is walked here. The index bound keeps the walk inside the array.
    for (; node != nullptr && index < static_cast<int32_t>(header->count); node = node->sibling) {
        BreakPiece parent{};
        std::memcpy(parent.rotation, parentRotation, sizeof(parent.rotation));
        index = CreatePieceFromNode(node, &parent, header, index);
    }
    return index;
}

} // namespace

int32_t CreatePieceFromNode(const ObjectNode* node, const BreakPiece* parent, BreakUpHeader* header, int32_t index) {
    const BreakUpParams& p = header->params;
    BreakPiece& piece = header->pieces[index++];
    kvPushMatrix(nullptr);
    Matrix m{};
    kvGetMatrix(&m);
    // The node's position is in its parent's frame, so it is transformed before this node's own
    // move and turn go onto the stack for its children.
    kvTransformPoint(&m, &node->position, &piece.position);
    kvTranslate(nullptr, node->position.x, node->position.y, node->position.z);
    TurnZYX(node->rotation);
    piece.model = static_cast<Model*>(node->model);
    // Pieces are drawn later without their parents' matrices, so each carries the angles summed
    // down its branch. The children read them through &piece, so they must be set before the
    // recursion.
    for (int a = 0; a < 3; ++a) piece.rotation[a] = node->rotation[a] + parent->rotation[a];
    // A piece under the floor starts just above it (not at 0.1 whatever
    // the floor's height).
    if (piece.position.y - kAboveFloor < p.floor) piece.position.y = p.floor + kAboveFloor;
    const float s = 2.0f * p.spread;
    // A push away from the centre that grows with distance: strength 1 and divisor 10 give k =
    // 0.2, so a piece 5 units out in x gains 1.0 of x velocity. A divisor of 0 turns the push off.
    const float k = p.radialDivisor != 0.0f ? 2.0f * p.radialStrength / p.radialDivisor : 0.0f;
    const Vec3 d{piece.position.x - p.centre.x, piece.position.y - p.centre.y, piece.position.z - p.centre.z};
    piece.velocity.x = Spread(s) + p.velocity.x + d.x * k;
    piece.velocity.y = Spread(s) + p.velocity.y + d.y * k;
    piece.velocity.z = Spread(s) + p.velocity.z + d.z * k;
    for (Angle& spin : piece.spin) spin = RandomSpin();
    piece.flags = 0;
    if ((node->flags & kNodeNoChildren) == 0) {
        for (const ObjectNode* c = node->child; c != nullptr && index < static_cast<int32_t>(header->count);
             c = c->sibling)
            index = CreatePieceFromNode(c, &piece, header, index);
    }
    kvPopMatrix1();
    return index;
}

// Null means an allocation failed and nothing is left held. A node count of 0 still gives a
// header, with null pieces, and BreakUpExec then frees the task on its first run.
BreakUpHeader* BuildBreakUpPieces(const BreakUpParams* params, const Vec3& position, const Angle rotation[3],
                                  const Vec3& velocity, const Vec3& acceleration, float floorOffset) {
    const int32_t count = CountObjectTreeNodesUnflagged(params->tree);
    auto* header = static_cast<BreakUpHeader*>(AllocMemory(sizeof(BreakUpHeader)));
    if (header == nullptr) return nullptr;
    auto* pieces = count > 0 ? static_cast<BreakPiece*>(AllocMemoryZero(count, sizeof(BreakPiece))) : nullptr;
    if (count > 0 && pieces == nullptr) {
        FreeMemory(header);
        return nullptr;
    }
    header->count = static_cast<uint32_t>(count);
    header->pieces = pieces;
    // The sums below go into the copy; added to the caller's table they would pile up from one
    // break-up to the next.
    header->params = *params;
    BreakUpParams& p = header->params;
    if (p.texlist != nullptr) LoadTexlist(p.texlist);
    p.centre = {p.centre.x + position.x, p.centre.y + position.y, p.centre.z + position.z};
    for (int a = 0; a < 3; ++a) p.rotation[a] += rotation[a];
    p.velocity = {p.velocity.x + velocity.x, p.velocity.y + velocity.y, p.velocity.z + velocity.z};
    p.acceleration = {p.acceleration.x + acceleration.x, p.acceleration.y + acceleration.y,
                      p.acceleration.z + acceleration.z};
    p.floor += floorOffset;
    Matrix identity{};
    kvLoadIdentity(&identity);
    // Starting from the identity makes the positions read off the stack world positions, whatever
    // matrix was current.
    kvPushMatrix(&identity);
    kvTranslate(nullptr, p.centre.x, p.centre.y, p.centre.z);
    TurnZYX(p.rotation);
    CreatePieces(p.tree, p.rotation, header, 0);
    kvPopMatrix1();
    return header;
}

Task* CreateBreakUp(const Vec3& position, const Angle rotation[3], const Vec3& velocity, const Vec3& acceleration,
                    float floorOffset, const BreakUpParams* params) {
    Task* task = CreateTask(kTaskWork, kBreakUpList, InitBreakUpTask);
    if (task == nullptr) return nullptr;
    task->work->position = position;
    BreakUpHeader* header = BuildBreakUpPieces(params, position, rotation, velocity, acceleration, floorOffset);
    if (header == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    task->work->objectPtr = header;
    StartRumbleTimed(0, 0);
    PlaySound(kBreakUpSound, nullptr, 0, 0);
    return task;
}

BreakUpHeader* BreakUpOf(Task* task) { return static_cast<BreakUpHeader*>(task->work->objectPtr); }

void InitBreakUpTask(Task* task) {
    task->exec = BreakUpExec;
    task->display = BreakUpDisplay;
    task->destructor = BreakUpDestructor;
}

// A piece that ends during the flight step still counts as alive there, so the task goes on the
// pass after its last piece ended. The destructor frees the header, so h must not be used after
// FreeTask.
void BreakUpExec(Task* task) {
    BreakUpHeader* h = BreakUpOf(task);
    if (h == nullptr || !DrawBreakPieces(h)) {
        FreeTask(task);
        return;
    }
    int32_t alive = 0;
    for (uint32_t i = 0; i < h->count; ++i) alive += UpdateBreakPieceEffects(h->pieces[i], h->params);
    if (alive == 0) {
        FreeTask(task);
        return;
    }
    alive = 0;
    for (uint32_t i = 0; i < h->count; ++i) alive += UpdateBreakPieceFlight(h->pieces[i], h->params);
    if (alive == 0) FreeTask(task);
}

void BreakUpDisplay(Task* task) {
    if (const BreakUpHeader* h = BreakUpOf(task)) DrawBreakPieces(h);
}

void BreakUpDestructor(Task* task) {
    BreakUpHeader* h = BreakUpOf(task);
    if (h == nullptr) return;
    if (h->params.texlist != nullptr) ReleaseTexlistSafe(h->params.texlist);
    FreeMemory(h->pieces);
    FreeMemory(h);
    task->work->objectPtr = nullptr;
}

bool DrawBreakPieces(const BreakUpHeader* header) {
    if (header->params.texlist != nullptr) SetTexlist(header->params.texlist);
    bool alive = false;
    for (uint32_t i = 0; i < header->count; ++i) {
        DrawBreakPiece(header->pieces[i]);
        alive = alive || Alive(header->pieces[i]);
    }
    return alive;
}

// A landed piece is hidden at once, though it stays alive to slide on and give its puff.
void DrawBreakPiece(const BreakPiece& piece) {
    if (!Alive(piece) || (piece.flags & BreakPieceFlag::Landed) || piece.model == nullptr || LogicPassesLeft != 0)
        return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, piece.position.x, piece.position.y, piece.position.z);
    TurnZYX(piece.rotation);
    DrawModelCulled(piece.model, 1.0f);
    kvPopMatrix1();
}

int32_t UpdateBreakPieceFlight(BreakPiece& piece, const BreakUpParams& p) {
    if (!Alive(piece)) return 0;
    Vec3& at = piece.position;
    Vec3& v = piece.velocity;
    // Looks one step ahead, from either side of the floor: with floor 0, y 0.5 and v.y -0.7 the
    // next height would be -0.2, so the piece lands. Its height stays at 0.5, since landed pieces
    // move only in x and z.
    const bool crosses = (at.y >= p.floor && at.y + v.y < p.floor) || (at.y < p.floor && at.y + v.y >= p.floor);
    if ((piece.flags & BreakPieceFlag::Landed) || crosses) {
        at.x += v.x;
        at.z += v.z;
        v.x = (v.x + p.acceleration.x) * p.drag;
        v.z = (v.z + p.acceleration.z) * p.drag;
        // The landing pass zeroes spin x, which then counts passes: 1 on the next, 40 on the
        // fortieth, and 41 is over kLandedPasses and ends the piece.
        if ((piece.flags & BreakPieceFlag::Landed) == 0) {
            piece.flags |= BreakPieceFlag::Landed;
            piece.spin[0] = 0;
        } else if (++piece.spin[0] > kLandedPasses) {
            piece.flags |= BreakPieceFlag::Ended;
        }
        return 1;
    }
    at = {at.x + v.x, at.y + v.y, at.z + v.z};
    v = {(v.x + p.acceleration.x) * p.drag, (v.y + p.acceleration.y) * p.drag, (v.z + p.acceleration.z) * p.drag};
    for (int a = 0; a < 3; ++a) piece.rotation[a] += piece.spin[a];
    // Measured after the move and only in the air; a piece that ends out here gives no puff.
    const float dx = at.x - p.centre.x, dy = at.y - p.centre.y, dz = at.z - p.centre.z;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) > p.endDistance) piece.flags |= BreakPieceFlag::Ended;
    return 1;
}

int32_t UpdateBreakPieceEffects(BreakPiece& piece, const BreakUpParams& p) {
    if (!Alive(piece)) return 0;
    // A node without a model still flies and counts as alive, but has no radius or centre for
    // effects.
    if (piece.model == nullptr) return 1;
    const Vec3 centre{piece.position.x + piece.model->center.x, piece.position.y + piece.model->center.y,
                      piece.position.z + piece.model->center.z};
    if ((piece.flags & BreakPieceFlag::Landed) == 0) {
        if (Random01() < kSparkleChance) {
            const Vec3 still{0.0f, 0.0f, 0.0f};
            SpawnSpriteFxSpin(&centre, &still, SparkleSize(piece, p) + Random01() * p.sparkleRandom);
        }
    } else if (piece.spin[0] == 0) {
        // Effects run before flight, which raises spin x to 1, so the puff comes once, on the pass
        // after the landing.
        const Vec3 drift{piece.velocity.x * kPuffDrift, kPuffRise, piece.velocity.z * kPuffDrift};
        SpawnSpriteFxTumbleG(&centre, &drift, 2.0f * (SparkleSize(piece, p) + p.sparkleRandom));
    }
    return 1;
}
