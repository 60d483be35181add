// The perfect form's body: one task that plays the boss's motions, keeps the
// world matrices of the nodes the effects start from, draws the body and runs
// one action at a time as the director asks.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/murko/final/perfect_murko.h"
#include "bosses/murko/murko.h"
#include "bosses/murko/murko_players.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/input/game_input.h"
#include "objects/object_movement.h"
#include "player/collision/collision_info.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "objects/common/object_helpers.h"
#include "objects/small_work_block.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/player_slots.h"

// Each pass runs a fixed chain: a change of BossNextAction is applied, the current action takes a
// step, the motion advances, and the new pose then feeds the node matrices, the drawing and the
// child effects. An action keeps its step in the task's subMode; the attacks request a motion,
// wait until it is current, and then fire their effects at set frames. Values of one body sit in
// the record behind the task's small work, while PerfectMurkoBody holds the node pointers,
// matrices and counters as a single global set, so the code serves one body at a time. Set-up must
// have built the record before an action runs, and the destructor gives it back last.
PerfectMurkoBodyState PerfectMurkoBody;

// Entry i names the node copied into effectMatrices[i], so the order matters: WaterMissileAttack
// fires its shot at the player from entry 0 and the six spread shots from entries 1 to 6.
const int8_t PerfectMurkoEffectNodes[kEffectNodeCount] = {16, 10, 9, 12, 11, 4, 6};

// The burst of action 8, node by node from the head down to the tail. The
// first six rows and the chest's big burst are the fight's own; the rows
// between walk the body's remaining nodes, and the last ten the tail.
const PerfectMurkoBurstRow PerfectMurkoBurstScript[] = {
    {15, 0, 1, 6, 0.0f, 1.0f, 2},   {19, 0, 0, 0, 0.0f, 1.0f, 0},   {17, 8, 0, 0, 0.0f, 1.0f, 4},
    {18, 0, 0, 0, 0.0f, 1.0f, 0},   {20, 0, 0, 0, 0.0f, 1.0f, 0},   {21, 8, 1, 6, 0.0f, 1.0f, 1},
    {16, 6, 1, 4, 60.0f, 1.0f, 2},  {14, 0, 0, 2, 0.0f, 1.0f, 0},   {13, 6, 1, 4, 60.0f, 1.0f, 0},
    {12, 0, 0, 2, 0.0f, 1.0f, 0},   {11, 6, 1, 4, 60.0f, 1.0f, 2},  {10, 0, 0, 2, 0.0f, 1.0f, 0},
    {9, 6, 1, 4, 60.0f, 1.0f, 0},   {8, 0, 0, 2, 0.0f, 1.0f, 4},    {22, 6, 1, 3, 40.0f, 1.0f, 2},
    {23, 0, 0, 2, 0.0f, 1.0f, 0},   {24, 6, 1, 3, 40.0f, 1.0f, 0},  {25, 0, 0, 2, 0.0f, 1.0f, 0},
    {26, 6, 1, 3, 40.0f, 1.0f, 2},  {27, 0, 0, 2, 0.0f, 1.0f, 0},   {28, 6, 1, 3, 40.0f, 1.0f, 0},
    {29, 0, 0, 2, 0.0f, 1.0f, 0},   {30, 6, 1, 3, 40.0f, 1.0f, 2},  {31, 0, 0, 2, 0.0f, 1.0f, 0},
    {6, 6, 1, 4, 60.0f, 1.0f, 4},   {7, 8, 8, 30, 300.0f, 2.0f, 2}, {5, 8, 1, 4, 60.0f, 1.0f, 0},
    {32, 4, 1, 2, 20.0f, 0.75f, 0}, {33, 4, 1, 2, 20.0f, 0.75f, 2}, {34, 4, 1, 2, 20.0f, 0.75f, 0},
    {35, 4, 1, 2, 20.0f, 0.75f, 2}, {36, 4, 1, 2, 20.0f, 0.75f, 0}, {37, 4, 1, 2, 20.0f, 0.75f, 2},
    {38, 4, 1, 2, 20.0f, 0.75f, 0}, {39, 4, 1, 2, 20.0f, 0.75f, 2}, {40, 4, 1, 2, 20.0f, 0.75f, 0},
    {41, 8, 1, 2, 20.0f, 0.75f, 5}, {-1, 0, 0, 0, 0.0f, 0.0f, 0},
};
// Counts 37 node rows plus the closing row whose node is -1. BurstApartAction has no other bound
// on its row index, so that last row must stay.
static_assert(std::size(PerfectMurkoBurstScript) == 38);

namespace {

constexpr uint32_t kHiddenNode = 0x8;
constexpr float kCloseRoar = 400.0f;
// Angles here have 65536 units to the full turn, so 18 units are about 0.1 degrees a pass: the
// breath follows the player slowly.
constexpr int32_t kBreathTurn = 18;
// One thirtieth, so a full fade between 0 and 1 takes about 30 calls of BodyAuraFadeTask.
constexpr float kAuraStep = 0.033333335f;
// Angle added per call to the matching node of setB. At 3276 of 65536 units the first node turns
// once in about 20 calls, the last two in about 40, and the second stands still.
constexpr int32_t kSpin[4] = {3276, 0, 1638, 1638};
constexpr uint16_t kSoundPlayed = kActionSoundPlayed;

// The list must end with a null pointer, since no count is passed; a null list is accepted and
// does nothing. Only the hidden bit changes, and the nodes' other flags stay as they are.
void SetNodes(ObjectNode* const* list, bool hidden) {
    for (; list != nullptr && *list != nullptr; ++list) {
        if (hidden) (*list)->flags |= kHiddenNode;
        else (*list)->flags &= ~kHiddenNode;
    }
}

void ShowEveryNode() { SetNodes(PerfectMurkoBody.nodes, false); }

MotionControl* MotionOf(Task* task) {
    PerfectMurkoBodyRecord* r = PerfectMurkoBodyOf(task);
    return r != nullptr ? &r->motion : nullptr;
}

// This only files a request; current is left alone here. That is why the actions test MotionIs in
// a later step before they trust Frame, which until then still counts the old motion.
void RequestMotion(Task* task, uint16_t motion) {
    if (MotionControl* m = MotionOf(task)) m->requested = motion;
}

bool MotionIs(Task* task, uint16_t motion) {
    const MotionControl* m = MotionOf(task);
    return m != nullptr && m->current == motion;
}

float Frame(Task* task) {
    const MotionControl* m = MotionOf(task);
    return m != nullptr ? m->frame : 0.0f;
}

// Without a record the reference goes to a shared dummy, so callers can assign without a null test
// and the value has no effect on drawing.
uint16_t& DrawFlags(Task* task) {
    static uint16_t none;
    PerfectMurkoBodyRecord* r = PerfectMurkoBodyOf(task);
    return r != nullptr ? r->drawFlags : none;
}

// While the bit is set, PerfectMurkoBodyExec skips UpdateMotionControl, so the motion stands still
// while RiseAction and SinkAction drive the morph shape instead.
void SetHold(bool on) {
    if (on) BossMotionStatus |= kBossMotionHold;
    else BossMotionStatus &= static_cast<uint8_t>(~kBossMotionHold);
}

// Runs as the fade task's destructor. The comparison keeps the end of an older task from wiping
// the pointer to a newer one.
void ForgetAuraFadeTask(Task* task) {
    if (PerfectMurkoBody.auraFadeTask == task) PerfectMurkoBody.auraFadeTask = nullptr;
}

// Makes a free-standing task rather than a child of the body. The result can be null, so callers
// that use it must test it.
Task* CreateEffect(TaskFunc init, uint8_t flags = kTaskMotionWork | kTaskWork) { return CreateTask(flags, 2, init); }

void SetUpBody(Task* task) {
    TaskWork* tw = task->work;
    // One block holds both the motion control and the body's own fields, which is why
    // PerfectMurkoBodyEnd releases them with a single FreeMemory.
    auto* r = reinterpret_cast<PerfectMurkoBodyRecord*>(AllocMotionControl(tw, sizeof(PerfectMurkoBodyRecord)));
    if (r == nullptr || task->smallWork == nullptr) {
        // tw->mode is still kActSetUp on this path, so PerfectMurkoBodyExec stops after the call
        // and tries the set-up again on the next pass.
        if (r != nullptr) FreeMemory(r);
        return; // the task idles
    }
    SetSmallWorkRecord(task, r);
    PerfectMurkoModels& d = PerfectMurkoData;
    r->motion.requested = r->motion.current = 0;
    r->motion.table = d.motions;
    r->motion.state = d.motions[0].playMode;
    // Both the requested and the current action become idle, so SwitchAction finds nothing to
    // change on the first pass.
    BossNextAction = kActIdle;
    tw->mode = kActIdle;
    CurrentBossWork = tw;
    CurrentBossMotionControl = &r->motion;
    r->drawFlags = kDrawMotion;
    r->hitPoints = 6.0f;
    MurkoKind = kMurkoKindPerfect;
    UpdateMotionControl(task, &r->motion);
    r->texlist = d.bodyShownTexlist;
    UpdateMotionNodeLinks(task, &r->motion);
    task->display = PerfectMurkoBodyDisplay;
    task->destructor = PerfectMurkoBodyEnd;
    PerfectMurkoBody.heightOffset = 0.0f;
    PerfectMurkoBody.beam = nullptr;
    // The extra slot leaves room for the null entry that SetNodes needs to find the end of the
    // list.
    FlattenObjectTree(d.body, PerfectMurkoBody.nodes, kBodyNodeCount + 1);
    for (int i = 0; i < 4; ++i) CreateChildTask(kTaskMotionWork | kTaskWork, AuraDropInit, task);
    // One fade task per body: a second would step the fade twice a pass.
    if (PerfectMurkoBody.auraFadeTask != nullptr) FreeTask(PerfectMurkoBody.auraFadeTask);
    PerfectMurkoBody.auraFadeTask = CreateTask(kTaskWork, 2, BodyAuraFadeTask);
    if (PerfectMurkoBody.auraFadeTask != nullptr) PerfectMurkoBody.auraFadeTask->destructor = ForgetAuraFadeTask;
    PerfectMurkoFight.bodyIdleAllowed = 0;
    SetNodes(d.setC, true);
    SetNodeListAlpha(d.fadeSet, 1.0f);
    // This clears the hidden bit on every node in the list, setC included, so setC has to be
    // hidden after it.
    ShowEveryNode();
    SetNodes(d.setC, true);
}

// When another action is requested in the middle of the current one, the old action first gets a
// call with subMode at kStepClosing. This has to come before tw->mode changes, because
// PerfectMurkoBodyAction picks the code to run by mode.
void SwitchAction(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == static_cast<int8_t>(BossNextAction)) return;
    if (tw->subMode != kStepClosing) {
        tw->subMode = kStepClosing;
        PerfectMurkoBodyAction(task);
    }
    BossPreviousAction = static_cast<uint8_t>(tw->mode);
    tw->mode = static_cast<int8_t>(BossNextAction);
    // The step and the counters are shared by all actions, so the new one must start from zero; a
    // leftover workWordA, for instance, would shorten a wait.
    tw->subMode = 0;
    tw->objectWord = 0;
    tw->workWordA = 0;
    tw->flags &= static_cast<uint16_t>(~kSoundPlayed);
}

void TurnTowardPlayer(TaskWork* tw, int32_t step) {
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, AngleToPlayer(&tw->position, 0), step));
}

// A point on the beam's origin matrix.
Vec3 BeamOrigin() {
    Vec3 p{};
    kvGetTranslation(&PerfectMurkoBody.beamMatrix, &p);
    return p;
}

// The breath of actions 3 and 16: the frames of its charge, rings, beam and
// retract, and whether it turns toward the player.
struct BreathTiming {
    uint16_t motion;
    float charge, rings, beam, retract;
    bool turns;
};

void Breath(Task* task, const BreathTiming& t) {
    TaskWork* tw = task->work;
    PerfectMurkoBodyState& s = PerfectMurkoBody;
    // The turn stops at step 6, once the beam retracts. The long breath passes turns as false and
    // keeps its heading throughout.
    if (tw->subMode < 6 && t.turns) TurnTowardPlayer(tw, kBreathTurn);
    switch (tw->subMode) {
    case 0:
        RequestMotion(task, t.motion);
        PerfectMurkoFight.bodyIdleAllowed = 0;
        s.beam = nullptr;
        tw->subMode = 1;
        break;
    case 1:
        // The old motion's frame could already be past t.charge, so the frame tests wait until the
        // breath motion is current.
        if (MotionIs(task, t.motion)) tw->subMode = 2;
        break;
    case 2:
        if (Frame(task) < t.charge) break;
        CreateEffect(BreathChargeInit);
        PlaySound(430, nullptr, 0, 0);
        tw->subMode = 3;
        break;
    case 3:
        if (Frame(task) < t.rings) break;
        if (Task* ring = CreateEffect(BreathRingInit)) ring->work->workBytesA[0] = 3;
        tw->subMode = 4;
        break;
    case 4:
        if (Frame(task) < t.beam) break;
        s.beam = CreateTask(kTaskMotionWork | kTaskWork, 2, BreathBeamInit);
        PlaySound(439, nullptr, 0, 0);
        // Step 5 uses s.beam without a null test, so a failed creation must end the action here.
        if (s.beam == nullptr) {
            EndPerfectMurkoAction(task);
            break;
        }
        tw->subMode = 5;
        break;
    case 5: {
        // The beam grows by at most 15 units a pass. A turning breath also stops at the point
        // where its slope meets the height 100, plus 5 percent: from a height of 200 with a sine
        // of -0.5 that is 100 / 0.5 = 200, times 1.05, so 210. The other breath stops at
        // s.beamLimit.
        const float length = BreathBeamLength(s.beam);
        if (t.turns) {
            const float height = BeamOrigin().y;
            const float sine = kvSin(s.beam->work->rotation.z - 16384);
            // A sine of zero means a level beam that never reaches that height, so just the growth
            // limit applies and the division is avoided.
            const float reach = sine != 0.0f ? std::fabs((height - 100.0f) / sine) * 1.05f : length + 15.0f;
            SetBreathBeamLength(s.beam, std::min(reach, length + 15.0f));
        } else {
            SetBreathBeamLength(s.beam, std::min(length + 15.0f, s.beamLimit));
        }
        // Bit 0x0001 alone is not enough, since something else may have been hit; the last hit
        // must also be the work of player 0.
        if (const CollisionInfo* c = s.beam->work->collision; c != nullptr && (c->flags & 0x0001) &&
                                                              GetLastHitWork(s.beam->work) == MurkoPlayerWork(0)) {
            KnockBackPlayer();
        }
        if (Frame(task) >= t.retract) {
            s.beam->work->mode = kBeamRetract;
            tw->subMode = 6;
        }
        break;
    }
    case 6:
        // The turning breath ends one pass after the retract order, while the other waits until
        // motion 0 is current again.
        if (t.turns || MotionIs(task, 0)) EndPerfectMurkoAction(task);
        break;
    case kStepClosing:
        // The beam is not a child of the body, so the closing step frees it itself and clears the
        // pointer.
        if (s.beam != nullptr) FreeTask(s.beam);
        s.beam = nullptr;
        // Undoes the turning of the earlier steps, so the next action starts from the fight's set
        // heading.
        tw->rotation.y = PerfectMurkoFight.facing;
        PerfectMurkoFight.bodyIdleAllowed = 1;
        break;
    default: break;
    }
}

// A point on the way to the player: k of 6 fixed targets.
Vec3 MissileWaypoint(const TaskWork* tw, int k) {
    const TaskWork* p = MurkoPlayerWork(0);
    // With no player the target is the boss's own position, which keeps the missile code free of a
    // special case.
    if (p == nullptr) return tw->position;
    const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
    // The targets lie short of the player: at a distance of 1000, k = 0 gives 600 and k = 5 gives
    // 750. Height is left out of the distance, and the target itself is at height 0.
    const float distance = (0.6f + 0.03f * static_cast<float>(k)) * std::sqrt(dx * dx + dz * dz);
    const int32_t a = AngleToPlayer(&tw->position, 0) - 151 + 303 * k;
    return {tw->position.x + kvCos(a) * distance, 0.0f, tw->position.z + kvSin(a) * distance};
}

// Kept outside the function because CreateWaterMissile is given the addresses: they stay valid
// after the attack returns, and the next volley overwrites the values.
Vec3 MissileTargets[6];

void SpawnBurstRow(const PerfectMurkoBurstRow& row) {
    if (row.node < 0 || row.node >= kBodyNodeCount) return;
    Vec3 at{};
    // Actions run before the matrices are refreshed, so this is the node's place from the previous
    // pass. The node is hidden even when the row has no bursts or sprays, so the body vanishes
    // piece by piece.
    kvGetTranslation(&PerfectMurkoBody.nodeMatrices[row.node], &at);
    if (ObjectNode* node = PerfectMurkoBody.nodes[row.node]) node->flags |= kHiddenNode;
    for (int i = 0; i < row.bursts; ++i) {
        if (Task* b = CreateTask(kTaskWork, 2, WaterBurstExec)) {
            b->work->position = at;
            b->work->scale = {row.speed, row.size, 0.0f};
            b->work->spareByteB = static_cast<uint8_t>(row.bursts);
        }
    }
    for (int i = 0; i < row.sprays; ++i) {
        if (Task* sp = CreateTask(kTaskMotionWork | kTaskWork, 2, SprayDropInit)) {
            sp->work->position = at;
            // Each drop gets a random tilt from 30 to 75 degrees, any heading in the full circle,
            // and a scale.x from 2 to 4.
            sp->work->rotation.z = DegreesToAngle(30.0f + 45.0f * Random01());
            sp->work->rotation.y = static_cast<int32_t>(Random01() * 65536.0f);
            sp->work->scale.x = 2.0f + 2.0f * Random01();
        }
    }
    // Bit 1 wins over bit 2, so a row plays at most one sound, while bit 4 is independent: a value
    // of 5 plays sound 445 and starts the rumble.
    if (row.flags & 1) PlaySound(445, nullptr, 0, 127);
    else if (row.flags & 2) PlaySound(450, nullptr, 0, 127);
    if (row.flags & 4) StartRumblePulse(0, 7, 59, 6);
}

} // namespace

PerfectMurkoBodyRecord* PerfectMurkoBodyOf(Task* task) { return SmallWorkRecord<PerfectMurkoBodyRecord>(task); }

PerfectMurkoBodyRecord* CurrentPerfectMurkoBody() { return PerfectMurkoBodyOf(PerfectMurkoFight.body); }

// Only marks the action as closing and names its follower; the mode itself changes in SwitchAction
// on a later pass, so the caller still returns through the old action's code.
void EndPerfectMurkoAction(Task* task, int8_t follower) {
    task->work->subMode = kStepClosing;
    BossNextAction = static_cast<uint8_t>(follower);
}

void PerfectMurkoBodyExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == kActSetUp) {
        SetUpBody(task);
        if (tw->mode == kActSetUp) return;
    }
    PerfectMurkoBodyRecord* r = PerfectMurkoBodyOf(task);
    if (r == nullptr) return;
    // Cleared again on each pass of a running event, so the aura keeps fading out even if an
    // action has just set the flag.
    if (IsEventRunning() != 0) PerfectMurkoFight.bodyIdleAllowed = 0;
    SwitchAction(task);
    PerfectMurkoBodyAction(task);
    // The hold stops only the motion's clock. Links and matrices are still updated, so effects
    // keep valid places to start from.
    if (!(BossMotionStatus & kBossMotionHold)) UpdateMotionControl(task, &r->motion);
    UpdateMotionNodeLinks(task, &r->motion);
    // Must follow the motion update and come before RunChildTasks, so that the children read
    // matrices of this pass's pose.
    UpdatePerfectMurkoMatrices(task);
    AnimateBodyTextures(r);
    SpinBodyParts();
    PerfectMurkoBodyDisplay(task);
    ++r->passCounter;
    // The record is the source and the global a copy rewritten each pass, so a change made to
    // BossHitPoints alone would be lost.
    BossHitPoints = r->hitPoints;
    RunChildTasks(task);
}

void UpdatePerfectMurkoMatrices(Task* task) {
    const TaskWork* tw = task->work;
    PerfectMurkoBodyState& s = PerfectMurkoBody;
    Matrix base;
    kvLoadIdentity(&base);
    kvTranslate(&base, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZ(&base, tw->rotation.z);
    kvRotateX(&base, tw->rotation.x);
    // These transforms and their order must match PerfectMurkoBodyDisplay, or effects would start
    // away from the drawn body. The yaw is taken from a half turn, 32768, in both places.
    kvRotateY(&base, 32768 - tw->rotation.y);
    kvTranslate(&base, 0.0f, s.heightOffset, 0.0f);
    // Without a model the matrices keep their earlier values.
    if (PerfectMurkoData.body == nullptr) return;
    // The pose of the tree's nodes (the motions move the body as a whole).
    CalcObjectNodeMatrices(&base, PerfectMurkoData.body, 0);
    // Reads back the results of the tree calculation above, so it cannot run before it. The effect
    // and beam matrices are then plain copies of entries from this table.
    for (int n = 0; n < kBodyNodeCount; ++n) GetObjectNodeMatrix(&s.nodeMatrices[n], static_cast<uint32_t>(n));
    for (int i = 0; i < kEffectNodeCount; ++i) s.effectMatrices[i] = s.nodeMatrices[PerfectMurkoEffectNodes[i]];
    s.beamMatrix = s.nodeMatrices[kBeamNode];
}

// The body's list is a copy of the creature's loaded list whose four
// animated entries take their frame's texture: the loaded list, whose
// entries hold the texture references, is never rewritten.
void AnimateBodyTextures(PerfectMurkoBodyRecord* r) {
    // The frame moves on with every fourth call and wraps after 3, so the whole cycle takes 16
    // calls.
    if (++r->textureCounter >= 4) {
        r->textureCounter = 0;
        r->textureFrame = static_cast<int8_t>((r->textureFrame + 1) & 3);
    }
    const TexList* pack = PerfectMurkoData.bodyTexlist;
    TexList* shown = r->texlist;
    // The test for shown == pack matters most: writing into the same list would destroy the source
    // entries that later frames are taken from.
    if (pack == nullptr || shown == nullptr || shown == pack || pack->entries == nullptr) return;
    // The copy is capped at kBodyShownTextures, the room counted on in the shown list. Table
    // entries beyond the copied count are skipped below rather than read out of range.
    const uint32_t count = std::min<uint32_t>(pack->count, kBodyShownTextures);
    std::copy(pack->entries, pack->entries + count, shown->entries);
    shown->count = count;
    for (int i = 0; i < 4; ++i) {
        const uint8_t entry = PerfectMurkoAnimatedTextures[i];
        const uint8_t frame = PerfectMurkoTextureFrames[i][r->textureFrame & 3];
        if (entry < count && frame < count) shown->entries[entry] = pack->entries[frame];
    }
}

void SpinBodyParts() {
    for (int i = 0; i < 4; ++i) {
        ObjectNode* node = PerfectMurkoData.setB[i];
        if (node == nullptr) continue;
        node->flags &= ~0x2u;
        node->rotation[0] += kSpin[i];
    }
}

void BodyAuraFadeTask(Task* task) {
    (void)task;
    float& fade = PerfectMurkoBody.auraFade;
    // The fade moves toward 1 while bodyIdleAllowed is set and toward 0 otherwise, so a flag that
    // flips midway reverses the fade from its present value without a jump.
    fade = std::clamp(ApproachFloat(fade, PerfectMurkoFight.bodyIdleAllowed ? 1.0f : 0.0f, kAuraStep), 0.0f, 1.0f);
}

void PerfectMurkoBodyDisplay(Task* task) {
    // When several logic passes run for one picture, only the last of them draws, which also keeps
    // the sound at the end from being requested more than once.
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    PerfectMurkoBodyRecord* r = PerfectMurkoBodyOf(task);
    if (r == nullptr) return;
    const PerfectMurkoModels& d = PerfectMurkoData;
    ApplyLightSet(6);
    SaveDrawControl();
    kvSetDrawControl(kvDrawControl | 16u);
    SetTexlist(r->texlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // With both draw bits clear the body is invisible but the rest still runs, so the nearby sound
    // continues while it is hidden or submerged.
    if (r->drawFlags & (kDrawMotion | kDrawMorph)) {
        kvRotateZ(nullptr, tw->rotation.z);
        kvRotateX(nullptr, tw->rotation.x);
        kvRotateY(nullptr, 32768 - tw->rotation.y);
        kvTranslate(nullptr, 0.0f, PerfectMurkoBody.heightOffset, 0.0f);
    }
    if (r->drawFlags & kDrawMotion) {
        const MotionControl& m = r->motion;
        // During a fade between motions the picture comes from fadeAction; otherwise from the
        // table entry of the current motion. A null result skips the action but still draws the
        // extra mesh.
        const Action* action = m.state == kMotionFading && m.fadeAction != nullptr ? m.fadeAction
                               : m.table != nullptr ? m.table[m.current].action : nullptr;
        if (action != nullptr) DrawActionClampPreset(action, m.frame);
        if (d.extraMesh != nullptr) {
            SetDepthClamp(-6000.0f, -6000.0f, -6000.0f);
            DrawObjectCulledMesh(d.extraMesh, 0, 1.0f);
            ResetDepthClamp();
        }
    }
    if ((r->drawFlags & kDrawMorph) && d.morphAction != nullptr) {
        // The shape rises out of the sea: it fades in over frames 30 to 60.
        const float frame = PerfectMurkoBody.morphFrame;
        // The first component is an offset: -1 at frame 30, -0.5 at frame 45, and 0 from frame 60
        // on, where the min caps it. The other three stay zero.
        const ColorF colour{std::min((frame - 30.0f) / 30.0f, 1.0f) - 1.0f, 0.0f, 0.0f, 0.0f};
        ApplyMaterialColor(&colour);
        if (frame > 30.0f) kvSetDrawControl(kvDrawControl | 16u);
        DrawShapeMotionClampPreset(d.morphAction->object, d.morphAction->motion, d.morphShape, frame);
    }
    kvPopMatrix1();
    ResetMaterial();
    RestoreDrawControl();
    ApplyLightSet(0);
    const TaskWork* p = MurkoPlayerWork(0);
    if (p != nullptr) {
        const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
        // Comparing squares avoids a square root. Only the ground distance counts, so height makes
        // no difference to the 400 unit range.
        if (dx * dx + dz * dz < kCloseRoar * kCloseRoar) PlaySound3D(1047, tw, 1, 0, 10);
    }
}

void PerfectMurkoBodyEnd(Task* task) {
    TaskWork* tw = task->work;
    PerfectMurkoBodyRecord* r = PerfectMurkoBodyOf(task);
    if (r == nullptr) return;
    // An action cut off by the end of the task gets its closing step while the record still
    // exists, since the actions reach the motion through it.
    if (tw->subMode != kStepClosing) {
        tw->subMode = kStepClosing;
        PerfectMurkoBodyAction(task);
    }
    // The motion and its node links each get a last update with their closing state. Both calls
    // need the record, so they come before FreeMemory.
    r->motion.state = 14;
    UpdateMotionControl(task, &r->motion);
    r->motion.linkState = 2;
    UpdateMotionNodeLinks(task, &r->motion);
    if (PerfectMurkoBody.auraFadeTask != nullptr) FreeTask(PerfectMurkoBody.auraFadeTask);
    PerfectMurkoBody.auraFadeTask = nullptr;
    // Nothing may reach this body through the shared pointers any more.
    if (CurrentBossWork == tw) {
        CurrentBossWork = nullptr;
        CurrentBossMotionControl = nullptr;
    }
    // Detached before it is freed, so that PerfectMurkoBodyOf cannot hand out the dead block.
    SetSmallWorkRecord(task, nullptr);
    FreeMemory(r);
}

// ---- actions ----

void PerfectMurkoBodyAction(Task* task) {
    TaskWork* tw = task->work;
    // Idle and show only set themselves up once and then stay until another action is requested.
    // Submerged clears the draw bits on every pass.
    switch (tw->mode) {
    case kActIdle:
        if (tw->subMode == 0) {
            RequestMotion(task, 0);
            tw->subMode = 1;
        }
        break;
    case kActShow:
        if (tw->subMode == 0) {
            DrawFlags(task) = kDrawMotion;
            RequestMotion(task, 1);
            tw->subMode = 1;
        }
        break;
    case kActBreath: BreathAttack(task); break;
    case kActMissiles: WaterMissileAttack(task); break;
    case kActWaves: WaveAttack(task); break;
    case kActRideWatch: RideWatchAction(task); break;
    case kActBurst: BurstApartAction(task); break;
    case kActHidden: HiddenAction(task); break;
    case kActRise: RiseAction(task); break;
    case kActSink: SinkAction(task); break;
    case kActSubmerged: DrawFlags(task) = 0; break;
    case kActRoar: RoarAction(task); break;
    case kActShortRoar: RoarAction2(task); break;
    case kActLongBreath: LongBreathAction(task); break;
    case kActWaitRelease:
        if (tw->subMode != kStepClosing && GetGlobalStopFlags() == 0 && PlayerTaskWorks[0] != nullptr &&
            (PlayerPads[0].pressed & 0x4) != 0) {
            EndPerfectMurkoAction(task);
            BossMotionStatus = 0;
        }
        break;
    default: break;
    }
}

// Frames for charge, rings, beam and retract: the beam leaves at frame 36 and retracts at 86, so
// it lasts 50 frames of motion 8. The long breath also holds its beam for 50, from 110 to 160.
void BreathAttack(Task* task) { Breath(task, {8, 12.0f, 28.0f, 36.0f, 86.0f, true}); }
void LongBreathAction(Task* task) { Breath(task, {9, 92.0f, 102.0f, 110.0f, 160.0f, false}); }

void WaterMissileAttack(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->subMode) {
    case 0:
        RequestMotion(task, 4);
        PlaySound(430, nullptr, 0, 0);
        tw->subMode = 1;
        break;
    case 1: {
        const PerfectMurkoBodyRecord* r = PerfectMurkoBodyOf(task);
        // passCounter goes up once a pass, so the mask lets one mist sprite through every fourth
        // pass while the attack winds up.
        if (r != nullptr && (r->passCounter & 3) == 0) CreateChildTask(kTaskMotionWork | kTaskWork, MistSpriteInit, task);
        // Step 0 requested motion 4, so the volley depends on that motion leading on to motion 5.
        if (!MotionIs(task, 5)) break;
        const TaskWork* p = MurkoPlayerWork(0);
        if (p != nullptr) CreateWaterMissile(&PerfectMurkoBody.effectMatrices[0], &p->position);
        for (int k = 0; k < 6; ++k) {
            MissileTargets[k] = MissileWaypoint(tw, k);
            CreateWaterMissile(&PerfectMurkoBody.effectMatrices[k + 1], &MissileTargets[k]);
        }
        // In the second phase the action ends right after the volley. Otherwise the boss stays for
        // 180 more passes and then needs motion 6 to become current before it ends.
        if (PerfectMurkoSecondPhase) {
            EndPerfectMurkoAction(task);
        } else {
            tw->workWordA = 0;
            tw->subMode = 2;
        }
        break;
    }
    case 2:
        if (++tw->workWordA < 180) break;
        RequestMotion(task, 6);
        tw->subMode = 3;
        break;
    case 3:
        if (MotionIs(task, 6)) EndPerfectMurkoAction(task);
        break;
    default: break;
    }
}

void WaveAttack(Task* task) {
    TaskWork* tw = task->work;
    static constexpr float kWaveFrames[3] = {31.0f, 56.0f, 81.0f};
    PerfectMurkoBodyState& s = PerfectMurkoBody;
    switch (tw->subMode) {
    case 0:
        RequestMotion(task, 7);
        s.waveCount = 0;
        PerfectMurkoFight.bodyIdleAllowed = 0;
        tw->subMode = 1;
        break;
    case 1:
        if (MotionIs(task, 7) && Frame(task) > 31.0f) tw->subMode = 2;
        break;
    case 2: {
        // waveCount picks the next frame to wait for; after three waves 999 takes the place of a
        // table entry, so the index never leaves the array.
        const float threshold = s.waveCount < 3 ? kWaveFrames[static_cast<int>(s.waveCount)] : 999.0f;
        if (Frame(task) >= threshold) {
            if (Task* wave = CreateChildTask(kTaskMotionWork | kTaskWork, WaveInit, task)) {
                wave->work->position = tw->position;
                wave->work->rotation.y = tw->rotation.y;
                // The middle wave gets mode 0 and the first and third get mode 1.
                wave->work->mode = s.waveCount == 1 ? 0 : 1;
            }
            ++s.waveCount;
        }
        // Tested after the spawn on purpose: if the frame goes from 80.5 to 81.5, the third wave
        // still leaves in the same pass that ends the action.
        if (Frame(task) > 81.0f) EndPerfectMurkoAction(task);
        break;
    }
    case kStepClosing: PerfectMurkoFight.bodyIdleAllowed = 1; break;
    default: break;
    }
}

// Has no end of its own and runs until another action is requested. Sound 447 plays once when
// motion 10 becomes current, while 449 is requested on every pass after the first.
void RideWatchAction(Task* task) {
    TaskWork* tw = task->work;
    if (tw->subMode == 0) {
        RequestMotion(task, 10);
        tw->subMode = 1;
        return;
    }
    if (tw->subMode == kStepClosing) return;
    if (tw->subMode == 1 && MotionIs(task, 10)) {
        PlaySound(447, nullptr, 0, 0);
        tw->subMode = 2;
    }
    PlaySound3D(449, tw, 1, 0, 2);
}

void BurstApartAction(Task* task) {
    TaskWork* tw = task->work;
    PerfectMurkoBodyState& s = PerfectMurkoBody;
    if (tw->subMode == 0) {
        DrawFlags(task) = kDrawMotion;
        ShowEveryNode();
        SetNodes(PerfectMurkoData.setB, true);
        SetNodes(PerfectMurkoData.setC, true);
        RequestMotion(task, 10);
        s.burstRow = 0;
        s.burstWait = 0;
        PlaySound(447, nullptr, 0, 127);
        tw->subMode = 2;
        return;
    }
    if (tw->subMode != 2) return;
    // Rows with a wait of 0 burst together in one pass. A wait of 6 is lowered in the same pass
    // that sets it, so the next row comes exactly 6 passes later.
    while (s.burstWait < 1) {
        const PerfectMurkoBurstRow& row = PerfectMurkoBurstScript[s.burstRow];
        // Checked before the index moves, so the script is never read past its closing row. The
        // follower is kActHidden, which keeps the scattered body from being drawn.
        if (row.node < 0) {
            EndPerfectMurkoAction(task, kActHidden);
            return;
        }
        ++s.burstRow;
        s.burstWait = row.wait;
        SpawnBurstRow(row);
    }
    --s.burstWait;
}

void HiddenAction(Task* task) {
    // BurstApartAction leaves nodes hidden one by one. The closing step shows them all again for
    // the next appearance, but keeps setB hidden until RiseAction brings it back.
    if (task->work->subMode == kStepClosing) {
        RequestMotion(task, 0);
        ShowEveryNode();
        SetNodes(PerfectMurkoData.setB, true);
        return;
    }
    DrawFlags(task) = 0;
}

void RiseAction(Task* task) {
    TaskWork* tw = task->work;
    PerfectMurkoBodyState& s = PerfectMurkoBody;
    switch (tw->subMode) {
    case 0:
        DrawFlags(task) = kDrawMorph;
        SetHold(true);
        s.morphFrame = 0.0f;
        PlaySoundVolume(452, tw, 1, 320);
        tw->subMode = 1;
        [[fallthrough]];
    case 1:
        // At half a frame a pass, 119 is reached after 238 passes. Step 0 falls through, so the
        // first half frame is already added in the opening pass.
        s.morphFrame += 0.5f;
        if (s.morphFrame < 119.0f) break;
        SetHold(false);
        DrawFlags(task) = kDrawMotion;
        // The motion was held during the rise, so its frame is set back to the start before the
        // normal model takes over from the morph shape.
        if (MotionControl* m = MotionOf(task)) m->frame = 0.0f;
        RequestMotion(task, 0);
        SetNodes(PerfectMurkoData.setB, false);
        CreateMurkoChildTask(task, PerfectMurkoData.fadeSet, 0.0f, 1.0f, 120);
        // Matches the 120 passes given to the fade of fadeSet, so the action and sound 452 end
        // together with it.
        s.countdown = 120;
        tw->subMode = 2;
        break;
    case 2:
        if (--s.countdown > 0) break;
        StopSoundById(452);
        EndPerfectMurkoAction(task);
        break;
    default: break;
    }
}

void SinkAction(Task* task) {
    TaskWork* tw = task->work;
    PerfectMurkoBodyState& s = PerfectMurkoBody;
    switch (tw->subMode) {
    case 0:
        RequestMotion(task, 0);
        s.countdown = 0;
        CreateMurkoChildTask(task, PerfectMurkoData.fadeSet, 1.0f, 0.0f, 120);
        tw->subMode = 1;
        break;
    case 1:
        // Two conditions: the fade of fadeSet has had its 120 passes, and motion 0 is current.
        // Changing to the morph shape sooner would cut the fade short.
        if (++s.countdown <= 120 || !MotionIs(task, 0)) break;
        DrawFlags(task) = kDrawMorph;
        SetHold(true);
        s.morphFrame = 119.0f;
        PlaySoundVolume(452, tw, 1, 320);
        tw->subMode = 2;
        break;
    case 2:
        s.morphFrame -= 0.5f;
        if (s.morphFrame > 0.0f) break;
        DrawFlags(task) = 0;
        SetHold(false);
        StopSoundById(452);
        // The draw bits are already clear, and the follower kActSubmerged keeps them so until
        // another action sets them.
        EndPerfectMurkoAction(task, kActSubmerged);
        break;
    default: break;
    }
}

namespace {

void Roar(Task* task, uint16_t motion, float frame) {
    TaskWork* tw = task->work;
    switch (tw->subMode) {
    case 0:
        RequestMotion(task, motion);
        tw->flags &= static_cast<uint16_t>(~kSoundPlayed);
        tw->subMode = 1;
        break;
    case 1:
        // The flag makes the roar sound once, although the frame test stays true for the rest of
        // the motion.
        if (!(tw->flags & kSoundPlayed) && MotionIs(task, motion) && Frame(task) >= frame) {
            PlaySound(446, nullptr, 0, 127);
            tw->flags |= kSoundPlayed;
        }
        // Motion 0 may still be current just after the request, so its return counts as the end
        // only once the sound has played.
        if ((tw->flags & kSoundPlayed) && MotionIs(task, 0)) EndPerfectMurkoAction(task);
        break;
    default: break;
    }
}

} // namespace

void RoarAction(Task* task) { Roar(task, 2, 40.0f); }
void RoarAction2(Task* task) { Roar(task, 3, 16.0f); }
