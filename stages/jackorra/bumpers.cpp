/*
 * Runs the table objects the ball hits: round bumpers, a pair that lets the player steer,
 * slingshots, a rising centre post, and kickers with a lane post behind them. A Main function sets
 * up collision and hands over to an Exec, which reacts to the ball, registers its shapes again and
 * draws. The Displays pick plain or lit models from JackorraBumpers, and those of bumpers and
 * slings also count the lit frames down. JackorraState.flags arms the kickers and raises the post,
 * while the work's mode, flags and rotation mean different things from object to object.
 */
#include "stages/jackorra/bumpers.h"

#include <algorithm>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/object_helpers.h"
#include "objects/common_routines.h"
#include "objects/object_movement.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/collision_rows.h"
#include "stages/jackorra/jackorra.h"
#include "stages/jackorra/table_hits.h"

BumperModels JackorraBumpers{};

namespace {

constexpr uint8_t kKindCollision = 4;
constexpr uint32_t kSlingLandFlags = 0x40000001;
constexpr float kSlingNear = 20.0f;
// Table coordinates, not offsets: the pair's children take x and y from their parent but z from
// here.
constexpr float kPairZ[2] = {-80.0f, -36.5f};
constexpr float kLanePostBehind = 40.0f;
// Equal to -12 * 256, so a raw stick value from -12 to 12 does not steer; -13 gives -3328 and
// does.
constexpr int32_t kStickSteer = -3072;

const CollisionEntry kBumperSphere = {0, kShapeSphere, 0, 0, 0, {0, 0, 0}, 15.0f, 0, 0, 0, {0, 0, 0}};
const CollisionEntry kPairCylinder = {0, kShapeUprightCylinder, 0, 0, 0, {0, 0, 0}, 15.0f, 3.0f, 0, 0, {0, 0, 0}};
// Indexed by side, left first, with x and the turn mirrored. SlingBar repeats the offsets and
// turns for the visible wall, so change both together.
const CollisionEntry kSlingBoxes[2] = {
    {0, kShapeBox, 0, 0, 0, {6.5f, 10.0f, -7.0f}, 24.0f, 10.0f, 0.5f, 0, {0, -12925, 0}},
    {0, kShapeBox, 0, 0, 0, {-6.5f, 10.0f, -7.0f}, 24.0f, 10.0f, 0.5f, 0, {0, 12925, 0}},
};
const CollisionEntry kCentrePost = {
    0, kShapeUprightCylinder, 0x77, 0, kEntryDisabled, {0, 4.0f, 0}, 12.0f, 4.5f, 0, 0, {0, 0, 0}};
const CollisionEntry kKickerBox = {0, kShapeBox, 0, 0, 0, {0, 2.5f, -10.0f}, 2.5f, 2.5f, 0.1f, 0, {0, 0, 0}};
const CollisionEntry kLanePostBox = {0, kShapeBox, 0, 0, 0, {0, 2.5f, 0}, 2.5f, 2.5f, 0.1f, 0, {0, 0, 0}};

// The work by name: the lit frames in the mode (slings: the sub-mode), the
// hits toward the next bonus in byte B, the bonuses paid in the spare
// word, the sling's land node in the object word, the centre post's height
// in word A, the kicker's tilt in rotation x.
uint8_t& Hits(TaskWork* tw) { return tw->spareByteB; }
uint16_t& Bonuses(TaskWork* tw) { return tw->spareWord; }
float& PostHeight(TaskWork* tw) { return tw->workFloatA; }
bool IsRightSling(const TaskWork* tw) { return (tw->flags & BumperFlag::RightOrChildHit) != 0; }

// The ball leaves at least as fast as it came, plus the kick, at most 8.
float ThrowSpeed(const TaskWork* tw) {
    // The work's scale holds the kick, not a size: z is the fixed part and y the most that chance
    // adds. A ball at 3 with z = 2 and y = 1 leaves at 5 to 6.
    return ClampSpeedToEight(GetPlayerAbsForwardSpeed() + Random01() * tw->scale.y + tw->scale.z);
}

void Throw(float speed, Heading heading) {
    const Vec3 local{speed, 0.0f, 0.0f};
    SetPlayerSpeedAndAngle(0, &local, PlayerTurn{0, heading, 0}, 0);
}

void Draw(const ObjectNode* node) {
    if (node != nullptr) DrawModelCulledSorted(static_cast<Model*>(node->model), 1, 1.0f);
}

// Leaves its matrix pushed; each caller must pop it after drawing.
void BeginDraw(const TaskWork* tw) {
    GetJackorraTexlist(kTableTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
}

void InitBumperCounts(TaskWork* tw) {
    Hits(tw) = 0;
    Bonuses(tw) = 0;
}

// The side is kept in a flag bit that the bumper pair uses for another purpose, a hit on a child.
// The land node always comes from the plain model, so lighting the sling changes only what is
// drawn.
void InitSling(Task* task, bool right) {
    TaskWork* tw = task->work;
    ObjectNode* node = AddObjectDynamicCollision(JackorraBumpers.sling[right][0], task, kSlingLandFlags);
    if (node != nullptr) node->scale = {1.0f, 1.0f, 1.0f};
    tw->objectPtr = node;
    InitCollision(task, &kSlingBoxes[right], 1, kKindCollision);
    if (right) tw->flags |= BumperFlag::RightOrChildHit;
    else tw->flags &= static_cast<uint16_t>(~BumperFlag::RightOrChildHit);
    InitBumperCounts(tw);
    tw->subMode = 0;
    task->exec = SlingExec;
    task->display = SlingDisplay;
    task->destructor = ReleaseDynamicObjectNoCheck;
}

// Reads the side from mode, so a kicker's mode must be set before the first call and never used
// for lit frames.
uint32_t ArmedBit(const TaskWork* tw) {
    return tw->mode == 1 ? JackorraFlag::LeftKickerArmed : JackorraFlag::RightKickerArmed;
}

void InitKicker(Task* task, int8_t side) {
    TaskWork* tw = task->work;
    tw->mode = side;
    InitCollision(task, &kKickerBox, 1, kKindCollision);
    // The post gets its own copy of the angles, so the kicker's later tilting does not turn it. If
    // no child can be had, the kicker works without one.
    if (Task* post = CreateChildTask(2, LanePostExec, task); post != nullptr) {
        post->work->position = {tw->position.x, tw->position.y, tw->position.z - kLanePostBehind};
        post->work->rotation = tw->rotation;
        InitCollision(post, &kLanePostBox, 1, kKindCollision);
    }
    JackorraState.flags &= ~ArmedBit(tw);
    task->exec = KickerExec;
    task->display = KickerDisplay;
    task->destructor = DestroyChildTasks;
}

// Touches only the first entry and does nothing if the work has no collision entries.
void SetEntryEnabled(TaskWork* tw, bool on) {
    if (tw->collision == nullptr || tw->collision->entries == nullptr) return;
    uint32_t& flags = tw->collision->entries[0].flags;
    flags = on ? flags & ~kEntryDisabled : flags | kEntryDisabled;
}

} // namespace

uint8_t BumperHits(const TaskWork* tw) { return tw->spareByteB; }
uint16_t BumperBonuses(const TaskWork* tw) { return tw->spareWord; }
// Right for round bumpers only: slings count their lit frames in the sub-mode, and a kicker's mode
// is its side.
uint8_t BumperLitFrames(const TaskWork* tw) { return static_cast<uint8_t>(tw->mode); }
float CentrePostHeight(const TaskWork* tw) { return tw->workFloatA; }
int32_t KickerTilt(const TaskWork* tw) { return tw->rotation.x; }

// Returns the rings to pay: 1 for an ordinary hit, and on every kBumperBonusHits-th hit 10 times
// the bonuses so far plus 1. That makes 11, then 21, up to 251 for the 25th bonus; the 26th would
// be 261 and is held at 255. The counts belong to one work, so each bumper or sling builds up its
// own.
uint8_t CountBumperHit(TaskWork* tw) {
    if (++Hits(tw) < kBumperBonusHits) return 1;
    Hits(tw) = 0;
    ++Bonuses(tw);
    // The pay is held in a byte: past 255 it stays at 255 rather than wrapping.
    return static_cast<uint8_t>(std::min(10 * static_cast<int32_t>(Bonuses(tw)) + 1, 255));
}

void Bumper1Main(Task* task) {
    InitCollision(task, &kBumperSphere, 1, kKindCollision);
    InitBumperCounts(task->work);
    task->exec = RoundBumperExec;
    task->display = BumperDisplay;
    task->destructor = NullFunction;
}

// Thrown straight away from the bumper's centre, as fast as it came plus
// the kick.
void RoundBumperExec(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* p = PlayerTaskWorks[0];
    // With no player work the whole reaction is skipped and the latch is not set here.
    if (TableFreshHit(tw) && p != nullptr) {
        Throw(ThrowSpeed(tw), Heading::FromDirection(p->position.x - tw->position.x, p->position.z - tw->position.z));
        tw->mode = kBumperLitFrames;
        PlaySound(kBumperSound, nullptr, 0, 0);
        StartRumbleTimed(0, 0);
        StartRingPayout(CountBumperHit(tw));
        tw->flags |= BumperFlag::Latch;
    }
    BumperDisplay(task);
    RegisterTableShapes(tw);
}

void Bumper2Main(Task* task) {
    TaskWork* tw = task->work;
    for (float z : kPairZ) {
        Task* child = CreateChildTask(2, BumperChildExec, task);
        if (child == nullptr) continue;
        child->work->position = {tw->position.x, tw->position.y, z};
        child->work->rotation = tw->rotation;
        child->display = BumperDisplay;
        InitCollision(child, &kPairCylinder, 1, kKindCollision);
    }
    tw->flags &= static_cast<uint16_t>(~BumperFlag::RightOrChildHit);
    task->exec = BumperPairExec;
    task->destructor = NullFunction;
}

// One of the pair: the ball's sideways motion is cancelled and it is
// pushed up; no rings.
void BumperChildExec(Task* task) {
    TaskWork* tw = task->work;
    const PlayerMotionWork* m = PlayerMotion(PlayerMotionWorks[0]);
    if (TableFreshHit(tw) && m != nullptr) {
        // The request is a change to the present motion, not a new velocity: at x 2 and y -3 it
        // asks for -2 and kPairLift + 3, which leaves 0 sideways and kPairLift upward.
        SetPlayerMotionVector(0, -m->velocity.x, kPairLift - m->velocity.y, 0.0f);
        // Tells BumperPairExec that steering may begin.
        if (task->parent != nullptr) task->parent->work->flags |= BumperFlag::RightOrChildHit;
        tw->mode = kBumperLitFrames;
        PlaySound(kBumperSound, nullptr, 0, 0);
        StartRumbleTimed(0, 0);
        tw->flags |= BumperFlag::Latch;
    }
    BumperDisplay(task);
    RegisterTableShapes(tw);
}

// After a hit the player steers the ball in the air with the stick, until
// it falls below the pair.
void BumperPairExec(Task* task) {
    TaskWork* tw = task->work;
    // The children run first, so a hit they report is seen below on the same pass.
    RunChildTasks(task);
    const TaskWork* p = PlayerTaskWorks[0];
    if ((tw->flags & BumperFlag::RightOrChildHit) == 0 || p == nullptr) return;
    // Compared with the pair's own height; once the ball is lower, steering stays off until the
    // next hit.
    if (tw->position.y > p->position.y) {
        tw->flags &= static_cast<uint16_t>(~BumperFlag::RightOrChildHit);
        return;
    }
    // Steering only pauses while this bit is set; the hit flag stays, so it can resume.
    if ((p->flags & 1) != 0) return;
    const int32_t x = GamePorts[0].x1 * 256;
    if (x < kStickSteer) SetPlayerMotionVector(0, 0.0f, 0.0f, -kPairSteer);
    else if (x > -kStickSteer) SetPlayerMotionVector(0, 0.0f, 0.0f, kPairSteer);
}

// The lit count drops here, once per call that draws, not once per logic pass. A count of 3 draws
// the lit model three times and then the plain one. An extra drawing call in a frame would shorten
// the glow.
void BumperDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    BeginDraw(tw);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    Draw(JackorraBumpers.bumper[tw->mode != 0]);
    if (tw->mode != 0) --tw->mode;
    kvPopMatrix1();
}

void SlingLMain(Task* task) { InitSling(task, false); }
void SlingRMain(Task* task) { InitSling(task, true); }

void SlingExec(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* node = JackorraBumpers.sling[IsRightSling(tw)][0];
    // The plain model's radius plus kSlingNear; without a model the reach is kSlingNear alone.
    const float reach = (node != nullptr ? static_cast<const Model*>(node->model)->radius : 0.0f) + kSlingNear;
    if (FindPlayerInSphere(&tw->position, reach)) tw->flags |= BumperFlag::PlayerNear;
    else tw->flags &= static_cast<uint16_t>(~BumperFlag::PlayerNear);
    if (TableFreshHit(tw)) {
        const Heading along = Heading::OfObjectZ(ObjectYaw(tw->rotation.y));
        // The direction depends only on the sling's own yaw and side, not on where the ball
        // struck, unlike a round bumper. The two sides turn opposite ways.
        Throw(ThrowSpeed(tw), along.Turned(IsRightSling(tw) ? -kSlingTurn : kSlingTurn));
        tw->subMode = kBumperLitFrames;
        PlaySound(kSlingSound, nullptr, 0, 0);
        StartRumbleTimed(0, 0);
        StartRingPayout(CountBumperHit(tw));
        tw->flags |= BumperFlag::Latch;
    }
    RegisterTableShapes(tw);
    SlingDisplay(task);
}

void SlingDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    BeginDraw(tw);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    Draw(JackorraBumpers.sling[IsRightSling(tw)][tw->subMode != 0]);
    if (tw->subMode != 0) --tw->subMode;
    kvPopMatrix1();
}

// Starts sunk and passable, and clears the shared bit so that a post left raised earlier does not
// come up again.
void StoperCMain(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = 0;
    InitCollision(task, &kCentrePost, 1, kKindCollision);
    PostHeight(tw) = kCentrePostSunk;
    SetEntryEnabled(tw, false);
    JackorraState.flags &= ~JackorraFlag::CentrePostRaised;
    task->exec = CentrePostExec;
    task->display = CentrePostDisplay;
    task->destructor = NullFunction;
}

// Raised while the slot's bonus asks for it, solid from its first rising
// frame; sunk, it lets the ball pass once it is all the way down.
void CentrePostExec(Task* task) {
    TaskWork* tw = task->work;
    if ((JackorraState.flags & JackorraFlag::CentrePostRaised) != 0) {
        // The height runs between kCentrePostSunk and 0, which is fully raised. Clamping at both
        // ends lets the test below find the exact bottom, so the post stays solid all the way
        // down.
        PostHeight(tw) = std::min(PostHeight(tw) + kCentrePostStep, 0.0f);
        SetEntryEnabled(tw, true);
    } else {
        PostHeight(tw) = std::max(PostHeight(tw) - kCentrePostStep, kCentrePostSunk);
        if (PostHeight(tw) <= kCentrePostSunk) SetEntryEnabled(tw, false);
    }
    CentrePostDisplay(task);
    RegisterTableShapes(tw);
}

void CentrePostDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    const bool lit = (JackorraState.flags & JackorraFlag::CentrePostRaised) != 0;
    BeginDraw(tw);
    // Drawn before the height is applied, so the base stays at table level while the post moves.
    // Both light up by the flag, even if the post is still rising.
    Draw(JackorraBumpers.postBase[lit]);
    kvTranslate(nullptr, 0.0f, PostHeight(tw), 0.0f);
    Draw(JackorraBumpers.post[lit]);
    kvPopMatrix1();
}

void StoperLMain(Task* task) { InitKicker(task, 1); }
void StoperRMain(Task* task) { InitKicker(task, 2); }

// Armed, the paddle stands up and kicks the next ball back up the table.
void KickerExec(Task* task) {
    TaskWork* tw = task->work;
    const uint32_t armed = ArmedBit(tw);
    if ((JackorraState.flags & armed) != 0) {
        // No latch is needed: the kick clears the armed bit, so one arming gives one kick. The hit
        // is tested as soon as the bit is set, even while the paddle is still rising.
        if (TableHitThisFrame(tw)) {
            Throw(kKickerSpeed, Heading(0x8000));
            PlaySound(kSlingSound, nullptr, 0, 0);
            StartRingPayout(kKickerRings);
            JackorraState.flags &= ~armed;
        }
        // Tilt 0 is upright and kKickerFlat is lying down; each pass moves one step and the clamp
        // stops it at the end. On the kicking pass this still raises the paddle, and it starts to
        // drop on the next.
        if (tw->rotation.x != 0) tw->rotation.x = std::min(tw->rotation.x + kKickerStep, 0);
    } else {
        tw->rotation.x = std::max(tw->rotation.x - kKickerStep, kKickerFlat);
    }
    RegisterTableShapes(tw);
    KickerDisplay(task);
    RunChildTasks(task);
}

void KickerDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    BeginDraw(tw);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    Draw(JackorraBumpers.kicker[(JackorraState.flags & ArmedBit(tw)) != 0]);
    kvPopMatrix1();
}

// Every second pass of the ball sets the toggle; the one after it clears
// it and brings the normal table view back.
void LanePostExec(Task* task) {
    TaskWork* tw = task->work;
    if (TableFreshHit(tw)) {
        // The toggle is one bit in the table's state, not in the work, so the posts behind the
        // left and right kickers share it: a pass at one can be undone at the other.
        if ((JackorraState.flags & JackorraFlag::LanePostToggle) == 0) {
            JackorraState.flags |= JackorraFlag::LanePostToggle;
        } else {
            JackorraState.flags &= ~JackorraFlag::LanePostToggle;
            JackorraState.tableCameraPreset = kTableViewPreset;
        }
        tw->flags |= BumperFlag::Latch;
    }
    RegisterTableShapes(tw);
}

namespace {

ObjectNode* Disc(float radius, float height, uint32_t colour) {
    return stand_in::BoxNode(stand_in::Cylinder({0, 0, 0}, radius, height), colour);
}

// A slingshot: a wall along its kicking face, turned as its box.
ObjectNode* SlingBar(bool right, uint32_t colour) {
    const float side = right ? -1.0f : 1.0f;
    const ObjectYaw yaw(right ? 12925 : -12925);
    const Vec3 along = yaw.XDirection(), across = yaw.ZDirection();
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: bit 0 the end, bit 1 the top, bit 2 the side. Corner 5
        // is x 24, y 0, z 2 before the turn.
        const float x = (i & 1) ? 24.0f : -24.0f, y = (i & 2) ? 20.0f : 0.0f, z = (i & 4) ? 2.0f : -2.0f;
        corners[i] = {6.5f * side + x * along.x + z * across.x, y, -7.0f + x * along.z + z * across.z};
    }
    // Six faces of four corners each, listed in zigzag order, not around the edge; the first four,
    // 2, 3, 6 and 7, are those with y = 20.
    static constexpr int16_t kFaces[] = {2, 3, 6, 7, 0, 1, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 4, 6, 1, 3, 5, 7};
    return stand_in::Node(stand_in::Quads(corners, kFaces, colour));
}

} // namespace

// Index 0 is the plain look and 1 the lit one throughout. Slings read their model when they are
// set up, so this has to run before them; Draw merely skips an entry that is still null.
void BuildBumperModels() {
    JackorraBumpers.bumper[0] = Disc(15.0f, 10.0f, 0xFFC03040);
    JackorraBumpers.bumper[1] = Disc(15.0f, 10.0f, 0xFFFFE080);
    for (int right = 0; right < 2; ++right) {
        JackorraBumpers.sling[right][0] = SlingBar(right != 0, 0xFF40A0E0);
        JackorraBumpers.sling[right][1] = SlingBar(right != 0, 0xFFFFFFA0);
    }
    JackorraBumpers.postBase[0] = Disc(14.0f, 1.0f, 0xFF606060);
    JackorraBumpers.postBase[1] = Disc(14.0f, 1.0f, 0xFFE0C040);
    JackorraBumpers.post[0] = Disc(12.0f, 9.0f, 0xFF808080);
    JackorraBumpers.post[1] = Disc(12.0f, 9.0f, 0xFFFFE060);
    // Same centre, width and height as kKickerBox, so the visible paddle covers what the ball
    // hits; only the depth is larger.
    JackorraBumpers.kicker[0] = stand_in::BoxNode({{0, 2.5f, -10.0f}, {2.5f, 2.5f, 1.0f}}, 0xFF606080);
    JackorraBumpers.kicker[1] = stand_in::BoxNode({{0, 2.5f, -10.0f}, {2.5f, 2.5f, 1.0f}}, 0xFFFF8040);
}
