// The fourth form's attacks: the jump that scatters water columns, the
// head-out window, the arm that stretches to three times its length and
// sweeps, the crown that sends a ground wave, and the burst into four water
// balls that bounce after the player. Each is a step machine on the task's
// sub-mode, ended by step 255, which asks for the hops again.
#include <algorithm>
#include <cmath>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/murko/form4/murko4.h"
#include "bosses/murko/murko_players.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"

// Runs the boss's attacks as step machines: each call of an action runs the step in the boss's
// sub-mode, asks for a motion and lets later steps wait until the motion or a countdown is
// through. The crown, ground wave, balls and fragments are tasks of their own, stepped by their
// own mode, which move and draw themselves. The arm's stretch, offsets and speeds live in
// MurkoForm4Work, shared by the arm's steps, its drawing and its hit points. The burst also works
// backwards: its last ball writes the boss's sub-mode to wake the waiting action.
static int32_t MurkoForm4ColumnBudget = 0;

namespace {

constexpr int32_t kRiseSound = 357, kJumpSound = 373, kSplashSound = 366, kHeadSound = 376, kArmSound = 372;
constexpr int32_t kCrownSound = 374;
constexpr float kJumpSpeed = 2.68f, kJumpTriggerFrame = 9.1f;
constexpr float kFirstColumnSpeed = 4.0f, kScatterSpeed = 2.0f, kScatterChance = 0.2f;
constexpr int32_t kHeadOutRise = 60, kHeadOutOpen = 378, kHeadOutSink = 60;
// The stretch starts at 1 and gains 0.015 a pass, so reaching 3 takes about 134 passes; coming
// back at 0.045 takes about 45.
constexpr float kArmStretchStep = 0.015f, kArmReturnStep = 0.045f, kArmLongest = 3.0f;
// Angles are 16-bit, 65536 to a full turn: the sweep is about 5 degrees a pass, the turn 3 and the
// kick 10.
constexpr int32_t kArmSweep = -910, kArmTurn = 546, kArmKick = 1820;
constexpr float kArmSpeedKeep = 0.97f, kArmSpring = 0.01f;
constexpr float kCrownHeight = 24.859f;
constexpr int32_t kCrownLastFrame = 16, kSecondWaveWait = 45;
// At 0.01 a pass the wave lives about 130 passes. Its boxes stand 192 times the size away from the
// crown, so they end up about 250 units out.
constexpr float kWaveGrowth = 0.01f, kWaveEnd = 1.3f, kWaveReach = 192.0f, kWaveBoxA = 26.0f;
// Box directions relative to the wave's heading: straight ahead, 17 degrees and 34 degrees to
// either side.
constexpr int32_t kWaveArcs[5] = {0, 3094, -3094, 6188, -6188};
constexpr int kBalls = 4;
constexpr int32_t kBallGap = 60;
constexpr int kFragments = 32;
constexpr uint8_t kLastBallDone = 10;
// The balls leave in four directions, along plus and minus x and z, all with the same upward
// speed, so they come down on the same pass.
const Vec3 kBallStarts[kBalls] = {{1.0f, 3.0f, 0.0f}, {-1.0f, 3.0f, 0.0f}, {0.0f, 3.0f, 1.0f}, {0.0f, 3.0f, -1.0f}};

// Five boxes on an arc; the wave hurts with a strength of 1.
const CollisionEntry kWaveBox = {0, kShapeBox, 0x70, 0xE1, kEntryWorldCentre | kEntryDamageable, {}, 26.0f, 5.0f,
                                 10.0f, 0, {0, 0, 0}};
const CollisionEntry kWaveBoxes[5] = {kWaveBox, kWaveBox, kWaveBox, kWaveBox, kWaveBox};
// A ball hurts with a strength of 2.
const CollisionEntry kBallEntry = {0, kShapeSphere, 0x77, 0x22, kEntryDamageable, {}, 8.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

// Each task has its own TaskWork, so the boss and its effects count separately. Steps test it
// after the decrement, so a value of N holds a step for N passes and lets it go on the next one.
int32_t& Countdown(TaskWork* tw) { return tw->workIntA; }
float& CrownFrame(TaskWork* tw) { return tw->workFloatB; }
// The wave keeps its size in the x scale; the drawing reads it from there for both x and z.
float& WaveSize(TaskWork* tw) { return tw->scale.x; }
int32_t& Bounces(TaskWork* tw) { return tw->workIntB; }

// Ends an attack: the hops again.
void EndAttack(TaskWork* tw) {
    RequestBossAction(kForm4Hop);
    tw->subMode = 0;
}

// A horizontal velocity of `speed` from `from` toward `to`; none at distance 0.
Vec3 Toward(const Vec3& from, const Vec3& to, float speed) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d <= 0.0f) return {0.0f, 0.0f, 0.0f};
    return {dx / d * speed, 0.0f, dz / d * speed};
}

// Turns a matrix by the boss's roll, pitch and yaw as its arm is drawn.
void TurnAsBoss(Matrix* m, const TaskWork* tw) {
    if (tw->rotation.z) kvRotateZ(m, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(m, tw->rotation.x);
    if (static_cast<int16_t>(32768 - tw->rotation.y) != 0) kvRotateY(m, 32768 - tw->rotation.y);
}

// Appends one chain node's transform to the matrix, with the swing offsets added to the node's own
// angles. The order (move, z, x, y, scale) is the one DrawArmNodeTree uses, so both kinds of node
// sit alike.
void ApplyChainNode(Matrix* m, const ObjectNode* node, const int32_t offsets[3]) {
    kvTranslate(m, node->position.x, node->position.y, node->position.z);
    const int32_t z = node->rotation[2] + offsets[2], x = node->rotation[0] + offsets[0], y = node->rotation[1] + offsets[1];
    if (z) kvRotateZ(m, z);
    if (x) kvRotateX(m, x);
    if (y) kvRotateY(m, y);
    kvScale(m, node->scale.x, node->scale.y, node->scale.z);
}

// Nonzero hides the arm inside the body model, 0 shows it. It is hidden while DrawArm draws the
// stretched arm in its place; otherwise both would be seen. The root is set by hand and the rest
// of its tree by the recursive helper.
void ShowArm(int hidden) {
    ObjectNode* root = MurkoForm4Data.armTree;
    if (root == nullptr) return;
    if (hidden != 0) {
        root->flags |= kNodeNoDraw;
    } else {
        root->flags &= ~kNodeNoDraw;
    }
    SetArmNodesHidden(root->child, hidden);
    SetArmNodesHidden(root->sibling, hidden);
}

} // namespace

// ---- the jump ----

void MurkoForm4JumpAction(TaskWork* tw, MurkoBodyWork* b) {
    MurkoForm4Work* w = MurkoForm4WorkOf(tw);
    switch (tw->subMode) {
    case 0:
        SetMurkoForm4BodyHits(tw, 1);
        b->motion.requested = 5;
        w->moveFlags = kMoveNone;
        w->velocity = {0.0f, 0.0f, 0.0f};
        tw->subMode = 1;
        [[fallthrough]];
    // The motion asked for in step 0 may not be running yet, so the test wants both motion 5 and
    // its frame 9.1; the frame alone could belong to the motion before.
    case 1: {
        if (b->motion.current != 5 || b->motion.frame < kJumpTriggerFrame) break;
        PlaySound(kJumpSound, nullptr, 0, 0);
        AddWaterRipple(tw->position);
        w->moveFlags = kMovePlain | kMoveGravity;
        w->velocity.y = kJumpSpeed;
        // The first column rises halfway between the boss and the player and keeps moving on in
        // the player's direction. Without a player there is none, but the jump goes on.
        if (const TaskWork* p = MurkoPlayerWork(0)) {
            const Vec3 mid{(p->position.x + tw->position.x) * 0.5f, kMurkoForm4WaterLine,
                           (p->position.z + tw->position.z) * 0.5f};
            const Vec3 v = Toward(tw->position, mid, kFirstColumnSpeed);
            CreateSplashColumn(&mid, &v);
        }
        // Refilled at every jump, so columns left over from an earlier one don't add up. With the
        // first column this allows five in all, the same number as kSplashColumnMax.
        MurkoForm4ColumnBudget = 4;
        tw->subMode = 2;
        break;
    }
    case 2:
        // While the budget lasts, each pass has a one in five chance of a column within 10 units
        // of the boss on each axis, drifting away from it. A short flight may end with some of the
        // budget unspent.
        if (MurkoForm4ColumnBudget > 0 && Random01() <= kScatterChance) {
            const Vec3 at{tw->position.x + Random01() * 20.0f - 10.0f, kMurkoForm4WaterLine,
                          tw->position.z + Random01() * 20.0f - 10.0f};
            const Vec3 away = Toward(tw->position, at, kScatterSpeed);
            CreateSplashColumn(&at, &away);
            --MurkoForm4ColumnBudget;
        }
        // Both tests are needed: on take-off the boss can still be below the water line, but then
        // it is rising.
        if (w->velocity.y < 0.0f && tw->position.y < kMurkoForm4WaterLine) {
            PlaySound(kSplashSound, nullptr, 0, 0);
            AddWaterRipple(tw->position);
            tw->subMode = 3;
        }
        break;
    case 3:
        if (b->motion.current == 3) tw->subMode = kForm4Closing;
        break;
    case kForm4Closing: EndAttack(tw); break;
    default: break;
    }
}

// ---- the head-out ----

void MurkoForm4HeadOutAction(TaskWork* tw, MurkoBodyWork* b) {
    MurkoForm4Work* w = MurkoForm4WorkOf(tw);
    CollisionInfo* info = tw->collision;
    switch (tw->subMode) {
    case 0:
        SetMurkoForm4BodyHits(tw, 1);
        b->target.y = kMurkoForm4WaterLine;
        b->motion.requested = 0;
        Countdown(tw) = kHeadOutRise;
        w->facing = kFacePlayer;
        PlaySound(kHeadSound, nullptr, 0, 0);
        // Opens the window: the body becomes attackable and its entries lose their attack and
        // defence bits. Within this action only step 3 reverses it, so a change to one place needs
        // the matching change in the other.
        if (info != nullptr) {
            info->flags |= kCollisionAttackable;
            for (int i = 0; i < info->entryCount && info->entries != nullptr; ++i)
                info->entries[i].damage &= static_cast<uint8_t>(~(kDamageAttackMask | kDamageDefenceMask));
        }
        tw->subMode = 1;
        [[fallthrough]];
    case 1:
        // Holds for 60 passes, counting the set-up pass that falls through into this step, and
        // moves on with the 61st.
        if (--Countdown(tw) >= 0) break;
        AddWaterRipple(tw->position);
        CreateSplashColumn(&tw->position, nullptr);
        w->facing = kFaceNone;
        Countdown(tw) = kHeadOutOpen;
        tw->subMode = 2;
        break;
    case 2:
        if (--Countdown(tw) >= 0) break;
        b->target.y = 0.0f;
        Countdown(tw) = kHeadOutSink;
        PlaySound(kHeadSound, nullptr, 0, 0);
        tw->subMode = 3;
        break;
    // The window closes only after the sinking time has run out, so the creature can still be hit
    // while it goes down. The entries then get their attack and defence bits back as fixed values,
    // not as they were before.
    case 3:
        if (--Countdown(tw) >= 0) break;
        if (info != nullptr) {
            info->flags &= static_cast<uint16_t>(~kCollisionAttackable);
            for (int i = 0; i < info->entryCount && info->entries != nullptr; ++i)
                info->entries[i].damage = static_cast<uint8_t>(
                    (info->entries[i].damage & ~(kDamageAttackMask | kDamageDefenceMask)) | 0x01 | 0x0C);
        }
        tw->subMode = kForm4Closing;
        break;
    case kForm4Closing: EndAttack(tw); break;
    default: break;
    }
}

// ---- the arm ----

void SetArmNodesHidden(ObjectNode* node, int hidden) {
    for (; node != nullptr; node = node->sibling) {
        if (hidden != 0) {
            node->flags |= kNodeNoDraw;
        } else {
            node->flags &= ~kNodeNoDraw;
        }
        SetArmNodesHidden(node->child, hidden);
    }
}

namespace {

bool ArmStep(TaskWork* tw, MurkoBodyWork* b, MurkoForm4Work* w) {
    switch (tw->subMode) {
    case 0:
        SetMurkoForm4BodyHits(tw, 1);
        w->facing = kFacePlayer;
        b->target.y = kMurkoForm4WaterLine;
        w->velocity.y += 1.0f;
        Countdown(tw) = 30;
        AddWaterRipple(tw->position);
        PlaySound(kRiseSound, nullptr, 0, 0);
        b->motion.requested = 0;
        tw->subMode = 1;
        [[fallthrough]];
    case 1:
        if (--Countdown(tw) >= 0) return true;
        b->motion.requested = 6;
        w->moveFlags = kMoveNone;
        w->velocity = {0.0f, 0.0f, 0.0f};
        tw->subMode = 2;
        return true;
    // Waits for motion 6 to become current, since step 3 reads its frame and would otherwise
    // compare that of the motion before.
    case 2:
        if (b->motion.current == 6) tw->subMode = 3;
        return true;
    case 3: {
        // The last frame is the frame count less one. If the motion is missing, the limit is 0 and
        // the arm goes out without waiting.
        const MotionTableEntry& m = MurkoForm4Data.motions[6];
        const float last = m.action != nullptr && m.action->motion != nullptr
                               ? static_cast<float>(m.action->motion->frameCount) - 1.0f
                               : 0.0f;
        if (b->motion.frame < last) return true;
        // The changeover happens in one pass: the body's own arm is hidden, the arm-out flag turns
        // on DrawArm and UpdateArmPoints, and each chain node gets the same starting sweep. Facing
        // stops, so the player can step out of the arm's line.
        w->armStretch = 1.0f;
        ShowArm(1);
        w->drawFlags |= kDrawArmOut;
        w->facing = kFaceNone;
        PlaySoundEx(kArmSound, nullptr, 0, 128, 120, tw);
        for (auto& s : w->armSpeeds) s[0] = 0, s[1] = kArmSweep, s[2] = 0;
        tw->subMode = 4;
        return true;
    }
    case 4:
        w->armStretch += kArmStretchStep;
        if (w->armStretch >= kArmLongest) {
            // At full length each node gets a further push in the sweep's own direction, on top of
            // the speed it still has, and then the arm starts to shorten.
            for (auto& s : w->armSpeeds) s[1] -= kArmTurn;
            PlaySoundEx(kArmSound, nullptr, 0, 128, 120, tw);
            tw->subMode = 5;
        }
        return true;
    case 5:
        w->armStretch -= kArmReturnStep;
        if (w->armStretch <= 1.0f) {
            // The stretch is set to exactly 1 before the body's arm is shown again, so the length
            // doesn't jump where the two arms change places.
            w->armStretch = 1.0f;
            ShowArm(0);
            w->drawFlags &= static_cast<uint8_t>(~kDrawArmOut);
            BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold);
            b->motion.requested = 7;
            tw->subMode = 6;
        }
        return true;
    case 6:
        if (b->motion.current == 3) tw->subMode = kForm4Closing;
        return false;
    case kForm4Closing: EndAttack(tw); return false;
    default: return false;
    }
}

} // namespace

void MurkoForm4ArmAction(TaskWork* tw, MurkoBodyWork* b) {
    MurkoForm4Work* w = MurkoForm4WorkOf(tw);
    // The step is read before ArmStep can change it: the set-up pass sheds no drops, while the
    // pass that leaves step 5 still does.
    const uint8_t step = tw->subMode;
    ArmStep(tw, b, w);
    // Entry 5 is the arm point that UpdateArmPoints places from the last chain node, so the drops
    // fall from there. The count is checked because the entry is read directly; passing the same
    // point twice makes the segment a single spot.
    if (step >= 1 && step <= 5 && Random01() < 0.7f && tw->collision != nullptr && tw->collision->entryCount > 5) {
        const Vec3 c = tw->collision->entries[5].centre;
        SpawnTasksAlongSegment(&c, &c, 1);
    }
}

// Sets up the shoulder from part point 7 and the boss's turn, then leaves the chain to
// DrawArmChain. It draws only while the arm-out flag is set, the time the body's own arm is
// hidden.
void DrawArm(TaskWork* tw) {
    const MurkoForm4Work* w = MurkoForm4WorkOf(tw);
    if (w == nullptr || (w->drawFlags & kDrawArmOut) == 0) return;
    const Vec3& root = MurkoPartPoints[7].position;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, root.x, root.y, root.z);
    TurnAsBoss(nullptr, tw);
    kvPushMatrix(nullptr);
    kvRotateZ(nullptr, 64096);
    kvRotateX(nullptr, 8532);
    kvRotateY(nullptr, 64456);
    DrawArmChain(tw);
    kvPopMatrix1();
    kvPopMatrix1();
}

// Advances the swing as well as drawing it, so it must run only once per drawn pass; a second call
// would make the arm swing faster.
void DrawArmChain(TaskWork* tw) {
    MurkoForm4Work* w = MurkoForm4WorkOf(tw);
    if (LogicPassesLeft != 0 || w == nullptr) return;
    for (int k = 0; k < kForm4ArmNodes; ++k) {
        for (int a = 0; a < 3; ++a) {
            // Each angle is a damped spring: the speed keeps 97 percent and is pulled back by 1
            // percent of the offset, both cut to whole units. From rest, the sweep of -910 becomes
            // -882, and so does the offset.
            w->armSpeeds[k][a] = static_cast<int32_t>(static_cast<float>(w->armSpeeds[k][a]) * kArmSpeedKeep) -
                                 static_cast<int32_t>(static_cast<float>(w->armOffsets[k][a]) * kArmSpring);
            w->armOffsets[k][a] += w->armSpeeds[k][a];
        }
        // A kick travels down the arm. The loop reaches the next node in the same pass and takes
        // its count from 4 to 3, so kicks come four passes apart. Past the last node nothing
        // matches and the kicks stop.
        if (k == w->armWaveNode && --w->armWaveCountdown < 0) {
            ++w->armWaveNode;
            w->armWaveCountdown = 4;
            w->armSpeeds[k][1] += kArmKick;
        }
    }
    kvPushMatrix(nullptr);
    // The stretch goes on before the chain, along x only, so it lengthens the whole arm and not
    // each node in turn.
    kvScale(nullptr, w->armStretch, 1.0f, 1.0f);
    int pushed = 0;
    for (int k = 0; k < kForm4ArmNodes && MurkoForm4Data.armChain[k] != nullptr; ++k) {
        const ObjectNode* node = MurkoForm4Data.armChain[k];
        // The siblings hang from the same parent as the chain node, so they are drawn before its
        // transform is applied. The chain node itself adds only its transform, which carries over
        // to the nodes after it.
        DrawArmNodeTree(node->sibling);
        kvPushMatrix(nullptr);
        ++pushed;
        ApplyChainNode(nullptr, node, w->armOffsets[k]);
    }
    // The pushes pile up along the chain, and the chain may end early on a null, so the pops
    // follow the count and not kForm4ArmNodes.
    for (int i = 0; i < pushed; ++i) kvPopMatrix1();
    kvPopMatrix1();
}

// Draws without looking at kNodeNoDraw. That matters: ShowArm sets this flag on the same tree to
// keep the body from drawing it.
void DrawArmNodeTree(ObjectNode* node) {
    for (; node != nullptr; node = node->sibling) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, node->position.x, node->position.y, node->position.z);
        if (node->rotation[2]) kvRotateZ(nullptr, node->rotation[2]);
        if (node->rotation[0]) kvRotateX(nullptr, node->rotation[0]);
        if (node->rotation[1]) kvRotateY(nullptr, node->rotation[1]);
        kvScale(nullptr, node->scale.x, node->scale.y, node->scale.z);
        if (node->model != nullptr) DrawModelClampPreset(static_cast<Model*>(node->model));
        DrawArmNodeTree(node->child);
        kvPopMatrix1();
    }
}

// Walks the same chain as the drawing, without drawing, and puts the origins of nodes 3 and 4 into
// collision entries 4 and 5. With fewer than six entries it does nothing. While the arm is in, the
// entries are left alone.
void UpdateArmPoints(TaskWork* tw) {
    const MurkoForm4Work* w = MurkoForm4WorkOf(tw);
    CollisionInfo* info = tw->collision;
    if (w == nullptr || (w->drawFlags & kDrawArmOut) == 0 || info == nullptr || info->entryCount < 6) return;
    const Vec3& root = MurkoPartPoints[7].position;
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, root.x, root.y, root.z);
    TurnAsBoss(&m, tw);
    kvRotateZ(&m, 64456);
    kvRotateX(&m, 8532);
    kvRotateY(&m, 64096);
    kvScale(&m, w->armStretch, 1.0f, 1.0f);
    const Vec3 origin{0.0f, 0.0f, 0.0f};
    for (int k = 0; k < kForm4ArmNodes && MurkoForm4Data.armChain[k] != nullptr; ++k) {
        ApplyChainNode(&m, MurkoForm4Data.armChain[k], w->armOffsets[k]);
        if (k == 3) kvTransformPoint(&m, &origin, &info->entries[4].centre);
        if (k == 4) kvTransformPoint(&m, &origin, &info->entries[5].centre);
    }
}

// ---- the crown and the ground wave ----

void MurkoForm4WaveAction(TaskWork* tw, MurkoBodyWork* b) {
    MurkoForm4Work* w = MurkoForm4WorkOf(tw);
    switch (tw->subMode) {
    case 0:
        SetMurkoForm4BodyHits(tw, 0);
        b->motion.requested = 4;
        w->moveFlags = kMoveNone;
        w->velocity = {0.0f, 0.0f, 0.0f};
        w->facing = kFacePlayer;
        tw->subMode = 1;
        [[fallthrough]];
    // The crown is made once the motion really runs; from then on the crown task sends the waves
    // by itself, and this action only waits for motion 3.
    case 1:
        if (b->motion.current != 4) break;
        CreateWaveCrown(&tw->position);
        AddWaterRipple(tw->position);
        PlaySound(kRiseSound, nullptr, 0, 0);
        tw->subMode = 2;
        break;
    case 2: tw->subMode = 3; break;
    case 3:
        if (b->motion.current == 3) tw->subMode = kForm4Closing;
        break;
    case kForm4Closing: EndAttack(tw); break;
    default: break;
    }
}

Task* CreateWaveCrown(const Vec3* position) {
    Task* t = MurkoForm4EffectTask(kTaskWork, WaveCrownExec);
    if (t == nullptr) return nullptr;
    t->work->position = {position->x, kCrownHeight, position->z};
    t->display = DrawWaveCrown;
    return t;
}

void WaveCrownExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        CrownFrame(tw) = 0.0f;
        tw->mode = 1;
        [[fallthrough]];
    case 1:
        // The first pass already shows frame 1. The frame stops at 16, the last of the crown's 17,
        // and stays there while the waves go out.
        CrownFrame(tw) += 1.0f;
        if (CrownFrame(tw) >= static_cast<float>(kCrownLastFrame)) {
            CrownFrame(tw) = static_cast<float>(kCrownLastFrame);
            PlaySoundVolume(kCrownSound, nullptr, 1, 0);
            tw->mode = 2;
        }
        break;
    case 2:
        CreateGroundWave(&tw->position);
        // With one hit point or less left, the crown stays for a second wave 45 passes later. It
        // aims anew at the player, because each wave takes its heading when it starts.
        if (BossHitPoints <= 1.0f) {
            Countdown(tw) = kSecondWaveWait;
            tw->mode = 3;
        } else {
            tw->mode = 4;
        }
        break;
    case 3:
        if (--Countdown(tw) < 0) {
            CreateGroundWave(&tw->position);
            tw->mode = 4;
        }
        break;
    default:
        StopSoundById(kCrownSound);
        FreeTask(task);
        return;
    }
    DrawWaveCrown(task);
}

void DrawWaveCrown(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    SetTexlist(MurkoForm4Data.crownTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    for (const Action* crown : MurkoForm4Data.crown)
        if (crown != nullptr) DrawActionClampPreset(crown, CrownFrame(tw));
    kvPopMatrix1();
}

Task* CreateGroundWave(const Vec3* position) {
    Task* t = MurkoForm4EffectTask(kTaskWork, GroundWaveExec);
    if (t == nullptr) return nullptr;
    t->work->position = {position->x, kCrownHeight, position->z};
    InitCollision(t, kWaveBoxes, 5, 4);
    t->display = DrawGroundWave;
    return t;
}

void GroundWaveExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        StartRumbleTimed(0, 1);
        // The heading is taken once, so the wave runs straight and can be sidestepped. Without a
        // player it keeps the yaw it was made with.
        if (const TaskWork* p = MurkoPlayerWork(0))
            tw->rotation.y = MurkoForm4AngleOf(p->position.z - tw->position.z, p->position.x - tw->position.x);
        WaveSize(tw) = 0.0f;
        tw->mode = 1;
        [[fallthrough]];
    case 1:
        WaveSize(tw) += kWaveGrowth;
        // The pass that reaches the end size still places the boxes and draws; the task is freed
        // on the next one.
        if (WaveSize(tw) >= kWaveEnd) tw->mode = 2;
        PlaceGroundWaveCollision(tw);
        break;
    default:
        FreeTask(task);
        return;
    }
    DrawGroundWave(task);
}

// Sets the five boxes in world space along the arc and registers them for this pass. Distance and
// box size grow together, so the arc keeps its shape: at size 0.5 the centres are 96 units out and
// the box's first size is 13.
void PlaceGroundWaveCollision(TaskWork* tw) {
    CollisionInfo* info = tw->collision;
    if (info == nullptr || info->entries == nullptr) return;
    const float s = WaveSize(tw);
    for (int k = 0; k < 5 && k < info->entryCount; ++k) {
        const int32_t a = kWaveArcs[k] - tw->rotation.y;
        Matrix m;
        kvLoadIdentity(&m);
        kvRotateY(&m, a);
        const Vec3 reach{s * kWaveReach, 0.0f, 0.0f};
        Vec3 at{};
        kvTransformPoint(&m, &reach, &at);
        CollisionEntry& e = info->entries[k];
        e.centre = {tw->position.x + at.x, tw->position.y + at.y, tw->position.z + at.z};
        e.rotation[1] = a + 16384;
        e.a = s * kWaveBoxA;
    }
    // The boxes run up to about 250 units from the task's own position, so the radius is set far
    // wider than that.
    info->radius = 10000.0f;
    RegisterCollision(tw);
}

void DrawGroundWave(Task* task) {
    if (LogicPassesLeft != 0 || MurkoForm4Data.wave == nullptr) return;
    const TaskWork* tw = task->work;
    const float s = tw->scale.x;
    SetTexlist(MurkoForm4Data.crownTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (static_cast<int16_t>(32768 - tw->rotation.y) != 0) kvRotateY(nullptr, 32768 - tw->rotation.y);
    kvScale(nullptr, s, 1.0f, s);
    // The two colour ramps meet at 0 when the size is 1, so there is no jump. After that all three
    // values fall to -1 at 1.3; the 1.3 and 3.333334 here follow from kWaveEnd and must change
    // with it.
    if (s < 1.0f) {
        SetMaterial(0.0f, (1.0f - s) * -0.14453125f, (1.0f - s) * -1.0f, 1.0f - s);
    } else {
        const float c = (1.3f - s) * 3.333334f - 1.0f;
        SetMaterial(0.0f, c, c, c);
    }
    LateDrawObjectCulled(MurkoForm4Data.wave, 0, s >= 1.0f ? s : 1.0f);
    ResetMaterial();
    kvPopMatrix1();
}

// ---- the burst into water balls ----

void MurkoForm4BurstAction(TaskWork* tw, MurkoBodyWork*) {
    MurkoForm4Work* w = MurkoForm4WorkOf(tw);
    // The body work comes from the boss task and not from the parameter, and may be null, hence
    // the test in step 0.
    MurkoBodyWork* b = MurkoBodyWorkOf(MurkoForm4Boss);
    switch (tw->subMode) {
    case 0:
        SetMurkoForm4BodyHits(tw, 1);
        if (b != nullptr) {
            b->target.y = kMurkoForm4WaterLine;
            b->motion.requested = 0;
        }
        AddWaterRipple(tw->position);
        Countdown(tw) = 120;
        w->drawFlags = static_cast<uint8_t>((w->drawFlags & ~kDrawAnimated) | kDrawBlob);
        tw->scale = {1.0f, 1.0f, 1.0f};
        BurstMurkoForm4Effects();
        WaterRingVisible = 0;
        tw->subMode = 1;
        [[fallthrough]];
    case 1:
        if (--Countdown(tw) >= 0) break;
        w->drawFlags &= static_cast<uint8_t>(~kDrawBlob);
        // The height must be 0 before the balls are made: each copies the boss's position, and
        // their first flight ends at height 0.
        tw->position.y = 0.0f;
        SetMurkoForm4BodyHits(tw, 0);
        for (int i = 0; i < kBalls; ++i) CreateWaterBall(tw, i);
        // Step 3 has no case of its own, so the action idles in the default branch until the ball
        // with index 3 writes kLastBallDone.
        tw->subMode = 3;
        break;
    case kLastBallDone:
        Countdown(tw) = 90;
        tw->subMode = 11;
        break;
    case 11:
        // For 90 passes the boss stays undrawn while the balls' fragments gather; then the blob
        // starts again from size 0.
        if (--Countdown(tw) >= 0) break;
        w->drawFlags |= kDrawBlob;
        tw->scale = {0.0f, 0.0f, 0.0f};
        SetMurkoForm4BodyHits(tw, 1);
        Countdown(tw) = 150;
        EndMurkoEffects();
        tw->subMode = 12;
        break;
    case 12:
        // Each pass adds 1/150, so over the countdown of 150 the blob grows from nothing to about
        // full size, where the animated body takes over.
        tw->scale = {tw->scale.x + 0.006666667f, tw->scale.y + 0.006666667f, tw->scale.z + 0.006666667f};
        if (--Countdown(tw) >= 0) break;
        w->drawFlags = static_cast<uint8_t>((w->drawFlags & ~kDrawBlob) | kDrawAnimated);
        WaterRingVisible = 1;
        tw->subMode = kForm4Closing;
        break;
    case kForm4Closing: EndAttack(tw); break;
    default: break; // the balls run
    }
}

namespace {

WaterBallWork* BallOf(Task* t) { return ViewOf<WaterBallWork>(t->extWork); }
VelocityWork* FragmentOf(Task* t) { return ViewOf<VelocityWork>(t->smallWork); }

// A velocity without an x part gives heading 0 whatever its z is.
int32_t HeadingOf(const Vec3& v) { return v.x == 0.0f ? 0 : MurkoForm4AngleOf(v.z, v.x); }

// Called when a falling ball meets the water line. The first two bounces send it after the player,
// the third lets it sink.
void BounceBall(Task* task, TaskWork* tw, WaterBallWork* w) {
    PlaySound(kSplashSound, nullptr, 0, 0);
    SpawnWaterDrops(tw, 24, 1.5f, 0.0f);
    // Starts the wobble: x and z swell while y shrinks, which flattens the ball as it hits.
    // UpdateWaterBallWobble lets it swing out.
    w->wobbleSpeed = {0.05f, -0.05f, 0.05f};
    if (++Bounces(tw) >= 3) {
        tw->mode = 4;
        // Leaves before the velocity is touched, so the ball goes on down through the surface in
        // mode 4.
        return;
    }
    const TaskWork* p = MurkoPlayerWork(0);
    if (p == nullptr) return;
    const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    // A player right on the ball gives no direction: it bounces in place.
    const float k = d > 0.0f ? 1.0f / d : 0.0f;
    // The first bounce heads straight for the player at 2.5; the second turns only 30 percent of
    // the way. A ball moving at 2.5 along x that ought to stop there keeps 1.75, so the player can
    // dodge it.
    if (Bounces(tw) == 1) {
        w->velocity = {dx * k * 2.5f, 1.5f, dz * k * 2.5f};
    } else {
        w->velocity.x += (dx * k * 2.5f - w->velocity.x) * 0.3f;
        w->velocity.z += (dz * k * 2.5f - w->velocity.z) * 0.3f;
        w->velocity.y = 1.5f;
    }
    (void)task;
}

} // namespace

Task* CreateWaterBall(TaskWork* boss, int index) {
    Task* t = MurkoForm4EffectTask(kTaskWork | kTaskExtWork, WaterBallExec);
    if (t == nullptr) return nullptr;
    WaterBallWork* w = BallOf(t);
    *w = WaterBallWork{};
    w->index = static_cast<uint32_t>(index);
    w->boss = boss;
    t->work->position = boss->position;
    InitCollision(t, &kBallEntry, 1, 4);
    t->display = DrawWaterBall;
    return t;
}

void WaterBallExec(Task* task) {
    TaskWork* tw = task->work;
    WaterBallWork* w = BallOf(task);
    switch (tw->mode) {
    case 0:
        w->velocity = kBallStarts[w->index % kBalls];
        // The wait is set here but counted only in mode 2, after landing: ball 0 leaves at once,
        // the others 60, 120 and 180 passes after it.
        Countdown(tw) = static_cast<int32_t>(w->index) * kBallGap;
        tw->mode = 1;
        [[fallthrough]];
    case 1:
        w->velocity.y -= kForm4Gravity;
        tw->rotation.y = HeadingOf(w->velocity);
        // Rising at 3 less gravity, a ball is back at the bottom after 36 moves, so one leaving at
        // 1 a pass along x lands 36 units from the boss. The downward test keeps it from landing
        // at its start, where the height is 0 too.
        if (tw->position.y <= 0.0f && w->velocity.y <= 0.0f) {
            tw->position.y = 0.0f;
            w->velocity = {0.0f, 0.0f, 0.0f};
            tw->mode = 2;
        }
        break;
    case 2:
        if (--Countdown(tw) < 0) {
            w->velocity.y = 3.0f;
            tw->mode = 3;
        }
        break;
    case 3:
        SetFightCameraLookPoint(&tw->position);
        if (Random01() <= 0.3f) SpawnTasksAlongSegment(&tw->position, &tw->position, 1);
        w->velocity.y -= kForm4Gravity;
        tw->rotation.y = HeadingOf(w->velocity);
        // The ball comes up from below the line, so only a falling one may bounce; without the
        // speed test it would bounce on its way out of the water.
        if (w->velocity.y < 0.0f && tw->position.y <= kMurkoForm4WaterLine) BounceBall(task, tw, w);
        break;
    case 4:
        w->velocity.y -= kForm4Gravity;
        if (tw->position.y <= -20.0f) {
            w->velocity = {0.0f, 0.0f, 0.0f};
            // The last ball to leave is also the last to sink, so it alone wakes the boss's burst
            // action.
            if (w->index == kBalls - 1 && w->boss != nullptr) w->boss->subMode = kLastBallDone;
            tw->mode = 5;
        }
        break;
    default:
        // The sunken balls wait here so that all burst together once the boss has been woken. The
        // test takes later steps too, since a ball may run after the boss has moved on from
        // kLastBallDone.
        if (w->boss == nullptr || w->boss->subMode >= kLastBallDone) {
            for (int i = 0; i < kFragments; ++i) CreateBallFragment(&tw->position);
            FreeTask(task);
            return;
        }
        break;
    }
    // The move comes after the switch for every mode, so modes that hold the ball still must have
    // set its velocity to 0.
    tw->position = {tw->position.x + w->velocity.x, tw->position.y + w->velocity.y, tw->position.z + w->velocity.z};
    UpdateWaterBallWobble(w);
    RegisterCollision(tw);
    DrawWaterBall(task);
    // Near or above the surface the ball sheds a puff each pass, set on the water line within 5
    // units of it on each axis.
    if (tw->position.y >= 19.0f) {
        const Vec3 at{tw->position.x + Random01() * 10.0f - 5.0f, kMurkoForm4WaterLine,
                      tw->position.z + Random01() * 10.0f - 5.0f};
        CreateSprayPuff(&at);
    }
}

// A damped spring on each axis. The position must use the new speed: with the old one the swing
// would grow instead of dying away. After a bounce from rest the first x value is 0.05 * 0.996 =
// 0.0498.
void UpdateWaterBallWobble(WaterBallWork* w) {
    w->wobbleSpeed = {w->wobbleSpeed.x * 0.996f - w->wobble.x * 0.318f, w->wobbleSpeed.y * 0.996f - w->wobble.y * 0.318f,
                      w->wobbleSpeed.z * 0.996f - w->wobble.z * 0.318f};
    w->wobble = {w->wobble.x + w->wobbleSpeed.x, w->wobble.y + w->wobbleSpeed.y, w->wobble.z + w->wobbleSpeed.z};
}

void DrawWaterBall(Task* task) {
    if (LogicPassesLeft != 0 || MurkoForm4Data.ball == nullptr) return;
    const TaskWork* tw = task->work;
    const WaterBallWork* w = BallOf(task);
    ResetMaterial();
    SetTexlist(MurkoForm4Data.commonTexlist);
    // Adds the ball's light to the picture. Blend modes and depth bias are shared state, so both
    // are put back at the end for whatever is drawn next.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (static_cast<int16_t>(32768 - tw->rotation.y) != 0) kvRotateY(nullptr, 32768 - tw->rotation.y);
    // The ball rests at half the model's size, with the wobble added: just after the first bounce
    // it is about 0.55 wide and 0.45 high.
    kvScale(nullptr, w->wobble.x + 0.5f, w->wobble.y + 0.5f, w->wobble.z + 0.5f);
    SetLateDepthBias(100.0f);
    DrawObjectClampPreset(MurkoForm4Data.ball);
    SetLateDepthBias(0.0f);
    kvPopMatrix1();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

Task* CreateBallFragment(const Vec3* position) {
    Task* t = MurkoForm4EffectTask(kTaskWork | kTaskSmallWork, BallFragmentExec);
    if (t == nullptr) return nullptr;
    t->work->position = *position;
    *FragmentOf(t) = VelocityWork{};
    t->display = DrawBallFragment;
    return t;
}

void BallFragmentExec(Task* task) {
    TaskWork* tw = task->work;
    Vec3& v = FragmentOf(task)->velocity;
    switch (tw->mode) {
    case 0: {
        const auto a = static_cast<int32_t>(Random01() * 65536.0f), b = static_cast<int32_t>(Random01() * 65536.0f);
        const float r = Random01() * 5.0f;
        // Two random angles give a direction of length 1, and r a speed between 0 and 5, so the
        // fragments fly out as a ball and not as a ring.
        v = {kvCos(a) * kvSin(b) * r, kvSin(a) * r, kvCos(a) * kvCos(b) * r};
        // Lives of about 120 to 150 passes keep the fragments from all vanishing at once.
        Countdown(tw) = 150 - static_cast<int32_t>(Random01() * 30.0f);
        tw->mode = 1;
        break;
    }
    case 1: {
        // Drag takes 7 percent of the speed each pass, while a pull of a thousandth of the
        // distance draws the fragment to the boss: it bursts outward first and then drifts back.
        // Without a boss position only the drag is left.
        v = {v.x * 0.93f, v.y * 0.93f, v.z * 0.93f};
        if (MurkoForm4BossPosition != nullptr) {
            const Vec3& b = *MurkoForm4BossPosition;
            v = {v.x + (b.x - tw->position.x) * 0.001f, v.y + (b.y - tw->position.y) * 0.001f,
                 v.z + (b.z - tw->position.z) * 0.001f};
        }
        tw->position = {tw->position.x + v.x, tw->position.y + v.y, tw->position.z + v.z};
        if (--Countdown(tw) < 0) tw->mode = 3;
        break;
    }
    default:
        FreeTask(task);
        return;
    }
    DrawBallFragment(task);
}

void DrawBallFragment(Task* task) {
    if (LogicPassesLeft != 0 || MurkoForm4GlowSprite.texlist == nullptr) return;
    const TaskWork* tw = task->work;
    ResetMaterial();
    kvPushMatrix(nullptr);
    SetMaterial(0.75f, 0.5f, 0.5f, 0.5f);
    SetBlendMode(BlendSlot::Source, BlendFactor::One);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Turning by the camera's yaw and then its pitch makes the flat sprite face the viewer.
    if (CameraView != nullptr) {
        if (CameraView->rotation.y) kvRotateY(nullptr, CameraView->rotation.y);
        if (CameraView->rotation.x) kvRotateX(nullptr, CameraView->rotation.x);
    }
    LateDrawWorldSprite(&MurkoForm4GlowSprite, SpriteInModel{}, 0, 34, 4);
    // Material and blend modes go back to their usual values, since later drawing shares them.
    SetMaterial(0.0f, 1.0f, 1.0f, 1.0f);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    kvPopMatrix1();
}
