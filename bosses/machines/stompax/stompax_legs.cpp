// The heart of the Stompax fight: the machine raises one to three legs in
// turn and stamps each down with a shock wave; a stamped leg glows and
// breaks under a hit on its foot; when every stamped leg is broken the
// machine falls on its side and its cockpit can be hit. Raised legs are
// posed copies of the body model's legs, moved apart from the walk.
#include "bosses/machines/stompax/stompax.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "bosses/common/life_gauge.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

// Runs the stamp attack as a chain of sub-states over the pose copies: StompaxStompAction hands
// 0-7 to StampStep and later ones to FallStep, and at kStompaxActionEnd FinishStamp requests the
// next action. StepStompaxLegPoses has to run alongside, because StampStep waits for
// StompaxPosePassesLeft to run out. That counter and StompaxPoseMode are shared by the four legs,
// so one movement must finish before another starts. Leg states pass from idle through chosen and
// stamped to broken; the hit check, the end test and the glows all read them. InitStompaxLegPoses
// must have built the copies before a leg can move.
StompaxLegPose StompaxLegPoses[4];
static int32_t StompaxPosePassesLeft;
uint8_t StompaxPoseMode;
StompaxStampState StompaxStamp;

namespace {

// These counts are tied to numbers further down: SetSteps is given 0.05 for 20 passes and
// 0.0666667 for 15, and the shape lift reaches 35 both as 40 * 0.875 and as 20 * 1.75. Change them
// together.
constexpr int32_t kRaisePasses = 40, kStompPasses = 20, kBlendPasses = 15;
constexpr int32_t kWaitAfterStamps = 234;
constexpr int32_t kStampSound = 472, kFallSound = 470, kSettleSound = 479, kCockpitSound = 480;
constexpr uint8_t kHitFlag = kDamageThisPass;
// Bits of a shape's damage byte: the fall clears them on the cockpit to open it to hits, and a hit
// or the start of getting up sets them again.
constexpr uint8_t kGuard = 0x0C;
constexpr uint8_t kBelowPlayer = 0x03;
constexpr float kFloor = -1.36f;

// The walk pose of each leg: three joints' angles, then the position.
struct WalkPose {
    int32_t joints[3][3];
    Vec3 position;
};
constexpr WalkPose kWalkPoses[4] = {
    {{{-252, 17, 19470}, {0, 0, 20102}, {-641, 250, 41}}, {0.0103f, -4.517f, -0.0359f}},
    {{{-32572, -32675, -5123}, {0, 0, 15797}, {-4510, 32556, 44}}, {0.0046f, -0.1893f, 0.0349f}},
    {{{-32585, -32664, -4605}, {0, 0, 14853}, {4084, -204, 45}}, {0.0103f, -0.1893f, 0.0358f}},
    {{{32504, -32765, -13928}, {0, 0, 20929}, {836, -32508, 42}}, {-0.0103f, -4.382f, 0.0358f}},
};

// The glows' pulse and each leg's glow level.
int32_t GlowPasses, GlowAngle;
float GlowLevels[4];

// The reference is taken without a null check, so the task must already have its Stompax work.
StompaxWork& W(Task* task) { return *StompaxWorkOf(task); }

// Recurses into children but loops over siblings. The sibling link is read before the node is
// freed, as it lies in the freed memory.
void FreePoseTree(StompaxPoseNode* node) {
    while (node != nullptr) {
        StompaxPoseNode* next = node->sibling;
        FreePoseTree(node->child);
        FreeMemory(node);
        node = next;
    }
}

// Brings an angle difference into the signed 16-bit range, where 65536 units make a turn, so a
// joint takes the short way round. From 32000 to -32572 the plain difference is -64572, which
// wraps to 964.
int32_t Wrapped(int32_t a) { return static_cast<int16_t>(a); }

// Sets or clears the flag on the node and everything below it. The node's own siblings are left
// alone, because they can be the other legs.
void SetNoDraw(ObjectNode* node, bool hidden) {
    if (node == nullptr) return;
    if (hidden) node->flags |= kNodeNoDraw;
    else node->flags &= ~kNodeNoDraw;
    for (ObjectNode* c = node->child; c != nullptr; c = c->sibling) SetNoDraw(c, hidden);
}

// Draws a node, its siblings and their subtrees. Children are drawn before the pop, so they
// inherit this node's place, turn and scale; the order of the calls Z, Y, X matters to the
// resulting turn.
void DrawPoseNode(const StompaxPoseNode* n) {
    for (; n != nullptr; n = n->sibling) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, n->position.x, n->position.y, n->position.z);
        if (n->rotation[2] != 0) kvRotateZ(nullptr, n->rotation[2]);
        if (n->rotation[1] != 0) kvRotateY(nullptr, n->rotation[1]);
        if (n->rotation[0] != 0) kvRotateX(nullptr, n->rotation[0]);
        kvScale(nullptr, n->scale.x, n->scale.y, n->scale.z);
        const float largest = std::max({n->scale.x, n->scale.y, n->scale.z});
        if (n->model != nullptr) DrawModelCulled(static_cast<Model*>(n->model), largest);
        DrawPoseNode(n->child);
        kvPopMatrix1();
    }
}

// Moves the pose toward the twelve target numbers over `passes` passes.
void SetSteps(StompaxLegPose& p, const int32_t (&joints)[3][3], const Vec3& position, int32_t passes, float positionRate) {
    for (int j = 0; j < 3; ++j)
        for (int a = 0; a < 3; ++a) p.jointSteps[j][a] = Wrapped(joints[j][a] - p.joints[j][a]) / passes;
    p.positionStep = {(position.x - p.position->x) * positionRate, (position.y - p.position->y) * positionRate,
                      (position.z - p.position->z) * positionRate};
}

// A leg can be moved when its copy has a chain of three nodes; with fewer, the third joint and the
// position stay null and the movement code skips it.
bool HasPose(const StompaxLegPose& p) { return p.copy != nullptr && p.position != nullptr && p.joints[2] != nullptr; }

// Starts all posable legs toward the walk or standing pose from wherever they are now. The copies
// are drawn and the real legs hidden until StepStompaxLegPoses finishes the blend and swaps them
// back.
void BlendAllLegs(bool toWalk) {
    for (int leg = 0; leg < 4; ++leg) {
        StompaxLegPose& p = StompaxLegPoses[leg];
        if (!HasPose(p)) continue;
        SetSteps(p, toWalk ? kWalkPoses[leg].joints : p.standingJoints,
                 toWalk ? kWalkPoses[leg].position : p.standingPosition, kBlendPasses, 0.0666667f);
        p.interpolating = 1;
        p.drawCopy = 1;
    }
    // Set even if no leg could be posed, so the blending mode still runs out by itself.
    StompaxPosePassesLeft = kBlendPasses;
    StompaxPoseMode = kPoseBlending;
    UpdateLegNodeVisibility();
}

// Gives a reference into the shape's damage byte so callers can test and change bits in place.
// With no collision or too few shapes it gives a dummy reset to 0 on each call: hits read as
// absent and writes are lost.
uint8_t& ShapeByte(Task* task, int shape) {
    static uint8_t none;
    CollisionInfo* c = task->work->collision;
    if (c == nullptr || shape >= c->entryCount) return none = 0;
    return c->entries[shape].damage;
}

} // namespace

// ---- the leg poses ----

StompaxPoseNode* CopyNodeTreeToPose(StompaxPoseNode* destination, const ObjectNode* node, int32_t firstOnly) {
    if (destination == nullptr || node == nullptr) return destination;
    destination->position = node->position;
    for (int a = 0; a < 3; ++a) destination->rotation[a] = node->rotation[a];
    destination->scale = node->scale;
    destination->model = node->model;
    if (node->child != nullptr) {
        if (auto* child = static_cast<StompaxPoseNode*>(AllocMemoryZero(1, sizeof(StompaxPoseNode))))
            destination->child = CopyNodeTreeToPose(child, node->child, 0);
    }
    if (!firstOnly && node->sibling != nullptr) {
        if (auto* sibling = static_cast<StompaxPoseNode*>(AllocMemoryZero(1, sizeof(StompaxPoseNode))))
            destination->sibling = CopyNodeTreeToPose(sibling, node->sibling, 0);
    }
    return destination;
}

// Can be called again, since the old copies are freed first. The standing pose is read from the
// nodes as they are at this moment, and later stomps and stand blends return to it.
void InitStompaxLegPoses() {
    FreeStompaxLegPoses();
    for (int leg = 0; leg < 4; ++leg) {
        StompaxLegPose& p = StompaxLegPoses[leg];
        p = {};
        const ObjectNode* node = StompaxData.legNodes[leg];
        if (node == nullptr) continue;
        auto* copy = static_cast<StompaxPoseNode*>(AllocMemoryZero(1, sizeof(StompaxPoseNode)));
        if (copy == nullptr) continue;
        p.copy = CopyNodeTreeToPose(copy, node, 1);
        // Hip, knee and ankle turn; the ankle's place moves.
        StompaxPoseNode* n = p.copy;
        for (int j = 0; j < 3 && n != nullptr; ++j, n = n->child) {
            // These pointers lead into the copy's own nodes, so stepping a joint turns the drawn
            // leg directly. They are valid only as long as the copy, which is why freeing clears
            // the whole entry.
            p.joints[j] = n->rotation;
            if (j == 2) p.position = &n->position;
        }
        if (!HasPose(p)) continue;
        for (int j = 0; j < 3; ++j)
            for (int a = 0; a < 3; ++a) p.standingJoints[j][a] = p.joints[j][a];
        p.standingPosition = *p.position;
    }
    StompaxPosePassesLeft = 0;
    StompaxPoseMode = kPoseNone;
    UpdateLegNodeVisibility();
}

void FreeStompaxLegPoses() {
    for (StompaxLegPose& p : StompaxLegPoses) {
        FreePoseTree(p.copy);
        p = {};
    }
    // With drawCopy cleared, this makes the real legs visible again.
    UpdateLegNodeVisibility();
}

void StartStompaxWalkPose() { BlendAllLegs(true); }
void StartStompaxStandPose() { BlendAllLegs(false); }
int32_t IsStompaxPoseBlending() { return StompaxPoseMode == kPoseBlending ? 1 : 0; }

// Advances the moving legs by one step and counts down the shared counter; when it reaches 0 the
// steps stop.
void StepStompaxLegPoses() {
    if (StompaxPosePassesLeft <= 0) return;
    for (StompaxLegPose& p : StompaxLegPoses) {
        if (!p.interpolating || !HasPose(p)) continue;
        for (int j = 0; j < 3; ++j)
            for (int a = 0; a < 3; ++a) p.joints[j][a] += p.jointSteps[j][a];
        p.position->x += p.positionStep.x;
        p.position->y += p.positionStep.y;
        p.position->z += p.positionStep.z;
    }
    if (--StompaxPosePassesLeft > 0) return;
    for (StompaxLegPose& p : StompaxLegPoses) p.interpolating = 0;
    // Only a blend puts the real legs back here. After a raise the copy stays drawn and holds the
    // leg up until the stomp, and after a stomp StampStep removes the copy itself.
    if (StompaxPoseMode == kPoseBlending) {
        for (StompaxLegPose& p : StompaxLegPoses) p.drawCopy = 0;
        UpdateLegNodeVisibility();
        StompaxPoseMode = kPoseNone;
    }
}

// Turns the leg by fixed amounts from its present pose instead of toward a target. Division cuts
// the steps to whole units: -9464 / 40 gives -236 a pass, -9440 in all. Without a pose it returns
// with the counter untouched, so StampStep does not wait for it.
void StartLegRaise(int32_t leg) {
    StompaxLegPose& p = StompaxLegPoses[leg & 3];
    if (!HasPose(p)) return;
    const int32_t twist = leg < 2 ? 6736 : -6736;
    const int32_t raise[3][3] = {{0, 0, -9464}, {0, 0, 2728}, {twist, 0, 0}};
    // Legs 0 and 1 twist the third joint one way, legs 2 and 3 the other.
    for (int j = 0; j < 3; ++j)
        for (int a = 0; a < 3; ++a) p.jointSteps[j][a] = raise[j][a] / kRaisePasses;
    p.positionStep = {0.0f, 0.0f, 0.0f};
    p.interpolating = 1;
    p.drawCopy = 1;
    StompaxPosePassesLeft = kRaisePasses;
    StompaxPoseMode = kPoseRaising;
    UpdateLegNodeVisibility();
}

// Heads for the saved standing pose, not for the raise in reverse, so the units lost to rounding
// in the raise do not add up from stamp to stamp.
void StartLegStomp(int32_t leg) {
    StompaxLegPose& p = StompaxLegPoses[leg & 3];
    if (!HasPose(p)) return;
    SetSteps(p, p.standingJoints, p.standingPosition, kStompPasses, 0.05f);
    p.interpolating = 1;
    StompaxPosePassesLeft = kStompPasses;
    StompaxPoseMode = kPoseLowering;
}

// Moves the foot, ankle and shin shapes of legs drawn as copies up with the raise. With 20 of 40
// raising passes left the lift is 17.5, it holds at 35 while the leg waits, and with 10 lowering
// passes left it is 17.5 again. The lift is added to the centres, so a second call on the same
// centres would raise them twice.
void LiftRaisedLegShapes(Task* task) {
    CollisionInfo* c = task->work->collision;
    if (c == nullptr || c->entryCount < kStompaxPointCount) return;
    float lift = 0.0f;
    if (StompaxPoseMode == kPoseRaising)
        lift = StompaxPosePassesLeft > 0 ? static_cast<float>(kRaisePasses - StompaxPosePassesLeft) * 0.875f : 35.0f;
    else if (StompaxPoseMode == kPoseLowering)
        lift = static_cast<float>(StompaxPosePassesLeft) * 1.75f;
    for (int leg = 0; leg < 4; ++leg) {
        if (!StompaxLegPoses[leg].drawCopy) continue;
        for (int shape : {kPointFeet, kPointAnkles, kPointShins}) c->entries[shape + leg].centre.y += lift;
    }
}

// Hides a real leg exactly while its copy is to be drawn. Call it after any change to drawCopy, or
// the leg shows twice or not at all.
void UpdateLegNodeVisibility() {
    for (int leg = 0; leg < 4; ++leg) SetNoDraw(StompaxData.legNodes[leg], StompaxLegPoses[leg].drawCopy != 0);
}

void DrawStompaxPosedLegs(Task*) {
    if (LogicPassesLeft != 0) return;
    bool any = false;
    for (const StompaxLegPose& p : StompaxLegPoses) any = any || (p.drawCopy && p.copy != nullptr);
    // Leaves before the texture list and matrix are touched when no copy is in use.
    if (!any) return;
    SetTexlist(StompaxData.texlist);
    // The body node's place in the world, on top of the view.
    kvPushMatrix(nullptr);
    kvMultMatrix(nullptr, GetStompaxBodyMatrix());
    for (const StompaxLegPose& p : StompaxLegPoses) {
        if (!p.drawCopy || p.copy == nullptr) continue;
        // The copy's root only: its siblings are the other legs.
        StompaxPoseNode root = *p.copy;
        root.sibling = nullptr;
        DrawPoseNode(&root);
    }
    kvPopMatrix1();
}

// ---- the stamp and the fall ----

void ChooseStompaxLegs(Task* task) {
    StompaxWork& w = W(task);
    // Fewer hit points mean more legs: above 3 one leg, from 3 down to just above 1 two legs, at 1
    // or less three.
    StompaxStamp.legsToStamp = w.hitPoints <= 1.0f ? 3 : w.hitPoints <= 3.0f ? 2 : 1;
    for (uint8_t& s : w.legStates) s = kLegIdle;
    // The first leg stands on the camera's side.
    const int32_t first = (GetStompaxCameraSide() == 0 ? 0 : 2) + (Random01() < 0.5f ? 1 : 0);
    w.legStates[first] = kLegChosen;
    for (int n = 1; n < StompaxStamp.legsToStamp; ++n) {
        int32_t leg = 0;
        // At most three legs are chosen, so an idle one is left and the redraw can end.
        do {
            leg = static_cast<int32_t>(Random01() * 4.0f);
        } while (w.legStates[leg] != kLegIdle);
        w.legStates[leg] = kLegChosen;
    }
}

// Tests stamped legs only, so a leg still in the air cannot be broken and a broken one does not
// count twice.
void CheckStompaxLegHits(Task* task) {
    StompaxWork& w = W(task);
    for (int leg = 0; leg < 4; ++leg) {
        if (w.legStates[leg] != kLegStamped || !(ShapeByte(task, kPointFeet + leg) & kHitFlag)) continue;
        w.legStates[leg] = kLegBroken;
        TraceBossState("Stompax broken", leg, w.hitPoints);
        SpawnSpriteFxStatic(GetStompaxPoint(kPointFeet + leg), 0.25f);
        StartStompaxHum();
    }
}

// A leg still waiting for its stamp also counts as not done, so breaking the first leg early does
// not bring the fall before the others have come down. Idle legs are ignored.
int32_t AreStompaxLegsDone(Task* task) {
    for (uint8_t s : W(task).legStates)
        if (s == kLegStamped || s == kLegChosen) return 0;
    return 1;
}

// Takes one point, with 0 as the floor, and returns 1 on a hit. The callers use that to set
// cockpitHit, which decides the next action in FinishStamp.
int32_t CheckStompaxCockpitHit(Task* task) {
    uint8_t& cockpit = ShapeByte(task, kPointCockpit);
    if (!(cockpit & kHitFlag)) return 0;
    StompaxWork& w = W(task);
    w.hitPoints = std::max(w.hitPoints - 1.0f, 0.0f);
    TraceBossState("Stompax cockpit hit", 0, w.hitPoints);
    PlayStompaxVoice(2);
    PlaySoundEx(kCockpitSound, task->work, 1, 64, 120, task->work);
    if (TaskWork* p = PlayerTaskWorks[0]) {
        SpawnSpriteFxStatic(&p->position, 0.5f);
        Vec3 bounce{0.0f, 0.5f, 0.0f};
        SetupObjectMatrix(p, &bounce);
        SetPlayerVelocity(0, bounce.x, bounce.y, bounce.z);
    }
    // Guarded again: one fall costs at most one point.
    cockpit |= kGuard;
    return 1;
}

namespace {

// Picks what follows: after a cockpit hit a jump, or the defeat at 0 hit points; after a fall
// without a hit also a jump; with no fall, the bombing walk, or plain walking if zigzag was
// already set.
void FinishStamp(Task* task) {
    StompaxWork& w = W(task);
    TaskWork* tw = task->work;
    for (uint8_t& s : w.legStates) s = kLegIdle;
    if (StompaxStamp.cockpitHit) {
        if (w.hitPoints > 0.0f) {
            if (w.hitPoints == 1.0f) PlayStompaxVoice(4);
            RequestStompaxAction(kStompaxJump);
        } else {
            RequestStompaxAction(kStompaxDefeat);
        }
    } else if (StompaxStamp.fell) {
        RequestStompaxAction(kStompaxJump);
    } else if (!w.zigzag) {
        // Left standing: it walks to the far end of its stretch, bombing.
        w.walkTarget = *GetStompaxPoint(kPointBody);
        // The split at 1200 selects the end on the other side: from z 1100 it walks to 1400, from
        // 1300 to 1000.
        w.walkTarget.z = tw->position.z < 1200.0f ? 1400.0f : 1000.0f;
        w.zigzag = 1;
        w.zigzagReferenceZ = tw->position.z;
        if (w.walkState == kWalkStanding) w.walkState = kWalkStarting;
        RequestStompaxAction(kStompaxBombs);
    } else {
        RequestStompaxAction(kStompaxWalking);
    }
}

// While it lies: the body hurts a player below it.
void MarkBodyOverPlayer(Task* task) {
    uint8_t& body = ShapeByte(task, kPointBody);
    const TaskWork* p = PlayerTaskWorks[0];
    if (p != nullptr && GetStompaxPoint(kPointBody)->y > p->position.y) body |= kBelowPlayer;
    else body &= static_cast<uint8_t>(~kBelowPlayer);
}

// True on the last frame, so a motion of 60 frames ends at 59. A missing motion counts as ended,
// otherwise the fall would wait forever.
bool FallEnded(const StompaxWork& w) {
    const MotionTableEntry& row = StompaxData.motions[w.motion.current % kStompaxMotionCount];
    if (row.action == nullptr || row.action->motion == nullptr) return true;
    return w.motion.frame >= static_cast<float>(row.action->motion->frameCount) - 1.0f;
}

// Sub-states 0-7: choosing, raising and stamping the legs.
void StampStep(Task* task) {
    TaskWork* tw = task->work;
    StompaxWork& w = W(task);
    StompaxStampState& s = StompaxStamp;
    switch (tw->subMode) {
    case 0:
        s.fell = s.cockpitHit = 0;
        ChooseStompaxLegs(task);
        tw->subMode = 1;
        [[fallthrough]];
    case 1: {
        if (std::none_of(std::begin(w.legStates), std::end(w.legStates), [](uint8_t l) { return l == kLegChosen; })) {
            tw->subMode = 7;
            break;
        }
        // The test above found at least one chosen leg, so the redraw can end.
        do {
            s.chosenLeg = static_cast<int32_t>(Random01() * 4.0f);
        } while (w.legStates[s.chosenLeg] != kLegChosen);
        tw->subMode = 2;
        break;
    }
    case 2:
        StartLegRaise(s.chosenLeg);
        tw->subMode = 3;
        break;
    case 3:
        if (StompaxPosePassesLeft <= 0) {
            // A short hold with the leg up: counting from 6 to below 0 takes seven passes.
            tw->workIntA = 6;
            tw->subMode = 4;
        }
        break;
    case 4:
        if (--tw->workIntA < 0) tw->subMode = 5;
        break;
    case 5:
        PlayStompaxVoice(0);
        StartLegStomp(s.chosenLeg);
        tw->subMode = 6;
        break;
    case 6:
        if (StompaxPosePassesLeft > 0) break;
        PlaySoundEx(kStampSound, tw, 1, 0, 120, tw);
        ShakeStompaxCamera(3);
        // The copy is back in the standing pose, so the real leg can take its place.
        StompaxLegPoses[s.chosenLeg].drawCopy = 0;
        UpdateLegNodeVisibility();
        CreateLegShockWave(s.chosenLeg);
        w.legStates[s.chosenLeg] = kLegStamped;
        TraceBossState("Stompax stamp", s.chosenLeg, w.hitPoints);
        TraceStompaxPlace("foot", *GetStompaxPoint(kPointFeet + s.chosenLeg));
        // The last stamp starts the long wait in which the stamped legs can still be broken;
        // otherwise the next chosen leg is picked.
        if (--s.legsToStamp <= 0) {
            tw->workIntA = kWaitAfterStamps;
            tw->subMode = 7;
        } else {
            tw->subMode = 1;
        }
        break;
    case 7:
        if (--tw->workIntA < 0) {
            for (uint8_t& l : w.legStates) l = kLegIdle;
            tw->subMode = kStompaxActionEnd;
            // Must return here: with every leg set to idle, AreStompaxLegsDone would say yes and
            // start a fall nobody earned.
            return;
        }
        break;
    default:
        return;
    }
    AimStompaxTurret(task);
    CheckStompaxLegHits(task);
    if (AreStompaxLegsDone(task)) tw->subMode = 8;
}

// Sub-states 8-12: the fall, the cockpit's window and getting up.
void FallStep(Task* task) {
    TaskWork* tw = task->work;
    StompaxWork& w = W(task);
    StompaxStampState& s = StompaxStamp;
    switch (tw->subMode) {
    case 8:
        s.fell = 1;
        // The leg stamped last decides the side: legs 0 and 1 give the front fall, 2 and 3 the
        // back one. Getting up reads the same value to pick the matching rise.
        s.fallSide = s.chosenLeg < 2 ? 0 : 1;
        w.motion.requested = s.fallSide ? kStompaxMotionFallBack : kStompaxMotionFallFront;
        ShapeByte(task, kPointCockpit) &= static_cast<uint8_t>(~kGuard);
        PlaySoundEx(kFallSound, tw, 1, 0, 120, tw);
        PlayStompaxVoice(1);
        CountStompaxFall();
        TraceBossState("Stompax fall", s.fallSide, w.hitPoints);
        TraceStompaxPlace("cockpit", *GetStompaxPoint(kPointCockpit));
        tw->subMode = 9;
        break;
    case 9:
        FocusStompaxCameraOnCockpit();
        MarkBodyOverPlayer(task);
        if (CheckStompaxCockpitHit(task)) s.cockpitHit = 1;
        // The requested motion has to be the current one before its frame counts; otherwise the
        // end of the previous motion could pass for the end of the fall.
        if (w.motion.requested != w.motion.current || !FallEnded(w)) break;
        ShapeByte(task, kPointBody) &= static_cast<uint8_t>(~kBelowPlayer);
        PlaySoundEx(kSettleSound, tw, 1, 0, 120, tw);
        TraceStompaxPlace("lying cockpit", *GetStompaxPoint(kPointCockpit));
        // A cockpit hit during the fall ends the window on the next pass. Without one it stays
        // open for 180 passes, and the next one starts getting up.
        tw->workIntA = s.cockpitHit ? 0 : 180;
        // At 0 hit points it skips getting up, and FinishStamp requests the defeat.
        tw->subMode = w.hitPoints <= 0.0f ? kStompaxActionEnd : 10;
        break;
    case 10:
        FocusStompaxCameraOnCockpit();
        if (--tw->workIntA < 0) {
            tw->subMode = 11;
        } else if (CheckStompaxCockpitHit(task)) {
            s.cockpitHit = 1;
            tw->subMode = w.hitPoints <= 0.0f ? kStompaxActionEnd : 11;
        }
        break;
    case 11:
        ShapeByte(task, kPointCockpit) |= kGuard;
        w.motion.requested = s.fallSide ? kStompaxMotionRiseBack : kStompaxMotionRiseFront;
        PlaySoundEx(kSettleSound, tw, 1, 0, 120, tw);
        tw->subMode = 12;
        break;
    case 12:
        // The rise was requested in the sub-state before, so both fields read as standing only
        // once it is over.
        if (w.motion.current == kStompaxMotionStand && w.motion.requested == kStompaxMotionStand)
            tw->subMode = kStompaxActionEnd;
        break;
    default:
        break;
    }
}

} // namespace

// The end is handled on the pass after a step sets kStompaxActionEnd, and it is tested first so
// that neither step function sees it.
void StompaxStompAction(Task* task) {
    TaskWork* tw = task->work;
    if (tw->subMode == kStompaxActionEnd) {
        FinishStamp(task);
        return;
    }
    if (tw->subMode <= 7) StampStep(task);
    else FallStep(task);
}

// ---- the shock wave ----

namespace {

const CollisionEntry kWaveShape = {0, kShapeUprightCylinder, 0x70, 0xEF, 0x400, {0.0f, 0.0f, 0.0f}, 0.0f, 1.0f, 0.0f, 0, {0, 0, 0}};

struct ShockFxWork {
    float size;
    float strength;
};

void ShockRingDisplayPass(Task* task, const ShockFxWork& w);
void ShockDustDisplayPass(Task* task, const ShockFxWork& w);

// Starts a ring or dust effect at height 0 with full strength; the caller's height is not used.
// Returns null if the task or its work could not be made.
Task* CreateShockFx(TaskFunc exec, const Vec3& at, float size) {
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 4, exec);
    if (t == nullptr || t->work == nullptr) return nullptr;
    t->work->position = {at.x, 0.0f, at.z};
    if (auto* w = ViewOf<ShockFxWork>(t->motionWork)) *w = {size, 1.0f};
    return t;
}

} // namespace

// Legs 0-3 place the wave under that leg's ankle; 4 or more places it under the player, or at the
// origin if there is none. The height is kFloor in either case.
Task* CreateLegShockWave(int32_t leg) {
    Vec3 at{};
    if (leg >= 4) {
        if (const TaskWork* p = PlayerTaskWorks[0]) at = p->position;
    } else {
        at = *GetStompaxPoint(kPointAnkles + leg);
    }
    Task* t = CreateTask(kTaskWork, 3, LegShockWaveExec);
    if (t == nullptr || t->work == nullptr) return nullptr;
    t->work->position = {at.x, kFloor, at.z};
    InitCollision(t, &kWaveShape, 1, 2);
    if (t->work->collision != nullptr) t->work->collision->radius = 100.0f;
    return t;
}

// Lives 31 passes and starts a new ring and dust effect on each, which makes a train of waves
// instead of one.
void LegShockWaveExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->workIntA = 30;
        tw->mode = 1;
    }
    CreateShockFx(ShockRingModelExec, tw->position, 20.0f);
    CreateShockFx(ShockDustExec, tw->position, 3.0f);
    if (--tw->workIntA <= -1) {
        FreeTask(task);
        return;
    }
    // The collision grows with the count: on the first pass workIntA is 29 and the size 2.47, on
    // the 30th it is 0 and the size 74. The last pass frees the task before registering.
    if (CollisionInfo* c = tw->collision; c != nullptr && c->entryCount > 0)
        c->entries[0].a = static_cast<float>(30 - tw->workIntA) * 2.4666667f;
    RegisterCollision(tw);
}

// Draws first and then grows and fades, so the first picture has full strength. It lasts about 30
// passes, widening from 20 to nearly 90.
void ShockRingModelExec(Task* task) {
    auto* w = ViewOf<ShockFxWork>(task->motionWork);
    if (w == nullptr) return;
    ShockRingDisplayPass(task, *w);
    w->size += 2.32f;
    w->strength -= 1.0f / 30.0f;
    if (w->strength <= 0.0f) FreeTask(task);
}

void ShockDustExec(Task* task) {
    auto* w = ViewOf<ShockFxWork>(task->motionWork);
    if (w == nullptr) return;
    ShockDustDisplayPass(task, *w);
    w->size += 1.5f;
    w->strength -= 1.0f / 30.0f;
    if (w->strength <= 0.0f) FreeTask(task);
}

namespace {

void ShockRingDisplayPass(Task* task, const ShockFxWork& w) {
    if (LogicPassesLeft != 0 || StompaxData.ring == nullptr) return;
    const Vec3& at = task->work->position;
    SetTexlist(StompaxData.effectTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    // The height follows half a sine wave as strength falls: 0 at strength 1, 3 at 0.5 and 0 again
    // at the end, so the ring swells up and sinks back.
    kvScale(nullptr, w.size, kvSin(static_cast<int32_t>(w.strength * 32768.0f)) * 3.0f, w.size);
    DrawObject(StompaxData.ring);
    kvPopMatrix1();
}

// Twelve puffs of dust round the ring, fading with it.
void ShockDustDisplayPass(Task* task, const ShockFxWork& w) {
    if (LogicPassesLeft != 0) return;
    const Vec3& at = task->work->position;
    for (int k = 0; k < 12; ++k) {
        // 5461 is a twelfth of a 65536-unit turn, rounded down, which spaces the puffs evenly.
        const int32_t a = k * 5461;
        const Vec3 p{at.x + kvSin(a) * w.size, at.y + 2.0f, at.z + kvCos(a) * w.size};
        DrawStompaxSprite(p, 12.0f, StompaxData.smokeFrames, kStompaxSmokePicture, {w.strength * 0.5f, 0.8f, 0.7f, 0.6f});
    }
}

} // namespace

// ---- the glows of stamped and broken legs ----

void DrawStompaxLegGlows(Task* task) {
    if (LogicPassesLeft != 0) return;
    const StompaxWork* wp = StompaxWorkOf(task);
    if (wp == nullptr) return;
    ++GlowPasses;
    GlowAngle += 910;
    const float alpha = (kvSin(GlowAngle) * 0.25f + 0.5f) * 0.5f;
    const int32_t h = task->work->rotation.y;
    const Vec3 across{kvCos(h), 0.0f, kvSin(h)};
    for (int leg = 0; leg < 4; ++leg) {
        const uint8_t state = wp->legStates[leg];
        // A stamped leg holds the full level, giving a sprite size of 40. Once broken it loses
        // 0.01 a drawn pass and is gone after about 100, though the sparks go on while the state
        // stays broken.
        if (state == kLegStamped) GlowLevels[leg] = 1.0f;
        else if (state == kLegBroken) GlowLevels[leg] = std::max(GlowLevels[leg] - 0.01f, 0.0f);
        else continue;
        // Shifts the glow sideways along the machine's heading: at heading 0, legs 0 and 2 move by
        // -5.7 in x, legs 1 and 3 by 5.7.
        const float side = (leg == 0 || leg == 2) ? -5.7f : 5.7f;
        const Vec3& foot = *GetStompaxPoint(kPointFeet + leg);
        const Vec3 p{foot.x + across.x * side, foot.y, foot.z + across.z * side};
        // Cycles through three pictures, four drawn passes each.
        const int frame = kStompaxGlowPicture + (GlowPasses / 4) % 3;
        // Queued a little nearer than the foot, so the leg does not hide it.
        SetLateDepthBias(50.0f);
        DrawStompaxSprite(p, GlowLevels[leg] * 40.0f, StompaxData.glowFrames, frame, {alpha, 1.0f, 1.0f, 1.0f});
        // Put back to 0 at once, so that later sprites are not drawn with this bias.
        SetLateDepthBias(0.0f);
        if (state == kLegBroken) {
            const Vec3 spark{p.x + (Random01() * 2.0f - 1.0f) * 10.0f, p.y + (Random01() * 2.0f - 1.0f) * 10.0f,
                             p.z + (Random01() * 2.0f - 1.0f) * 10.0f};
            SpawnSpriteFxFlat(&spark, 1.0f);
        }
    }
}
