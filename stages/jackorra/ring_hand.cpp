/*
 * Runs a swinging hand that turns the player's rings into the hall's gold, and a barrier that goes
 * once enough gold is banked. RingHandExec steps a small state machine whose clock is a pass
 * count: waiting leads to a swing, which either misses and winds back or grabs the player, shakes
 * rings out of him and lets him go. RingHandPose works from the same motion the display draws, so
 * grab, shake and release follow the keys that BuildHandMotion writes. BuildRingHandModels has to
 * run first, as a missing motion gives a finger gap of zero and nothing is caught.
 */
#include "stages/jackorra/ring_hand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/hud/counters.h"
#include "host/trace.h"
#include "objects/common/object_helpers.h"
#include "objects/common/save_point.h"
#include "objects/common/switches.h"
#include "objects/node_matrices.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/jackorra/counters.h"
#include "stages/jackorra/flying_coins.h"
#include "stages/jackorra/gold.h"
#include "stages/jackorra/hall_kinds.h"
#include "stages/jackorra/jackorra.h"

RingHandModels JackorraHand{};

namespace {

constexpr uint8_t kKindCollision = 4;
constexpr uint32_t kPalmShape = 1;
constexpr int kPalmNode = 1, kFingerNodes[2] = {2, 3};
constexpr uint32_t kBarrierFlags = 0x18000001;
constexpr float kBarrierRadius = 80.0f;
constexpr float kCoinSpeed = 1.5f, kCoinSpread = 1.0f;
constexpr int32_t kCountersOfGold[2] = {1, 2};

// Entry 0 matches the arm's box in BuildRingHandModels, covering heights 60 to 120. Entry 1 must
// stay at index kPalmShape, since Swing moves its centre and switches it on by that index.
const CollisionEntry kShapes[] = {
    {0, kShapeBox, 0x77, 0, 0, {0, 90.0f, 0}, 6.0f, 30.0f, 6.0f, 0, {0, 0, 0}},
    // The palm only feels: it pushes nothing away.
    {0, kShapeSphere, 0x70, 0, kEntryDisabled, {0, 0, 0}, kHandPalmRadius, 0, 0, 0, {0, 0, 0}},
};

// Held in byte B, the passes of the mode in word A, the swing and the gap of
// the last pass in the object word and word B.
uint8_t& Held(TaskWork* tw) { return tw->spareByteB; }
// Doubles as the clock of the motion, so resetting it or carrying it over decides which frame the
// next mode starts from.
uint16_t& Passes(TaskWork* tw) { return tw->spareWord; }
float& LastSwing(TaskWork* tw) { return tw->objectFloat; }
float& LastGap(TaskWork* tw) { return tw->workFloatB; }

float Last() { return static_cast<float>(kHandFrames - 1); }
// The frame follows from the pass count alone: 100 passes at 0.3 give frame 30. The last frame,
// 167, is reached after 557 passes and then held, so a longer stay does not run past the motion.
float FrameNow(const TaskWork* tw) { return std::min(tw->spareWord * kHandRate, Last()); }

void ToMode(TaskWork* tw, int8_t mode) {
    tw->mode = mode;
    Passes(tw) = 0;
}

void Trace(const std::string& what) { host::trace::event("stage", "jackorra hand " + what); }

Vec3 Local(const Matrix& m) {
    Vec3 at{};
    kvGetTranslation(&m, &at);
    return at;
}

// Moves rings to gold one for one; zero or fewer does nothing. The callers limit the amount to the
// rings in hand.
void AddGold(int32_t rings) {
    if (rings <= 0) return;
    AddRings(static_cast<int16_t>(-rings));
    SetJackorraGoldCount(GetJackorraGoldCount() + rings);
    Trace("banks " + std::to_string(rings) + ", gold " + std::to_string(GetJackorraGoldCount()));
}

// Ready after 101 passes of waiting with the switch on and the gold below 9999. The ring test
// comes last because it has a side effect: with no rings the switch goes off and must be set again
// before the hand can come. A full gold count leaves the switch as it is.
bool CanStart(TaskWork* tw) {
    if (Passes(tw) < kHandWait || GetSwitchFlag(kHandSwitch) == 0 || GetJackorraGoldCount() >= kGoldMost) return false;
    if (GetRings() == 0) {
        SetSwitchFlag(kHandSwitch, 0);
        return false;
    }
    return true;
}

// Adds 10 to any control lock already running, so a longer one is not cut short. The nearest
// player's place and angles become the restart point before the swing begins.
void Start(TaskWork* tw) {
    if (PlayerWork* pw = PlayerWorks[0]) pw->noControlFrames = static_cast<uint16_t>(pw->noControlFrames + kHandNoControl);
    SetPlayerVelocity(0, 0.0f, 0.0f, 0.0f);
    const int32_t nearest = FindNearestPlayer(&tw->position);
    SetPlayerAutoMoveMode1(static_cast<uint8_t>(nearest));
    if (const TaskWork* p = PlayerTaskWorks[nearest]) {
        const int32_t angles[3] = {p->rotation.x, p->rotation.y, p->rotation.z};
        SetRestartPoint(&p->position, angles);
    }
    ToMode(tw, RingHandMode::Swinging);
}

// While held: a ring a pass flies out over the shake, 20 more at each turn
// of it; the rings that flew become gold.
void Shake(Task* task, const HandPose& pose, float frame) {
    TaskWork* tw = task->work;
    SetPlayerPosition(0, pose.palm.x, pose.palm.y, pose.palm.z);
    SetPlayerAngle(0, 0, PlayerYaw::AlongObjectX(ObjectYaw(tw->rotation.y)), 0);
    // The palm carries the player for the whole hold, but rings leave him between frames 57 and
    // 102, some 150 passes at 0.3 frames each.
    if (GetRings() == 0 || frame < kHandShakeFrom || frame > kHandShakeTo) return;
    int flew = 1;
    // A turn is the palm crossing the hand's centre line, seen as a change in the sign of the
    // swing since the last pass. Between the keys at frames 64 and 72 it goes from 10 to -10,
    // which is one turn. Exactly 0 counts with the negative side.
    const bool turned = (pose.swing > 0.0f) != (LastSwing(tw) > 0.0f);
    if (turned) {
        PlaySound(kHandShakeSound, task, 1, 0);
        StartRumbleTimed(0, 1);
        flew += kHandShakeCoins;
    }
    const Vec3 out{0.0f, kCoinSpeed, 0.0f};
    for (int i = 0; i < flew; ++i) CreateFlyingCoin(pose.palm, out, kCoinSpread, tw->position.y, 1.0f);
    // The flying coins may outnumber the rings. With 5 rings left at a turn, 21 coins fly but 5
    // rings are banked, so the count does not drop below zero.
    AddGold(std::min<int32_t>(flew, GetRings()));
}

// Banks whatever the shake left. The switch is not touched: once the hand is waiting again it can
// come back if the player has new rings, and CanStart turns the switch off if he has none.
void LetGo(TaskWork* tw) {
    AddGold(GetRings());
    RequestPlayerAction(0, kRequestStop);
    for (int32_t n : kCountersOfGold) SetCounterDisplay(n, GetJackorraGoldCount());
    PlaySound(kHandGrabSound, tw, 1, 0);
    Held(tw) = 0;
    // The motion runs on to its end: its frame keeps counting.
    tw->mode = RingHandMode::Released;
}

// One pass of the swing, in the order grab, shake, release. The world pose places the player and
// the coins; the second pose, built at the origin without yaw, gives the palm's centre in the
// object's own frame for its collision entry.
void Swing(Task* task) {
    TaskWork* tw = task->work;
    const float frame = FrameNow(tw);
    const HandPose pose = RingHandPose(tw->position, tw->rotation.y, frame);
    const HandPose local = RingHandPose({0, 0, 0}, 0, frame);
    if (tw->collision != nullptr && tw->collision->entries != nullptr)
        tw->collision->entries[kPalmShape].centre = local.palm;
    PlaySound3D(kHandSwingSound, task, 1, 0, 5);
    if (Held(tw) == 0) {
        const bool hit = tw->collision != nullptr && (tw->collision->flags & kCollisionHit) != 0;
        // The grab needs closing fingers, a gap under 13.8 and a hit. The hit flag is read before
        // this pass registers its shapes, so it speaks of an earlier pass. The gap is 20 at frame
        // 30 and 6 at frame 40, so the grip falls between them.
        if (pose.gap < LastGap(tw) && pose.gap < kHandGripGap && hit) {
            tw->scale = PlayerTaskWorks[0] != nullptr ? PlayerTaskWorks[0]->position : tw->scale;
            PlaySound(kHandGrabSound, task, 1, 0);
            Held(tw) = 1;
            Trace("holds the player");
        } else if (pose.gap > 0.0f && frame >= kHandCatchFrom && frame < kHandCatchUntil) {
            // RingHandExec switches the palm off before each mode's step, so it has to be switched
            // on again here for as long as the hand can catch, from frame 30 up to 43.
            EnableCollisionEntry(tw, kPalmShape);
        } else if (frame >= kHandCatchUntil) {
            // A miss. The switch goes off so that the hand does not swing again by itself.
            SetSwitchFlag(kHandSwitch, 0);
            ToMode(tw, RingHandMode::Retracting);
            return;
        }
    }
    if (Held(tw) != 0) {
        Shake(task, pose, frame);
        // The fingers stay 6 apart through the shake and spread to 30 between frames 110 and 118;
        // passing 20 on the way is the release.
        if (pose.gap > kHandOpenGap) LetGo(tw);
    }
    // Stored after the comparisons above; storing sooner would hide both the closing fingers and
    // the turns.
    LastSwing(tw) = pose.swing;
    LastGap(tw) = pose.gap;
    if (frame >= Last() && tw->mode == RingHandMode::Swinging) ToMode(tw, RingHandMode::Waiting);
}

} // namespace

bool RingHandHolding(const TaskWork* tw) { return tw->spareByteB != 0; }

// A miss plays the grab backwards from where it was given up: 10 passes into the retreat the frame
// is 43 - 3 = 40, and 0 comes after 144 passes, which is what RingHandExec waits for.
float RingHandFrame(const TaskWork* tw) {
    switch (tw->mode) {
    case RingHandMode::Swinging:
    case RingHandMode::Released: return FrameNow(tw);
    case RingHandMode::Retracting: return std::max(kHandCatchUntil - tw->spareWord * kHandRate, 0.0f);
    default: return 0.0f;
    }
}

// Evaluates the motion with the hand's placement as the base matrix, so the points come out in
// world space. Without a motion it returns the hand's own place with gap and swing 0.
HandPose RingHandPose(const Vec3& at, int32_t yaw, float frame) {
    Matrix base{};
    kvLoadIdentity(&base);
    kvTranslate(&base, at.x, at.y, at.z);
    if (yaw) kvRotateY(&base, yaw);
    Matrix m{};
    if (JackorraHand.swing == nullptr || CalcMotionNodeMatrices(&base, JackorraHand.swing, frame, kFingerNodes[1], &m) == 0)
        return {at, 0.0f, 0.0f};
    Matrix node[3];
    GetMotionNodeMatrix(kPalmNode, &node[0]);
    GetMotionNodeMatrix(kFingerNodes[0], &node[1]);
    GetMotionNodeMatrix(kFingerNodes[1], &node[2]);
    const Vec3 palm = Local(node[0]), a = Local(node[1]), b = Local(node[2]);
    const Vec3 d{b.x - a.x, b.y - a.y, b.z - a.z};
    const Vec3 x = ObjectYaw(yaw).XDirection();
    // Projecting the palm's offset onto the hand's X axis gives the sideways swing whichever way
    // the hand faces; height plays no part.
    const float swing = (palm.x - at.x) * x.x + (palm.z - at.z) * x.z;
    return {{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), swing};
}

void RingHandMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kRingHandRangeSq)) return;
    TaskWork* tw = task->work;
    InitCollision(task, kShapes, static_cast<int32_t>(std::size(kShapes)), kKindCollision);
    ToMode(tw, RingHandMode::Waiting);
    Held(tw) = 0;
    LastSwing(tw) = 0.0f;
    LastGap(tw) = RingHandPose(tw->position, tw->rotation.y, 0.0f).gap;
    task->exec = RingHandExec;
    task->display = RingHandDisplay;
    task->destructor = RingHandDestructor;
    if (GetPlayerCharacter(0) != Character::Zibex || GetJackorraGoldCount() >= kGoldToOpenWall) return;
    if (Task* barrier = CreateTask(2, 6, HandBarrierExec)) {
        barrier->work->position = tw->position;
        barrier->work->rotation.y = tw->rotation.y;
        barrier->display = HandBarrierDisplay;
        barrier->destructor = HandBarrierDestructor;
        RegisterObjectDynamicCollision(barrier, JackorraHand.barrier, kBarrierRadius, kBarrierFlags);
    }
}

// Draws first, so the picture shows the state before this pass changes it. The shapes are
// registered after the mode's step because Swing moves and enables the palm.
void RingHandExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kRingHandRangeSq)) return;
    TaskWork* tw = task->work;
    RingHandDisplay(task);
    DisableCollisionEntry(tw, kPalmShape);
    switch (tw->mode) {
    case RingHandMode::Waiting:
        if (CanStart(tw)) Start(tw);
        break;
    case RingHandMode::Swinging: Swing(task); break;
    case RingHandMode::Released:
        if (FrameNow(tw) >= Last()) ToMode(tw, RingHandMode::Waiting);
        break;
    case RingHandMode::Retracting:
        if (RingHandFrame(tw) <= 0.0f) ToMode(tw, RingHandMode::Waiting);
        break;
    default: break;
    }
    RegisterCollision(tw);
    // Stops at 65535 instead of wrapping to 0, which would make a long-waiting hand wait its 101
    // passes again.
    if (Passes(tw) != 0xFFFF) ++Passes(tw);
}

void RingHandDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || JackorraHand.hand == nullptr) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // The model's own node positions equal the first and last keys of the motion, so changing
    // between model and action shows no jump.
    if (tw->mode == RingHandMode::Waiting) DrawObjectCulled(JackorraHand.hand, 1.0f);
    else DrawAction(JackorraHand.swing, RingHandFrame(tw));
    kvPopMatrix1();
}

// A player still held is let go.
void RingHandDestructor(Task* task) {
    if (RingHandHolding(task->work)) RequestPlayerAction(0, kRequestStop);
}

// The barrier stands until the gold reaches 400.
void HandBarrierExec(Task* task) {
    if (GetJackorraGoldCount() < kGoldToOpenWall) {
        HandBarrierDisplay(task);
        return;
    }
    Trace("barrier opens");
    DestroyTask(task);
}

void HandBarrierDisplay(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || JackorraHand.barrier == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(JackorraHand.barrier, 1.0f);
    kvPopMatrix1();
}

void HandBarrierDestructor(Task* task) { ReleaseDynamicObjectClear(task); }

namespace {

// The hand's motion: the palm comes down to the floor by frame 30, the
// fingers close over frames 30-40, it lifts and shakes from side to side
// over frames 57-102, and the fingers open again by frame 118.
struct HandMotion {
    std::array<MotionKeyVector, 1> rest{};
    std::array<MotionKeyVector, 11> palm{};
    std::array<std::array<MotionKeyVector, 6>, 2> fingers{};
    std::array<MotionKeyRotation, 1> still{};
    std::array<MotionKeyEntry, 16> records{};
    Motion motion{};
    Action action{};
};
// The records point into the arrays beside them and the action points at the motion, so this must
// stay at one address once filled.
HandMotion HandKeys;

void BuildHandMotion(ObjectNode* root) {
    HandMotion& h = HandKeys;
    // Here x is the sideways swing and y the height. The last key sits at 167, one below the
    // length of 168, and repeats the first pose.
    h.palm = {MotionKeyVector{0, 0, 60, 0}, {30, 0, 0, 0}, {43, 0, 0, 0}, {57, 0, 40, 0}, {64, 10, 40, 0},
              {72, -10, 40, 0}, {80, 10, 40, 0}, {88, -10, 40, 0}, {96, 10, 40, 0}, {102, 0, 40, 0}, {167, 0, 60, 0}};
    for (int f = 0; f < 2; ++f) {
        // Half the gap goes to either side: 30 apart gives -15 and 15, 6 apart gives -3 and 3.
        const float side = f == 0 ? -0.5f : 0.5f;
        h.fingers[f] = {MotionKeyVector{0, side * 30, 0, 0}, {30, side * 20, 0, 0}, {40, side * 6, 0, 0},
                        {110, side * 6, 0, 0}, {118, side * 30, 0, 0}, {167, side * 30, 0, 0}};
    }
    const void* lists[4] = {h.rest.data(), h.palm.data(), h.fingers[0].data(), h.fingers[1].data()};
    const uintptr_t counts[4] = {h.rest.size(), h.palm.size(), h.fingers[0].size(), h.fingers[1].size()};
    for (int node = 0; node < 4; ++node) {
        // Four records a node: position list, angle list, position count, angle count. The nodes
        // run arm, palm, left finger, right finger, as the model is linked, and must agree with
        // kPalmNode and kFingerNodes.
        MotionKeyEntry* r = &h.records[static_cast<size_t>(node) * 4];
        r[0].list = lists[node];
        r[1].list = h.still.data();
        r[2].count = counts[node];
        r[3].count = 1;
    }
    h.motion = Motion{h.records.data(), kHandFrames, kKeyPosition | kKeyAngles, 2};
    h.action = Action{root, &h.motion};
    JackorraHand.swing = &h.action;
}

} // namespace

// A golden arm hanging from above, its palm and two fingers; the barrier a
// red wall 120 across standing 60 before the hand.
void BuildRingHandModels() {
    ObjectNode* arm = stand_in::TexturedBoxNode({{0, 90.0f, 0}, {6.0f, 30.0f, 6.0f}}, 69);
    ObjectNode* palm = stand_in::TexturedBoxNode({{0, 12.0f, 0}, {12.0f, 4.0f, 8.0f}}, 69);
    palm->position = {0, 60.0f, 0};
    ObjectNode* left = stand_in::TexturedBoxNode({{0, 4.0f, 0}, {2.0f, 6.0f, 6.0f}}, 70);
    ObjectNode* right = stand_in::TexturedBoxNode({{0, 4.0f, 0}, {2.0f, 6.0f, 6.0f}}, 70);
    left->position = {-15.0f, 0, 0};
    right->position = {15.0f, 0, 0};
    arm->child = palm;
    palm->child = left;
    left->sibling = right;
    JackorraHand.hand = arm;
    BuildHandMotion(arm);
    JackorraHand.barrier = stand_in::BoxNode({{0, 30.0f, 60.0f}, {60.0f, 30.0f, 3.0f}}, 0xFFC02020);
}
