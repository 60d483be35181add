// The second form of the water creature: one task whose actions walk,
// strike with the stretching arm, melt, bounce as a ball and burst. Four
// hits on its head clear the stage.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "bosses/common/boss_actions.h"
#include "bosses/common/boss_helpers.h"
#include "frontend/hud/counters.h"
#include "bosses/common/life_gauge.h"
#include "bosses/murko/form2/murko2.h"
#include "bosses/murko/murko_players.h"
#include "characters/brakklod/brakklod.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/misc/boss_title.h"
#include "events/event_runtime.h"
#include "objects/common/object_helpers.h"
#include "objects/ground_query.h"
#include "objects/small_work_block.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"

// Runs one boss as a state machine: each pass calls the handler of the current action, then picks
// or takes up a requested one, advances the motion, places the collision shapes, draws and
// registers them. Handlers share the task's work record, whose mode names the action and whose
// subMode names its step, while the BossNextAction and BossFollowUpAction globals carry requests.
// An action being left is run once more with subMode kMurko2Closing so that it can undo its
// changes. Attacks are chosen from hit points and random numbers, and the opening has to finish
// before the first one is requested. Murko2Fight keeps the side tasks and the state shared with
// the burst.
Murko2FightState Murko2Fight;
// Set by CreateMurko2Boss and cleared by Murko2BossDestructor, which leaves it alone if it has
// come to name another task.
Task* Murko2Boss = nullptr;

// Head, neck and chest on the body's root; the arm's points are placed by
// the fight itself (PlaceMurko2Collision) from the hand's reach.
const MurkoPartPointList Murko2PartPoints[] = {
    {0, 1, {0.0f, 15.0f, 0.0f}}, {0, 1, {0.0f, 10.0f, 0.0f}}, {0, 1, {0.0f, 6.0f, 0.0f}},
    {0, 0, {0.0f, 12.0f, 0.0f}}, {0, 0, {0.0f, 12.0f, 0.0f}}, {0, 0, {0.0f, 12.0f, 0.0f}},
    {0, 0, {0.0f, 12.0f, 0.0f}}, {0, 0, {0.0f, 12.0f, 0.0f}}, {0, 0, {5.0f, 8.0f, 6.0f}},
    {0, 0, {5.0f, 8.0f, -6.0f}}, {0, 1, {3.0f, 0.0f, 4.0f}},  {0, 1, {3.0f, 0.0f, -4.0f}},
    {0, 1, {0.0f, 0.0f, 0.0f}},  {-1, 0, {0.0f, 0.0f, 0.0f}},
};
// The closing row with -1 is no point, so one is taken off the size: the table's 14 rows give
// points 0 to 12, and each must have a slot in MurkoPartPoints.
static_assert(std::size(Murko2PartPoints) - 1 <= kMurkoPartPointCount);

namespace {

constexpr const char* kTraceName = "murko2";
constexpr float kCollisionRadius = 300.0f;
constexpr int32_t kIntroCamera = 52;
constexpr int32_t kFightMusic = 20;
constexpr int32_t kBossKind = kMurkoKind2;
constexpr float kCounterRange = 70.0f;
// Angles here count 65536 to a full turn, so 8192 is 45 degrees to either side of the boss's
// facing.
constexpr int32_t kCounterCone = 8192;
constexpr float kLeashRadius = 86.0f;
const Vec3 kLeashCentre{0.0f, 10.0f, 0.0f};
// An offset, not a place: Murko2BossCamera adds it to the boss or the player, so the camera looks
// 10 units above their origin.
const Vec3 kEventView{0.0f, 10.0f, 0.0f};
constexpr float kCameraCap = 35.0f;
// From this height up, Murko2BossCamera aims at the player instead of the boss.
constexpr float kPlayerHigh = 30.0f;
constexpr int32_t kPassCountSound = 1020;

// Shapes 0 to 10 take the world positions that PlaceMurko2Collision writes each pass. Shapes 11 to
// 13 use kLocal and stay out of that step, so offsets such as the shield's 12.5 remain as set.
constexpr uint32_t kWorld = kEntryWorldCentre | kEntryDamageable;
constexpr uint32_t kLocal = kEntryDamageable;
// The fourteen shapes: 0-2 the head (hit by the player), 3-10 the arm and
// hands, 11 the guard's shield, 12 the puddle's flat cylinder, 13 the
// sphere of the core and the ball.
const CollisionEntry kShapes[kMurko2CollisionEntries] = {
    {0, kShapeSphere, 0x77, 0x21, kWorld, {}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x21, kWorld, {}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x21, kWorld, {}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x2D, kWorld, {}, 3.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x2D, kWorld, {}, 3.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x2D, kWorld, {}, 3.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x2D, kWorld, {}, 7.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x2D, kWorld, {}, 3.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x2D, kWorld, {}, 3.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x2D, kWorld, {}, 3.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x2D, kWorld, {}, 7.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x0C, kLocal, {0.0f, 12.5f, 0.0f}, 18.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0x2F, kLocal, {}, 3.0f, 3.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x2D, kLocal, {}, 0.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
};

// Which shapes each pattern switches on.
constexpr uint16_t kPatterns[6] = {0x0000, 0x07FF, 0x1000, 0x2000, 0x3000, 0x0800};

using ActionHandler = void (*)(Task*);
// Gives null for actions that need no code of their own, such as kMurko2Waiting and kMurko2Still,
// so callers test the result before calling it.
ActionHandler HandlerOf(int action) {
    switch (action) {
    case kMurko2Start: return Murko2StartAction;
    case kMurko2Walk: return Murko2Walk;
    case kMurko2Hit: return Murko2HitAction;
    case kMurko2CoreOut: return Murko2CoreOut;
    case kMurko2Leap: return Murko2Leap;
    case kMurko2Rise: return Murko2Rise;
    case kMurko2Sink: return Murko2Sink;
    // Both directions of the morph share a handler. The mode stays different, and it is the mode
    // that the drawing tests.
    case kMurko2ToBall:
    case kMurko2FromBall: return Murko2BallMorph;
    case kMurko2ArmStrike: return Murko2ArmStrike;
    case kMurko2ArmSwing: return Murko2ArmSwing;
    case kMurko2Bounce: return Murko2Bounce;
    case kMurko2PuddleWaves: return Murko2PuddleWaves;
    case kMurko2Burst: return Murko2Burst;
    case kMurko2Guard: return Murko2Guard;
    case kMurko2WaitPause: return Murko2WaitPause;
    default: return nullptr;
    }
}

// Tells which actions raise the busy flag that makes Murko2CounterCheck refuse a guard. Rise, Sink
// and Guard are not listed, so Murko2BossActions leaves the flag as it was for them; only Walk
// clears it there.
bool SetsBusy(int action) {
    switch (action) {
    case kMurko2Start:
    case kMurko2Hit:
    case kMurko2CoreOut:
    case kMurko2BusyFlag:
    case kMurko2Leap:
    case kMurko2ToBall:
    case kMurko2FromBall:
    case kMurko2ArmStrike:
    case kMurko2ArmSwing:
    case kMurko2Bounce:
    case kMurko2PuddleWaves:
    case kMurko2Burst: return true;
    default: return false;
    }
}

// Gives the running action its one closing call. The test on subMode makes a second request do
// nothing, which matters because an action may already have closed itself, as Murko2HitAction
// does, before the switch or the destructor gets here.
void CloseRunningAction(Task* task) {
    TaskWork* tw = task->work;
    if (tw->subMode == kMurko2Closing) return;
    tw->subMode = kMurko2Closing;
    if (ActionHandler h = HandlerOf(static_cast<uint8_t>(tw->mode))) h(task);
}

// Stand-in water streams of the body: eight nodes round the root, one
// stream of four points down each.
WaterStreamNode streamNodes[8];
WaterStream streams[8];
const Vec3 kStreamPoints[4] = {{0.0f, 14.0f, 5.0f}, {0.0f, 10.0f, 5.5f}, {0.0f, 6.0f, 5.5f}, {0.0f, 2.0f, 6.0f}};
// Points at the two static arrays above, which hold nothing useful until BuildMurkoRingStreams has
// filled them. SetUpBoss therefore builds the streams before it hands this descriptor to
// InitWaterBody.
const WaterBodyDescriptor kWaterBody = {8, 8, streams, streamNodes, 1.0f};


// Builds the boss on its first pass and leaves it in kMurko2Waiting. The mode changes only near
// the end, so a failed allocation leaves kMurko2SetUp in place and the whole set-up is repeated.
void SetUpBoss(Task* task) {
    TaskWork* tw = task->work;
    Murko2Fight.hint = nullptr;
    auto* w = reinterpret_cast<Murko2BodyWork*>(AllocMotionControl(tw, sizeof(Murko2BodyWork)));
    if (w == nullptr) return; // tried again next pass
    MurkoBodyWork* b = &w->body;
    InitCollision(task, kShapes, kMurko2CollisionEntries, 3);
    SetCollisionRadius(tw->collision, kCollisionRadius);
    // Pattern 0 switches all fourteen shapes off, so the boss can neither hit nor be hit before
    // the fight opens.
    SetMurko2PartPattern(tw, 0);
    b->motion.requested = b->motion.current = 0;
    b->motion.table = Murko2Data.motions;
    // From here on Murko2Work can find the record. It is stored as the common part and cast back
    // to the full type, so body must stay the first member of Murko2BodyWork.
    SetSmallWorkRecord(task, b);
    CurrentBossWork = tw;
    CurrentBossMotionControl = &b->motion;
    task->display = DrawMurko2Boss;
    task->destructor = Murko2BossDestructor;
    BuildMurkoRingStreams(streamNodes, streams, kStreamPoints);
    InitWaterBody(tw, b, &kWaterBody);
    b->texlist = Murko2Data.bodyTexlist;
    SetupMurkoBossKind(tw, b, kBossKind);
    tw->position = CurrentMurkoKindRecord->startPosition;
    SetMurkoLight(40.0f);
    SetupMurko2Materials();
    b->materialColour = {0.0f, 0.0f, 0.0f, 0.0f};
    tw->mode = kMurko2Waiting;
    // The requested action is made equal to the current one, so nothing is waiting to be switched
    // to after set-up.
    BossNextAction = kMurko2Waiting;
    // While this is set, Murko2BossExec chooses no attacks; StartMurko2Intro clears it.
    MurkoIntroPending = 1;
    UpdateMotionControl(task, &b->motion);
    // The first wait is the plain idle time. Murko2IdleTimer adds a random part from the second
    // wait on.
    b->idleTimer = static_cast<int16_t>(CurrentMurkoKindRecord->idleTime);
    UpdateMotionNodeLinks(task, &b->motion);
    Murko2Fight.melt = CreateWaterBodyNodes(Murko2Data.body);
    CreateNodePulseTask(Murko2Data.body != nullptr ? Murko2Data.body->child : nullptr);
    // Passes the address of part point 12 and not a copy of its position, so that array element
    // has to outlive the call's use of it.
    CreateWaterBodyTask(tw, 1.5f, &MurkoPartPoints[12].position, nullptr);
    BossFollowUpAction = 0;
    Murko2Fight.waterStream = 0;
    // A stretch of 1 and its inverse leave the arm at its natural length.
    w->stretch = w->stretchInverse = 1.0f;
    TraceBossState(kTraceName, tw->mode, b->hitPoints);
}

// Lifts a player who has sunk below height 0 back onto it. Running events are left alone, since
// they may place the player themselves.
void HoldPlayerAboveGround() {
    if (IsEventRunning()) return;
    if (TaskWork* p = MurkoPlayerWork(0); p != nullptr && p->position.y < 0.0f) p->position.y = 0.0f;
}

} // namespace

// Null for a missing task, and callers also treat a null result as a boss whose record is not
// there. The cast holds because the stored body is the first member of the larger record.
Murko2BodyWork* Murko2Work(Task* task) {
    return task != nullptr ? reinterpret_cast<Murko2BodyWork*>(SmallWorkRecord<MurkoBodyWork>(task)) : nullptr;
}

Task* CreateMurko2Boss() {
    Murko2Boss = CreateMurkoBossTask(Murko2BossExec);
    return Murko2Boss;
}

// One pass of the fight. The order matters: the action runs first, a new one is chosen and
// switched to next, and the motion and part points are brought up to date before drawing and
// collision, which both read them.
void Murko2BossExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == kMurko2SetUp) {
        SetUpBoss(task);
        return;
    }
    Murko2BodyWork* w = Murko2Work(task);
    if (w == nullptr) return;
    MurkoBodyWork* b = &w->body;
    Murko2BossActions(task);
    // An action may end the boss, as the last hit does through StageClear and FreeTask, so the
    // pass stops here before w and b are used again.
    if (task->exec == DestroyTask || Murko2Work(task) == nullptr) return;
    if (!MurkoIntroPending) {
        ChooseMurko2Attack(task);
    } else {
        Murko2Fight.waterStream = 0;
        // The opening waits until at least two passes have been completed and no event is running.
        // The waiting action is closed first, and the switch to kMurko2Start then happens further
        // down in this same pass.
        if (b->passCounter > 1 && !IsEventRunning()) {
            CloseRunningAction(task);
            StartMurko2Intro(task);
            RequestBossAction(kMurko2Start);
        }
    }
    // Set from the mode before the switch below, so a strike taken up in this pass raises these
    // flags on the next one.
    std::fill(std::begin(Murko2Fight.armOut), std::end(Murko2Fight.armOut), tw->mode == kMurko2ArmStrike ? 1 : 0);
    // CloseRunningAction is handed over so that the old action can be closed. On a change both
    // counters go back to zero, because the handlers count steps and passes from the start of
    // their own action.
    if (SwitchMurkoAction(task, CloseRunningAction, kTraceName, b->hitPoints)) {
        w->step = 0;
        w->passes = 0;
    }
    // A held motion keeps its frame, but the node links and part points below are still refreshed
    // because the boss may move while its pose stands still.
    if (!(BossMotionStatus & kBossMotionHold)) UpdateMotionControl(task, &b->motion);
    UpdateMotionNodeLinks(task, &b->motion);
    UpdateMurkoPartPoints(tw, Murko2PartPoints, CurrentMurkoKindRecord->bodyScale);
    if ((b->flagsB & kMurkoDrawBody) && Murko2Fight.waterStream) SpawnWaterStreamParticles();
    AnimateMurkoPart(b);
    DrawMurko2Boss(task);
    // Has to follow UpdateMurkoPartPoints, whose positions it reads and partly overwrites, and
    // come before RegisterCollision, which needs the finished centres.
    PlaceMurko2Collision(task);
    if (b->flagsB & (kMurkoDrawBody | kMurko2DrawBall)) {
        DrawMurko2FloorShadow(tw->position, 7.0f);
        b->shadow = 2.0f;
    } else if (b->flagsB & kMurko2DrawCore) {
        // The core's shadow follows its scale: at a scale of 0.5 the size is 3.25, against a fixed
        // 7 for the body and the ball.
        DrawMurko2FloorShadow(tw->position, b->bodyScale.x * 6.5f);
    }
    ++b->passCounter;
    BossHitPoints = b->hitPoints;
    RegisterCollision(tw);
    // Compares squared distances, 3600 for a range of 60, which spares a square root. The request
    // is repeated on each pass while the player stays in range.
    if (const TaskWork* p = MurkoPlayerWork(0); p != nullptr && DistanceSquared3(&tw->position, &p->position) < 60.0f * 60.0f)
        PlaySoundAt(kPassCountSound, task, 1, 0, 10, tw->position.x, tw->position.y, tw->position.z);
    // Children, such as the droplets and the core of the burst, run after the boss has moved and
    // so work from its position of this pass.
    RunChildTasks(task);
    HoldPlayerAboveGround();
}

// Sets the busy flag and the shapes for the current action, calls its handler and then looks for
// hits. A closing action skips the first part, so its clean-up is not undone by flags being set
// again.
void Murko2BossActions(Task* task) {
    TaskWork* tw = task->work;
    const int action = static_cast<uint8_t>(tw->mode);
    Murko2BodyWork* w = Murko2Work(task);
    if (w != nullptr && tw->subMode != kMurko2Closing) {
        if (SetsBusy(action)) w->body.flagsA |= kMurko2BusyFlag;
        if (action == kMurko2Walk) w->body.flagsA &= static_cast<uint16_t>(~kMurko2BusyFlag);
        if (action == kMurko2Waiting || action == kMurko2Still) SetMurko2PartPattern(tw, 0);
    }
    if (ActionHandler h = HandlerOf(action)) h(task);
    if (task->exec == DestroyTask || tw->subMode == kMurko2Closing) return;
    // Counts passes within one action; Murko2BossExec sets it back to zero at each switch.
    ++w->passes;
    // Hits are looked for in these four actions alone. A flag raised during another action, such
    // as the hit reaction itself, starts no new reaction here.
    if (action == kMurko2Walk || action == kMurko2Leap || action == kMurko2ArmStrike || action == kMurko2ArmSwing)
        Murko2HitCheck(task);
}

// Switches shapes by the bits of kPatterns, bit i for shape i. Pattern 1 is 0x07FF, bits 0 to 10,
// so head and arm come on while shield, puddle and sphere go off. Numbers outside 0 to 5 are
// clamped, and missing collision data makes the call do nothing.
void SetMurko2PartPattern(TaskWork* work, int pattern) {
    CollisionInfo* info = work->collision;
    if (info == nullptr || info->entries == nullptr) return;
    pattern = std::clamp(pattern, 0, 5);
    for (int i = 0; i < kMurko2CollisionEntries && i < info->entryCount; ++i) {
        if (kPatterns[pattern] & (1 << i))
            info->entries[i].flags &= ~kEntryDisabled;
        else
            info->entries[i].flags |= kEntryDisabled;
    }
    // Pattern 4 also adds two damage bits to the first head shape: 0x21 becomes 0x2D, the value
    // the arm shapes carry. The other patterns take the bits away again and bring back 0x21.
    if (pattern == 4)
        info->entries[0].damage |= 0x0C;
    else
        info->entries[0].damage &= static_cast<uint8_t>(~0x0C);
}

// Moves shapes 0 to 10 onto the body for this pass. The arm's points are first spread along the
// line from shoulder to hand, so the shapes stretch out with the arm without any node of the model
// being asked.
void PlaceMurko2Collision(Task* task) {
    TaskWork* tw = task->work;
    Murko2BodyWork* w = Murko2Work(task);
    CollisionInfo* info = tw->collision;
    if (w == nullptr || info == nullptr || info->entryCount < kMurko2CollisionEntries) return;
    // The arm's points from the shoulder to the hand, as far as it reaches.
    const Vec3 shoulder = MurkoPartPoints[3].position;
    const Vec3 hand = Murko2HandPoint(tw, w);
    // With t = (k - 2) / 5, point 3 sits a fifth of the way along and point 7 at the hand itself.
    // The shoulder was copied beforehand because the first round overwrites point 3, where it came
    // from.
    for (int k = 3; k <= kMurko2HandPoint; ++k) {
        const float t = static_cast<float>(k - 2) / 5.0f;
        MurkoPartPoints[k].position = {shoulder.x + (hand.x - shoulder.x) * t, shoulder.y + (hand.y - shoulder.y) * t,
                                       shoulder.z + (hand.z - shoulder.z) * t};
    }
    CollisionEntry* e = info->entries;
    e[0].centre = MurkoPartPoints[0].position;
    e[1].centre = MurkoPartPoints[1].position;
    // The second head sphere is raised by half the gap to cover more of the head than its point
    // alone would.
    e[1].centre.y += 5.0f;
    e[2].centre = MurkoPartPoints[2].position;
    // The two lists are read in pairs, entry by point. Points 5 and 6 each carry two spheres, so
    // entries 5 and 7 coincide, as do 8 and 9; entries 6 and 10 are left out here and placed
    // separately below.
    const int armPoints[6] = {3, 4, 5, 5, 6, 6};
    const int armEntries[6] = {3, 4, 5, 7, 8, 9};
    for (int i = 0; i < 6; ++i) e[armEntries[i]].centre = MurkoPartPoints[armPoints[i]].position;
    e[6].centre = MurkoPartPoints[9].position;
    e[10].centre = MurkoPartPoints[kMurko2HandPoint].position;
    // The water foot's shapes sit a little lower.
    if (e[6].centre.y < tw->position.y + 5.0f) e[6].centre.y -= 5.0f;
}

// Turns hit points and two random numbers into an attack and its follow-up. Rows are tried in
// order: with 2 hit points and r = 0.7, the row above 0.8 is refused and the row above 0.6 gives
// kMurko2ToBall followed by kMurko2Burst. Hit points outside 1 to 4 request nothing.
void ChooseMurko2AttackFor(int hitPoints, float r, float r2) {
    // By the hit points: the first row whose bound r is above is chosen.
    struct Choice {
        int hitPointsLow, hitPointsHigh;
        // Must fall from row to row within one hit point range, since the first match wins. The
        // value -1 accepts whatever r is left, so each range ends with such a row.
        float above;
        uint8_t action, followUp;
        bool repeats;           // two or three strikes
    };
    static constexpr Choice kChoices[] = {
        {4, 4, 0.75f, kMurko2ToBall, kMurko2Bounce, false},      {4, 4, -1.0f, kMurko2ArmStrike, kMurko2Walk, true},
        {3, 3, 0.6f, kMurko2PuddleWaves, kMurko2Leap, false},    {3, 3, -1.0f, kMurko2ArmStrike, kMurko2Leap, true},
        {1, 2, 0.8f, kMurko2PuddleWaves, kMurko2Walk, false},    {1, 2, 0.6f, kMurko2ToBall, kMurko2Burst, false},
        {1, 2, -1.0f, kMurko2ArmStrike, kMurko2Walk, true},
    };
    for (const Choice& c : kChoices) {
        if (hitPoints < c.hitPointsLow || hitPoints > c.hitPointsHigh || r <= c.above) continue;
        RequestBossAction(c.action);
        BossFollowUpAction = c.followUp;
        // Below 0.5 the arm strikes twice, otherwise three times. For attacks that do not repeat,
        // the old count is left as it stands.
        if (c.repeats) BossActionRepeat = r2 < 0.5f ? 2 : 3;
        return;
    }
}

// Raises the guard when an attacking player is within 70 units and within 45 degrees of the boss's
// facing. A busy or already shielding boss refuses. True means that a guard was requested and that
// the caller should choose nothing else in this pass.
bool Murko2CounterCheck(Task* task) {
    TaskWork* tw = task->work;
    Murko2BodyWork* w = Murko2Work(task);
    const TaskWork* p = MurkoPlayerWork(0);
    if (w == nullptr || p == nullptr || (w->body.flagsA & (kMurko2BusyFlag | kMurko2Shielding))) return false;
    const bool attacking = (p->flags & 0x0100) != 0 || GetBrakklodActionClass(0) == 4;
    if (!attacking || DistanceSquared3(&tw->position, &p->position) > kCounterRange * kCounterRange) return false;
    if (AngleAbsDiff(tw->rotation.y, AngleToPlayer(&tw->position, 0)) > static_cast<uint32_t>(kCounterCone)) return false;
    RequestBossAction(kMurko2Guard);
    return true;
}

// Counts down only while the boss walks and no other action has been requested, so the wait is
// paused during attacks. On reaching zero it reloads itself: a random share of 0.5 and an
// idleTimeRandom of 60 give idleTime + 30 passes.
bool Murko2IdleTimer(Task* task) {
    TaskWork* tw = task->work;
    Murko2BodyWork* w = Murko2Work(task);
    if (w == nullptr || tw->mode != kMurko2Walk || BossNextAction != kMurko2Walk) return false;
    if (--w->body.idleTimer > 0) return false;
    const MurkoKindRecord* k = CurrentMurkoKindRecord;
    w->body.idleTimer = static_cast<int16_t>(static_cast<int>(Random01() * k->idleTimeRandom) + k->idleTime);
    return true;
}

// The guard is tested before the idle timer, so it can answer an attack at any pass of the walk,
// and a pass that starts a guard does not count towards the next attack.
void ChooseMurko2Attack(Task* task) {
    const Murko2BodyWork* w = Murko2Work(task);
    if (w == nullptr || Murko2CounterCheck(task)) return;
    if (!Murko2IdleTimer(task)) return;
    const float r = Random01();
    const float r2 = Random01();
    ChooseMurko2AttackFor(static_cast<int>(w->body.hitPoints), r, r2);
}

// The push goes through SetupObjectMatrix with the player's own work before it becomes his
// velocity, so its direction comes from his placing and not from the boss's.
void PushMurko2Player() {
    TaskWork* p = MurkoPlayerWork(0);
    if (p == nullptr) return;
    Vec3 push{-1.2f, 1.2f, 0.0f};
    SetupObjectMatrix(p, &push);
    SetPlayerVelocity(0, push.x, push.y, push.z);
}

// A blow to the boss comes before a touch, so a player who lands a hit is not also thrown back by
// this check. The struck flag is cleared at once to keep one blow from counting twice. The hit
// point itself is taken later, in Murko2HitAction.
void Murko2HitCheck(Task* task) {
    TaskWork* tw = task->work;
    if (tw->flags & kMurko2Struck) {
        tw->flags &= static_cast<uint16_t>(~kMurko2Struck);
        RequestBossAction(kMurko2Hit);
        SetMurko2PartPattern(tw, 4);
        PlaySoundAtPos(339, tw, 1, 0, tw->position.x, tw->position.y, tw->position.z);
    } else if (tw->flags & kMurko2Touched) {
        PushMurko2Player();
        PlaySoundAtPos(338, tw, 1, 0, tw->position.x, tw->position.y, tw->position.z);
        StartRumblePulse(0, 7, 59, 6);
    }
}

// Sets the stage for the opening: camera, title, music, leash and a player without control. It
// runs once, because it clears MurkoIntroPending. Murko2StartAction later restarts the stage timer
// and returns the control taken here.
void StartMurko2Intro(Task* task) {
    TaskWork* tw = task->work;
    Murko2BodyWork* w = Murko2Work(task);
    LeaveSpecialCameraMode();
    FaceMurkoTowardPlayer(tw);
    CreateBossTitle("Murko 2", -1, 240, 60);
    SetCameraEventView(&kEventView, nullptr);
    SetCameraChaseParams(tw, 10.0f, 30.0f, 240);
    SetCameraMode(kIntroCamera, 0);
    SetMurko2PartPattern(tw, 0);
    StopStageTimer();
    ClearPlayerInputFlag(0);
    // The old leash goes first, since this pointer is the handle the fight keeps on it. Without a
    // player no new one is made and the pointer stays null.
    if (Murko2Fight.leash != nullptr) DestroyTask(Murko2Fight.leash);
    Murko2Fight.leash = nullptr;
    if (TaskWork* p = MurkoPlayerWork(0)) Murko2Fight.leash = CreateCircleLeashTask(&p->position, &kLeashCentre, kLeashRadius);
    DestroyMusicTask();
    CreateDelayedMusicTask(kFightMusic, 0);
    SetCameraPerspective(12743);
    MurkoIntroPending = 0;
    Murko2PillarFadeOn = 1;
    Murko2Fight.waterStream = 1;
    if (w != nullptr) {
        w->body.flagsB |= kMurkoDrawBody;
        // Resets the alpha that earlier drawing may have changed, so the body appears at its
        // normal opacity when its draw flag comes on.
        w->body.materialColour.a = 0.0f;
        w->body.motion.requested = 0;
        w->body.flagsA &= static_cast<uint16_t>(~kMurkoTranslucent);
    }
    SetMurkoDrawState();
    BossMotionStatus = 0;
}

// Waits for the opening camera, then hands over to the fight. It has nothing to undo, so a closing
// call returns at once.
void Murko2StartAction(Task* task) {
    TaskWork* tw = task->work;
    if (tw->subMode == kMurko2Closing) return;
    SetMurko2PartPattern(tw, 0);
    // The follow-up set below doubles as a mark that the hand-over is done. Should this action run
    // again before the switch, no second life gauge is made.
    if (!BossIntroCameraDone || BossFollowUpAction == kMurko2Bounce) return;
    CreateBossLifeGauge(0, 0, CurrentMurkoKindRecord->hitPoints);
    SetCameraModeFunc(Murko2BossCamera, 0, 3);
    RequestBossAction(kMurko2ToBall);
    BossFollowUpAction = kMurko2Bounce;
    StartStageTimer();
    SetPlayerInputFlag(0);
    EnableControl();
    if (Murko2Fight.hint == nullptr) Murko2Fight.hint = CreateTask(kTaskWork, 2, Murko2HintTask);
}

// Melts the boss after a blow. Step 0 takes the hit point and asks for motion 2, step 1 waits for
// that motion and starts the melt, step 2 runs the melt over about 60 passes, and closing leaves a
// puddle or clears the stage.
void Murko2HitAction(Task* task) {
    TaskWork* tw = task->work;
    Murko2BodyWork* w = Murko2Work(task);
    MurkoBodyWork* b = &w->body;
    CollisionEntry* e = tw->collision != nullptr ? tw->collision->entries : nullptr;
    switch (tw->subMode) {
    case 0:
        b->flagsA |= kMurko2BusyFlag | kMurkoTranslucent;
        Murko2Fight.waterStream = 0;
        b->hitPoints -= 1.0f;
        b->motion.requested = 2;
        b->meltCounter = 0.0f;
        SetMurko2PartPattern(tw, 0);
        // Sizes the sphere, shape 13, to radius and height 10 while the pattern set just before
        // keeps it switched off.
        if (e != nullptr) e[13].centre.y = e[13].a = 10.0f;
        b->flashMode = 1;
        PlaySoundAtPos(339, tw, 1, 0, tw->position.x, tw->position.y, tw->position.z);
        w->meltSoundPlayed = 0;
        tw->subMode = 1;
        break;
    case 1:
        // Motion 2 was only requested in step 0; the melt waits until the motion control has
        // really taken it up.
        if (b->motion.current != 2) break;
        CreateMurkoEffect(&MurkoPartPoints[10].position, 0);
        CreateMurkoEffect(&MurkoPartPoints[11].position, 1);
        b->flagsB |= kMurkoMelting | kMurkoDrawLiquid;
        b->bodyScale = {0.0f, 0.0f, 0.0f};
        SpawnWaterDrops(tw, 64, 1.5f, 0.0f);
        // The last blow adds three more bursts of drops and eight water columns, which
        // DrawMurko2Boss then draws in place of the single water model.
        if (b->hitPoints <= 0.0f) {
            SpawnWaterDrops(tw, 15, 3.5f, 1.0f);
            SpawnWaterDrops(tw, 15, 2.5f, 2.0f);
            SpawnWaterDrops(tw, 15, 0.5f, 2.5f);
            SpawnWaterColumns(&tw->position, 8);
        }
        if (Murko2Fight.melt != nullptr) Murko2Fight.melt->state = 1;
        tw->subMode = 2;
        break;
    case 2: {
        b->meltCounter += 166.66667f;
        // The square root makes the melt quick at first and slow at the end. The counter reaches
        // 2500 after 15 passes, where f is already 0.5, but needs 45 more to reach 10000 and an f
        // of 1.
        const float f = std::sqrt(b->meltCounter) * 0.01f;
        if (e != nullptr) e[13].centre.y = (1.0f - 2.0f * f) * 10.0f;
        if (Murko2Fight.melt != nullptr) Murko2Fight.melt->amount = f;
        // The liquid grows from half of the kind's body scale at f = 0 to the full scale at f = 1.
        const float s = (f + 1.0f) * 0.5f * CurrentMurkoKindRecord->bodyScale;
        b->bodyScale = {s, s, s};
        if (f > 0.5f && !w->meltSoundPlayed) {
            PlaySoundAtPos(340, tw, 1, 0, tw->position.x, tw->position.y, tw->position.z);
            w->meltSoundPlayed = 1;
        }
        if (b->meltCounter >= 10000.0f) {
            tw->subMode = kMurko2Closing;
            // Calls itself so that the closing step runs in this pass and the melted body is not
            // left for another one.
            Murko2HitAction(task);
        }
        break;
    }
    case kMurko2Closing:
        // Clears the lowest and the highest of the 16 draw flags and keeps the rest.
        b->flagsB &= 0x7FFE;
        // Leaves the flat puddle as the one active shape; the line below gives it the kind's body
        // scale as its radius.
        SetMurko2PartPattern(tw, 2);
        if (e != nullptr) e[12].a = CurrentMurkoKindRecord->bodyScale;
        b->flashMode = 0;
        b->flagsA = static_cast<uint16_t>((b->flagsA & ~kMurko2BusyFlag) | kMurko2AfterHit);
        if (Murko2Fight.melt != nullptr) {
            Murko2Fight.melt->state = 4;
            // Run once by hand so that the new state takes effect now, even if the melting body is
            // not drawn again.
            WaterBodyExec(Murko2Fight.melt);
        }
        if (BossNextAction != kMurko2Hit) break; // left for another action: nothing more
        if (b->hitPoints <= 0.0f) {
            TraceBossState(kTraceName, kMurko2Hit, b->hitPoints);
            StageClear();
            FreeTask(task);
            // The task has been given up by this point, so nothing after it may use the task or
            // its record.
            return;
        }
        RequestBossAction(kMurko2CoreOut);
        BossFollowUpAction = kMurko2Walk;
        break;
    default: break;
    }
}

// Closes the running action first, while its record and side tasks still exist, and only then
// releases them. The record may be missing if set-up never got that far, so b can be null from
// here on.
void Murko2BossDestructor(Task* task) {
    CloseRunningAction(task);
    Murko2BodyWork* w = Murko2Work(task);
    MurkoBodyWork* b = w != nullptr ? &w->body : nullptr;
    RestoreMurkoBodyDrawing(b);
    ReleaseMurkoMotion(task, b);
    if (Murko2Fight.hint != nullptr) DestroyTask(Murko2Fight.hint);
    Murko2Fight.hint = nullptr;
    FreeMurkoBossWork(task, b, Murko2Fight.melt, Murko2Fight.leash);
    if (Murko2Boss == task) Murko2Boss = nullptr;
}

// Installed for the length of DrawMurko2Boss and taken out at its end, so the body's material is
// not forced onto other models.
void Murko2NodeCallback(ObjectNode* node) { SetMurkoPartMaterial(node); }

// Writes the kind's opacity into the top byte of the diffuse colour, for the body and its first
// child. An opacity of 50 percent gives 50 * 255 / 100 = 127; the lower three colour bytes stay as
// they were.
void SetupMurko2Materials() {
    const uint32_t alpha = static_cast<uint32_t>(CurrentMurkoKindRecord->opacityPercent * 255 / 100) & 0xFF;
    for (ObjectNode* node : {Murko2Data.body, Murko2Data.body != nullptr ? Murko2Data.body->child : nullptr}) {
        auto* m = node != nullptr ? static_cast<Model*>(node->model) : nullptr;
        if (m == nullptr || m->materialCount == 0) continue;
        m->materials[0].attributes |= 1;
        m->materials[0].diffuse = (m->materials[0].diffuse & 0x00FFFFFFu) | alpha << 24;
    }
}

void DrawMurko2FloorShadow(const Vec3& at, float size) {
    if (LogicPassesLeft != 0) return;
    const float s = (1.0f - at.y * 0.02f) * size * 0.12f;
    if (s <= 0.0f || Murko2Data.effectTexlist == nullptr || Murko2Data.effectTexlist->count == 0) return;
    static SpriteFrame shadowFrame[1] = {{64, 64, 32, 32, 0, 0, 255, 255, 0, 0}};
    Sprite sprite{{0.0f, 0.0f, 0.0f}, s, s, 0, Murko2Data.effectTexlist, shadowFrame};
    const ColorF colour{0.8f, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&colour);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    kvPushMatrix(nullptr);
    // Held a quarter unit above the floor so that the two surfaces do not fight for the same
    // depth. The quarter turn below lays the upright sprite flat.
    kvTranslate(nullptr, at.x, 0.25f, at.z);
    kvRotateX(nullptr, 16384);
    LateDrawWorldSprite(&sprite, SpriteInModel{}, 0, 0x22, 4);
    kvPopMatrix1();
    ResetMaterial();
}

// Draws whichever forms the flags ask for: liquid, core, ball, arm, body and shield. It returns
// early while logic passes are left, so several passes in one frame draw once. Matrix, draw
// control, node callback and material are all put back at the end.
void DrawMurko2Boss(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    Murko2BodyWork* w = Murko2Work(task);
    if (w == nullptr) return;
    MurkoBodyWork* b = &w->body;
    kvSetNodeDrawCallback(Murko2NodeCallback);
    PushMurkoMatrixAtPos(tw, -10.0f);
    kvTranslate(nullptr, 0.0f, 10.0f, 0.0f);
    SaveDrawControl();
    kvSetDrawControl((kvDrawControl & ~0x10u) | 0x20u);
    SetTexlist(b->texlist);
    if ((b->flagsB & kMurkoDrawLiquid) && Murko2Data.water != nullptr) {
        // Below a scale of 0.2 the liquid fades: 0.1 gives an alpha offset of -0.5, and 0 gives
        // -1. During the burst the alpha is left as it was set.
        if (tw->mode != kMurko2Burst)
            b->materialColour.a = b->bodyScale.y < 0.2f ? (0.2f - b->bodyScale.y) * -5.0f : 0.0f;
        ApplyMaterialColor(&b->materialColour);
        if (b->hitPoints > 0.0f) {
            kvPushMatrix(nullptr);
            kvScale(nullptr, b->bodyScale.x, b->bodyScale.y, b->bodyScale.z);
            DrawObjectClampPreset(Murko2Data.water);
            kvPopMatrix1();
        } else {
            DrawWaterColumnsScaled(tw, b, Murko2Fight.melt != nullptr ? Murko2Fight.melt->amount : 1.0f);
        }
        // The same colour is used again for the core and body below, so the liquid's fade must not
        // stay in it.
        b->materialColour.a = 0.0f;
    }
    if ((b->flagsB & kMurko2DrawCore) && Murko2Data.core != nullptr) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, 0.0f, kMurko2SphereRise, 0.0f);
        kvScale(nullptr, b->bodyScale.x, b->bodyScale.y, b->bodyScale.z);
        ApplyMaterialColor(&b->materialColour);
        DrawObject(Murko2Data.core);
        kvPopMatrix1();
    }
    if ((tw->mode == kMurko2ToBall || tw->mode == kMurko2FromBall || (b->flagsB & kMurko2DrawBall)) && Murko2Data.ball != nullptr) {
        // The ball the body rolls into, grown by the morph.
        const float t = tw->mode == kMurko2Bounce || tw->mode == kMurko2Burst ? 1.0f : w->morph;
        // Works on a copy, because the fade belongs to the ball alone. It begins at t = 0.7 and
        // reaches about -0.5 at 0.85.
        ColorF colour = b->materialColour;
        colour.a = t > 0.7f ? (t - 0.7f) * -3.33f : 0.0f;
        ApplyMaterialColor(&colour);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, 6.0f * t, (kMurko2SphereRise - 9.0f) * t + 9.0f, 0.0f);
        // Kept at 0.05 or more during the morph, so the scale never becomes zero and flattens the
        // matrix.
        const float ball = tw->mode == kMurko2Bounce ? 1.0f : std::max(t, 0.05f);
        kvScale(nullptr, tw->scale.x * ball, tw->scale.y * ball, tw->scale.z * ball);
        DrawObjectClampPreset(Murko2Data.ball);
        kvPopMatrix1();
    }
    if (b->flagsB & kMurkoArmThrown) DrawMurko2Arm(tw, w);
    if (b->flagsB & (kMurkoDrawBody | kMurko2DrawBall)) {
        kvPushMatrix(nullptr);
        if (tw->rotation.z != 0) kvRotateZ(nullptr, tw->rotation.z);
        if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
        // The model is turned by half a turn against the boss's facing. The 16-bit cast makes a
        // full turn count as zero, so a facing of 0x8000 needs no rotation call.
        if (static_cast<int16_t>(0x8000 - tw->rotation.y) != 0) kvRotateY(nullptr, 0x8000 - tw->rotation.y);
        kvTranslate(nullptr, 0.0f, CurrentMurkoKindRecord->drawHeight - 9.0f, 0.0f);
        if ((b->flagsB & kMurkoMelting) && Murko2Fight.melt != nullptr) {
            WaterBodyExec(Murko2Fight.melt);
            // The solid body fades over the last part of the melt, from no change at 0.7 to an
            // alpha offset of about -1 at 1, while the liquid takes its place.
            if (Murko2Fight.melt->amount > 0.7f) b->materialColour.a = (0.7f - Murko2Fight.melt->amount) * 3.3333f;
        }
        const MotionControl& m = b->motion;
        // During a fade between motions the blended action is shown, otherwise the table's current
        // one. Without either, no body model is drawn.
        const Action* action = m.state == kMotionFading && m.fadeAction != nullptr ? m.fadeAction
                               : m.table != nullptr ? m.table[m.current].action : nullptr;
        if (b->flagsB & kMurkoDrawBody) {
            DrawWaterBodyNodes();
            ApplyMaterialColor(&b->materialColour);
            kvPushMatrix(nullptr);
            kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
            if (action != nullptr) DrawActionClampPreset(action, m.frame);
            kvPopMatrix1();
        }
        if ((b->flagsA & kMurko2Shielding) && Murko2Data.shield != nullptr) {
            // The shield's colour offset is the distance of guardLevel from 1: a level of 1 gives
            // 0 and a level of 0 gives 1.
            const float g = std::fabs(w->guardLevel - 1.0f);
            const ColorF shield{g, g, g, g};
            ApplyMaterialColor(&shield);
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, -8.0f, 5.0f, 0.0f);
            LateDrawObjectCulled(Murko2Data.shield, 4, 1.5f);
            kvPopMatrix1();
        }
        kvPopMatrix1();
    }
    kvPopMatrix1();
    RestoreDrawControl();
    kvSetNodeDrawCallback(nullptr);
    ResetMaterial();
}

// Camera for the fight. It looks at the boss while the player is below height 30 and at the player
// above that, so that he stays in view on high jumps.
void Murko2BossCamera(CameraModeParams*) {
    const TaskWork* p = MurkoPlayerWork(0);
    if (p == nullptr || CurrentBossWork == nullptr) return;
    if (CameraData.modeState == 0) {
        // Taking over from the opening's orbit: behind the player, looking
        // past him at the boss.
        const float dx = p->position.x - CurrentBossWork->position.x, dz = p->position.z - CurrentBossWork->position.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        // If player and boss share the same spot there is no direction between them, so a fixed
        // one along z is used and a division by zero avoided.
        const float ux = d > 0.0f ? dx / d : 0.0f, uz = d > 0.0f ? dz / d : 1.0f;
        CameraData.position = {p->position.x + ux * 30.0f, p->position.y + 15.0f, p->position.z + uz * 30.0f};
        CameraData.modeState = 1;
    }
    const Vec3 base = p->position.y < kPlayerHigh ? CurrentBossWork->position : p->position;
    CameraData.target = {base.x + kEventView.x, base.y + kEventView.y, base.z + kEventView.z};
    CameraFollowStepB(1);
    CameraFollowStepC(false);
    // Applied after the follow steps, which may raise the camera, and before the aim, so that the
    // view is worked out from the capped position.
    CameraData.position.y = std::min(CameraData.position.y, kCameraCap);
    CameraAimAtTarget(false);
}
