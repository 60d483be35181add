/*
 * Runs two kinds of breakable target: a pop-up that opens when the player comes near, and a stage
 * target that rides a track and ends the stage once broken. Each is a small tree of tasks: the
 * holder steps its mode and places things, then runs its children, and the hittable face at the
 * bottom takes hits and sheds its pieces. The face reports its break by writing the broken mode
 * into its parent. State lives in reused TaskWork fields, reached through the named accessors.
 * Attached pieces are drawn by the parent, falling ones by the face itself.
 */
#include "stages/forgemaw/targets.h"

#include <algorithm>

#include "characters/effects/flares.h"
#include "characters/effects/time_bonus.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "enemies/base/enemy_base.h"
#include "objects/common/target_marker.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/player_slots.h"
#include "stages/forgemaw/effect_sprites.h"

// Empty until BuildTargetModels fills it. The frame drawers return early on a null tree, and
// BuildTargetPieces answers a null pattern with no pieces.
TargetModelSet TargetModels{};

namespace {

constexpr uint8_t kTargetKind = 2, kHolderKind = 4;
constexpr CollisionEntry kHolderShape = {
    0, kShapeOrientedCylinder, 0x77, 0, 0, {-0.5f, 5.0f, -0.5f}, 8.0f, 5.0f, 12.5f, 0, {0, 0, 0}};
constexpr CollisionEntry kFaceShape = {0, kShapeCapsule, 0x77, 0, 0, {0.0f, 0.0f, 3.0f}, 5.0f, 6.0f, 0.0f, 0, {0, 0, 0}};
// The stage target's face: turned a quarter back, twice the size.
constexpr CollisionEntry kStageFaceShape = {
    0, kShapeCapsule, 0x77, 0, 0, {0.0f, 0.0f, 3.0f}, 10.0f, 12.0f, 0.0f, 0, {0, -16384, 0}};

// Written to spareByteB of the face's parent, so the shared face code can tell which kind of
// parent it hangs from.
constexpr uint8_t kPopUpHolder = 0, kStageFrameMark = 1;
constexpr Vec3 kPopUpBeacon{0.0f, 36.5f, -6.5f}, kFrameBeacon{9.1f, 15.5f, -0.018f};
constexpr Vec3 kHitFlashOffset{-4.5f, -10.0f, 5.0f};
constexpr float kPopUpFaceDrop = 10.0f, kPopUpFaceFront = 3.0f;
// Three quarters of a 65536 turn, the same angle as the -16384 in kStageFaceShape (65536 - 16384 =
// 49152). Change both together, or the hit shape and the drawn face part ways.
constexpr Angle kStageFaceTurn = 49152;
constexpr float kStageFaceScale = 2.0f;
// Node numbers as PoseTargetTree counts them, depth first from 0. In the pop-up tree the base is
// 0, the lids 1 and 2, the mast 3, its head 4 and the mount 5; in the stage tree the ring is 2.
// Relinking nodes in BuildTargetModels changes these numbers.
constexpr int kPopUpLidFront = 1, kPopUpLidBack = 2, kPopUpMast = 3, kPopUpMount = 5, kStageSwingNode = 2;
constexpr int kPopUpBaseLastNode = 2;
// The sway peaks at 8192, an eighth of a turn, and loses one percent each pass, so it halves in
// about 69 passes. kTrackStep is in world units per pass.
constexpr float kSwayTurn = 8192.0f, kSwayFade = 0.99f, kTrackStep = 0.5f;
constexpr int32_t kTrackSoundPasses = 400, kShortSoundPasses = 120;
// Pieces that fall away after each hit of the three, by the hits left.
constexpr int kDroppedByHitsLeft[kStageTargetHits][2] = {{-1, -1}, {5, 8}, {3, 7}};

// ---- where things are ----

// A point of an object's own frame in the world: turned by its yaw, and by
// its z rotation when asked.
Vec3 PlaceLocal(const TaskWork* tw, Vec3 local, bool roll) {
    // The point is rolled first, then yawed, then moved, the same order PushHolderFrame uses, so a
    // point placed here stays on the drawn model.
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(&m, tw->rotation.y);
    if (roll) kvRotateZ(&m, tw->rotation.z);
    Vec3 out{};
    kvTransformPoint(&m, &local, &out);
    return out;
}

float DistanceSq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Reads the mark StartTargetFrame leaves. A null task counts as no stage frame.
bool IsStageFrame(const Task* t) { return t != nullptr && t->work->spareByteB == kStageFrameMark; }

// ---- the face's pieces ----

struct PieceBuilder {
    // The caller owns the buffer; count is both the number filled and the next free index, and
    // never passes capacity.
    TargetPiece* out;
    uint16_t count;
    uint16_t capacity;
};

// Flattens the tree into one list, each node ahead of its children and then its siblings, so a
// piece's index is its depth-first number. Positions are gathered into the face's own frame, which
// lets a piece fall without its parent. The walk stops quietly when the buffer is full.
void CollectPieces(const ObjectNode* node, const Matrix& parent, PieceBuilder& b) {
    for (; node != nullptr && b.count < b.capacity; node = node->sibling) {
        Matrix m = parent;
        kvTranslate(&m, node->position.x, node->position.y, node->position.z);
        TargetPiece& p = b.out[b.count++];
        const Vec3 origin{};
        kvTransformPoint(&m, &origin, &p.position);
        p.model = static_cast<Model*>(node->model);
        // Pieces fly outwards in proportion to their distance from the centre, with a downward
        // push: one at (4.2, 0, 0) starts at (1.26, -1, 0), while one at the centre just drops.
        p.velocity = {p.position.x * 0.3f, p.position.y * 0.3f - 1.0f, p.position.z * 0.3f};
        std::copy(node->rotation, node->rotation + 3, p.rotation);
        p.state = TargetPieceState::Attached;
        p.fallTimer = 0;
        // The node's turn goes in after its own position is taken, so it moves the children but
        // not the node itself.
        kvRotateXYZ(&m, node->rotation[0], node->rotation[1], node->rotation[2]);
        CollectPieces(node->child, m, b);
    }
}

// Restarts the timer whatever state the piece is in. BreakTarget therefore checks for Attached
// first, and kDroppedByHitsLeft names no piece twice.
void StartFalling(TargetPiece& p) {
    p.state = TargetPieceState::Falling;
    p.fallTimer = kTargetFallPasses;
}

// One pass of the falling pieces; the target ends with its last piece.
bool StepFallingPieces(Task* task) {
    // Returns true once it has destroyed the task, and the caller must not touch the task after
    // that. Attached pieces count as left, so a whole face stays alive; a face with no pieces at
    // all ends on its first call.
    TaskWork* tw = task->work;
    TargetPiece* pieces = TargetPieces(tw);
    bool left = false;
    for (uint16_t i = 0; i < TargetPieceCount(tw); ++i) {
        TargetPiece& p = pieces[i];
        if (p.state == TargetPieceState::Falling) {
            p.position = {p.position.x + p.velocity.x, p.position.y + p.velocity.y, p.position.z + p.velocity.z};
            p.velocity.y -= kTargetFallGravity;
            p.rotation[0] = (p.rotation[0] + kTargetFallSpin) & 0xFFFF;
            if (--p.fallTimer <= 0) p.state = TargetPieceState::Gone;
        }
        if (p.state != TargetPieceState::Gone) left = true;
    }
    if (left) return false;
    DestroyTask(task);
    return true;
}

void DrawPiece(const TargetPiece& p) {
    if (p.model == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, p.position.x, p.position.y, p.position.z);
    kvRotateXYZ(nullptr, p.rotation[0], p.rotation[1], p.rotation[2]);
    DrawModelCulled(p.model, 1.0f);
    kvPopMatrix1();
}

// The pieces still on the face, turned with the face's sway.
void DrawAttachedPieces(const TaskWork* target) {
    const TargetPiece* pieces = TargetPieces(target);
    // Called from the parent's drawing with the matrix already at the face's centre. Only a stage
    // face has a z rotation here: CreateHittableTarget zeroes it for a pop-up, and PlaceFrame
    // copies the sway in for the stage.
    kvPushMatrix(nullptr);
    if (target->rotation.z != 0) kvRotateZ(nullptr, target->rotation.z);
    for (uint16_t i = 0; i < TargetPieceCount(target); ++i)
        if (pieces[i].state == TargetPieceState::Attached) DrawPiece(pieces[i]);
    kvPopMatrix1();
}

// The pieces falling away, in the frame the face was drawn in.
void DrawFallingPieces(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    // The same turn and scale DrawTargetFrame gives the attached pieces; without them a loosened
    // piece would change size and facing. The scale also doubles the distance it falls in the
    // world.
    if (IsStageFrame(task->parent)) {
        kvRotateY(nullptr, kStageFaceTurn);
        kvScale(nullptr, kStageFaceScale, kStageFaceScale, kStageFaceScale);
    }
    const TargetPiece* pieces = TargetPieces(tw);
    for (uint16_t i = 0; i < TargetPieceCount(tw); ++i)
        if (pieces[i].state == TargetPieceState::Falling) DrawPiece(pieces[i]);
    kvPopMatrix1();
}

// ---- the frames ----

struct TreePose {
    // popUp picks the rule set in ApplyPoseRule. The stage frame uses only swing; the pop-up uses
    // lid, rise, mountTurn and target.
    bool popUp;
    float lid;
    float rise;
    Angle mountTurn;
    Angle swing;
    const TaskWork* target;
    int lastNode; // nodes past it are not drawn; -1 draws all
};

// Runs after the node's translation and before its drawing, so each change carries on to the
// node's children: raising the mast raises its head and mount as well.
void ApplyPoseRule(int n, const TreePose& pose) {
    if (!pose.popUp) {
        if (n == kStageSwingNode) kvRotateX(nullptr, pose.swing);
        return;
    }
    if (n == kPopUpLidFront || n == kPopUpLidBack) {
        kvScale(nullptr, 1.0f, 1.0f, pose.lid);
    } else if (n == kPopUpMast) {
        kvTranslate(nullptr, 0.0f, pose.rise, 0.0f);
    } else if (n == kPopUpMount) {
        // Takes the holder's roll back out, so the face stays upright when the base is set at a
        // tilt.
        kvRotateZ(nullptr, -pose.mountTurn);
        if (pose.target != nullptr) DrawAttachedPieces(pose.target);
    }
}

// Each node at its place (its own turn and scale left out), moved by its
// rule, then its children; depth first, numbered as it goes.
void PoseTargetTree(const ObjectNode* node, const TreePose& pose, int& number) {
    // The number is shared by reference through the recursion and advances for nodes that are not
    // drawn too, so the numbering holds whatever lastNode is. Each sibling pushes and pops its own
    // matrix, starting again from the parent's frame.
    for (; node != nullptr; node = node->sibling) {
        const int n = number++;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, node->position.x, node->position.y, node->position.z);
        ApplyPoseRule(n, pose);
        if (node->model != nullptr && (pose.lastNode < 0 || n <= pose.lastNode))
            DrawModelCulled(static_cast<Model*>(node->model), 1.0f);
        PoseTargetTree(node->child, pose, number);
        kvPopMatrix1();
    }
}

void DrawBeacon(TaskWork* tw, Vec3 local, bool roll) {
    static Sprite flare{};
    flare.texlist = stand_in::NoTextures();
    if (flare.frames == nullptr) flare.frames = stand_in::Frames(16);
    static const FlareRecord kBeacon{&flare, 0, {0.4f, 1.0f, 0.2f, 0.4f}};
    const Vec3 at = PlaceLocal(tw, local, roll);
    // The light's direction turns level with the ground: phase 0 faces +z, 16384 faces +x.
    const Angle a = TargetPhase(tw);
    const Vec3 towards{kvSin(a), 0.0f, kvCos(a)};
    DrawCameraFacingFlare(&at, &towards, 1.0f, &kBeacon);
}

// Leaves its matrix pushed; the caller must pop it.
void PushHolderFrame(const TaskWork* tw) {
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvRotateZ(nullptr, tw->rotation.z);
}

void DrawPopUpTarget(Task* task) {
    if (LogicPassesLeft != 0 || TargetModels.popUpFrame == nullptr) return;
    TaskWork* tw = task->work;
    PushHolderFrame(tw);
    const Task* target = TargetOf(tw);
    const TreePose pose{true, PopUpLid(tw), PopUpRise(tw), tw->rotation.z, 0,
                        target != nullptr ? target->work : nullptr, -1};
    int number = 0;
    PoseTargetTree(TargetModels.popUpFrame, pose, number);
    kvPopMatrix1();
    // Drawn after the pop because PlaceLocal already gives world coordinates.
    if (tw->mode == kPopUpUp) DrawBeacon(tw, kPopUpBeacon, true);
}

void DrawPopUpBase(Task* task) {
    if (LogicPassesLeft != 0 || TargetModels.popUpFrame == nullptr) return;
    PushHolderFrame(task->work);
    // Stopping at node 2 leaves just the base and its two full-length lid halves, without mast or
    // face.
    const TreePose pose{true, 1.0f, 0.0f, 0, 0, nullptr, kPopUpBaseLastNode};
    int number = 0;
    PoseTargetTree(TargetModels.popUpFrame, pose, number);
    kvPopMatrix1();
}

void DrawTargetFrame(Task* task) {
    if (LogicPassesLeft != 0 || TargetModels.stageFrame == nullptr) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    const TreePose pose{false, 1.0f, 0.0f, 0, tw->rotation.z, nullptr, -1};
    int number = 0;
    PoseTargetTree(TargetModels.stageFrame, pose, number);
    // The face is drawn in the frame's own space, not as a child of the ring. The quarter turn
    // lays its z axis along the frame's x axis, so the face's sway and the ring's swing lie in one
    // plane.
    kvRotateY(nullptr, kStageFaceTurn);
    kvScale(nullptr, kStageFaceScale, kStageFaceScale, kStageFaceScale);
    if (const Task* target = TargetOf(tw)) DrawAttachedPieces(target->work);
    kvPopMatrix1();
    if (tw->mode != kTargetFrameBroken) DrawBeacon(tw, kFrameBeacon, false);
}

// ---- the hittable target ----

// A holder or frame forgets a target that ends; its pieces go with it.
void ReleaseTarget(Task* task) {
    // Clears the parent's pointer only if it still names this task, so drawing and PlaceFrame do
    // not follow it to an ended target.
    if (task->parent != nullptr && TargetOf(task->parent->work) == task) SetTargetOf(task->parent->work, nullptr);
    FreeMemory(TargetPieces(task->work));
    task->work->objectPtr = nullptr;
    TargetPieceCount(task->work) = 0;
}

// Shared by both kinds. The hits left go in subMode, and each target gets its own piece list,
// since the model tree is shared. The parent learns of the target last, once it is fully set up; a
// null return leaves the parent without one.
Task* CreateHittableTarget(Task* parent, int pattern, uint8_t hits, bool stage) {
    Task* t = CreateChildTask(kTaskWork, HittableTargetMain, parent);
    if (t == nullptr) return nullptr;
    TaskWork* tw = t->work;
    tw->position = parent->work->position;
    tw->rotation = parent->work->rotation;
    if (!stage) tw->rotation.x = tw->rotation.z = 0;
    if (AllocEnemyWork(t, tw) == nullptr) return nullptr;
    tw->subMode = hits;
    tw->objectPtr = BuildTargetPieces(TargetModels.patterns[pattern], pattern, &TargetPieceCount(tw));
    InitCollision(t, stage ? &kStageFaceShape : &kFaceShape, 1, kTargetKind);
    t->destructor = ReleaseTarget;
    t->display = DrawFallingPieces;
    SetTargetOf(parent->work, t);
    return t;
}

bool StruckByPlayer(TaskWork* tw) {
    if ((tw->flags & kWorkHit) == 0) return false;
    // Both searches move the same cursor, so it is put back before each one and once more for
    // whoever searches next.
    ResetCollisionQueryCursor();
    const bool body = GetHitPlayerWork(tw) != nullptr;
    ResetCollisionQueryCursor();
    const bool attack = GetHitWorkOfKind1(tw) != nullptr;
    ResetCollisionQueryCursor();
    return body || attack;
}

// Takes over after the break: no more hits or collision, just the fall until the last piece is
// gone. It draws only if the step did not end the task.
void TargetFallingMain(Task* task) {
    if (!StepFallingPieces(task)) DrawFallingPieces(task);
}

void BreakTarget(Task* task) {
    TaskWork* tw = task->work;
    Task* parent = task->parent;
    // One write serves both parents, so kPopUpBroken and kTargetFrameBroken must keep the same
    // value.
    parent->work->mode = kPopUpBroken; // the frame's broken mode too
    task->exec = TargetFallingMain;
    TargetPiece* pieces = TargetPieces(tw);
    for (uint16_t i = 0; i < TargetPieceCount(tw); ++i)
        if (pieces[i].state == TargetPieceState::Attached) StartFalling(pieces[i]);
    // The marker has to be read before DetachLinkedObject below lets go of it. Only a target with
    // a live marker adds to the timer.
    if (const Task* marker = GetLinkedMarker(task); marker != nullptr && marker->smallWork != nullptr)
        AddTimerBonusUnit();
    // The set entry belongs to the placed holder: the direct parent of a pop-up face, but one
    // level further up for a stage face, whose parent is the frame.
    MarkSetEntryCleared(IsStageFrame(parent) ? parent->parent : parent);
    DetachLinkedObject(task);
}

// A player's body or attack takes one hit off; true when the pass is spent.
bool TakeHit(Task* task) {
    TaskWork* tw = task->work;
    if (!StruckByPlayer(tw)) return false;
    // Cleared so that one contact does not take a hit again on the next pass.
    tw->flags &= static_cast<uint16_t>(~kWorkHit);
    PlaySoundEx(kTargetHitSound, tw, 1, 0, kShortSoundPasses, tw);
    const Vec3 flash{tw->position.x + kHitFlashOffset.x, tw->position.y + kHitFlashOffset.y,
                     tw->position.z + kHitFlashOffset.z};
    SpawnEffectSheetSprite(&flash, kTargetHitFlashSize);
    if (tw->subMode > 0) --tw->subMode;
    if (tw->subMode == 0) {
        BreakTarget(task);
        DrawFallingPieces(task);
        return true;
    }
    TargetPiece* pieces = TargetPieces(tw);
    // A stage face with three hits drops pieces 3 and 7 on the first (2 left), 5 and 8 on the
    // second (1 left), and breaks on the third. The bound on the index skips pieces a smaller face
    // does not have.
    for (int index : kDroppedByHitsLeft[std::min<int>(tw->subMode, kStageTargetHits - 1)])
        if (index >= 0 && index < TargetPieceCount(tw)) StartFalling(pieces[index]);
    const bool ended = StepFallingPieces(task);
    if (!ended) {
        DetachLinkedObject(task);
        DrawFallingPieces(task);
    }
    // The caller stops here, so the face registers no collision on a pass that took a hit.
    return true;
}

// ---- the pop-up target ----

void StepPopUp(TaskWork* tw) {
    // Waiting, opening, rising, up, in that order; a broken pop-up stays as it is. The timer is an
    // unsigned word tested after the decrement, so it must be set above zero before a timed mode
    // begins, or it would wrap.
    switch (tw->mode) {
    case kPopUpWaiting: {
        Vec3 player{};
        const float range = PopUpOpenRange(tw);
        if (GetPlayerHistory(0, 0, &player, nullptr) != 0 && DistanceSq(player, tw->position) < range * range) {
            TargetTimer(tw) = kPopUpOpenPasses;
            tw->mode = kPopUpOpening;
        }
        break;
    }
    case kPopUpOpening:
        PopUpLid(tw) -= kTargetLidStep;
        if (--TargetTimer(tw) == 0) {
            TargetTimer(tw) = kPopUpRisePasses;
            PlaySoundEx(kTargetOpenSound, tw, 1, 0, kShortSoundPasses, tw);
            tw->mode = kPopUpRising;
        }
        break;
    case kPopUpRising:
        PopUpRise(tw) += kPopUpRiseStep;
        if (--TargetTimer(tw) == 0) tw->mode = kPopUpUp;
        break;
    case kPopUpUp:
        TargetPhase(tw) = (TargetPhase(tw) + kTargetBeaconStep) & 0xFFFF;
        break;
    default:
        break;
    }
}

void PopUpTargetExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // Stepped before the children run, so the face is placed by this pass's rise.
    StepPopUp(tw);
    RegisterCollision(tw);
    DrawPopUpTarget(task);
    RunChildTasks(task);
}

// ---- the stage target ----

bool PhaseWithin(TaskWork* tw, int32_t low, int32_t high) {
    const int32_t phase = TargetPhase(tw);
    return phase >= low && phase <= high;
}

// Sets the sway back to full strength. The phase windows that lead here begin just past 0 and just
// past half a turn (32768), where the sine is close to zero, so the frame does not jump to the
// side.
void StartTrackRun(TaskWork* tw, int8_t mode) {
    PlaySoundAtTask(kTargetTrackSound, tw, 1, 0, kTrackSoundPasses, tw);
    StageTargetSwayAmplitude(tw) = 1.0f;
    tw->mode = mode;
}

void StageTargetClearExec(Task* task);

void StepStageTarget(Task* task) {
    TaskWork* tw = task->work;
    // The track is a fraction from 0 to 1 of a run scale.x long, so dividing keeps the speed even:
    // a run of 100 moves 0.005 a pass and takes about 200 passes. scale.x must not be zero.
    const float step = kTrackStep / tw->scale.x;
    float& track = StageTargetTrack(tw);
    switch (tw->mode) {
    case kStageTargetOut:
        track += step;
        if (track > 1.0f) {
            StopSoundById(kTargetTrackSound);
            track = 1.0f;
            tw->mode = kStageTargetFarEnd;
        }
        break;
    case kStageTargetFarEnd:
        if (PhaseWithin(tw, 1, 2047)) StartTrackRun(tw, kStageTargetBack);
        break;
    case kStageTargetBack:
        track -= step;
        if (track < 0.0f) {
            StopSoundById(kTargetTrackSound);
            track = 0.0f;
            tw->mode = kStageTargetStart;
        }
        break;
    case kStageTargetStart:
        if (PhaseWithin(tw, 32769, 34815)) StartTrackRun(tw, kStageTargetOut);
        break;
    default:
        // Reached on the pass after PlaceFrame saw the broken frame. Sway and PlaceFrame still
        // finish this pass; the countdown starts on the next, when the new exec runs.
        TargetTimer(tw) = kTargetClearDelay;
        StopSoundById(kTargetTrackSound);
        task->exec = StageTargetClearExec;
        break;
    }
}

void Sway(TaskWork* tw) {
    TargetPhase(tw) = (TargetPhase(tw) + kTargetSwayStep) & 0xFFFF;
    tw->rotation.z = static_cast<int16_t>(kvSin(TargetPhase(tw)) * StageTargetSwayAmplitude(tw) * kSwayTurn);
    StageTargetSwayAmplitude(tw) *= kSwayFade;
}

void PlaceFrame(TaskWork* tw) {
    Task* frame = StageTargetFrame(tw);
    if (frame == nullptr) return;
    // The break climbs one level here: the face marked the frame, and now the holder takes its own
    // broken mode. Returning early leaves the frame where it was hit.
    if (frame->work->mode == kTargetFrameBroken) {
        tw->mode = kStageTargetBroken;
        return;
    }
    // The run goes along the holder's own z axis: a track of 0.25 on a scale.x of 200 puts the
    // frame 50 units out.
    const Vec3 at = PlaceLocal(tw, {0.0f, 0.0f, StageTargetTrack(tw) * tw->scale.x}, false);
    frame->work->position = at;
    frame->work->rotation.z = tw->rotation.z;
    if (Task* target = TargetOf(frame->work); target != nullptr && target->work->subMode > 0) {
        target->work->position = at;
        target->work->rotation.z = tw->rotation.z;
    }
}

void StageTargetExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // Step, sway and placing come before the children, so the frame and face act on this pass's
    // position. A break made by the children is therefore seen by PlaceFrame one pass later.
    StepStageTarget(task);
    Sway(tw);
    PlaceFrame(tw);
    RunChildTasks(task);
}

// Broken: the stage clears 30 passes on, unless this is a mission.
void StageTargetClearExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // The test for above zero makes StageClear run once, as the timer then rests at 0. In a
    // mission the timer does not move.
    if (IsMissionModeFlag() == 0 && TargetTimer(tw) > 0 && --TargetTimer(tw) == 0) StageClear();
    RunChildTasks(task);
}

void StartTargetFrame(Task* frame, Task* holder) {
    TaskWork* fw = frame->work;
    fw->position = holder->work->position;
    fw->rotation = holder->work->rotation;
    fw->subMode = 0;
    // The mark must be in place before the face first runs, since it picks its behaviour by it.
    fw->spareByteB = kStageFrameMark;
    // A cleared entry gets a broken frame and no face, and the holder then follows the same path
    // as after a fresh break.
    if (IsSetEntryCleared(holder) != 0) {
        fw->mode = kTargetFrameBroken;
        return;
    }
    fw->mode = kTargetFrameRunning;
    CreateHittableTarget(frame, 0, kStageTargetHits, true);
}

} // namespace

// ---- state by name ----

Task* TargetOf(const TaskWork* tw) { return static_cast<Task*>(tw->workPtrA); }
void SetTargetOf(TaskWork* tw, Task* target) { tw->workPtrA = target; }
TargetPiece* TargetPieces(const TaskWork* tw) { return static_cast<TargetPiece*>(tw->objectPtr); }
// The same word as TargetTimer: a piece count on a face, a countdown on a holder. Never use both
// on one task.
uint16_t& TargetPieceCount(TaskWork* tw) { return tw->spareWord; }
uint16_t TargetPieceCount(const TaskWork* tw) { return tw->spareWord; }
uint16_t& TargetTimer(TaskWork* tw) { return tw->spareWord; }
float& PopUpRise(TaskWork* tw) { return tw->objectFloat; }
// The lid overwrites the scale.z the object was placed with, while scale.x and scale.y come in as
// settings: the opening range and the face pattern.
float& PopUpLid(TaskWork* tw) { return tw->scale.z; }
float& PopUpOpenRange(TaskWork* tw) { return tw->scale.x; }
Task* StageTargetFrame(const TaskWork* tw) { return static_cast<Task*>(tw->objectPtr); }
float& StageTargetTrack(TaskWork* tw) { return tw->scale.y; }
float& StageTargetSwayAmplitude(TaskWork* tw) { return tw->workFloatA; }
// Turns the beacon on a pop-up or frame, but drives the sway on the stage target's holder.
int32_t& TargetPhase(TaskWork* tw) { return tw->workIntB; }

// 1.0 gives 0, 2.5 gives 1 and 3.9 gives 2; 0 or 4.0 gives -1, which PopUpTargetMain turns into a
// random choice.
int PopUpTargetPattern(float scaleY) {
    if (scaleY >= 1.0f && scaleY < 4.0f) return static_cast<int>(scaleY) - 1;
    return -1;
}

// The caller owns the list and frees it with FreeMemory, as ReleaseTarget does. On failure it
// returns null with a count of 0, so loops over the pieces do nothing.
TargetPiece* BuildTargetPieces(const ObjectNode* tree, int pattern, uint16_t* count) {
    *count = 0;
    if (tree == nullptr || pattern < 0 || pattern >= kTargetPatterns) return nullptr;
    const auto capacity = static_cast<uint16_t>(kTargetPieceCounts[pattern]);
    auto* pieces = static_cast<TargetPiece*>(AllocMemoryZero(capacity, sizeof(TargetPiece)));
    if (pieces == nullptr) return nullptr;
    PieceBuilder b{pieces, 0, capacity};
    Matrix m;
    kvLoadIdentity(&m);
    CollectPieces(tree, m, b);
    *count = b.count;
    return pieces;
}

void PopUpTargetMain(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kHolderShape, 1, kHolderKind);
    tw->spareByteB = kPopUpHolder;
    SetTargetOf(tw, nullptr);
    task->exec = PopUpTargetExec;
    // A pop-up broken earlier comes back raised and open, with no face and no beacon.
    if (IsSetEntryCleared(task) != 0) {
        tw->mode = kPopUpBroken;
        PopUpRise(tw) = kPopUpRiseTop;
        PopUpLid(tw) = kTargetLidOpen;
    } else {
        tw->mode = kPopUpWaiting;
        PopUpRise(tw) = 0.0f;
        PopUpLid(tw) = kTargetLidClosed;
        if (PopUpOpenRange(tw) < 0.1f) PopUpOpenRange(tw) = kPopUpDefaultRange;
        int pattern = PopUpTargetPattern(tw->scale.y);
        // The min keeps the index in range should the random number come out as exactly 1.
        if (pattern < 0) pattern = std::min(kTargetPatterns - 1, static_cast<int>(Random01() * kTargetPatterns));
        // On the holder subMode keeps the pattern; on the face it is the hits left.
        tw->subMode = static_cast<uint8_t>(pattern);
        CreateHittableTarget(task, pattern, 1, false);
    }
    PopUpTargetExec(task);
}

void PopUpTargetBaseMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // Mode 0 marks the first pass, so the collision is set up just once.
    if (tw->mode == 0) {
        InitCollision(task, &kHolderShape, 1, kHolderKind);
        task->display = DrawPopUpBase;
        tw->mode = 1;
    }
    DrawPopUpBase(task);
    RegisterCollision(tw);
}

// Sets up and then runs the first pass at once. The track fraction is not set here, so the run
// starts from the scale.y the task came with.
void StageTargetMain(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = kStageTargetOut;
    tw->rotation.z = 0;
    TargetPhase(tw) = 0;
    tw->objectPtr = nullptr;
    if (Task* frame = CreateChildTask(kTaskWork, TargetFrameMain, task)) {
        tw->objectPtr = frame;
        StartTargetFrame(frame, task);
    }
    task->exec = StageTargetExec;
    StageTargetExec(task);
}

void TargetFrameMain(Task* task) {
    TaskWork* tw = task->work;
    TargetPhase(tw) = (TargetPhase(tw) + kTargetBeaconStep) & 0xFFFF;
    // The face runs before the drawing, so a hit taken this pass already shows in the pieces and
    // the beacon.
    RunChildTasks(task);
    DrawTargetFrame(task);
}

void HittableTargetMain(Task* task) {
    if (TakeHit(task)) return;
    TaskWork* tw = task->work;
    Task* parent = task->parent;
    if (!IsStageFrame(parent)) {
        TaskWork* holder = parent->work;
        // While the lid is shut or opening, the face registers no collision and cannot be struck.
        // This needs the waiting and opening modes to stay numbered below kPopUpRising.
        if (holder->mode < kPopUpRising) return;
        // Keeps the hit shape on the drawn mount: the mast sits at -28 plus the rise and the mount
        // 18 above it, which makes the rise less 10, with 3 to the front.
        tw->position = PlaceLocal(holder, {0.0f, PopUpRise(holder) - kPopUpFaceDrop, kPopUpFaceFront}, true);
    }
    if (StepFallingPieces(task)) return;
    RegisterCollision(tw);
    DrawFallingPieces(task);
}

// ---- stand-ins ----

namespace {

// A face: a bull's-eye and a ring of `ring` plates round it, its children,
// in the face's plane (facing +z), alternating red and white.
ObjectNode* Face(int ring, float radius) {
    using stand_in::Extent;
    ObjectNode* eye = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {1.8f, 1.8f, 0.6f}}, 0xFFD02020);
    ObjectNode* last = nullptr;
    for (int i = 0; i < ring; ++i) {
        // Spreads the plates evenly over a full turn: 8192 apart for a ring of 8, and about 6553
        // for a ring of 10.
        const Angle a = static_cast<Angle>(i * 65536 / ring);
        ObjectNode* plate = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {1.5f, 1.5f, 0.5f}},
                                              (i & 1) != 0 ? 0xFFF0F0F0 : 0xFFD02020);
        plate->position = {kvCos(a) * radius, kvSin(a) * radius, 0.0f};
        // The first plate becomes the child and the rest its siblings, so the eye is piece 0 and
        // plate i is piece i + 1, the numbers kDroppedByHitsLeft goes by.
        if (last == nullptr) eye->child = plate;
        else last->sibling = plate;
        last = plate;
    }
    return eye;
}

} // namespace

// Stand-ins: the pop-up frame a grey base with two yellow lid halves over
// its well and a mast that rises out of it, a mount with no model near its
// head where the face rides; the stage frame a carriage on the track with a
// hanger and a ring that swings; the three faces 9, 9 and 11 pieces.
void BuildTargetModels() {
    using stand_in::Extent;
    ObjectNode* base = stand_in::BoxNode(Extent{{0.0f, 2.0f, 0.0f}, {8.0f, 2.0f, 12.5f}}, 0xFF505860);
    ObjectNode* front = stand_in::BoxNode(Extent{{0.0f, 0.0f, -5.0f}, {7.5f, 0.5f, 5.0f}}, 0xFFD0B020);
    ObjectNode* back = stand_in::BoxNode(Extent{{0.0f, 0.0f, 5.5f}, {7.5f, 0.5f, 5.5f}}, 0xFFD0B020);
    ObjectNode* mast = stand_in::BoxNode(Extent{{0.0f, 14.0f, 0.0f}, {1.0f, 14.0f, 1.0f}}, 0xFF909090);
    ObjectNode* head = stand_in::BoxNode(Extent{{0.0f, 1.0f, 0.0f}, {1.5f, 1.0f, 1.5f}}, 0xFF909090);
    ObjectNode* mount = stand_in::Node(nullptr);
    // Each lid's origin is at its outer edge with the box reaching inwards, so shrinking it in z
    // draws it back from the middle and uncovers the well.
    front->position = {0.0f, 4.5f, 10.0f};
    back->position = {0.0f, 4.5f, -11.0f};
    // At a rise of 0 the head, 28 up the mast, sits level with the base's origin.
    mast->position = {0.0f, -28.0f, 0.0f};
    head->position = {0.0f, 28.0f, 0.0f};
    mount->position = {0.0f, 18.0f, 3.0f};
    base->child = front;
    front->sibling = back;
    back->sibling = mast;
    mast->child = head;
    head->sibling = mount;
    TargetModels.popUpFrame = base;

    ObjectNode* carriage = stand_in::BoxNode(Extent{{0.0f, 16.0f, 0.0f}, {4.0f, 2.0f, 6.0f}}, 0xFF405070);
    ObjectNode* hanger = stand_in::BoxNode(Extent{{0.0f, 8.0f, 0.0f}, {0.6f, 6.0f, 0.6f}}, 0xFF808890);
    ObjectNode* ring = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {0.5f, 7.5f, 7.5f}}, 0xFF303840);
    carriage->child = hanger;
    hanger->child = ring;
    TargetModels.stageFrame = carriage;

    TargetModels.patterns[0] = Face(8, 4.2f);
    TargetModels.patterns[1] = Face(8, 3.6f);
    TargetModels.patterns[2] = Face(10, 4.6f);
}
