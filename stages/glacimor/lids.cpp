/*
 * Runs a lid through three modes: intact, breaking and broken. InitLid builds the record, a
 * one-model land node and an upright collision cylinder. Each LidExec draws, asks LidBreakCheck
 * whether a blow is strong enough, and on a yes with a hit normal lets Break allocate and launch
 * the pieces. MovePieces then advances them until all have dropped far enough, when their memory
 * is freed. The land node switches from the intact model to the rim as the mode changes, and the
 * collision entry goes off some frames later. The record owns the piece array but only borrows the
 * model trees.
 */
#include "stages/glacimor/lids.h"

#include <cmath>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common_routines.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/glacimor/placed.h"
#include "stages/glacimor/rolling_rock.h"

LidModelSet LidModels{};

namespace {

constexpr uint8_t kLidCollisionKind = 5;
constexpr float kLidHeight = 8.0f, kLidNear = 16.0f;
// The radius of 1 is replaced in InitLid by 0.6 of the intact model's radius.
constexpr CollisionEntry kLidShape = {0, kShapeUprightCylinder, 0x70, 0xE0, 0x2000, {0, 0, 0}, 1.0f, kLidHeight, 0, 0,
                                      {0, 0, 0}};
constexpr uint16_t kQuietFrames = 10;

// The lid's work: frames the break has not held, its land node and record.
uint16_t& Quiet(TaskWork* tw) { return tw->spareWord; }
ObjectNode* NodeOf(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }
LidRecord* RecordOf(const TaskWork* tw) { return static_cast<LidRecord*>(tw->workPtrB); }

Model* ModelOf(const ObjectNode* n) { return n != nullptr ? static_cast<Model*>(n->model) : nullptr; }
float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void StartLid(Task* task, ObjectNode* intact, ObjectNode* broken, int32_t pieces) {
    InitLid(task, intact, broken, pieces);
}

// With Random01 between 0 and 1 the result lies between -2048 and 2048, so a piece can turn either
// way.
int32_t RandomSpin() { return static_cast<int32_t>((Random01() - 0.5f) * 4096.0f); }

// Throws the pieces out from where the lid was struck.
void Break(Task* task, LidRecord* r, const float n[3]) {
    TaskWork* tw = task->work;
    // The memory is taken before the mode changes: if there is none, the lid stays intact and a
    // later blow can try again.
    if (r->pieces == nullptr) r->pieces = static_cast<LidPiece*>(AllocMemoryZero(static_cast<uint32_t>(r->count), sizeof(LidPiece)));
    if (r->pieces == nullptr) return;
    tw->mode = kLidBreaking;
    const Model* intact = ModelOf(r->intact);
    // This divides the distance below, so a missing or zero radius becomes 1.
    const float radius = intact != nullptr && intact->radius > 0.0f ? intact->radius : 1.0f;
    int32_t i = 0;
    // Children and piece records pair up by order, stopping at whichever runs out first. DrawLid
    // walks them the same way, so the order of the children must not change in between.
    for (const ObjectNode* p = r->broken != nullptr ? r->broken->child : nullptr; p != nullptr && i < r->count;
         p = p->sibling, ++i) {
        const Model* m = ModelOf(p);
        const Vec3 place{p->position.x + (m ? m->center.x : 0.0f), p->position.y + (m ? m->center.y : 0.0f),
                         p->position.z + (m ? m->center.z : 0.0f)};
        const float dx = place.x - n[0], dz = place.z - n[2];
        // f already holds the distance and is multiplied by dx and dz again, so outward speed
        // grows with the distance squared. With radius 20, a piece 10 away along x gets f = 0.05
        // and a speed of 0.5.
        const float f = std::sqrt(dx * dx + dz * dz) / radius * 0.1f;
        LidPiece& piece = r->pieces[i];
        // The upward speed falls between -0.03 and 1.17, so nearly all pieces rise at first.
        piece.velocity = {f * dx, (4.0f * Random01() - 0.1f) * 0.3f, f * dz};
        for (int k = 0; k < 3; ++k) {
            piece.spin[k] = RandomSpin();
            piece.rotation[k] = 0;
        }
        piece.offset = {};
        const float g = 0.9f + 0.2f * Random01();
        const Vec3 at{tw->position.x + place.x, tw->position.y + place.y, tw->position.z + place.z};
        const Vec3 v{g * f * dx, g * 0.1f, g * f * dz};
        SpawnSpriteFxTumble(&at, &v, 1.0f);
    }
    PlaySound(kLidBreakSound, task, 0, 0);
    const Vec3 centre = tw->position;
    const Vec3 up{0.0f, (0.6f + 0.2f * Random01()) * 0.1f, 0.0f};
    SpawnSpriteFxTumble(&centre, &up, 1.2f);
}

// Returns true once every offset is below kLidPiecesGone. Records left without a child start
// zeroed but fall under the same pull, so they do not keep the lid in its breaking mode.
bool MovePieces(LidRecord* r) {
    bool allGone = true;
    for (int32_t i = 0; r->pieces != nullptr && i < r->count; ++i) {
        LidPiece& p = r->pieces[i];
        // h holds back the sideways movement: none at or above the starting height, half at 10
        // below, full past 20 below. A piece thus goes straight up and down before it spreads,
        // while its sideways speed is already fading.
        const float h = p.offset.y < -20.0f ? 1.0f : p.offset.y < 0.0f ? -0.05f * p.offset.y : 0.0f;
        p.offset.x += h * p.velocity.x;
        p.offset.z += h * p.velocity.z;
        p.offset.y += p.velocity.y;
        for (int k = 0; k < 3; ++k) {
            p.rotation[k] += p.spin[k];
            // A fresh spin each frame makes the pieces tumble unevenly instead of turning
            // steadily.
            p.spin[k] = RandomSpin();
        }
        p.velocity.x *= 0.91f;
        p.velocity.z *= 0.91f;
        // Pull and drag settle at a fall of about 0.81 a frame, as (-0.81 - 0.08) * 0.91 gives
        // -0.81 again. At that speed 200 units take roughly 250 frames.
        p.velocity.y = (p.velocity.y - 0.08f) * 0.91f;
        if (!(p.offset.y < kLidPiecesGone)) allGone = false;
    }
    return allGone;
}

// Draws the node's own model and none of its children, so passing the broken root shows the rim
// alone.
void DrawModelAt(ObjectNode* node, const Vec3& at, const int32_t* rotation) {
    Model* m = ModelOf(node);
    if (m == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    if (rotation != nullptr) {
        if (rotation[2]) kvRotateZ(nullptr, rotation[2]);
        if (rotation[0]) kvRotateX(nullptr, rotation[0]);
        if (rotation[1]) kvRotateY(nullptr, rotation[1]);
    }
    DrawModelCulled(m, 1.0f);
    kvPopMatrix1();
}

} // namespace

// The four results share 0x08000005; only the bits under 0x60000000 differ, stepping down as the
// size grows. The limits are exclusive: 29.9 gives 0x68000005, while 30 already gives 0x48000005.
uint32_t LidNodeFlags(float size) {
    if (size < 30.0f) return 0x68000005;
    if (size < 100.0f) return 0x48000005;
    if (size < 200.0f) return 0x28000005;
    return 0x08000005;
}

// Both medium lids share the intact model and differ in the broken tree. The last number caps how
// many of that tree's children fly as pieces.
void LidMainM(Task* task) { StartLid(task, LidModels.medium, LidModels.mediumBrokenA, 13); }
void LidMainM2(Task* task) { StartLid(task, LidModels.medium, LidModels.mediumBrokenB, 13); }
void LidMainL(Task* task) { StartLid(task, LidModels.large, LidModels.largeBroken, 17); }

void InitLid(Task* task, ObjectNode* intact, ObjectNode* broken, int32_t pieces) {
    // The range test comes first so that a lid killed here sets nothing up; kLidRangeSq is 1000
    // squared.
    if (KillIfOutOfRangeSq(task, kLidRangeSq)) return;
    TaskWork* tw = task->work;
    task->exec = LidExec;
    task->display = DrawLid;
    task->destructor = LidDestructor;
    tw->mode = kLidIntact;
    Quiet(tw) = 0;
    auto* r = static_cast<LidRecord*>(AllocMemoryZero(1, sizeof(LidRecord)));
    tw->workPtrB = r;
    // Short of memory, the lid is nothing: it draws and holds nothing.
    if (r == nullptr) return;
    r->count = pieces;
    r->intact = intact;
    r->broken = broken;
    const Model* model = ModelOf(intact);
    AddLidNode(task, model);
    if (InitCollision(task, &kLidShape, 1, kLidCollisionKind) && model != nullptr) {
        // The overall collision radius is refreshed right after this, since it has to follow the
        // entry's new size.
        if (CollisionEntry* e = GetCollisionEntry(tw, 0)) e->a = model->radius * 0.6f;
        UpdateCollisionRadiusOfInfo(tw->collision);
    }
}

void AddLidNode(Task* task, const Model* intact) {
    TaskWork* tw = task->work;
    if (intact == nullptr) return;
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr) return;
    std::memset(node, 0, sizeof *node);
    node->flags = kNodeNoChildren;
    node->model = const_cast<Model*>(intact);
    node->position = tw->position;
    node->rotation[1] = tw->rotation.y;
    node->scale = {1.0f, 1.0f, 1.0f};
    tw->objectPtr = node;
    // This is the reach from the lid's origin, not from the model's centre, plus a margin. A
    // centre at (3, 0, 4) with radius 25 gives 5 + 25 + 16 = 46, hence flags 0x48000005.
    const float size = Length(intact->center) + intact->radius + 16.0f;
    RegisterDynamicCollision(LidNodeFlags(size), task, node);
}

void UpdateLidNode(const Model* model, LidRecord* record, Task* task) {
    (void)record;
    TaskWork* tw = task->work;
    ObjectNode* node = NodeOf(tw);
    if (node == nullptr) return;
    node->model = const_cast<Model*>(model);
    // With no model the node stays allocated but has nothing to stand on, and the near flag must
    // not linger from an earlier frame.
    if (model == nullptr) {
        tw->flags &= static_cast<uint16_t>(~kGlacimorPlayerNear);
        return;
    }
    node->position = tw->position;
    node->rotation[1] = tw->rotation.y;
    const float s = kvSin(tw->rotation.y), c = kvCos(tw->rotation.y);
    // Turns the model's centre by the lid's yaw. At a quarter turn, with s = 1 and c = 0, a centre
    // 5 along x lands 5 along negative z.
    const Vec3 centre{tw->position.x + model->center.x * c + model->center.z * s, tw->position.y + model->center.y,
                      tw->position.z - model->center.x * s + model->center.z * c};
    MarkPlayerNear(tw, centre, model->radius + kLidNear);
}

// The height reaches both ways from the lid, so kLidHeight of 8 covers 16 units in all. Points
// exactly on the edge are outside.
bool IsInsideLidCylinder(const Vec3* point, const Vec3* lid, float radius, float height) {
    const float dx = point->x - lid->x, dz = point->z - lid->z;
    return std::fabs(point->y - lid->y) < height && dx * dx + dz * dz < radius * radius;
}

int32_t LidBreakCheck(Task* task) {
    TaskWork* tw = task->work;
    const CollisionInfo* c = tw->collision;
    if (c != nullptr && (c->flags & kCollisionHit) != 0 && c->lastOtherEntry == 1 && c->lastOther != nullptr &&
        c->lastOther->owner != nullptr) {
        const Task* other = c->lastOther->owner;
        const ObjectMotionWork* m = ObjectMotion(other->motionWork);
        // A rock resting against the lid does not break it; it must be moving faster than
        // kLidRockSpeed in any direction.
        if (other->work != nullptr && other->work->spareByteA == kRockPreset && m != nullptr && Length(m->velocity) > kLidRockSpeed)
            return 1;
    }
    const TaskWork* player = PlayerTaskWorks[0];
    const PlayerMotionWork* pm = PlayerMotion(PlayerMotionWorks[0]);
    if (player == nullptr || pm == nullptr || PlayerCharacterOf(player) != Character::Gub) return 0;
    const CollisionEntry* e = c != nullptr && c->entries != nullptr ? &c->entries[0] : nullptr;
    // With no entry the radius is 0, which the strict test in IsInsideLidCylinder cannot pass, so
    // Gub breaks nothing.
    const float radius = e != nullptr ? e->a : 0.0f;
    if (!IsInsideLidCylinder(&player->position, &tw->position, radius, kLidHeight)) return 0;
    const float vy = pm->velocity.y;
    // The side decides which way Gub must move, with 3 units of slack below the lid's origin still
    // counting as above. Falling at -2 from above breaks it, landing at -1 does not, and from
    // beneath he needs more than 1.5 upward.
    if (player->position.y > tw->position.y - 3.0f) return vy < -kLidBreakSpeed ? 1 : 0;
    return vy > kLidBreakSpeed ? 1 : 0;
}

void LidExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kLidRangeSq)) return;
    TaskWork* tw = task->work;
    LidRecord* r = RecordOf(tw);
    DrawLid(task);
    if (r == nullptr) return;
    const bool breaks = LidBreakCheck(task) != 0;
    float n[3];
    // The pieces first move on the frame after Break, because MovePieces sits in the other branch.
    if (tw->mode == kLidIntact && breaks && GetLastHitNormal(tw, n)) Break(task, r, n);
    else if (tw->mode == kLidBreaking && MovePieces(r)) {
        FreeMemory(r->pieces);
        r->pieces = nullptr;
        tw->mode = kLidBroken;
    }
    // A frame with another breaking blow pauses this count but does not reset it.
    if (tw->mode != kLidIntact && !breaks && Quiet(tw) < 0xFFFF) ++Quiet(tw);
    // The entry is switched on every frame and off again below once due. It stays on through nine
    // quiet frames, goes off on the tenth, and the count is then held at 10 so that it stays off.
    EnableCollisionEntry(tw, 0);
    if (tw->mode == kLidIntact) {
        UpdateLidNode(ModelOf(r->intact), r, task);
    } else {
        // The mode may have changed just above, so the land becomes the rim in the same frame the
        // lid breaks.
        UpdateLidNode(ModelOf(r->broken), r, task);
        if (Quiet(tw) > kQuietFrames - 1) {
            DisableCollisionEntry(tw, 0);
            Quiet(tw) = kQuietFrames;
        }
    }
    RegisterCollision(tw);
}

void DrawLid(Task* task) {
    if (KillIfOutOfRangeSq(task, kLidRangeSq)) return;
    TaskWork* tw = task->work;
    const LidRecord* r = RecordOf(tw);
    const Model* intact = r != nullptr ? ModelOf(r->intact) : nullptr;
    if (LogicPassesLeft != 0 || intact == nullptr || !CheckObjectVisible(&tw->position, intact->radius + 16.0f)) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    const Vec3 origin{0, 0, 0};
    if (tw->mode == kLidIntact) {
        DrawModelAt(r->intact, origin, nullptr);
    } else {
        DrawModelAt(r->broken, origin, nullptr);
        int32_t i = 0;
        // Pieces are drawn only while breaking; afterwards their records are gone and just the rim
        // remains.
        for (ObjectNode* p = r->broken != nullptr ? r->broken->child : nullptr; tw->mode == kLidBreaking && p != nullptr &&
                                                                              r->pieces != nullptr && i < r->count;
             p = p->sibling, ++i) {
            const LidPiece& piece = r->pieces[i];
            const Vec3 at{p->position.x + piece.offset.x, p->position.y + piece.offset.y, p->position.z + piece.offset.z};
            DrawModelAt(p, at, piece.rotation);
        }
    }
    kvPopMatrix1();
}

void LidDestructor(Task* task) {
    TaskWork* tw = task->work;
    if (LidRecord* r = RecordOf(tw)) {
        // The piece array is still there if the lid goes away in the middle of a break. It must be
        // freed before the record that holds its pointer.
        if (r->pieces != nullptr) FreeMemory(r->pieces);
        FreeMemory(r);
        tw->workPtrB = nullptr;
    }
    ReleaseDynamicObject(task);
}
