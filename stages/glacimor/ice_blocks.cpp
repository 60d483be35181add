/*
 * Runs three kinds of ice object: an icicle that Zibex can hang from, a jump piece handed to a
 * shared routine, and blocks that are either solid or shatter when hit. The main functions set up
 * collision and then replace the task's exec, so set-up runs once. A shattering block changes exec
 * again on a hit and becomes a single task that moves and draws its pieces until they are spent.
 * Its rise, spread and spin live in the task's work and are common to all its pieces, which differ
 * only in their table entries.
 */
#include "stages/glacimor/ice_blocks.h"

#include <array>

#include "core/draw/model_drawers.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "objects/common/object_helpers.h"
#include "objects/common_routines.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "stages/glacimor/placed.h"

IcePieceModelSet IcePieceModels{};

namespace {

constexpr uint8_t kIceCollisionKind = 4;
constexpr uint8_t kPlayerCollisionKind = 0;
constexpr uint8_t kIceJumpClass = 9;
// The square of 1200 units.
constexpr float kIceJumpRangeSq = 1440000.0f;
constexpr int32_t kRisingStateLimit = 6;

// The icicle: its tip is its place and the point Zibex takes hold of; three
// lengths of ice rise from it to the root.
constexpr CollisionEntry kIcicleShapes[4] = {
    {0, kShapeCapsule, 0x77, 0, 0, {0, 62, 0}, 8, 12, 0, 0, {0, 0, 0}},
    {0, kShapeCapsule, 0x77, 0, 0, {0, 40, 0}, 6, 10, 0, 0, {0, 0, 0}},
    {0, kShapeCapsule, 0x77, 0, 0, {0, 22, 0}, 4, 8, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x70, 0, 0, {0, 4, 0}, 10, 0, 0, 0, {0, 0, 0}},
};
constexpr CollisionEntry kIceBlockShape = {0, kShapeCapsule, 0x20, 0xE0, 0, {0, 50, 0}, 26, 50, 0, 0, {0, 0, 0}};

// A player's body met the icicle's grab point this pass.
bool PlayerMetGrabPoint(const CollisionInfo* c, const TaskWork* player) {
    if (c == nullptr || player == nullptr || (c->flags & kCollisionHit) == 0) return false;
    // The hit slots fill from the front, and a negative otherEntry marks the end of the list.
    for (int i = 0; i < kCollisionHitSlots && c->hits[i].otherEntry >= 0; ++i) {
        const TaskWork* other = c->hits[i].other;
        if (c->hits[i].ownEntry == kIcicleGrabEntry && other == player && other->collision != nullptr &&
            other->collision->kind == kPlayerCollisionKind)
            return true;
    }
    return false;
}

// The shattering block's pieces: their rise speed, spread and spin.
float& PieceRise(TaskWork* tw) { return tw->workFloatB; }
float& PieceSpread(TaskWork* tw) { return tw->objectFloat; }
// These three name general fields of the work, so nothing else in a shattering block may store
// there.
int32_t& PieceSpin(TaskWork* tw) { return tw->workIntA; }

// The pieces of each shape lie on rings up the block, each flying out the
// way it faces.
constexpr std::array<std::array<IceBlockPiece, kIceBlockMaxPieces>, kIceBlockShapes> MakePieceTables() {
    std::array<std::array<IceBlockPiece, kIceBlockMaxPieces>, kIceBlockShapes> t{};
    for (int s = 0; s < kIceBlockShapes; ++s) {
        const int n = kIceBlockPieceCounts[s];
        const int perRing = 6;
        for (int i = 0; i < n; ++i) {
            // A slot is a sixth of a circle (10922) and each ring adds half a slot (5461) to the
            // flight angle only; the starting corners are the same on every ring. Piece 8 is ring
            // 1, slot 2: angle 21844 + 5461 = 27305, starting at x 12.1, y 45, z -7.
            const int32_t angle = (i % perRing) * (65536 / perRing) + (i / perRing) * 5461;
            const float r = 14.0f;
            // A rough circle: the corners of a hexagon.
            constexpr float kHexX[6] = {0.0f, 0.866f, 0.866f, 0.0f, -0.866f, -0.866f};
            constexpr float kHexZ[6] = {1.0f, 0.5f, -0.5f, -1.0f, -0.5f, 0.5f};
            t[s][i] = {r * kHexX[i % perRing], 15.0f + 30.0f * static_cast<float>(i / perRing),
                       r * kHexZ[i % perRing], angle};
        }
    }
    return t;
}
// Worked out at compile time. Entries past a shape's count stay zero and are not reached, as the
// drawing loop stops at the count.
constexpr auto kPieceTables = MakePieceTables();

void StartIceBlock(Task* task, int8_t shape, bool shatters) {
    if (KillIfOutOfRangeSq(task, kIceJumpRangeSq)) return;
    TaskWork* tw = task->work;
    // From here on mode is the shape's number, 0 to 2, which picks the models and the fragment
    // routine, not a step of the block's progress.
    tw->mode = shape;
    InitCollision(task, &kIceBlockShape, 1, kIceCollisionKind);
    // The values are set now, while the block is whole, so that the first fragment step finds them
    // ready.
    if (shatters) {
        PieceRise(tw) = kIceBlockRise;
        PieceSpread(tw) = 0.0f;
        PieceSpin(tw) = 0;
    }
    task->exec = shatters ? IceBlockBreakableExec : IceBlockSolidExec;
    task->display = DrawIceBlock;
    task->destructor = NullFunction;
}

void FragmentStep(Task* task, int shape) {
    if (KillIfOutOfRangeSq(task, kIceJumpRangeSq)) return;
    TaskWork* tw = task->work;
    // The rise shrinks with each step, so falling below the end value is what times the pieces'
    // life.
    if (PieceRise(tw) < kIceBlockRiseEnd) {
        KillObjectAndForget(task);
        return;
    }
    // In these game states the pieces hold still but are still drawn.
    if (!IsGameState16Or25()) {
        PieceSpin(tw) += kIceBlockSpinStep;
        PieceSpread(tw) += 1.0f;
        PieceRise(tw) -= kIceBlockRiseStep;
        // Moves the whole group: up while the rise is positive, down once it has turned negative.
        // The spread outwards is added piece by piece in the drawing.
        tw->position.y += PieceRise(tw);
    }
    if (LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    PlaceTurnedZXY(tw);
    for (int i = 0; i < kIceBlockPieceCounts[shape]; ++i) {
        const IceBlockPiece& p = kPieceTables[shape][i];
        DrawFallingIcePiece(task, p.angle, p.x, p.y, p.z, IcePieceModels.pieces[shape]);
    }
    kvPopMatrix1();
}

} // namespace

// ---- the hanging icicle ----

void IcicleMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    task->work->objectPtr = IcePieceModels.icicle;
    InitCollision(task, kIcicleShapes, 4, kIceCollisionKind);
    task->exec = IcicleExec;
    task->display = DrawIcicle;
    task->destructor = NullFunction;
}

void IcicleExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const CollisionInfo* c = tw->collision;
    TaskWork* player = PlayerTaskWorks[0];
    const MotionWork* mw = PlayerMotionWorks[0];
    const PlayerMotionWork* pm = PlayerMotion(mw);
    // The grab is for Zibex alone and for player slot 0; another character touching the tip only
    // meets its collision.
    if (PlayerMetGrabPoint(c, player) && pm != nullptr && PlayerCharacterOf(player) == Character::Zibex) {
        const Vec3 d{player->position.x - tw->position.x, player->position.y - tw->position.y,
                     player->position.z - tw->position.z};
        const Vec3& v = pm->velocity;
        // Zero vertical speed counts as rising too, so in modes below 6 the player must be moving
        // down to be caught.
        const bool rising = v.y >= 0.0f && player->mode < kRisingStateLimit;
        const float distance2 = d.x * d.x + d.y * d.y + d.z * d.z;
        // The dot product is positive when the player moves away from the tip. Five units below
        // and falling at 2 gives 10, so no grab; five above and falling at 2 gives -10, so he is
        // caught. Within 1 unit the direction is too uncertain and is ignored.
        const bool leaving = distance2 >= 1.0f && v.x * d.x + v.y * d.y + v.z * d.z >= 0.5f;
        if (!rising && !leaving) {
            RequestPlayerGrab(0, task);
            // Turns the player towards the icicle: d runs from the tip to him, so its negative
            // points back. His other two angles are kept.
            SetPlayerAngle(0, player->rotation.x, PlayerYaw::FromHeading(Heading(Atan2ToAngle(-d.x, -d.z))),
                           player->rotation.z);
        }
    }
    const PlayerWork* pw = PlayerWorks[0];
    // While he holds this icicle its collision is not registered, so it cannot push him or report
    // a new grab. Hits are cleared after the test above has read them, so each one serves a single
    // pass.
    if (pw == nullptr || pw->heldObject != task) {
        RegisterCollision(tw);
        ClearCollisionHits(tw);
    }
    DrawIcicle(task);
}

void DrawIcicle(Task* task) {
    const TaskWork* tw = task->work;
    auto* tree = static_cast<ObjectNode*>(tw->objectPtr);
    if (LogicPassesLeft != 0 || tree == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    PlaceTurnedZXY(tw);
    DrawObjectCulledMesh(tree, 1, 1.0f);
    kvPopMatrix1();
}

// Both fields are filled before the hand-over, since the shared routine is given nothing but the
// task.
void IceJumpMain(Task* task) {
    task->work->spareByteA = kIceJumpClass;
    task->work->workPtrA = IcePieceModels.iceJump;
    ExecCommonObjectDynCol(task);
}

// ---- ice blocks ----

void IceBlockMainNoExp1(Task* task) { StartIceBlock(task, 0, false); }
void IceBlockMainNoExp2(Task* task) { StartIceBlock(task, 1, false); }
void IceBlockMainNoExp3(Task* task) { StartIceBlock(task, 2, false); }
void IceBlockMainExp1(Task* task) { StartIceBlock(task, 0, true); }
void IceBlockMainExp2(Task* task) { StartIceBlock(task, 1, true); }
void IceBlockMainExp3(Task* task) { StartIceBlock(task, 2, true); }

void IceBlockSolidExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kIceJumpRangeSq)) return;
    RegisterCollision(task->work);
    // The hit bits are dropped unread: a solid block takes no notice of being struck.
    task->work->flags &= static_cast<uint16_t>(~kObjectHitBits);
    DrawIceBlock(task);
}

void IceBlockBreakableExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kIceJumpRangeSq)) return;
    TaskWork* tw = task->work;
    DrawIceBlock(task);
    // On the pass of the hit the whole block has just been drawn, and the return skips registering
    // it. The pieces start on the next run, and from then on nothing here is solid.
    if ((tw->flags & kObjectHitBits) != 0) {
        constexpr TaskFunc kFragments[kIceBlockShapes] = {IceFragmentA_Exec, IceFragmentB_Exec, IceFragmentC_Exec};
        // A mode outside the three shapes falls back to the first, which keeps the index inside
        // the table.
        const TaskFunc f = kFragments[tw->mode >= 0 && tw->mode < kIceBlockShapes ? tw->mode : 0];
        task->exec = f;
        // The fragment step draws its own pieces, so it replaces the whole block's drawing as
        // well.
        task->display = f;
        PlaySound(kIceBlockShatterSound, nullptr, 0, 0);
        StartRumbleTimed(0, 0);
        return;
    }
    RegisterCollision(tw);
    tw->flags &= static_cast<uint16_t>(~kObjectHitBits);
}

void DrawIceBlock(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || tw->mode < 0 || tw->mode >= kIceBlockShapes) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    PlaceTurnedZXY(tw);
    for (ObjectNode* part : IcePieceModels.blocks[tw->mode]) {
        if (part != nullptr && part->model != nullptr) DrawModelCulledMeshDefault(static_cast<Model*>(part->model), 1);
    }
    kvPopMatrix1();
}

void IceFragmentA_Exec(Task* task) { FragmentStep(task, 0); }
void IceFragmentB_Exec(Task* task) { FragmentStep(task, 1); }
void IceFragmentC_Exec(Task* task) { FragmentStep(task, 2); }

// Places one piece inside the block's own matrix: it slides out along its angle, sine on x and
// cosine on z, by the common spread.
void DrawFallingIcePiece(const Task* task, int32_t angle, float x, float y, float z, ObjectNode* model) {
    if (model == nullptr) return;
    TaskWork* tw = task->work;
    const float spread = PieceSpread(tw);
    // Pieces shrink as they fly: a spread of 25 gives half size, and 50 would give zero.
    const float s = 1.0f - 0.02f * spread;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, x + kvSin(angle) * spread, y + PieceRise(tw), z + kvCos(angle) * spread);
    if (PieceSpin(tw)) kvRotateY(nullptr, PieceSpin(tw));
    kvScale(nullptr, s, s, s);
    DrawObjectCulledMesh(model, 1, s);
    kvPopMatrix1();
}
