/*
 * Runs a statue that stands until the player breaks it and then flies apart in tumbling blocks.
 * ZibexStatueMain passes the task to InitZibexOwnStatue or InitBreakableStatue, depending on the
 * character. BreakableStatueExec takes the mode from Intact through Breaking and Broken to Done:
 * Break fills the StatueBreak record, MovePieces advances it, and Breaking gives the camera back
 * at the end. JackorraState.statue points to the recorded statue's work, and the fragment and box
 * tasks test its mode through StatueStateNow before they draw or register.
 */
#include "stages/jackorra/statue.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/object_helpers.h"
#include "objects/common/rail_camera.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/collision_rows.h"
#include "stages/common/dynamic_objects.h"
#include "stages/jackorra/hall_kinds.h"
#include "stages/jackorra/jackorra.h"
#include "stages/jackorra/zibex_statue.h"

StatueModels JackorraStatue{};

namespace {

constexpr uint8_t kKindCollision = 4;
// Squared distances, a little over 600 squared and 250 squared.
constexpr float kStatueRange = 360010.0f, kBoxRange = 62510.0f;
constexpr float kLandRadius = 200.0f;
constexpr uint32_t kStatueLandFlags = 0x8000000;
// kRadial scales a block's offset into speed: 155 out along an axis gives 1.3 along it, before a
// random part of up to 0.6 either way.
constexpr float kGravity = 0.13f, kDrag = 0.98f, kSpread = 0.6f, kRadial = 1.3f / 155.0f;
constexpr float kSpinDegrees = 11.0f, kBounceSpread = 1.3f, kBounceDamping = 0.15f, kRestSpeed = 2.0f;
constexpr float kSparkleFactor = 2.0f, kGrowSparkle = 40.0f;
constexpr uint8_t kBounceSoundEvery = 20;
constexpr uint16_t kPlayerOnGround = 0x0001, kHitterFlag = 0x0001;
constexpr float kNearDrop = 119.0f, kNearReach = 110.0f;
constexpr Vec3 kEye{221.0f, -173.0f, 97.0f}, kLookAt{-25.0f, -60.0f, -14.5f};
constexpr Vec3 kPlayerKick{0.0f, 2.0f, 1.0f};
constexpr float kShineDegreesPerPass = 5.0f;

constexpr CollisionEntry Entry(uint8_t shape, Vec3 c, float a, float b, float cc, uint32_t flags = 0,
                               uint8_t byteFlags = 0, Angle rx = 0, Angle ry = 0, Angle rz = 0) {
    return WithPerFrameFlags({0, shape, 0x77, 0, flags, c, a, b, cc, 0, {rx, ry, rz}}, byteFlags);
}
// Shape 0 is the sensitive one; shape 1 the sphere that grows as it breaks;
// shapes 2-6 its body while it stands.
const CollisionEntry kShapes[kStatueShapes] = {
    Entry(kShapeCapsule, {23.983f, -144.274f, -17.582f}, 0.1f, 10.0f, 0.0f, 0x400, 0xE0),
    Entry(kShapeSphere, {0.0f, -154.0f, 0.0f}, kStatueSphereRadius, 0.0f, 0.0f, kEntryDisabled),
    Entry(kShapeBox, {-9.2f, -100.0f, 7.13f}, 14.0f, 56.0f, 14.0f),
    Entry(kShapeCapsule, {51.71f, -11.0f, -4.64f}, 24.0f, 50.0f, 0.0f, 0, 0, 20208, 62656, 52992),
    Entry(kShapeSphere, {2.87f, 42.0f, 14.62f}, 60.0f, 0.0f, 0.0f),
    Entry(kShapeSphere, {-47.88f, 37.0f, 18.74f}, 70.0f, 0.0f, 0.0f),
    Entry(kShapeSphere, {-14.0f, -30.0f, 13.22f}, 46.0f, 0.0f, 0.0f),
};

// The statue's work: the bounce-sound counter in spare byte B, the pass
// counter in the half word, the break record in work word B, where to put
// the player after the break in its parameters.
uint8_t& BounceCount(TaskWork* tw) { return tw->spareByteB; }
// Drives the shine while the statue stands and times the break afterwards, so it is set back to 0
// when the break starts and when it ends.
uint16_t& Passes(TaskWork* tw) { return tw->spareWord; }
// Stops at 65535 instead of wrapping, so a statue left standing for long keeps its last shine
// value and doesn't jump to another phase.
void CountPass(TaskWork* tw) {
    if (Passes(tw) < 0xFFFF) ++Passes(tw);
}
// Maps a draw from 0 to 1 onto -spread to spread: 0.75 with a spread of 0.6 gives 0.3.
float Symmetric(float spread) { return 2.0f * (Random01() - 0.5f) * spread; }
// A full turn is 65536 units, so 90 degrees become 16384.
Angle SpinOf(float degrees) { return static_cast<Angle>(degrees * 65536.0f / 360.0f); }
float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Does nothing without collision info or for an index past its entries, so callers need no check
// of their own.
void Enable(TaskWork* tw, int shape, bool on) {
    if (tw->collision == nullptr || shape >= tw->collision->entryCount) return;
    uint32_t& f = tw->collision->entries[shape].flags;
    f = on ? f & ~kEntryDisabled : f | kEntryDisabled;
}
// Leaves the growing sphere as the only live shape, so the body no longer blocks where the statue
// stood.
void SetBreakingShapes(TaskWork* tw) {
    Enable(tw, 0, false);
    Enable(tw, 1, true);
    for (int s = 2; s < kStatueShapes; ++s) Enable(tw, s, false);
}

// A vector of the statue's own frame turned into the hall's.
Vec3 Turn(const TaskWork* tw, const Vec3& local) {
    // Only the yaw counts; the height passes through unchanged, and the statue's x and z rotations
    // are ignored.
    const Vec3 x = ObjectYaw(tw->rotation.y).XDirection(), z = ObjectYaw(tw->rotation.y).ZDirection();
    return {local.x * x.x + local.z * z.x, local.y, local.x * x.z + local.z * z.z};
}
// The statue's own point in the hall.
Vec3 Place(const TaskWork* tw, const Vec3& local) {
    const Vec3 d = Turn(tw, local);
    return {tw->position.x + d.x, tw->position.y + d.y, tw->position.z + d.z};
}

// A break needs a hit marked as damage, player 0 on the ground, a hitter with its flag set, and a
// camera not already taken. Break relies on the player test here, since it reads his position
// without one.
bool PlayerBreaksIt(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    const TaskWork* p = PlayerTaskWorks[0];
    if (c == nullptr || p == nullptr || (c->flags & kCollisionHit) == 0 || (tw->flags & kWorkDamaged) == 0) return false;
    if ((p->flags & kPlayerOnGround) == 0) return false;
    // When the hit names no owner, player 0 is taken as the hitter.
    const TaskWork* hitter = c->lastOther != nullptr && c->lastOther->owner != nullptr ? c->lastOther->owner->work : p;
    if (hitter == nullptr || (hitter->flags & kHitterFlag) == 0) return false;
    // The break sets its own camera mode, so it doesn't start over one set by code or at level 3.
    return IsCameraSetByCode() == 0 && IsCameraLevel3() == 0;
}

// The camera looks on from beside the statue at its middle.
void WatchTheBreak(const TaskWork* tw) {
    const Vec3 eye = Place(tw, kEye), at = Place(tw, kLookAt);
    const float dx = at.x - eye.x, dz = at.z - eye.z;
    ObjectCamera.position = eye;
    // Pitch comes from the rise over the level distance. The look-at point is 113 above the eye
    // and about 270 away on the level, giving about 22.7 degrees whatever the statue's yaw.
    ObjectCamera.angles[0] = AngleOfAtan2(at.y - eye.y, std::sqrt(dx * dx + dz * dz));
    ObjectCamera.angles[1] = Heading::FromDirection(dx, dz).Units();
    ObjectCamera.angles[2] = 0;
    SetCameraModeFunc(CameraModeFromCameraTask, 0, 0);
}

// Needs player 0 and the StatueBreak record to exist. Positions, velocities and the floor are kept
// in the statue's own frame, because the display applies the statue's position and yaw around
// them.
void Break(TaskWork* tw) {
    StatueBreak* b = StatueBreakOf(tw);
    const TaskWork* p = PlayerTaskWorks[0];
    // The pieces land at the height of the player's position, expressed relative to the statue's
    // origin.
    b->floor = p->position.y - tw->position.y;
    for (uint32_t i = 0; i < b->count; ++i) {
        StatuePiece& piece = b->pieces[i];
        const ObjectNode* node = JackorraStatue.pieces[i];
        // The node's position is where the block stood in the whole statue, so the first frame of
        // the break matches the standing figure.
        piece.position = node != nullptr ? node->position : Vec3{};
        piece.velocity = {piece.position.x * kRadial + Symmetric(kSpread), piece.position.y * kRadial + Symmetric(kSpread),
                          piece.position.z * kRadial + Symmetric(kSpread)};
        piece.yawSpin = SpinOf(Symmetric(kSpinDegrees));
        piece.rollSpin = SpinOf(Symmetric(kSpinDegrees));
        piece.roll = piece.yaw = 0;
    }
    tw->mode = StatueMode::Breaking;
    Passes(tw) = 0;
    BounceCount(tw) = 0;
    WatchTheBreak(tw);
    StartRumbleTimed(0, 2);
    PlaySound(kStatueBreakSound, nullptr, 0, 0);
    // The kick is given in the statue's frame and turned with it, so the player is thrown up and
    // along the statue's own z axis whatever its yaw.
    const Vec3 kick = Turn(tw, kPlayerKick);
    SetPlayerVelocity(0, kick.x, kick.y, kick.z);
}

// A fast piece keeps 15 percent of its speed, with the vertical part reversed, so falling at 4
// becomes rising at 0.6. The random sideways part makes it scatter instead of hopping on the spot.
void BouncePiece(Task* task, StatuePiece& piece, float floor) {
    TaskWork* tw = task->work;
    const float speed = Length(piece.velocity);
    piece.position.y = floor;
    // A piece this slow comes to rest. MovePieces still adds gravity afterwards, so it dips below
    // the floor on the next pass and is put back here before it is drawn.
    if (speed <= kRestSpeed) {
        piece.velocity = {0.0f, 0.0f, 0.0f};
    } else {
        if (BounceCount(tw) == 0) PlaySound(kStatueBounceSound, nullptr, 0, 0);
        // The counter is shared by the pieces, so one bounce in twenty is heard however many land
        // together; the first one sounds because Break sets it to 0.
        BounceCount(tw) = static_cast<uint8_t>((BounceCount(tw) + 1) % kBounceSoundEvery);
        piece.velocity = {piece.velocity.x * kBounceDamping + Symmetric(kBounceSpread),
                          -piece.velocity.y * kBounceDamping,
                          piece.velocity.z * kBounceDamping + Symmetric(kBounceSpread)};
        // Uses the speed measured before the damping, so harder landings give larger sparkles.
        SpawnObjectSparkle(task, &piece.position, kSparkleFactor * speed);
        StartRumbleTimed(0, 0);
    }
    piece.yawSpin = static_cast<Angle>(static_cast<float>(piece.yawSpin) * kBounceDamping);
    piece.rollSpin = static_cast<Angle>(static_cast<float>(piece.rollSpin) * kBounceDamping);
}

// Moves first, then handles the floor, then adds gravity and drag for the next pass. Gravity of
// 0.13 against a drag of 0.98 lets the falling speed approach about 6.37 without passing it.
void MovePieces(Task* task) {
    StatueBreak* b = StatueBreakOf(task->work);
    for (uint32_t i = 0; i < b->count; ++i) {
        StatuePiece& piece = b->pieces[i];
        piece.position = {piece.position.x + piece.velocity.x, piece.position.y + piece.velocity.y,
                          piece.position.z + piece.velocity.z};
        if (piece.position.y < b->floor) BouncePiece(task, piece, b->floor);
        piece.velocity.y -= kGravity;
        piece.velocity = {piece.velocity.x * kDrag, piece.velocity.y * kDrag, piece.velocity.z * kDrag};
        piece.yaw += piece.yawSpin;
        piece.roll += piece.rollSpin;
        piece.yawSpin = static_cast<Angle>(static_cast<float>(piece.yawSpin) * kDrag);
        piece.rollSpin = static_cast<Angle>(static_cast<float>(piece.rollSpin) * kDrag);
    }
}

void Breaking(Task* task) {
    TaskWork* tw = task->work;
    StatueBreak* b = StatueBreakOf(tw);
    ReleaseDynamicObjectClear(task);
    SetBreakingShapes(tw);
    float radius = kStatueSphereRadius;
    // The sparkle walks through the pieces while the sphere grows: halfway through the grow passes
    // it sits at piece 84 of 168. The strict comparison keeps the index below the count.
    if (Passes(tw) < kStatueGrowPasses) {
        SpawnObjectSparkle(task, &b->pieces[b->count * Passes(tw) / kStatueGrowPasses].position, kGrowSparkle);
        radius = kStatueSphereRadius * Passes(tw) / kStatueGrowPasses;
    }
    // Set before RegisterCollision so that the shape is registered with this pass's radius.
    if (tw->collision != nullptr) tw->collision->entries[1].a = radius;
    MovePieces(task);
    RegisterCollision(tw);
    CountPass(tw);
    // The count stands at 1 when the first breaking pass begins, so this stage lasts exactly
    // kStatueBreakPasses passes.
    if (Passes(tw) <= kStatueBreakPasses) return;
    Enable(tw, 1, false);
    RestoreCameraMode();
    ObjectCamera.applied = 0;
    Passes(tw) = 0;
    tw->mode = StatueMode::Broken;
    // The scale holds a place in the hall for the player here, not a size; all zeros means he is
    // left where he is.
    if (tw->scale.x != 0.0f || tw->scale.y != 0.0f || tw->scale.z != 0.0f)
        SetPlayerPosition(0, tw->scale.x, tw->scale.y, tw->scale.z);
}

void Intact(Task* task) {
    TaskWork* tw = task->work;
    UpdateDynamicCollisionModel(task, kLandRadius,
                                JackorraStatue.land != nullptr ? JackorraStatue.land->model : nullptr);
    // Tested before the shapes are registered again, so it works on the hit already recorded in
    // the collision info.
    if (PlayerBreaksIt(tw)) Break(tw);
    RegisterCollision(tw);
    if (tw->flags & kHallPlayerNear) {
        // The distance is measured from a point 119 below the statue's origin. The flag is only
        // cleared here, once no player is within 110 of that point.
        const Vec3 foot{tw->position.x, tw->position.y - kNearDrop, tw->position.z};
        bool near = false;
        for (TaskWork* p : PlayerTaskWorks)
            near = near || (p != nullptr && Length({p->position.x - foot.x, p->position.y - foot.y,
                                                    p->position.z - foot.z}) < kNearReach);
        if (!near) tw->flags &= ~kHallPlayerNear;
    }
    // Also runs on the pass in which Break has just set the count to 0, so Breaking starts from 1.
    CountPass(tw);
}

bool AnyPlayer() {
    for (TaskWork* p : PlayerTaskWorks)
        if (p != nullptr) return true;
    return false;
}

} // namespace

StatueBreak* StatueBreakOf(const TaskWork* tw) { return static_cast<StatueBreak*>(tw->workPtrB); }

// Returns -1 when no statue is recorded.
int32_t StatueStateNow() {
    return JackorraState.statue != nullptr ? JackorraState.statue->mode : -1;
}

// The range test comes first because a task it has ended must not be set up any further.
void ZibexStatueMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kStatueRange)) return;
    if (GetPlayerCharacter(0) == Character::Zibex) {
        InitZibexOwnStatue(task);
        return;
    }
    InitBreakableStatue(task);
}

void InitBreakableStatue(Task* task) {
    TaskWork* tw = task->work;
    // The record and its pieces share one block, with the array directly behind the header, so
    // b->pieces must not be freed by itself.
    const uint32_t bytes = sizeof(StatueBreak) + kStatuePieces * sizeof(StatuePiece);
    auto* b = static_cast<StatueBreak*>(AllocMemoryZero(1, bytes));
    // Returning before exec and display are set means neither of them runs without a record.
    if (b == nullptr) return;
    b->count = kStatuePieces;
    b->pieces = reinterpret_cast<StatuePiece*>(b + 1);
    tw->workPtrB = b;
    // The first statue to arrive is the one recorded; a second leaves the pointer alone.
    if (JackorraState.statue == nullptr) JackorraState.statue = tw;
    InitCollision(task, kShapes, kStatueShapes, kKindCollision);
    RegisterObjectDynamicCollision(task, JackorraStatue.land, kLandRadius, kStatueLandFlags);
    task->display = BreakableStatueDisplay;
    task->exec = BreakableStatueExec;
    task->destructor = ReleaseStatue;
    Passes(tw) = 0;
    tw->mode = StatueMode::Intact;
}

void ReleaseStatue(Task* task) {
    ReleaseTrackedStageObject(task);
    // Only the recorded statue clears the pointer, so removing another one doesn't hide it from
    // the tasks that read its mode.
    if (JackorraState.statue == task->work) JackorraState.statue = nullptr;
}

void BreakableStatueExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case StatueMode::Intact:
        // With no player present the statue neither registers its shapes nor counts passes, but a
        // break under way continues.
        if (AnyPlayer()) Intact(task);
        break;
    case StatueMode::Breaking:
        Breaking(task);
        break;
    case StatueMode::Broken:
        ReleaseDynamicObjectClear(task);
        tw->mode = StatueMode::Done;
        break;
    default:
        break;
    }
    BreakableStatueDisplay(task);
}

void BreakableStatueDisplay(Task* task) {
    TaskWork* tw = task->work;
    // Nothing is drawn while logic passes are still left in this frame, so catching up doesn't
    // draw the statue several times.
    if (LogicPassesLeft != 0 || !AnyPlayer() || JackorraStatue.statue == nullptr) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->mode == StatueMode::Intact) {
        DrawObjectCulled(JackorraStatue.statue, 1.0f);
        if (JackorraStatue.shine != nullptr) {
            // At 5 degrees a pass, the sine goes through a full cycle in 72 passes.
            SetMaterial(kvSin(SpinOf(kShineDegreesPerPass * Passes(tw))), 1.0f, 1.0f, 1.0f);
            DrawObjectCulled(JackorraStatue.shine, 1.0f);
            ResetMaterialAlt();
        }
    } else if (tw->mode == StatueMode::Breaking) {
        const StatueBreak* b = StatueBreakOf(tw);
        for (uint32_t i = 0; i < b->count; ++i) {
            const ObjectNode* node = JackorraStatue.pieces[i];
            if (node == nullptr || node->model == nullptr) continue;
            const StatuePiece& p = b->pieces[i];
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, p.position.x, p.position.y, p.position.z);
            kvRotateY(nullptr, p.yaw);
            kvRotateZ(nullptr, p.roll);
            // Draws the node's model alone, because the piece's moving position has already been
            // applied in place of the node's own.
            DrawModelCulled(static_cast<Model*>(node->model), 1.0f);
            kvPopMatrix1();
        }
    }
    kvPopMatrix1();
}

template <int F>
void StatueFragmentMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kStatueRange)) return;
    TaskWork* tw = task->work;
    const ObjectNode* model = JackorraStatue.fragments[F];
    const Model* m = model != nullptr ? static_cast<const Model*>(model->model) : nullptr;
    tw->workPtrA = JackorraStatue.fragments[F];
    // The radius for the visibility test is taken round the object's position, so the model's
    // centre offset is added and the scale applied to both. A radius of 10 with its centre 4 away
    // and scale.x of 0.5 gives 1.5 * 14 + 1 = 22.
    tw->workFloatB = m != nullptr ? (1.0f + tw->scale.x) * (m->radius + Length(m->center)) + 1.0f : 1.0f;
    task->display = StatueFragmentDisplay;
    task->exec = StatueFragmentExec;
}
// The template's body is in this source file, so a fragment number used elsewhere needs its own
// instantiation here.
template void StatueFragmentMain<0>(Task*);
template void StatueFragmentMain<1>(Task*);
template void StatueFragmentMain<2>(Task*);
template void StatueFragmentMain<3>(Task*);
template void StatueFragmentMain<4>(Task*);
template void StatueFragmentMain<5>(Task*);

void StatueFragmentExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kStatueRange)) return;
    StatueFragmentDisplay(task);
}

void StatueFragmentDisplay(Task* task) {
    TaskWork* tw = task->work;
    auto* model = static_cast<ObjectNode*>(tw->workPtrA);
    // The visibility test uses the radius stored by StatueFragmentMain, which must follow the same
    // scale rule as the drawing below.
    if (StatueStateNow() != StatueMode::Broken || model == nullptr || IsPointHiddenFromView(tw->position, tw->workFloatB))
        return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The order z, x, y is part of the placement; another order would turn a fragment with several
    // angles differently.
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // scale.x is an addition to the natural size, so 0 draws the fragment unscaled and 0.5 one and
    // a half times as large.
    const float s = 1.0f + tw->scale.x;
    kvScale(nullptr, s, s, s);
    DrawObjectCulled(model, 1.0f);
    kvPopMatrix1();
}

void StatueBoxMain(Task* task) {
    TaskWork* tw = task->work;
    // The shape is a sphere despite the name, and scale.x is its radius.
    const CollisionEntry box{0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, tw->scale.x, tw->scale.y, tw->scale.z, 0, {0, 0, 0}};
    InitCollision(task, &box, 1, kKindCollision);
    task->exec = StatueBoxExec;
}

void StatueBoxExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kBoxRange)) return;
    if (StatueStateNow() == StatueMode::Broken) RegisterCollision(task->work);
}

// The statue: 168 gold blocks in twelve layers of fourteen, broadest at
// its middle; what the player stands on is one block round its body.
void BuildStatueModels() {
    StatueModels& m = JackorraStatue;
    ObjectNode* last = nullptr;
    m.statue = stand_in::Node(nullptr);
    for (int i = 0; i < kStatuePieces; ++i) {
        // Fourteen blocks make a layer, two rows of seven. Block 20 falls in layer 1 as its
        // seventh, at x 39, y -185 and z -7.
        const int layer = i / 14, k = i % 14;
        const float x = -39.0f + 13.0f * static_cast<float>(k % 7), z = k < 7 ? -7.0f : 7.0f;
        const float y = -210.0f + 25.0f * static_cast<float>(layer);
        ObjectNode* piece = stand_in::BoxNode(stand_in::Extent{{0, 0, 0}, {6.0f, 12.0f, 6.0f}}, 0xFFE0B030);
        piece->position = {x, y, z};
        // The blocks are chained as siblings under one root, so the standing statue draws as a
        // single tree, while m.pieces gives the break the same nodes by index.
        if (last != nullptr) last->sibling = piece;
        else m.statue->child = piece;
        last = piece;
        m.pieces[i] = piece;
    }
    m.shine = stand_in::BoxNode(stand_in::Extent{{0, -65.0f, 0}, {46.0f, 152.0f, 14.0f}}, 0x40FFFFF0);
    // Uses the same box as the shine, so the surface that carries the player matches the area that
    // gleams.
    m.land = stand_in::BoxNode(stand_in::Extent{{0, -65.0f, 0}, {46.0f, 152.0f, 14.0f}}, 0xFFE0B030);
    for (int f = 0; f < kStatueFragments; ++f)
        m.fragments[f] = stand_in::BoxNode(stand_in::Extent{{0, 4.0f, 0}, {8.0f + f, 4.0f, 6.0f}}, 0xFFD0A020);
}
