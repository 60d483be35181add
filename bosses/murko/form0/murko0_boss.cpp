// The first form of the water creature: one task that walks, throws its arm,
// spins, perches on the lamp poles and melts away when hit. Three hits on
// its head clear the stage.
#include "bosses/murko/form0/murko0.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "bosses/common/boss_actions.h"
#include "bosses/common/boss_helpers.h"
#include "bosses/common/life_gauge.h"
#include "core/bind/land_records.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/misc/boss_title.h"
#include "events/event_runtime.h"
#include "events/message_boxes.h"
#include "frontend/hud/counters.h"
#include "core/flow/game_state.h"
#include "objects/common/hints.h"
#include "objects/ground_query.h"
#include "objects/node_matrices.h"
#include "objects/small_work_block.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/land_table.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "bosses/murko/murko_players.h"

// Runs the boss as one task: the first pass allocates and links its records, and later passes run
// the current action, choose attacks, change mode, then update motion, drawing and collision.
// Actions and attack choices meet in BossNextAction, which Murko0Exec turns into a mode change
// after closing the old action. Murko0Fight holds what the actions, the drawing and the helper
// tasks share, such as the arm nodes and the claw points. A separate task bends the body mesh
// through a copy of its vertices, and a child task shows hints. The destructor gives back what
// setup borrowed or created.
Murko0FightState Murko0Fight;
// Set on creation and cleared by the destructor. Murko0Work reaches the body record through it.
Task* Murko0Boss = nullptr;
const MurkoPartPointList Murko0PartPoints[2] = {{13, 0, {0.0f, 0.0f, 0.0f}}, {-1, 0, {0.0f, 0.0f, 0.0f}}};
// Vertices of the body mesh that the wobble bends, ended by -1. The 42 entries match the size of
// the distance array in Murko0WobbleExec, so both must change together.
const int16_t Murko0WobbleVertices[43] = {23,  24,  25,  26,  27,  123, 124, 125, 126, 127, 135, 136, 137, 138, 139,
                                          109, 110, 111, 112, 113, 10,  70,  71,  72,  73,  74,  9,   128, 129, 56,
                                          69,  130, 131, 132, 133, 134, 114, 115, 116, 117, 118, 57,  -1};

namespace {

constexpr const char* kTraceName = "murko0";
constexpr int kCollisionEntries = 5;
constexpr float kCollisionRadius = 300.0f;
constexpr float kBodyRaise = 9.5f;
constexpr uint32_t kArmClawNode = 7;   // the claw, at the end of the arm object
constexpr int32_t kFightCamera = 50, kHighCamera = 51, kIntroCamera = 52;
constexpr int32_t kFightMusic = 20;
constexpr int16_t kMusicWait = 60;
constexpr int kHintVoices[2] = {179, 180};
constexpr float kRippleLife = 0.8f;
constexpr float kRippleTravel = 5.0f;
constexpr uint16_t kHitThisPass = 0x0004;
constexpr int kStreamsOfArms = 8;
const Vec3 kLeashCentre{270.0f, 13.0f, 315.0f};
constexpr float kLeashRadius = 90.0f;
const Vec3 kRingOffset{0.0f, 1.0f, 5.0f};
const Vec3 kHighCameraPoint{0.0f, 15.0f, 20.0f};

// The fight's collision shapes: 0 the head, 1 the body, 2 the spinning body,
// 3 the claw tip (in world coordinates), 4 the flat cylinder of the puddle.
CollisionEntry collisionEntries[kCollisionEntries] = {
    {0, kShapeSphere, 0x77, 0x21, 0x400, {0.0f, 15.0f, 0.0f}, 4.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x29, 0x400, {0.0f, 7.5f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x04, 0x400, {0.0f, 12.5f, 0.0f}, 13.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x26, 0x420, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0x26, 0x400, {0.0f, 0.0f, 0.0f}, 5.0f, 5.0f, 0.0f, 0, {0, 0, 0}},
};

// Which shapes an action leaves on, and how it sizes entry 4.
struct CollisionSetRow {
    // 0x13, for instance, has bits 0, 1 and 4 set: the head, the body and the cylinder.
    uint8_t on;                 // bit per entry
    bool cylinder;
    // Read only for cylinder rows. A radius of 0 keeps the current one.
    float centreY, radius, height;
};
// The row number is the set that actions pass to SetMurko0CollisionSet. Row 6 switches every shape
// off, as the hit and the waiting modes need.
constexpr CollisionSetRow kCollisionSets[7] = {
    {0x03, false, 0.0f, 0.0f, 0.0f}, {0x0B, false, 0.0f, 0.0f, 0.0f}, {0x13, true, 5.0f, 0.0f, 5.0f},
    {0x06, false, 0.0f, 0.0f, 0.0f}, {0x10, true, 2.0f, 5.0f, 2.0f}, {0x02, false, 0.0f, 0.0f, 0.0f},
    {0x00, false, 0.0f, 0.0f, 0.0f},
};

// Stand-in: the stream descriptor of the body's water, 21 nodes along the
// arm root's motion nodes and 35 streams of four points running down them.
WaterStreamNode streamNodes[21];
WaterStream streams[35];
const Vec3 kStreamPoints[4] = {{0.0f, 2.0f, 0.0f}, {0.0f, 0.5f, 0.3f}, {0.0f, -1.0f, 0.5f}, {0.0f, -2.5f, 0.6f}};
bool streamsBuilt;

// Fills the arrays that Murko0WaterBody points to, so it has to come before InitWaterBody. They
// are static and stay valid for a later boss, hence the one-time flag.
void BuildStreams() {
    if (streamsBuilt) return;
    // Each node is turned 3120 further than the one before, up to 62400 for the last, a little
    // short of a full turn of 65536.
    for (int i = 0; i < 21; ++i) streamNodes[i] = {static_cast<uint16_t>(i), {0.0f, 0.0f, 0.0f}, {0, i * 3120, 0}};
    // 35 streams on 21 nodes: streams 21 to 34 wrap round and share nodes 0 to 13.
    for (int i = 0; i < 35; ++i) streams[i] = {static_cast<int16_t>(i % 21), 4, kStreamPoints};
    streamsBuilt = true;
}

// Hint texts; the other languages' lists are the English ones until the
// translated texts are in.
const HintPage kHintRetry[] = {{"\x07Jump up, then press the jump button\nagain to do the Homing Attack!", 180},
                               {nullptr, 0}};
const HintPage kHintWeakSpot[] = {{"\x07" "Aim for the weak spot on his head.", 120}, {nullptr, 0}};
// Same order as kHintVoices and hintShown, as Murko0HintTask uses one index for the three.
const HintPage* const kHintLists[2] = {kHintRetry, kHintWeakSpot};

using ActionHandler = void (*)(Task*);
// Maps a mode to its action, or to null for modes without one, such as setup, which Murko0Exec
// handles itself. Callers test for null.
ActionHandler HandlerOf(int action) {
    switch (action) {
    case kMurko0WaitCamera: return Murko0WaitCameraAction;
    case kMurko0Walk: return Murko0WalkAction;
    case kMurko0Jump: return Murko0JumpAction;
    case kMurko0Arm: return Murko0ArmAttackAction;
    case kMurko0Hit: return Murko0HitAction;
    case kMurko0Sink: return Murko0SinkAction;
    case kMurko0Rise: return Murko0RiseAction;
    case kMurko0Spin: return Murko0SpinAttackAction;
    case kMurko0Pole: return Murko0PoleAction;
    case kMurko0SwimToPlayer: return Murko0SwimToPlayerAction;
    case kMurko0SwimToArena: return Murko0SwimToArenaAction;
    case kMurko0Shove: return Murko0ShoveAction;
    case kMurko0KnockOff: return Murko0KnockOffAction;
    case kMurko0Waiting:
    case kMurko0WaitingB: return Murko0WaitingAction;
    case kMurko0Resume: return Murko0ResumeAction;
    default: return nullptr;
    }
}

// Gives the current action its closing call. It must run before the mode changes, because the mode
// selects the handler.
void CloseRunningAction(Task* task) {
    TaskWork* tw = task->work;
    // An action already at its closing step is not called again. The melt actions close and choose
    // the next action in one pass and would otherwise close twice.
    if (tw->subMode == kMurko0Closing) return;
    tw->subMode = kMurko0Closing;
    if (ActionHandler h = HandlerOf(static_cast<uint8_t>(tw->mode))) h(task);
}

// Wobble: the amplitude, the phase, the mesh's own vertices and the copy it draws.
struct WobbleWork {
    float amplitude;
    int32_t phase;
    Model* model;
    // The mesh's original vertices, kept to compute each bend from and to give back at the end.
    Vec3* own;
    Vec3* copy;
    // Indexed by place in Murko0WobbleVertices, not by vertex number.
    int32_t* distance;
};
static_assert(sizeof(WobbleWork) <= MotionWork::kBytes);
Task* wobbleTask;

Model* ModelOf(ObjectNode* node) { return node != nullptr ? static_cast<Model*>(node->model) : nullptr; }

// Keeps the player from sinking below height 0, except while an event is running.
void HoldPlayerAboveGround() {
    if (IsEventRunning()) return;
    if (TaskWork* p = MurkoPlayerWork(0); p != nullptr && p->position.y < 0.0f) p->position.y = 0.0f;
}

// Switches between the fight camera and the high one as the boss climbs above the player.
void UpdateCamera(TaskWork* tw, MurkoBodyWork* w) {
    // The intro and the wait for its camera set their own view, which must not be replaced here.
    if (!Murko0Fight.running || MurkoIntroPending) return;
    const TaskWork* p = MurkoPlayerWork(0);
    int32_t want = p != nullptr && tw->position.y - p->position.y > kMurko0PerchHeight ? kHighCamera : kFightCamera;
    if (tw->mode == kMurko0Resume) want = 0;
    // The calls below are made on a change, not on each pass.
    if (want == w->cameraMode) return;
    w->cameraMode = static_cast<int8_t>(want);
    SetCameraMode(want, 0);
    // The marked high land pieces are hidden in the high view and come back with the other
    // cameras.
    SetMurko0HighLandVisible(want != kHighCamera);
    SetCameraEventView(nullptr, want == kHighCamera ? &kHighCameraPoint : nullptr);
}

void PlayFightSounds(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* p = MurkoPlayerWork(0);
    if (p != nullptr && DistanceSquared3(&tw->position, &p->position) <= 60.0f * 60.0f)
        PlaySoundAt(1020, task, 1, 0, 10, tw->position.x, tw->position.y, tw->position.z);
    PlaySoundAt(1022, task, 1, 0, 10, 171.39f, 167.0f, 442.65f);
    PlaySoundAt(1024, task, 1, 0, 10, 151.56f, 1.0f, 393.29f);
}

// Builds everything the later passes rely on. The order matters: the record is stored before
// anything looks it up, the arm list exists before its scales are reset, and the streams are
// filled before the water body is initialised.
void SetUpBoss(Task* task) {
    TaskWork* tw = task->work;
    auto* w = reinterpret_cast<MurkoBodyWork*>(AllocMotionControl(tw, sizeof(MurkoBodyWork)));
    if (w == nullptr) return; // tried again next pass
    InitCollision(task, collisionEntries, kCollisionEntries, 2);
    SetCollisionRadius(tw->collision, kCollisionRadius);
    w->motion.requested = w->motion.current = 0;
    w->motion.table = Murko0Data.motions;
    // Leaves setup mode, but only once the allocation has succeeded; until then Murko0Exec comes
    // back here.
    tw->mode = kMurko0WaitCamera;
    // From here on Murko0Work and RunAction find the record.
    SetSmallWorkRecord(task, w);
    CurrentBossWork = tw;
    CurrentBossMotionControl = &w->motion;
    InitMurko0ArmNodeList();
    // The spin turns this node, so its rotation must be allowed.
    if (ObjectNode* root = Murko0Node(kMurko0ArmRoot)) root->flags &= ~kNodeNoRotate;
    BossNextAction = static_cast<uint8_t>(tw->mode);
    w->materialColour = {0.0f, 0.0f, 0.0f, 0.0f};
    wobbleTask = CreateTask(kTaskMotionWork | kTaskWork, 2, Murko0WobbleExec);
    Murko0Fight.wobble = wobbleTask;
    task->destructor = Murko0Destructor;
    ResetMurko0ArmScales();
    BuildStreams();
    InitWaterBody(tw, w, &Murko0WaterBody);
    w->deformState = 0;
    SetupMurkoBodyNodes(tw, w, Murko0Node(kMurko0LiquidMesh));
    w->texlist = Murko0Data.texlist;
    SetupMurkoBossKind(tw, w, kMurkoKind0);
    SetMurkoLight();
    SetupMurko0BodyNodes();
    UpdateMotionControl(task, &w->motion);
    UpdateMotionNodeLinks(task, &w->motion);
    Murko0Fight.melt = CreateWaterBodyNodes(Murko0Node(kMurko0ArmRoot));
    CreateNodePulseTask(Murko0Node(kMurko0PulseNode));
    SetMurko0HighLandVisible(true);
    task->display = Murko0Display;
    WaterRingVisible = 0;
    if (BossNextAction != kMurko0Waiting) BossNextAction = kMurko0Waiting;
    // Holds back attacks and camera changes until StartMurko0Intro has run.
    MurkoIntroPending = 1;
    CreateWaterBodyTask(tw, 1.0f, &MurkoPartPoints[0].position, &kRingOffset);
    WaterRingVisible = 1;
    // Stays 0 until Murko0WaitCameraAction starts the fight.
    Murko0Fight.running = 0;
    BossFollowUpAction = 0;
}

} // namespace

// The counts 21 and 35 must match the two arrays, which BuildStreams fills.
const WaterBodyDescriptor Murko0WaterBody = {21, 35, streams, streamNodes, 1.0f};

// Null when there is no boss, and until setup has stored the record.
MurkoBodyWork* Murko0Work() { return Murko0Boss != nullptr ? SmallWorkRecord<MurkoBodyWork>(Murko0Boss) : nullptr; }

Task* CreateMurko0Boss() {
    Murko0Boss = CreateMurkoBossTask(Murko0Exec);
    return Murko0Boss;
}

// One pass of the boss. The action runs first, then the attack choice, then the mode change, so a
// new action begins its step 0 on the next pass. Motion, drawing and collision then use this
// pass's final position.
void Murko0Exec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == kMurko0Setup) {
        SetUpBoss(task);
        return;
    }
    MurkoBodyWork* w = SmallWorkRecord<MurkoBodyWork>(task);
    if (w == nullptr) return;
    Murko0ActionDispatch(task);
    if (MurkoIntroPending) {
        WaterRingVisible = 0;
        // Lets the first passes go by and waits for a running event to finish before the intro.
        if (w->passCounter > 1 && !IsEventRunning()) {
            StartMurko0Intro(task);
            w->motion.requested = w->motion.current = 0;
            // Puts the waiting action at its closing step; the mode change below then finds it
            // closed and starts the camera wait at step 0.
            CloseRunningAction(task);
            BossNextAction = kMurko0WaitCamera;
        }
    } else {
        ChooseMurko0Attack(tw, task->motionWork, w);
    }
    // The last hit frees the task from inside its action, and nothing after this may use it then.
    if (task->exec == DestroyTask) return;
    const bool armBusy = tw->mode == kMurko0Arm || tw->mode == kMurko0Spin;
    // Hides the first eight water streams while the arm is thrown or spinning. The mode is read
    // before the change below, so this follows one pass late.
    for (int i = 0; i < kStreamsOfArms; ++i) WaterBody.hidden[i] = armBusy ? 1 : 0;
    if (tw->mode != BossNextAction) {
        CloseRunningAction(task);
        // ArmAttackSteps reads this in its first step to learn whether to return to a pole.
        BossPreviousAction = static_cast<uint8_t>(tw->mode);
        tw->mode = static_cast<int8_t>(BossNextAction);
        tw->subMode = 0;
        TraceBossState(kTraceName, tw->mode, w->hitPoints);
    }
    UpdateCamera(tw, w);
    // A held motion keeps its frame, but its node links are still updated, as the body may move.
    if (!(BossMotionStatus & kBossMotionHold)) UpdateMotionControl(task, &w->motion);
    UpdateMotionNodeLinks(task, &w->motion);
    if (w->flagsB & kMurkoDrawBody) SpawnWaterStreamParticles();
    UpdateMurkoPartPoints(tw, Murko0PartPoints, CurrentMurkoKindRecord->drawHeight);
    AnimateMurkoPart(w);
    Murko0Display(task);
    // Both are needed: on the ground, and at least 5 units walked since the last ripple.
    if ((w->flagsA & kMurkoRipples) && MurkoTravelDistance >= kRippleTravel) {
        CreateGroundRipple(kRippleLife);
        MurkoTravelDistance = 0.0f;
    }
    if (w->flagsB & kMurkoDrawBody) w->shadow = DrawDropShadow(tw, 0.8f);
    tw->position.y = std::max(tw->position.y, 0.0f);
    // Drives the blink, the walk's water drops and the wait before the intro.
    ++w->passCounter;
    BossHitPoints = w->hitPoints;
    PlayFightSounds(task);
    RegisterCollision(tw);
    RunChildTasks(task);
    // Repeated because the child tasks have run since the first clamp.
    tw->position.y = std::max(tw->position.y, 0.0f);
    HoldPlayerAboveGround();
}

void Murko0ActionDispatch(Task* task) {
    // Kept from before the call, so the hit test below goes by the action that ran.
    const int action = static_cast<uint8_t>(task->work->mode);
    if (ActionHandler h = HandlerOf(action)) h(task);
    // The work may no longer be used once the action has freed the task.
    if (task->exec == DestroyTask) return;
    // He can be hit in these three actions only. Testing after the handler lets a hit replace the
    // next action the handler chose.
    if (action == kMurko0Walk || action == kMurko0Arm || action == kMurko0Spin) CheckMurko0Hit(task->work);
}

// Switches the shapes on or off by the set's bits and resizes the cylinder if the set uses it. A
// negative set repeats the last one, as Murko0ResumeAction does.
void SetMurko0CollisionSet(TaskWork* work, int set) {
    if (set < 0) set = Murko0Fight.collisionSet;
    set = std::clamp(set, 0, 6);
    // Remembered even if there is no collision record yet.
    Murko0Fight.collisionSet = static_cast<int8_t>(set);
    CollisionInfo* info = work->collision;
    if (info == nullptr || info->entries == nullptr) return;
    const CollisionSetRow& row = kCollisionSets[set];
    for (int i = 0; i < kCollisionEntries && i < info->entryCount; ++i) {
        if (row.on & (1 << i))
            info->entries[i].flags &= ~kEntryDisabled;
        else
            info->entries[i].flags |= kEntryDisabled;
    }
    if (row.cylinder && info->entryCount > 4) {
        CollisionEntry& c = info->entries[4];
        c.centre.y = row.centreY;
        // The spin passes 0 here because SpinAttackSteps sets the radius itself on each pass.
        if (row.radius > 0.0f) c.a = row.radius;
        c.b = row.height;
    }
}

// Answers a hit: chooses the hit or the knock-off and bounces the player away. Returns whether
// there was one.
bool CheckMurko0Hit(TaskWork* work) {
    if (!(work->flags & kHitThisPass)) return false;
    // An arm attack may have left the motion held, which would stop the hit motion from starting.
    BossMotionStatus &= static_cast<uint8_t>(~(kBossMotionEnded | kBossMotionHold));
    // Step 4 is the climb in the walk, the stretch in the arm attack and the slow-down in the
    // spin. These, and any position at perch height, go through the knock-off, which ends in the
    // hit itself.
    if (work->subMode == 4 || work->position.y >= kMurko0PerchHeight) {
        BossNextAction = kMurko0KnockOff;
    } else {
        BossNextAction = kMurko0Hit;
        BossFollowUpAction = kMurko0SwimToArena;
    }
    if (TaskWork* p = MurkoPlayerWork(0)) {
        Vec3 push{-2.0f, 2.0f, 0.0f};
        SetupObjectMatrix(p, &push);
        SetPlayerVelocity(0, push.x, push.y, push.z);
    }
    return true;
}

// Decides during the walk whether to throw. With three or more points he throws twice, within 80
// units; with one or two he throws three times, within 120, and a spin follows.
void ChooseMurko0Attack(TaskWork* work, MotionWork*, MurkoBodyWork* body) {
    if (work->mode != kMurko0Walk) return;
    const int hp = static_cast<int>(body->hitPoints);
    if (hp >= 3) {
        if (Murko0ShouldAttack(80.0f)) BossActionRepeat = 2;
    } else if (hp >= 1 && Murko0ShouldAttack(120.0f)) {
        // Picked up by the closing call of the arm attack, ahead of the return to the walk.
        BossFollowUpAction = kMurko0Spin;
        BossActionRepeat = 3;
    }
}

void ChooseMurko0AfterSpin(TaskWork* work, MurkoBodyWork* body) {
    const int hp = static_cast<int>(body->hitPoints);
    const TaskWork* p = MurkoPlayerWork(0);
    const bool near = p != nullptr && DistanceSquared3(&work->position, &p->position) < 50.0f * 50.0f;
    // With one point left, every other spin leads to a pole, beginning with the first. The count
    // advances only in that state, since the first test stops the second.
    if (hp == 1 && (Murko0Fight.spinToggle++ & 1) == 0) {
        work->objectBytes[0] = 2; // onto a pole top
        BossNextAction = kMurko0Jump;
    } else if (near) {
        // Kind 4 leaps to the far side of the arena, away from a player who is close.
        work->objectBytes[0] = 4;
        BossNextAction = kMurko0Jump;
    } else {
        BossNextAction = kMurko0Walk;
    }
}

// Chooses the arm attack when the player is near enough. Below 30 units it does so at once; out to
// the range it needs 181 calls since the last reset, so at 70 units with range 80 he walks that
// long first.
bool Murko0ShouldAttack(float range) {
    // Counted before the tests, so passes spent falling or climbing shorten the wait as well.
    ++Murko0Fight.walkAttackTimer;
    MurkoBodyWork* w = Murko0Work();
    const TaskWork* p = MurkoPlayerWork(0);
    // The ripple flag is on only while he walks on the ground.
    if (w == nullptr || p == nullptr || CurrentBossWork == nullptr || !(w->flagsA & kMurkoRipples)) return false;
    const float dx = p->position.x - CurrentBossWork->position.x, dy = p->position.y - CurrentBossWork->position.y,
                dz = p->position.z - CurrentBossWork->position.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const bool near = d < 30.0f;
    if (!near && !(d < range && Murko0Fight.walkAttackTimer >= 181)) return false;
    Murko0Fight.walkAttackTimer = 0;
    BossNextAction = kMurko0Arm;
    return true;
}

void StartMurko0Intro(Task* task) {
    TaskWork* tw = task->work;
    MurkoBodyWork* w = SmallWorkRecord<MurkoBodyWork>(task);
    FaceMurkoTowardPlayer(tw);
    CreateBossTitle("Murko 0", -1, 240, 60);
    SetCameraEventView(nullptr, nullptr);
    SetCameraChaseParams(tw, 10.0f, 20.0f, 240);
    SetCameraMode(kIntroCamera, 0);
    Murko0Fight.running = 0;
    // The stage timer and the player's input stay off through the intro; Murko0WaitCameraAction
    // turns both on again.
    StopStageTimer();
    ClearPlayerInputFlag(0);
    // An earlier leash is removed first, so the player is not tied by two.
    if (Murko0Fight.leash != nullptr) DestroyTask(Murko0Fight.leash);
    Murko0Fight.leash = nullptr;
    if (TaskWork* p = MurkoPlayerWork(0)) Murko0Fight.leash = CreateCircleLeashTask(&p->position, &kLeashCentre, kLeashRadius);
    SetCameraPerspective(kDefaultPerspective);
    DestroyMusicTask();
    CreateDelayedMusicTask(kFightMusic, kMusicWait);
    // Ends the pending state, so the intro runs once and the attack choice starts to be called.
    MurkoIntroPending = 0;
    WaterRingVisible = 1;
    if (w != nullptr) {
        w->flagsA &= static_cast<uint16_t>(~kMurkoTranslucent);
        w->flagsB = kMurkoDrawBody;
    }
}

// Waits for the intro camera, then opens the fight with the life gauge, the timer, the player's
// input and the hints.
void Murko0WaitCameraAction(Task* task) {
    TaskWork* tw = task->work;
    if (tw->subMode == kMurko0Closing || !BossIntroCameraDone) return;
    MurkoBodyWork* w = SmallWorkRecord<MurkoBodyWork>(task);
    CreateBossLifeGauge(0, 0, CurrentMurkoKindRecord->hitPoints);
    Murko0Fight.running = 1;
    BossNextAction = kMurko0Walk;
    SetCameraMode(kFightCamera, 0);
    // Recorded so that UpdateCamera sees this view as set and does not switch to it again.
    if (w != nullptr) w->cameraMode = kFightCamera;
    StartStageTimer();
    SetPlayerInputFlag(0);
    CreateChildTask(kTaskMotionWork | kTaskWork, Murko0HintTask, task);
}

void Murko0WaitingAction(Task* task) {
    if (task->work->subMode == kMurko0Closing) return;
    // Applied on each pass, so the boss has no active shape while he waits.
    SetMurko0CollisionSet(task->work, 6);
}

// Shows each hint once at most. One is for players who have retried the stage, the other for those
// who have not landed a hit in time.
void Murko0HintTask(Task* task) {
    TaskWork* tw = task->work;
    int32_t& counter = tw->workIntA;
    int32_t& coolDown = tw->workIntB;
    // Keeps counting during the cool-down, which delays a hint but not the clock behind it.
    ++counter;
    if (coolDown > 0) {
        --coolDown;
        return;
    }
    int candidate = -1;
    if (GetStageRetryCount() >= 1) candidate = 0;
    const MurkoBodyWork* w = Murko0Work();
    // After 3600 passes with three or more points left, this hint takes precedence over the retry
    // hint.
    if (counter > 3600 && w != nullptr && w->hitPoints >= 3.0f) candidate = 1;
    if (candidate < 0 || Murko0Fight.hintShown[candidate]) return;
    Murko0Fight.hintShown[candidate] = 1;
    // No hint can follow within the next 600 passes.
    coolDown = 600;
    ShowHintMessages(kHintLists[candidate], kHintVoices[candidate]);
}

void InitMurko0ArmNodeList() {
    if (Murko0Fight.armListBuilt) return;
    const int numbers[9] = {36, 23, 25, 35, 11, 13, 3, 1, 2};
    int n = 0;
    for (int k : numbers)
        if (ObjectNode* node = Murko0Node(k)) Murko0Fight.armNodes[n++] = node;
    Murko0Fight.armNodes[n] = nullptr;
    // The spin and the throw work by scaling these nodes, so scaling must be allowed on them.
    for (ObjectNode** p = Murko0Fight.armNodes; *p != nullptr; ++p) (*p)->flags &= ~kNodeNoScale;
    Murko0Fight.armListBuilt = true;
}

void SetupMurko0BodyNodes() {
    FlattenObjectTree(Murko0Node(kMurko0ArmRoot), Murko0Fight.bodyNodes, static_cast<int>(std::size(Murko0Fight.bodyNodes)));
    // Percent to a byte: 60 gives 153.
    const uint32_t alpha = static_cast<uint32_t>(CurrentMurkoKindRecord->opacityPercent * 255 / 100) & 0xFF;
    auto seeThrough = [alpha](ObjectNode* node) {
        Model* m = ModelOf(node);
        if (m == nullptr) return;
        for (uint32_t i = 0; i < m->materialCount; ++i) {
            m->materials[i].attributes = (m->materials[i].attributes | 0x100000) & ~0x400000u;
            // Replaces the top byte, the alpha, and keeps the colour below it.
            m->materials[i].diffuse = (m->materials[i].diffuse & 0x00FFFFFFu) | alpha << 24;
        }
    };
    for (ObjectNode** p = Murko0Fight.bodyNodes; *p != nullptr; ++p) {
        seeThrough(*p);
        (*p)->flags |= 1;
    }
    for (int k : {kMurko0LiquidMesh, kMurko0Column}) seeThrough(Murko0Node(k));
    if (Model* m = ModelOf(Murko0Node(6)); m != nullptr && m->materialCount > 0)
        m->materials[0].attributes = (m->materials[0].attributes & ~5u) | 2u;
}

// Depends on the list from InitMurko0ArmNodeList; with an empty list it does nothing.
void ResetMurko0ArmScales() {
    for (ObjectNode** p = Murko0Fight.armNodes; *p != nullptr; ++p) (*p)->scale = {1.0f, 1.0f, 1.0f};
}

void SetMurko0HighLandVisible(bool visible) {
    LandTable* land = LandManager.current;
    if (land == nullptr || land->entries == nullptr) return;
    for (int i = 0; i < land->entryCount; ++i) {
        LandEntry& e = land->entries[i];
        // Land entries without this flag keep their visibility.
        if (!(e.flags & 0x2000)) continue;
        if (visible)
            e.flags |= kLandDrawable;
        else
            e.flags &= ~kLandDrawable;
    }
}

// Given a counter that rises by one per pass, the first material alternates between two states. An
// even number writes the whole attribute word, so 0 ends the blink and also drops any other change
// made to that word.
void SetMurko0BodyBlink(uint32_t n) {
    Model* m = ModelOf(Murko0Node(kMurko0BodyMesh));
    if (m == nullptr || m->materialCount == 0) return;
    uint32_t& a = m->materials[0].attributes;
    a = (n & 1) ? (a & ~(7u << kMatSrcBlendShift)) | (1u << kMatSrcBlendShift) : 0x94718400u;
}

// Finds where the claws are for the effects and the collision, and draws the stretched arm during
// a throw. It runs on each pass, drawn or not, because the claw's shape moves with it.
void UpdateMurko0Arms(TaskWork* tw, MurkoBodyWork* w) {
    // Saved before the new points are set: the attacks spawn their effects along the line from the
    // old point to the new.
    for (int i = 0; i < 2; ++i) Murko0Fight.clawPrevious[i] = Murko0Fight.claw[i];
    CollisionInfo* info = tw->collision;
    CollisionEntry* claw = info != nullptr && info->entryCount > 3 ? &info->entries[3] : nullptr;
    Matrix body;
    kvLoadIdentity(&body);
    // Same raise and turn as the body gets in Murko0Display, so the points lie on the drawn model.
    kvTranslate(&body, tw->position.x, tw->position.y + kBodyRaise, tw->position.z);
    // The cast drops full turns, so a multiple of 65536 counts as no rotation.
    if (static_cast<int16_t>(32768 - tw->rotation.y) != 0) kvRotateY(&body, 32768 - tw->rotation.y);
    auto nodePoint = [&body](int node, Vec3* out) {
        Matrix m;
        if (!GetMotionNodeMatrix(static_cast<uint32_t>(node), &m)) {
            // Without a node matrix the body's own origin is used, so the point is still set.
            kvGetTranslation(&body, out);
            return;
        }
        kvMatrixProduct(&m, &m, &body);
        kvGetTranslation(&m, out);
    };
    const bool thrown = (w->flagsB & kMurkoDrawBody) && (w->flagsB & kMurkoArmThrown);
    if (!thrown) {
        // The claw can touch the player only while it is thrown, whatever the collision set says.
        if (claw != nullptr) claw->flags |= kEntryDisabled;
        nodePoint(34, &Murko0Fight.claw[0]);
        nodePoint(23, &Murko0Fight.claw[1]);
        return;
    }
    if (claw != nullptr) claw->flags &= ~kEntryDisabled;
    // Length factor: at distance 40 it is 6 with Amount 1, 3.5 halfway and 1 when drawn in.
    const float stretch = Amount(w) * w->ownDistance * 0.125f + 1.0f;
    if (ObjectNode* n3 = Murko0Node(3)) n3->scale.x = stretch;
    // These two nodes get the inverse scale, 1/6 in that case.
    for (int k : {2, 1})
        if (ObjectNode* n = Murko0Node(k)) n->scale.x = 1.0f / stretch;
    Vec3 shoulder;
    nodePoint(26, &shoulder);
    Matrix arm;
    kvLoadIdentity(&arm);
    kvTranslate(&arm, shoulder.x, shoulder.y, shoulder.z);
    if (static_cast<int16_t>(32768 - tw->rotation.y) != 0) kvRotateY(&arm, 32768 - tw->rotation.y);
    // Must come after the turn to his heading, so that the arm tilts in the plane he faces.
    if (w->ownPitch != 0) kvRotateZ(&arm, w->ownPitch);
    // The claw at node 7 of the arm object, as the stretched arm is drawn
    // (the shoulder itself when the object has no such node).
    const ObjectNode* armObject = Murko0Node(kMurko0ArmObject);
    // Computed after the scales are set, so the claw sits at the end of the stretched arm.
    const Matrix* clawNode = armObject != nullptr ? CalcObjectNodeMatrices(&arm, armObject, kArmClawNode) : nullptr;
    const Vec3 origin{0.0f, 0.0f, 0.0f};
    kvTransformPoint(clawNode != nullptr && kArmClawNode < NodeMatrixCount ? clawNode : &arm, &origin,
                     &Murko0Fight.claw[0]);
    if (claw != nullptr) claw->centre = Murko0Fight.claw[0];
    // Drawn on the last logic pass of a frame; the earlier ones only move the claw.
    if (LogicPassesLeft == 0 && armObject != nullptr) {
        kvPushMatrix(nullptr);
        kvMultMatrix(nullptr, &arm);
        DrawObject(const_cast<ObjectNode*>(armObject));
        kvPopMatrix1();
    }
}

// Updates the arms, then draws the liquid and the body as the flags ask. In a melt both can be
// drawn at once.
void Murko0Display(Task* task) {
    TaskWork* tw = task->work;
    MurkoBodyWork* w = SmallWorkRecord<MurkoBodyWork>(task);
    if (w == nullptr) return;
    UpdateMurko0Arms(tw, w);
    // The arms above had to be updated first, because collision needs them on passes that draw
    // nothing.
    if (LogicPassesLeft != 0) return;
    PushMurkoMatrixAtPos(tw);
    // Put back at the end, so these settings do not leak into whatever is drawn next.
    const uint32_t savedControl = kvDrawControl, savedAnd = kvAttrAndMask, savedOr = kvAttrOrMask;
    kvSetDrawControl(kvDrawControl | 0x20);
    kvSetAttrMasks(kvAttrAndMask & ~0x80000u, kvAttrOrMask);
    SetTexlist(w->texlist);
    if (w->flagsB & (kMurkoDrawLiquid | 0x0004))
        w->flagsA |= kMurkoTranslucent;
    else
        w->flagsA &= static_cast<uint16_t>(~kMurkoTranslucent);
    if (w->flagsB & kMurkoDrawLiquid) {
        // Below a height of 0.2 the first colour component falls toward -1: at 0.1 it is -0.5.
        const float tint = w->bodyScale.y < 0.2f ? (0.2f - w->bodyScale.y) * -5.0f : 0.0f;
        const ColorF colour{tint, 0.0f, 0.0f, 0.0f};
        ApplyMaterialColor(&colour);
        // After the last hit the water columns replace the liquid mesh, unless an event thread is
        // active.
        if (w->hitPoints <= 0.0f && !EV_IsThreadActive()) {
            DrawWaterColumns(tw, w);
        } else if (ObjectNode* liquid = Murko0Node(kMurko0LiquidMesh)) {
            SetupMurkoBodyNodes(tw, w, liquid);
            kvPushMatrix(nullptr);
            kvScale(nullptr, w->bodyScale.x, w->bodyScale.y, w->bodyScale.z);
            DrawObjectClampPreset(liquid);
            kvPopMatrix1();
        }
    } else {
        w->deformState = 1;
    }
    if (w->flagsB & kMurkoDrawBody) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, 0.0f, kBodyRaise, 0.0f);
        if (static_cast<int16_t>(32768 - tw->rotation.y) != 0) kvRotateY(nullptr, 32768 - tw->rotation.y);
        kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
        if ((w->flagsB & kMurkoMelting) && Murko0Fight.melt != nullptr) WaterBodyExec(Murko0Fight.melt);
        const float amount = Murko0Fight.melt != nullptr ? Murko0Fight.melt->amount : 0.0f;
        // Fades as the melt amount nears 0.7: at 60 percent opacity it is 1.4 for amount 0, 0.6
        // for 0.4, and 0 from 0.7 on.
        const float tint = amount < 0.7f ? (0.7f - amount) * CurrentMurkoKindRecord->opacityPercent / 30.0f : 0.0f;
        const ColorF colour{tint, w->materialColour.r, w->materialColour.g, w->materialColour.b};
        ApplyMaterialColor(&colour);
        const MotionControl& m = w->motion;
        // During a fade the motion's own fade action is drawn, otherwise the current entry of the
        // table. If neither exists the body is skipped.
        const Action* action = m.state == kMotionFading && m.fadeAction != nullptr ? m.fadeAction
                               : m.table != nullptr ? m.table[m.current].action : nullptr;
        if (action != nullptr) DrawAction(action, m.frame);
        kvPopMatrix1();
        DrawWaterBodyNodes();
    }
    kvPopMatrix1();
    ResetMaterial();
    kvSetDrawControl(savedControl);
    kvSetAttrMasks(savedAnd, savedOr);
    kvSetNodeDrawCallback(nullptr);
}

// Undoes the setup. The running action is closed first, while its work, the arm list and the melt
// still exist.
void Murko0Destructor(Task* task) {
    CloseRunningAction(task);
    MurkoBodyWork* w = SmallWorkRecord<MurkoBodyWork>(task);
    // Makes the next boss build the list again, as these node pointers belong to this one.
    Murko0Fight.armListBuilt = false;
    Murko0Fight.armNodes[0] = nullptr;
    RestoreMurkoBodyDrawing(w);
    if (w != nullptr) {
        w->deformState = 3;
        SetupMurkoBodyNodes(task->work, w, Murko0Node(kMurko0LiquidMesh));
    }
    ReleaseMurkoMotion(task, w);
    // The wobble task may already have ended on its own; destroying it also gives the mesh its own
    // vertices back.
    if (wobbleTask != nullptr && IsTaskLive(wobbleTask)) DestroyTask(wobbleTask);
    wobbleTask = Murko0Fight.wobble = nullptr;
    FreeMurkoBossWork(task, w, Murko0Fight.melt, Murko0Fight.leash);
    // A newer boss may have taken the pointer, and it is then left alone.
    if (Murko0Boss == task) Murko0Boss = nullptr;
}

// The first pass swaps the mesh's vertices for a copy. Later passes bend the listed ones in that
// copy by a decaying wave, working from the originals each time so that no error builds up.
void Murko0WobbleExec(Task* task) {
    auto* wb = ViewOf<WobbleWork>(task->motionWork);
    if (wb == nullptr) return;
    if (task->work->mode == 0) {
        task->work->mode = 1;
        task->destructor = Murko0WobbleDestructor;
        Model* m = ModelOf(Murko0Node(kMurko0BodyMesh));
        if (m == nullptr || m->points == nullptr || m->vertexCount == 0) return;
        auto* copy = static_cast<Vec3*>(AllocMemory(m->vertexCount * sizeof(Vec3)));
        auto* distance = static_cast<int32_t*>(AllocMemoryZero(42, sizeof(int32_t)));
        // Both blocks or neither: a half-built record would be used by later passes and by the
        // destructor.
        if (copy == nullptr || distance == nullptr) {
            if (copy != nullptr) FreeMemory(copy);
            if (distance != nullptr) FreeMemory(distance);
            return;
        }
        std::copy_n(m->points, m->vertexCount, copy);
        for (int i = 0; Murko0WobbleVertices[i] >= 0; ++i) {
            const auto j = static_cast<uint32_t>(Murko0WobbleVertices[i]);
            if (j >= m->vertexCount) continue;
            // Distance from the mesh's z axis, scaled by 1536: a radius of 2 gives 3072.
            distance[i] = static_cast<int32_t>(std::sqrt(copy[j].x * copy[j].x + copy[j].y * copy[j].y) * 1536.0f);
        }
        *wb = {0.0f, 0, m, m->points, copy, distance};
        // From here the mesh draws the copy, so the copy must outlive this link.
        m->points = copy;
        return;
    }
    // The first pass found no usable mesh or no memory, so there is nothing to bend.
    if (wb->model == nullptr) return;
    if (std::fabs(wb->amplitude) <= 0.1f) {
        wb->amplitude = 0.0f;
        wb->phase = 0;
    } else {
        // Loses 2 percent per pass, about half in 34 passes, until the cut-off at 0.1 stops it.
        wb->amplitude *= 0.98f;
    }
    // A full swing takes 16 passes, as 16 * 4096 is 65536.
    wb->phase += 4096;
    const int32_t wave = static_cast<int32_t>(kvSin(wb->phase) * wb->amplitude * 2048.0f);
    for (int i = 0; Murko0WobbleVertices[i] >= 0; ++i) {
        const auto j = static_cast<uint32_t>(Murko0WobbleVertices[i]);
        if (j >= wb->model->vertexCount) continue;
        // Vertices farther out turn more. With a wave of 2048, one on the axis turns 2048, and one
        // at radius 2 turns 2816, about 15 degrees.
        const int32_t turn = (wb->distance[i] + 8192) * wave / 8192;
        const Vec3& v = wb->own[j];
        if (turn == 0) {
            wb->copy[j] = v;
            continue;
        }
        const float c = kvCos(turn), s = kvSin(turn);
        // Turns the original vertex around the z axis and leaves z as it was.
        wb->copy[j] = {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
    }
}

void Murko0WobbleDestructor(Task* task) {
    auto* wb = ViewOf<WobbleWork>(task->motionWork);
    if (wb == nullptr || wb->model == nullptr) return;
    // Must come before the copy is freed, or the mesh would point at released memory.
    wb->model->points = wb->own;
    FreeMemory(wb->copy);
    FreeMemory(wb->distance);
    wb->model = nullptr;
    if (wobbleTask == task) wobbleTask = nullptr;
}

// Adds a jolt to the wobble and keeps it bounded: a sum below 2 is scaled by 0.6, anything more
// gives 1.2. From rest a jolt of 1.5 gives 0.9, and a second one at once gives 1.2. Does nothing
// without a wobble task.
void AddMurko0Wobble(float k) {
    if (wobbleTask == nullptr) return;
    auto* wb = ViewOf<WobbleWork>(wobbleTask->motionWork);
    if (wb == nullptr) return;
    const float a = wb->amplitude + k;
    wb->amplitude = a < 2.0f ? a * 0.6f : 1.2f;
}
