// The sixth form of the water creature: one task whose actions walk, roar,
// suck the player in, leap and slam, collapse into a shock field and freeze
// when it swallows a bomb. Zibex and Brakklod strike the frozen shell; Gub
// fishes out the frog that lives inside it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "bosses/common/boss_actions.h"
#include "bosses/common/boss_helpers.h"
#include "bosses/common/life_gauge.h"
#include "bosses/murko/form6/murko6.h"
#include "bosses/murko/murko_players.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "frontend/hud/counters.h"
#include "platform/kv/mesh_draw.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/misc/boss_title.h"
#include "events/event_runtime.h"
#include "host/trace.h"
#include "objects/common/object_helpers.h"
#include "objects/ground_query.h"
#include "objects/node_matrices.h"
#include "objects/small_work_block.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_effects.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"

// Runs a boss fight as a single task. Murko6BossExec first builds the work record, then on each
// later pass runs the current action, lets the intro or an attack chooser request another, and has
// SwitchAction take up the request before motion, part points, drawing and collision are brought
// up to date. Actions and choosers do not call each other; they meet in the shared BossNextAction,
// BossFollowUpAction and Murko6Fight. The flagsB bits of the body decide both what is drawn and
// which part points are used.
Murko6FightState Murko6Fight;
Task* Murko6Boss = nullptr;
// Nonzero allows the special choice made at 1 to 5 hit points. That choice clears it and the next
// ordinary choice sets it again, so two special choices cannot come in a row.
uint8_t Murko6Chance = 1;
static int16_t Murko6HitCooldown = 0;
// Cleared at the start of every boss pass, so a landing can be read only until the boss next runs.
uint8_t Murko6SlamLanded = 0;
float Murko6MouthOpen = 0.0f;

// Part points of the standing body, over the kind's draw height (10) above
// its feet, in the body's frame, whose +z is the way it faces (the frame is
// turned a quarter turn less than the yaw): the mouth (on the collapsed
// list's place 0 too) 25 up at the front, where the suction reaches a player
// on the floor; the mouth; the head; and the frog's place low in front,
// under the mouth, 4 above the floor.
const MurkoPartPointList Murko6PartPoints[] = {
    {0, 0, {0.0f, 15.0f, 28.0f}}, {0, 0, {0.0f, 15.0f, 28.0f}}, {0, 1, {0.0f, 52.0f, 0.0f}},
    {0, 0, {0.0f, -6.0f, 24.0f}}, {-1, 0, {0.0f, 0.0f, 0.0f}},
};
// The collapsed form (draw height 2): its mouth low at the front.
const MurkoPartPointList Murko6CollapsedPoints[] = {
    {0, 0, {0.0f, 12.0f, 30.0f}}, {0, 0, {0.0f, 12.0f, 30.0f}}, {0, 1, {0.0f, 18.0f, 0.0f}},
    {0, 0, {0.0f, 2.0f, 24.0f}},  {-1, 0, {0.0f, 0.0f, 0.0f}},
};
// The closing row that begins with -1 is an end marker and is not counted as a point.
static_assert(std::size(Murko6PartPoints) - 1 <= kMurkoPartPointCount);

namespace {

constexpr const char* kTraceName = "murko6";
constexpr float kCollisionRadius = 400.0f;
constexpr int32_t kIntroCamera = 52;
constexpr int32_t kFightCamera = 53;
constexpr int32_t kFightMusic = 21;
constexpr float kLeashRadius = 220.0f;
constexpr float kMissHeight = 600.0f;
// A player found below the first height is lifted to the second, 10 above the limit, so he is not
// caught again at once.
constexpr float kLowHeight = 730.0f, kHeldHeight = 740.0f;
constexpr int32_t kPassSound = 1020;
const Vec3 kFightView{0.0f, 30.0f, 0.0f};
const Vec3 kIntroView{0.0f, 40.0f, 0.0f};

// A kWorld entry has its centre in world coordinates, so PlaceMurko6Collision must rewrite it as
// the boss moves; the kLocal centres are offsets from the boss.
constexpr uint32_t kWorld = kEntryWorldCentre | kEntryDamageable;
constexpr uint32_t kLocal = kEntryDamageable;
// 0 the body, 1 the mouth (on its part point), 2 the collapsed body, 3 the
// frozen shell.
const CollisionEntry kShapes[kMurko6CollisionEntries] = {
    {0, kShapeSphere, 0x77, 0x21, kLocal, {0.0f, 30.0f, 0.0f}, 35.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x21, kWorld, {}, 18.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x21, kLocal, {0.0f, 25.0f, 0.0f}, 25.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x21, kLocal, {0.0f, 30.0f, 0.0f}, 45.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
};
// Which entries each pattern switches on.
constexpr uint8_t kPatterns[7] = {0x0, 0x3, 0x3, 0x0, 0x0, 0x8, 0x0};

using ActionHandler = void (*)(Task*);
// Modes without a case, such as kMurko6Waiting, give null, so callers must test the result before
// calling it.
ActionHandler HandlerOf(int action) {
    switch (action) {
    case kMurko6Start: return Murko6StartAction;
    case kMurko6Walk: return Murko6Walk;
    case kMurko6Roar: return Murko6Roar;
    case kMurko6ShockField: return Murko6ShockField;
    case kMurko6Suction: return Murko6Suction;
    case kMurko6Slam: return Murko6Slam;
    case kMurko6LeapToCentre: return Murko6LeapToCentre;
    case kMurko6Rise: return Murko6Rise;
    case kMurko6Melt: return Murko6Melt;
    case kMurko6Collapse: return Murko6Collapse;
    case kMurko6ReForm: return Murko6ReForm;
    case kMurko6Frozen: return Murko6Frozen;
    case kMurko6Circle: return Murko6Circle;
    case kMurko6FrogIdle: return Murko6FrogIdle;
    case kMurko6Lunge: return Murko6Lunge;
    case kMurko6WaitPause: return Murko6WaitPause;
    default: return nullptr;
    }
}

// Gives the running action one last call with subMode at kMurko6Closing, which handlers must check
// before doing normal work. The early return keeps an action from being closed twice, for instance
// by a switch and then by the destructor.
void CloseRunningAction(Task* task) {
    TaskWork* tw = task->work;
    if (tw->subMode == kMurko6Closing) return;
    tw->subMode = kMurko6Closing;
    if (ActionHandler h = HandlerOf(static_cast<uint8_t>(tw->mode))) h(task);
}

// Water streams of the body: eight nodes round the root, one stream of four
// points down each.
WaterStreamNode streamNodes[8];
// One set of storage for the whole program, which kWaterBody points at, so it serves one boss at a
// time.
WaterStream streams[8];
const Vec3 kStreamPoints[4] = {{0.0f, 60.0f, 26.0f}, {0.0f, 42.0f, 30.0f}, {0.0f, 24.0f, 30.0f}, {0.0f, 6.0f, 32.0f}};
const WaterBodyDescriptor kWaterBody = {8, 8, streams, streamNodes, 1.0f};


// Until the allocation succeeds, mode stays at kMurko6SetUp and Murko6BossExec comes back here.
// Everything that needs the work record therefore stands below the null check.
void SetUpBoss(Task* task) {
    TaskWork* tw = task->work;
    Murko6Fight = {};
    auto* w = reinterpret_cast<Murko6BodyWork*>(AllocMotionControl(tw, sizeof(Murko6BodyWork)));
    if (w == nullptr) return; // tried again next pass
    MurkoBodyWork* b = &w->body;
    InitCollision(task, kShapes, kMurko6CollisionEntries, 3);
    SetCollisionRadius(tw->collision, kCollisionRadius);
    b->motion.requested = b->motion.current = 0;
    b->motion.table = Murko6Drawing.motions;
    tw->mode = kMurko6Start;
    SetSmallWorkRecord(task, b);
    CurrentBossWork = tw;
    CurrentBossMotionControl = &b->motion;
    task->destructor = Murko6BossDestructor;
    b->texlist = Murko6Data.bodyTexlist;
    SetupMurkoBossKind(tw, b, kMurkoKind6);
    BuildMurkoRingStreams(streamNodes, streams, kStreamPoints);
    InitWaterBody(tw, b, &kWaterBody);
    SetMurkoColourScale(2.5f, 2.5f, 2.5f, 0.7f);
    SetMurkoLight(60.0f);
    SetupMurko6Materials();
    UpdateMotionControl(task, &b->motion);
    b->idleTimer = static_cast<int16_t>(CurrentMurkoKindRecord->idleTime);
    CurrentMurkoKindRecord->drawHeight = 10.0f;
    UpdateMotionNodeLinks(task, &b->motion);
    Murko6Fight.melt = CreateWaterBodyNodes(Murko6Drawing.body);
    SaveMurko6InhaleCoords();
    task->display = DrawMurko6Boss;
    // Set-up returns before SwitchAction, so this request is taken up on the next pass. Waiting
    // has no handler, and the boss then stands idle until StartMurko6Intro requests the start
    // action.
    RequestBossAction(kMurko6Waiting);
    // While this is set, Murko6BossExec runs neither the attack choosers nor the miss check.
    MurkoIntroPending = 1;
    FaceMurkoTowardPlayer(tw);
    Murko6Chance = 1;
    // Zero hides the pointer node; DrawMurko6Boss draws it only for a scale above 0.
    w->nodeScale = 0.0f;
    TraceBossState(kTraceName, tw->mode, b->hitPoints);
}

// CloseRunningAction is handed over so that the outgoing action can be closed. Only when a switch
// is reported are step and passes reset, which is how a new action starts from zero.
void SwitchAction(Task* task, Murko6BodyWork* w) {
    if (!SwitchMurkoAction(task, CloseRunningAction, kTraceName, w->body.hitPoints)) return;
    // A scene's pose: the rise or the melt held at the step it names, where
    // none of their steps runs, until the fight's opening asks for another.
    task->work->subMode = BossNextSubState;
    // Cleared once used, so a requested sub-state applies to one switch and later actions begin at
    // 0.
    BossNextSubState = 0;
    w->step = 0;
    w->passes = 0;
}

// A player at 725 is put at 740, one at 735 is left alone. Running events are exempt, so they can
// move him below the limit.
void HoldPlayerOnPlatform(TaskWork* p) {
    if (IsEventRunning() || p == nullptr || p->position.y >= kLowHeight) return;
    p->position.y = kHeldHeight;
}

// The repel shown where player 0 stands when a hit does nothing.
void RepelCheck(TaskWork* tw) {
    // A hit with the cooldown at 0 shows the repel and starts 60 passes of countdown. The frozen
    // form is left out, since hits on it are meant to count.
    if (Murko6HitCooldown < 1 && tw->mode != kMurko6Frozen && (tw->flags & kMurko6Struck)) {
        if (const TaskWork* p = MurkoPlayerWork(0)) Murko6RepelInit(p->position);
        Murko6HitCooldown = 60;
    } else if (Murko6HitCooldown > 0) {
        --Murko6HitCooldown;
    }
    // Cleared whether or not a repel was shown, so a hit during the cooldown is dropped and not
    // kept for later.
    tw->flags &= static_cast<uint16_t>(~kMurko6Struck);
}

// Gub touching the body makes it back away.
void GubTouchCheck(TaskWork* tw) {
    // Patterns 1 and 2 switch the body sphere on. For Gub it is switched off again here on each
    // pass, before RegisterCollision, and the distance test below handles the touch.
    if (tw->collision != nullptr && tw->collision->entryCount > 0) tw->collision->entries[0].flags |= kEntryDisabled;
    TaskWork* p = MurkoPlayerWork(0);
    if (p == nullptr || DistanceSquared3(&tw->position, &p->position) >= 40.0f * 40.0f) return;
    // This sets the bit on the player's flags, not the boss's, so RepelCheck does not react to it.
    p->flags |= kMurko6Struck;
    if (!Murko6Busy() && tw->mode != kMurko6Lunge) RequestBossAction(kMurko6Lunge);
}

// For a trace reader, every 4th pass of the fight: where the creature
// stands, which way it faces and its motion; where player 0 is, his mode and
// whether he holds something; the camera; and his rings.
void TracePlace(const TaskWork* tw, const MurkoBodyWork* b, const TaskWork* p) {
    if (!host::trace::enabled() || MurkoIntroPending || (b->passCounter & 3) != 0 || p == nullptr) return;
    const Vec3 eye = CameraView != nullptr ? CameraView->position : Vec3{};
    char text[224];
    // The yaw is masked to 16 bits, so a turn of -0x4000 is logged as 49152 and not as a negative
    // number.
    std::snprintf(text, sizeof text, "murko6 at %.1f %.1f %.1f yaw %d motion %d player %.1f %.1f %.1f mode %d holds %d "
                  "camera %.1f %.1f rings %d", static_cast<double>(tw->position.x), static_cast<double>(tw->position.y),
                  static_cast<double>(tw->position.z), static_cast<int>(tw->rotation.y & 0xFFFF),
                  static_cast<int>(b->motion.current), static_cast<double>(p->position.x),
                  static_cast<double>(p->position.y), static_cast<double>(p->position.z), static_cast<int>(p->mode),
                  (p->flags & 0x0800) ? 1 : 0, static_cast<double>(eye.x), static_cast<double>(eye.z),
                  static_cast<int>(RingCount));
    host::trace::event("boss", text);
}

} // namespace

// The stored record is the address of the body member, so this cast holds only while body stays
// the first member of Murko6BodyWork.
Murko6BodyWork* Murko6Work(Task* task) {
    return task != nullptr ? reinterpret_cast<Murko6BodyWork*>(SmallWorkRecord<MurkoBodyWork>(task)) : nullptr;
}

Task* CreateMurko6Boss() {
    Murko6Boss = CreateMurkoBossTask(Murko6BossExec);
    return Murko6Boss;
}

void Murko6BossExec(Task* task) {
    TaskWork* tw = task->work;
    Murko6SlamLanded = 0;
    if (tw->mode == kMurko6SetUp) {
        SetUpBoss(task);
        return;
    }
    Murko6BodyWork* w = Murko6Work(task);
    if (w == nullptr) return;
    MurkoBodyWork* b = &w->body;
    Murko6BossActions(task);
    // An action may end the task or release its record. The pointers w and b taken above would
    // then be stale, so the pass stops here.
    if (task->exec == DestroyTask || Murko6Work(task) == nullptr) return;
    RepelCheck(tw);
    TaskWork* p = MurkoPlayerWork(0);
    if (!MurkoIntroPending) {
        if (CurrentCharacter == Character::Gub)
            ChooseMurko6AttackGub(task);
        else
            ChooseMurko6Attack(task);
        if (p != nullptr && p->position.y <= kMissHeight && !Murko6Fight.missStarted) {
            // Once: the miss takes the player from here.
            Murko6Fight.missStarted = 1;
            StartPlayerMiss(0);
        }
    } else if (b->passCounter > 1 && !IsEventRunning()) {
        StartMurko6Intro(task);
    }
    if (CollisionInfo* c = tw->collision) {
        // Worked out afresh on each pass: the boss can be attacked while the player's 0x0800 bit
        // is set, which the trace reports as holding something, or while the boss is frozen.
        if ((p != nullptr && (p->flags & 0x0800)) || tw->mode == kMurko6Frozen)
            c->flags |= kCollisionAttackable;
        else
            c->flags &= static_cast<uint16_t>(~kCollisionAttackable);
    }
    SwitchAction(task, w);
    // The hold bit stops the motion from advancing, but the node links below are still refreshed
    // because the boss may have moved.
    if (!(BossMotionStatus & kBossMotionHold)) UpdateMotionControl(task, &b->motion);
    UpdateMotionNodeLinks(task, &b->motion);
    if (b->flagsB & kMurko6Collapsed) {
        UpdateMurkoPartPoints(tw, Murko6CollapsedPoints, CurrentMurkoKindRecord->drawHeight);
        // If the mouth node has no matrix, an identity is stored so that one from an earlier pass
        // is not used.
        if (!GetMotionNodeMatrix(kMurko6MouthNode, &Murko6Fight.mouthMatrix)) kvLoadIdentity(&Murko6Fight.mouthMatrix);
    } else {
        UpdateMurkoPartPoints(tw, Murko6PartPoints, CurrentMurkoKindRecord->drawHeight);
    }
    AnimateMurkoPart(b);
    DrawMurko6Boss(task);
    // Must follow UpdateMurkoPartPoints, whose mouth position it copies, and come before
    // RegisterCollision.
    PlaceMurko6Collision(task);
    // The higher of the ground found and the arena floor is taken, so the shadow height cannot
    // drop below kMurko6Floor.
    b->shadow = std::max(GetGroundHeightAt(tw->position.x, tw->position.y + 4.0f, tw->position.z, nullptr), kMurko6Floor);
    TracePlace(tw, b, p);
    ++b->passCounter;
    BossHitPoints = b->hitPoints;
    if (p != nullptr && DistanceSquared3(&tw->position, &p->position) < 60.0f * 60.0f)
        PlaySound3D(kPassSound, tw, 1, 10, 0);
    if (CurrentCharacter == Character::Gub) GubTouchCheck(tw);
    RegisterCollision(tw);
    RunChildTasks(task);
    // Done last, so the miss check earlier in the pass sees the player's height before this lift
    // changes it.
    HoldPlayerOnPlatform(p);
}

void Murko6BossActions(Task* task) {
    TaskWork* tw = task->work;
    const int action = static_cast<uint8_t>(tw->mode);
    Murko6BodyWork* w = Murko6Work(task);
    // These two modes have no handler to choose a pattern, so all the collision entries are
    // switched off for them here.
    if (w != nullptr && tw->subMode != kMurko6Closing && (action == kMurko6Waiting || action == kMurko6Still))
        SetMurko6PartPattern(tw, 0);
    if (ActionHandler h = HandlerOf(action)) h(task);
    if (task->exec == DestroyTask || tw->subMode == kMurko6Closing || w == nullptr) return;
    // Counted after the handler, so an action sees 0 on its first call and 1 on its second. The
    // return above also protects this write when the handler has destroyed the task.
    ++w->passes;
}

// Only the start, walk, roar and circle actions may be interrupted. With no boss the answer is
// busy, so callers make no request.
int Murko6Busy() {
    if (CurrentBossWork == nullptr) return 1;
    switch (static_cast<uint8_t>(CurrentBossWork->mode)) {
    case kMurko6Start:
    case kMurko6Walk:
    case kMurko6Roar:
    case kMurko6Circle: return 0;
    default: return 1;
    }
}

// Bit i of a pattern stands for collision entry i: pattern 1 is 0x3 and enables the body and the
// mouth, pattern 5 is 0x8 and enables only the frozen shell. Out-of-range numbers are clamped to 0
// to 6 to stay inside the table. The number is recorded even when there is no collision to change.
void SetMurko6PartPattern(TaskWork* work, int pattern) {
    pattern = std::clamp(pattern, 0, 6);
    Murko6Fight.pattern = static_cast<uint8_t>(pattern);
    CollisionInfo* info = work != nullptr ? work->collision : nullptr;
    if (info == nullptr || info->entries == nullptr) return;
    for (int i = 0; i < kMurko6CollisionEntries && i < info->entryCount; ++i) {
        if (kPatterns[pattern] & (1 << i))
            info->entries[i].flags &= ~kEntryDisabled;
        else
            info->entries[i].flags |= kEntryDisabled;
    }
}

void PlaceMurko6Collision(Task* task) {
    TaskWork* tw = task->work;
    Murko6BodyWork* w = Murko6Work(task);
    CollisionInfo* info = tw->collision;
    if (w == nullptr || info == nullptr || info->entryCount < kMurko6CollisionEntries) return;
    info->entries[1].centre = MurkoPartPoints[(w->body.flagsB & kMurko6Collapsed) ? 0 : kMurko6MouthPoint].position;
}

Vec3 Murko6MouthPoint() { return MurkoPartPoints[kMurko6MouthPoint].position; }

// Returns true on the one pass when a new attack is due. It counts only while the boss walks and
// nothing else has been requested, so other actions do not use up the wait. The next wait is 480
// passes plus a random part: a draw of 0.5 gives 720.
bool Murko6IdleTimer(Task* task) {
    TaskWork* tw = task->work;
    Murko6BodyWork* w = Murko6Work(task);
    if (w == nullptr || tw->mode != kMurko6Walk || BossNextAction != kMurko6Walk) return false;
    if (--w->body.idleTimer > 0) return false;
    w->body.idleTimer = static_cast<int16_t>(480 + static_cast<int>(Random01() * 480.0f));
    if (host::trace::enabled()) {
        char text[48];
        std::snprintf(text, sizeof text, "murko6 idle %d", static_cast<int>(w->body.idleTimer));
        host::trace::event("boss", text);
    }
    return true;
}

// The random number r is passed in, so the result depends only on the arguments and Murko6Chance.
// At 1 or 2 hit points, r of 0.5 gives the suction and 0.8 a walk, and either one spends the
// chance; at 3 to 5 the suction is certain.
void ChooseMurko6AttackFor(int hitPoints, int band, float r) {
    uint8_t action = kMurko6Walk, followUp = kMurko6Walk;
    if (Murko6Chance && hitPoints >= 1 && hitPoints <= 2) {
        action = r < 0.65f ? kMurko6Suction : kMurko6Walk;
        Murko6Chance = 0;
    } else if (Murko6Chance && hitPoints >= 3 && hitPoints <= 5) {
        action = kMurko6Suction;
        Murko6Chance = 0;
    } else {
        // Below the first bound the roar (near only), then the leap home,
        // else the slams.
        static constexpr float kRoarBelow[3] = {0.7f, 0.0f, 0.0f};
        static constexpr float kLeapBelow[3] = {0.8f, 0.7f, 0.3f};
        band = std::clamp(band, 0, 2);
        // Worked cases: in band 0, r of 0.75 misses the roar but is under 0.8, so the boss leaps
        // home and collapses. In band 2, r of 0.5 is past 0.3 and gives a slam. Bands 1 and 2
        // cannot roar because their first bound is 0.
        if (r < kRoarBelow[band]) {
            action = kMurko6Roar;
        } else if (r < kLeapBelow[band]) {
            action = kMurko6LeapToCentre;
            followUp = kMurko6Collapse;
        } else {
            action = kMurko6Slam;
        }
        Murko6Chance = 1;
    }
    RequestBossAction(action);
    BossFollowUpAction = followUp;
}

void ChooseMurko6Attack(Task* task) {
    TaskWork* tw = task->work;
    const Murko6BodyWork* w = Murko6Work(task);
    const TaskWork* p = MurkoPlayerWork(0);
    if (w == nullptr || p == nullptr) return;
    const Vec3& c = CurrentMurkoKindRecord->arenaCentre;
    const float dx = tw->position.x - c.x, dz = tw->position.z - c.z;
    // 44100 is 210 squared, just inside the player's leash of 220, and height is ignored. This
    // comes before the idle timer, so a boss that has strayed returns at once and its wait is not
    // used up.
    if (tw->mode == kMurko6Walk && dx * dx + dz * dz >= 44100.0f) {
        RequestBossAction(kMurko6LeapToCentre);
        BossFollowUpAction = kMurko6Walk;
        return;
    }
    if (!Murko6IdleTimer(task)) return;
    const float r = Random01();
    const float d = std::sqrt(DistanceSquared3(&tw->position, &p->position));
    // Distances of 99, 100 and 150 give bands 0, 1 and 2. Hit points lose their fraction: 2.9
    // counts as 2, while 0.5 counts as 0 and goes to the ordinary table.
    ChooseMurko6AttackFor(static_cast<int>(w->body.hitPoints), d < 100.0f ? 0 : d < 150.0f ? 1 : 2, r);
}

int ChooseMurko6AttackGubFor(float distance, float r) {
    if (distance < 100.0f) return r > 0.8f ? kMurko6Roar : r > 0.3f ? kMurko6Lunge : kMurko6Circle;
    return r > 0.8f ? kMurko6Slam : kMurko6Circle;
}

void ChooseMurko6AttackGub(Task* task) {
    TaskWork* tw = task->work;
    // Once the frog is caught no more attacks are chosen; the boss is sent to the frog idle action
    // as soon as it walks or circles.
    if (Murko6FrogCaught) {
        if (tw->mode == kMurko6Walk || tw->mode == kMurko6Circle) RequestBossAction(kMurko6FrogIdle);
        return;
    }
    const TaskWork* p = MurkoPlayerWork(0);
    if (p == nullptr || !Murko6IdleTimer(task)) return;
    const float r = Random01();
    RequestBossAction(ChooseMurko6AttackGubFor(GetDistanceXZ(&tw->position, &p->position), r));
    BossFollowUpAction = kMurko6Walk;
}

void PushMurko6Player() {
    TaskWork* p = MurkoPlayerWork(0);
    if (p == nullptr) return;
    Vec3 push{-2.0f, 2.0f, 0.0f};
    SetupObjectMatrix(p, &push);
    SetPlayerVelocity(0, push.x, push.y, push.z);
}

void RestoreMurko6FightView() { SetCameraEventView(&kFightView, nullptr); }

void StartMurko6Intro(Task* task) {
    TaskWork* tw = task->work;
    Murko6BodyWork* w = Murko6Work(task);
    SetMurko6PartPattern(tw, 0);
    FaceMurkoTowardPlayer(tw);
    CreateBossTitle("Murko 6", -1, 240, 120);
    SetCameraEventView(&kIntroView, nullptr);
    SetCameraChaseParams(tw, 30.0f, 90.0f, 240);
    SetCameraMode(kIntroCamera, 0);
    RequestBossAction(kMurko6Start);
    // The stage timer and the player's input are held from here until Murko6StartAction gives both
    // back after the intro camera.
    StopStageTimer();
    ClearPlayerInputFlag(0);
    FaceMurkoTowardPlayer(tw);
    // Only the helpers of the current character are made. The other fields of Murko6Fight stay as
    // set-up cleared them.
    switch (CurrentCharacter) {
    case Character::Zibex: Murko6Fight.villain = Murko6VillainInit(task); break;
    case Character::Brakklod:
        Murko6Fight.ring = CreateChildTask(kTaskMotionWork | kTaskWork, Murko6BombRingExec, task);
        CreateChildTask(kTaskWork, Murko6LiftAssist, task);
        break;
    case Character::Gub:
        Murko6FrogCaught = 0;
        Murko6Fight.frog = CreateMurko6Frog();
        break;
    default: break;
    }
    DestroyMusicTask();
    CreateDelayedMusicTask(kFightMusic, 60);
    SetCameraPerspective(0x31C7);
    tw->rotation.z = tw->rotation.x = 0;
    // The choosers run from the next pass on, but they act only in the walk or circle modes, so
    // nothing is picked during the start action.
    MurkoIntroPending = 0;
    Murko6BombCount = 0;
    // An existing leash is destroyed first, so the player is not held by two.
    if (Murko6Fight.leash != nullptr) DestroyTask(Murko6Fight.leash);
    Murko6Fight.leash = nullptr;
    if (TaskWork* p = MurkoPlayerWork(0))
        Murko6Fight.leash = CreateCircleLeashTask(&p->position, &CurrentMurkoKindRecord->arenaCentre, kLeashRadius);
    SetCameraPerspective(0x38E3);
    // Assigned, not added, so leftover collapsed, melting or frost bits are dropped.
    if (w != nullptr) w->body.flagsB = kMurkoDrawBody;
    SetMurkoDrawState();
}

void Murko6StartAction(Task* task) {
    TaskWork* tw = task->work;
    Murko6BodyWork* w = Murko6Work(task);
    if (tw->subMode == kMurko6Closing || w == nullptr) return;
    w->body.flagsB = kMurkoDrawBody;
    SetMurko6PartPattern(tw, 0);
    // Polled on each pass; until the intro camera is done the boss stands with its collision
    // entries off.
    if (!BossIntroCameraDone) return;
    RequestBossAction(kMurko6Walk);
    StartStageTimer();
    SetPlayerInputFlag(0);
    EnableControl();
    // Guards the one-time part, so running the start action again does not add a second gauge or
    // hint. Gub gets a different camera call and no life gauge.
    if (!Murko6Fight.gaugeShown) {
        Murko6Fight.gaugeShown = 1;
        if (CurrentCharacter == Character::Gub) {
            RestoreCameraMode();
            SetStageCameraMode(kFightCamera, 0);
        } else {
            SetCameraMode(kFightCamera, 0);
            CreateBossLifeGauge(0, 0, CurrentMurkoKindRecord->hitPoints);
        }
        RestoreMurko6FightView();
        Murko6Fight.hint = CreateChildTask(kTaskWork, Murko6HintTask, task);
    }
    w->body.passCounter = 0;
}

// The action is closed first, while the work record still exists; drawing and motion are released
// next and the memory goes last. The draw height is put back to 10 because the kind record
// outlives the boss and may hold the collapsed height.
void Murko6BossDestructor(Task* task) {
    CloseRunningAction(task);
    Murko6BodyWork* w = Murko6Work(task);
    MurkoBodyWork* b = w != nullptr ? &w->body : nullptr;
    RestoreMurkoBodyDrawing(b);
    ReleaseMurkoMotion(task, b);
    CurrentMurkoKindRecord->drawHeight = 10.0f;
    FreeMurkoBossWork(task, b, Murko6Fight.melt, Murko6Fight.leash);
    // Checked so that a boss being destroyed does not clear the pointer to a newer one.
    if (Murko6Boss == task) Murko6Boss = nullptr;
}

void SetupMurko6Materials() {
    // Turns a percentage into a byte: 50 gives 50 * 255 / 100 = 127. It replaces the top byte of
    // the diffuse colour below, and the other three bytes are kept.
    const uint32_t alpha = static_cast<uint32_t>(CurrentMurkoKindRecord->opacityPercent * 255 / 100) & 0xFF;
    for (ObjectNode* node : {Murko6Drawing.body, Murko6Drawing.collapse}) {
        auto* m = node != nullptr ? static_cast<Model*>(node->model) : nullptr;
        if (m == nullptr || m->materialCount == 0) continue;
        m->materials[0].attributes |= 1;
        m->materials[0].diffuse = (m->materials[0].diffuse & 0x00FFFFFFu) | alpha << 24;
    }
    // The frost shell's inside is seen whole.
    if (auto* m = Murko6Drawing.frost != nullptr ? static_cast<Model*>(Murko6Drawing.frost->model) : nullptr;
        m != nullptr && m->materialCount > 0)
        m->materials[0].diffuse |= 0xFF000000u;
}

void DrawMurko6Boss(Task* task) {
    // Draws only when no logic passes are left. WaterBodyExec is called from here, so the melt
    // advances on drawn passes only.
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    Murko6BodyWork* w = Murko6Work(task);
    if (w == nullptr) return;
    MurkoBodyWork* b = &w->body;
    PushMurkoMatrixAtPos(tw, -10.0f);
    SaveDrawControl();
    kvSetDrawControl(kvDrawControl | 0x20u);
    SetTexlist(b->texlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, 0.0f, 10.0f, 0.0f);
    if ((b->flagsB & kMurkoDrawLiquid) && Murko6Drawing.water != nullptr) {
        // The liquid fades as it flattens: a height scale of 0.2 or more gives 0, 0.1 gives -0.5
        // and 0 gives -1.
        b->materialColour.a = b->bodyScale.y < 0.2f ? (0.2f - b->bodyScale.y) * -5.0f : 0.0f;
        ApplyMaterialColor(&b->materialColour);
        // With hit points left the water is one scaled object; at zero it is drawn as columns
        // driven by the melt amount.
        if (b->hitPoints > 0.0f) {
            kvPushMatrix(nullptr);
            kvScale(nullptr, b->bodyScale.x, b->bodyScale.y, b->bodyScale.z);
            DrawObjectClampPreset(Murko6Drawing.water);
            kvPopMatrix1();
        } else {
            DrawWaterColumnsScaled(tw, b, Murko6Fight.melt != nullptr ? Murko6Fight.melt->amount : 1.0f);
        }
        // Reset so that the liquid's fade does not carry over to the body drawn next.
        b->materialColour.a = 0.0f;
    }
    if (b->flagsB & (kMurkoDrawBody | kMurko6DrawShape)) {
        if (tw->rotation.z != 0) kvRotateZ(nullptr, tw->rotation.z);
        if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
        // The model needs no turn at yaw 0x4000; at yaw 0 it is turned by a full 0x4000.
        if (tw->rotation.y != 0x4000) kvRotateY(nullptr, 0x4000 - tw->rotation.y);
        // The 10 already added above is taken off, so the total lift equals the draw height: 10
        // adds nothing here, the collapsed 2 gives -8.
        kvTranslate(nullptr, 0.0f, CurrentMurkoKindRecord->drawHeight - 10.0f, 0.0f);
        if ((b->flagsB & kMurkoMelting) && Murko6Fight.melt != nullptr) {
            WaterBodyExec(Murko6Fight.melt);
            // Past 0.7 the body fades with the melt: 0.85 gives about -0.5 times fadeAlpha and 1.0
            // about -1 times.
            if (Amount(b) > 0.7f) b->materialColour.a = (0.7f - Amount(b)) * CurrentMurkoKindRecord->fadeAlpha * 3.3333f;
        }
        const MotionControl& m = b->motion;
        // During a fade between motions the fade's own action is used, otherwise the current one
        // from the table. With neither, the body is skipped but the pointer and frost can still be
        // drawn.
        const Action* action = m.state == kMotionFading && m.fadeAction != nullptr ? m.fadeAction
                               : m.table != nullptr ? m.table[m.current].action : nullptr;
        DrawWaterBodyNodes();
        ApplyMaterialColor(&b->materialColour);
        if (action != nullptr) DrawActionClampPreset(action, (b->flagsB & kMurko6DrawShape) ? w->frame : m.frame);
        if (w->nodeScale > 0.0f && Murko6Drawing.pointer != nullptr) {
            // The long node from the body to the player.
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, 0.0f, 30.0f, 0.0f);
            kvRotateY(nullptr, w->nodeYaw);
            kvScale(nullptr, w->nodeScale, 1.0f, 1.0f);
            DrawObject(Murko6Drawing.pointer);
            kvPopMatrix1();
        }
        if ((b->flagsB & kMurko6FrostShell) && Murko6Drawing.frost != nullptr) {
            ApplyLightSet(0);
            kvPushMatrix(nullptr);
            // One per cent larger than the body, so the shell's faces do not coincide with it.
            kvScale(nullptr, 1.01f, 1.01f, 1.01f);
            DrawObject(Murko6Drawing.frost);
            kvPopMatrix1();
        }
    }
    // Two pops: one for the plain push near the top, one for PushMurkoMatrixAtPos.
    kvPopMatrix1();
    kvPopMatrix1();
    RestoreDrawControl();
    ApplyLightSet(0);
    ResetMaterial();
}
